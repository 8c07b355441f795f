/*
 * Tests the shell services: opening files and pages through xdg-open, starting programs, finding a
 * diff tool, folder and file pickers, and the clipboard. The fixture makes private bin and records
 * folders and puts bin first on PATH. Recorder scripts installed there write their arguments to a
 * file, which RecordedArgs waits for and splits at zero bytes. Tests that only check the argument
 * list use RecordingLauncher, so the opener is found on PATH but never run. ScriptedModalPresenter
 * gives queued answers to dialogs and keeps each request for checking.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/process_info.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/shell_launch.h"
#include "widgets/shell_services.h"
#include "widgets/toolkit_modal.h"
#include "support/gui/gui_test.h"
#include "support/scoped_variable.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::ui;

namespace {

namespace fs = std::filesystem;

// A script that writes its arguments, each ended by a zero byte, to
// $VELMORA_TEST_RECORDS/<its name>, complete or not at all.
constexpr const char* kRecorderScript =
    "#!/bin/sh\n"
    "out=\"$VELMORA_TEST_RECORDS/$(basename \"$0\")\"\n"
    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";

// The stream is a temporary that is closed at the end of its statement, so the text is complete
// before chmod makes the file runnable.
void WriteExecutable(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
}

// Each argument ends in a zero byte, and text after the last zero is dropped. For "a\0\0": the
// zero at 1 gives "a" and begin becomes 2; the zero at 2 gives "" and begin becomes 3; then no
// zero is found, so the result is {"a", ""} and an empty argument is kept.
std::vector<std::string> SplitRecord(const std::string& record) {
    std::vector<std::string> args;
    size_t begin = 0;
    for (size_t end; (end = record.find('\0', begin)) != std::string::npos; begin = end + 1) {
        args.push_back(record.substr(begin, end - begin));
    }
    return args;
}

// Private PATH folders with recording programs.
class ShellServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("VELMORA_UNATTENDED");
        bin_ = env_.Path("bin");
        records_ = env_.Path("records");
        fs::create_directories(bin_);
        fs::create_directories(records_);
        recordsVar_ = std::make_unique<testsupport::ScopedVariable>("VELMORA_TEST_RECORDS", records_);
        // bin comes first, so the recorders are found before any system program of the same name.
        path_ = std::make_unique<testsupport::ScopedVariable>("PATH", bin_ + ":/usr/bin:/bin");
    }

    void InstallRecorder(const std::string& name) { WriteExecutable(bin_ + "/" + name, kRecorderScript); }

    // The arguments the recorder `name` was started with, once it has run.
    std::vector<std::string> RecordedArgs(const std::string& name) {
        const std::string file = records_ + "/" + name;
        // The recorder runs as a separate process, so events are pumped for up to ten seconds. The
        // script renames its finished file into place, so the file is never read half written.
        // EXPECT only marks the failure here; the file is still read afterwards.
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return fs::exists(file); }, std::chrono::seconds(10)))
            << name << " never ran";
        return SplitRecord(testsupport::ReadFileText(file));
    }

    testsupport::TestEnvironment env_;
    std::string bin_, records_;
    std::unique_ptr<testsupport::ScopedVariable> recordsVar_, path_;
};

TEST_F(ShellServicesTest, HostileNamesReachTheOpenerAndProgramsAsOneArgument) {
    InstallRecorder("xdg-open");
    InstallRecorder("recorder");
    // The name looks like an option and has quotes, command substitution, backticks and a glob. If
    // any shell interpreted it, a file named pwned would appear.
    const std::string name = "-rf 'quoted' \"double\" $(touch pwned) ; `id` *.txt";
    const std::string file = env_.Path(name);
    std::ofstream(file) << "data";

    const fs::path previous = fs::current_path();
    // The relative name resolves against env_.Root(), which makes it env_.Path(name). The old
    // directory is restored before the assertion, so a failure does not leave it changed.
    fs::current_path(env_.Root());
    const bool opened = OpenWithShell(name);  // relative: made absolute
    fs::current_path(previous);
    ASSERT_TRUE(opened);
    EXPECT_EQ(RecordedArgs("xdg-open"), std::vector<std::string>{file});

    // The trailing empty string must still arrive as its own empty argument.
    ASSERT_TRUE(StartProgram({bin_ + "/recorder", name, "$HOME", ""}));
    EXPECT_EQ(RecordedArgs("recorder"), (std::vector<std::string>{name, "$HOME", ""}));
    EXPECT_FALSE(fs::exists(env_.Path("pwned")));
    EXPECT_FALSE(fs::exists(bin_ + "/pwned"));
}

TEST_F(ShellServicesTest, OpenWithShellGivesPageFileOrNothing) {
    RecordingLauncher launcher;
    ScopedLauncherOverride scope(launcher);
    InstallRecorder("xdg-open");
    const std::string opener = bin_ + "/xdg-open";
    const std::string file = env_.Path("report.txt");
    std::ofstream(file) << "x";

    // The page address is passed unchanged, $(x) included. A missing file and a mailto address are
    // both refused without a launch.
    EXPECT_TRUE(OpenWithShell("https://example.com/?q=$(x)"));
    EXPECT_TRUE(OpenWithShell(file));
    EXPECT_FALSE(OpenWithShell(env_.Path("missing.txt")));
    EXPECT_FALSE(OpenWithShell("mailto:someone@example.com"));
    ASSERT_EQ(launcher.launched.size(), 2u);
    EXPECT_EQ(launcher.launched[0], (std::vector<std::string>{opener, "https://example.com/?q=$(x)"}));
    EXPECT_EQ(launcher.launched[1], (std::vector<std::string>{opener, file}));

    // No opener on PATH: nothing can be opened.
    fs::remove(opener);
    EXPECT_FALSE(OpenWithShell("https://example.com/"));
    EXPECT_EQ(launcher.launched.size(), 2u);
}

TEST_F(ShellServicesTest, HelpDocumentPresentMissingAndMissingWithoutPage) {
    RecordingLauncher launcher;
    ScopedLauncherOverride scope(launcher);
    InstallRecorder("xdg-open");
    const std::string opener = bin_ + "/xdg-open";
    // The process id in the name keeps concurrent runs from sharing the document.
    const std::string name = "velmora-help-test-" + std::to_string(getpid()) + ".pdf";
    const std::string document = velmora::platform::ExecutableFolder() + "/" + name;
    std::ofstream(document) << "%PDF";
    const std::string page = "https://velmora.example/help";

    // First the document in the executable folder is opened. Once it is removed, the page is
    // opened instead. With no page as well, the call returns false and launches nothing.
    EXPECT_TRUE(OpenHelpDocument(name, page));
    fs::remove(document);
    EXPECT_TRUE(OpenHelpDocument(name, page));
    EXPECT_FALSE(OpenHelpDocument(name, ""));
    ASSERT_EQ(launcher.launched.size(), 2u);
    EXPECT_EQ(launcher.launched[0], (std::vector<std::string>{opener, document}));
    EXPECT_EQ(launcher.launched[1], (std::vector<std::string>{opener, page}));
}

TEST_F(ShellServicesTest, CompareInDiffToolFindsMeldOrAsksForIt) {
    RecordingLauncher launcher;
    ScopedLauncherOverride launcherScope(launcher);
    InstallRecorder("xdg-open");
    const std::string other = env_.Path("other");
    fs::create_directories(other);
    WriteExecutable(bin_ + "/kdiff3", "#!/bin/sh\n");
    WriteExecutable(other + "/meld", "#!/bin/sh\n");
    ScriptedModalPresenter script;
    ScopedModalOverride modalScope(script);
    {
        // meld in the later folder is chosen over kdiff3 in the earlier one.
        testsupport::ScopedVariable path("PATH", bin_ + ":" + other);
        EXPECT_EQ(CompareInDiffTool(), other + "/meld");
    }
    {
        // The relative "other" entry is skipped, so meld is not found and kdiff3 is the result.
        testsupport::ScopedVariable path("PATH", "other:" + bin_);  // a relative entry is never searched
        EXPECT_EQ(CompareInDiffTool(), bin_ + "/kdiff3");
    }
    EXPECT_TRUE(script.Requests().empty());

    // Now no tool can be found: kdiff3 is removed and meld sits only behind the relative entry.
    // The first question is answered IDCANCEL and launches nothing. The second is answered IDOK
    // and opens the download page, but both calls still return "".
    fs::remove(bin_ + "/kdiff3");
    testsupport::ScopedVariable path("PATH", bin_ + ":other");
    script.Answer(IDCANCEL);
    script.Answer(IDOK);
    EXPECT_EQ(CompareInDiffTool(), "");
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_EQ(CompareInDiffTool(), "");
    ASSERT_EQ(script.Requests().size(), 2u);
    const ModalRequest& question = script.Requests()[0];
    EXPECT_EQ(question.kind, ModalKind::ProgramBox);
    EXPECT_EQ(question.text,
              "Velmora uses Meld to perform the comparison. Would you like to download and install Meld now?");
    EXPECT_TRUE(question.withCancel);
    EXPECT_EQ(question.iconKind, MB_ICONQUESTION);
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0], (std::vector<std::string>{bin_ + "/xdg-open", kDiffToolDownloadUrl}));
}

TEST_F(ShellServicesTest, BrowseForFolderThroughTheSeam) {
    ScriptedModalPresenter script;
    script.Answer(IDOK, "/chosen/folder");
    script.Answer(IDCANCEL);
    ScopedModalOverride scope(script);

    std::string path = "/start/here";
    // OK replaces the path with the chosen folder, and the second request starts from that folder.
    // Cancel leaves the path as it was.
    EXPECT_TRUE(BrowseForFolder(path, nullptr));
    EXPECT_EQ(path, "/chosen/folder");
    EXPECT_FALSE(BrowseForFolder(path, nullptr));
    EXPECT_EQ(path, "/chosen/folder");

    ASSERT_EQ(script.Requests().size(), 2u);
    EXPECT_EQ(script.Requests()[0].kind, ModalKind::FolderPicker);
    EXPECT_EQ(script.Requests()[0].text, "Select a Folder");
    EXPECT_EQ(script.Requests()[0].folder, "/start/here");
    EXPECT_EQ(script.Requests()[1].folder, "/chosen/folder");
}

TEST_F(ShellServicesTest, FileDialogsThroughTheSeam) {
    ScriptedModalPresenter script;
    script.Answer(IDOK, "/data/sessions.xml");
    script.Answer(IDCANCEL);
    ScopedModalOverride scope(script);

    // The request splits the current path into folder "/data" and file name "old.xml". Cancel on
    // the save dialog leaves the path unchanged.
    std::string path = "/data/old.xml";
    EXPECT_TRUE(ChooseFileToOpen(path, "Open", "Session files (*.xml)|*.xml", nullptr));
    EXPECT_EQ(path, "/data/sessions.xml");
    EXPECT_FALSE(ChooseFileToSave(path, "Save", "Session files (*.xml)|*.xml", nullptr));
    EXPECT_EQ(path, "/data/sessions.xml");
    ASSERT_EQ(script.Requests().size(), 2u);
    EXPECT_EQ(script.Requests()[0].kind, ModalKind::OpenFile);
    EXPECT_EQ(script.Requests()[0].folder, "/data");
    EXPECT_EQ(script.Requests()[0].fileName, "old.xml");
    EXPECT_EQ(script.Requests()[0].wildcard, "Session files (*.xml)|*.xml");
    EXPECT_EQ(script.Requests()[1].kind, ModalKind::SaveFile);
}

TEST(Clipboard, CopiesRoundTrip) {
    const struct {
        std::string bytes;
        std::string expectedUtf8;
    } cases[] = {
        {"plain ASCII text", "plain ASCII text"},
        {"gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9 \xFF\x80", "caf\xC3\xA9 \xC3\xBF\xC2\x80"},
        {std::string("ends\0here", 9), "ends"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Other text is copied first, so a copy that fails cannot pass by leaving the previous
        // case's text on the clipboard.
        ASSERT_TRUE(CopyTextToClipboard("something else first"));
        EXPECT_TRUE(CopyTextToClipboard(c.bytes)) << c.bytes;
        const std::optional<wxString> text = testsupport::ClipboardText();
        ASSERT_TRUE(text.has_value()) << c.bytes;
        EXPECT_EQ(std::string(text->utf8_str()), c.expectedUtf8) << c.bytes;
    }
}

}  // namespace
