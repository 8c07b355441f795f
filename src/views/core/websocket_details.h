#pragma once
// The details of one selected WebSocket frame: its payload decoded once by
// the transaction's permessage-deflate decoder, turned into the Pretty, Raw
// and Hex texts and the full list of frame rows, and cached in the decoder
// state so that every later view of the same frame shares them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/http_transaction.h"
#include "session/message_part.h"
#include "session/permessage_deflate.h"
#include "views/core/stream_display.h"

namespace velmora::ui {

// Captions of the rows only WebSocket frames have.
inline constexpr std::string_view kFinalRowCaption = "Final";
inline constexpr std::string_view kMaskedRowCaption = "Masked";
inline constexpr std::string_view kEngineDecodedRowCaption = "Decoded by engine";
inline constexpr std::string_view kCompressionRowCaption = "Compression";
inline constexpr std::string_view kFragmentRowCaption = "Fragment";
inline constexpr std::string_view kDecodedRowCaption = "Decoded";
inline constexpr std::string_view kPayloadTextRowCaption = "Payload text";
inline constexpr std::string_view kCloseCodeRowCaption = "Close code";
inline constexpr std::string_view kCloseReasonRowCaption = "Close reason";

// The Hex tab shows at most this many characters of a frame's dump.
inline constexpr size_t kWebSocketHexTextLimit = 65536;

// What one frame shows, on the way to its details.
struct WebSocketPayloadTexts {
    std::string PreviewText;
    std::string Pretty;
    std::string Raw;
    std::string Hex;
    std::string PayloadState;   // why the payload is no text, or the decoder's note
    std::string ExtensionName;  // the compression the frame's message used
    bool IsText = false;        // the payload shows as text
    bool IsJson = false;        // that text is a JSON object or array
    bool PrettyIsJson = false;  // Pretty holds it formatted
    DetailTab PreferredTab = DetailTab::Pretty;
};

// The texts of `block` given the decoder's answer for it: the bytes shown are
// the decoded message when the decoder decompressed one, else the block's
// own; a compressed frame the decoder could not decode shows its note. Text
// goes to Raw, and to Pretty formatted when it is JSON (never for close,
// ping and pong frames); other frames open on Hex when they have bytes. The
// Hex text is the block's dump cut at kWebSocketHexTextLimit characters with
// the too-large note.
WebSocketPayloadTexts BuildWebSocketPayloadTexts(const session::ContentBlock& block,
                                                 const session::WebSocketDecodeResult& decoded);

// Appends the frame's rows: those of AddWebSocketFrameRows, then its flags,
// compression, fragment, decoded and payload-state rows, and a close frame's
// code and reason read from the block's own bytes.
void AddWebSocketDetailRows(std::vector<StreamDetailRow>& rows, const StreamDisplayItem& item,
                            const session::ContentBlock& block, const WebSocketPayloadTexts& texts);

// New details of `item`'s frame `block` with the decoder's answer `decoded`.
std::shared_ptr<StreamDisplayItemDetails> MakeStreamDisplayItemDetails(const StreamDisplayItem& item,
                                                                       const session::ContentBlock& block,
                                                                       const session::WebSocketDecodeResult& decoded);

// Decodes the frame of an undecoded WebSocket item: creates the
// transaction's decoder state on first use, takes the frame's details from
// the state's cache (same block index and packet id) or makes and caches
// them, and attaches them to the item (DetailsReady, the details' preview,
// rows and preferred tab). The payload texts stay in the shared details,
// where EffectivePayload reads them; the item drops its own. False, the item
// unchanged, when there is no transaction, the item is decoded already, or
// its frame cannot be found or decoded (a later call tries again) or memory
// runs out. When the cache cannot take the details, the item still gets
// them.
bool DecodeWebSocketMessage(session::HttpTransaction* transaction, StreamDisplayItem& item);

}  // namespace velmora::ui
