// Text view figures. First the control alone: SetText of the largest texts
// the views hand over (2 MiB of JSON, of HTML and of one-line minified
// JavaScript, and a hex dump just past 0x10000 characters), each with its
// syntax kind, with word wrap off and on, timed from the call to the
// control's first paint of the new text, then one wheel notch down over the
// text to its paint. Targets: under 100 ms each with wrap off, under 300 ms
// with wrap on; a wheel notch under 100 ms.
// Then the response view: ShowRecord of a session to the first paint of the
// tab on top: the content tab of a complete 2 MiB JSON body (formatted), of
// a 64 MiB JSON body (cut, not formatted), of a 64 MiB binary body in
// engine-sized blocks and in one block (hex dump), and the "Raw" tab of a
// 64 MiB text body; and ShowRecord of an unchanged session (its key keeps
// the tab). Targets: 300 ms for the formatted body, 150 ms for the others,
// under 1 ms for the unchanged refill.
// Needs a display (run under xvfb-run).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "session/body_text.h"
#include "platform/profile.h"
#include "session/http_transaction.h"
#include "shell/core/usage_counters.h"
#include "shell/pane_application.h"
#include "views/core/stream_text.h"
#include "views/http_view_pane.h"
#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"

using namespace velmora::ui;
using velmora::session::LexerKind;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kTwoMiB = 2 * 1024 * 1024;
constexpr int kRounds = 3;

// A JSON array of objects; `whole` false stops before `size` bytes (a body
// the views format whole), true at or just past it.
std::string JsonText(size_t size = kTwoMiB, bool whole = true) {
    std::string text = "[\n";
    const std::string end = "  {}\n]\n";
    for (int i = 0;; ++i) {
        const std::string item =
            "  {\n    \"id\": " + std::to_string(i) + ",\n    \"name\": \"item number " + std::to_string(i) +
            "\",\n    \"active\": true,\n    \"score\": 12.5,\n    \"tags\": [\"alpha\", \"beta\", null],\n"
            "    \"owner\": {\"email\": \"someone@example.com\", \"uri\": \"https://example.com/a/b\"}\n  },\n";
        if (whole ? text.size() >= size : text.size() + item.size() + end.size() > size) break;
        text += item;
    }
    text += end;
    return text;
}

std::string HtmlText() {
    std::string text = "<!doctype html>\n<html>\n<head><title>bench</title>\n"
                       "<style>body { color: #333; margin: 0 }</style></head>\n<body>\n";
    for (int i = 0; text.size() < kTwoMiB; ++i) {
        text += "<div class=\"row\" id=\"r" + std::to_string(i) +
                "\" onclick=\"select(this)\"><a href=\"/item?id=" + std::to_string(i) +
                "&amp;x=1\">Item</a> <span data-v='" + std::to_string(i * 7) +
                "'>value</span><!-- note --></div>\n";
    }
    text += "<script>var done = true;</script>\n</body>\n</html>\n";
    return text;
}

std::string MinifiedJavaScript() {
    std::string text;
    for (int i = 0; text.size() < kTwoMiB; ++i) {
        text += "function f" + std::to_string(i) +
                "(a,b){var c=a+b*2;if(c>10){return\"big\"+c}for(var i=0;i<c;i++){window.x=i}return null};";
    }
    return text;
}

std::string HexDumpText() {
    std::string bytes(kHexDumpByteLimit, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return FormatHexDumpText(bytes);
}

struct Case {
    const char* name;
    std::string text;
    LexerKind kind;
};

struct Timing {
    double call;   // SetText itself
    double paint;  // to the first paint
    double wheel;  // a wheel notch to its paint
};

const char* Verdict(double ms, double budget) { return ms >= 0 && ms <= budget ? "pass" : "short"; }

// A wheel notch down (three lines) over the middle of `editor`.
void WheelNotch(wxWindow* editor) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(editor);
    wheel.SetPosition(wxPoint(editor->GetClientSize().GetWidth() / 2, editor->GetClientSize().GetHeight() / 2));
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    editor->GetEventHandler()->ProcessEvent(wheel);
}

Timing Measure(CSyntaxEditControl& view, const Case& c, bool* painted) {
    view.Clear();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    *painted = false;
    const Clock::time_point start = Clock::now();
    view.SetText(c.text, c.kind);
    const double call = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    view.Editor()->Refresh();
    while (!*painted) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        if (!*painted) std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (Clock::now() - start > std::chrono::seconds(30)) return {call, -1, -1};
    }
    const double paint = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    *painted = false;
    const Clock::time_point wheel = Clock::now();
    WheelNotch(view.Editor());
    view.Editor()->Update();
    while (!*painted) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        if (!*painted) std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (Clock::now() - wheel > std::chrono::seconds(30)) return {call, paint, -1};
    }
    return {call, paint, std::chrono::duration<double, std::milli>(Clock::now() - wheel).count()};
}

constexpr size_t kSixtyFourMiB = 64 * 1024 * 1024;
// The engine hands a body over in blocks of this size.
constexpr size_t kEngineBlockBytes = 64 * 1024;

// Waits for `painted`; the milliseconds since `start`, -1 after 30 s.
double UntilPainted(const bool& painted, Clock::time_point start) {
    while (!painted) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        if (!painted) std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (Clock::now() - start > std::chrono::seconds(30)) return -1;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Settle() {
    for (int i = 0; i < 20; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::unique_ptr<velmora::session::HttpTransaction> MakeResponse(uint32_t id, std::string_view contentType,
                                                                 const std::string& body, size_t blockBytes) {
    auto t = std::make_unique<velmora::session::HttpTransaction>();
    t->Id = id;
    t->Request.Header = "GET /bench HTTP/1.1\r\nHost: bench.test\r\n\r\n";
    t->Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(contentType) +
                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    for (size_t offset = 0; offset < body.size(); offset += blockBytes) {
        const size_t length = std::min(blockBytes, body.size() - offset);
        t->Response.AppendChunk(1, body.data() + offset, static_cast<uint32_t>(length), 0);
    }
    t->Response.ContentSizeRaw = t->Response.ContentSizeUnzip = t->Response.ContentBytes;
    return t;
}

std::string BinaryBody(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

std::string RepeatedTo(const std::string& text, size_t size) {
    std::string out;
    out.reserve(size + text.size());
    while (out.size() < size) out += text;
    return out;
}

struct PaneCase {
    const char* name;
    int tabId;
    std::unique_ptr<velmora::session::HttpTransaction> transaction;
    double target;
};

// The response view in `frame`, with each case's session shown on its tab.
void RunViewPaneFigures(wxFrame* frame) {
    namespace tab = http_view_tab;
    GridRowEntry row{};
    // A profile never opened: the layout preset reads as 0, as without an application.
    velmora::platform::Profile profile;
    UsageCounters usage(profile, [] { return false; });
    CShellPaneApplication application(profile, usage);
    CPaneHttpView pane(ViewSide::Response, frame, application, [&row] { return std::vector<GridRowEntry>{row}; });
    if (!pane.CreatePane(frame, "response", 1012)) {
        std::fprintf(stderr, "the response view could not be made\n");
        return;
    }
    pane.Window()->SetSize(frame->GetClientSize());
    bool painted = false;
    for (int tabId : {tab::kContent, tab::kRaw}) {
        auto* view = static_cast<CSyntaxEditControl*>(pane.TabWindow(tabId));
        view->Editor()->Bind(wxEVT_STC_PAINTED, [&painted](wxStyledTextEvent& event) {
            painted = true;
            event.Skip();
        });
    }
    const auto putOnTop = [&](int tabId) {
        const int index = pane.TabStrip()->FindTabIndex(tabId);
        if (index >= 0) pane.TabStrip()->SetSelection(static_cast<size_t>(index));
        while (pane.IsTabTimerRunning()) Settle();
        Settle();
    };

    std::vector<PaneCase> cases;
    const std::string json = JsonText(velmora::session::kTextViewerLimit, false);
    cases.push_back({"content, 2 MiB JSON, formatted", tab::kContent,
                     MakeResponse(1, "application/json", json, kEngineBlockBytes), 300});
    cases.push_back({"content, 64 MiB JSON, cut", tab::kContent,
                     MakeResponse(2, "application/json", RepeatedTo(json, kSixtyFourMiB), kEngineBlockBytes), 150});
    cases.push_back({"content, 64 MiB binary, engine blocks", tab::kContent,
                     MakeResponse(3, "application/octet-stream", BinaryBody(kSixtyFourMiB), kEngineBlockBytes), 150});
    cases.push_back({"content, 64 MiB binary, one block", tab::kContent,
                     MakeResponse(4, "application/octet-stream", BinaryBody(kSixtyFourMiB), kSixtyFourMiB), 150});
    cases.push_back({"Raw, 64 MiB text", tab::kRaw,
                     MakeResponse(5, "text/plain", RepeatedTo("a line of plain text\r\n", kSixtyFourMiB),
                                  kEngineBlockBytes),
                     150});

    std::printf("\nShowRecord to the first paint of the tab on top, %d rounds each (median, slowest)\n", kRounds);
    for (PaneCase& c : cases) {
        std::vector<double> times;
        for (int round = 0; round < kRounds; ++round) {
            // Another session first, so that the case's is never up to date.
            auto other = MakeResponse(100, "text/plain", "x", kEngineBlockBytes);
            row = {other->Id, other.get(), other.get()};
            pane.ShowRecord(&row, true);
            putOnTop(c.tabId);
            row = {c.transaction->Id, c.transaction.get(), c.transaction.get()};
            painted = false;
            const Clock::time_point start = Clock::now();
            pane.ShowRecord(&row, true);
            auto* view = static_cast<CSyntaxEditControl*>(pane.TabWindow(c.tabId));
            view->Editor()->Refresh();
            times.push_back(UntilPainted(painted, start));
        }
        std::sort(times.begin(), times.end());
        const size_t shown = static_cast<CSyntaxEditControl*>(pane.TabWindow(c.tabId))->GetText().size();
        std::printf("%-40s median %8.1f ms  slowest %8.1f ms  (target %.0f ms %s; %zu bytes shown)\n", c.name,
                    times[times.size() / 2], times.back(), c.target, Verdict(times[times.size() / 2], c.target), shown);
        std::fflush(stdout);
    }

    // The first case again on the content tab, then unchanged passes.
    row = {cases[0].transaction->Id, cases[0].transaction.get(), cases[0].transaction.get()};
    pane.ShowRecord(&row, true);
    putOnTop(tab::kContent);
    pane.ShowRecord(&row, true);
    Settle();
    constexpr int kPasses = 200;
    std::vector<double> passes;
    for (int i = 0; i < kPasses; ++i) {
        const Clock::time_point start = Clock::now();
        pane.ShowRecord(&row, true);
        passes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(passes.begin(), passes.end());
    std::printf("%-40s median %8.3f ms  slowest %8.3f ms  (target 1 ms %s, %d passes)\n",
                "content, unchanged 2 MiB JSON again", passes[passes.size() / 2], passes.back(),
                Verdict(passes[passes.size() / 2], 1), kPasses);
    std::fflush(stdout);
    pane.DestroyPane();
    Settle();
}

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "text view bench", wxDefaultPosition, wxSize(1000, 700));
    CSyntaxEditControl* view = CSyntaxEditControl::Create(frame, 1002, true);
    if (!view || !view->Editor()) {
        std::fprintf(stderr, "the text view could not be made\n");
        return 1;
    }
    frame->Show();
    bool painted = false;
    view->Editor()->Bind(wxEVT_STC_PAINTED, [&](wxStyledTextEvent& event) {
        painted = true;
        event.Skip();
    });
    for (int i = 0; i < 50; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    const Case cases[] = {
        {"JSON", JsonText(), LexerKind::Json},
        {"HTML", HtmlText(), LexerKind::Html},
        {"minified JavaScript, one line", MinifiedJavaScript(), LexerKind::JavaScript},
        {"hex dump", HexDumpText(), LexerKind::None},
    };
    std::printf("SetText to first paint, %d rounds each (median, slowest); targets 100 ms wrap off, 300 ms wrap on\n",
                kRounds);
    for (const bool wrap : {false, true}) {
        view->SetWrapMode(wrap);
        for (const Case& c : cases) {
            std::vector<double> times;
            std::vector<double> calls;
            std::vector<double> wheels;
            for (int round = 0; round < kRounds; ++round) {
                const Timing timing = Measure(*view, c, &painted);
                times.push_back(timing.paint);
                calls.push_back(timing.call);
                wheels.push_back(timing.wheel);
            }
            std::sort(times.begin(), times.end());
            std::sort(calls.begin(), calls.end());
            std::sort(wheels.begin(), wheels.end());
            const double budget = wrap ? 300 : 100;
            const double median = times[times.size() / 2];
            const double wheel = wheels[wheels.size() / 2];
            std::printf("%-32s %9zu bytes  wrap %-3s  median %8.1f ms  slowest %8.1f ms  (SetText call %.1f ms)  "
                        "budget %.0f ms %s;  wheel notch median %6.1f ms  slowest %6.1f ms  budget 100 ms %s\n",
                        c.name, c.text.size(), wrap ? "on" : "off", median, times.back(), calls[calls.size() / 2],
                        budget, Verdict(median, budget), wheel, wheels.back(), Verdict(wheel, 100));
            std::fflush(stdout);
        }
    }
    view->SetWrapMode(false);
    view->Destroy();
    RunViewPaneFigures(frame);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    return 0;
}
