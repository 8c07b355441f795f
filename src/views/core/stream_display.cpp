/*
 * Reads and compares display items. It picks the row group from a message's direction. It chooses
 * between shared decoded details and the item's own rows, payload and tab. It says what an
 * undecoded WebSocket item shows instead, and whether two items or two views look the same in the
 * list across a refresh.
 */
#include "views/core/stream_display.h"

#include <algorithm>

#include "views/core/websocket_stream.h"

namespace velmora::ui {
using namespace velmora::session;

StreamRowGroup RowGroupOfDirection(StreamDirection direction) {
    switch (direction) {
    case StreamDirection::Sent:
        return StreamRowGroup::Request;
    case StreamDirection::Received:
        return StreamRowGroup::Response;
    // StreamDirection::None and any other value fall into General.
    default:
        return StreamRowGroup::General;
    }
}

StreamDetailRow MakeStreamDetailRow(std::string_view name, std::string_view value, StreamRowGroup group) {
    return StreamDetailRow{std::string(name), std::string(value), group};
}

WebSocketFrameRef FrameRefOf(const StreamDisplayItem& item) {
    return WebSocketFrameRef{item.BlockIndex, item.PacketId, item.IsSent};
}

// Both are needed: a ready item without shared details reads its own rows and payload.
bool HasDecodedDetails(const StreamDisplayItem& item) { return item.DetailsReady && item.Details != nullptr; }

const std::vector<StreamDetailRow>& EffectiveRows(const StreamDisplayItem& item) {
    return HasDecodedDetails(item) ? item.Details->Rows : item.Rows;
}

const StreamPayloadText& EffectivePayload(const StreamDisplayItem& item) {
    return HasDecodedDetails(item) ? item.Details->Payload : item.Payload;
}

DetailTab EffectivePreferredTab(const StreamDisplayItem& item) {
    return HasDecodedDetails(item) ? item.Details->PreferredTab : item.PreferredTab;
}

// Only a not-ready item with no rows of its own qualifies; a not-ready item that does have rows
// shows those.
bool ShowsRawFrameRows(const StreamDisplayItem& item) { return !item.DetailsReady && item.Rows.empty(); }

std::vector<StreamDetailRow> ShownRows(const StreamDisplayItem& item) {
    // The raw frame rows are made on each call, not stored.
    if (!ShowsRawFrameRows(item)) return EffectiveRows(item);
    std::vector<StreamDetailRow> rows;
    rows.reserve(5);
    AddWebSocketFrameRows(rows, item, item.OpCode);
    return rows;
}

std::string_view ShownPrettyText(const StreamDisplayItem& item) {
    // An undecoded item that already has a Pretty text shows it, not the preview.
    if (!item.DetailsReady && item.Payload.Pretty.empty()) return item.PreviewText;
    return EffectivePayload(item).Pretty;
}

// Offset, preview, rows, payload and Source are ignored, so an item that differs only in those
// still counts as the same message.
bool IsSameStreamMessage(const StreamDisplayItem& a, const StreamDisplayItem& b) {
    return a.Number == b.Number && a.PacketId == b.PacketId && a.IsSent == b.IsSent && a.Direction == b.Direction &&
           a.TypeText == b.TypeText && a.BytesText == b.BytesText;
}

namespace {

// Compares only the columns and frame fields the list draws; previews, rows, payloads and Source
// are left out.
bool ListShowsSame(const StreamDisplayItem& a, const StreamDisplayItem& b) {
    return a.Number == b.Number && a.OffsetText == b.OffsetText && a.DirectionCaption == b.DirectionCaption &&
           a.Direction == b.Direction && a.TypeText == b.TypeText && a.CategoryText == b.CategoryText &&
           a.BytesText == b.BytesText && a.BlockIndex == b.BlockIndex && a.PacketId == b.PacketId &&
           a.Timing == b.Timing && a.IsSent == b.IsSent;
}

}  // namespace

bool StreamViewsEqual(const StreamView& a, const StreamView& b) {
    // The four-iterator std::equal also returns false when the views hold different numbers of
    // items.
    return a.Protocol == b.Protocol &&
           std::equal(a.Items.begin(), a.Items.end(), b.Items.begin(), b.Items.end(), ListShowsSame);
}

}  // namespace velmora::ui
