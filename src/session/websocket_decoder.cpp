/*
 * Decodes one transaction's permessage-deflate WebSocket frames on demand for the stream display.
 * GetDecodedFrame catches memory failure around DecodeUpTo. DecodeUpTo first renegotiates if the
 * response head changed, then walks one side's blocks in order from that side's NextIndex up to
 * the asked block, so each side's inflater stays in step with its sender. Each frame either goes
 * through DecodeFrame, only moves the message flags (FollowEngineDecodedFrame), or ends an open
 * message. Each result is charged to a byte budget shared by both sides and stored by block index,
 * so an earlier index is later answered from the cache alone.
 */
#include "session/websocket_decoder.h"

#include <new>

namespace velmora::session {
using namespace velmora::link;

namespace {

// The bytes a sync flush ends with, which senders strip from each message.
constexpr uint8_t kSyncFlushTail[4] = {0x00, 0x00, 0xFF, 0xFF};

// Any opcode at or above kWebSocketFirstControlOpCode counts as control, so control opcodes must
// all sit above the data and continuation opcodes.
bool IsControlOpCode(int32_t opCode) { return opCode >= kWebSocketFirstControlOpCode; }

// Returns a reference into the transaction itself, valid only while that transaction and its
// part's block list stay unchanged.
const ContentBlockList& SideBlocks(const HttpTransaction& transaction, bool isSent) {
    return (isSent ? transaction.Request : transaction.Response).Blocks;
}

// Clears only the open-message flags and buffer; the inflater's window is kept, so context carried
// from message to message survives.
void EndMessage(WebSocketInflater& inflater) {
    inflater.InMessage = false;
    inflater.MessageIsText = false;
    inflater.MessageBuffer.clear();
}

}  // namespace

// Checking the packet id as well as the index makes a row whose index now holds another block give
// null rather than the wrong frame.
const ContentBlock* FindWebSocketFrameBlock(const HttpTransaction* transaction, const WebSocketFrameRef& item) {
    if (!transaction) return nullptr;
    const ContentBlockList& blocks = SideBlocks(*transaction, item.IsSent);
    if (item.BlockIndex >= blocks.size()) return nullptr;
    const ContentBlock& block = blocks[item.BlockIndex];
    if (!block.IsWebSocket || block.PacketId != item.PacketId) return nullptr;
    return &block;
}

const WebSocketDecodeResult* WebSocketDecoderState::GetDecodedFrame(const HttpTransaction* transaction,
                                                                    const WebSocketFrameRef& item) {
    if (!transaction) return nullptr;
    // Only std::bad_alloc is caught. Clearing HeadValid makes the next Renegotiate empty both
    // caches and reset both inflaters, since a throw midway may leave an inflater fed past its
    // side's NextIndex.
    try {
        return DecodeUpTo(*transaction, item);
    } catch (const std::bad_alloc&) {
        // The caches may no longer match the inflaters: start afresh next time.
        HeadValid = false;
        return nullptr;
    }
}

WebSocketCacheEntry* WebSocketDecoderState::CacheEntry(bool isSent, uint32_t blockIndex) {
    try {
        // operator[] inserts a default entry for a missing index; if that insertion cannot
        // allocate, the caller gets null instead of an exception.
        return &(isSent ? ClientCache : ServerCache).Entries[blockIndex];
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const WebSocketDecodeResult* WebSocketDecoderState::DecodeUpTo(const HttpTransaction& transaction,
                                                               const WebSocketFrameRef& item) {
    // Cleared first, so a full payload kept for an earlier call is never returned for this one.
    OversizeSlot = WebSocketDecodeResult{};
    Renegotiate(transaction);
    const ContentBlock* asked = FindWebSocketFrameBlock(&transaction, item);
    if (!asked) return nullptr;
    // A compressed frame or continuation seen before any head gets the shared waiting answer and
    // leaves the caches untouched, so it is decoded once the head arrives.
    if (WaitsForHead(*asked)) return WaitingResult();

    WebSocketSideCache& cache = item.IsSent ? ClientCache : ServerCache;
    const auto cached = [&]() -> const WebSocketDecodeResult* {
        const auto found = cache.Entries.find(item.BlockIndex);
        // An entry whose packet id differs from the row's belongs to another frame, so the lookup
        // gives null.
        if (found == cache.Entries.end() || found->second.PacketId != item.PacketId) return nullptr;
        return &found->second.Result;
    };
    // Blocks below NextIndex were already fed to the inflater; feeding them again would put its
    // window out of step, so they are only looked up.
    if (item.BlockIndex < cache.NextIndex) return cached();

    const ContentBlockList& blocks = SideBlocks(transaction, item.IsSent);
    WebSocketInflater& inflater = item.IsSent ? ClientInflater : ServerInflater;
    // blocks[index] stays in range because FindWebSocketFrameBlock has checked the asked index.
    // Example: NextIndex 3 and asked index 5 decode blocks 3, 4 and 5, leaving NextIndex at 6.
    for (uint32_t index = cache.NextIndex; index <= item.BlockIndex; ++index) {
        const ContentBlock& block = blocks[index];
        // A non-WebSocket block only moves NextIndex on; it gets no cache entry.
        if (!block.IsWebSocket) {
            cache.NextIndex = index + 1;
            continue;
        }
        // Returns before NextIndex passes this block, so it is retried later; the blocks already
        // handled in this walk stay cached.
        if (WaitsForHead(block)) return WaitingResult();

        WebSocketDecodeResult result;
        if (block.PayloadDecoded) {
            // The inflater is not fed here; only its message flags follow the frame, and the
            // stored result stays empty.
            FollowEngineDecodedFrame(block, inflater);
        } else if (block.Compress || block.OpCode == kWebSocketContinuationOpCode) {
            result = DecodeFrame(block, item.IsSent);
        } else if (!IsControlOpCode(block.OpCode)) {
            // An uncompressed message ends any compressed one; control frames
            // may sit between the fragments of a message and leave it open.
            EndMessage(inflater);
        }
        // Charging comes before storing, so a payload over budget is replaced by a note in the
        // cache; for the asked frame the full result moves to OversizeSlot.
        ChargeToCaches(result, index == item.BlockIndex);
        cache.Entries[index] = WebSocketCacheEntry{block.PacketId, std::move(result), nullptr};
        cache.NextIndex = index + 1;
    }
    // OversizeSlot holds a decoded payload only when the asked frame went over budget during this
    // call.
    if (OversizeSlot.Decoded) return &OversizeSlot;
    return cached();
}

void WebSocketDecoderState::Renegotiate(const HttpTransaction& transaction) {
    // The whole response head string is compared, so any change to it clears all decoding state.
    if (HeadValid && NegotiatedHead == transaction.Response.Header) return;
    ClientCache = WebSocketSideCache{};
    ServerCache = WebSocketSideCache{};
    // The budget starts over because both caches were just emptied.
    DecodedBytesTotal = 0;
    NegotiatedHead = transaction.Response.Header;
    Negotiation = NegotiateWebSocketDeflate(NegotiatedHead);
    ClientInflater.Reset();
    ServerInflater.Reset();
    HeadValid = true;
}

WebSocketDecodeResult WebSocketDecoderState::DecodeFrame(const ContentBlock& block, bool isSent) {
    WebSocketDecodeResult result;
    WebSocketInflater& inflater = isSent ? ClientInflater : ServerInflater;
    const bool continuation = block.OpCode == kWebSocketContinuationOpCode;
    // An uncompressed continuation is decoded only while the inflater has a compressed message
    // open; otherwise the empty result reports an uncompressed frame.
    if (!block.Compress && !(continuation && inflater.InMessage)) return result;

    result.WasCompressed = true;
    result.Extension = kPerMessageDeflateName;
    if (!Negotiation.Negotiated) {
        result.Note = Negotiation.Note.empty() ? std::string(kNoteNotNegotiated) : Negotiation.Note;
        return result;
    }
    if (!Negotiation.Usable) {
        result.Note = Negotiation.Note;
        return result;
    }
    // Control frames are never part of the compressed stream.
    if (IsControlOpCode(block.OpCode)) {
        result.Note = kNoteNonTextNotDecoded;
        return result;
    }
    if (!inflater.Initialise()) {
        result.Note = kNoteInitialisationFailed;
        return result;
    }
    // Any inflate failure resets the inflater, dropping its window and open message, so later
    // messages start from a fresh stream. TooLarge gives the limit note; every other failure gives
    // the decoding-failed note.
    const auto fail = [&](InflateOutcome outcome) {
        inflater.Reset();
        result.Note = outcome == InflateOutcome::TooLarge ? kNoteMessageLimitExceeded : kNoteDecodingFailed;
        return result;
    };
    if (!continuation) {
        // Non-text messages are inflated too, so that the window stays in step
        // with the sender's; only their payload is dropped.
        if (!inflater.BeginMessage(block.OpCode == kWebSocketTextOpCode)) return fail(InflateOutcome::Failed);
    } else if (!inflater.InMessage) {
        result.Note = kNoteContinuationWithoutStart;
        return result;
    }

    // An empty fragment feeds nothing but still reaches the final-frame check below.
    if (block.Length > 0) {
        const InflateOutcome outcome = inflater.Inflate(block.Payload.get(), block.Length, Z_NO_FLUSH);
        if (outcome != InflateOutcome::Ok) return fail(outcome);
    }
    // A non-final fragment leaves the message open, and its output stays in MessageBuffer for the
    // next fragment.
    if (!block.Final) {
        result.Incomplete = true;
        result.Note = inflater.MessageIsText ? kNoteFragmentIncomplete : kNoteNonTextNotDecoded;
        return result;
    }
    // The tail the sender stripped is fed back with Z_SYNC_FLUSH so the inflater emits all the
    // message's pending output.
    const InflateOutcome outcome = inflater.Inflate(kSyncFlushTail, sizeof(kSyncFlushTail), Z_SYNC_FLUSH);
    if (outcome != InflateOutcome::Ok) return fail(outcome);
    if (inflater.MessageIsText) {
        result.Decoded = true;
        result.Payload = std::move(inflater.MessageBuffer);
        result.Note = kNoteDecoded;
    } else {
        result.Note = kNoteNonTextNotDecoded;
    }
    EndMessage(inflater);
    // Under no-context-takeover for this side, each message starts from a fresh window, so the
    // inflater is reset to match.
    if (isSent ? Negotiation.ClientNoContextTakeover : Negotiation.ServerNoContextTakeover) inflater.Reset();
    return result;
}

void WebSocketDecoderState::FollowEngineDecodedFrame(const ContentBlock& block, WebSocketInflater& inflater) {
    // Control frames leave the message state alone. A compressed frame starts a message that stays
    // open only when it is not final. An uncompressed frame ends any open message, except a
    // non-final continuation, which keeps it open.
    if (IsControlOpCode(block.OpCode)) return;
    if (block.Compress) {
        EndMessage(inflater);
        inflater.InMessage = !block.Final;
        inflater.MessageIsText = inflater.InMessage && block.OpCode == kWebSocketTextOpCode;
    } else if (block.OpCode != kWebSocketContinuationOpCode || block.Final) {
        EndMessage(inflater);
    }
}

void WebSocketDecoderState::ChargeToCaches(WebSocketDecodeResult& result, bool isAskedFrame) {
    const uint64_t size = result.Payload.size();
    // The sum is taken in 64 bits so it cannot wrap the 32-bit total. Example: with 10 bytes of
    // budget left, a 4-byte payload is charged and a 12-byte one is not.
    if (uint64_t{DecodedBytesTotal} + size <= kMaxDecodedCacheBytes) {
        DecodedBytesTotal += static_cast<uint32_t>(size);
        return;
    }
    WebSocketDecodeResult stored;
    stored.WasCompressed = result.WasCompressed;
    stored.Incomplete = result.Incomplete;
    stored.Extension = result.Extension;
    stored.Note = kNoteCacheLimitExceeded;
    // Only the asked frame keeps its full payload past the budget, in OversizeSlot, for this call;
    // any other frame loses it.
    if (isAskedFrame) OversizeSlot = std::move(result);
    result = std::move(stored);
}

bool WebSocketDecoderState::WaitsForHead(const ContentBlock& block) const {
    // Only frames that need the negotiation wait: compressed ones and continuations, while
    // NegotiatedHead is still empty.
    return NegotiatedHead.empty() && (block.Compress || block.OpCode == kWebSocketContinuationOpCode);
}

const WebSocketDecodeResult* WebSocketDecoderState::WaitingResult() {
    // One slot, rebuilt on each call, so the returned pointer stays valid until the next call.
    WaitingSlot = WebSocketDecodeResult{};
    WaitingSlot.WasCompressed = true;
    WaitingSlot.Note = kNoteWaitingForNegotiation;
    return &WaitingSlot;
}

}  // namespace velmora::session
