/*
 * Builds the WebSocket frame list of a transaction. Each side's blocks are scanned for WebSocket
 * frames, the frames are merged into one order by time, packet id and direction, and each becomes
 * a display item whose preview comes from a text test of its payload. BuildWebSocketStreamView
 * makes the whole list and records the block counts and response head it used.
 * UpdateWebSocketStreamView later checks against those records and scans only the blocks past
 * them; it appends when the new frames sort after the last item and asks for a rebuild otherwise.
 * The text test in FindWebSocketText serves both the preview and GetWebSocketTextPayload, which
 * copies its views into strings.
 */
#include "views/core/websocket_stream.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/text_bytes.h"
#include "views/core/stream_text.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

// The op codes whose payload the text test examines.
bool HasExaminedPayload(int32_t opCode) {
    // Ping, pong and unknown op codes fall outside this set, so FindWebSocketText leaves both text
    // and state empty for them and their preview is empty.
    return opCode == kWebSocketContinuationOpCode || opCode == kWebSocketTextOpCode ||
           opCode == kWebSocketBinaryOpCode || opCode == kWebSocketCloseOpCode;
}

// Control bytes other than TAB, LF and CR fail, and so does DEL: 0x09 and 0x41 pass, while 0x1B
// and 0x7F do not. It is only called for bytes below 0x80.
bool IsTextAsciiByte(unsigned char b) { return b >= 0x20 ? b != 0x7F : b == '\t' || b == '\n' || b == '\r'; }

// Whether eight bytes are all printable ASCII (0x20 to 0x7E).
bool IsPrintableAsciiWord(uint64_t w) {
    // Each constant repeats one byte value in all eight lanes, so one subtraction or XOR tests
    // every byte at once.
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    const uint64_t belowBlank = (w - kOnes * 0x20) & ~w;       // a byte below 0x20 (for ASCII bytes)
    const uint64_t del = ((w ^ (kOnes * 0x7F)) - kOnes) & ~(w ^ (kOnes * 0x7F));  // a byte equal to 0x7F
    // A word fails if any lane has its high bit set, whether from a byte of 0x80 or above or from
    // the below-blank or DEL marks. A failed word is not rejected outright: the caller rechecks it
    // byte by byte, so failing here costs only speed.
    return ((w | belowBlank | del) & kHigh) == 0;
}

// Valid UTF-8 (the platform's definition, sequence by sequence) whose bytes
// are TAB, LF, CR or 0x20 and up other than DEL. Bytes from 0x80 up are
// parts of multi-byte sequences and pass the byte rule; runs of printable
// ASCII are passed eight bytes at a time, since payloads are mostly that.
bool IsWebSocketText(std::string_view bytes) {
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        // The word test needs eight whole bytes. The tail of fewer than eight bytes, and any word
        // that fails, go through the byte rules below.
        if (i + 8 <= n) {
            uint64_t word;
            // memcpy reads the bytes wherever they are aligned. Lane order follows the machine's
            // byte order, which does not matter because every lane is tested alike.
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if (IsPrintableAsciiWord(word)) {
                i += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            if (!IsTextAsciiByte(b)) return false;
            ++i;
            continue;
        }
        // A byte of 0x80 or more starts a multi-byte sequence. A length of zero from the platform
        // means the sequence is not valid UTF-8; any other length skips the whole sequence at
        // once.
        const size_t length = platform::Utf8SequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void SortByFrameOrder(std::vector<CollectedWebSocketFrame>& frames) {
    // Stable: frames equal in all three keys keep their side's block order.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const CollectedWebSocketFrame& a, const CollectedWebSocketFrame& b) {
                         // Frames compare by FrameOrderOf, the same key used against the existing
                         // items when a view is extended.
                         return WebSocketFrameComesFirst(FrameOrderOf(a), FrameOrderOf(b));
                     });
}

// Both sides' frames from the given block indexes on, in frame order.
std::vector<CollectedWebSocketFrame> CollectBothSides(const HttpTransaction& transaction, size_t firstSent,
                                                      size_t firstReceived) {
    std::vector<CollectedWebSocketFrame> frames;
    // The reserve counts every block past the start indexes, WebSocket or not, so it is an upper
    // bound. The starts must not exceed the block counts, which UpdateWebSocketStreamView checks
    // before calling.
    frames.reserve(transaction.Request.Blocks.size() - firstSent + transaction.Response.Blocks.size() -
                   firstReceived);
    // Request blocks are collected as sent frames and response blocks as received ones.
    CollectWebSocketFrames(transaction.Request.Blocks, true, firstSent, frames);
    CollectWebSocketFrames(transaction.Response.Blocks, false, firstReceived, frames);
    SortByFrameOrder(frames);
    return frames;
}

void AppendItems(StreamView& view, const std::vector<CollectedWebSocketFrame>& frames,
                 const HttpTransaction& transaction) {
    for (const CollectedWebSocketFrame& frame : frames) {
        // Numbers continue from the items already listed, starting at 1: a view with 4 items
        // numbers the next appended frames 5, 6 and so on.
        view.Items.push_back(BuildWebSocketItem(frame, static_cast<int>(view.Items.size()) + 1, &transaction));
    }
}

// These three values are what UpdateWebSocketStreamView checks next time, so every build or append
// records them after adding its items.
void RecordBuiltState(StreamView& view, const HttpTransaction& transaction) {
    view.RequestBlockCount = static_cast<int>(transaction.Request.Blocks.size());
    view.ResponseBlockCount = static_cast<int>(transaction.Response.Blocks.size());
    view.ResponseHead = transaction.Response.Header;
}

}  // namespace

// For example, (10, 3, sent) comes before both (10, 3, received) and (10, 4, sent). Equal keys
// give false both ways.
bool WebSocketFrameComesFirst(const WebSocketFrameOrder& a, const WebSocketFrameOrder& b) {
    // The sent frame first: true orders before false.
    return std::make_tuple(a.Timing, a.PacketId, !a.IsSent) < std::make_tuple(b.Timing, b.PacketId, !b.IsSent);
}

WebSocketFrameOrder FrameOrderOf(const CollectedWebSocketFrame& frame) {
    // Block must point to a live block of the transaction; the key reads that block's timing and
    // packet id.
    return WebSocketFrameOrder{frame.Block->Timing, frame.Block->PacketId, frame.Ref.IsSent};
}

WebSocketFrameOrder FrameOrderOf(const StreamDisplayItem& item) {
    return WebSocketFrameOrder{item.Timing, item.PacketId, item.IsSent};
}

void CollectWebSocketFrames(const ContentBlockList& blocks, bool isSent, size_t firstIndex,
                            std::vector<CollectedWebSocketFrame>& frames) {
    for (size_t index = firstIndex; index < blocks.size(); ++index) {
        const ContentBlock& block = blocks[index];
        if (!block.IsWebSocket) continue;
        // The stored index is the block's position in the side's whole list, not in `frames`, so
        // frames collected from a later start still name their true block.
        frames.push_back({&block, WebSocketFrameRef{static_cast<uint32_t>(index), block.PacketId, isSent}});
    }
}

std::string_view GetWebSocketOpcodeName(int32_t opCode) {
    switch (opCode) {
    case kWebSocketContinuationOpCode:
        return kWebSocketContinuationCaption;
    case kWebSocketTextOpCode:
        return kWebSocketTextCaption;
    case kWebSocketBinaryOpCode:
        return kWebSocketBinaryCaption;
    case kWebSocketCloseOpCode:
        return kWebSocketCloseCaption;
    case kWebSocketPingOpCode:
        return kWebSocketPingCaption;
    case kWebSocketPongOpCode:
        return kWebSocketPongCaption;
    default:
        return kWebSocketUnknownCaption;
    }
}

// FormatWebSocketOpcode(9) gives "Ping (9)", and an op code without a name, such as 3, gives
// "Unknown (3)".
std::string FormatWebSocketOpcode(int32_t opCode) {
    std::string text(GetWebSocketOpcodeName(opCode));
    text += " (";
    text += std::to_string(opCode);
    text += ')';
    return text;
}

// Only a compressed block whose payload the engine did not decode counts. If its bytes fail the
// text test, they are reported as compressed rather than as invalid UTF-8.
bool IsCompressedUndecoded(const ContentBlock& block) { return block.Compress && !block.PayloadDecoded; }

namespace {

// GetWebSocketTextPayload without copies: `text` is a view into `bytes`.
bool FindWebSocketText(const ContentBlock& block, std::string_view bytes, bool compressedUndecoded,
                       std::string_view& text, std::string_view& state) {
    // Both outputs are reset first, so every false return leaves text empty and state either empty
    // or set below.
    text = {};
    state = {};
    if (!HasExaminedPayload(block.OpCode)) return false;
    // The empty check comes before the binary check, so an empty binary frame reports no payload
    // rather than binary.
    if (bytes.empty()) {
        state = kPayloadStateNone;
        return false;
    }
    if (block.OpCode == kWebSocketBinaryOpCode) {
        state = kPayloadStateBinary;
        return false;
    }
    // A close frame of one byte keeps that byte and goes to the text test. One of exactly two
    // bytes holds only a code and reports no text. Longer ones are tested on the bytes after the
    // code.
    if (block.OpCode == kWebSocketCloseOpCode && bytes.size() >= 2) {
        bytes.remove_prefix(2);  // the close code
        if (bytes.empty()) {
            state = kPayloadStateNoText;
            return false;
        }
    }
    if (IsWebSocketText(bytes)) {
        text = bytes;
        state = kPayloadStateAvailable;
        return true;
    }
    // Bytes that fail the text test are reported as compressed for a compressed, undecoded frame,
    // and as invalid UTF-8 otherwise.
    state = compressedUndecoded ? kPayloadStateCompressed : kPayloadStateInvalidUtf8;
    return false;
}

}  // namespace

bool GetWebSocketTextPayload(const ContentBlock& block, std::string_view bytes, bool compressedUndecoded,
                             std::string& text, std::string& state) {
    std::string_view found;
    std::string_view reason;
    const bool available = FindWebSocketText(block, bytes, compressedUndecoded, found, reason);
    // The views point into `bytes` and into the state constants; copying them here lets the caller
    // keep the results after its buffer is gone.
    text = found;
    state = reason;
    return available;
}

std::string_view PayloadBytes(const ContentBlock& block) {
    // A missing buffer and a zero length both give an empty view, which FindWebSocketText reports
    // as no payload.
    if (!block.Payload || block.Length == 0) return {};
    return std::string_view(reinterpret_cast<const char*>(block.Payload.get()), block.Length);
}

PreviewString MakeWebSocketPreview(const ContentBlock& block) {
    std::string_view text;
    std::string_view state;
    // The preview tests the frame's own bytes, never a decoded message, and marks them
    // compressed-undecoded when the engine has not decoded them.
    if (FindWebSocketText(block, PayloadBytes(block), IsCompressedUndecoded(block), text, state)) {
        return MakePreviewText(text);
    }
    return PreviewString(state);
}

void AddWebSocketFrameRows(std::vector<StreamDetailRow>& rows, const StreamDisplayItem& item, int32_t opCode) {
    // The direction and bytes rows take the group of the item's side; the type, offset and op code
    // rows are general.
    const StreamRowGroup side = RowGroupOfDirection(item.Direction);
    rows.push_back(MakeStreamDetailRow(kDirectionRowCaption, item.DirectionCaption, side));
    rows.push_back(MakeStreamDetailRow(kTypeRowCaption, item.TypeText, StreamRowGroup::General));
    if (!item.OffsetText.empty()) {
        rows.push_back(MakeStreamDetailRow(kOffsetRowCaption, item.OffsetText, StreamRowGroup::General));
    }
    rows.push_back(MakeStreamDetailRow(kBytesRowCaption, item.BytesText, side));
    rows.push_back(MakeStreamDetailRow(kOpcodeRowCaption, FormatWebSocketOpcode(opCode), StreamRowGroup::General));
}

StreamDisplayItem BuildWebSocketItem(const CollectedWebSocketFrame& frame, int number,
                                     const HttpTransaction* transaction) {
    const ContentBlock& block = *frame.Block;
    StreamDisplayItem item;
    item.Number = number;
    item.OffsetText = FormatWebSocketOffset(transaction, block);
    item.DirectionCaption = frame.Ref.IsSent ? kSentCaption : kReceivedCaption;
    item.Direction = frame.Ref.IsSent ? StreamDirection::Sent : StreamDirection::Received;
    item.TypeText = GetWebSocketOpcodeName(block.OpCode);
    item.BytesText = std::to_string(block.Length);
    item.BlockIndex = frame.Ref.BlockIndex;
    item.IsSent = frame.Ref.IsSent;
    item.PacketId = block.PacketId;
    item.Timing = block.Timing;
    // Items start without details; their rows are made when shown, so building a long list costs
    // only one preview test per frame.
    item.DetailsReady = false;
    item.OpCode = block.OpCode;
    item.PreviewText = MakeWebSocketPreview(block);
    item.PreferredTab = DetailTab::Pretty;
    return item;
}

StreamView BuildWebSocketStreamView(const HttpTransaction* transaction) {
    StreamView view;
    view.Protocol = kWebSocketProtocol;
    // Without a transaction the view carries only its protocol and no recorded block counts or
    // head.
    if (!transaction) return view;
    std::vector<CollectedWebSocketFrame> frames = CollectBothSides(*transaction, 0, 0);
    AppendItems(view, frames, *transaction);
    RecordBuiltState(view, *transaction);
    return view;
}

StreamUpdate UpdateWebSocketStreamView(const HttpTransaction* transaction, StreamView& view) {
    // A missing transaction or a view of another protocol cannot be extended.
    if (!transaction || view.Protocol != kWebSocketProtocol) return StreamUpdate::Rebuild;
    // A changed response head means the items came from other data, and only a rebuild can drop
    // them.
    if (transaction->Response.Header != view.ResponseHead) return StreamUpdate::Rebuild;
    const size_t sentBlocks = transaction->Request.Blocks.size();
    const size_t receivedBlocks = transaction->Response.Blocks.size();
    // Counts below 0 cannot come from a build; such a view is rebuilt too.
    if (view.RequestBlockCount < 0 || view.ResponseBlockCount < 0) return StreamUpdate::Rebuild;
    const auto sentSeen = static_cast<size_t>(view.RequestBlockCount);
    const auto receivedSeen = static_cast<size_t>(view.ResponseBlockCount);
    // Fewer blocks than recorded means blocks were removed, so the recorded indexes no longer line
    // up.
    if (sentBlocks < sentSeen || receivedBlocks < receivedSeen) return StreamUpdate::Rebuild;
    if (sentBlocks == sentSeen && receivedBlocks == receivedSeen) return StreamUpdate::Unchanged;

    // Only blocks past the recorded counts are scanned. With 5 request and 3 response blocks
    // recorded and 7 and 3 now, request indexes 5 and 6 are read and no response blocks.
    const std::vector<CollectedWebSocketFrame> frames = CollectBothSides(*transaction, sentSeen, receivedSeen);
    // Sorted, so the first new frame is the earliest.
    if (!frames.empty() && !view.Items.empty() &&
        !WebSocketFrameComesFirst(FrameOrderOf(view.Items.back()), FrameOrderOf(frames.front()))) {
        // A new frame that ties with or sorts before the last item would break the list's order if
        // appended, so the view is left untouched and a rebuild is asked for.
        return StreamUpdate::Rebuild;
    }
    AppendItems(view, frames, *transaction);
    RecordBuiltState(view, *transaction);
    // New blocks that hold no WebSocket frames still update the recorded counts, so they are not
    // scanned again, but nothing was listed.
    return frames.empty() ? StreamUpdate::Unchanged : StreamUpdate::Appended;
}

}  // namespace velmora::ui
