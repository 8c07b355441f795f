// The sessions exports over many synthetic sessions with bodies: the XML and
// JSON exports' time, MB/s of file bytes and the peak memory they add beside
// the records (for a tenth of the sessions and for all of them, to show that
// it does not grow with their number), and the body-files and folder-tree
// exports' files per second and MB/s of body bytes. Then the table exports
// of what a sessions grid shows, over the sessions in the grid tests' small
// grid (six exported columns: numbers, method, URL, status): the
// tab-separated text's time and MB/s written (target at least 100 MB/s) and
// the workbook's time, MB/s and added peak memory (target under 5 s), each the
// median of five runs.
//
//   bench_export [sessions = 100000] [folder = $TMPDIR or /tmp]
//
// Each session has a request head of about 300 bytes and a response body of
// 1 to 8 KB (text mostly, some binary); every fourth also a request body.
// They spread over 40 hosts and 3-segment paths. Peak memory is the
// process's VmHWM, reset before each run through /proc/self/clear_refs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tests/grid_host/test_sessions_grid.h"
#include "grid/core/folder_exports.h"
#include "grid/core/grid_table_export.h"
#include "grid/core/session_exports.h"
#include "grid/core/workbook_export.h"
#include "session/http_transaction.h"

#include "process_figures.h"
#include "support/temp_folder.h"

using namespace velmora::session;
using namespace velmora::ui;

namespace {

using bench::CpuSeconds;
using bench::ResetPeak;
using bench::StatusKb;

namespace fs = std::filesystem;

std::string MakeText(std::mt19937& random, size_t size) {
    static const char* words[] = {"alpha ", "beta ", "<div>", "</div>", "{\"key\": ", "\"value\"}, ", "x&y ", "\n"};
    std::string text;
    while (text.size() < size) text += words[random() % std::size(words)];
    text.resize(size);
    return text;
}

std::unique_ptr<HttpTransaction> MakeSession(uint32_t n, std::mt19937& random) {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = n;
    t->ClientId = n;
    t->ProtocolVersion = kProtocolHttp11;
    const std::string url = "https://host" + std::to_string(n % 40) + ".example.com/section" +
                            std::to_string(n % 17) + "/part" + std::to_string(n % 5) + "/item" + std::to_string(n) +
                            (n % 3 ? ".html" : "") + "?q=" + std::to_string(n);
    t->Url = url;
    t->SetUrlDisplayStrings(url);
    t->Method = n % 4 ? "GET" : "POST";
    t->StatusCode = "HTTP/1.1 200 OK";
    t->Timings = {n * 10LL, n * 10LL + 1, n * 10LL + 2, n * 10LL + 3, n * 10LL + 4, n * 10LL + 5, 0, 0};
    t->Request.Header = t->Method + " /item HTTP/1.1\r\nHost: example.com\r\nUser-Agent: bench/1.0\r\n" +
                        "Accept: */*\r\nCookie: session=" + std::to_string(random()) + "\r\n" +
                        (n % 4 ? "" : "Content-Type: application/x-www-form-urlencoded\r\n") + "\r\n";
    if (n % 4 == 0) {
        const std::string body = "field=" + std::to_string(n) + "&other=" + MakeText(random, 400);
        t->Request.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 1);
        t->Request.ContentSizeRaw = static_cast<uint32_t>(body.size());
    }
    const bool binary = n % 10 == 0;
    t->Response.Header = std::string("HTTP/1.1 200 OK\r\nContent-Type: ") +
                         (binary ? "image/png" : "text/html; charset=utf-8") + "\r\n\r\n";
    std::string body = MakeText(random, 1000 + random() % 7000);
    if (binary) {
        for (char& c : body) c = static_cast<char>(random());
    }
    const size_t half = body.size() / 2;
    t->Response.AppendChunk(2, body.data(), static_cast<uint32_t>(half), 2);
    t->Response.AppendChunk(3, body.data() + half, static_cast<uint32_t>(body.size() - half), 3);
    t->Response.ContentSizeRaw = static_cast<uint32_t>(body.size());
    return t;
}

struct Run {
    double wall = 0;
    double cpu = 0;
    long addedPeakKb = -1;  // -1 when the peak could not be reset
};

// Times `phase` and measures the peak memory it adds to what the process holds.
template <typename Phase>
Run Measure(Phase phase) {
    const bool resets = ResetPeak();
    const long baseKb = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    phase();
    Run run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = CpuSeconds() - cpuStart;
    if (resets) run.addedPeakKb = StatusKb("VmHWM") - baseKb;
    return run;
}

// The run of median wall time of kBudgetRuns runs of `phase`, each measured
// as Measure does.
constexpr int kBudgetRuns = 5;
template <typename Phase>
Run MeasureMedian(Phase phase) {
    std::vector<Run> runs;
    for (int i = 0; i < kBudgetRuns; ++i) runs.push_back(Measure(phase));
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
    return runs[runs.size() / 2];
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// A budget of at least `minMBPerSecond` or at most `maxSeconds` is printed
// with "pass"/"short" when given (not 0).
void ReportFileExport(const char* name, size_t sessions, const std::string& path, const Run& run,
                      double minMBPerSecond = 0, double maxSeconds = 0) {
    const double mb = static_cast<double>(fs::file_size(path)) / 1e6;
    std::printf("%-5s %7zu sessions  %8.1f MB  %6.2f s  %6.1f MB/s  (cpu %6.2f s)  added peak %7.1f MB", name,
                sessions, mb, run.wall, mb / run.wall, run.cpu, run.addedPeakKb / 1024.0);
    if (minMBPerSecond > 0)
        std::printf("  median of %d, budget >= %.0f MB/s: %s", kBudgetRuns, minMBPerSecond,
                    mb / run.wall >= minMBPerSecond ? "pass" : "short");
    if (maxSeconds > 0)
        std::printf("  median of %d, budget < %.0f s: %s", kBudgetRuns, maxSeconds,
                    run.wall < maxSeconds ? "pass" : "short");
    std::printf("\n");
}

void ReportFolderExport(const char* name, const std::string& folder, const Run& run, size_t problems) {
    size_t files = 0;
    uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            ++files;
            bytes += entry.file_size();
        }
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("%-12s %7zu files  %8.1f MB  %6.2f s  %8.0f files/s  %6.1f MB/s  (cpu %6.2f s)  problems %zu\n", name,
                files, mb, run.wall, files / run.wall, mb / run.wall, run.cpu, problems);
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    const std::string base = argc > 2 ? argv[2] : testsupport::TempRoot();
    if (count < 10) {
        std::fprintf(stderr, "usage: %s [sessions >= 10] [folder]\n", argv[0]);
        return 2;
    }
    const std::string work = base + "/bench_export_" + std::to_string(getpid());
    fs::create_directories(work);

    std::mt19937 random(5);
    std::vector<std::unique_ptr<HttpTransaction>> owned;
    std::vector<HttpTransaction*> sessions;
    for (long i = 0; i < count; ++i) {
        owned.push_back(MakeSession(static_cast<uint32_t>(i + 1), random));
        sessions.push_back(owned.back().get());
    }
    const CaptureTotals totals{0, 0, 0, 0};
    std::printf("%ld sessions in memory: %.1f MB resident\n", count, StatusKb("VmRSS") / 1024.0);

    std::vector<HttpTransaction*> tenth(sessions.begin(), sessions.begin() + count / 10);
    for (const std::vector<HttpTransaction*>* list : {&tenth, &sessions}) {
        const std::string xml = work + "/sessions.xml";
        ExportProblem failure;
        const Run xmlRun = Measure([&] {
            if (!ExportSessionsToXml(*list, &totals, xml, failure)) Fail("xml: " + failure.reason);
        });
        ReportFileExport("xml", list->size(), xml, xmlRun);
        fs::remove(xml);

        const std::string json = work + "/sessions.json";
        const Run jsonRun = Measure([&] {
            if (!ExportSessionsToJson(*list, &totals, json, failure)) Fail("json: " + failure.reason);
        });
        ReportFileExport("json", list->size(), json, jsonRun);
        fs::remove(json);
    }

    const std::string bodies = work + "/bodies";
    fs::create_directories(bodies);
    std::vector<HttpTransaction*> sorted = sessions;
    std::sort(sorted.begin(), sorted.end(), IsSentEarlier);
    ExportProblems problems;
    const Run bodiesRun = Measure([&] {
        for (HttpTransaction* session : sorted) ExportBodiesToFolder(*session, bodies, problems);
    });
    ReportFolderExport("body files", bodies, bodiesRun, problems.size());
    fs::remove_all(bodies);

    const std::string tree = work + "/tree";
    fs::create_directories(tree);
    problems.clear();
    const Run treeRun = Measure([&] {
        for (HttpTransaction* session : sessions) ExportSessionsToFolders(*session, tree, problems);
    });
    ReportFolderExport("folder tree", tree, treeRun, problems.size());
    fs::remove_all(tree);

    gridhosttest::TestSessionsGrid grid;
    grid.recordCalls = false;
    grid.AddTransactions(&sessions, nullptr, &totals);
    grid.Model().Populate();
    std::vector<const GridRowEntry*> rows;
    for (const HttpTransaction* session : sessions) rows.push_back(grid.GetRowEntry(grid.FindRecord(session->Id)));
    const std::string tsv = work + "/sessions.tsv";
    ExportProblem failure;
    const Run tsvRun = MeasureMedian([&] {
        if (!ExportSessionsToTsv(&grid.Model(), rows, tsv, failure)) Fail("tsv: " + failure.reason);
    });
    ReportFileExport("tsv", rows.size(), tsv, tsvRun, 100);
    fs::remove(tsv);

    const std::string workbook = work + "/sessions.xlsx";
    WorkbookOutcome outcome;
    const Run workbookRun = MeasureMedian([&] {
        if (!WriteSessionsWorkbook(&grid.Model(), rows, workbook, work, outcome)) Fail("xlsx: " + outcome.error);
    });
    ReportFileExport("xlsx", rows.size(), workbook, workbookRun, 0, 5);
    fs::remove_all(work);
    return 0;
}
