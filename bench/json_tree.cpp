// The content views' costs on the largest bodies they take: a 2 MiB JSON
// document (about 100,000 nodes of mixed nesting) through BuildJsonTree and
// TryFormatJson, a 2 MiB XML document of 100,000 elements through
// BuildXmlTreeFromText (and for comparison through tinyxml2 and
// BuildXmlTree), an 8 MiB payload (the largest decoded WebSocket message)
// through TryFormatJson, and 10,000 payloads of one kilobyte through
// TryFormatJson and MakePreviewText.
//
//   bench_json_tree [runs = 5] [keep-heap]
//
// Each phase runs `runs` times; the median wall time, its CPU time and its
// page faults are printed (the machine may be shared). Peak memory is the
// process's VmHWM, reset before each phase's first run through
// /proc/self/clear_refs. By default the allocator hands freed memory back to
// the system, so every run faults its pages in afresh, as a view that loads
// one large body does; with "keep-heap" it keeps it, which shows the cost of
// the work itself where page faults are expensive (virtual machines).
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "process_figures.h"
#include "tree_documents.h"
#include "views/core/content_tree.h"
#include "views/core/json_text.h"
#include "views/core/stream_text.h"

using namespace velmora::ui;

using bench::ResetPeak;
using bench::StatusKb;
using bench::MakeJson;
using bench::MakeXml;

namespace {

constexpr size_t kMiB = 1024 * 1024;

struct Usage {
    double cpu = 0;    // user and system seconds
    long faults = 0;   // minor and major page faults
};

Usage ProcessUsage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt + usage.ru_majflt};
}

size_t CountNodes(const TreeNode& node) {
    size_t count = 1;
    for (const auto& child : node.Children) count += CountNodes(*child);
    return count;
}

struct Figures {
    double wall = 1e9;  // median run, seconds
    double cpu = 0;     // CPU seconds of that run
    long faults = 0;    // page faults of that run
    long peakKb = 0;    // VmHWM after the first run
};

Figures Measure(int runs, const std::function<void()>& phase) {
    struct Run {
        double wall;
        Usage used;
    };
    std::vector<Run> done;
    Figures figures;
    const bool reset = ResetPeak();
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const Usage before = ProcessUsage();
        phase();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Usage after = ProcessUsage();
        done.push_back({wall, {after.cpu - before.cpu, after.faults - before.faults}});
        if (run == 0) figures.peakKb = reset ? StatusKb("VmHWM") : -1;
    }
    // The median run by wall time.
    std::sort(done.begin(), done.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
    const Run& median = done[done.size() / 2];
    figures.wall = median.wall;
    figures.cpu = median.used.cpu;
    figures.faults = median.used.faults;
    return figures;
}

void Print(const char* name, const Figures& f, double target, const char* unit, double scale, const char* extra) {
    std::printf("%-34s %9.2f %s (cpu %9.2f, %6ld faults)  peak %7.1f MB", name, f.wall * scale, unit,
                f.cpu * scale, f.faults, f.peakKb / 1024.0);
    if (target > 0) std::printf("  target < %g %s %s", target, unit, f.wall * scale < target ? "pass" : "short");
    std::printf("%s\n", extra);
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool keepHeap = argc > 2 && std::string(argv[2]) == "keep-heap";
    if (keepHeap) {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
    }

    size_t jsonNodes = 0;
    const std::string json = MakeJson(2 * kMiB, 1, jsonNodes);
    size_t bigNodes = 0;
    const std::string big = MakeJson(8 * kMiB, 2, bigNodes);
    const std::string xml = MakeXml(100000);
    std::vector<std::string> payloads;
    for (unsigned i = 0; i < 10000; ++i) {
        size_t ignored = 0;
        payloads.push_back(MakeJson(1024, 100 + i, ignored));
    }
    std::printf("process before the phases: %.1f MB%s\n", StatusKb("VmRSS") / 1024.0,
                keepHeap ? "; freed memory kept by the allocator" : "");

    size_t treeNodes = 0;
    const Figures jsonTree = Measure(runs, [&] {
        TreeNode root;
        std::string error;
        if (!BuildJsonTree(json, root, error)) Fail("BuildJsonTree");
        treeNodes = CountNodes(root);
    });
    const Figures jsonFormat = Measure(runs, [&] {
        if (!TryFormatJson(json).ok) Fail("TryFormatJson");
    });
    size_t xmlNodes = 0;
    const Figures xmlParse = Measure(runs, [&] {
        tinyxml2::XMLDocument document;
        if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) Fail("XMLDocument::Parse");
    });
    const Figures xmlTree = Measure(runs, [&] {
        TreeNode root;
        std::string error;
        if (!BuildXmlTreeFromText(xml, root, error)) Fail("BuildXmlTreeFromText");
        xmlNodes = CountNodes(root) - 1;
    });
    const Figures xmlParserTree = Measure(runs, [&] {
        TreeNode root;
        std::string error;
        if (!BuildXmlTreeFromTextThroughParser(xml, root, error)) Fail("BuildXmlTreeFromTextThroughParser");
    });
    const Figures bigFormat = Measure(runs, [&] {
        if (!TryFormatJson(big).ok) Fail("TryFormatJson of 8 MiB");
    });
    const Figures smallFormat = Measure(runs, [&] {
        for (const std::string& p : payloads) {
            if (!TryFormatJson(p).ok) Fail("TryFormatJson of 1 KB");
        }
    });
    const Figures smallPreview = Measure(runs, [&] {
        size_t total = 0;
        for (const std::string& p : payloads) total += MakePreviewText(p).size();
        if (total == 0) Fail("MakePreviewText");
    });

    char nodes[128];
    std::printf("JSON document %.2f MiB, %zu values, %zu tree nodes; XML %.2f MiB, %zu elements; "
                "8 MiB payload %.2f MiB\n",
                json.size() / double(kMiB), jsonNodes, treeNodes, xml.size() / double(kMiB), xmlNodes,
                big.size() / double(kMiB));
    Print("2 MiB JSON: BuildJsonTree", jsonTree, 100, "ms", 1e3, "");
    Print("2 MiB JSON: TryFormatJson", jsonFormat, 150, "ms", 1e3, "");
    std::snprintf(nodes, sizeof nodes, "  (through tinyxml2 %.2f ms, its parse alone %.2f ms)",
                  xmlParserTree.wall * 1e3, xmlParse.wall * 1e3);
    Print("2 MiB XML: BuildXmlTreeFromText", xmlTree, 100, "ms", 1e3, nodes);
    Print("8 MiB JSON: TryFormatJson", bigFormat, 0, "ms", 1e3, "");
    Print("1 KB JSON: TryFormatJson, each", smallFormat, 20, "us", 1e6 / payloads.size(), "");
    Print("1 KB JSON: MakePreviewText, each", smallPreview, 20, "us", 1e6 / payloads.size(), "");
    return 0;
}
