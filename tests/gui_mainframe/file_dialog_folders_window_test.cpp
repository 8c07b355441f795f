// The file dialogs of the whole window fed by velmora-engine: each kind of
// file dialog starts in the folder chosen last for that kind, across a
// restart of the window, and a save says on the status bar where the
// sessions went.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "frame_fixture.h"
#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"
#include "widgets/core/modal_seam.h"

using std::chrono::seconds;

namespace {

class FileDialogFoldersWindow : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        Start({"--count", "5", "--rate", "0", "--seed", "21", "--sizes", "small"});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Store().Count() >= 5; }, seconds(60)));
    }
    std::string Folder(const std::string& name) {
        const std::string path = env_.Path(name);
        mkdir(path.c_str(), 0700);
        return path;
    }
    // Runs `command` with its file or folder dialog answered by `path` (a
    // question before it answered OK); that dialog's request.
    ModalRequest RunWithDialog(int command, const std::string& path) {
        ScriptedModalPresenter presenter;
        ScopedModalOverride modal(presenter);
        presenter.Answer(IDOK, path);
        presenter.Answer(IDOK, path);
        RunCommand(frame_, command);
        for (const ModalRequest& request : presenter.Requests())
            if (request.kind == ModalKind::SaveFile || request.kind == ModalKind::OpenFile ||
                request.kind == ModalKind::FolderPicker)
                return request;
        ADD_FAILURE() << "no file dialog";
        return {};
    }
};

TEST_F(FileDialogFoldersWindow, ASecondDialogOfAKindOpensInTheFirstOnesFolderAfterARestartToo) {
    const std::string sessions = Folder("sessions");
    const std::string exports = Folder("exports");

    const ModalRequest firstSave = RunWithDialog(cmd::SaveSessions, sessions + "/one.xml");
    EXPECT_EQ(firstSave.kind, ModalKind::SaveFile);
    EXPECT_NE(firstSave.folder, sessions);
    // The status bar says where the sessions went.
    EXPECT_EQ(frame_->StatusPaneText(kStatusMessagePane), "Sessions saved to " + sessions + "/one.xml");

    EXPECT_EQ(RunWithDialog(cmd::SaveSessions, sessions + "/two.xml").folder, sessions);
    EXPECT_EQ(frame_->StatusPaneText(kStatusMessagePane), "Sessions saved to " + sessions + "/two.xml");

    // The exports keep a folder of their own.
    const ModalRequest firstExport = RunWithDialog(cmd::ExportXml, exports + "/records.xml");
    EXPECT_NE(firstExport.folder, sessions);
    EXPECT_EQ(RunWithDialog(cmd::ExportJson, exports + "/records.json").folder, exports);
    EXPECT_EQ(RunWithDialog(cmd::ExportBodies, exports).folder, exports);

    // The folders are kept in the profile: the next window starts there too.
    CloseFrame(frame_);
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    const ModalRequest open = RunWithDialog(cmd::OpenSessions, sessions + "/two.xml");
    EXPECT_EQ(open.kind, ModalKind::OpenFile);
    EXPECT_EQ(open.folder, sessions);
    EXPECT_EQ(RunWithDialog(cmd::ExportTsv, exports + "/rows.tsv").folder, exports);
}

}  // namespace
