// The stream-messages pane's core work on a busy WebSocket connection:
//   - a connection receiving 100,000 frames of mixed sizes at 10,000 a second,
//     both sides, its view extended as a 150 ms refresh sees them (1,500
//     frames an update): each update's time against the items already listed;
//   - a full rebuild of the view at 100,000 frames;
//   - the heap bytes per listed item;
//   - the selection of one 8 MiB compressed frame: decoded, its texts and rows
//     made (a JSON message, which is formatted, and a plain text one);
//   - Server-Sent Events of about 1 KB each (a third JSON, a third text, a
//     third binary): a full build of the view at 10,000 and 100,000 events,
//     and a 150 ms refresh that finds 100 new events after 100,000, built
//     with the help of the shown view; the heap bytes per item;
//   - a gRPC call of 10,000 messages of the same mix: a full build, and a
//     refresh that finds 100 new response messages.
//
//   bench_stream_pane [runs = 3]
//
// Times are printed as wall and as this thread's CPU milliseconds (the
// machine may be shared, which stretches wall time); the rebuild and the
// 8 MiB decode print the run of least CPU time of `runs`. Targets: an update under
// 2 ms per 1,000 new frames whatever the view's size, a rebuild under 300 ms,
// the 8 MiB frame's details under 200 ms; a full SSE build of 10,000 events
// under 300 ms, the refresh at 100,000 events under 16 ms.
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "platform/bulk_memory.h"
#include "session/http_transaction.h"
#include "session/permessage_deflate.h"
#include "views/core/grpc_stream.h"
#include "views/core/sse_stream.h"
#include "views/core/websocket_details.h"
#include "views/core/websocket_stream.h"

using namespace velmora::ui;
using namespace velmora::session;

namespace {

constexpr int kFrames = 100000;
constexpr int kFramesPerRefresh = 1500;  // 150 ms at 10,000 frames a second
constexpr double kUpdateBudgetPer1000Ms = 2;
const std::string kDeflateHead =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Extensions: permessage-deflate\r\n\r\n";

double Millis(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long ThreadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct Took {
    double wall = 0;  // ms
    double cpu = 0;   // ms of this thread's CPU time
    long faults = 0;  // page faults
};

template <typename F>
Took TimeMs(F&& f) {
    const double cpu = ThreadCpuMs();
    const long faults = ThreadFaults();
    const auto start = std::chrono::steady_clock::now();
    f();
    return {Millis(std::chrono::steady_clock::now() - start), ThreadCpuMs() - cpu, ThreadFaults() - faults};
}

Took Fastest(const Took& a, const Took& b) { return a.cpu <= b.cpu ? a : b; }

// JSON-looking text of `length` bytes.
std::string JsonText(size_t length, std::mt19937& random) {
    std::string text = "{\"items\":[";
    while (text.size() + 80 < length) {
        text += "{\"id\":" + std::to_string(random() % 100000) + ",\"name\":\"item " +
                std::to_string(random() % 977) + "\",\"tags\":[\"a\",\"b\"],\"value\":1.5},";
    }
    text.back() = ']';
    text += '}';
    return text;
}

struct FrameShape {
    int32_t opCode;
    std::string payload;
};

// Mixed sizes: most frames short JSON, some of a few kilobytes, a few binary,
// a few of tens of kilobytes.
std::vector<FrameShape> MakeShapes(std::mt19937& random) {
    std::vector<FrameShape> shapes;
    for (int i = 0; i < 64; ++i) {
        const unsigned pick = random() % 100;
        if (pick < 80) {
            shapes.push_back({kWebSocketTextOpCode, JsonText(16 + random() % 240, random)});
        } else if (pick < 95) {
            shapes.push_back({kWebSocketTextOpCode, JsonText(1024 + random() % 3072, random)});
        } else if (pick < 98) {
            std::string bytes(256 + random() % 768, '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            shapes.push_back({kWebSocketBinaryOpCode, std::move(bytes)});
        } else {
            shapes.push_back({kWebSocketTextOpCode, JsonText(16384 + random() % 16384, random)});
        }
    }
    return shapes;
}

void AddFrames(HttpTransaction& t, const std::vector<FrameShape>& shapes, int first, int count,
               std::mt19937& random) {
    for (int n = first; n < first + count; ++n) {
        const FrameShape& shape = shapes[random() % shapes.size()];
        MessagePart& part = random() % 10 < 3 ? t.Request : t.Response;
        // 10,000 frames a second: ten frames a millisecond.
        part.AppendWebSocketFrame(n + 1, shape.opCode, 1, 0, 0, 0, shape.payload.data(),
                                  static_cast<uint32_t>(shape.payload.size()), 1'700'000'000'000 + n / 10, 0);
    }
}

// The heap's bytes in use with the bulk memory mapped beside it.
size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd + velmora::platform::MappedBulkBytes(); }

void BenchListUpdates(int runs) {
    std::mt19937 random(7);
    const std::vector<FrameShape> shapes = MakeShapes(random);
    HttpTransaction t;
    t.Response.Header = kDeflateHead;
    t.Timings.sendStart = 1'700'000'000'000;
    StreamView view = BuildWebSocketStreamView(&t);

    std::printf("updates (%d frames each, as a 150 ms refresh at 10,000 frames/s sees them):\n", kFramesPerRefresh);
    std::printf("%10s %6s %10s %10s %16s %8s\n", "items", "new", "wall ms", "cpu ms", "cpu ms/1000 new", "faults");
    double worstPer1000 = 0;
    double worstWallPer1000 = 0;
    Took total;
    for (int first = 0; first < kFrames; first += kFramesPerRefresh) {
        const int count = std::min(kFramesPerRefresh, kFrames - first);
        AddFrames(t, shapes, first, count, random);
        const size_t before = view.Items.size();
        StreamUpdate result = StreamUpdate::Unchanged;
        const Took took = TimeMs([&] { result = UpdateWebSocketStreamView(&t, view); });
        if (result != StreamUpdate::Appended) {
            std::fprintf(stderr, "update %d did not append\n", first);
            std::exit(1);
        }
        const double per1000 = took.cpu * 1000.0 / count;
        worstPer1000 = std::max(worstPer1000, per1000);
        worstWallPer1000 = std::max(worstWallPer1000, took.wall * 1000.0 / count);
        total.wall += took.wall;
        total.cpu += took.cpu;
        std::printf("%10zu %6zu %10.3f %10.3f %16.3f %8ld\n", before, view.Items.size() - before, took.wall,
                    took.cpu, per1000, took.faults);
    }
    std::printf("updates: %zu items, %.1f ms wall / %.1f ms cpu in all; worst per 1,000 new frames %.3f ms cpu, "
                "%.3f ms wall; budget %.0f ms cpu %s\n",
                view.Items.size(), total.wall, total.cpu, worstPer1000, worstWallPer1000, kUpdateBudgetPer1000Ms,
                worstPer1000 < kUpdateBudgetPer1000Ms ? "pass" : "short");

    Took best{1e300, 1e300};
    for (int run = 0; run < runs; ++run) {
        StreamView rebuilt;
        best = Fastest(best, TimeMs([&] { rebuilt = BuildWebSocketStreamView(&t); }));
        if (rebuilt.Items.size() != view.Items.size()) std::exit(1);
    }
    std::printf("rebuild at %zu frames: %.1f ms wall, %.1f ms cpu\n", view.Items.size(), best.wall, best.cpu);

    const size_t heapBefore = HeapInUse();
    StreamView measured = BuildWebSocketStreamView(&t);
    const size_t heapAfter = HeapInUse();
    std::printf("heap per item: %.0f bytes (sizeof StreamDisplayItem %zu)\n",
                static_cast<double>(heapAfter - heapBefore) / measured.Items.size(), sizeof(StreamDisplayItem));
}

// Raw deflate with a sync flush, its 00 00 FF FF tail removed: one
// permessage-deflate message.
std::string Deflate(const std::string& message) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(message.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(message.data()));
    stream.avail_in = static_cast<uInt>(message.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_SYNC_FLUSH);
    out.resize(out.size() - stream.avail_out - 4);
    deflateEnd(&stream);
    return out;
}

void BenchLargeFrame(const char* name, const std::string& message, int runs) {
    const std::string deflated = Deflate(message);
    Took best{1e300, 1e300};
    for (int run = 0; run < runs; ++run) {
        HttpTransaction t;
        t.Response.Header = kDeflateHead;
        t.Response.AppendWebSocketFrame(1, kWebSocketTextOpCode, 1, 1, 0, 0, deflated.data(),
                                        static_cast<uint32_t>(deflated.size()), 1, 0);
        StreamView view = BuildWebSocketStreamView(&t);
        bool decoded = false;
        best = Fastest(best, TimeMs([&] { decoded = DecodeWebSocketMessage(&t, view.Items[0]); }));
        if (!decoded || view.Items[0].Details->Payload.Raw.size() != message.size()) {
            std::fprintf(stderr, "the %s frame was not decoded\n", name);
            std::exit(1);
        }
    }
    std::printf("8 MiB compressed %s frame (%zu bytes on the wire): decoded with its details in %.1f ms wall, "
                "%.1f ms cpu\n",
                name, deflated.size(), best.wall, best.cpu);
}

// About 1 KB of data: a JSON object, words with line breaks, or random
// bytes, by turn of the random number.
std::string MixedPayload(std::mt19937& random) {
    const size_t length = 768 + random() % 512;
    switch (random() % 3) {
    case 0:
        return JsonText(length, random);
    case 1: {
        static const char* const kWords[] = {"event ", "stream ", "update ", "price ", "tick\n"};
        std::string text;
        while (text.size() < length) text += kWords[random() % 5];
        return text;
    }
    default: {
        std::string bytes(length, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        return bytes;
    }
    }
}

void AddSseEvents(HttpTransaction& t, int count, std::mt19937& random) {
    for (int i = 0; i < count; ++i) {
        SseEventRecord event;
        event.Number = static_cast<int32_t>(t.Sse().SseEvents.size()) + 1;
        event.Data = MixedPayload(random);
        event.Timing = 1'700'000'000'000 + event.Number;
        if (random() % 4 == 0) {
            event.HasEventType = 1;
            event.EventType = "update";
        }
        t.AddSseEvent(std::move(event));
    }
}

void AddGrpcMessage(HttpTransaction& t, bool request, std::mt19937& random) {
    std::vector<GrpcMessageRecord>& list = (request ? t.EditGrpc().RequestGrpcMessages : t.EditGrpc().ResponseGrpcMessages).Edit();
    GrpcMessageRecord message;
    message.Direction = request ? 0 : 1;
    message.Number = static_cast<uint32_t>(list.size()) + 1;
    message.Payload = MixedPayload(random);
    message.Size = static_cast<uint32_t>(message.Payload.size());
    message.ParseSucceeded = 1;
    list.push_back(std::move(message));
}

// The best of `runs` full builds of `build`, and the heap it holds per item.
template <typename Build>
void PrintFullBuild(const char* what, int runs, Build&& build) {
    Took best{1e300, 1e300};
    size_t items = 0;
    for (int run = 0; run < runs; ++run) {
        StreamView view;
        best = Fastest(best, TimeMs([&] { view = build(); }));
        items = view.Items.size();
    }
    const size_t heapBefore = HeapInUse();
    const StreamView measured = build();
    const double perItem = static_cast<double>(HeapInUse() - heapBefore) / std::max<size_t>(measured.Items.size(), 1);
    std::printf("%s: full build of %zu items %.1f ms wall, %.1f ms cpu; heap per item %.0f bytes\n", what, items,
                best.wall, best.cpu, perItem);
}

// Refreshes that each find `added` new records, built with the help of the
// shown view; prints the median, the slowest and the fastest, the median
// against `budget` (ms of wall time).
template <typename Add, typename Rebuild>
void PrintRefreshes(const char* what, StreamView shown, int added, int runs, double budget, Add&& add,
                    Rebuild&& rebuild) {
    std::vector<Took> times;
    for (int run = 0; run < std::max(runs, 11); ++run) {
        add(added);
        const size_t before = shown.Items.size();
        StreamView next;
        const Took took = TimeMs([&] { next = rebuild(std::move(shown)); });
        if (next.Items.size() != before + static_cast<size_t>(added)) {
            std::fprintf(stderr, "%s: the refresh did not list the new records\n", what);
            std::exit(1);
        }
        shown = std::move(next);
        times.push_back(took);
    }
    std::sort(times.begin(), times.end(), [](const Took& a, const Took& b) { return a.wall < b.wall; });
    const Took median = times[times.size() / 2];
    std::printf("%s: refresh adding %d to %zu items (%zu runs): median %.2f ms wall, %.2f ms cpu; slowest %.2f ms wall; "
                "fastest %.2f ms wall; budget %.0f ms %s\n",
                what, added, shown.Items.size() - added, times.size(), median.wall, median.cpu, times.back().wall,
                times.front().wall, budget, median.wall <= budget ? "pass" : "short");
}

void BenchSse(int runs) {
    std::mt19937 random(23);
    HttpTransaction t;
    t.IsSse = 1;
    t.Timings.sendStart = 1'700'000'000'000;
    AddSseEvents(t, 10'000, random);
    PrintFullBuild("SSE 10,000 events", runs, [&] { return BuildSseStreamView(&t); });
    AddSseEvents(t, 90'000, random);
    PrintFullBuild("SSE 100,000 events", runs, [&] { return BuildSseStreamView(&t); });
    PrintRefreshes(
        "SSE", BuildSseStreamView(&t), 100, runs, 16, [&](int count) { AddSseEvents(t, count, random); },
        [&](StreamView&& shown) { return BuildSseStreamView(&t, std::move(shown)); });
}

void BenchGrpc(int runs) {
    std::mt19937 random(29);
    HttpTransaction t;
    t.IsGrpc = 1;
    t.EditGrpc().GrpcService = "bench.Feed";
    t.EditGrpc().GrpcMethod = "Subscribe";
    t.Timings.sendStart = 1'700'000'000'000;
    t.Timings.recvStart = 1'700'000'000'050;
    t.EditGrpc().ResponseMetadataRaw = "content-type: application/grpc\r\nTrailer: grpc-status\r\n";
    for (int i = 0; i < 10'000; ++i) AddGrpcMessage(t, random() % 4 == 0, random);
    PrintFullBuild("gRPC 10,000 messages", runs, [&] { return BuildGrpcStreamView(&t); });
    PrintRefreshes(
        "gRPC", BuildGrpcStreamView(&t), 100, runs, 16,
        [&](int count) {
            for (int i = 0; i < count; ++i) AddGrpcMessage(t, false, random);
        },
        [&](StreamView&& shown) { return BuildGrpcStreamView(&t, std::move(shown)); });
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    BenchSse(runs);
    BenchGrpc(runs);
    BenchListUpdates(runs);

    std::mt19937 random(11);
    const size_t size = kMaxDecodedMessageBytes - 1024;
    std::string json = JsonText(size, random);
    BenchLargeFrame("JSON", json, runs);
    std::string plain(size, ' ');
    static const char* const kWords[] = {"frame ", "socket ", "message ", "window ", "stream\n"};
    for (size_t i = 0; i < size;) {
        const char* word = kWords[random() % 5];
        for (const char* c = word; *c && i < size; ++c) plain[i++] = *c;
    }
    BenchLargeFrame("plain text", plain, runs);
    return 0;
}
