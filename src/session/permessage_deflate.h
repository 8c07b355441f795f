#pragma once
// The "permessage-deflate" WebSocket extension on the receiving side: the
// parameters read from a response head's Sec-WebSocket-Extensions lines, one
// raw-inflate stream per direction, and the decoded form of one frame with a
// short note for the display. The per-transaction state that drives these
// lives in session/websocket_decoder.h.
//
// UI thread only; nothing here throws.
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::session {

// The extension's name as it appears in headers and in decoded results.
inline constexpr std::string_view kPerMessageDeflateName = "permessage-deflate";
// The older per-frame extension, which is refused.
inline constexpr std::string_view kDeflateFrameName = "x-webkit-deflate-frame";

// A compressed message never decodes to more than this (8 MiB).
constexpr uint32_t kMaxDecodedMessageBytes = 8u << 20;
// What the decoded results of one transaction may hold in all (64 MiB).
constexpr uint32_t kMaxDecodedCacheBytes = 64u << 20;
// The output step of the inflater.
constexpr uint32_t kInflateOutputStep = 4096;

// Notes for the display, one per outcome.
inline constexpr std::string_view kNoteExtensionAvailable = "permessage-deflate negotiated";
inline constexpr std::string_view kNoteInvalidClientWindowBits = "Invalid client_max_window_bits parameter";
inline constexpr std::string_view kNoteInvalidServerWindowBits = "Invalid server_max_window_bits parameter";
inline constexpr std::string_view kNoteDeflateFrameUnsupported = "x-webkit-deflate-frame is not supported";
inline constexpr std::string_view kNoteNotNegotiated = "permessage-deflate was not negotiated";
inline constexpr std::string_view kNoteWaitingForNegotiation = "waiting for the extension negotiation";
inline constexpr std::string_view kNoteNonTextNotDecoded = "compressed non-text payload not decoded";
inline constexpr std::string_view kNoteInitialisationFailed = "decoder initialisation failed";
inline constexpr std::string_view kNoteContinuationWithoutStart =
    "compressed continuation without an initial frame";
inline constexpr std::string_view kNoteDecodingFailed = "decoding failed";
inline constexpr std::string_view kNoteMessageLimitExceeded = "decoded message larger than 8 MiB";
inline constexpr std::string_view kNoteFragmentIncomplete = "compressed fragmented message incomplete";
inline constexpr std::string_view kNoteDecoded = "decoded from compressed payload";
inline constexpr std::string_view kNoteCacheLimitExceeded = "decoded payload cache limit exceeded";

// What the response's extension headers agreed on.
struct WebSocketNegotiation {
    bool Negotiated = false;               // the response accepted permessage-deflate
    bool Usable = true;                    // its parameters were valid
    bool ClientNoContextTakeover = false;
    bool ServerNoContextTakeover = false;
    int32_t ClientMaxWindowBits = 15;      // 8 to 15
    int32_t ServerMaxWindowBits = 15;
    std::string Note;
};

// The answer for one frame. An empty result (all false, empty strings) means:
// show the frame's own payload.
struct WebSocketDecodeResult {
    bool WasCompressed = false;  // the frame belongs to a compressed message (or waits for the head)
    bool Decoded = false;        // Payload holds the decompressed message
    bool Incomplete = false;     // a non-final fragment of a compressed message
    std::string Payload;         // the decoded message, on its final frame only
    std::string Note;
    std::string Extension;       // "permessage-deflate" for frames of compressed messages

    bool IsEmpty() const {
        return !WasCompressed && !Decoded && !Incomplete && Payload.empty() && Note.empty() &&
               Extension.empty();
    }
};

// The values of all Sec-WebSocket-Extensions lines of a head (names matched
// without case after trimming), joined with ","; empty when there is none.
std::string GetWebSocketExtensionsHeader(std::string_view head);

// `text` split at every `delimiter` outside double quotes, each piece trimmed.
// An empty text gives one empty piece; a trailing delimiter a last empty one.
std::vector<std::string> SplitQuoted(std::string_view text, char delimiter);

// The parameters of one offer (its pieces after the extension's name):
// lower-cased names to values, quotes around a value removed, empty pieces
// skipped, the last of a repeated name kept.
std::map<std::string, std::string> ParseWebSocketExtensionParams(const std::vector<std::string>& pieces);

// An empty value leaves `target` alone and is accepted; otherwise the value
// must be all decimal digits naming 8 to 15, which is stored. False when
// refused.
bool ParseWindowBits(std::string_view value, int32_t& target);

// The negotiation that the response head `head` makes.
WebSocketNegotiation NegotiateWebSocketDeflate(std::string_view head);

// How one Inflate call ended.
enum class InflateOutcome { Ok, Failed, TooLarge };

// One direction's raw-inflate stream and the message it is decoding. The
// stream is initialised on first use and always with the largest window, so
// that it decodes whatever window size the sender chose. Neither copied nor
// moved (zlib keeps the stream's address).
struct WebSocketInflater {
    z_stream Stream{};           // all zero until initialised
    bool Initialised = false;
    bool InMessage = false;      // a compressed message has begun and not ended
    bool MessageIsText = false;  // the open message is text (else its payload is dropped)
    bool StreamEnded = false;    // the sender closed its deflate stream (a final block)
    std::string MessageBuffer;   // decoded bytes of the open message so far
    uint64_t InflateCalls = 0;   // Inflate calls made: the decoding work done so far

    WebSocketInflater() = default;
    ~WebSocketInflater();
    WebSocketInflater(const WebSocketInflater&) = delete;
    WebSocketInflater& operator=(const WebSocketInflater&) = delete;

    // Initialises the stream for raw deflate when it is not yet; false when
    // zlib refuses.
    bool Initialise();
    // Inflates `length` bytes with `flush` (Z_NO_FLUSH or Z_SYNC_FLUSH) and
    // appends the output to MessageBuffer, in output steps of 4,096 bytes.
    // TooLarge when the buffer would pass 8 MiB, Failed on a zlib error.
    InflateOutcome Inflate(const uint8_t* data, size_t length, int flush);
    // Opens a new message. A sender whose previous message ended its deflate
    // stream starts a new one; the window decoded so far stays available.
    // False when the stream cannot be restarted.
    bool BeginMessage(bool isText);
    // Forgets the window and the open message (the stream stays initialised).
    void Reset();
};

}  // namespace velmora::session
