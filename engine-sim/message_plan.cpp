// How one transaction becomes engine messages; the bytes come from the
// core's engine-side builders.
#include "message_plan.h"

#include <algorithm>

#include "link/engine_messages.h"
#include "session/engine_record_fields.h"

namespace velmora::sim {
using namespace velmora::link;
using namespace velmora::session;

namespace {

// A block, frame or message larger than this is never sent in one message:
// the program refuses messages above 32 MiB.
constexpr uint32_t kMaxBlockMessageBytes = 16u << 20;

// A record's chunk that borrows `length` bytes of the transaction for the
// message built from it: the message takes its own copy, and the record
// frees nothing.
OwnedBytes Borrow(const void* data, uint32_t length) {
    if (length == 0) return {};
    auto* bytes = const_cast<uint8_t*>(static_cast<const uint8_t*>(data));
    return OwnedBytes(BytePtr(bytes, FreeBytes{+[](uint8_t*) noexcept {}}), length);
}

class Planner {
public:
    Planner(const SourceTransaction& transaction, const PlanContext& context, const MessageOutput& output)
        : t_(transaction), item_(*transaction.Item), context_(context), output_(output) {}

    void Run() {
        MakeTimes();
        if (context_.AnnounceConnection) ConnectionRecord();
        RequestHead();
        BodyBlocks(item_.Request, true);
        GrpcMessages(item_.Grpc().RequestGrpcMessages, 0);
        if (!item_.Response.Header.empty()) {
            current_ = responseTimes_;
            ResponseHead();
            BodyBlocks(item_.Response, false);
            GrpcMessages(item_.Grpc().ResponseGrpcMessages, 1);
        }
        WebSocketFrames();
        ServerSentEvents();
    }

private:
    // A time the shift would carry past the 64-bit range stays where it is.
    int64_t Shift(int64_t time) const {
        int64_t shifted = 0;
        if (time == 0 || __builtin_add_overflow(time, context_.Shift, &shifted)) return time;
        return shifted;
    }

    // The final times, and the times as they stand when each head goes out.
    void MakeTimes() {
        const TimingBlock& stored = item_.Timings;
        final_.conStart = Shift(stored.conStart);
        final_.conEnd = Shift(stored.conEnd);
        final_.sendStart = Shift(stored.sendStart);
        final_.sendEnd = Shift(stored.sendEnd);
        final_.recvStart = Shift(stored.recvStart);
        final_.recvEnd = Shift(stored.recvEnd);
        final_.reserved = stored.reserved;
        if (item_.IsClient && context_.LastOutboundSendStart != nullptr) {
            int64_t& last = *context_.LastOutboundSendStart;
            // The program drops an outbound transaction that starts before
            // one it has counted.
            if (final_.sendStart < last) {
                final_.sendStart = last;
                final_.sendEnd = std::max(final_.sendEnd, last);
            }
            last = final_.sendStart;
        }
        // WebSocket frames raise the sending and receiving ends as they come.
        int64_t lastClientFrame = 0;
        int64_t lastServerFrame = 0;
        for (const ContentBlock& block : item_.Request.Blocks)
            if (block.IsWebSocket) lastClientFrame = std::max(lastClientFrame, Shift(block.Timing));
        for (const ContentBlock& block : item_.Response.Blocks)
            if (block.IsWebSocket) lastServerFrame = std::max(lastServerFrame, Shift(block.Timing));

        requestTimes_ = final_;
        requestTimes_.recvStart = requestTimes_.recvEnd = 0;
        if (lastClientFrame != 0 && lastClientFrame >= final_.sendEnd) requestTimes_.sendEnd = final_.sendStart;
        responseTimes_ = requestTimes_;
        responseTimes_.recvStart = final_.recvStart;
        responseTimes_.recvEnd = final_.recvEnd;
        if (lastServerFrame != 0 && lastServerFrame >= final_.recvEnd) responseTimes_.recvEnd = final_.recvStart;
        // An event stream is complete only with its final state.
        if (item_.Sse().SseFinalResponseStateReceived) responseTimes_.recvEnd = 0;
        current_ = requestTimes_;
    }

    TransactionHeader Head(int64_t time) const {
        TransactionHeader head;
        head.TransactionId = context_.TransactionId;
        head.IsModified = static_cast<uint32_t>(item_.IsModified);
        head.Timing = current_;
        head.Time = time;
        return head;
    }

    void Send(EngineChannel channel, MessageBuffer&& message) { output_(channel, std::move(message)); }

    // The process and peer fields of the connection record.
    template <typename Record>
    void FillProcess(Record& record) const {
        record.ProcessId = item_.ProcessId;
        record.User = item_.User;
        record.ProcessName = t_.ProcessName;
        record.Is64bit = static_cast<uint32_t>(item_.Is64bit);
        record.IsClient = static_cast<uint32_t>(item_.IsClient);
        record.IpAddr = item_.IpAddr;
    }

    void ConnectionRecord() {
        ConnectionInfoRecord record;
        record.Head = Head(final_.conStart != 0 ? final_.conStart : final_.sendStart);
        FillProcess(record);
        record.ConnectionFlag = 0;
        record.ConnectionId = item_.ConnectionId;
        record.ProtocolVersion = static_cast<uint32_t>(item_.ProtocolVersion);
        Send(EngineChannel::ConnectionInfo, BuildConnectionInfoMessage(record));
    }

    void RequestHead() {
        RequestHeadersRecord record = RequestHeadRecordOf(item_);
        record.Head = Head(final_.sendStart);
        record.ProcessName = t_.ProcessName;
        Send(EngineChannel::Transaction, BuildRequestHeadersMessage(record));
    }

    void ResponseHead() {
        ResponseHeadersRecord record = ResponseHeadRecordOf(item_);
        record.Head = Head(final_.recvStart);
        // An event stream's sizes come with its final state.
        if (item_.Sse().SseFinalResponseStateReceived) record.ContentSizeRaw = record.ContentSizeUnzip = 0;
        Send(EngineChannel::Transaction, BuildResponseHeadersMessage(record));
    }

    void BodyBlocks(const MessagePart& part, bool request) {
        for (const ContentBlock& block : part.Blocks) {
            if (block.IsWebSocket || block.Length == 0) continue;
            for (uint32_t at = 0; at < block.Length; at += kMaxBlockMessageBytes) {
                BodyChunkRecord record;
                record.Head = Head(Shift(block.Timing));
                record.PacketId = static_cast<uint32_t>(block.PacketId);
                record.Length = std::min(kMaxBlockMessageBytes, block.Length - at);
                record.Data = Borrow(block.Payload.get() + at, record.Length);
                Send(EngineChannel::Transaction,
                     request ? BuildRequestContentMessage(record) : BuildResponseContentMessage(record));
            }
        }
    }

    void GrpcMessages(const std::vector<GrpcMessageRecord>& messages, uint32_t direction) {
        const int64_t time = direction == 0 ? current_.sendEnd : current_.recvEnd;
        for (const GrpcMessageRecord& message : messages) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(message.Payload.data());
            const uint32_t size = static_cast<uint32_t>(message.Payload.size());
            uint32_t at = 0;
            do {
                GrpcMessageChunkRecord record;
                record.Head = Head(time);
                record.Direction = direction;
                record.Number = message.Number;
                record.Size = size;
                record.Compressed = message.Compressed;
                record.ParseSucceeded = message.ParseSucceeded;
                record.Encoding = message.Encoding;
                record.Offset = at;
                record.ChunkLength = std::min(kBodyChunkBytes, size - at);
                record.Data = Borrow(bytes + at, record.ChunkLength);
                Send(EngineChannel::Transaction, BuildGrpcMessageChunkMessage(record));
                at += record.ChunkLength;
            } while (at < size);
        }
    }

    // Wire bytes of each frame of a part: the frame's own, so that the part's
    // count comes out as stored (the last frame takes what is left).
    static std::vector<uint32_t> FrameWireBytes(const MessagePart& part) {
        std::vector<const ContentBlock*> frames;
        for (const ContentBlock& block : part.Blocks)
            if (block.IsWebSocket) frames.push_back(&block);
        std::vector<uint32_t> wire(frames.size(), 0);
        uint64_t left = part.WebSocketBytesOnWire;
        for (size_t i = 0; i < frames.size(); ++i) {
            const uint64_t own = WebSocketFrameWireBytes(frames[i]->Length, frames[i]->Masked != 0);
            wire[i] = static_cast<uint32_t>(i + 1 == frames.size() ? left : std::min(own, left));
            left -= wire[i];
        }
        return wire;
    }

    void WebSocketFrames() {
        struct Frame {
            const ContentBlock* Block;
            uint32_t Direction;
            uint32_t WireBytes;
        };
        std::vector<Frame> frames;
        for (const uint32_t direction : {0u, 1u}) {
            const MessagePart& part = direction == 0 ? item_.Request : item_.Response;
            const std::vector<uint32_t> wire = FrameWireBytes(part);
            size_t n = 0;
            for (const ContentBlock& block : part.Blocks)
                if (block.IsWebSocket) frames.push_back({&block, direction, wire[n++]});
        }
        std::stable_sort(frames.begin(), frames.end(),
                         [](const Frame& a, const Frame& b) { return a.Block->Timing < b.Block->Timing; });
        for (const Frame& frame : frames) {
            const ContentBlock& block = *frame.Block;
            const int64_t time = Shift(block.Timing);
            int64_t& end = frame.Direction == 0 ? current_.sendEnd : current_.recvEnd;
            end = std::max(end, time);
            uint32_t at = 0;
            do {
                WebSocketFrameChunkRecord record;
                record.Head = Head(time);
                record.Direction = frame.Direction;
                record.PacketId = static_cast<uint32_t>(block.PacketId);
                record.OpCode = static_cast<uint32_t>(block.OpCode);
                record.Final = block.Final;
                record.Compress = block.Compress;
                record.Masked = block.Masked;
                record.PayloadDecoded = block.PayloadDecoded;
                record.TotalLength = block.Length;
                record.Offset = at;
                record.ChunkLength = std::min(kBodyChunkBytes, block.Length - at);
                record.LastChunk = at + record.ChunkLength == block.Length ? 1 : 0;
                record.Data = Borrow(block.Payload.get() + at, record.ChunkLength);
                record.WireBytes = frame.WireBytes;
                Send(EngineChannel::Transaction, BuildWebSocketFrameChunkMessage(record));
                at += record.ChunkLength;
            } while (at < block.Length);
        }
    }

    void ServerSentEvents() {
        const int64_t total = item_.Sse().SseCapturedBytes;
        int64_t captured = 0;
        int64_t lastTime = current_.recvStart;
        for (size_t n = 0; n < item_.Sse().SseEvents.size(); ++n) {
            const SseEventRecord& event = item_.Sse().SseEvents[n];
            const bool lastEvent = n + 1 == item_.Sse().SseEvents.size();
            captured = std::min<int64_t>(captured + static_cast<int64_t>(SseEventWireBytes(event)), total);
            lastTime = Shift(event.Timing);
            const uint32_t length = static_cast<uint32_t>(event.Data.size());
            uint32_t at = 0;
            do {
                SseEventChunkRecord record;
                record.Head = Head(lastTime);
                record.Number = event.Number;
                record.StreamId = event.StreamId;
                record.EventId = event.EventId;
                record.EventType = event.EventType;
                record.HasEventId = static_cast<uint32_t>(event.HasEventId);
                record.HasEventType = static_cast<uint32_t>(event.HasEventType);
                record.Offset = at;
                record.ChunkLength = std::min(kSseChunkBytes, length - at);
                record.FinalChunk = at + record.ChunkLength == length ? 1 : 0;
                record.Data = Borrow(event.Data.data() + at, record.ChunkLength);
                // Each event's bytes count once it is complete; the stream's
                // last chunk carries the whole count.
                record.CapturedBytes = record.FinalChunk ? (lastEvent ? total : captured) : 0;
                Send(EngineChannel::Transaction, BuildSseEventChunkMessage(record));
                at += record.ChunkLength;
            } while (at < length);
        }
        if (item_.Sse().SseSummaryReceived) {
            SseSummaryRecord record;
            record.Head = Head(lastTime);
            record.SseTotalEvents = item_.Sse().SseTotalEvents;
            record.SseFirstEventNumber = item_.Sse().SseFirstEventNumber;
            record.SseLastEventNumber = item_.Sse().SseLastEventNumber;
            record.StreamId = item_.StreamId;
            record.SseCapturedBytes = total;
            record.SseLastEventId = item_.Sse().SseLastEventId;
            record.SseEndedCleanly = static_cast<uint32_t>(item_.Sse().SseEndedCleanly);
            record.SseWasTruncated = static_cast<uint32_t>(item_.Sse().SseWasTruncated);
            record.SseCompletionReason = item_.Sse().SseCompletionReason;
            record.SseIssueFlags = item_.Sse().SseIssueFlags;
            Send(EngineChannel::Transaction, BuildSseSummaryMessage(record));
        }
        if (item_.Sse().SseFinalResponseStateReceived) {
            current_ = final_;
            SseFinalStateRecord record;
            record.Head = Head(final_.recvEnd);
            record.StreamId = item_.StreamId;
            record.ContentSizeRaw = item_.Response.ContentSizeRaw;
            record.ContentSizeUnzip = item_.Response.ContentSizeUnzip;
            record.MetadataRaw = item_.Grpc().ResponseMetadataRaw;
            record.TrailersRaw = item_.Grpc().TrailersRaw;
            Send(EngineChannel::Transaction, BuildSseFinalStateMessage(record));
        }
    }

    const SourceTransaction& t_;
    const SessionItem& item_;
    const PlanContext& context_;
    const MessageOutput& output_;
    TimingBlock final_;
    TimingBlock requestTimes_;
    TimingBlock responseTimes_;
    TimingBlock current_;
};

}  // namespace

void PlanTransaction(const SourceTransaction& transaction, const PlanContext& context, const MessageOutput& output) {
    Planner(transaction, context, output).Run();
}

PlannedHeads PlanHeads(const SourceTransaction& transaction, const PlanContext& context) {
    PlannedHeads heads;
    PlanTransaction(transaction, context, [&heads](EngineChannel channel, MessageBuffer&& message) {
        if (channel != EngineChannel::Transaction) return;
        const uint32_t kind = ReadTransactionMessageKind(message);
        if (kind == static_cast<uint32_t>(TransactionMessageKind::RequestHeaders)) {
            ReadRecord(message, heads.Request);
        } else if (kind == static_cast<uint32_t>(TransactionMessageKind::ResponseHeaders)) {
            ReadRecord(message, heads.Response.emplace());
        }
    });
    return heads;
}

}  // namespace velmora::sim
