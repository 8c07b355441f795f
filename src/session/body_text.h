#pragma once
// A part's body as text or as a hex dump for the content views. Both stop
// early on large bodies, so a body of many megabytes costs the views no more
// than its first few.
#include <cstddef>
#include <string>
#include <string_view>

#include "session/message_part.h"

namespace velmora::session {

// Body bytes the text viewers show at most.
constexpr size_t kTextViewerLimit = 0x200000;
// Once a hex dump holds more characters than this, it ends after the row
// that passed the mark.
constexpr size_t kHexViewerLimit = 0x10000;

// Appended where a body was cut for a viewer.
inline constexpr std::string_view kTextViewerNote =
    "\r\n\r\nThe data is too large to be shown in the text viewer. "
    "Save the HTTP content to a file and open it with an external viewer.\r\n";
inline constexpr std::string_view kHexViewerNote =
    "\r\n\r\nThe data is too large to be shown in the hex viewer. "
    "Save the HTTP content to a file and open it with an external viewer.\r\n";
// Shown in place of a formatted view (the HTML page, the form fields) of a
// body that GetContentTextLimited had to cut; the cut text is never parsed.
inline constexpr std::string_view kFormattedViewerNote =
    "The data is too large to be formatted. "
    "Save the HTTP content to a file and open it with an external viewer.";

// The bytes of every block in order when the part reads as text
// (MessagePart::IsText), with no limit; else empty.
std::string GetContentText(const MessagePart& part);

// At most kTextViewerLimit body bytes, followed by kTextViewerNote when the
// body had more. Blocks without bytes are skipped. Does not test IsText: the
// caller decides whether the body is text. `truncated`, when given, is 1 when
// the note was added, else 0.
std::string GetContentTextLimited(const MessagePart& part, int* truncated = nullptr);

// ContentBlock::HexDump(withHex) of each block in order, up to the first row
// that takes the text past kHexViewerLimit characters (inside a block too),
// then kHexViewerNote and nothing more. Empty for a part without bytes.
std::string GetContentHexDump(const MessagePart& part, bool withHex);

}  // namespace velmora::session
