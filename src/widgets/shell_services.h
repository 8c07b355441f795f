#pragma once
// Starting programs, opening pages and files, the comparison tool and the
// clipboard. Programs always start from an argument vector, never through a
// shell, so no text is read as shell syntax or as an option.
#include <string>
#include <string_view>
#include <vector>

class wxImage;
class wxWindow;

namespace velmora::ui {

// Starts argv[0] (a path) with the other elements as its arguments, unchanged,
// without waiting (wxExecute with an array). A test's launcher override
// (widgets/core/shell_launch.h) takes the call instead. False when nothing could be
// started.
bool StartProgram(const std::vector<std::string>& argv);

// Opens an http or https URL in the browser, or an existing file or folder (made
// absolute) with the desktop's default application, through xdg-open on PATH.
// Anything else, or no xdg-open, gives false. Shows nothing.
bool OpenWithShell(const std::string& pathOrUrl);

// Opens the page `pathAndQuery` under the web base (widgets/core/web_base.h)
// with OpenWithShell; a refused web base opens nothing and gives false.
bool OpenWebPage(std::string_view pathAndQuery);

// Opens the help document `documentName` from the program's folder, or the page
// `fallbackUrl` when the document is not there (and the URL is a page).
bool OpenHelpDocument(const std::string& documentName, const std::string& fallbackUrl);

// The path of the comparison tool (meld, else kdiff3, from PATH). When neither is
// installed, asks whether to download Meld, opens its page on OK, and returns an
// empty path whatever the answer. The caller starts the tool.
std::string CompareInDiffTool();

// Replaces the clipboard's contents with `text`, which ends at its first zero
// byte: valid UTF-8 stays as it is and any other byte becomes the character of
// the same value, so a copy is never silently empty. An empty text gives an
// empty clipboard text. The clipboard is flushed when the program ends, so
// copies outlive it where a clipboard manager runs. False when the clipboard
// cannot be opened.
bool CopyTextToClipboard(std::string_view text, wxWindow* owner = nullptr);

// Replaces the clipboard's contents with the image as a bitmap. False when
// the image is not valid or the clipboard cannot be opened.
bool CopyImageToClipboard(const wxImage& image, wxWindow* owner = nullptr);

}  // namespace velmora::ui
