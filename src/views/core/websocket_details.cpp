/*
 * Builds what the detail pane shows for one WebSocket frame. DecodeWebSocketMessage finds the
 * item's frame block and the decoder's result for it, then reuses the cached details or calls
 * MakeStreamDisplayItemDetails. That call runs BuildWebSocketPayloadTexts (the hex dump, the
 * decoded or own bytes, then text or an explanation) and AddWebSocketDetailRows. The item and the
 * decoder state's cache entry share the resulting details through a shared_ptr. The decoder's
 * result pointer stays valid only until the state's next call, so it is used at once.
 */
#include "views/core/websocket_details.h"

#include <new>

#include "session/websocket_decoder.h"
#include "views/core/json_text.h"
#include "views/core/stream_text.h"
#include "views/core/websocket_stream.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

std::string_view YesNo(bool value) { return value ? kYesText : kNoText; }

// The block's dump, cut at kWebSocketHexTextLimit characters with the note:
// only as many rows as the cut needs are written.
std::string FrameHexText(const ContentBlock& block) {
    // An empty payload gets the no-data text instead of a dump.
    if (PayloadBytes(block).empty()) return std::string(kNoDataText);
    // One character past the limit is requested so that a cut can be detected. A dump of exactly
    // 65536 characters stays whole, while 65537 or more is cut to 65536 and gets the note after a
    // blank line.
    std::string hex = block.HexDumpPrefix(true, kWebSocketHexTextLimit + 1);
    if (hex.size() > kWebSocketHexTextLimit) {
        hex.resize(kWebSocketHexTextLimit);
        hex += "\r\n\r\n";
        hex += kDumpTooLargeNote;
    }
    return hex;
}

// The payloads of close, ping and pong frames keep their plain text on Pretty, even when that text
// parses as JSON.
bool IsControlFrameShownPlain(int32_t opCode) {
    return opCode == kWebSocketCloseOpCode || opCode == kWebSocketPingOpCode || opCode == kWebSocketPongOpCode;
}

// Frames whose missing text is explained on the Pretty tab.
bool ExplainsMissingText(int32_t opCode) {
    return opCode == kWebSocketContinuationOpCode || opCode == kWebSocketTextOpCode ||
           opCode == kWebSocketCloseOpCode;
}

// IsJson records whether the text parses, even for control frames, while PrettyIsJson is set only
// when Pretty really holds the formatted text. Pretty copies `text` before `text` is moved into
// Raw, so these steps must stay in this order.
void FillText(WebSocketPayloadTexts& texts, const ContentBlock& block, std::string text) {
    JsonFormatResult json = TryFormatJson(text);
    texts.IsJson = json.ok;
    texts.PreviewText = MakePreviewText(text);
    if (IsControlFrameShownPlain(block.OpCode) || !json.ok) {
        texts.Pretty = text;
        texts.PrettyIsJson = false;
    } else {
        texts.Pretty = std::move(json.text);
        texts.PrettyIsJson = true;
    }
    texts.Raw = std::move(text);
    texts.PreferredTab = DetailTab::Pretty;
}

// Only continuation, text and close frames get an explanation on Pretty: the payload state, unless
// that state is the available state or empty, in which case the generic no-text note. Raw gets the
// note only when the frame has bytes. For any other opcode, Pretty and Raw stay empty. A frame
// with bytes opens on Hex.
void FillNoText(WebSocketPayloadTexts& texts, const ContentBlock& block) {
    const bool hasBytes = !PayloadBytes(block).empty();
    if (ExplainsMissingText(block.OpCode)) {
        texts.Pretty = texts.PayloadState == kPayloadStateAvailable ? std::string() : texts.PayloadState;
        if (texts.Pretty.empty()) texts.Pretty = kPayloadStateNoText;
        if (hasBytes) texts.Raw = kPayloadStateNoText;
    }
    texts.PreferredTab = hasBytes ? DetailTab::Hex : DetailTab::Pretty;
}

}  // namespace

WebSocketPayloadTexts BuildWebSocketPayloadTexts(const ContentBlock& block, const WebSocketDecodeResult& decoded) {
    WebSocketPayloadTexts texts;
    texts.Hex = FrameHexText(block);

    bool compressedUndecoded = IsCompressedUndecoded(block);
    std::string_view shown = PayloadBytes(block);
    bool undecodable = false;
    // When the decoder saw compression, a successful decode swaps in the decompressed message. A
    // failure records the decoder's note and skips the text attempt, so IsText stays false.
    if (decoded.WasCompressed) {
        texts.ExtensionName = decoded.Extension;
        if (decoded.Decoded) {
            shown = decoded.Payload;
            compressedUndecoded = false;
        } else {
            texts.PayloadState = decoded.Note;
            undecodable = true;
        }
    }
    std::string text;
    if (!undecodable) {
        // Fills `text` and may set PayloadState to the reason the payload is not text.
        texts.IsText = GetWebSocketTextPayload(block, shown, compressedUndecoded, text, texts.PayloadState);
    }
    if (texts.IsText) {
        FillText(texts, block, std::move(text));
    } else {
        FillNoText(texts, block);
    }
    return texts;
}

void AddWebSocketDetailRows(std::vector<StreamDetailRow>& rows, const StreamDisplayItem& item,
                            const ContentBlock& block, const WebSocketPayloadTexts& texts) {
    // Direction-specific rows go to the item's direction group, while Final and Fragment go to the
    // general group.
    const StreamRowGroup side = RowGroupOfDirection(item.Direction);
    constexpr StreamRowGroup general = StreamRowGroup::General;
    AddWebSocketFrameRows(rows, item, block.OpCode);
    rows.push_back(MakeStreamDetailRow(kFinalRowCaption, YesNo(block.Final), general));
    rows.push_back(MakeStreamDetailRow(kMaskedRowCaption, YesNo(block.Masked), side));
    rows.push_back(MakeStreamDetailRow(kCompressedRowCaption, YesNo(block.Compress), side));
    rows.push_back(MakeStreamDetailRow(kEngineDecodedRowCaption, YesNo(block.PayloadDecoded), side));
    if (!texts.ExtensionName.empty()) {
        rows.push_back(MakeStreamDetailRow(kCompressionRowCaption, texts.ExtensionName, side));
    }
    // FIN clear or a continuation opcode makes a fragment. For example, the last continuation
    // frame has Final set but still counts as a fragment.
    const bool fragment = !block.Final || block.OpCode == kWebSocketContinuationOpCode;
    rows.push_back(MakeStreamDetailRow(kFragmentRowCaption, YesNo(fragment), general));
    rows.push_back(MakeStreamDetailRow(kDecodedRowCaption, YesNo(texts.IsText), side));
    if (!texts.PayloadState.empty()) {
        rows.push_back(MakeStreamDetailRow(kPayloadTextRowCaption, texts.PayloadState, side));
    }

    const std::string_view own = PayloadBytes(block);
    // The close code and reason come from the block's own bytes, never from the decoded payload.
    // Fewer than two bytes means no code row.
    if (block.OpCode != kWebSocketCloseOpCode || own.size() < 2) return;
    // The code is a big-endian 16-bit value: bytes 0x03 0xE8 give 3 * 256 + 232 = 1000.
    const unsigned code = static_cast<unsigned>(static_cast<uint8_t>(own[0])) << 8 | static_cast<uint8_t>(own[1]);
    rows.push_back(MakeStreamDetailRow(kCloseCodeRowCaption, std::to_string(code), side));
    std::string reason;
    std::string state;
    GetWebSocketTextPayload(block, own, IsCompressedUndecoded(block), reason, state);
    // The reason row appears only when the text comes back non-empty, and the state out-value is
    // discarded.
    if (!reason.empty()) rows.push_back(MakeStreamDetailRow(kCloseReasonRowCaption, reason, side));
}

std::shared_ptr<StreamDisplayItemDetails> MakeStreamDisplayItemDetails(const StreamDisplayItem& item,
                                                                       const ContentBlock& block,
                                                                       const WebSocketDecodeResult& decoded) {
    WebSocketPayloadTexts texts = BuildWebSocketPayloadTexts(block, decoded);
    auto details = std::make_shared<StreamDisplayItemDetails>();
    AddWebSocketDetailRows(details->Rows, item, block, texts);
    details->PreviewText = std::move(texts.PreviewText);
    details->Payload.Pretty = std::move(texts.Pretty);
    details->Payload.Raw = std::move(texts.Raw);
    details->Payload.Hex = std::move(texts.Hex);
    // Only PrettyIsJson carries over to the details; IsJson is not kept.
    details->Payload.IsJson = texts.PrettyIsJson;
    details->PreferredTab = texts.PreferredTab;
    return details;
}

bool DecodeWebSocketMessage(HttpTransaction* transaction, StreamDisplayItem& item) {
    // An item that is already decoded is refused, so selecting it again redoes nothing.
    if (!transaction || item.DetailsReady) return false;
    try {
        // Fetched before the lookups, so the state exists even when the frame is not found.
        WebSocketDecoderState& state = transaction->EditWebSocketDecoder();
        const WebSocketFrameRef ref = FrameRefOf(item);
        const ContentBlock* block = FindWebSocketFrameBlock(transaction, ref);
        if (!block) return false;
        // Owned by the state until its next call: used before anything else
        // is asked of it.
        const WebSocketDecodeResult* decoded = state.GetDecodedFrame(transaction, ref);
        if (!decoded) return false;

        // The cache slot is chosen by direction and block index. The packet id check keeps details
        // cached for another packet in the same slot from being reused. Without a slot, the
        // details are built but not stored.
        WebSocketCacheEntry* entry = state.CacheEntry(item.IsSent, item.BlockIndex);
        std::shared_ptr<StreamDisplayItemDetails> details;
        if (entry && entry->PacketId == item.PacketId && entry->Details) {
            details = entry->Details;
        } else {
            details = MakeStreamDisplayItemDetails(item, *block, *decoded);
            if (entry) {
                entry->PacketId = item.PacketId;
                entry->Details = details;
            }
        }
        // Copied first, so that a refused copy leaves the item as it was.
        std::string preview = details->PreviewText;
        std::vector<StreamDetailRow> rows = details->Rows;
        item.PreviewText = std::move(preview);
        item.Rows = std::move(rows);
        item.Payload = StreamPayloadText{};
        item.PreferredTab = details->PreferredTab;
        item.Details = std::move(details);
        // Set last, so a false return never leaves the flag set.
        item.DetailsReady = true;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace velmora::ui
