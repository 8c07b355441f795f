/*
 * These tests cover how user text becomes a launch target and the launch command built from it.
 * Text can become a web page, an existing file or folder, or nothing. They also cover how a help
 * document is found beside the program, falling back to a page, and how a diff tool is found in a
 * colon-separated folder list. Finally, they check which string resource ids have text. Each test
 * builds its files inside a TestEnvironment, and ScopedWorkingFolder switches into its root so
 * relative names resolve against those files.
 */
#include "widgets/core/shell_launch.h"
#include "widgets/core/string_resources.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace velmora::ui;

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is destroyed and the file closed before chmod runs. The mode
// matters later, where a file without execute bits must be passed over.
void WriteFile(const std::string& path, const std::string& text, unsigned mode) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

// Runs the body with `folder` as the working folder.
class ScopedWorkingFolder {
public:
    // previous_ is captured in the initializer, before the switch, so the destructor can always go
    // back to it.
    explicit ScopedWorkingFolder(const std::string& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~ScopedWorkingFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

// Only http and https text with something after the scheme becomes a Page, and it keeps its case
// and spaces verbatim. A name becomes a File only if it exists, folders included, and a relative
// name comes back as its absolute path under the working folder.
TEST(ShellLaunch, TargetIsPageFileOrNothing) {
    testsupport::TestEnvironment env;
    // The name starts with '-' and holds quotes and a "$(touch pwned)" substitution. The last
    // check in this test confirms that no file named pwned was created by any call.
    const std::string odd = env.Path("-a file 'with' \"quotes\" $(touch pwned).txt");
    WriteFile(odd, "x", 0600);
    fs::create_directories(env.Path("folder"));
    // Declared after env, so it is destroyed first and the working folder is restored while env
    // still exists.
    ScopedWorkingFolder cwd(env.Root());

    struct Case {
        std::string input;
        ShellTargetKind kind;
        std::string argument;
    } cases[] = {
        {"http://example.com/", ShellTargetKind::Page, "http://example.com/"},
        {"HTTPS://Example.com/a b", ShellTargetKind::Page, "HTTPS://Example.com/a b"},
        {"https://", ShellTargetKind::None, ""},
        {"ftp://example.com/", ShellTargetKind::None, ""},
        {"file:///etc/passwd", ShellTargetKind::None, ""},
        {"javascript:alert(1)", ShellTargetKind::None, ""},
        {"", ShellTargetKind::None, ""},
        {odd, ShellTargetKind::File, odd},
        {"-a file 'with' \"quotes\" $(touch pwned).txt", ShellTargetKind::File, odd},
        {"folder", ShellTargetKind::File, env.Path("folder")},
        {"missing.txt", ShellTargetKind::None, ""},
        {"/bin/sh -c 'touch pwned'", ShellTargetKind::None, ""},
    };
    for (const auto& c : cases) {
        const ShellTarget target = ResolveShellTarget(c.input);
        EXPECT_EQ(target.kind, c.kind) << c.input;
        EXPECT_EQ(target.argument, c.argument) << c.input;
    }
    // A None target or an empty opener path gives an empty command. Otherwise, the opener and the
    // argument are two separate elements with no quoting added.
    EXPECT_TRUE(ShellOpenCommand(ResolveShellTarget("missing.txt"), "/usr/bin/xdg-open").empty());
    EXPECT_TRUE(ShellOpenCommand(ResolveShellTarget("folder"), "").empty());
    EXPECT_EQ(ShellOpenCommand(ResolveShellTarget("http://a/"), "/usr/bin/xdg-open"),
              (std::vector<std::string>{"/usr/bin/xdg-open", "http://a/"}));
    EXPECT_FALSE(fs::exists(env.Path("pwned")));
}

// The program folder is env/bin and secret.pdf sits one level above it. A name that exists there
// is a File. Any other name falls back to the page, but only if the fallback is itself a page.
TEST(ShellLaunch, HelpDocumentBesideTheProgramElseThePage) {
    testsupport::TestEnvironment env;
    const std::string programFolder = env.Path("bin");
    WriteFile(programFolder + "/manual.pdf", "%PDF", 0644);
    WriteFile(env.Root() + "/secret.pdf", "%PDF", 0644);
    const std::string page = "https://velmora.example/help/manual";

    struct Case {
        const char* name;
        const char* fallback;
        ShellTargetKind kind;
        std::string argument;
    } cases[] = {
        {"manual.pdf", page.c_str(), ShellTargetKind::File, programFolder + "/manual.pdf"},
        {"faq.pdf", page.c_str(), ShellTargetKind::Page, page},
        {"faq.pdf", "", ShellTargetKind::None, ""},
        {"faq.pdf", "not a page", ShellTargetKind::None, ""},
        {"../secret.pdf", page.c_str(), ShellTargetKind::Page, page},
        {"", page.c_str(), ShellTargetKind::Page, page},
    };
    for (const auto& c : cases) {
        const ShellTarget target = ResolveHelpDocument(c.name, c.fallback, programFolder);
        EXPECT_EQ(target.kind, c.kind) << c.name << " / " << c.fallback;
        EXPECT_EQ(target.argument, c.argument) << c.name << " / " << c.fallback;
    }
    // A trailing slash on the program folder does not lead to a doubled slash in the joined path.
    EXPECT_EQ(ResolveHelpDocument("manual.pdf", "", programFolder + "/").argument,
              programFolder + "/manual.pdf");
}

// A meld in any listed folder wins over a kdiff3 found earlier in the list. A meld without execute
// bits is skipped. Relative, empty and "." entries are ignored even when they hold an executable
// meld.
TEST(ShellLaunch, DiffToolPrefersMeldAndSearchesAbsoluteEntriesOnly) {
    testsupport::TestEnvironment env;
    const std::string first = env.Path("first"), second = env.Path("second"), third = env.Path("third");
    WriteFile(first + "/kdiff3", "#!/bin/sh\n", 0755);
    WriteFile(second + "/meld", "#!/bin/sh\n", 0755);
    WriteFile(third + "/meld", "not executable", 0644);
    fs::create_directories(env.Path("rel"));
    WriteFile(env.Path("rel/meld"), "#!/bin/sh\n", 0755);
    ScopedWorkingFolder cwd(env.Root());

    EXPECT_EQ(FindDiffTool(first + ":" + second), second + "/meld");
    EXPECT_EQ(FindDiffTool(first), first + "/kdiff3");
    EXPECT_EQ(FindDiffTool(third + ":" + first), first + "/kdiff3");
    EXPECT_EQ(FindDiffTool("rel::.:" + third), "");
    EXPECT_EQ(FindDiffTool("rel:" + first), first + "/kdiff3");
    EXPECT_EQ(FindDiffTool(""), "");
    // Trailing slashes on entries are joined without doubling.
    EXPECT_EQ(FindDiffTool(third + "/:" + second + "/"), second + "/meld");
}

// Each known id has non-empty text. The listed other ids have no entry, and loading one gives an
// empty string.
TEST(StringResources, KnownIdsHaveTextsAndOthersAreEmpty) {
    for (const unsigned id : {IDS_APP_TITLE, IDS_TEXT_NOT_FOUND, IDS_SESSION_SAVE_FAILED,
                              IDS_SESSION_LOAD_FAILED, IDS_DISCARD_SESSIONS_QUESTION}) {
        EXPECT_TRUE(HasStringResource(id)) << id;
        EXPECT_FALSE(LoadStringResource(id).empty()) << id;
    }
    EXPECT_EQ(LoadStringResource(IDS_APP_TITLE), "Velmora");
    for (const unsigned id : {0u, 127u, 129u, 170u, 99999u}) {
        EXPECT_FALSE(HasStringResource(id)) << id;
        EXPECT_TRUE(LoadStringResource(id).empty()) << id;
    }
}

}  // namespace
