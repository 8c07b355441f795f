// Importing engine log folders into a sink that only counts: transactions
// per second (medians of five runs; budget at least 20,000 a second for small
// bodies) and MB/s of file bytes read, from a warm cache (each folder is
// imported once untimed first), with the processor time and the share of the
// time the pre-pass (listing and the earliest outbound start) takes.
//
//   bench_log_import [small = 20000] [large = 1000] [folder = $TMPDIR or /tmp] [threads]
//
// "threads" is how many threads read ahead of the delivery (and beside the
// listing); by default LogImportReadingThreads(), 0 for the calling thread
// alone.
//
// "small" transactions have heads of about 300 bytes and bodies of 1 to
// 2 KB; "large" ones a 1 MiB response body each. The folders are spread
// over date, hour and numeric folders of 1,000 transactions each, and
// removed afterwards.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "budget_steps.h"
#include "formats/log_folder.h"
#include "link/http_reader_events.h"
#include "shell/core/log_folder_import.h"
#include "support/temp_folder.h"
#include "widgets/core/modal_seam.h"

using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::ui;

namespace {

class CountingSink : public HttpReaderEvents {
public:
    uint64_t transactions = 0;
    uint64_t bodyBytes = 0;

    void OnTransactionFiltered(uint32_t, uint32_t) override {}
    void OnTransactionModified(uint32_t) override {}
    void OnConnectionInfo(const ConnectionInfoRecord&) override {}
    void OnRequestHeaders(const RequestHeadersRecord&) override { ++transactions; }
    bool OnRequestContent(const BodyChunkRecord& chunk) override {
        bodyBytes += chunk.Length;
        return true;
    }
    void OnResponseHeaders(const ResponseHeadersRecord&) override {}
    bool OnResponseContent(const BodyChunkRecord& chunk) override {
        bodyBytes += chunk.Length;
        return true;
    }
    void OnGrpcMessage(const GrpcMessageChunkRecord&) override {}
    void OnWebSocketFrame(const WebSocketFrameChunkRecord&) override {}
    void OnSseEventChunk(const SseEventChunkRecord&) override {}
    void OnSseSummary(const SseSummaryRecord&) override {}
    void OnSseFinalResponseState(const SseFinalStateRecord&) override {}
};

void Write(const std::string& path, const std::string& content) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

// Writes `count` transactions below `root` and gives the bytes written.
uint64_t Generate(const std::string& root, size_t count, size_t responseBodyBytes) {
    uint64_t bytes = 0;
    const std::string responseBody(responseBodyBytes, 'r');
    for (size_t i = 0; i < count; ++i) {
        const size_t folder = i / 1000;
        const std::string dir = root + "/" + std::to_string(1 + folder / 240 % 28) + "-3-2024/" +
                                std::to_string(1 + folder / 10 % 12) + " PM/" + std::to_string(folder % 10);
        if (i % 1000 == 0) std::filesystem::create_directories(dir);
        const std::string prefix = dir + "/";
        const uint32_t number = static_cast<uint32_t>(i + 1);
        const std::string details = "Url: https://host" + std::to_string(i % 50) + ".example/path/" +
                                    std::to_string(i) + "\nStatus: HTTP/1.1 200 OK\nUser: bench\nApp: client x64\n"
                                    "IpAddr: 10.0.0.1\nIsClient: 1\nConnectionId: " + std::to_string(i) +
                                    "\nTimings: 1:2:" + std::to_string(1000 + i) + ":3:4:5\n";
        const std::string requestHead = "POST /path HTTP/1.1\r\nHost: host.example\r\nUser-Agent: bench/1.0\r\n"
                                        "Accept: */*\r\nContent-Type: application/json\r\n\r\n";
        const std::string requestBody(1000 + i % 1000, 'q');
        const std::string responseHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nServer: bench\r\n\r\n";
        Write(TransactionFilePath(prefix, number, kDetailsFileSuffix), details);
        Write(TransactionFilePath(prefix, number, kRequestHeaderFileSuffix), requestHead);
        Write(TransactionFilePath(prefix, number, kRequestContentFileSuffix), requestBody);
        Write(TransactionFilePath(prefix, number, kResponseHeaderFileSuffix), responseHead);
        const std::string& body = responseBodyBytes ? responseBody : requestBody;
        Write(TransactionFilePath(prefix, number, kResponseContentFileSuffix), body);
        bytes += details.size() + requestHead.size() + requestBody.size() + responseHead.size() + body.size();
    }
    return bytes;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Imports the folder kBudgetRepeats times after an untimed run that warms
// the cache; prints the medians: wall time, the process's processor time
// (user and system: the import is mostly system calls), the pre-pass's
// share, and the transactions a second against the budget when given.
void Run(const char* name, const std::string& root, size_t count, size_t responseBodyBytes, double budgetPerSecond,
         unsigned threads) {
    std::filesystem::remove_all(root);
    const uint64_t fileBytes = Generate(root, count, responseBodyBytes);
    UnattendedModalPresenter presenter;
    {  // warms the cache
        CountingSink sink;
        LogFolderImporter importer(sink, presenter);
        importer.SetReadingThreads(threads);
        importer.ImportLogFolder(ListLogFolder(root, threads));
    }
    std::vector<double> totals, cpus, prePasses;
    uint64_t imported = 0;
    bool ok = true;
    for (int run = 0; run < bench::kBudgetRepeats; ++run) {
        CountingSink sink;
        const double cpuStart = bench::ProcessCpuMs();
        const auto start = std::chrono::steady_clock::now();
        const LogFolderListing listing = ListLogFolder(root, threads);
        const auto listed = std::chrono::steady_clock::now();
        LogFolderImporter importer(sink, presenter);
        importer.SetReadingThreads(threads);
        ok = importer.ImportLogFolder(listing) && ok;
        const auto end = std::chrono::steady_clock::now();
        cpus.push_back((bench::ProcessCpuMs() - cpuStart) / 1e3);
        totals.push_back(Seconds(end - start));
        prePasses.push_back(Seconds(listed - start));
        imported = sink.transactions;
    }
    const double total = bench::MedianOf(totals);
    const double perSecond = imported / total;
    std::printf("%s: %zu transactions, %.1f MB of files, imported %llu (%s)\n", name, count, fileBytes / 1e6,
                static_cast<unsigned long long>(imported), ok ? "ok" : "FAILED");
    std::printf("  median of %d: %.0f transactions/s", bench::kBudgetRepeats, perSecond);
    if (budgetPerSecond > 0)
        std::printf(" (budget >= %.0f: %s)", budgetPerSecond, perSecond >= budgetPerSecond ? "pass" : "short");
    std::printf(", %.1f MB/s read, %.3f s in all (cpu %.3f s), pre-pass %.3f s (%.0f%%)\n", fileBytes / 1e6 / total,
                total, bench::MedianOf(cpus), bench::MedianOf(prePasses), 100.0 * bench::MedianOf(prePasses) / total);
    std::filesystem::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t small = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20000;
    const size_t large = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000;
    const std::string folder = argc > 3 ? argv[3] : testsupport::TempRoot();
    const unsigned threads = argc > 4 ? unsigned(std::strtoul(argv[4], nullptr, 10)) : LogImportReadingThreads();
    const std::string root = folder + "/velmora-log-import-" + std::to_string(getpid());
    std::printf("load average %s, %u reading threads\n", bench::LoadAverageText().c_str(), threads);
    Run("small bodies", root, small, 0, 20000, threads);
    Run("1 MiB response bodies", root, large, 1 << 20, 0, threads);
    return 0;
}
