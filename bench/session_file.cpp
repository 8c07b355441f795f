// Saving and loading a large session file: MB/s of file bytes in each
// direction and the peak memory of each phase beside the file size.
//
//   bench_session_file [sessions = 100000] [folder = $TMPDIR or /tmp]
//
// The sessions have heads of about 1 KB each and bodies of about 10 KB;
// most bodies are text, some binary, and a few records are gRPC calls or
// WebSocket connections. Peak memory is the process's VmHWM, reset before
// each phase through /proc/self/clear_refs. The first load of 100,000
// sessions into fresh heap is to reach 300 MB/s with its peak at most 1.1 x
// the file. Processor time is that of every thread of the process, with the
// system's share and the page faults beside it (on a first load, most of
// the processor time goes to fresh pages).
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formats/session_file.h"
#include "process_figures.h"
#include "support/temp_folder.h"

using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

using bench::CpuSeconds;
using bench::ResetPeak;
using bench::StatusKb;

constexpr size_t kPoolBytes = 1 << 20;

struct Pools {
    std::string text;    // words and line ends, some with CR
    std::string binary;  // random bytes
};

Pools MakePools() {
    static const char* words[] = {"alpha", "beta", "gamma", "delta", "request", "<div>", "</div>", "{\"key\":",
                                  "\"value\"}", "[1,2,3]", "path/to/file", "C:\\temp", "x&y", "a]]b", "100%"};
    std::mt19937 random(7);
    Pools pools;
    pools.text.reserve(kPoolBytes + 64);
    while (pools.text.size() < kPoolBytes) {
        pools.text += words[random() % std::size(words)];
        const unsigned r = random() % 16;
        pools.text += r == 0 ? "\r\n" : r == 1 ? "\n" : " ";
    }
    pools.binary.resize(kPoolBytes);
    for (char& c : pools.binary) c = static_cast<char>(random());
    return pools;
}

std::string Slice(const std::string& pool, std::mt19937& random, size_t length) {
    const size_t at = random() % (pool.size() - length);
    return pool.substr(at, length);
}

std::string MakeHead(const char* firstLine, std::mt19937& random, size_t approx) {
    std::string head = firstLine;
    int n = 0;
    while (head.size() < approx) {
        head += "\r\nX-Header-" + std::to_string(n++) + ": value-" + std::to_string(random() % 100000) +
                "; path=/some/where/deeper/than/usual; token=" + std::to_string(random());
    }
    return head;
}

void AddBody(MessagePart& part, const std::string& pool, std::mt19937& random, size_t total, int chunks,
             int64_t time) {
    for (int i = 0; i < chunks; ++i) {
        const std::string bytes = Slice(pool, random, total / chunks);
        part.AppendChunk(i + 1, bytes.data(), static_cast<uint32_t>(bytes.size()), time + i);
    }
}

SessionItem* MakeSession(uint32_t n, const Pools& pools, std::mt19937& random) {
    auto* s = new SessionItem;
    s->Id = n;
    s->ClientId = n;
    s->ConnectionId = n / 4;
    s->ProcessId = 1000 + n % 50;
    s->User = "DOMAIN\\user";
    s->App = "browser x64";
    s->IpAddr = "192.0.2." + std::to_string(n % 250);
    s->Url = "https://www.example.com/path/" + std::to_string(n) + "?query=value&other=%20x";
    s->StatusCode = "HTTP/1.1 200 OK";
    s->ProtocolVersion = kProtocolHttp11;
    s->Timings = {n * 10LL, n * 10LL + 1, n * 10LL + 2, n * 10LL + 3, n * 10LL + 4, n * 10LL + 5, 0, 0};
    s->Request.Header = MakeHead("GET /path HTTP/1.1", random, 1000);
    s->Response.Header = MakeHead("HTTP/1.1 200 OK", random, 1000);

    const unsigned kind = n % 100;
    if (kind < 2) {  // gRPC call
        s->ProtocolVersion = kProtocolHttp2;
        s->StreamId = 1 + 2 * (n % 100);
        s->IsGrpc = 1;
        s->EditGrpc().GrpcService = "bench.Service";
        s->EditGrpc().GrpcMethod = "Call";
        s->EditGrpc().RequestMetadataRaw = "x-meta: 1\r\nx-other: 2";
        s->EditGrpc().TrailersRaw = "grpc-status: 0";
        for (uint32_t m = 1; m <= 2; ++m) {
            for (uint32_t direction = 0; direction <= 1; ++direction) {
                const std::string payload = Slice(pools.binary, random, 2500);
                s->FindOrAddGrpcMessage(direction, m)->WritePayload(0, payload.data(), 2500, 2500);
            }
        }
    } else if (kind < 4) {  // WebSocket connection
        s->IsWebsocket = 1;
        for (int f = 0; f < 10; ++f) {
            MessagePart& part = f % 2 ? s->Response : s->Request;
            const std::string payload = Slice(pools.text, random, 1000);
            part.AppendWebSocketFrame(f, 1, 1, 0, f % 2 ? 0 : 1, 0, payload.data(), 1000, f, 1006);
        }
    } else if (kind < 14) {  // binary body
        AddBody(s->Response, pools.binary, random, 10000, 2, 5);
    } else {  // text body
        AddBody(s->Response, pools.text, random, 10000, 3, 5);
    }
    return s;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process's system time and page faults so far.
struct KernelShare {
    double system = 0;
    long faults = 0;
};

KernelShare ReadKernelShare() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6,
            usage.ru_minflt + usage.ru_majflt};
}

// Wall and CPU time of one run of `phase` (all threads), and the kernel's
// share of it.
struct Timing {
    double wall = 0;
    double cpu = 0;
    double system = 0;
    long faults = 0;
};

template <typename Phase>
Timing Time(Phase phase) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const KernelShare kernelStart = ReadKernelShare();
    phase();
    const KernelShare kernelEnd = ReadKernelShare();
    return {Seconds(start), CpuSeconds() - cpuStart, kernelEnd.system - kernelStart.system,
            kernelEnd.faults - kernelStart.faults};
}

void PrintSpeed(const char* name, double fileMb, Timing timing) {
    std::printf("%-20s%6.2f s  %6.1f MB/s   (cpu %6.2f s = %6.1f MB/s; system %5.2f s, %ld page faults)\n", name,
                timing.wall, fileMb / timing.wall, timing.cpu, fileMb / timing.cpu, timing.system, timing.faults);
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    const std::string folder = argc > 2 ? argv[2] : testsupport::TempRoot();
    if (count <= 0) {
        std::fprintf(stderr, "usage: %s [sessions] [folder]\n", argv[0]);
        return 2;
    }
    const std::string path = folder + "/bench_session_file_" + std::to_string(getpid()) + ".xml";

    const Pools pools = MakePools();
    std::mt19937 random(11);
    std::vector<SessionItem*> items;
    items.reserve(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) items.push_back(MakeSession(static_cast<uint32_t>(i + 1), pools, random));

    // Save: the first run measures the peak, the second runs in memory the
    // first has already touched.
    const long recordsKb = StatusKb("VmRSS");
    const bool peakResets = ResetPeak();
    std::string error;
    const Timing saveCold = Time([&] {
        if (!SaveSessionFile(items, path, &error)) Fail("save");
    });
    const long savePeakKb = StatusKb("VmHWM");
    const Timing saveWarm = Time([&] {
        if (!SaveSessionFile(items, path, &error)) Fail("save");
    });
    struct stat st{};
    stat(path.c_str(), &st);
    const double fileMb = static_cast<double>(st.st_size) / 1e6;
    const double fileKb = static_cast<double>(st.st_size) / 1024.0;

    ClearSessionItems(items);
    items.shrink_to_fit();
    malloc_trim(0);
    ReturnFreedBodyBytes();  // the first load takes fresh memory

    // Load, likewise twice. The body heap keeps the regions freed with the
    // first load's records (up to 1500 MiB), and malloc its share, so the
    // second load starts in memory already touched.
    const long beforeLoadKb = StatusKb("VmRSS");
    ResetPeak();
    std::vector<SessionItem*> loaded;
    const Timing loadCold = Time([&] {
        if (!LoadSessionFile(loaded, path)) Fail("load");
    });
    const long loadPeakKb = StatusKb("VmHWM");
    const size_t loadedCount = loaded.size();
    ClearSessionItems(loaded);
    const Timing loadWarm = Time([&] {
        if (!LoadSessionFile(loaded, path)) Fail("load");
    });
    ClearSessionItems(loaded);
    unlink(path.c_str());

    auto mb = [](long kb) { return static_cast<double>(kb) * 1024.0 / 1e6; };
    std::printf("sessions            %zu saved, %zu loaded\n", static_cast<size_t>(count), loadedCount);
    std::printf("file size           %.1f MB (%ld bytes); MB = 10^6 bytes\n", fileMb, static_cast<long>(st.st_size));
    PrintSpeed("save", fileMb, saveCold);
    PrintSpeed("save again", fileMb, saveWarm);
    PrintSpeed("load", fileMb, loadCold);
    PrintSpeed("load again", fileMb, loadWarm);
    std::printf("save peak (VmHWM)   %.1f MB = %.2f x file (records %.1f MB before the save%s)\n", mb(savePeakKb),
                savePeakKb / fileKb, mb(recordsKb), peakResets ? "" : "; peak reset unavailable");
    std::printf("load peak (VmHWM)   %.1f MB = %.2f x file (process %.1f MB before the load)\n", mb(loadPeakKb),
                loadPeakKb / fileKb, mb(beforeLoadKb));
    std::printf("targets             150 MB/s each way; peak < 2.5 x file size in each phase\n");
    const double firstLoadRate = loadCold.wall > 0 ? fileMb / loadCold.wall : 0;
    std::printf("first load          %.1f MB/s (budget 300) %s; peak %.2f x file (budget 1.10) %s\n",
                firstLoadRate, firstLoadRate >= 300 ? "pass" : "short", loadPeakKb / fileKb,
                loadPeakKb <= 1.1 * fileKb ? "pass" : "short");

    // A file whose one attribute never ends: refused in one read, holding
    // little more than the file.
    const size_t hostileBytes = static_cast<size_t>(st.st_size) > (64u << 20) ? static_cast<size_t>(st.st_size)
                                                                                : (64u << 20);
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) Fail("write the hostile file");
        const std::string start = "<VelmoraSession Version=\"3\">\n<Http Url=\"";
        std::fwrite(start.data(), 1, start.size(), out);
        const std::string run(1 << 20, 'u');
        for (size_t written = start.size(); written < hostileBytes; written += run.size())
            std::fwrite(run.data(), 1, std::min(run.size(), hostileBytes - written), out);
        std::fclose(out);
    }
    malloc_trim(0);
    const long beforeHostileKb = StatusKb("VmRSS");
    ResetPeak();
    std::string why;
    bool refused = false;
    const Timing hostile = Time([&] { refused = !LoadSessionFile(loaded, path, &why); });
    const long hostilePeakKb = StatusKb("VmHWM") - beforeHostileKb;
    unlink(path.c_str());
    const double hostileKb = static_cast<double>(hostileBytes) / 1024.0;
    std::printf("never-ending attribute %.1f MB: refused %s in %.2f s, peak above the process %.1f MB = %.2f x file "
                "(budget 1.20 x, one read) %s\n",
                static_cast<double>(hostileBytes) / 1e6, refused ? "yes" : "NO", hostile.wall, mb(hostilePeakKb),
                hostilePeakKb / hostileKb, refused && hostilePeakKb <= 1.2 * hostileKb ? "pass" : "short");
    std::printf("                    %s\n", why.c_str());
    return 0;
}
