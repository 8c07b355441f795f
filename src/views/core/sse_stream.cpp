/*
 * Turns the Server-Sent events of a transaction into display items for the stream pane. Each item
 * records a StreamItemSource: a hash of the event's data, type and id, its sizes, time, offset
 * base and flags, plus the data's address and the list's stamp. BuildView keeps shown items whose
 * source still matches and builds list-only items for the rest, leaving rows and payload texts for
 * later. BuildSseItemDetails fills them in only after checking that the transaction still holds
 * the same event.
 */
#include "views/core/sse_stream.h"

#include <new>

#include "views/core/json_text.h"
#include "views/core/stream_reuse.h"
#include "views/core/stream_text.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

// Flags of an event's source.
constexpr uint32_t kSseSourceBuilt = 1;
constexpr uint32_t kSseSourceHasType = 2;
constexpr uint32_t kSseSourceHasId = 4;

// kSseSourceBuilt is always set, so Flags is never 0 for an SSE item; an event with a type but no
// id gives 1 | 2 = 3.
uint32_t SseSourceFlags(const SseEventRecord& event) {
    return kSseSourceBuilt | (event.HasEventType ? kSseSourceHasType : 0) | (event.HasEventId ? kSseSourceHasId : 0);
}

// Size stays 0, because events have no declared size. ListStamp is 0 without a transaction.
StreamItemSource SseEventSource(const HttpTransaction* transaction, const SseEventRecord& event) {
    StreamBytesHash hash;
    hash.Add(event.Data);
    hash.Add(event.EventType);
    hash.Add(event.EventId);
    StreamItemSource source;
    source.BytesHash = hash.Value();
    source.Length = event.Data.size();
    source.Time = event.Timing;
    source.OffsetBase = StreamOffsetBase(transaction);
    source.Number = static_cast<uint32_t>(event.Number);
    source.Flags = SseSourceFlags(event);
    source.Bytes = event.Data.data();
    source.ListStamp = transaction != nullptr ? transaction->SseEventsStamp() : 0;
    return source;
}

// Whether `event` is the record `source` was made from: the list of events
// took no write but appends since, and the event's bytes, sizes, number, time
// and flags are where and as they were.
bool IsSameSseEvent(const HttpTransaction* transaction, const SseEventRecord& event, int64_t offsetBase,
                    const StreamItemSource& source) {
    // Dereferences transaction, so callers must pass a non-null one. The hash is not recomputed
    // here: the stamp and data address stand in for it.
    return source.ListStamp == transaction->SseEventsStamp() && source.Bytes == event.Data.data() &&
           source.Length == event.Data.size() && source.Time == event.Timing && source.OffsetBase == offsetBase &&
           source.Number == static_cast<uint32_t>(event.Number) && source.Flags == SseSourceFlags(event);
}

// An event whose type flag is set but whose type is empty counts as untyped, and it lists under
// kSseDefaultEventType.
bool HasEventType(const SseEventRecord& event) { return event.HasEventType && !event.EventType.empty(); }

// What the list shows of the event; the details wait (DetailsReady false).
StreamDisplayItem BuildListItem(const HttpTransaction* transaction, const SseEventRecord& event, int number,
                                const StreamItemSource& source) {
    StreamDisplayItem item;
    item.Number = number;
    item.OffsetText = FormatSseOffset(transaction, event.Timing);
    item.DirectionCaption = kReceivedCaption;
    item.Direction = StreamDirection::Received;
    item.TypeText = HasEventType(event) ? std::string_view(event.EventType) : kSseDefaultEventType;
    item.BytesText = std::to_string(event.Data.size());
    item.Source = source;
    // The preview, like Raw, stops at the data's first zero byte.
    item.PreviewText = MakePreviewText(TextBeforeZero(event.Data));
    item.DetailsReady = false;
    return item;
}

// The rows, texts and preferred tab of the event's item.
void AddDetails(const SseEventRecord& event, StreamDisplayItem& item) {
    const bool hasType = HasEventType(event);
    // Hex dumps all of the data; Pretty and Raw see only the part before a zero byte.
    const std::string_view text = TextBeforeZero(event.Data);
    item.Payload.Hex = FormatHexDumpText(event.Data);
    // JSON wins, then plain text, then the no-data text. Data {"a":1} gives formatted Pretty with
    // IsJson set; empty data gives "(no data)" and prefers the Raw tab.
    JsonFormatResult json = TryFormatJson(text);
    if (json.ok) {
        item.Payload.Pretty = std::move(json.text);
        item.Payload.IsJson = true;
        item.PreferredTab = DetailTab::Pretty;
    } else if (!text.empty()) {
        item.Payload.Pretty = text;
        item.PreferredTab = DetailTab::Pretty;
    } else {
        item.Payload.Pretty = kSseNoDataText;
        item.PreferredTab = DetailTab::Raw;
    }
    item.Payload.Raw = text;

    constexpr StreamRowGroup group = StreamRowGroup::Response;
    // Six is the most rows this function can add: direction, type, offset, bytes, event and id.
    item.Rows.reserve(6);
    item.Rows.push_back(MakeStreamDetailRow(kDirectionRowCaption, item.DirectionCaption, group));
    item.Rows.push_back(MakeStreamDetailRow(kTypeRowCaption, item.TypeText, group));
    if (!item.OffsetText.empty()) item.Rows.push_back(MakeStreamDetailRow(kOffsetRowCaption, item.OffsetText, group));
    item.Rows.push_back(MakeStreamDetailRow(kBytesRowCaption, item.BytesText, group));
    // Uses the same test as TypeText, so an empty event type adds no Event row.
    if (hasType) item.Rows.push_back(MakeStreamDetailRow(kSseEventRowCaption, event.EventType, group));
    if (event.HasEventId && !event.EventId.empty()) {
        item.Rows.push_back(MakeStreamDetailRow(kSseIdRowCaption, event.EventId, group));
    }
    // Set only after every row is added, so the item is never marked ready half built.
    item.DetailsReady = true;
}

StreamDisplayItem BuildItem(const HttpTransaction* transaction, const SseEventRecord& event, int number,
                            const StreamItemSource& source) {
    StreamDisplayItem item = BuildListItem(transaction, event, number, source);
    AddDetails(event, item);
    return item;
}

StreamView BuildView(const HttpTransaction* transaction, StreamView* shown) {
    StreamView view;
    view.Protocol = kSseProtocol;
    // A null transaction yields a view carrying only its protocol, with no items.
    if (transaction == nullptr) return view;
    const std::vector<SseEventRecord>& events = transaction->Sse().SseEvents;
    // TakeShownItems is called with the null from BuildSseStreamView(transaction) as well as with
    // a shown view.
    view.Items = TakeShownItems(shown, kSseProtocol);
    const int64_t offsetBase = StreamOffsetBase(transaction);
    KeepOrBuildItems(
        view.Items, events.size(),
        [&](size_t i, const StreamDisplayItem& item) {
            return IsSameSseEvent(transaction, events[i], offsetBase, item.Source);
        },
        [&](size_t i) { return SseEventSource(transaction, events[i]); },
        [&](size_t i, const StreamItemSource& source) {
            // Number is the event's index plus one; BuildSseItemDetails relies on this to find the
            // event again.
            return BuildListItem(transaction, events[i], static_cast<int>(i) + 1, source);
        });
    return view;
}

}  // namespace

StreamDisplayItem BuildSseEventItem(const HttpTransaction* transaction, const SseEventRecord& event, int number) {
    return BuildItem(transaction, event, number, SseEventSource(transaction, event));
}

StreamView BuildSseStreamView(const HttpTransaction* transaction) { return BuildView(transaction, nullptr); }

StreamView BuildSseStreamView(const HttpTransaction* transaction, StreamView&& shown) {
    return BuildView(transaction, &shown);
}

bool BuildSseItemDetails(const HttpTransaction* transaction, StreamDisplayItem& item) {
    // A Number of 0 or less cannot index an event, so it is rejected before the subtraction below.
    if (transaction == nullptr || item.DetailsReady || item.Number <= 0) return false;
    // Number 3 reads SseEvents[2].
    const size_t index = static_cast<size_t>(item.Number) - 1;
    if (index >= transaction->Sse().SseEvents.size()) return false;
    const SseEventRecord& event = transaction->Sse().SseEvents[index];
    // The cheap stamp-and-address check runs first. When the list was rewritten, the full
    // comparison, which includes the rehashed bytes, can still accept an identical event.
    if (!IsSameSseEvent(transaction, event, StreamOffsetBase(transaction), item.Source) &&
        !(item.Source == SseEventSource(transaction, event)))
        return false;
    // Details are built on a copy, so a bad_alloc leaves the caller's item untouched and still not
    // ready.
    try {
        StreamDisplayItem built = item;
        AddDetails(event, built);
        item = std::move(built);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace velmora::ui
