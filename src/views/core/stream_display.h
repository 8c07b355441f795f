#pragma once
// The display model of one WebSocket, Server-Sent-Events or gRPC stream: what
// the stream-messages pane lists, filters and shows in its detail tabs, built
// from a transaction with every text already formatted, so that the pane
// never reads the records while it draws. Texts are byte strings as
// received; the views make display text of them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/websocket_decoder.h"
#include "views/core/chunked_vector.h"
#include "views/core/preview_string.h"

namespace velmora::ui {

// Which way a message went.
enum class StreamDirection : int {
    None = 0,
    Sent = 1,      // client to server, the request side
    Received = 2,  // server to client, the response side
};

// Captions every stream view shares: the words for the two directions (the
// list's direction tooltip and the direction filter offer the same) and the
// captions and flag values of the rows that WebSocket frames, Server-Sent
// Events and gRPC messages have in common.
inline constexpr std::string_view kSentCaption = "Sent";
inline constexpr std::string_view kReceivedCaption = "Recv";
inline constexpr std::string_view kDirectionRowCaption = "Direction";
inline constexpr std::string_view kTypeRowCaption = "Type";
inline constexpr std::string_view kOffsetRowCaption = "Offset";
inline constexpr std::string_view kBytesRowCaption = "Bytes";
inline constexpr std::string_view kCompressedRowCaption = "Compressed";
inline constexpr std::string_view kYesText = "Yes";
inline constexpr std::string_view kNoText = "No";

// The groups of the info grid.
enum class StreamRowGroup : int {
    General = 0,   // the call, the frame
    Request = 1,   // the request or sent side
    Response = 2,  // the response or received side, the event
    Trailers = 3,
};

// The detail tabs, also the tab a message prefers to open on.
enum class DetailTab : int {
    NotSet = -1,
    Pretty = 0,
    Raw = 1,
    Hex = 2,
    Info = 3,
};

// The group of a row that follows a message's direction: the request or
// response group for sent and received messages, else General.
StreamRowGroup RowGroupOfDirection(StreamDirection direction);

// One name/value line of the info grid.
struct StreamDetailRow {
    std::string Name;
    std::string Value;
    StreamRowGroup Group = StreamRowGroup::General;
};

StreamDetailRow MakeStreamDetailRow(std::string_view name, std::string_view value, StreamRowGroup group);

// The texts of the Pretty, Raw and Hex tabs.
struct StreamPayloadText {
    std::string Pretty;
    std::string Raw;
    std::string Hex;
    bool IsJson = false;  // Pretty holds formatted JSON, which the text view colours as JSON
};

}  // namespace velmora::ui

namespace velmora::session {

// The decoded details of one WebSocket frame, shared by the items that show
// the frame and the transaction's decoder cache (which declares it), so that
// a frame is decoded once however often the view is rebuilt. Never changed
// once filled.
struct StreamDisplayItemDetails {
    std::string PreviewText;
    std::vector<ui::StreamDetailRow> Rows;
    ui::StreamPayloadText Payload;
    ui::DetailTab PreferredTab = ui::DetailTab::NotSet;
};

}  // namespace velmora::session

namespace velmora::ui {

using session::StreamDisplayItemDetails;

// What a gRPC or SSE item was built from: its record's number, sizes, flags
// and a hash of its bytes, and the transaction's times and facts the item
// shows. A later build of the same stream keeps an item whose source is
// unchanged instead of formatting it again. Zero for WebSocket items.
struct StreamItemSource {
    uint64_t BytesHash = 0;   // of the record's payload or data and its texts
    uint64_t Length = 0;      // bytes of the payload or data
    int64_t Time = 0;         // the record's time, or the start its side is measured from
    int64_t OffsetBase = 0;   // StreamOffsetBase when it was built
    uint32_t Number = 0;      // the record's own number
    uint32_t Size = 0;        // the record's declared size
    uint32_t Flags = 0;       // record flags and transaction facts; never 0 once built
    // Where the record's bytes were and the stamp of the transaction's list
    // of records then (SseEventList): while both hold, with the sizes,
    // numbers and times, the record is the one the item was built from,
    // without hashing its bytes again. Not compared.
    uint32_t ListStamp = 0;
    const void* Bytes = nullptr;

    friend bool operator==(const StreamItemSource& a, const StreamItemSource& b) {
        return a.BytesHash == b.BytesHash && a.Length == b.Length && a.Time == b.Time &&
               a.OffsetBase == b.OffsetBase && a.Number == b.Number && a.Size == b.Size && a.Flags == b.Flags;
    }
};

// One message of a stream: a row of the list with everything its details
// show. Copies share the details; a move takes the rows and the details.
struct StreamDisplayItem {
    int Number = 0;           // 1-based position in the view; the list row's key
    int DetailsRevision = 0;  // raised when the details were decoded later
    std::string OffsetText;   // time since the session start; may be empty
    std::string DirectionCaption;
    StreamDirection Direction = StreamDirection::None;
    int32_t OpCode = 0;        // WebSocket: the frame's op code
    std::string TypeText;      // WebSocket opcode name, SSE event type, gRPC "Request"/"Response"
    std::string CategoryText;  // gRPC: request or response message; else empty
    std::string BytesText;     // payload size in decimal
    PreviewString PreviewText;  // one-line preview or a short state text
    // A WebSocket item keeps no rows nor payload texts until its frame is
    // decoded: ShownRows and ShownPrettyText make what it shows until then.
    std::vector<StreamDetailRow> Rows;
    StreamPayloadText Payload;
    std::shared_ptr<StreamDisplayItemDetails> Details;  // WebSocket, once decoded
    // WebSocket only: where the frame's block lies and what it says.
    uint32_t BlockIndex = 0;  // in its part's blocks
    int32_t PacketId = 0;
    int64_t Timing = 0;       // the block's time, milliseconds
    // Every protocol: the tab the message opens on (beside the flags, in one
    // word with them).
    DetailTab PreferredTab = DetailTab::NotSet;
    bool IsSent = false;      // WebSocket: the block is in the request part
    // Rows, Payload and PreferredTab are final; false for WebSocket items
    // until their frame is decoded.
    bool DetailsReady = true;
    // gRPC and SSE: what the item was built from. Identity and view equality
    // ignore it.
    StreamItemSource Source;
};

// The frame an item shows, as the decoder looks it up.
session::WebSocketFrameRef FrameRefOf(const StreamDisplayItem& item);

// What the search, the info grid and the text tabs read: the decoded
// details when the item is ready and has some, else the item's own.
bool HasDecodedDetails(const StreamDisplayItem& item);
const std::vector<StreamDetailRow>& EffectiveRows(const StreamDisplayItem& item);
const StreamPayloadText& EffectivePayload(const StreamDisplayItem& item);
DetailTab EffectivePreferredTab(const StreamDisplayItem& item);

// Whether the item shows the rows of its raw frame, made from the item when
// asked for: a WebSocket item not decoded yet that keeps no rows of its own.
bool ShowsRawFrameRows(const StreamDisplayItem& item);
// The rows the info grid shows: the raw frame's (AddWebSocketFrameRows) when
// ShowsRawFrameRows, else EffectiveRows.
std::vector<StreamDetailRow> ShownRows(const StreamDisplayItem& item);
// The Pretty tab's text: for an item not decoded yet that keeps none, its
// preview; else the effective payload's.
std::string_view ShownPrettyText(const StreamDisplayItem& item);

// Whether two items show the same message (decoded details carry over from
// one to the other across a refresh): the same number, packet id, side,
// direction, type and size.
bool IsSameStreamMessage(const StreamDisplayItem& a, const StreamDisplayItem& b);

// The items of a view: a long stream's list grows by appends without
// moving the items it holds.
using StreamItems = ChunkedVector<StreamDisplayItem>;

// The messages of one stream.
struct StreamView {
    std::string Protocol;  // "WebSocket", "SSE" or "gRPC"; empty for the empty view
    StreamItems Items;     // in display order
    std::vector<StreamDetailRow> CallSummary;  // gRPC: rows of the whole call
    // WebSocket: the parts' block counts (all blocks) and the response head
    // when the view was built or last extended, which tell a refresh whether
    // it may append.
    int RequestBlockCount = 0;
    int ResponseBlockCount = 0;
    std::string ResponseHead;
};

// Whether a refresh changed nothing the list shows: the same protocol and,
// item by item, the same number, offset, direction, type, category, size and
// frame (previews, rows and payload texts are not compared).
bool StreamViewsEqual(const StreamView& a, const StreamView& b);

}  // namespace velmora::ui
