// Engine messages as they arrive on the three incoming channels, decoded and
// dispatched into a sink that assembles transactions as the main window
// does. Each message: a channel byte (notification, connection record or
// transaction) and a 16-bit length, then the message.
//
// Beyond surviving: a record read from a message and written again reads
// back to the same bytes, and the assembled transactions keep their bounds
// (body and frame sizes within the bytes given, pending events and gRPC
// messages within their limits), the pending events their byte account and
// received marks, and the stored events one per number, in order.
#include <cstring>
#include <vector>

#include "support/assembling_sink.h"
#include "fuzz_input.h"
#include "link/engine_messages.h"
#include "link/http_reader_events.h"
#include "pending_sse_events.h"

using namespace velmora::fuzz;
using namespace velmora::link;
using namespace velmora::session;

namespace {

bool SameBytes(const MessageBuffer& a, const MessageBuffer& b) {
    return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), a.Size()) == 0);
}

// Reads a record of type R from `message` (cursor after any kind word),
// builds its message, and checks that reading and building that one again
// gives the same bytes: the reader and the builders keep one layout.
template <typename R>
void CheckRebuild(MessageBuffer& message, MessageBuffer (*build)(const R&), bool hasKindWord) {
    R first;
    if (!ReadRecord(message, first)) return;
    MessageBuffer built = build(first);
    if (hasKindWord) built.ReadUInt32();
    R second;
    FUZZ_CHECK(ReadRecord(built, second));
    FUZZ_CHECK(built.Remaining() == 0);
    const MessageBuffer rebuilt = build(second);
    FUZZ_CHECK(SameBytes(build(first), rebuilt));
}

void CheckTransactionRebuild(std::span<const std::byte> bytes) {
    MessageBuffer message = MessageBuffer::Wrap(bytes);
    switch (static_cast<TransactionMessageKind>(ReadTransactionMessageKind(message))) {
        case TransactionMessageKind::RequestHeaders:
            return CheckRebuild(message, BuildRequestHeadersMessage, true);
        case TransactionMessageKind::RequestContent:
            return CheckRebuild(message, BuildRequestContentMessage, true);
        case TransactionMessageKind::ResponseHeaders:
            return CheckRebuild(message, BuildResponseHeadersMessage, true);
        case TransactionMessageKind::ResponseContent:
            return CheckRebuild(message, BuildResponseContentMessage, true);
        case TransactionMessageKind::GrpcMessage:
            return CheckRebuild(message, BuildGrpcMessageChunkMessage, true);
        case TransactionMessageKind::SseEventChunk:
            return CheckRebuild(message, BuildSseEventChunkMessage, true);
        case TransactionMessageKind::SseSummary:
            return CheckRebuild(message, BuildSseSummaryMessage, true);
        case TransactionMessageKind::SseFinalResponseState:
            return CheckRebuild(message, BuildSseFinalStateMessage, true);
        case TransactionMessageKind::WebSocketFrame:
            return CheckRebuild(message, BuildWebSocketFrameChunkMessage, true);
    }
}

void CheckPart(const MessagePart& part, size_t given) {
    uint64_t sum = 0;
    for (const ContentBlock& block : part.Blocks) {
        FUZZ_CHECK(block.Length == 0 || block.Payload != nullptr);
        sum += block.Length;
    }
    FUZZ_CHECK(sum == part.ContentBytes);
    FUZZ_CHECK(part.WebSocketBytesOnWire <= INT32_MAX);
    // Body chunks are copies of what came; a frame is as long as its engine said.
    bool frames = part.PendingFrame().Buffer != nullptr;
    for (const ContentBlock& block : part.Blocks) frames = frames || block.IsWebSocket;
    if (!frames) FUZZ_CHECK(sum <= given);
}

void CheckTransaction(const HttpTransaction& t, size_t given) {
    CheckPart(t.Request, given);
    CheckPart(t.Response, given);
    CheckPendingSseEvents(t, /*walkMarks=*/true);
    // The stored events: one per number, in ascending order, within the
    // numbers the stream names first and last.
    const std::vector<SseEventRecord>& events = t.Sse().SseEvents;
    for (size_t i = 1; i < events.size(); ++i) FUZZ_CHECK(events[i - 1].Number < events[i].Number);
    for (const SseEventRecord& event : events) {
        FUZZ_CHECK(event.Number > 0 && event.Data.size() <= kMaxSseEventBytes);
        FUZZ_CHECK(t.Sse().SseFirstEventNumber <= event.Number && event.Number <= t.Sse().SseLastEventNumber);
    }
    for (const auto* messages : {&t.Grpc().RequestGrpcMessages.Get(), &t.Grpc().ResponseGrpcMessages.Get()}) {
        for (const GrpcMessageRecord& message : *messages) FUZZ_CHECK(message.Payload.size() <= kMaxGrpcMessageBytes);
    }
}

// The buffer a transaction message makes the reader take: a frame's length at
// its first chunk, a gRPC message's total, each when within its limit; 0 for
// every other message.
uint64_t DeclaredBufferBytes(std::span<const std::byte> bytes) {
    MessageBuffer message = MessageBuffer::Wrap(bytes);
    switch (static_cast<TransactionMessageKind>(ReadTransactionMessageKind(message))) {
        case TransactionMessageKind::WebSocketFrame: {
            WebSocketFrameChunkRecord record;
            const bool starts = ReadRecord(message, record) && record.Offset == 0;
            return starts && record.TotalLength <= kMaxWebSocketFrameBytes ? record.TotalLength : 0;
        }
        case TransactionMessageKind::GrpcMessage: {
            GrpcMessageChunkRecord record;
            return ReadRecord(message, record) && record.Size <= kMaxGrpcMessageBytes ? record.Size : 0;
        }
        default:
            return 0;
    }
}

// Buffers declared per input before further such messages are left out. Under
// the sanitizer a buffer at the 64 MiB limits costs a tenth of a second (its
// shadow is written when it is taken and again when it is freed), and a few
// kilobytes of input can declare a hundred of them: a megabyte in all keeps
// an input to about a millisecond. The limits themselves are refused before
// anything is taken (a declaration above them costs nothing and still runs);
// a buffer of exactly the limit is the unit tests' to take.
constexpr uint64_t kDeclaredBufferBudget = uint64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    AssemblingSink sink;
    uint64_t declared = 0;
    while (!in.Empty()) {
        const uint8_t channel = in.U8() % 3;
        const std::span<const uint8_t> piece = in.Piece();
        const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(piece.data()), piece.size());
        MessageBuffer message = MessageBuffer::Wrap(bytes);
        if (channel == 0) {
            DispatchNotificationMessage(message, sink);
            MessageBuffer again = MessageBuffer::Wrap(bytes);
            CheckRebuild(again, BuildNotificationMessage, false);
        } else if (channel == 1) {
            DispatchConnectionInfoMessage(message, sink);
            MessageBuffer again = MessageBuffer::Wrap(bytes);
            CheckRebuild(again, BuildConnectionInfoMessage, false);
        } else {
            declared += DeclaredBufferBytes(bytes);
            if (declared <= kDeclaredBufferBudget) DispatchTransactionMessage(message, sink);
            CheckTransactionRebuild(bytes);
        }
    }
    for (const auto& [id, t] : sink.Transactions) CheckTransaction(*t, size);
    return 0;
}
