/*
 * Builds the texts that a sessions-grid row shows for a transaction, and the two cell classes that
 * can hold them. The traffic chip on a URL cell counts WebSocket frames, Server-Sent-Events events
 * or gRPC messages, and it has a hint naming the pane that a click opens. FormatMessageBadge and
 * FormatChipHint test the session kinds in the same order, so the chip and its hint always agree.
 * The application cell keeps the full label as its value, but it shows the name with its
 * architecture suffixes cut off, plus an "x86" badge.
 */
#include "grid/core/session_report_cells.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii_case.h"
#include "rules/rule_matching.h"
#include "session/http_transaction.h"

namespace velmora::ui {
using namespace velmora::session;

// A count of zero or less gives an empty string, which means no chip. Otherwise the count goes
// into a 32-byte buffer, so 3 with Messages gives "3 msg".
std::string FormatCount(int count, CountFormat format) {
    if (count <= 0) return {};
    char text[32];
    switch (format) {
    case CountFormat::Messages: std::snprintf(text, sizeof text, "%d msg", count); break;
    case CountFormat::Events: std::snprintf(text, sizeof text, "%d evt", count); break;
    }
    return text;
}

int GetGrpcMessageCount(const HttpTransaction& transaction) {
    // For each side, takes the larger of the declared count and the number of stored records. Both
    // are widened to long long, so the sum of the two sides cannot overflow. For example, a
    // request declaring 5 with 2 stored and a response declaring 0 with 3 stored gives 5 + 3 = 8.
    const auto side = [](int32_t declared, size_t stored) {
        return std::max<long long>(declared, static_cast<long long>(stored));
    };
    const GrpcCallFields& grpc = transaction.Grpc();
    const long long total = side(grpc.RequestGrpcMessageCount, grpc.RequestGrpcMessages.size()) +
                            side(grpc.ResponseGrpcMessageCount, grpc.ResponseGrpcMessages.size());
    return static_cast<int>(std::min<long long>(total, INT32_MAX));
}

// The count is checked first, so a gRPC-looking session with nothing to count gets no chip.
bool IsGrpcSession(const HttpTransaction& t, int count) {
    if (count <= 0) return false;
    const GrpcCallFields& grpc = t.Grpc();
    return t.IsGrpc != 0 || !grpc.GrpcService.empty() || !grpc.GrpcMethod.empty() || !grpc.GrpcStatus.empty() ||
           !grpc.GrpcMessage.empty() || grpc.RequestGrpcMessageCount > 0 || grpc.ResponseGrpcMessageCount > 0 ||
           !grpc.RequestGrpcMessages.empty() || !grpc.ResponseGrpcMessages.empty();
}

namespace {

// Clamps a container size to INT32_MAX before the narrowing cast.
int ClampedCount(size_t count) { return static_cast<int>(std::min<size_t>(count, INT32_MAX)); }

}  // namespace

// Tests WebSocket first, then Server-Sent Events, then gRPC, so a transaction with more than one
// flag counts as the first kind it matches. An SSE total of 10 with 4 events stored reads "10
// evt".
std::string FormatMessageBadge(const HttpTransaction* transaction) {
    if (transaction == nullptr) return {};
    const HttpTransaction& t = *transaction;
    if (t.IsWebsocket != 0) return FormatCount(ClampedCount(t.Request.Blocks.size() + t.Response.Blocks.size()), CountFormat::Messages);
    if (t.IsSse != 0) {
        return FormatCount(std::max(t.Sse().SseTotalEvents, ClampedCount(t.Sse().SseEvents.size())),
                           CountFormat::Events);
    }
    const int count = GetGrpcMessageCount(t);
    return IsGrpcSession(t, count) ? FormatCount(count, CountFormat::Messages) : std::string();
}

std::string FormatChipHint(const HttpTransaction* transaction) {
    if (transaction == nullptr) return {};
    const HttpTransaction& t = *transaction;
    if (t.IsWebsocket != 0) return std::string(kMessagesChipHint);
    if (t.IsSse != 0) return std::string(kEventsChipHint);
    return IsGrpcSession(t, GetGrpcMessageCount(t)) ? std::string(kMessagesChipHint) : std::string();
}

// The badge is decided from the full label before the suffixes are cut, and EndsWithNoCase ignores
// case.
ApplicationLabel SplitApplicationLabel(std::string_view label) {
    ApplicationLabel split;
    split.label = label;
    if (platform::EndsWithNoCase(label, " x86") || platform::EndsWithNoCase(label, " *32")) split.badge = "x86";
    split.name = GetApplicationName(label);
    return split;
}

// Each trailing suffix that HasArchSuffix accepts is cut 4 bytes at a time, so several stacked
// suffixes all go. If nothing is left, the whole label is returned, so the name is never empty for
// a label that is not empty.
std::string_view GetApplicationNameView(std::string_view label) {
    constexpr size_t kSuffixBytes = 4;  // " x64", " x86", " *64" or " *32"
    std::string_view name = label;
    while (rules::HasArchSuffix(name)) name.remove_suffix(kSuffixBytes);
    return name.empty() ? label : name;
}

std::string GetApplicationName(std::string_view label) { return std::string(GetApplicationNameView(label)); }

CXTPReportRecordItemApplicationQel::CXTPReportRecordItemApplicationQel(std::string_view label) { SetValue(label); }

// The full label is stored for GetValue, while the base cell shows only the name and the badge
// carries the architecture.
void CXTPReportRecordItemApplicationQel::SetValue(std::string_view label) {
    ApplicationLabel split = SplitApplicationLabel(label);
    label_ = std::move(split.label);
    name_ = std::move(split.name);
    CXTPReportRecordItemBadgeQel::SetValue(name_);
    SetBadgeText(split.badge);
}

CTrafficChipReportRecordItemButton::CTrafficChipReportRecordItemButton(std::string_view chipText) {
    id = kStreamMessagesButtonId;
    caption = chipText;
    look = ItemButtonLook::Chip;
}

bool IsTrafficChipButton(const ItemButton& button) { return button.look == ItemButtonLook::Chip; }

void CXTPReportRecordItemTrafficChipQel::SetChipText(std::string_view text) { button_.caption = text; }

// Only placed buttons whose id matches the chip's and whose rectangles are not empty are tested.
// The test is half-open, so for a chip at x 10 with width 20, x 29 hits and x 30 misses.
bool CXTPReportRecordItemTrafficChipQel::GetToolTipAt(int x, int y, const std::vector<PlacedItemButton>& buttons,
                                                      std::string& text, ViewRect& rect) const {
    if (button_.caption.empty() || hint_.empty()) return false;
    for (const PlacedItemButton& placed : buttons) {
        const ViewRect& r = placed.rect;
        if (placed.id != button_.id || r.IsEmpty()) continue;
        if (x < r.x || x >= r.Right() || y < r.y || y >= r.Bottom()) continue;
        text = hint_;
        rect = r;
        return true;
    }
    return false;
}

// Sets both the chip text and the hint, for grids that keep their cells instead of reading the
// transaction on each paint.
CXTPReportRecordItemTrafficChipQel CreateUrlCell(const HttpTransaction* transaction, std::string_view text) {
    CXTPReportRecordItemTrafficChipQel cell(text);
    cell.SetChipText(FormatMessageBadge(transaction));
    cell.SetHint(FormatChipHint(transaction));
    return cell;
}

}  // namespace velmora::ui
