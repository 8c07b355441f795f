#pragma once
// The web engine is a module of its own (libvelmora_web_view.so), loaded when
// the first captured page is shown: the program does not link it, so the web
// engine's libraries (about as many as all the rest together) are neither
// loaded nor relocated at every start. The module holds only what touches the
// web view itself; the page policy and the diagnostics stay in the program.
#include <wx/event.h>
#include <wx/string.h>

class wxWindow;

namespace velmora::ui {

// What the module offers. Its functions run on the UI thread.
struct WebViewModuleCalls {
    // A web view as a child of `parent` that runs no scripts and refuses
    // every navigation and new window but the loads of the pages given to
    // ShowPage (and its own first blank page); null when there is no web
    // engine. `note` takes a line for the diagnostics log (an engine switch
    // not found).
    wxWindow* (*makeView)(wxWindow* parent, void (*note)(const char* line));
    // Shows `html` in a view makeView made, under about:blank.
    void (*showPage)(wxWindow* view, const wxString& html);
    // The event a view sends when a page has loaded; a command event rising
    // through the view's parents.
    wxEventType loadedEvent;
};

// The function the module exports, answering its calls.
inline constexpr const char* kWebViewModuleEntry = "velmora_web_view_calls";
using WebViewModuleEntry = const WebViewModuleCalls* (*)();

// The module's calls, loaded on the first call and kept; null when it cannot
// be loaded (noted once in the diagnostics log). It is looked for beside the
// program, then in the folder it was built in (test programs run from a
// folder of their own). UI thread only.
const WebViewModuleCalls* LoadWebViewModule();

// The folder the module was built in (made by the build).
const char* WebViewModuleBuildFolder();

}  // namespace velmora::ui
