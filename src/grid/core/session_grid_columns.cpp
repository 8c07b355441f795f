/*
 * Holds the column tables of the outbound and inbound session grids, builds the cell reader for
 * each column kind, and turns traffic bytes into text a cell can show. The readers reach a row's
 * transaction through Of and pass each text through TrafficTextView. TrafficTextView returns the
 * bytes unchanged when they are ASCII or valid UTF-8; otherwise it converts them into the caller's
 * buffer, so the buffer must outlive the returned view. DefaultColumnWidth widens a table width so
 * that the caption and the typical text from TypicalCellText fit.
 */
#include "grid/core/session_grid_columns.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/text_bytes.h"
#include "platform/white_space.h"
#include "session/content_category.h"
#include "session/http_transaction.h"
#include "session/transaction_texts.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

using enum ColumnKind;
// One-letter aliases keep each table row on a single line.
constexpr CellAlignment L = CellAlignment::Left;
constexpr CellAlignment C = CellAlignment::Center;
constexpr CellAlignment R = CellAlignment::Right;
constexpr CellClass kPlain = CellClass::Plain;
constexpr CellClass kText = CellClass::Text;
constexpr CellClass kNumber = CellClass::Number;

// Fields per row: kind, caption, width, alignment, visible by default, cell class, number format,
// header tooltip. A row's place in the table is its item index; Type Category is the only column
// hidden by default.
constexpr std::array kOutbound = {
    SessionColumnSpec{Icon, "", 15, L, true, kPlain, "", ""},
    SessionColumnSpec{Number, kNumberCaption, 50, C, true, kNumber, "%.0f", ""},
    SessionColumnSpec{Offset, kOffsetCaption, 60, R, true, kNumber, "%.3f", kSecondsTooltip},
    SessionColumnSpec{Duration, kDurationCaption, 60, R, true, kNumber, "%.3f", kSecondsTooltip},
    SessionColumnSpec{Method, kMethodCaption, 80, C, true, kText, "", ""},
    SessionColumnSpec{Version, kVersionCaption, 90, C, true, kText, "", ""},
    SessionColumnSpec{Url, kUrlCaption, 360, L, true, kText, "", ""},
    SessionColumnSpec{Status, kStatusCaption, 110, C, true, kText, "", ""},
    SessionColumnSpec{Type, kTypeCaption, 160, L, true, kText, "", ""},
    SessionColumnSpec{Size, kSizeCaption, 60, R, true, kNumber, "%.3f", kKilobytesTooltip},
    SessionColumnSpec{Speed, kSpeedCaption, 60, R, true, kNumber, "%.3f", kKilobytesPerSecondTooltip},
    SessionColumnSpec{Application, kApplicationCaption, 120, L, true, kText, "", ""},
    SessionColumnSpec{Domain, kDomainCaption, 160, L, true, kText, "", ""},
    SessionColumnSpec{IpAddress, kIpAddressCaption, 120, L, true, kText, "", ""},
    SessionColumnSpec{User, kUserCaption, 60, C, true, kText, "", ""},
    SessionColumnSpec{TypeCategory, kTypeCategoryCaption, 120, L, false, kText, "", ""},
};

// The inbound table has no Offset, Duration, Speed or Domain column, and aligns Status right and
// User left, unlike the outbound table.
constexpr std::array kInbound = {
    SessionColumnSpec{Icon, "", 15, L, true, kPlain, "", ""},
    SessionColumnSpec{Number, kNumberCaption, 50, C, true, kNumber, "%.0f", ""},
    SessionColumnSpec{Method, kMethodCaption, 80, C, true, kText, "", ""},
    SessionColumnSpec{Version, kVersionCaption, 90, C, true, kText, "", ""},
    SessionColumnSpec{Url, kUrlCaption, 360, L, true, kText, "", ""},
    SessionColumnSpec{Type, kTypeCaption, 160, L, true, kText, "", ""},
    SessionColumnSpec{Status, kStatusCaption, 110, R, true, kText, "", ""},
    SessionColumnSpec{Size, kSizeCaption, 60, R, true, kNumber, "%.3f", kKilobytesTooltip},
    SessionColumnSpec{User, kUserCaption, 60, L, true, kText, "", ""},
    SessionColumnSpec{Application, kApplicationCaption, 120, L, true, kText, "", ""},
    SessionColumnSpec{IpAddress, kIpAddressCaption, 120, L, true, kText, "", ""},
    SessionColumnSpec{TypeCategory, kTypeCategoryCaption, 120, L, false, kText, "", ""},
};

// Dereferences the row's transaction unchecked, so every row read through a reader must carry one.
const HttpTransaction& Of(const SessionRow& row) { return *row.entry.transaction; }

// A text member of the row's transaction, as it is held when it shows so.
SessionTextView TransactionText(SharedText HttpTransaction::*member) {
    return [member](const SessionRow& r, std::string& buffer) { return TrafficTextView((Of(r).*member).Get(), buffer); };
}

}  // namespace

namespace {

// Tests eight bytes per step: a word with any high bit set holds a non-ASCII byte. For 13 bytes,
// one word is tested, then 5 single bytes. memcpy avoids a misaligned read.
bool IsAscii(std::string_view bytes) {
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if ((word & kHighBits) != 0) return false;
    }
    for (; i < bytes.size(); ++i) {
        if ((bytes[i] & 0x80) != 0) return false;
    }
    return true;
}

}  // namespace

std::string_view TrafficTextView(std::string_view bytes, std::string& buffer) {
    // Most texts are ASCII: they are taken without the sequence check.
    if (IsAscii(bytes) || platform::IsValidUtf8(bytes)) return bytes;
    // Otherwise every byte is converted into the buffer, and the view points at it.
    buffer = platform::BytesToUtf8(bytes);
    return buffer;
}

std::string TrafficText(std::string_view bytes) {
    std::string buffer;
    const std::string_view text = TrafficTextView(bytes, buffer);
    // Equal data pointers mean a conversion took place, so the buffer is returned; otherwise the
    // untouched bytes are copied.
    if (text.data() == buffer.data()) return buffer;
    return std::string(text);
}

std::span<const SessionColumnSpec> OutboundGridColumns() { return kOutbound; }
std::span<const SessionColumnSpec> InboundGridColumns() { return kInbound; }

int64_t GetGridSizeBytes(const HttpTransaction& t) {
    // Each size is widened to 64 bits before the sum, so adding four values cannot overflow a
    // narrower type.
    return int64_t{t.Request.ContentSizeRaw} + int64_t{t.Request.WebSocketBytesOnWire} +
           int64_t{t.Response.ContentSizeRaw} + int64_t{t.Response.WebSocketBytesOnWire};
}

int8_t GetCategoryRow(const HttpTransaction& transaction) {
    const auto row = static_cast<int>(GetContentCategory(&transaction));
    // A category value outside the table becomes -1, the same "none" value that GetCategoryKeyText
    // and the TypeCategory reader map to an empty key.
    return row >= 0 && row < static_cast<int>(kContentCategories.size()) ? static_cast<int8_t>(row) : int8_t{-1};
}

std::string GetCategoryKeyText(int row) {
    return row >= 0 && row < static_cast<int>(kContentCategories.size()) ? std::string(kContentCategories[row].key)
                                                                         : std::string();
}

SessionCellReader ReaderOfKind(ColumnKind kind) {
    switch (kind) {
    case Icon: return PlainCells();
    case Number:
        return NumberCells([](const SessionRow& r) {
            // Client transactions show their ClientId, others their ServerId.
            return double(Of(r).IsClient != 0 ? Of(r).ClientId : Of(r).ServerId);
        });
    // The offset comes from the host's row slot, not from the transaction.
    case Offset: return NumberCells([](const SessionRow& r) { return r.slot.offsetSeconds; });
    case Duration: return NumberCells([](const SessionRow& r) { return GetDurationSeconds(&Of(r)); });
    // Bytes shown in kilobytes: 3072 bytes print as 3.000 under the column's "%.3f".
    case Size: return NumberCells([](const SessionRow& r) { return double(GetGridSizeBytes(Of(r))) / 1024.0; });
    case Speed: return NumberCells([](const SessionRow& r) { return GetThroughput(&Of(r)) / 1024.0; });
    case User: return TextCells(TransactionText(&HttpTransaction::User));
    case Application: return ApplicationCells(TransactionText(&HttpTransaction::App));
    case Method: return TextCells(TransactionText(&HttpTransaction::Method));
    case Url:
        return TrafficChipCells([](const SessionRow& r, std::string& buffer) {
            // Rows under a connection show the transaction caption, built in the buffer, instead
            // of the URL.
            if (!r.slot.underConnection) return TrafficTextView(Of(r).Url, buffer);
            buffer = GetTransactionCaption(&Of(r));
            return TrafficTextView(buffer, buffer);
        });
    case Domain: return TextCells(TransactionText(&HttpTransaction::ServerName));
    case IpAddress: return TextCells(TransactionText(&HttpTransaction::IpAddr));
    case Type: return TextCells(TransactionText(&HttpTransaction::ResponseContentType));
    case Status:
        return TextCells([](const SessionRow& r, std::string& buffer) {
            // Without a gRPC status the text is the status line as held, trimmed.
            if (platform::TrimWhiteSpace(Of(r).Grpc().GrpcStatus).empty()) {
                return TrafficTextView(platform::TrimWhiteSpace(Of(r).StatusCode), buffer);
            }
            buffer = GetStatusText(&Of(r));
            return TrafficTextView(buffer, buffer);
        });
    case Version:
        return TextCells([](const SessionRow& r, std::string& buffer) {
            return TrafficTextView(GetProtocolTextView(&Of(r), buffer), buffer);
        });
    case TypeCategory:
        return TextCells([](const SessionRow& r, std::string&) -> std::string_view {
            // Reads the category row stored in the slot; a row outside the table shows an empty
            // key.
            const int row = r.slot.category;
            return row >= 0 && row < static_cast<int>(kContentCategories.size()) ? kContentCategories[row].key
                                                                                  : std::string_view();
        });
    // Count and any kind the switch does not list fall through to an empty reader.
    case Count: break;
    }
    return {};
}

std::string_view TypicalCellText(ColumnKind kind) {
    switch (kind) {
    case Status: return "HTTP/1.1 200 OK";
    case Duration:
    case Offset:
    case Size:
    // Ten characters: a six-digit whole part with the three decimals of "%.3f".
    case Speed: return "123456.789";
    default: return {};
    }
}

int DefaultColumnWidth(const SessionColumnSpec& spec, const std::function<int(std::string_view)>& cellWidth) {
    // Without a measurer the table width stands. With one, the widest of table width, caption and
    // typical text wins: table 60, caption 70, typical text 80 gives 80.
    if (!cellWidth) return spec.width;
    int width = spec.width;
    if (!spec.caption.empty()) width = std::max(width, cellWidth(spec.caption));
    const std::string_view typical = TypicalCellText(spec.kind);
    if (!typical.empty()) width = std::max(width, cellWidth(typical));
    return width;
}

}  // namespace velmora::ui
