// The synthetic traffic: what each kind of transaction holds and how its
// bytes and times are made.
#include "traffic_generator.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "rules/default_rules.h"

namespace velmora::sim {
using namespace velmora::rules;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// A process a connection belongs to; Connect copies its name, pid, user and bitness into each
// transaction on that connection.
struct Process {
    const char* Name;
    int32_t Is64bit;
    uint32_t Pid;
    const char* User;
};

// Clients: browsers, tools and a Java program of the user, a system daemon
// running as root and a 32-bit client.
constexpr std::array<Process, 10> kClients{{
    {"chromium", 1, 4120, "alice"},
    {"firefox", 1, 5312, "alice"},
    {"thunderbird", 1, 6024, "alice"},
    {"curl", 1, 7210, "alice"},
    {"python3", 1, 7788, "alice"},
    {"code", 1, 8120, "alice"},
    {"java", 1, 8844, "alice"},
    {"wget", 1, 9016, "alice"},
    {"packagekitd", 1, 1088, "root"},
    {"steam", 0, 9920, "alice"},
}};

// Local servers that inbound requests reach.
constexpr std::array<Process, 3> kServers{{
    {"node", 1, 3300, "alice"},
    {"nginx", 1, 2210, "www-data"},
    {"ruby", 1, 3710, "alice"},
}};

// A remote host and the address outbound connections to it report; inbound connections draw a peer
// address instead.
struct Host {
    const char* Name;
    const char* Address;
};

constexpr std::array<Host, 6> kHosts{{
    {"api.example.com", "93.184.216.34"},
    {"www.example.org", "93.184.216.35"},
    {"cdn.example.net", "198.51.100.20"},
    {"auth.example.com", "198.51.100.44"},
    {"static.example.org", "203.0.113.7"},
    {"telemetry.example.net", "203.0.113.90"},
}};

// One is drawn for each HTTP request head.
constexpr std::array<const char*, 4> kUserAgents{{
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64; rv:127.0) Gecko/20100101 Firefox/127.0",
    "curl/8.5.0",
    "python-requests/2.31.0",
}};

// Sixteen words: JSON item names index them by n % 16 and the text makers draw indexes from 0 to
// 15, so the table must keep exactly sixteen.
const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                              "india", "juliett", "kilo", "lima", "mike", "november", "oscar", "papa"};

// Text of about `size` bytes (exactly `size` bytes: cut or padded).
std::string FitTo(std::string text, uint32_t size) {
    // Longer text is cut at `size` bytes, shorter text is padded with spaces.
    text.resize(size, ' ');
    return text;
}

// `text` between `before` and `after`, copied once.
std::string Around(std::string_view before, const std::string& text, std::string_view after) {
    // Reserving the whole length first keeps the three appends to one allocation; bodies of
    // megabytes pass through here.
    std::string whole;
    whole.reserve(before.size() + text.size() + after.size());
    whole += before;
    whole += text;
    whole += after;
    return whole;
}

// Each non-empty line gets CRLF, then one more CRLF ends the head; empty strings are dropped,
// which is how callers leave out optional headers: {"GET / HTTP/1.1", "", "Host: a"} gives "GET /
// HTTP/1.1\r\nHost: a\r\n\r\n".
std::string Crlf(std::initializer_list<std::string> lines) {
    std::string head;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        head += line;
        head += "\r\n";
    }
    head += "\r\n";
    return head;
}

// "HTTP/1.1 200 OK" or "HTTP/2 200".
std::string StatusLine(bool http2, int code) {
    // Codes not listed here, such as 200, keep "OK".
    const char* reason = "OK";
    switch (code) {
        case 201: reason = "Created"; break;
        case 204: reason = "No Content"; break;
        case 301: reason = "Moved Permanently"; break;
        case 304: reason = "Not Modified"; break;
        case 404: reason = "Not Found"; break;
        case 500: reason = "Internal Server Error"; break;
        case 101: reason = "Switching Protocols"; break;
        default: break;
    }
    // HTTP/2 carries no reason phrase, so the reason is used only on HTTP/1.1.
    if (http2) return "HTTP/2 " + std::to_string(code);
    return "HTTP/1.1 " + std::to_string(code) + " " + reason;
}

// The name of a header as written on the protocol: lower case on HTTP/2.
std::string Header(bool http2, std::string name, const std::string& value) {
    // The name is taken by value so it can be lowered in place; the value is left as given.
    if (http2) std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name + ": " + value;
}

// Bodies, frames, gRPC messages and events of kStockPieceBytes and more are
// cut from texts made once for the process (one for each kind of content, the
// same in every process): making megabytes of JSON items, words or random
// bytes anew for each large body took the stand-in most of its time for the
// large mix. Where the cut starts is the generator's draw, so a seed still
// gives the same traffic byte for byte; smaller pieces are made fresh.
constexpr uint32_t kStockPieceBytes = 65536;
// The longest piece cut from the stock (the longest body, 4 MiB) and the room
// around it for where a cut starts.
constexpr size_t kStockLongestPiece = 4u << 20;
// The stock holds 1 MiB beyond the longest cut, so a 4 MiB cut can start anywhere in its first
// megabyte and smaller cuts further on.
constexpr size_t kStockBytes = kStockLongestPiece + (1u << 20);
constexpr uint64_t kStockSeed = 0x5eedb0d1e5ull;

// Sizes from 65536 bytes to 4 MiB, both ends included, are cut from the stock; anything outside is
// made fresh.
bool CutFromStock(uint32_t size) { return size >= kStockPieceBytes && size <= kStockLongestPiece; }

// The stock's own draws, apart from any generator's.
class StockRandom {
public:
    // The same inclusive formula as TrafficGenerator::Uniform, but on a fixed seed of its own, so
    // building the stock never moves a generator's draws and the stock comes out identical in
    // every process.
    uint32_t Uniform(uint32_t low, uint32_t high) {
        return low + static_cast<uint32_t>(random_() % (uint64_t{high} - low + 1));
    }
    uint64_t Word() { return random_(); }

private:
    std::mt19937_64 random_{kStockSeed};
};

// JSON items as the fresh bodies hold them, each followed by a comma, and
// where each starts (then the end of the text).
struct JsonStock {
    std::string Items;
    // The offset of each item in Items, with the end of Items last: item k spans Starts[k] to
    // Starts[k+1] - 1, its trailing comma included.
    std::vector<uint32_t> Starts;
};

const JsonStock& JsonItemsStock() {
    // Built once on first use, as a function-local static, and kept for the process.
    static const JsonStock stock = [] {
        StockRandom random;
        JsonStock made;
        made.Items.reserve(kStockBytes + 128);
        char digits[16];
        // Items are added until the text reaches kStockBytes, so the last one runs past it; the
        // reserve leaves 128 bytes for that.
        for (uint32_t n = 1; made.Items.size() < kStockBytes; ++n) {
            made.Starts.push_back(static_cast<uint32_t>(made.Items.size()));
            // The id's view points into digits, so both of its uses below come before the score's
            // digits overwrite the buffer.
            const std::string_view id(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
            made.Items += "{\"id\":";
            made.Items += id;
            made.Items += ",\"name\":\"";
            made.Items += kWords[n % 16];
            made.Items += '-';
            made.Items += id;
            made.Items += "\",\"score\":";
            made.Items.append(digits, std::to_chars(digits, digits + sizeof digits, random.Uniform(0, 9999)).ptr);
            made.Items += ",\"active\":";
            made.Items += n % 3 ? "true" : "false";
            made.Items += "},";
        }
        // The closing entry lets the last item be measured and gives upper_bound in JsonText an
        // end to stop at.
        made.Starts.push_back(static_cast<uint32_t>(made.Items.size()));
        return made;
    }();
    return stock;
}

// Words and line breaks as the fresh texts hold them.
const std::string& PlainStock() {
    static const std::string stock = [] {
        StockRandom random;
        std::string made;
        made.reserve(kStockBytes + 16);
        // The same pattern as the fresh PlainText: a word, then a newline about one time in
        // twelve, else a space.
        while (made.size() < kStockBytes) {
            made += kWords[random.Uniform(0, 15)];
            made += random.Uniform(0, 11) == 0 ? '\n' : ' ';
        }
        return made;
    }();
    return stock;
}

const std::string& BinaryStock() {
    static const std::string stock = [] {
        StockRandom random;
        std::string made(kStockBytes, '\0');
        // Eight bytes per draw, the last word cut to the bytes left.
        for (size_t i = 0; i < made.size(); i += 8) {
            const uint64_t word = random.Word();
            std::memcpy(made.data() + i, &word, std::min<size_t>(8, made.size() - i));
        }
        return made;
    }();
    return stock;
}

// The time of piece `index` out of `count`, spread evenly so the last lands on `to`: from 100 to
// 200 with 4 pieces gives 125, 150, 175 and 200. With one piece, or `to` not after `from`, every
// piece gets `to`.
int64_t Spread(int64_t from, int64_t to, size_t index, size_t count) {
    if (count <= 1 || to <= from) return to;
    return from + (to - from) * static_cast<int64_t>(index + 1) / static_cast<int64_t>(count);
}

}  // namespace

// Payloads of 126 to 65535 bytes take a 16-bit extended length, 65536 and more a 64-bit one, and
// masked frames add four key bytes: a 200-byte masked frame takes 2 + 2 + 4 + 200 = 208. The total
// is capped at UINT32_MAX.
uint32_t WebSocketFrameWireBytes(uint64_t payloadLength, bool masked) {
    uint64_t header = 2;
    if (payloadLength >= 65536) header += 8;
    else if (payloadLength >= 126) header += 2;
    if (masked) header += 4;
    return static_cast<uint32_t>(std::min<uint64_t>(header + payloadLength, UINT32_MAX));
}

// "id: " and "event: " take 4 and 7 bytes before their value and a newline after; each data line
// takes "data: " and a newline, 7 bytes around its text. Id "evt-1" with data "a\nb" gives 10 + (3
// - 1 + 2 * 7) + 1 = 27.
uint64_t SseEventWireBytes(const SseEventRecord& event) {
    uint64_t bytes = 0;
    if (event.HasEventId) bytes += 4 + event.EventId.size() + 1;
    if (event.HasEventType) bytes += 7 + event.EventType.size() + 1;
    uint64_t lines = 1;
    const char* const end = event.Data.data() + event.Data.size();
    // Counts the newlines in the data; each one starts another "data:" line, so the line count is
    // one more than the newlines.
    for (const char* at = event.Data.data(); (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr; ++at)
        ++lines;
    bytes += event.Data.size() - (lines - 1) + lines * 7;  // "data: " + line + "\n" per line
    return bytes + 1;
}

// Bodies, gRPC messages and WebSocket messages are compressed at zlib's
// fastest level: a response body is sent decoded and only its gzip size is
// told, and what is sent compressed decodes the same at any level, while the
// default level would cost the stand-in most of its time.
constexpr int kCompressionLevel = Z_BEST_SPEED;

// A response body's gzip size is told from its first kGzipSampleBytes
// compressed, scaled to the whole body (within about 8% of the whole body
// compressed): the generated bodies are alike throughout (words, JSON items,
// HTML around words), and compressing every
// megabyte of the large bodies only to count the bytes took the stand-in
// more time than everything else it does for the default mix.
constexpr size_t kGzipSampleBytes = 65536;

// The gzip form of bodies and gRPC messages: one zlib stream, reset between
// inputs, writing into one buffer that only grows, so that a body costs its
// compression and no stream set-up or teardown.
class TrafficGenerator::Gzipper {
public:
    Gzipper() {
        // Window bits of 15 + 16 make deflate write a gzip header and trailer instead of a zlib
        // one; a failed init leaves ready_ false, and then Compress returns empty views.
        ready_ = deflateInit2(&stream_, kCompressionLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Gzipper() {
        if (ready_) deflateEnd(&stream_);
    }
    Gzipper(const Gzipper&) = delete;
    Gzipper& operator=(const Gzipper&) = delete;

    // `bytes` compressed; valid until the next call.
    std::string_view Compress(std::string_view bytes) {
        // deflateReset keeps the allocated state, so each input starts a new gzip stream without
        // set-up.
        if (!ready_ || deflateReset(&stream_) != Z_OK) return {};
        // deflateBound plus a margin leaves room for the whole output in one Z_FINISH call; the
        // buffer is replaced only when a bound is larger than any before, and
        // make_unique_for_overwrite leaves it unzeroed.
        const size_t bound = deflateBound(&stream_, bytes.size()) + 32;
        if (bound > capacity_) {
            buffer_ = std::make_unique_for_overwrite<Bytef[]>(bound);
            capacity_ = bound;
        }
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream_.avail_in = static_cast<uInt>(bytes.size());
        stream_.next_out = buffer_.get();
        stream_.avail_out = static_cast<uInt>(capacity_);
        // Anything but Z_STREAM_END, such as output not fitting the buffer, gives an empty view.
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return {};
        // total_out counts from the last reset, so it is this input's compressed size.
        return {reinterpret_cast<const char*>(buffer_.get()), static_cast<size_t>(stream_.total_out)};
    }

private:
    z_stream stream_{};
    bool ready_ = false;
    std::unique_ptr<Bytef[]> buffer_;
    size_t capacity_ = 0;
};

// One direction's permessage-deflate compressor: the window carries over
// from message to message of a conversation (context takeover). The
// generator keeps one for each direction and starts it afresh for each
// conversation, so that no stream is made or ended per conversation.
class TrafficGenerator::Deflater {
public:
    // Negative window bits give raw deflate, with no header or trailer, as permessage-deflate
    // carries it.
    Deflater() { deflateInit2(&stream_, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // A new conversation: nothing carries over from the last one.
    void Restart() { deflateReset(&stream_); }

    // The message compressed and sync-flushed, without the 00 00 FF FF tail.
    std::string Compress(std::string_view message) {
        std::string out;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(message.data()));
        stream_.avail_in = static_cast<uInt>(message.size());
        std::array<char, 16384> buffer;
        // Each message is sync-flushed so it ends on a byte boundary and the next message can
        // follow in the same window; the loop goes on while deflate fills the whole 16 KiB buffer,
        // since more output may be waiting.
        do {
            stream_.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream_.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream_, Z_SYNC_FLUSH);
            out.append(buffer.data(), buffer.size() - stream_.avail_out);
        } while (stream_.avail_out == 0);
        if (out.size() >= 4 && out.compare(out.size() - 4, 4, std::string("\x00\x00\xff\xff", 4)) == 0) {
            out.resize(out.size() - 4);
        }
        return out;
    }

private:
    z_stream stream_{};
};

namespace {

// What gzip makes of the stock's text, as a share of its size: a body cut
// from the stock has its gzip size told from it, with no compression of its
// own (the stock is alike throughout, so one megabyte of it tells any cut
// within a few percent).
double StockGzipRatio(std::string_view stock) {
    // Only the first megabyte is compressed for the ratio.
    const std::string_view sample = stock.substr(0, 1u << 20);
    // A Gzipper of its own, since this runs once at stock time, outside any generator.
    TrafficGenerator::Gzipper gzip;
    return static_cast<double>(gzip.Compress(sample).size()) / static_cast<double>(sample.size());
}

double JsonGzipRatio() {
    // Computed once per process on first call; calling it also builds the JSON stock.
    static const double ratio = StockGzipRatio(JsonItemsStock().Items);
    return ratio;
}

double PlainGzipRatio() {
    static const double ratio = StockGzipRatio(PlainStock());
    return ratio;
}

// Makes the stock and its ratios now: a generator whose mix cuts pieces from
// them makes them before its first transaction, so that what they cost once
// (some 16 MB and tens of milliseconds) falls on the process's start rather
// than on a transaction, or on what a caller measures across transactions.
void MakeStock() {
    // Each call forces its static into being; the two ratio calls build the JSON and plain stocks
    // on the way.
    JsonGzipRatio();
    PlainGzipRatio();
    BinaryStock();
}

}  // namespace

// An open connection that later requests may reuse.
struct TrafficGenerator::Connection {
    uint32_t Id = 0;
    std::string Host;
    bool Http2 = false;
    bool Inbound = false;
    const Process* Owner = nullptr;
    std::string PeerAddress;
    // Transactions carried so far; Connect stops reusing a connection at 8 uses on HTTP/2 and 4 on
    // HTTP/1.1.
    uint32_t Uses = 0;
    // HTTP/2 transactions on the connection take odd stream ids 1, 3, 5 and so on.
    uint32_t NextStreamId = 1;
};

TrafficGenerator::TrafficGenerator(const GeneratorSettings& settings)
    : settings_(settings),
      random_(settings.Seed),
      gzip_(std::make_unique<Gzipper>()),
      clientDeflater_(std::make_unique<Deflater>()),
      serverDeflater_(std::make_unique<Deflater>()) {
    // The stock is made here only when the size mix can ask for a cut from it: the small mix never
    // draws a body or piece of 65536 bytes.
    if (settings_.Sizes != SizeMix::Small) MakeStock();
}

TrafficGenerator::~TrafficGenerator() = default;

uint32_t TrafficGenerator::Uniform(uint32_t low, uint32_t high) {
    // Both ends are included; high <= low gives low without a draw, otherwise each call takes one
    // value of the stream modulo the span.
    if (high <= low) return low;
    return low + static_cast<uint32_t>(random_() % (uint64_t{high} - low + 1));
}

// Chance(0) is never true and Chance(100) is always true; each call takes one draw.
bool TrafficGenerator::Chance(uint32_t percent) { return Uniform(0, 99) < percent; }

// A weighted pick: with weights Http1 50, Http2 30 and WebSocket 20, a draw of 60 passes Http1 (60
// - 50 = 10) and then 10 < 30 picks Http2. All weights zero gives Http1.
TrafficGenerator::Kind TrafficGenerator::PickKind() {
    const ProtocolMix& mix = settings_.Protocols;
    const uint32_t total = mix.Total();
    if (total == 0) return Kind::Http1;
    uint32_t pick = Uniform(0, total - 1);
    const std::array<std::pair<uint32_t, Kind>, 6> weights{{{mix.Http1, Kind::Http1},
                                                            {mix.Http2, Kind::Http2},
                                                            {mix.WebSocket, Kind::WebSocket},
                                                            {mix.Grpc, Kind::Grpc},
                                                            {mix.Sse, Kind::Sse},
                                                            {mix.Failed, Kind::Failed}}};
    for (const auto& [weight, kind] : weights) {
        if (pick < weight) return kind;
        pick -= weight;
    }
    return Kind::Http1;
}

// The small and large mixes draw one size; the mixed mix first draws a band, 85 in 100 small, 12
// medium and 3 large, then a size within it.
uint32_t TrafficGenerator::BodySize(bool request) {
    switch (settings_.Sizes) {
        case SizeMix::Small:
            return request ? Uniform(16, 1024) : Uniform(64, 6144);
        case SizeMix::Large:
            return request ? Uniform(65536, 262144) : Uniform(65536, 4u << 20);
        case SizeMix::Mixed:
        default: {
            const uint32_t roll = Uniform(0, 99);
            if (roll < 85) return request ? Uniform(16, 2048) : Uniform(64, 16384);
            if (roll < 97) return request ? Uniform(8192, 131072) : Uniform(16384, 262144);
            return request ? Uniform(131072, 1u << 20) : Uniform(262144, 4u << 20);
        }
    }
}

// The size of one WebSocket message, gRPC message or SSE event's data before any compression.
uint32_t TrafficGenerator::PieceSize() {
    switch (settings_.Sizes) {
        case SizeMix::Small: return Uniform(8, 512);
        case SizeMix::Large: return Uniform(16384, 262144);
        case SizeMix::Mixed:
        default: return Chance(85) ? Uniform(8, 1024) : Uniform(16384, 98304);
    }
}

uint32_t TrafficGenerator::GzippedSize(std::string_view body) {
    // At most the first 64 KiB are compressed and the result is scaled by body.size() / sample: a
    // 1 MiB body whose first 64 KiB compress to 8000 bytes is told as 128000. Bodies up to 64 KiB
    // are compressed whole, and an empty body gives 0.
    const size_t sample = std::min(body.size(), kGzipSampleBytes);
    const uint64_t sampleBytes = gzip_->Compress(body.substr(0, sample)).size();
    return static_cast<uint32_t>(sample == 0 ? 0 : sampleBytes * body.size() / sample);
}

std::string TrafficGenerator::JsonText(uint32_t size) {
    if (CutFromStock(size)) {
        // The items of the stock from the first that starts at or after a
        // drawn place, as many whole ones as fit.
        const JsonStock& stock = JsonItemsStock();
        constexpr std::string_view kOpen = "{\"items\":[";
        constexpr std::string_view kClose = "]}";
        const size_t room = size - kOpen.size() - kClose.size();
        // The start is drawn so that at least room + 256 bytes of stock follow it, enough items to
        // fill the room.
        const uint32_t from = Uniform(0, static_cast<uint32_t>(stock.Items.size() - room - 256));
        // The first item that starts at or after the drawn place.
        const auto first = std::lower_bound(stock.Starts.begin(), stock.Starts.end(), from);
        // Items first..last-1 end (their comma left out) within `room` bytes.
        const auto last = std::upper_bound(first, stock.Starts.end(), *first + room + 1) - 1;
        std::string text;
        text.reserve(size);
        text += kOpen;
        text.append(stock.Items, *first, *last - 1 - *first);
        text += kClose;
        // The whole items fall short of `size` by less than one item, and FitTo pads the rest with
        // spaces.
        return FitTo(std::move(text), size);
    }
    // Written in place: bodies of megabytes are made of these items.
    std::string text;
    // At least 16 bytes are reserved so the opening fits even for tiny sizes.
    text.reserve(std::max<size_t>(size, 16));
    text += "{\"items\":[";
    const auto number = [&text](uint32_t value) {
        char digits[16];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    // Item numbers start at a drawn value, so small bodies differ in their ids.
    uint32_t n = Uniform(1, 900);
    // Items are added only while 80 bytes remain beyond the text so far; then the close is added
    // and FitTo pads or cuts to exactly `size`.
    while (text.size() + 80 < size) {
        // A comma before every item but the first, which follows the '['.
        if (text.back() != '[') text += ',';
        text += "{\"id\":";
        number(n);
        text += ",\"name\":\"";
        text += kWords[n % 16];
        text += '-';
        number(n);
        text += "\",\"score\":";
        number(Uniform(0, 9999));
        text += ",\"active\":";
        text += n % 3 ? "true" : "false";
        text += '}';
        ++n;
    }
    text += "]}";
    return FitTo(std::move(text), size);
}

std::string TrafficGenerator::BinaryBytes(uint32_t size) {
    // The eight signature bytes are written over the start, so every image body begins as a PNG
    // file does.
    static const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    if (CutFromStock(size)) {
        const std::string& stock = BinaryStock();
        // The start is drawn from 0 to stock.size() - size, so the cut always fits within the
        // stock.
        std::string bytes = stock.substr(Uniform(0, static_cast<uint32_t>(stock.size() - size)), size);
        std::memcpy(bytes.data(), kPngSignature, 8);
        return bytes;
    }
    std::string bytes(size, '\0');
    for (uint32_t i = 0; i < size; i += 8) {
        const uint64_t word = random_();
        std::memcpy(bytes.data() + i, &word, std::min<uint32_t>(8, size - i));
    }
    // Bodies shorter than eight bytes take only as much of the signature as fits.
    std::memcpy(bytes.data(), kPngSignature, std::min<uint32_t>(8, size));
    return bytes;
}

std::string TrafficGenerator::PlainText(uint32_t size) {
    if (CutFromStock(size)) {
        const std::string& stock = PlainStock();
        return stock.substr(Uniform(0, static_cast<uint32_t>(stock.size() - size)), size);
    }
    std::string text;
    // Fresh text overshoots by up to one word and FitTo cuts it back to `size`.
    while (text.size() < size) {
        text += kWords[Uniform(0, 15)];
        text += (Uniform(0, 11) == 0) ? "\n" : " ";
    }
    return FitTo(std::move(text), size);
}

void TrafficGenerator::SplitBody(MessagePart& part, std::string_view body, int64_t from, int64_t to) {
    // Ceiling division: a 150000-byte body gives blocks of 65536, 65536 and 18928 bytes numbered
    // from 1 and timed by Spread across from..to; an empty body gives no blocks.
    const size_t count = (body.size() + kBodyChunkBytes - 1) / kBodyChunkBytes;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view piece = body.substr(i * kBodyChunkBytes, kBodyChunkBytes);
        part.AppendChunk(static_cast<int32_t>(i + 1), piece.data(), static_cast<uint32_t>(piece.size()),
                         Spread(from, to, i, count));
    }
}

void TrafficGenerator::Connect(SourceTransaction& t, const std::string& host, const std::string& address,
                               bool http2, bool inbound, bool reuse) {
    SessionItem& item = *t.Item;
    Connection* connection = nullptr;
    if (reuse) {
        // Takes the first open connection with the same host, protocol and direction that is still
        // under its use limit.
        for (auto& open : connections_) {
            if (open->Host == host && open->Http2 == http2 && open->Inbound == inbound &&
                open->Uses < (http2 ? 8u : 4u)) {
                connection = open.get();
                break;
            }
        }
        // Keep-alive connections are not always reused.
        if (connection != nullptr && !http2 && Chance(40)) connection = nullptr;
    }
    const bool fresh = connection == nullptr;
    if (fresh) {
        auto made = std::make_unique<Connection>();
        made->Id = nextConnectionId_++;
        made->Host = host;
        made->Http2 = http2;
        made->Inbound = inbound;
        // Inbound connections belong to a local server and draw a peer address; outbound ones
        // belong to a client and report the host's address.
        made->Owner = inbound ? &kServers[Uniform(0, kServers.size() - 1)] : &kClients[Uniform(0, kClients.size() - 1)];
        made->PeerAddress = inbound ? "192.0.2." + std::to_string(Uniform(10, 250)) : address;
        connection = made.get();
        connections_.push_back(std::move(made));
        // Only the 16 newest connections stay open for reuse and the oldest is dropped; Owner
        // points into the constant tables, so dropping frees nothing else.
        if (connections_.size() > 16) connections_.erase(connections_.begin());
    }
    ++connection->Uses;
    const Process& owner = *connection->Owner;
    t.ProcessName = owner.Name;
    item.ProcessId = owner.Pid;
    item.User = owner.User;
    item.App = owner.Name;
    item.Is64bit = owner.Is64bit;
    item.IsClient = inbound ? 0 : 1;
    item.IpAddr = connection->PeerAddress;
    item.ConnectionId = connection->Id;
    if (http2) {
        item.ProtocolVersion = kProtocolHttp2;
        item.NegotiatedAlpn = "h2";
        item.StreamId = connection->NextStreamId;
        connection->NextStreamId += 2;
    } else {
        item.ProtocolVersion = kProtocolHttp11;
    }

    // The generator's clock moves 3 to 40 units per transaction; a fresh connection spends 1 to 30
    // units connecting and sends one unit later, a reused one sends at once and sets no connect
    // times.
    clock_ += Uniform(3, 40);
    if (fresh) {
        item.Timings.conStart = clock_;
        item.Timings.conEnd = clock_ + Uniform(1, 30);
        item.Timings.sendStart = item.Timings.conEnd + 1;
    } else {
        item.Timings.sendStart = clock_;
    }
}

void TrafficGenerator::AddNotifications(SourceTransaction& t) {
    if (!Chance(settings_.NotifyPercent)) return;
    // Uniform(2, 4) yields one of the three SourceNotification values, and every type but
    // AutoResponderHit also marks the item modified.
    const auto type = static_cast<SourceNotification>(Uniform(2, 4));
    t.Notifications.push_back(type);
    if (type != SourceNotification::AutoResponderHit) t.Item->IsModified = 1;
}

void TrafficGenerator::MakeHttp(SourceTransaction& t, bool http2) {
    SessionItem& item = *t.Item;
    // Inbound requests reach a local port; TLS is always used on HTTP/2, 85 in 100 times on
    // outbound HTTP/1.1 and never on inbound HTTP/1.1.
    const bool inbound = Chance(settings_.InboundPercent);
    const Host& host = kHosts[Uniform(0, kHosts.size() - 1)];
    std::string authority = inbound ? "localhost:" + std::to_string(http2 ? 8443 : 3000) : host.Name;
    const bool secure = http2 || (!inbound && Chance(85));
    Connect(t, authority, host.Address, http2, inbound, true);
    if (!http2 && secure) item.NegotiatedAlpn = "http/1.1";

    // What is asked for.
    static const char* const kMethods[] = {"GET", "GET", "GET", "GET", "POST", "POST", "PUT", "DELETE"};
    const std::string method = kMethods[Uniform(0, 7)];
    enum class Body { Json, Html, Script, Image, Text } kind = Body::Json;
    std::string path;
    // Six cases, the default taking two, so API paths come up for a third of the GETs.
    switch (Uniform(0, 5)) {
        case 0: kind = Body::Html; path = "/index.html"; break;
        case 1: kind = Body::Script; path = "/static/app." + std::to_string(Uniform(100, 999)) + ".js"; break;
        case 2: kind = Body::Image; path = "/img/photo-" + std::to_string(Uniform(1, 99)) + ".png"; break;
        case 3: kind = Body::Text; path = "/notes/" + std::string(kWords[Uniform(0, 15)]) + ".txt"; break;
        default:
        {
            // Draws one at a time: the order of operands is the compiler's, and
            // a seed must give the same traffic whichever built the stand-in.
            const uint32_t id = Uniform(1, 5000);
            const char* const word = kWords[Uniform(0, 15)];
            path = "/api/v1/" + std::string(word) + "/" + std::to_string(id);
            if (Chance(40)) path += "?page=" + std::to_string(Uniform(1, 20)) + "&sort=name";
            break;
        }
    }
    // The GET path's draws above are still made, then POST gets a collection path and PUT and
    // DELETE one with an id, all answered in JSON.
    if (method != "GET") {
        kind = Body::Json;
        const std::string id = method == "POST" ? "" : "/" + std::to_string(Uniform(1, 5000));
        path = "/api/v1/" + std::string(kWords[Uniform(0, 15)]) + id;
    }
    item.Url = std::string(secure ? "https://" : "http://") + authority + path;

    std::string requestBody;
    // Only POST and PUT carry a body; its Content-Type and Content-Length headers come out as
    // empty strings otherwise, which Crlf drops.
    if (method == "POST" || method == "PUT") requestBody = JsonText(BodySize(true));
    item.Request.Header =
        Crlf({method + " " + path + (http2 ? " HTTP/2" : " HTTP/1.1"), Header(http2, "Host", authority),
              Header(http2, "User-Agent", kUserAgents[Uniform(0, kUserAgents.size() - 1)]),
              Header(http2, "Accept", kind == Body::Json ? "application/json" : "*/*"),
              Header(http2, "Accept-Encoding", "gzip, deflate"),
              requestBody.empty() ? "" : Header(http2, "Content-Type", "application/json"),
              requestBody.empty() ? "" : Header(http2, "Content-Length", std::to_string(requestBody.size()))});
    item.Request.ContentSizeRaw = item.Request.ContentSizeUnzip = static_cast<uint32_t>(requestBody.size());

    // The answer.
    int status = 200;
    const uint32_t roll = Uniform(0, 99);
    // POST: 80 in 100 give 201, 10 give 200, 10 give 500. DELETE: 80 give 204, the rest 404.
    // Others: 6 give 304, 4 give 404, 3 give 301, 2 give 500, the rest 200.
    if (method == "POST") status = roll < 80 ? 201 : (roll < 90 ? 200 : 500);
    else if (method == "DELETE") status = roll < 80 ? 204 : 404;
    else if (roll < 6) status = 304;
    else if (roll < 10) status = 404;
    else if (roll < 13) status = 301;
    else if (roll < 15) status = 500;

    std::string contentType = "application/json";
    std::string body;
    // The size is drawn even when the status makes its own short body, so each response takes the
    // same draws up to here.
    const uint32_t size = BodySize(false);
    double stockGzipRatio = 0;  // for a body cut from the stock
    switch (status) {
        case 204:
        case 304: break;
        case 301: contentType = "text/html"; body = "<html><body>Moved to <a href=\"" + path + "/\">here</a></body></html>"; break;
        case 404: body = "{\"error\":\"not found\",\"path\":\"" + path + "\"}"; break;
        case 500: contentType = "text/plain"; body = "internal error " + std::to_string(Uniform(1000, 9999)); break;
        default:
            switch (kind) {
                case Body::Html: contentType = "text/html; charset=utf-8"; body = Around("<!DOCTYPE html><html><body><p>", PlainText(size), "</p></body></html>"); break;
                case Body::Script: contentType = "application/javascript"; body = Around("function f(){return ", JsonText(size), ";}"); break;
                case Body::Image: contentType = "image/png"; body = BinaryBytes(size); break;
                case Body::Text: contentType = "text/plain; charset=utf-8"; body = PlainText(size); break;
                case Body::Json: body = JsonText(size); break;
            }
            // Images never take a ratio; HTML and plain text use the plain stock's, JSON and
            // script bodies the JSON stock's.
            if (CutFromStock(size) && kind != Body::Image)
                stockGzipRatio = kind == Body::Html || kind == Body::Text ? PlainGzipRatio() : JsonGzipRatio();
            break;
    }
    // The engine hands over the decoded body; a compressed one keeps its
    // Content-Encoding, and its wire size is what the head and the raw size
    // tell.
    const bool gzipped = kind != Body::Image && body.size() > 256 && Chance(40);
    // A gzipped stock cut is told by its stock's ratio, with no compression: a 1000000-byte JSON
    // cut with a ratio of 0.2 tells 200000 bytes. Other gzipped bodies go through GzippedSize.
    const uint32_t wireBytes = !gzipped                 ? static_cast<uint32_t>(body.size())
                               : stockGzipRatio != 0 ? static_cast<uint32_t>(stockGzipRatio * static_cast<double>(body.size()))
                                                     : GzippedSize(body);
    item.StatusCode = StatusLine(http2, status);
    item.Response.Header =
        Crlf({item.StatusCode, Header(http2, "Date", "Tue, 11 Jun 2024 10:00:00 GMT"),
              Header(http2, "Server", inbound ? t.ProcessName : "demo-server"),
              body.empty() ? "" : Header(http2, "Content-Type", contentType),
              gzipped ? Header(http2, "Content-Encoding", "gzip") : "",
              status == 301 ? Header(http2, "Location", item.Url + "/") : "",
              Header(http2, "Content-Length", std::to_string(wireBytes))});
    // The raw size is the wire size from Content-Length, the unzipped size the decoded body handed
    // over.
    item.Response.ContentSizeRaw = wireBytes;
    item.Response.ContentSizeUnzip = static_cast<uint32_t>(body.size());

    TimingBlock& times = item.Timings;
    // Sending and receiving take one unit per 20000 bytes on top of a drawn base: a 100000-byte
    // wire body adds 5 units before recvEnd.
    times.sendEnd = times.sendStart + Uniform(0, 2) + static_cast<int64_t>(requestBody.size() / 20000);
    times.recvStart = times.sendEnd + Uniform(4, 150);
    times.recvEnd = times.recvStart + Uniform(0, 5) + static_cast<int64_t>(wireBytes / 20000);
    // The blocks are timed within the send and receive windows just set.
    SplitBody(item.Request, requestBody, times.sendStart, times.sendEnd);
    SplitBody(item.Response, body, times.recvStart, times.recvEnd);
}

void TrafficGenerator::MakeWebSocket(SourceTransaction& t) {
    SessionItem& item = *t.Item;
    // WebSocket talks only to the first two hosts, each conversation on a connection of its own.
    const Host& host = kHosts[Uniform(0, 1)];
    Connect(t, host.Name, host.Address, false, false, false);
    item.NegotiatedAlpn = "http/1.1";
    item.IsWebsocket = 1;
    const std::string path = "/socket/" + std::string(kWords[Uniform(0, 15)]);
    item.Url = std::string("https://") + host.Name + path;
    // The extension is agreed 75 in 100 times; only then does the answer head carry it and may
    // messages be compressed.
    const bool negotiated = Chance(75);
    item.Request.Header = Crlf({"GET " + path + " HTTP/1.1", "Host: " + std::string(host.Name),
                                "Upgrade: websocket", "Connection: Upgrade",
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13",
                                "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits"});
    item.StatusCode = StatusLine(false, 101);
    item.Response.Header = Crlf({item.StatusCode, "Upgrade: websocket", "Connection: Upgrade",
                                 "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=",
                                 negotiated ? "Sec-WebSocket-Extensions: permessage-deflate" : ""});

    TimingBlock& times = item.Timings;
    times.sendEnd = times.sendStart + 1;
    times.recvStart = times.sendEnd + Uniform(4, 60);
    times.recvEnd = times.recvStart + 1;

    Deflater& clientDeflater = *clientDeflater_;
    Deflater& serverDeflater = *serverDeflater_;
    // Both compressors start afresh, so the window carries over only within this conversation.
    clientDeflater.Restart();
    serverDeflater.Restart();
    int32_t packetId = 1;
    // The frames' clock starts where the handshake answer ends.
    int64_t clock = times.recvEnd;
    // Client frames are masked and counted so in their wire size; each frame moves the clock 1 to
    // 40 units and pushes sendEnd or recvEnd to its side's latest frame.
    auto frame = [&](bool fromClient, int32_t opCode, bool final, bool compress, std::string_view payload) {
        clock += Uniform(1, 40);
        MessagePart& part = fromClient ? item.Request : item.Response;
        part.AppendWebSocketFrame(packetId++, opCode, final, compress, fromClient, 0, payload.data(),
                                  static_cast<uint32_t>(payload.size()), clock,
                                  static_cast<int32_t>(WebSocketFrameWireBytes(payload.size(), fromClient)));
        if (fromClient) times.sendEnd = std::max(times.sendEnd, clock);
        else times.recvEnd = std::max(times.recvEnd, clock);
    };
    // A data message, compressed and cut into frames as asked.
    auto message = [&](bool fromClient, bool text, bool compress, uint32_t frames) {
        const uint32_t size = PieceSize();
        std::string payload = text ? JsonText(size) : BinaryBytes(size);
        // The whole message is compressed before it is cut, so only the first frame carries the
        // compression flag.
        if (compress) payload = (fromClient ? clientDeflater : serverDeflater).Compress(payload);
        // The frame count is kept between 1 and the payload size, so an empty payload still gets
        // one frame.
        frames = std::max<uint32_t>(1, std::min<uint32_t>(frames, static_cast<uint32_t>(payload.size())));
        // Ceiling step: 10 bytes in 3 frames take 4, 4 and 2 bytes.
        const size_t step = (payload.size() + frames - 1) / std::max<uint32_t>(frames, 1);
        for (uint32_t i = 0; i < frames; ++i) {
            // The start is kept within the payload, so a trailing frame can be empty: 5 bytes in 4
            // frames give 2, 2, 1 and 0.
            const std::string_view piece = std::string_view(payload).substr(std::min(payload.size(), i * step), step);
            // The first frame takes the text opcode or 2 for binary, later frames the continuation
            // opcode; only the last is final.
            frame(fromClient, i == 0 ? (text ? kWebSocketTextOpCode : 2) : kWebSocketContinuationOpCode,
                  i + 1 == frames, compress && i == 0, piece);
        }
    };

    // The first answer is always cut in three frames (and compressed when the
    // extension was agreed), so that every conversation has both.
    message(true, true, negotiated, 1);
    message(false, true, negotiated, 3);
    // One to six more messages, each from a side, frame count, compression and text or binary
    // drawn on its own.
    const uint32_t more = Uniform(1, 6);
    for (uint32_t i = 0; i < more; ++i) {
        const bool fromClient = Chance(50);
        const uint32_t frames = Chance(25) ? Uniform(2, 3) : 1;
        const bool compress = negotiated && Chance(60);
        const bool text = Chance(80);
        message(fromClient, text, compress, frames);
    }
    // A ping from the server answered by a pong, then each side sends a close frame with the same
    // two-byte payload.
    frame(false, 9, true, false, "keepalive");
    frame(true, 10, true, false, "keepalive");
    const std::string closing("\x03\xe8", 2);
    frame(true, 8, true, false, closing);
    frame(false, 8, true, false, closing);
}

void TrafficGenerator::MakeGrpc(SourceTransaction& t) {
    SessionItem& item = *t.Item;
    // gRPC always runs over HTTP/2 to one host, reusing connections.
    Connect(t, "grpc.example.com", "198.51.100.80", true, false, true);
    static const char* const kMethods[][2] = {{"demo.Inventory", "GetItem"},
                                              {"demo.Inventory", "ListItems"},
                                              {"demo.Orders", "PlaceOrder"},
                                              {"demo.Chat", "Converse"}};
    const auto& call = kMethods[Uniform(0, 3)];
    item.IsGrpc = 1;
    GrpcCallFields& grpc = item.EditGrpc();
    grpc.GrpcService = call[0];
    grpc.GrpcMethod = call[1];
    // Three in ten calls use gzip, which then applies to the messages over 64 bytes.
    const bool gzip = Chance(30);
    grpc.GrpcEncoding = gzip ? "gzip" : "identity";
    grpc.GrpcAcceptEncoding = "gzip";
    const std::string path = "/" + grpc.GrpcService + "/" + grpc.GrpcMethod;
    item.Url = "https://grpc.example.com" + path;
    item.Request.Header = Crlf({"POST " + path + " HTTP/2", "host: grpc.example.com", "content-type: application/grpc",
                                "te: trailers", "grpc-encoding: " + grpc.GrpcEncoding, "grpc-accept-encoding: gzip",
                                "user-agent: grpc-c++/1.62.0"});
    // Takes one raw draw from the generator's stream, not Uniform.
    grpc.RequestMetadataRaw = "authorization: Bearer demo-token\r\nx-request-id: " + std::to_string(random_() % 100000) + "\r\n";

    // Only GetItem is unary; the other methods draw several messages each way.
    const bool streaming = std::string_view(grpc.GrpcMethod) != "GetItem";
    const uint32_t requestCount = streaming ? Uniform(1, 3) : 1;
    const uint32_t responseCount = streaming ? Uniform(1, 4) : 1;
    // Each payload is a 0x0a byte, a length byte capped at 127 and JSON text; the body puts a flag
    // byte and a four-byte big-endian length before each payload, so an uncompressed 100-byte
    // payload takes 105 body bytes.
    auto messages = [&](uint32_t direction, uint32_t count, std::vector<GrpcMessageRecord>& list) {
        std::string body;
        for (uint32_t n = 1; n <= count; ++n) {
            GrpcMessageRecord record;
            record.Direction = direction;
            record.Number = n;
            std::string payload = "\x0a";
            const std::string text = JsonText(PieceSize());
            payload += static_cast<char>(std::min<size_t>(text.size(), 127));
            payload += text;
            record.Compressed = gzip && payload.size() > 64 ? 1 : 0;
            if (record.Compressed) {
                payload = gzip_->Compress(payload);
                record.Encoding = "gzip";
            }
            record.ParseSucceeded = 1;
            record.Size = static_cast<uint32_t>(payload.size());
            record.Payload = payload;
            body += static_cast<char>(record.Compressed);
            for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>((record.Size >> shift) & 0xff);
            body += payload;
            list.push_back(std::move(record));
        }
        return body;
    };
    // Request messages are made before response messages; the order keeps a seed's draws the same.
    const std::string requestBody = messages(0, requestCount, grpc.RequestGrpcMessages.Edit());
    const std::string responseBody = messages(1, responseCount, grpc.ResponseGrpcMessages.Edit());
    grpc.RequestGrpcMessageCount = static_cast<int32_t>(requestCount);
    grpc.ResponseGrpcMessageCount = static_cast<int32_t>(responseCount);
    item.Request.ContentSizeRaw = item.Request.ContentSizeUnzip = static_cast<uint32_t>(requestBody.size());
    item.Response.ContentSizeRaw = item.Response.ContentSizeUnzip = static_cast<uint32_t>(responseBody.size());

    const bool failed = Chance(10);
    // The HTTP status stays 200 when the call fails; the failure is in grpc-status, and the
    // trailers carry the message percent-encoded.
    item.StatusCode = StatusLine(true, 200);
    item.Response.Header = Crlf({item.StatusCode, "content-type: application/grpc", "grpc-encoding: " + grpc.GrpcEncoding});
    grpc.ResponseMetadataRaw = "content-type: application/grpc\r\nserver: demo-grpc\r\n";
    grpc.GrpcStatus = failed ? "5" : "0";
    grpc.GrpcMessage = failed ? "item not found" : "";
    grpc.TrailersRaw = "grpc-status: " + grpc.GrpcStatus + "\r\n" + (failed ? "grpc-message: item%20not%20found\r\n" : "");

    TimingBlock& times = item.Timings;
    times.sendEnd = times.sendStart + Uniform(0, 3);
    times.recvStart = times.sendEnd + Uniform(2, 80);
    times.recvEnd = times.recvStart + Uniform(0, 20);
    SplitBody(item.Request, requestBody, times.sendStart, times.sendEnd);
    SplitBody(item.Response, responseBody, times.recvStart, times.recvEnd);
}

void TrafficGenerator::MakeSse(SourceTransaction& t) {
    SessionItem& item = *t.Item;
    // Half of the streams run over HTTP/2.
    const bool http2 = Chance(50);
    const Host& host = kHosts[Uniform(0, 1)];
    Connect(t, host.Name, host.Address, http2, false, true);
    if (!http2) item.NegotiatedAlpn = "http/1.1";
    const std::string path = "/events/" + std::string(kWords[Uniform(0, 15)]);
    item.Url = std::string("https://") + host.Name + path;
    item.Request.Header = Crlf({"GET " + path + (http2 ? " HTTP/2" : " HTTP/1.1"), Header(http2, "Host", host.Name),
                                Header(http2, "Accept", "text/event-stream"), Header(http2, "Cache-Control", "no-cache")});
    item.StatusCode = StatusLine(http2, 200);
    item.Response.Header = Crlf({item.StatusCode, Header(http2, "Content-Type", "text/event-stream"),
                                 Header(http2, "Cache-Control", "no-cache")});

    TimingBlock& times = item.Timings;
    times.sendEnd = times.sendStart + 1;
    times.recvStart = times.sendEnd + Uniform(4, 60);
    int64_t clock = times.recvStart;
    // Each stream holds 2 to 10 events, numbered from 1.
    const int32_t count = static_cast<int32_t>(Uniform(2, 10));
    uint64_t captured = 0;
    static const char* const kTypes[] = {"message", "update", "progress"};
    for (int32_t n = 1; n <= count; ++n) {
        SseEventRecord event;
        event.Number = n;
        event.StreamId = item.StreamId;
        if (Chance(70)) {
            event.HasEventId = 1;
            event.EventId = "evt-" + std::to_string(n);
        }
        if (Chance(50)) {
            event.HasEventType = 1;
            event.EventType = kTypes[Uniform(0, 2)];
        }
        event.Data = JsonText(PieceSize());
        clock += Uniform(1, 200);
        event.Timing = clock;
        // The events' wire bytes add up to the response sizes below and to the captured byte
        // count.
        captured += SseEventWireBytes(event);
        // The last event id is that of the last event that had one.
        if (event.HasEventId) item.EditSse().SseLastEventId = event.EventId;
        item.EditSse().SseEvents.push_back(std::move(event));
    }
    // The stream ends one unit after its last event.
    times.recvEnd = clock + 1;
    item.IsSse = 1;
    item.EditSse().SseFinalResponseStateReceived = 1;
    item.EditSse().SseSummaryReceived = 1;
    item.EditSse().SseTotalEvents = count;
    item.EditSse().SseFirstEventNumber = 1;
    item.EditSse().SseLastEventNumber = count;
    item.EditSse().SseCapturedBytes = static_cast<int64_t>(captured);
    item.EditSse().SseCompletionReason = 1;
    item.EditSse().SseEndedCleanly = 1;
    item.Response.ContentSizeRaw = item.Response.ContentSizeUnzip = static_cast<uint32_t>(captured);
}

void TrafficGenerator::MakeFailed(SourceTransaction& t) {
    SessionItem& item = *t.Item;
    const Host& host = kHosts[Uniform(0, kHosts.size() - 1)];
    Connect(t, host.Name, host.Address, false, false, false);
    const std::string authority = std::string(host.Name) + ":443";
    // The URL is the label and the authority with no "://", which keeps it apart from connected
    // URLs.
    item.Url = std::string(kFailedConnectionLabel) + ": " + authority;
    item.Request.Header = Crlf({"CONNECT " + authority + " HTTP/1.1", "Host: " + authority});
    // Nothing was sent: the attempt ends when connecting gives up.
    item.Timings.conEnd = item.Timings.conStart + Uniform(1000, 3000);
    // Sending starts and ends at the give-up time; the attempt gets no response head, body or
    // receive times.
    item.Timings.sendStart = item.Timings.sendEnd = item.Timings.conEnd;
}

std::optional<SourceTransaction> TrafficGenerator::Next() {
    // A Count of 0 makes the generator endless.
    if (settings_.Count != 0 && made_ >= settings_.Count) return std::nullopt;
    SourceTransaction t;
    switch (PickKind()) {
        case Kind::Http1: MakeHttp(t, false); break;
        case Kind::Http2: MakeHttp(t, true); break;
        case Kind::WebSocket: MakeWebSocket(t); break;
        case Kind::Grpc: MakeGrpc(t); break;
        case Kind::Sse: MakeSse(t); break;
        case Kind::Failed: MakeFailed(t); break;
    }
    // Notifications are added to every kind, failed attempts included.
    AddNotifications(t);
    ++made_;
    return t;
}

}  // namespace velmora::sim
