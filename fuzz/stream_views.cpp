// The stream pane's three displays over a transaction the input fills:
// WebSocket frames on both sides (the response head may agree on
// permessage-deflate, with parameters from the input), gRPC messages with
// metadata and trailers, and Server-Sent Events. Every WebSocket item is then
// decoded as the pane does when the user selects it, and each view is built
// again over the one shown, as a refresh does.
//
// Beyond surviving: each view lists every message once, numbered in turn
// (the frames of both sides in frame order, each on its own block); a
// refresh over the shown view lists what a fresh build lists; an event's
// details are those its item built whole has.
#include <string>

#include "fuzz_input.h"
#include "session/http_transaction.h"
#include "views/core/grpc_stream.h"
#include "views/core/sse_stream.h"
#include "views/core/stream_display.h"
#include "views/core/websocket_details.h"
#include "views/core/websocket_stream.h"

using namespace velmora;
using namespace velmora::session;
using namespace velmora::ui;
using namespace velmora::fuzz;

namespace {

constexpr int kMaxRecords = 48;
constexpr size_t kMaxPayload = 4096;

void AddFrame(FuzzInput& in, HttpTransaction& t, int32_t packetId) {
    MessagePart& side = in.Flag() ? t.Request : t.Response;
    const uint8_t bits = in.U8();
    const int32_t opCode = bits & 0x0F;
    const std::span<const uint8_t> payload = in.Piece(kMaxPayload);
    side.AppendWebSocketFrame(packetId, opCode, (bits >> 4) & 1, (bits >> 5) & 1, (bits >> 6) & 1, (bits >> 7) & 1,
                              payload.data(), static_cast<uint32_t>(payload.size()), in.U16(), in.U16());
}

void AddGrpcMessage(FuzzInput& in, HttpTransaction& t) {
    const uint32_t direction = in.U8() & 1;
    GrpcMessageRecord* message = t.FindOrAddGrpcMessage(direction, in.U8());
    const uint8_t bits = in.U8();
    message->Compressed = bits & 1;
    message->ParseSucceeded = (bits >> 1) & 1;
    message->Encoding = in.PieceText(16);
    message->Payload = in.PieceText(kMaxPayload);
    message->Size = (bits & 4) ? in.U32() : static_cast<uint32_t>(message->Payload.size());
}

void AddSseEvent(FuzzInput& in, HttpTransaction& t) {
    SseEventRecord event;
    event.Number = (t.Sse().SseEvents.empty() ? 0 : t.Sse().SseEvents.back().Number) + 1 + in.U8() % 3;
    event.HasEventId = in.Flag();
    event.EventId = in.PieceText(64);
    event.HasEventType = in.Flag();
    event.EventType = in.PieceText(64);
    event.Data = in.PieceText(kMaxPayload);
    event.Timing = in.U16();
    if (t.Sse().SseFirstEventNumber == 0) t.EditSse().SseFirstEventNumber = event.Number;
    t.EditSse().SseLastEventNumber = event.Number;
    t.EditSse().SseEvents.push_back(std::move(event));
}

// One item per message, numbered from 1 in display order.
void CheckNumbered(const StreamView& view, size_t messages) {
    FUZZ_CHECK(view.Items.size() == messages);
    for (size_t i = 0; i < view.Items.size(); ++i) FUZZ_CHECK(view.Items[i].Number == static_cast<int>(i) + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    HttpTransaction t;
    const uint8_t heads = in.U8();
    t.Request.Header = "GET /chat HTTP/1.1\r\nHost: example.test\r\nUpgrade: websocket\r\n\r\n";
    t.Response.Header = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n") +
                        ((heads & 1) ? "Sec-WebSocket-Extensions: permessage-deflate" : "X-Other: 1") +
                        std::string(in.PieceText(64)) + "\r\n\r\n";
    t.IsWebsocket = (heads >> 1) & 1;
    t.IsGrpc = (heads >> 2) & 1;
    t.IsSse = (heads >> 3) & 1;
    t.EditGrpc().RequestMetadataRaw = in.PieceText(512);
    t.EditGrpc().ResponseMetadataRaw = in.PieceText(512);
    t.EditGrpc().TrailersRaw = in.PieceText(512);
    t.EditGrpc().GrpcStatus = in.PieceText(8);
    t.EditGrpc().GrpcMessage = in.PieceText(64);

    for (int i = 0; i < kMaxRecords && !in.Empty(); ++i) {
        switch (in.U8() % 3) {
            case 0: AddFrame(in, t, 1000 + i); break;
            case 1: AddGrpcMessage(in, t); break;
            case 2: AddSseEvent(in, t); break;
        }
    }

    StreamView frames = BuildWebSocketStreamView(&t);
    // Both sides' frames merged in frame order, each item on its own block.
    CheckNumbered(frames, t.Request.Blocks.size() + t.Response.Blocks.size());
    for (size_t i = 0; i < frames.Items.size(); ++i) {
        FUZZ_CHECK(FindWebSocketFrameBlock(&t, FrameRefOf(frames.Items[i])) != nullptr);
        if (i > 0) FUZZ_CHECK(!WebSocketFrameComesFirst(FrameOrderOf(frames.Items[i]), FrameOrderOf(frames.Items[i - 1])));
    }
    for (StreamDisplayItem& item : frames.Items) DecodeWebSocketMessage(&t, item);
    FUZZ_CHECK(StreamViewsEqual(frames, BuildWebSocketStreamView(&t)));
    const StreamView grpc = BuildGrpcStreamView(&t);
    CheckNumbered(grpc, t.Grpc().RequestGrpcMessages.Get().size() + t.Grpc().ResponseGrpcMessages.Get().size());
    (void)BuildGrpcCallSummary(&t);
    (void)FormatGrpcStatus(&t);
    const StreamView events = BuildSseStreamView(&t);
    CheckNumbered(events, t.Sse().SseEvents.size());

    const StreamView grpcAgain = BuildGrpcStreamView(&t, BuildGrpcStreamView(&t));
    FUZZ_CHECK(StreamViewsEqual(grpc, grpcAgain));
    const StreamView eventsAgain = BuildSseStreamView(&t, BuildSseStreamView(&t));
    FUZZ_CHECK(StreamViewsEqual(events, eventsAgain));
    // Every event shown in turn: its details are those of the event's own item.
    StreamView shownEvents = BuildSseStreamView(&t);
    for (size_t i = 0; i < shownEvents.Items.size(); ++i) {
        StreamDisplayItem& item = shownEvents.Items[i];
        FUZZ_CHECK(BuildSseItemDetails(&t, item));
        const StreamDisplayItem whole = BuildSseEventItem(&t, t.Sse().SseEvents[i], static_cast<int>(i) + 1);
        FUZZ_CHECK(item.Payload.Raw == whole.Payload.Raw && item.Payload.Pretty == whole.Payload.Pretty &&
                   item.Payload.Hex == whole.Payload.Hex && item.PreferredTab == whole.PreferredTab);
        FUZZ_CHECK(item.Rows.size() == whole.Rows.size());
        for (size_t row = 0; row < item.Rows.size(); ++row)
            FUZZ_CHECK(item.Rows[row].Name == whole.Rows[row].Name && item.Rows[row].Value == whole.Rows[row].Value);
    }
    return 0;
}
