/*
 * Starts programs from argument vectors, opens URLs, files and help documents, finds the
 * comparison tool and fills the clipboard. Opening resolves the text into a ShellTarget,
 * ShellOpenCommand wraps it with the desktop opener found on PATH, and StartProgram runs the
 * result without waiting unless a launcher override takes it. A module flushes the clipboard when
 * the toolkit shuts down.
 */
#include "widgets/shell_services.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/module.h>
#include <wx/utils.h>

#include "platform/executable_search.h"
#include "platform/process_info.h"
#include "platform/text_bytes.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/shell_launch.h"
#include "widgets/core/web_base.h"
#include "widgets/message_box.h"
#include "widgets/wx_text.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// An empty command means the target cannot be opened, so nothing is started.
bool OpenTarget(const ShellTarget& target) {
    const std::vector<std::string> command =
        ShellOpenCommand(target, velmora::platform::FindExecutableOnPath(kDesktopOpenerName));
    return !command.empty() && StartProgram(command);
}

// Hands the clipboard's contents to the clipboard manager before the toolkit
// goes away.
class ClipboardFlushModule : public wxModule {
public:
    // The dependency makes this module exit before wxClipboardModule cleans up, so wxTheClipboard
    // still exists in OnExit.
    ClipboardFlushModule() { AddDependency("wxClipboardModule"); }
    bool OnInit() override { return true; }
    void OnExit() override {
        if (wxTheClipboard) wxTheClipboard->Flush();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(ClipboardFlushModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(ClipboardFlushModule, wxModule);

}  // namespace

bool StartProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return false;
    if (ProgramLauncher* launcher = LauncherOverride()) return launcher->Launch(argv);
    std::vector<const char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(arg.c_str());
    // The array form of wxExecute needs a null terminator; the pointers stay valid because argv
    // outlives the call.
    args.push_back(nullptr);
    // Asynchronous wxExecute returns the new process id, or 0 when starting failed.
    return wxExecute(args.data(), wxEXEC_ASYNC) > 0;
}

bool OpenWithShell(const std::string& pathOrUrl) { return OpenTarget(ResolveShellTarget(pathOrUrl)); }

bool OpenWebPage(std::string_view pathAndQuery) {
    const std::string address = WebPageAddress(pathAndQuery);
    return !address.empty() && OpenWithShell(address);
}

bool OpenHelpDocument(const std::string& documentName, const std::string& fallbackUrl) {
    return OpenTarget(
        ResolveHelpDocument(documentName, fallbackUrl, velmora::platform::ExecutableFolder()));
}

std::string CompareInDiffTool() {
    // An unset PATH is searched as an empty string rather than passed as null.
    const char* searchPath = std::getenv("PATH");
    std::string tool = FindDiffTool(searchPath ? searchPath : "");
    if (!tool.empty()) return tool;
    // Parents the question on the app's top window, or on nothing when there is none.
    wxWindow* mainWindow = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (ShowMessageBox(wxString::FromUTF8(kDiffToolMissingQuestion), mainWindow, true, MB_ICONQUESTION) ==
        IDOK) {
        OpenWithShell(kDiffToolDownloadUrl);
    }
    return {};
}

bool CopyTextToClipboard(std::string_view text, wxWindow*) {
    // The locker opens the clipboard and closes it on return; a failed open gives false before
    // anything is written.
    wxClipboardLocker lock;
    if (!lock) return false;
    // Writes the regular clipboard, not the X primary selection.
    wxTheClipboard->UsePrimarySelection(false);
    text = text.substr(0, text.find('\0'));  // the text ends at its terminator, as C text does
    const wxString shown = BytesToWx(text);
    return wxTheClipboard->SetData(new wxTextDataObject(shown));
}

bool CopyImageToClipboard(const wxImage& image, wxWindow*) {
    if (!image.IsOk()) return false;
    wxClipboardLocker lock;
    if (!lock) return false;
    wxTheClipboard->UsePrimarySelection(false);
    return wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
}

}  // namespace velmora::ui
