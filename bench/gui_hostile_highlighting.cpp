// The whole main window (run under a display, e.g. xvfb-run, at 1920 x 1200)
// with a highlighting rule whose pattern backtracks without end,
// "^([^!]+)+[!#]$" over the request head, and 1,000 outbound records whose
// heads it searches in vain: how long the records take to arrive, how long a
// click on a row takes to be answered (the row selected and every event it
// queued handled) and how long a theme switch takes (the rows keep both
// themes' colours: no record is searched again). Each beside its budget: a
// click within 200 ms, a theme switch within 1 s, judged by the slowest of
// several, with the process's processor time and the machine's load beside
// them. Before them the same window without the rule, for comparison: what
// the window costs anyway.
#include <stdlib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "budget_steps.h"
#include "gui_pump.h"
#include "engine_host.h"
#include "engine_log.h"
#include "grid/grid_control.h"
#include "grid/c_grid.h"
#include "link/ipc_client.h"
#include "panes/core/main_ids.h"
#include "platform/profile.h"
#include "rules/rules_store.h"
#include "shell/main_frame.h"
#include "support/temp_folder.h"
#include "widgets/core/theme.h"

using namespace velmora::ui;
using Clock = std::chrono::steady_clock;
using bench::PumpPendingEvents;
using bench::PumpUntil;

namespace {

constexpr size_t kRecords = 1000;
constexpr double kClickBudgetMs = 200;
constexpr double kThemeBudgetMs = 1000;
constexpr int kClicks = 12;
constexpr int kThemeSwitches = 6;

bool Failed(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return false;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Everything the window queued is handled: nothing pending twice in a row.
void PumpUntilQuiet() {
    for (int quiet = 0; quiet < 2;) {
        const bool pending = (wxEventLoopBase::GetActive() && wxEventLoopBase::GetActive()->Pending()) ||
                             wxTheApp->HasPendingEvents();
        quiet = pending ? 0 : quiet + 1;
        PumpPendingEvents();
    }
}

// Folders (under `root`), profile and link objects of the run's own.
void UsePrivateFolders(const std::string& root) {
    if (root.empty()) return;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string path = root + "/" + name;
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        setenv(name, path.c_str(), 1);
    }
    setenv("VELMORA_IPC_NAMESPACE", ("VelmoraBench" + std::to_string(getpid())).c_str(), 1);
    setenv("VELMORA_UNATTENDED", "1", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
}

velmora::link::RequestHeadersRecord RecordOf(uint32_t id) {
    velmora::link::RequestHeadersRecord r;
    r.Head.TransactionId = id;
    r.Head.Timing.sendStart = 1000 + id;
    r.Head.Timing.recvEnd = 1010 + id;
    r.ProcessName = "browser";
    r.IsClient = 1;
    r.Url = "https://api.example.com/v1/items?id=" + std::to_string(id);
    // A common head of about 400 bytes, without '!' or '#'.
    r.RequestHead = "GET /v1/items?id=" + std::to_string(id) +
                    " HTTP/1.1\r\nHost: api.example.com\r\nConnection: keep-alive\r\n"
                    "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0\r\n"
                    "Accept: */*\r\nAccept-Encoding: gzip, deflate, br\r\nAccept-Language: en-US,en;q=0.9\r\n"
                    "Cookie: sid=" + std::to_string(id * 2654435761u % 1000003) + "; theme=light; seen=1\r\n\r\n";
    return r;
}

struct Figures {
    double arrivalMs = 0;
    std::vector<double> clicksMs;
    std::vector<double> themesMs;
    std::vector<double> clicksCpuMs;  // the process's processor time of each
    std::vector<double> themesCpuMs;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Slowest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

bool Measure(bool hostile, velmora::platform::Profile& profile, Figures& figures) {
    std::vector<velmora::rules::HighlightRule>& rules = velmora::rules::RulesStore::Instance().HighlightRules;
    rules.clear();
    if (hostile) {
        velmora::rules::HighlightRule rule;
        rule.Name = "hostile";
        rule.UseRegex = 1;
        rule.EntireRow = 1;
        rule.Expression = static_cast<int32_t>(velmora::rules::HeaderSide::Request);
        rule.Val1 = "^([^!]+)+[!#]$";
        rules.push_back(rule);
    }
    velmora::link::IPCControllerClient client;
    auto* frame = new CMainFrame(false, profile, client);
    if (!frame->CreateMainWindow()) return Failed("the window was not made");
    frame->Show();
    frame->SetSize(wxRect(10, 10, 1400, 900));
    if (!PumpUntil([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(30)))
        return Failed("the window was not shown");
    frame->SetTheme(ThemeId::Light);
    PumpUntilQuiet();

    const auto arrival = Clock::now();
    for (uint32_t id = 1; id <= kRecords; ++id) frame->OnRequestHeaders(RecordOf(id));
    CGridControl* grid = frame->OutboundGrid();
    if (!PumpUntil([&] { return grid->GetRowCount() == static_cast<int>(kRecords); }, std::chrono::seconds(600)))
        return Failed("the records did not arrive: " + std::to_string(grid->GetRowCount()) + " rows");
    PumpUntilQuiet();
    figures.arrivalMs = Ms(Clock::now() - arrival);

    CGrid* report = grid->GetReport();
    for (int click = 0; click < kClicks; ++click) {
        const int row = 2 + click * 3;
        const ViewRect rect = report->GetGeometry().RowRect(row);
        const double cpuStart = bench::ProcessCpuMs();
        const auto start = Clock::now();
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition({rect.x + 200, rect.y + rect.height / 2});
            event.SetEventObject(report);
            report->GetEventHandler()->ProcessEvent(event);
        }
        if (!PumpUntil([&] { return frame->SelectedRowIds(SessionGrid::Outbound).size() == 1; },
                       std::chrono::seconds(60)))
            return Failed("a click selected no row");
        PumpUntilQuiet();
        figures.clicksMs.push_back(Ms(Clock::now() - start));
        figures.clicksCpuMs.push_back(bench::ProcessCpuMs() - cpuStart);
    }
    for (int round = 0; round < kThemeSwitches; ++round) {
        const ThemeId theme = round % 2 == 0 ? ThemeId::Dark : ThemeId::Light;
        const double cpuStart = bench::ProcessCpuMs();
        const auto start = Clock::now();
        frame->SetTheme(theme);
        PumpUntilQuiet();
        figures.themesMs.push_back(Ms(Clock::now() - start));
        figures.themesCpuMs.push_back(bench::ProcessCpuMs() - cpuStart);
    }
    frame->Close(true);
    return PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(60)) ||
           Failed("the window did not close");
}

const char* Verdict(double ms, double budget) { return ms <= budget ? "pass" : "short"; }

}  // namespace

int main(int argc, char** argv) {
    const testsupport::TempFolder folder("velmora-bench");
    UsePrivateFolders(folder.Path());
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int result = 0;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        // The engine's objects, made by the stand-in's host in this process;
        // the records come straight into the window's slots.
        velmora::sim::EngineLog engineLog(static_cast<std::FILE*>(nullptr));
        velmora::sim::EngineHost host(engineLog, velmora::sim::EngineHostOptions{});
        std::string error;
        if (!host.Start(error)) {
            std::fprintf(stderr, "no engine objects: %s\n", error.c_str());
            return 1;
        }
        velmora::platform::Profile profile;
        profile.Open(velmora::platform::Profile::UserProfilePath());
        ThemeCache themeCache{profile};
        SetCurrentThemeCache(&themeCache);
        std::printf("main window, %zu outbound records, highlighting rule over the request head; load %s:\n", kRecords,
                    bench::LoadAverageText().c_str());
        for (const bool hostile : {false, true}) {
            Figures figures;
            if (!Measure(hostile, profile, figures)) {
                result = 1;
                break;
            }
            std::printf("  %s\n", hostile ? "\"^([^!]+)+[!#]$\" (its searches give up at their limit)" : "no rule");
            std::printf("    records arrived and shown   %8.1f ms\n", figures.arrivalMs);
            const auto line = [&](const char* what, const std::vector<double>& ms, const std::vector<double>& cpu,
                                  double budget) {
                std::printf("    %-14s median %7.1f ms (cpu %7.1f)  slowest of %2zu %7.1f ms", what, Median(ms),
                            Median(cpu), ms.size(), Slowest(ms));
                if (hostile) std::printf("  budget %4.0f ms  %s", budget, Verdict(Slowest(ms), budget));
                std::printf("\n");
            };
            line("click", figures.clicksMs, figures.clicksCpuMs, kClickBudgetMs);
            line("theme switch", figures.themesMs, figures.themesCpuMs, kThemeBudgetMs);
        }
        SetCurrentThemeCache(nullptr);
        host.Stop();
    }
    wxEntryCleanup();
    return result;
}
