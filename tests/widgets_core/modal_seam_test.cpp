/*
 * Tests the seam that boxes, pickers and dialogs pass through. RunModal hands a request to the
 * presenter of the innermost live ScopedModalOverride, falls back to the presenter passed in when
 * there is none, and in unattended mode writes one line to stderr and returns the default answer
 * instead. ScriptedModalPresenter answers from its queue in order and records each request. Once
 * the queue is empty it gives the default answer and counts the request as unanswered.
 * UnattendedModeActive reads the VELMORA_UNATTENDED variable.
 */
#include "widgets/core/modal_seam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "unattended_env.h"

using namespace velmora::ui;
using testsupport::ScopedUnsetUnattended;

namespace {

// Stands for the toolkit: counts what reaches it.
class CountingPresenter : public ModalPresenter {
public:
    // Answers with a path that no scripted or default answer carries, so a test can tell from the
    // path that this side answered.
    ModalAnswer Present(const ModalRequest& request) override {
        ++calls;
        return {IDOK, "from the toolkit"};
    }
    int calls = 0;
};

ModalRequest Box(const char* text, unsigned icon, bool withCancel) {
    ModalRequest r;
    r.text = text;
    r.iconKind = icon;
    r.withCancel = withCancel;
    return r;
}

TEST(ModalSeam, ScriptedAnswersReachTheCallerInOrder) {
    // Clears the unattended variable for this scope, so the outer environment cannot send these
    // requests to stderr instead of to the script.
    ScopedUnsetUnattended clean;
    CountingPresenter toolkit;
    ScriptedModalPresenter script;
    script.Answer(IDOK);
    // Two answers are queued for four requests: the first box and the folder picker use them up,
    // and the last two boxes take their defaults.
    script.Answer(IDOK, "/chosen/folder");
    {
        ScopedModalOverride scope(script);
        EXPECT_EQ(RunModal(Box("first", MB_ICONQUESTION, true), toolkit).result, IDOK);
        ModalRequest picker;
        picker.kind = ModalKind::FolderPicker;
        picker.text = "Select a Folder";
        picker.folder = "/start";
        const ModalAnswer chosen = RunModal(picker, toolkit);
        EXPECT_EQ(chosen.result, IDOK);
        EXPECT_EQ(chosen.path, "/chosen/folder");
        // The script is used up: the next box takes its default and is counted.
        EXPECT_EQ(RunModal(Box("third", MB_ICONWARNING, true), toolkit).result, IDCANCEL);
        EXPECT_EQ(RunModal(Box("fourth", MB_ICONERROR, false), toolkit).result, IDOK);
    }
    // No request reached the toolkit while the override was alive, not even the ones the script
    // could not answer.
    EXPECT_EQ(toolkit.calls, 0);
    ASSERT_EQ(script.Requests().size(), 4u);
    EXPECT_EQ(script.Requests()[0].text, "first");
    EXPECT_EQ(script.Requests()[1].kind, ModalKind::FolderPicker);
    EXPECT_EQ(script.Requests()[1].folder, "/start");
    EXPECT_EQ(script.Unanswered(), 2u);
    EXPECT_EQ(script.PendingAnswers(), 0u);

    // With the override gone the toolkit answers again.
    EXPECT_EQ(RunModal(Box("after", 0, false), toolkit).path, "from the toolkit");
    EXPECT_EQ(toolkit.calls, 1);
}

TEST(ModalSeam, OverridesNestAndTheInnerWins) {
    ScopedUnsetUnattended clean;
    CountingPresenter toolkit;
    ScriptedModalPresenter outer, inner;
    ScopedModalOverride outerScope(outer);
    {
        ScopedModalOverride innerScope(inner);
        RunModal(Box("inner", 0, false), toolkit);
    }
    // The inner scope has ended, so this request falls back to the outer script, and each script
    // sees exactly one request.
    RunModal(Box("outer", 0, false), toolkit);
    ASSERT_EQ(inner.Requests().size(), 1u);
    ASSERT_EQ(outer.Requests().size(), 1u);
    EXPECT_EQ(outer.Requests()[0].text, "outer");
}

// A line reads box, a kind word, a colon and the text. A program box with no icon, or an unknown
// value such as 17, reads as information, while a standard box with no icon reads none. Pickers
// and dialogs name their kind whatever the icon. Newline, carriage return, tab and backslash are
// escaped and other control bytes are written as hex, so the text stays on one line.
TEST(ModalSeam, DescriptionIsOneLineWithTheIcon) {
    struct Case {
        ModalKind kind;
        unsigned icon;
        const char* text;
        const char* expected;
    } cases[] = {
        {ModalKind::ProgramBox, MB_ICONERROR, "Failed", "box error: Failed"},
        {ModalKind::ProgramBox, MB_ICONQUESTION, "Go on?", "box question: Go on?"},
        {ModalKind::ProgramBox, MB_ICONWARNING, "Careful", "box warning: Careful"},
        {ModalKind::ProgramBox, MB_ICONINFORMATION, "Note", "box information: Note"},
        {ModalKind::ProgramBox, 0, "Zero", "box information: Zero"},
        {ModalKind::ProgramBox, 17, "Odd", "box information: Odd"},
        {ModalKind::StandardBox, 0, "Plain", "box none: Plain"},
        {ModalKind::StandardBox, MB_ICONERROR, "Bad", "box error: Bad"},
        {ModalKind::FolderPicker, 0, "Select a Folder", "box folder: Select a Folder"},
        {ModalKind::OpenFile, 0, "Open", "box open-file: Open"},
        {ModalKind::SaveFile, 0, "Save", "box save-file: Save"},
        {ModalKind::Dialog, MB_ICONERROR, "CShareLogs", "box dialog: CShareLogs"},
        {ModalKind::ProgramBox, 0, "two\nlines\r\tand \\ and \x01", "box information: two\\nlines\\r\\tand \\\\ and \\x01"},
    };
    for (const auto& c : cases) {
        ModalRequest r;
        r.kind = c.kind;
        r.iconKind = c.icon;
        r.text = c.text;
        EXPECT_EQ(DescribeModalRequest(r), c.expected);
    }
}

TEST(ModalSeam, DefaultAnswerIsCancelWhenOffered) {
    EXPECT_EQ(DefaultAnswer(Box("", 0, true)).result, IDCANCEL);
    EXPECT_EQ(DefaultAnswer(Box("", 0, false)).result, IDOK);
    for (const ModalKind kind :
         {ModalKind::FolderPicker, ModalKind::OpenFile, ModalKind::SaveFile, ModalKind::Dialog}) {
        ModalRequest r;
        r.kind = kind;
        // Pickers and dialogs always report a Cancel, so their default is IDCANCEL even though
        // withCancel was never set.
        EXPECT_TRUE(HasCancel(r));
        EXPECT_EQ(DefaultAnswer(r).result, IDCANCEL);
    }
    ModalRequest standard;
    standard.kind = ModalKind::StandardBox;
    EXPECT_EQ(DefaultAnswer(standard).result, IDOK);
}

// A child process in unattended mode: every box is one line on stderr and takes
// its default; the toolkit is never asked.
TEST(ModalSeam, UnattendedChildPrintsOneLinePerBoxAndTakesTheDefault) {
    const auto child = testsupport::RunUnattendedChild([] {
        CountingPresenter toolkit;
        // Each check sets its own bit, so exit code 15 means all four held, and a lower code shows
        // which ones failed.
        int code = 0;
        if (RunModal(Box("Delete all?", MB_ICONQUESTION, true), toolkit).result == IDCANCEL) code |= 1;
        if (RunModal(Box("Saved.\nDone", MB_ICONINFORMATION, false), toolkit).result == IDOK) code |= 2;
        ModalRequest picker;
        picker.kind = ModalKind::FolderPicker;
        picker.text = "Select a Folder";
        const ModalAnswer folder = RunModal(picker, toolkit);
        if (folder.result == IDCANCEL && folder.path.empty()) code |= 4;
        if (toolkit.calls == 0) code |= 8;
        return code;
    });
    EXPECT_EQ(child.exitCode, 15);
    EXPECT_EQ(child.errors,
              "box question: Delete all?\n"
              "box information: Saved.\\nDone\n"
              "box folder: Select a Folder\n");
}

TEST(ModalSeam, UnattendedModeNeedsExactlyOne) {
    ScopedUnsetUnattended clean;
    EXPECT_FALSE(UnattendedModeActive());
    // Only the exact value 1 turns unattended mode on; zero, empty, other words and 11 all leave
    // it off.
    for (const char* value : {"0", "", "yes", "11"}) {
        setenv("VELMORA_UNATTENDED", value, 1);
        EXPECT_FALSE(UnattendedModeActive()) << value;
    }
    setenv("VELMORA_UNATTENDED", "1", 1);
    EXPECT_TRUE(UnattendedModeActive());
    unsetenv("VELMORA_UNATTENDED");
}

}  // namespace
