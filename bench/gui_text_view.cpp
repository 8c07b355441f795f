// Text view figures, the control alone: SetText of the largest texts the
// views hand over (2 MiB of JSON, of HTML and of one-line minified
// JavaScript, and a hex dump just past 0x10000 characters), each with its
// syntax kind, with word wrap off and on, timed from the call to the
// control's first paint of the new text. Needs a display (run under
// xvfb-run). Targets: under 100 ms each with wrap off, under 300 ms with
// wrap on.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "views/core/stream_text.h"
#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"

using namespace velmora::ui;
using velmora::session::LexerKind;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kTwoMiB = 2 * 1024 * 1024;
constexpr int kRounds = 3;

std::string JsonText() {
    std::string text = "[\n";
    for (int i = 0; text.size() < kTwoMiB; ++i) {
        text += "  {\n    \"id\": " + std::to_string(i) + ",\n    \"name\": \"item number " + std::to_string(i) +
                "\",\n    \"active\": true,\n    \"score\": 12.5,\n    \"tags\": [\"alpha\", \"beta\", null],\n"
                "    \"owner\": {\"email\": \"someone@example.com\", \"uri\": \"https://example.com/a/b\"}\n  },\n";
    }
    text += "  {}\n]\n";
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
};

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
        if (Clock::now() - start > std::chrono::seconds(30)) return {call, -1};
    }
    return {call, std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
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
            for (int round = 0; round < kRounds; ++round) {
                const Timing timing = Measure(*view, c, &painted);
                times.push_back(timing.paint);
                calls.push_back(timing.call);
            }
            std::sort(times.begin(), times.end());
            std::sort(calls.begin(), calls.end());
            std::printf("%-32s %9zu bytes  wrap %-3s  median %8.1f ms  slowest %8.1f ms  (SetText call %.1f ms)\n",
                        c.name, c.text.size(), wrap ? "on" : "off", times[times.size() / 2], times.back(),
                        calls[calls.size() / 2]);
            std::fflush(stdout);
        }
    }
    view->SetWrapMode(false);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    return 0;
}
