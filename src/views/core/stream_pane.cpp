/*
 * Runs the stream-messages pane, using windows_ for all drawing. It offers the filter entries and
 * the filter test, the info-grid categories and the tab text for a selected item. StreamPaneLogic
 * keeps the shown transaction as both pointer and id, the current view_, the filter and the
 * selection. Repeated updates of the shown record are collected by a refresh timer, which looks
 * the record up in the store again before rebuilding. ApplyStreamView then replaces the view,
 * refills it, appends rows or redraws details. While a filter drop-down is open, list changes wait
 * for it to close. Details are built only when an item is selected or an SSE search needs them.
 */
#include "views/core/stream_pane.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/text_bytes.h"
#include "platform/white_space.h"
#include "session/transaction_texts.h"
#include "views/core/grpc_stream.h"
#include "views/core/sse_stream.h"
#include "views/core/stream_text.h"
#include "views/core/websocket_details.h"
#include "views/core/websocket_stream.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

// ---- filters ----

std::vector<std::string> TypeFilterEntries(std::string_view protocol) {
    // The all-types caption is always entry 0; PassesType treats index 0 or below as no type
    // filter.
    std::vector<std::string> entries{std::string(kAllTypesCaption)};
    if (protocol == kGrpcProtocol) {
        entries.emplace_back(kGrpcRequestType);
        entries.emplace_back(kGrpcResponseType);
    } else if (protocol == kSseProtocol) {
        // SSE offers only the default type; an item's TypeText is compared by text, so named event
        // types match only if typed in.
        entries.emplace_back(kSseDefaultEventType);
    } else {
        // Any protocol other than gRPC and SSE, including the empty one, gets the WebSocket opcode
        // captions.
        for (std::string_view type : {kWebSocketTextCaption, kWebSocketBinaryCaption, kWebSocketPingCaption,
                                      kWebSocketPongCaption, kWebSocketCloseCaption})
            entries.emplace_back(type);
    }
    return entries;
}

std::vector<std::string> DirectionFilterEntries() {
    return {std::string(kAllDirectionsCaption), std::string(kSentCaption), std::string(kReceivedCaption)};
}

namespace {

bool PassesType(const StreamDisplayItem& item, const StreamFilter& filter) {
    if (filter.typeIndex <= 0) return true;
    // A gRPC item with a category is matched on its category, not its TypeText. The
    // kGrpcRequestType entry keeps only items whose category is kGrpcRequestCategory.
    if (!item.CategoryText.empty()) {
        return (filter.typeText == kGrpcRequestType && item.CategoryText == kGrpcRequestCategory) ||
               (filter.typeText == kGrpcResponseType && item.CategoryText == kGrpcResponseCategory);
    }
    return EqualsNoCase(item.TypeText, filter.typeText);
}

bool PassesDirection(const StreamDisplayItem& item, const StreamFilter& filter) {
    // The values follow DirectionFilterEntries: 0 is all, 1 is Sent, 2 is Recv. Any other value
    // lets everything through.
    if (filter.direction == 1) return item.Direction == StreamDirection::Sent;
    if (filter.direction == 2) return item.Direction == StreamDirection::Received;
    return true;
}

bool PassesSearch(const StreamDisplayItem& item, const StreamFilter& filter) {
    // A search of only whitespace counts as no search.
    const std::string_view needle = TrimWhiteSpace(filter.search);
    if (needle.empty()) return true;
    const StreamPayloadText& payload = EffectivePayload(item);
    // Preview, type, Pretty and Raw are searched; the Hex text is never searched.
    for (std::string_view text : {std::string_view(item.PreviewText), std::string_view(item.TypeText),
                                  ShownPrettyText(item), std::string_view(payload.Raw)})
        if (ContainsNoCase(text, needle)) return true;
    if (ShowsRawFrameRows(item)) {
        // The values of the raw frame's rows, read from the item instead of
        // made: the rest of them are its type (above) and its op code.
        for (std::string_view text : {std::string_view(item.DirectionCaption), std::string_view(item.OffsetText),
                                      std::string_view(item.BytesText)})
            if (ContainsNoCase(text, needle)) return true;
        return ContainsNoCase(FormatWebSocketOpcode(item.OpCode), needle);
    }
    // Only row values are searched, never row names.
    for (const StreamDetailRow& row : EffectiveRows(item))
        if (ContainsNoCase(row.Value, needle)) return true;
    return false;
}

}  // namespace

bool PassesFilter(const StreamDisplayItem& item, const StreamFilter& filter) {
    return PassesType(item, filter) && PassesDirection(item, filter) && PassesSearch(item, filter);
}

namespace {

void AppendAsUtf8(std::string& out, std::string_view bytes) {
    // ASCII bytes are appended unchanged; anything else goes through BytesToUtf8.
    if (IsAsciiText(bytes)) out += bytes;
    else out += BytesToUtf8(bytes);
}

}  // namespace

// Appends six columns back to back with no separators and stores each column's end offset in out
// in ends. Number 12 sent with offset "1.5" on an empty out gives "12->1.5…", with ends[0]=2,
// ends[1]=4 and ends[2]=7.
void AppendStreamRowTexts(const StreamDisplayItem& item, std::string& out, std::array<uint32_t, 6>& ends) {
    const std::string_view arrow = item.Direction == StreamDirection::Sent       ? "->"
                                   : item.Direction == StreamDirection::Received ? "<-"
                                                                                 : "";
    out.reserve(out.size() + 16 + arrow.size() + item.OffsetText.size() + item.TypeText.size() +
                item.BytesText.size() + item.PreviewText.size());
    const auto mark = [&](size_t i) { ends[i] = static_cast<uint32_t>(out.size()); };
    std::array<char, 16> number{};
    // Sixteen chars hold any 32-bit int with its sign, so to_chars cannot fail here.
    const auto written = std::to_chars(number.data(), number.data() + number.size(), item.Number);
    out.append(number.data(), written.ptr);
    mark(0);
    out += arrow;
    mark(1);
    AppendAsUtf8(out, item.OffsetText);
    mark(2);
    AppendAsUtf8(out, item.TypeText);
    mark(3);
    AppendAsUtf8(out, item.BytesText);
    mark(4);
    AppendAsUtf8(out, item.PreviewText);
    mark(5);
}

// ---- details ----

namespace {

constexpr std::string_view kFrameCategory = "Frame";
constexpr std::string_view kReceivedCategory = "Received";
constexpr std::string_view kGeneralCategory = "General";
constexpr std::string_view kRequestCategory = "Request";
constexpr std::string_view kEventCategory = "Event";
constexpr std::string_view kCallCategory = "Call";
constexpr std::string_view kResponseCategory = "Response";
constexpr std::string_view kTrailersCategory = "Trailers";

// The four captions are indexed by StreamRowGroup value: General, Request, Response, Trailers. SSE
// labels Trailers rows "General" and WebSocket labels both ends "Frame". Every other protocol gets
// the gRPC captions.
std::array<std::string_view, 4> CategoryCaptions(std::string_view protocol) {
    if (protocol == kWebSocketProtocol) return {kFrameCategory, kSentCaption, kReceivedCategory, kFrameCategory};
    if (protocol == kSseProtocol) return {kGeneralCategory, kRequestCategory, kEventCategory, kGeneralCategory};
    return {kCallCategory, kRequestCategory, kResponseCategory, kTrailersCategory};
}

int GroupIndex(StreamRowGroup group) {
    const int index = static_cast<int>(group);
    // A group value outside 0..3 is shown under the General caption.
    return index >= 0 && index <= 3 ? index : 0;
}

}  // namespace

std::vector<StreamInfoCategory> BuildInfoCategories(std::string_view filterProtocol, const StreamView& view,
                                                    const StreamDisplayItem* item) {
    std::vector<StreamDetailRow> itemRows;
    // Copied rather than referenced, because the gRPC branch below regroups them.
    if (item != nullptr) itemRows = ShownRows(*item);
    std::vector<const StreamDetailRow*> rows;
    if (filterProtocol == kGrpcProtocol) {
        // For gRPC, an item's General rows move to its side. A received message's General rows
        // appear under the Response caption, after the call summary's General rows and before the
        // summary's other groups.
        const StreamRowGroup itemGroup = item != nullptr ? RowGroupOfDirection(item->Direction) : StreamRowGroup::General;
        for (StreamDetailRow& row : itemRows)
            if (row.Group == StreamRowGroup::General) row.Group = itemGroup;
        for (const StreamDetailRow& row : view.CallSummary)
            if (row.Group == StreamRowGroup::General) rows.push_back(&row);
        for (const StreamDetailRow& row : itemRows) rows.push_back(&row);
        for (const StreamDetailRow& row : view.CallSummary)
            if (row.Group != StreamRowGroup::General) rows.push_back(&row);
    } else {
        for (const StreamDetailRow& row : view.CallSummary) rows.push_back(&row);
        for (const StreamDetailRow& row : itemRows) rows.push_back(&row);
    }
    const auto captions = CategoryCaptions(filterProtocol);
    std::vector<StreamInfoCategory> categories;
    // Rows are bucketed by group in the order gathered above, and categories with no rows are left
    // out.
    for (int group = 0; group < 4; ++group) {
        StreamInfoCategory category{std::string(captions[static_cast<size_t>(group)]), {}};
        for (const StreamDetailRow* row : rows)
            if (GroupIndex(row->Group) == group) category.Rows.push_back(*row);
        if (!category.Rows.empty()) categories.push_back(std::move(category));
    }
    return categories;
}

StreamTextContent StreamTextFor(const StreamDisplayItem* item, DetailTab tab, std::string_view emptyText) {
    StreamTextContent content;
    // With no item, an empty emptyText clears the view; otherwise that text is shown.
    if (item == nullptr) {
        content.clear = emptyText.empty();
        content.text = emptyText;
        return content;
    }
    const StreamPayloadText& payload = EffectivePayload(*item);
    content.hideHexToggle = true;
    if (tab == DetailTab::Raw) {
        content.text = payload.Raw;
    } else if (tab == DetailTab::Hex) {
        content.text = payload.Hex;
    } else {
        content.text = ShownPrettyText(*item);
        content.kind = payload.IsJson ? LexerKind::Json : LexerKind::None;
    }
    return content;
}

// ---- the logic ----

bool StreamPaneLogic::TextKey::Matches(int n, DetailTab t, int r, const StreamTextContent& content) const {
    // The text is compared too, so a changed text under the same number, tab and revision is still
    // redrawn.
    return number == n && tab == t && revision == r && kind == content.kind && clear == content.clear &&
           hideHexToggle == content.hideHexToggle && text == content.text;
}

bool StreamPaneLogic::IsShown(const HttpTransaction* transaction) const {
    // The id too: a freed record's address may be taken by a new one.
    return transaction != nullptr && transaction == shown_ && transaction->Id == shownId_;
}

void StreamPaneLogic::SetShown(HttpTransaction* transaction) {
    shown_ = transaction;
    shownId_ = transaction != nullptr ? transaction->Id : 0;
}

namespace {

bool IsStreamTransaction(const HttpTransaction* transaction) {
    return transaction != nullptr &&
           (transaction->IsWebsocket != 0 || transaction->IsSse != 0 || IsGrpcTransaction(transaction));
}

}  // namespace

// There are three cases: a non-stream record clears the pane, another record is shown at once, and
// the shown record schedules a refresh. Repeated calls for the shown record only move the pending
// target while the timer is armed.
void StreamPaneLogic::ShowRecord(HttpTransaction* transaction) {
    if (!IsStreamTransaction(transaction)) {
        CancelPendingRefresh();
        ClearStream();
        return;
    }
    if (!IsShown(transaction)) {
        CancelPendingRefresh();
        ShowStream(transaction);
        return;
    }
    // Without a window no refresh is scheduled at all.
    if (!windows_.HasWindow()) return;
    pendingTransaction_ = transaction;
    pendingId_ = transaction->Id;
    pending_ = true;
    if (!timerArmed_) {
        windows_.StartRefreshTimer();
        timerArmed_ = true;
    }
}

void StreamPaneLogic::ShowRecords() {
    CancelPendingRefresh();
    ClearStream();
}

void StreamPaneLogic::CancelPendingRefresh() {
    if (timerArmed_) windows_.StopRefreshTimer();
    timerArmed_ = false;
    pending_ = false;
    pendingTransaction_ = nullptr;
    pendingId_ = 0;
}

void StreamPaneLogic::OnWindowDestroyed() {
    CancelPendingRefresh();
}

// The timer is stopped and the pending state cleared before any lookup, so the work below starts
// with nothing pending.
void StreamPaneLogic::OnRefreshTimer() {
    if (timerArmed_) windows_.StopRefreshTimer();
    timerArmed_ = false;
    if (!pending_) return;
    const uint32_t id = pendingId_;
    HttpTransaction* const expected = pendingTransaction_;
    pending_ = false;
    pendingTransaction_ = nullptr;
    pendingId_ = 0;
    // Only the store says whether the record still lives; its pointer is
    // read only once the store gave it back.
    HttpTransaction* transaction = windows_.FindTransaction(id);
    // The record is gone, or its id now names another record. The pane clears only if that id is
    // the one shown.
    if (transaction == nullptr || transaction != expected) {
        if (shownId_ == id) ClearStream();
        return;
    }
    // If the pane moved to another record meanwhile, nothing is rebuilt.
    if (IsShown(transaction)) ShowStream(transaction);
}

void StreamPaneLogic::ShowStream(HttpTransaction* transaction) {
    if (transaction == nullptr) {
        ClearStream();
        return;
    }
    if (transaction->IsWebsocket != 0) {
        windows_.MarkStreamSeen(StreamKind::WebSocket);
        // A WebSocket refresh updates view_ in place; count is taken first so AppendRows starts at
        // the first new item.
        if (IsShown(transaction) && view_.Protocol == kWebSocketProtocol) {
            const size_t count = view_.Items.size();
            switch (UpdateWebSocketStreamView(transaction, view_)) {
                case StreamUpdate::Unchanged: break;
                case StreamUpdate::Appended:
                    // An open drop-down must not have its list changed; deferredRefill_ makes
                    // OnFilterDropDownClosed refill it.
                    if (windows_.IsFilterDropDownOpen()) {
                        deferredRefill_ = true;
                    } else {
                        AppendRows(count);
                        ShowSelectedItem();
                    }
                    break;
                case StreamUpdate::Rebuild:
                    if (windows_.IsFilterDropDownOpen()) {
                        // The keys are forgotten because the view changes without a redraw, and
                        // the later refill must redraw everything.
                        ForgetDetailKeys();
                        view_ = BuildWebSocketStreamView(transaction);
                        deferredRefill_ = true;
                    } else {
                        ReplaceView(BuildWebSocketStreamView(transaction));
                    }
                    break;
            }
            return;
        }
        SetStreamView(transaction, BuildWebSocketStreamView(transaction));
        return;
    }
    const bool sse = transaction->IsSse != 0;
    if (!sse && !IsGrpcTransaction(transaction)) {
        ClearStream();
        return;
    }
    windows_.MarkStreamSeen(sse ? StreamKind::Sse : StreamKind::Grpc);
    const std::string_view protocol = sse ? kSseProtocol : kGrpcProtocol;
    // A refresh needs the same record shown with the same protocol; anything else builds from
    // scratch.
    const bool refresh = IsShown(transaction) && view_.Protocol == protocol;
    const size_t shownCount = view_.Items.size();
    // Copied because view_ is moved into the builder below.
    const std::string shownProtocol = view_.Protocol;
    // A call's request messages are listed before its responses, so one that
    // comes after a response moves the responses down: the rows listed show
    // other items then. What each listed item was built from tells.
    std::vector<StreamItemSource> listed;
    if (refresh && !sse) {
        // The sources are copied before view_ is moved away; SSE needs none, since its events only
        // append.
        listed.reserve(shownCount);
        for (const StreamDisplayItem& item : view_.Items) listed.push_back(item.Source);
    }
    StreamView view;
    if (refresh) {
        // The builders take the shown items over while they are unchanged.
        view = sse ? BuildSseStreamView(transaction, std::move(view_)) : BuildGrpcStreamView(transaction, std::move(view_));
    } else {
        view = sse ? BuildSseStreamView(transaction) : BuildGrpcStreamView(transaction);
    }
    bool listedChanged = false;
    // Only the common prefix is compared, stopping at the first difference.
    for (size_t i = 0; i < listed.size() && i < view.Items.size() && !listedChanged; ++i)
        listedChanged = !(view.Items[i].Source == listed[i]);
    ApplyStreamView(transaction, std::move(view), shownCount, shownProtocol, listedChanged);
}

void StreamPaneLogic::SetStreamView(HttpTransaction* transaction, StreamView view) {
    const std::string shownProtocol = view_.Protocol;
    // listedChanged is false, so a same-record call with an equal or longer list goes through the
    // append or in-place paths.
    ApplyStreamView(transaction, std::move(view), view_.Items.size(), shownProtocol, false);
}

void StreamPaneLogic::ApplyStreamView(HttpTransaction* transaction, StreamView view, size_t shownCount,
                                      const std::string& shownProtocol, bool listedChanged) {
    // A record not yet shown, a protocol change or a shorter list replaces the view and selects
    // the first row.
    if (!IsShown(transaction) || view.Protocol != shownProtocol || view.Items.size() < shownCount) {
        SetShown(transaction);
        ReplaceView(std::move(view));
        return;
    }
    const bool grpc = view.Protocol == kGrpcProtocol;
    if (listedChanged) {
        // The rows are made again, the selected message kept.
        view_ = std::move(view);
        if (windows_.IsFilterDropDownOpen()) {
            ForgetDetailKeys();
            deferredRefill_ = true;
        } else {
            Reselect();
        }
        return;
    }
    if (view.Items.size() > shownCount) {
        // CarryDecodedDetails is called before view_ is replaced, because it reads the old items
        // from view_.
        CarryDecodedDetails(view);
        if (grpc) ForgetDetailKeys();
        view_ = std::move(view);
        if (windows_.IsFilterDropDownOpen()) {
            deferredRefill_ = true;
        } else {
            AppendRows(shownCount);
            if (grpc) ShowSelectedItem();
        }
        return;
    }
    if (view.Protocol == kWebSocketProtocol) {
        const StreamDisplayItem* selected = GetSelectedItem();
        // A WebSocket view whose selected item is already decoded and whose list looks the same is
        // left as it is.
        if (selected != nullptr && selected->DetailsReady && StreamViewsEqual(view_, view)) return;
    }
    // The keys are forgotten so the info grid and text are drawn again from the new items.
    ForgetDetailKeys();
    CarryDecodedDetails(view);
    view_ = std::move(view);
    if (windows_.IsFilterDropDownOpen()) deferredRefill_ = true;
    else ShowSelectedItem();
}

void StreamPaneLogic::CarryDecodedDetails(StreamView& view) const {
    // Only WebSocket views carry details, and only from a WebSocket view.
    if (view.Protocol != kWebSocketProtocol || view_.Protocol != kWebSocketProtocol) return;
    const size_t count = std::min(view.Items.size(), view_.Items.size());
    for (size_t i = 0; i < count; ++i) {
        const StreamDisplayItem& old = view_.Items[i];
        StreamDisplayItem& item = view.Items[i];
        // Works index by index over the common prefix, taking decoded state only from a ready item
        // that shows the same message. Details is shared, not copied.
        if (!old.DetailsReady || !IsSameStreamMessage(old, item)) continue;
        item.DetailsRevision = old.DetailsRevision;
        item.PreviewText = old.PreviewText;
        item.Rows = old.Rows;
        item.Payload = old.Payload;
        item.Details = old.Details;
        // The old item's effective tab is taken, so a tab chosen by decoded details survives the
        // refresh.
        item.PreferredTab = EffectivePreferredTab(old);
        item.DetailsReady = true;
    }
}

void StreamPaneLogic::ReplaceView(StreamView view) {
    // Compared with filterProtocol_ rather than the old view_, since the filter choices follow the
    // last protocol set.
    const bool otherProtocol = view.Protocol != filterProtocol_;
    ForgetDetailKeys();
    view_ = std::move(view);
    // With remembered_ at 0, the selection starts from the first row.
    remembered_ = 0;
    deferredRefill_ = false;
    if (otherProtocol) {
        // The user's tab choice and the type filter are reset only when the protocol changes.
        userChoseTab_ = false;
        SetTypeFilterChoices(view_.Protocol);
    }
    RefillList();
    SelectFirst();
}

void StreamPaneLogic::ClearStream() {
    SetShown(nullptr);
    // The timer is not stopped here; if it fires, OnRefreshTimer finds nothing pending and only
    // stops it.
    pending_ = false;
    pendingTransaction_ = nullptr;
    pendingId_ = 0;
    ForgetDetailKeys();
    view_ = StreamView{};
    remembered_ = 0;
    deferredRefill_ = false;
    userChoseTab_ = false;
    // Resets the type filter to the empty protocol's choices only when a protocol had been set.
    if (!filterProtocol_.empty()) SetTypeFilterChoices(view_.Protocol);
    RefillList();
    ShowSelectedItem();
}

// ---- the list ----

void StreamPaneLogic::SetTypeFilterChoices(std::string_view protocol) {
    filterProtocol_ = std::string(protocol);
    filter_.typeIndex = 0;
    filter_.typeText = std::string(kAllTypesCaption);
    windows_.SetTypeFilterEntries(TypeFilterEntries(protocol));
}

void StreamPaneLogic::RefillList() {
    if (!windows_.HasList()) return;
    visibleRows_ = 0;
    // updating_ makes OnListSelectionChanged ignore the selection events this rebuild causes;
    // exchange restores the outer value when calls nest.
    const bool wasUpdating = std::exchange(updating_, true);
    windows_.RemoveAllRows();
    for (StreamDisplayItem& item : view_.Items) {
        if (!PassesListFilter(item)) continue;
        windows_.AddRow(item);
        // visibleRows_ counts only rows that passed the filter; GetEmptyStateText uses it.
        ++visibleRows_;
    }
    windows_.CommitRows();
    updating_ = wasUpdating;
}

void StreamPaneLogic::AppendRows(size_t first) {
    if (!windows_.HasList()) return;
    const bool wasUpdating = std::exchange(updating_, true);
    for (size_t i = first; i < view_.Items.size(); ++i) {
        if (!PassesListFilter(view_.Items[i])) continue;
        windows_.AddRow(view_.Items[i]);
        ++visibleRows_;
    }
    windows_.CommitRows();
    updating_ = wasUpdating;
    // A remembered message that lost focus is focused again. With nothing remembered and the whole
    // list appended from 0, the first row is selected.
    if (remembered_ > 0 && windows_.FocusedRowNumber() != remembered_) SelectByNumber(remembered_);
    else if (remembered_ == 0 && first == 0) SelectFirst();
}

StreamDisplayItem* StreamPaneLogic::GetSelectedItem() {
    const int number = windows_.HasList() ? windows_.FocusedRowNumber() : 0;
    if (number <= 0) return nullptr;
    // Fast path: item Number n usually sits at index n-1; otherwise a linear scan finds it.
    const size_t direct = static_cast<size_t>(number) - 1;
    if (direct < view_.Items.size() && view_.Items[direct].Number == number) return &view_.Items[direct];
    for (StreamDisplayItem& item : view_.Items)
        if (item.Number == number) return &item;
    return nullptr;
}

void StreamPaneLogic::SelectFirst() {
    const bool wasUpdating = std::exchange(updating_, true);
    if (windows_.HasList()) windows_.FocusFirstRow();
    updating_ = wasUpdating;
    ShowSelectedItem();
}

void StreamPaneLogic::SelectByNumber(int number) {
    const bool wasUpdating = std::exchange(updating_, true);
    const bool found = windows_.HasList() && windows_.FocusRowByNumber(number);
    updating_ = wasUpdating;
    if (found) {
        ShowSelectedItem();
        return;
    }
    // The message hidden by a filter stays the one to come back to once it
    // has a row again; the first row only stands in for it.
    SelectFirst();
    // Set after SelectFirst, whose ShowSelectedItem overwrites remembered_ with the first row's
    // number.
    remembered_ = number;
}

std::string_view StreamPaneLogic::GetEmptyStateText() const {
    // The order matters: no stream at all, then a stream with no items by protocol, then items
    // that the filter hides.
    if (view_.Protocol.empty() && view_.Items.empty()) return kNoStreamText;
    if (view_.Items.empty()) {
        if (view_.Protocol == kWebSocketProtocol) return kNoWebSocketMessagesText;
        if (view_.Protocol == kSseProtocol) return kNoSseEventsText;
        if (view_.Protocol == kGrpcProtocol) return kNoGrpcMessagesText;
        return kNoStreamItemsText;
    }
    // An empty string_view means nothing is to be shown over the list.
    if (visibleRows_ > 0) return {};
    return kNoMatchText;
}

// ---- the details ----

bool StreamPaneLogic::BuildDetails(StreamDisplayItem& item) {
    // The record is read only while the store still holds it.
    if (item.DetailsReady || shown_ == nullptr || windows_.FindTransaction(shownId_) != shown_) return false;
    // Only WebSocket and SSE items are built later; any other protocol returns false.
    bool built = false;
    if (filterProtocol_ == kWebSocketProtocol) built = DecodeWebSocketMessage(shown_, item);
    else if (filterProtocol_ == kSseProtocol) built = BuildSseItemDetails(shown_, item);
    // The raised revision changes the info and text keys, so both are redrawn.
    if (built) ++item.DetailsRevision;
    return built;
}

// Takes a non-const item because an active SSE search builds the item's details first.
bool StreamPaneLogic::PassesListFilter(StreamDisplayItem& item) {
    // A search reads an event's texts and rows: they are built for it.
    if (filterProtocol_ == kSseProtocol && !TrimWhiteSpace(filter_.search).empty()) BuildDetails(item);
    return PassesFilter(item, filter_);
}

void StreamPaneLogic::ForgetDetailKeys() {
    infoKey_ = InfoKey{};
    textKey_ = TextKey{};
    textStale_ = false;
}

void StreamPaneLogic::ShowSelectedItem() {
    StreamDisplayItem* item = GetSelectedItem();
    // The frame is read from the shown record only while the store still
    // holds it.
    if (item != nullptr && BuildDetails(*item)) ForgetDetailKeys();
    if (item != nullptr) {
        remembered_ = item->Number;
        const DetailTab preferred = EffectivePreferredTab(*item);
        // The item's preferred tab applies only until the user picks a tab, which lasts until a
        // protocol change or a clear.
        if (!userChoseTab_ && preferred != DetailTab::NotSet) tab_ = preferred;
    } else {
        remembered_ = 0;
    }
    ShowItemInfo(item);
    ShowDetailTab(tab_);
}

void StreamPaneLogic::ShowItemInfo(const StreamDisplayItem* item) {
    if (!windows_.HasInfoGrid()) return;
    // An item shown with the same number and revision is not drawn again.
    const InfoKey key = item != nullptr ? InfoKey{item->Number, item->DetailsRevision} : InfoKey{0, 0};
    if (key == infoKey_) return;
    windows_.ShowInfo(BuildInfoCategories(filterProtocol_, view_, item));
    infoKey_ = key;
}

void StreamPaneLogic::ShowDetailTab(DetailTab tab) {
    tab_ = tab;
    // tabSelecting_ makes OnTabChanged ignore the notification from this call, so it is not taken
    // as the user's choice.
    const bool wasSelecting = std::exchange(tabSelecting_, true);
    windows_.SelectDetailTab(tab);
    tabSelecting_ = wasSelecting;
    // The Info tab hides the text view; ShowItemText then only marks the text stale.
    windows_.SetTextViewShown(tab != DetailTab::Info);
    ShowItemText(GetSelectedItem());
}

void StreamPaneLogic::ShowItemText(const StreamDisplayItem* item) {
    if (!windows_.HasTextView()) return;
    // The empty-state text is passed only when no item is selected.
    const StreamTextContent content = StreamTextFor(item, tab_, item != nullptr ? std::string_view() : GetEmptyStateText());
    if (!windows_.IsTextViewShown()) {
        textStale_ = true;
        return;
    }
    // Text skipped while hidden is forced to redraw once the view is shown again.
    if (textStale_) ForgetDetailKeys();
    const int number = item != nullptr ? item->Number : 0;
    const int revision = item != nullptr ? item->DetailsRevision : 0;
    if (textKey_.Matches(number, tab_, revision, content)) return;
    if (content.clear) windows_.ClearText();
    else windows_.SetText(content.text, content.kind, content.hideHexToggle);
    // The key keeps its own copy of the text, which Matches compares on the next draw.
    textKey_ = TextKey{number, tab_, revision, std::string(content.text), content.kind, content.clear,
                       content.hideHexToggle};
}

// ---- the handlers ----

void StreamPaneLogic::Reselect() {
    const int number = remembered_;
    deferredRefill_ = false;
    ForgetDetailKeys();
    // remembered_ is read before the refill, and then that message, or the first row, is selected.
    RefillList();
    if (number > 0) SelectByNumber(number);
    else SelectFirst();
}

void StreamPaneLogic::OnFilterChanged() {
    Reselect();
}

void StreamPaneLogic::OnFilterDropDownClosed() {
    // Only list changes held back while the drop-down was open cause a refill here.
    if (deferredRefill_) Reselect();
}

void StreamPaneLogic::OnListSelectionChanged() {
    // Ignores selection changes caused by the pane's own list updates.
    if (!updating_) ShowSelectedItem();
}

void StreamPaneLogic::OnTabChanged(DetailTab tab) {
    if (tabSelecting_) return;
    // From now on the item's preferred tab no longer overrides this choice.
    userChoseTab_ = true;
    ShowDetailTab(tab);
}

}  // namespace velmora::ui
