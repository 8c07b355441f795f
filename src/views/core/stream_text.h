#pragma once
// The texts that the builders of the stream display share: a payload's byte
// size, a message's time offset, two hex dumps, the one-line preview and a
// strict digit parser. The list columns, the detail tabs and the pane's
// search show and match exactly these texts. Pure functions; the decimal
// forms follow the process locale like every number the program displays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/http_transaction.h"
#include "session/message_part.h"
#include "views/core/preview_string.h"

namespace velmora::ui {

// The Hex tab's text for a payload without bytes.
inline constexpr std::string_view kNoDataText = "(no data)";
// Ends a hex dump that does not show the whole payload, after a blank line.
inline constexpr std::string_view kDumpTooLargeNote =
    "The data is too large to be shown completely. Save it to a file to see all of it.";
// FormatHexDump shows at most this many bytes.
inline constexpr size_t kHexDumpByteLimit = 65536;
// FormatHexDumpText writes no further row once its text holds more than this
// many characters.
inline constexpr size_t kHexDumpTextLimit = 65535;

// "n B" below 1024 (and for negative counts), else "x.x KB" below 1 MiB,
// else "x.x MB".
std::string FormatByteSize(int64_t bytes);

// The time a stream's messages are measured from: the capture's zero time
// when the transaction has one, else its send start; 0 without a transaction.
int64_t StreamOffsetBase(const session::HttpTransaction* transaction);

// gRPC: seconds with three decimals since the base; empty when the time is
// not positive, there is no transaction or no base, or the time lies before
// the base.
std::string FormatStreamOffset(const session::HttpTransaction* transaction, int64_t time);
// Server-Sent Events: seconds with three decimals since the base; the time
// itself in milliseconds when there is no base or the time lies before it;
// empty when the time is not positive.
std::string FormatSseOffset(const session::HttpTransaction* transaction, int64_t time);
// WebSocket: FormatSseOffset of the frame block's time.
std::string FormatWebSocketOffset(const session::HttpTransaction* transaction, const session::ContentBlock& block);

// Rows of sixteen bytes ("XX " each, three blanks where a short row has none,
// "| ", one character per byte with '.' for bytes outside 0x20..0x7E, CR LF)
// over the first kHexDumpByteLimit bytes; a longer payload ends with a blank
// line and kDumpTooLargeNote. kNoDataText for no bytes.
std::string FormatHexDump(std::string_view data);
// The same rows over the whole payload, but none once the text holds more
// than kHexDumpTextLimit characters: then a blank line and kDumpTooLargeNote
// end it. kNoDataText for no bytes.
std::string FormatHexDumpText(std::string_view data);

// One line of a payload: CR, LF and TAB as blanks, no white space at either
// end, runs of blanks as one blank; beyond kPreviewBytes bytes the first
// kPreviewBytes followed by "...", cut before a UTF-8 character that would
// not fit whole. Held in place (no heap block).
PreviewString MakePreviewText(std::string_view text);

// Whether every byte is below 0x80: such bytes are their own UTF-8.
bool IsAsciiText(std::string_view bytes);

// The text a payload's bytes show: the bytes up to the first zero byte.
std::string_view TextBeforeZero(std::string_view bytes);

// The value of a plain decimal number that fits a 32-bit signed int; -1 for
// an empty text, any character other than a digit (no sign, no blank) or a
// value beyond the range.
int ParseDigits(std::string_view digits);

}  // namespace velmora::ui
