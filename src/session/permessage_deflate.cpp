/*
 * Reads the permessage-deflate negotiation from a response head and runs one raw-inflate stream
 * per direction. NegotiateWebSocketDeflate gathers the extension header lines, splits them into
 * offers at commas and each offer into pieces at semicolons, and lets the first offer naming
 * permessage-deflate or x-webkit-deflate-frame decide the result. A WebSocketInflater must be
 * initialised before Inflate does anything. BeginMessage opens each message, restarting an ended
 * stream with its window kept, and Inflate appends decoded bytes to MessageBuffer up to the 8 MiB
 * cap.
 */
#include "session/permessage_deflate.h"

#include <algorithm>
#include <new>

#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::session {
using namespace velmora::platform;


namespace {

constexpr std::string_view kExtensionsHeaderName = "sec-websocket-extensions";

// Raw deflate (negative window bits) with the largest window: a stream made
// with any smaller window decodes with it.
constexpr int kRawInflateWindowBits = -MAX_WBITS;

// Only ASCII letters change, through AsciiToLower, so offer and parameter names can be compared
// with the lower-case constants.
std::string LowerCopy(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiToLower);
    return lower;
}

}  // namespace

// Walks the head line by line at LF and drops one trailing CR. Lines without a colon, such as the
// status line, are skipped. The value after the colon is kept untrimmed, so
// "Sec-WebSocket-Extensions: a" and a second line "...: b" give " a, b"; SplitQuoted trims the
// pieces later.
std::string GetWebSocketExtensionsHeader(std::string_view head) {
    std::string joined;
    bool found = false;
    size_t start = 0;
    while (start < head.size()) {
        size_t end = head.find('\n', start);
        if (end == std::string_view::npos) end = head.size();
        std::string_view line = head.substr(start, end - start);
        // On the last line, end equals the head's size, so start goes one past it and the loop
        // ends.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (!EqualsNoCase(TrimWhiteSpace(line.substr(0, colon)), kExtensionsHeaderName)) continue;
        if (found) joined += ',';
        joined.append(line.substr(colon + 1));
        found = true;
    }
    return joined;
}

// Each double quote toggles the quoted state, so "a;b=\"x;y\"" splits into "a" and "b=\"x;y\""
// with the quotes kept. An unbalanced quote makes the rest of the text one piece.
std::vector<std::string> SplitQuoted(std::string_view text, char delimiter) {
    std::vector<std::string> pieces;
    bool quoted = false;
    size_t pieceStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == delimiter && !quoted) {
            pieces.emplace_back(TrimWhiteSpace(text.substr(pieceStart, i - pieceStart)));
            pieceStart = i + 1;
        }
    }
    // The last piece is always added, which is why an empty text still yields one empty piece.
    pieces.emplace_back(TrimWhiteSpace(text.substr(pieceStart)));
    return pieces;
}

std::map<std::string, std::string> ParseWebSocketExtensionParams(const std::vector<std::string>& pieces) {
    std::map<std::string, std::string> params;
    // Starts at 1 to skip the extension's name. A piece without '=' becomes a name with an empty
    // value, which ParseWindowBits accepts.
    for (size_t i = 1; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        if (piece.empty()) continue;
        const size_t equals = piece.find('=');
        std::string_view name = piece;
        std::string_view value;
        if (equals != std::string_view::npos) {
            name = TrimWhiteSpace(piece.substr(0, equals));
            value = TrimWhiteSpace(piece.substr(equals + 1));
        }
        // Only a matching pair is stripped, so "\"15\"" becomes 15, while a lone quote stays as it
        // is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // A repeated name overwrites the earlier value.
        params[LowerCopy(name)] = std::string(value);
    }
    return params;
}

// Digits accumulate left to right. "12" stores 12, and "0009" stores 9. "016" fails when the
// running value reaches 16, and "7" fails the lower bound. A bare parameter with no value keeps
// the default of 15.
bool ParseWindowBits(std::string_view value, int32_t& target) {
    if (value.empty()) return true;
    int32_t bits = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return false;
        bits = bits * 10 + (c - '0');
        if (bits > 15) return false;  // stops long digit strings before they overflow
    }
    if (bits < 8) return false;
    target = bits;
    return true;
}

// With no extension header, the default result comes back: not negotiated, usable, empty note.
// Offers of other extensions are skipped, and offers after the deciding one are never read.
WebSocketNegotiation NegotiateWebSocketDeflate(std::string_view head) {
    WebSocketNegotiation negotiation;
    const std::string header = GetWebSocketExtensionsHeader(head);
    if (header.empty()) return negotiation;

    for (const std::string& offer : SplitQuoted(header, ',')) {
        const std::vector<std::string> pieces = SplitQuoted(offer, ';');
        // front() always exists, because SplitQuoted yields at least one piece.
        const std::string name = LowerCopy(pieces.front());
        if (name == kDeflateFrameName) {
            negotiation.Negotiated = false;
            negotiation.Usable = false;
            negotiation.Note = kNoteDeflateFrameUnsupported;
            return negotiation;
        }
        if (name != kPerMessageDeflateName) continue;

        negotiation.Negotiated = true;
        const std::map<std::string, std::string> params = ParseWebSocketExtensionParams(pieces);
        // Only the presence of these names counts; any value they carry is ignored.
        negotiation.ClientNoContextTakeover = params.count("client_no_context_takeover") != 0;
        negotiation.ServerNoContextTakeover = params.count("server_no_context_takeover") != 0;
        // Negotiated stays true while Usable turns false. The client bits are checked first, so
        // when both are invalid the client note is the one reported.
        if (auto it = params.find("client_max_window_bits");
            it != params.end() && !ParseWindowBits(it->second, negotiation.ClientMaxWindowBits)) {
            negotiation.Usable = false;
            negotiation.Note = kNoteInvalidClientWindowBits;
            return negotiation;
        }
        if (auto it = params.find("server_max_window_bits");
            it != params.end() && !ParseWindowBits(it->second, negotiation.ServerMaxWindowBits)) {
            negotiation.Usable = false;
            negotiation.Note = kNoteInvalidServerWindowBits;
            return negotiation;
        }
        negotiation.Note = kNoteExtensionAvailable;
        return negotiation;
    }
    return negotiation;
}

WebSocketInflater::~WebSocketInflater() {
    if (Initialised) inflateEnd(&Stream);
}

// Calling this again after success does nothing. After a failure Initialised stays false, so a
// later call tries again.
bool WebSocketInflater::Initialise() {
    if (Initialised) return true;
    if (inflateInit2(&Stream, kRawInflateWindowBits) != Z_OK) return false;
    Initialised = true;
    StreamEnded = false;
    return true;
}

// Each round gives zlib a 4,096-byte stack area. For example, 10,000 decoded bytes come out as
// 4,096, 4,096 and 1,808; the last round leaves output space with the input used up and ends the
// loop. InflateCalls counts every call, including failed ones.
InflateOutcome WebSocketInflater::Inflate(const uint8_t* data, size_t length, int flush) {
    ++InflateCalls;
    if (!Initialised) return InflateOutcome::Failed;
    // zlib counts input in 32-bit units; frames are never longer.
    if (length > UINT32_MAX) return InflateOutcome::Failed;
    Stream.next_in = const_cast<Bytef*>(data);
    Stream.avail_in = static_cast<uInt>(length);
    uint8_t area[kInflateOutputStep];
    InflateOutcome outcome = InflateOutcome::Ok;
    for (;;) {
        Stream.next_out = area;
        Stream.avail_out = sizeof(area);
        const int status = inflate(&Stream, flush);
        const size_t produced = sizeof(area) - Stream.avail_out;
        // The check comes before the append, so that round's output is dropped and MessageBuffer
        // never passes the cap.
        if (MessageBuffer.size() + produced > kMaxDecodedMessageBytes) {
            outcome = InflateOutcome::TooLarge;
            break;
        }
        try {
            MessageBuffer.append(reinterpret_cast<const char*>(area), produced);
        } catch (const std::bad_alloc&) {
            outcome = InflateOutcome::Failed;
            break;
        }
        // Input left after the final block is not decoded; the pointers are cleared below.
        if (status == Z_STREAM_END) {
            StreamEnded = true;
            break;
        }
        // No progress with no input left is zlib asking for more data, not an error; the output so
        // far stands.
        if (status == Z_BUF_ERROR && produced == 0 && Stream.avail_in == 0) break;
        if (status != Z_OK) {
            outcome = InflateOutcome::Failed;
            break;
        }
        // A full output area means more output may be pending, so only a partly filled one with
        // the input consumed ends the loop.
        if (Stream.avail_in == 0 && Stream.avail_out != 0) break;
    }
    // Clearing the pointers leaves the stream holding nothing that points into the caller's data
    // or this stack area.
    Stream.next_in = nullptr;
    Stream.avail_in = 0;
    Stream.next_out = nullptr;
    Stream.avail_out = 0;
    return outcome;
}

// The window is read out before inflateReset and restored afterwards, so back-references into
// earlier messages still resolve. If any step fails, the message is not opened. The copy takes 32
// KiB of stack.
bool WebSocketInflater::BeginMessage(bool isText) {
    if (StreamEnded && Initialised) {
        // The window outlives the stream: a sender that ended its stream may
        // still refer back into earlier messages.
        Bytef window[1u << MAX_WBITS];
        uInt windowLength = 0;
        if (inflateGetDictionary(&Stream, window, &windowLength) != Z_OK ||
            inflateReset(&Stream) != Z_OK ||
            (windowLength != 0 && inflateSetDictionary(&Stream, window, windowLength) != Z_OK)) {
            return false;
        }
        StreamEnded = false;
    }
    InMessage = true;
    MessageIsText = isText;
    // clear keeps the buffer's capacity for the next message; Reset frees it instead.
    MessageBuffer.clear();
    return true;
}

// inflateReset discards the window, and swapping with an empty string releases MessageBuffer's
// memory.
void WebSocketInflater::Reset() {
    if (Initialised) inflateReset(&Stream);
    StreamEnded = false;
    InMessage = false;
    MessageIsText = false;
    std::string().swap(MessageBuffer);
}

}  // namespace velmora::session
