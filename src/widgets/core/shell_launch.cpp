/*
 * Decides what the shell services open, and builds the argument vectors that the launcher runs. A
 * URL is checked by its scheme, and a path is made absolute and must exist. The help document is
 * looked for in the program folder before the fallback page. The diff tool is the first name of
 * kDiffToolNames found on the given search path. A test can install one process-wide launcher
 * override, which ScopedLauncherOverride swaps in and restores.
 */
#include "widgets/core/shell_launch.h"

#include "platform/ascii_case.h"
#include "platform/executable_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace velmora::ui {
using namespace velmora::platform;

namespace {

bool IsWebPage(std::string_view text) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (velmora::platform::StartsWithNoCase(text, scheme) && text.size() > scheme.size()) return true;
    }
    return false;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

ProgramLauncher* g_launcherOverride = nullptr;

}  // namespace

ShellTarget ResolveShellTarget(std::string_view pathOrUrl) {
    if (IsWebPage(pathOrUrl)) return {ShellTargetKind::Page, std::string(pathOrUrl)};
    // An embedded NUL is refused because c_str() would cut the path there, and stat would test a
    // different file.
    if (pathOrUrl.empty() || pathOrUrl.find('\0') != std::string_view::npos) return {};
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(std::string(pathOrUrl), ec);
    // A failure to make the path absolute refuses the target instead of using the relative one.
    if (ec) return {};
    std::string path = absolute.string();
    // A path that stat cannot see, missing or unreachable, is refused.
    if (!Exists(path)) return {};
    return {ShellTargetKind::File, std::move(path)};
}

ShellTarget ResolveHelpDocument(std::string_view documentName, std::string_view fallbackUrl,
                                std::string_view programFolder) {
    // Only a bare file name is accepted. A name holding '/', "." or ".." could step out of
    // programFolder, and an empty folder would make the path relative to the working folder.
    if (!documentName.empty() && documentName.find('/') == std::string_view::npos &&
        documentName != "." && documentName != ".." && !programFolder.empty()) {
        std::string path(programFolder);
        // A slash is added only when missing: "/opt/v" and "help.pdf" give "/opt/v/help.pdf".
        if (path.back() != '/') path.push_back('/');
        path.append(documentName);
        const ShellTarget document = ResolveShellTarget(path);
        // A help document that does not exist falls through to the fallback URL.
        if (document.kind == ShellTargetKind::File) return document;
    }
    if (IsWebPage(fallbackUrl)) return {ShellTargetKind::Page, std::string(fallbackUrl)};
    return {};
}

std::vector<std::string> ShellOpenCommand(const ShellTarget& target, const std::string& openerPath) {
    // Either case gives an empty vector, so a caller has nothing to launch.
    if (target.kind == ShellTargetKind::None || openerPath.empty()) return {};
    return {openerPath, target.argument};
}

std::string FindDiffTool(std::string_view searchPath) {
    // The first name found wins, so the order of kDiffToolNames sets the preference even when both
    // tools are installed.
    for (const char* name : kDiffToolNames) {
        std::string path = velmora::platform::FindExecutableInPath(name, searchPath);
        if (!path.empty()) return path;
    }
    return {};
}

ProgramLauncher* LauncherOverride() { return g_launcherOverride; }

// The previous override is kept so that nested overrides restore in reverse order of construction.
ScopedLauncherOverride::ScopedLauncherOverride(ProgramLauncher& launcher)
    : previous_(g_launcherOverride) {
    g_launcherOverride = &launcher;
}

ScopedLauncherOverride::~ScopedLauncherOverride() { g_launcherOverride = previous_; }

}  // namespace velmora::ui
