// The real main window on a first run, fed by velmora-engine: the start
// timer's first-run dialog, answered through the modal seam and as the user
// answers it with the keys, and what the window does afterwards.
#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "frame_fixture.h"
#include "rules/data_folder.h"
#include "shell/core/certificate_install.h"
#include "shell/core/first_run.h"
#include "shell/first_run_dialog.h"
#include "support/gui/desktop_session.h"
#include "widgets/core/web_base.h"

using std::chrono::seconds;

namespace {

// What the window was like when the dialog was asked for.
struct AtDialog {
    bool captureStopped = false;
    bool bar = false;
    int startTimerFires = -1;
};

// Answers the first-run dialog with `dialog` and every other box from a
// script, noting each request and the window's state at the dialog.
class FirstRunSeam : public ModalPresenter {
public:
    std::function<ModalAnswer(const ModalRequest&)> dialog;
    std::function<AtDialog()> probe;
    ScriptedModalPresenter others;
    std::vector<AtDialog> dialogs;

    ModalAnswer Present(const ModalRequest& request) override {
        if (request.kind != ModalKind::Dialog || request.text != kFirstRunDialog) return others.Present(request);
        dialogs.push_back(probe());
        return dialog(request);
    }
};

// The main window; the start timer may fire before the window's maker returns.
CMainFrame* TheMainFrame() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<CMainFrame*>(window)) return frame;
    return nullptr;
}

class FirstRunWindow : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        std::filesystem::remove(velmora::rules::GetCaCertificatePath());
        ASSERT_FALSE(velmora::rules::IsCaCertificatePresent());
        // The generator's Java client would replace the bar.
        profile_.WriteInt("Settings", "JavaWarn", 1);
        seam_.probe = [] {
            CMainFrame* frame = TheMainFrame();
            return AtDialog{frame->IsCaptureStopped(), frame->ShownMessageBar() != nullptr, frame->StartTimerFires()};
        };
    }
    void StartFirstRun() {
        ASSERT_NO_FATAL_FAILURE(Start({"--rate", "50", "--seed", "95", "--sizes", "small"}, true));
    }
    void ExpectStartedCapturing() {
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->StartTimerFires() == 1; }, seconds(60)));
        ASSERT_EQ(seam_.dialogs.size(), 1u);
        // Shown before the bars and capture.
        EXPECT_TRUE(seam_.dialogs[0].captureStopped);
        EXPECT_FALSE(seam_.dialogs[0].bar);
        EXPECT_EQ(seam_.dialogs[0].startTimerFires, 0);
        EXPECT_FALSE(frame_->IsCaptureStopped());
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Store().Count() > 0; }, seconds(60)));
        // Once only.
        testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(500));
        EXPECT_EQ(seam_.dialogs.size(), 1u);
    }

    FirstRunSeam seam_;
    ScopedModalOverride override_{seam_};
};

TEST_F(FirstRunWindow, ClosedThroughTheSeamTheCertificateBarFollowsAndCaptureIsOn) {
    seam_.dialog = [](const ModalRequest&) { return ModalAnswer{IDCANCEL, {}, {}}; };
    ASSERT_NO_FATAL_FAILURE(StartFirstRun());
    ASSERT_NO_FATAL_FAILURE(ExpectStartedCapturing());
    ASSERT_NE(frame_->ShownMessageBar(), nullptr);
    EXPECT_EQ(frame_->ShownMessageBar()->Kind(), MessageBarKind::InstallSsl);
    EXPECT_TRUE(seam_.others.Requests().empty());
    EXPECT_TRUE(standIn_->Lines("command 3 (").empty());
}

// The real dialog with the keys a user types: Enter turns to the certificate
// page, Enter again installs the certificate through the engine.
class FirstRunWindowOnADesktop : public FirstRunWindow {
protected:
    void SetUp() override {
        FirstRunWindow::SetUp();
        ASSERT_TRUE(wm_.Managing()) << wm_.Failure();
    }
    testsupport::WindowManager wm_;
};

CFirstRunDlg* ShownFirstRunDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CFirstRunDlg*>(window); dialog != nullptr && dialog->IsShownOnScreen())
            return dialog;
    return nullptr;
}

TEST_F(FirstRunWindowOnADesktop, EnterTwiceInstallsTheCertificateAndCaptureIsOn) {
    seam_.others.Answer(IDOK);  // the box naming the certificate's file
    std::optional<int> ended;
    seam_.dialog = [&](const ModalRequest& request) {
        const ModalAnswer answer = TheMainFrame()->FirstRunDialogs().Present(request);
        ended = answer.result;
        return answer;
    };
    // The dialog's modal loop runs inside the start timer's handler: the keys
    // are typed from a timer of the test's, which also ends a dialog that
    // stays open too long.
    wxUIActionSimulator sim;
    int typed = 0;
    CFirstRunDlg* shownDialog = nullptr;
    const auto started = std::chrono::steady_clock::now();
    wxTimer typist;
    typist.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CFirstRunDlg* dialog = ShownFirstRunDialog();
        if (dialog == nullptr) return;
        shownDialog = dialog;
        if (std::chrono::steady_clock::now() - started > seconds(90)) {
            if (dialog->IsModal()) dialog->EndModal(wxID_ABORT);
            return;
        }
        if (!dialog->IsActive() || !testsupport::IsWithin(testsupport::FocusedWindow(), dialog)) return;
        if (typed == 0 || (typed == 1 && dialog->Flow().Step() == 1)) {
            sim.Char(WXK_RETURN);
            ++typed;
        }
    });
    typist.Start(50);
    ASSERT_NO_FATAL_FAILURE(StartFirstRun());
    ASSERT_NO_FATAL_FAILURE(ExpectStartedCapturing());
    typist.Stop();
    EXPECT_EQ(typed, 2);
    EXPECT_EQ(ended, IDOK);
    EXPECT_TRUE(standIn_->WaitForLine("command 3 ("));
    EXPECT_TRUE(standIn_->WaitForLine("settings applied: save=1"));
    ASSERT_EQ(seam_.others.Requests().size(), 1u);
    EXPECT_NE(seam_.others.Requests()[0].text.find(kCaCertificateName), std::string::npos);
    // The box comes over the dialog, its owner.
    EXPECT_EQ(seam_.others.Requests()[0].parent, static_cast<wxWindow*>(shownDialog));
    // The certificate now counts as installed: no certificate bar.
    EXPECT_EQ(frame_->ShownMessageBar(), nullptr);
    // The default web base: no sample request leaves the machine.
    EXPECT_EQ(WebBaseAddress(), kDefaultWebBase);
}

}  // namespace
