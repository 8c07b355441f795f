// The real main window's message bars: which one shows at creation, after
// the start timer, for a Java process and for a new version; closing one,
// its buttons and a theme change.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "frame_fixture.h"
#include "rules/data_folder.h"
#include "shell/message_bar.h"
#include "widgets/core/modal_seam.h"
#include "widgets/themed_button.h"

using namespace velmora::rules;

namespace {

// Fixture that makes the frame through Make, counts each wxEVT_MENU id that reaches the frame in
// commands_, and drives the bars with simulated clicks and connection records. Make must run
// before ShownKind, JavaConnection or Close, since those use frame_.
class MessageBarsWindow : public MainFrameWithThemeCache {
protected:
    // Writes a placeholder file at the certificate path, creating its folders first, or removes
    // it. It then checks that IsCaCertificatePresent agrees. An ASSERT inside this helper only
    // returns from the helper; the calling test carries on.
    void SetCertificate(bool present) {
        const std::filesystem::path path = GetCaCertificatePath();
        if (present) {
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "certificate";
        } else {
            std::filesystem::remove(path);
        }
        ASSERT_EQ(IsCaCertificatePresent(), present);
    }
    CMainFrame* Make(bool firstRun) {
        frame_ = CreateShownFrame(firstRun, profile_, client_);
        if (frame_ != nullptr)
            frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
                ++commands_[event.GetId()];
                event.Skip();
            });
        return frame_;
    }
    void Close() {
        CloseFrame(frame_);
        frame_ = nullptr;
    }
    // Gives nullopt only when no bar window exists. A bar that was closed but kept still reports
    // its kind, which is why the closing checks use IsShown instead.
    std::optional<MessageBarKind> ShownKind() const {
        CThemedMessageBar* bar = frame_->ShownMessageBar();
        if (bar == nullptr) return std::nullopt;
        return bar->Kind();
    }
    // Only the process name and the client flag are set. The Java test relies on the name match
    // ignoring case, with "JAVA.EXE" accepted and "notepad.exe" not.
    void JavaConnection(const char* process) {
        ConnectionInfoRecord record;
        record.ProcessName = process;
        record.IsClient = 1;
        frame_->OnConnectionInfo(record);
    }
    // Sends a press and then a release at client point (3,3) straight to the window's handlers, so
    // a button sees a complete click without any real mouse input.
    static void Click(wxWindow* window) {
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition({3, 3});
            event.SetEventObject(window);
            window->HandleWindowEvent(event);
        }
    }

    // Number of wxEVT_MENU events seen by the frame for each command id.
    std::map<int, int> commands_;
};

TEST_F(MessageBarsWindow, CertificateBarAtCreationOnALaterRunOnlyWithoutTheCertificate) {
    SetCertificate(true);
    ASSERT_NE(Make(false), nullptr);
    EXPECT_EQ(frame_->ShownMessageBar(), nullptr);
    // Waiting for the first tick gives the start-timer path its chance to make a bar before the
    // test checks again that there is none.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->StartTimerFires() > 0; }));
    EXPECT_EQ(frame_->ShownMessageBar(), nullptr);
    // With no bar the update bar may show.
    EXPECT_TRUE(frame_->ShowUpdateMessageBar());
    EXPECT_EQ(ShownKind(), MessageBarKind::Update);
    Close();

    // The first frame is closed before the profile is reused without the certificate.
    SetCertificate(false);
    ASSERT_NE(Make(false), nullptr);
    ASSERT_EQ(ShownKind(), MessageBarKind::InstallSsl);
    CThemedMessageBar* bar = frame_->ShownMessageBar();
    EXPECT_TRUE(bar->IsShownOnScreen());
    // Above the sessions.
    EXPECT_LE(bar->GetScreenRect().GetBottom(), frame_->SessionTabs()->GetScreenRect().GetTop());
    // The update bar waits while a bar window exists.
    EXPECT_FALSE(frame_->ShowUpdateMessageBar());
    EXPECT_EQ(ShownKind(), MessageBarKind::InstallSsl);
}

TEST_F(MessageBarsWindow, FirstRunMakesTheBarFromTheStartTimer) {
    SetCertificate(false);
    // The first-run dialog ends as its close button ends it.
    ScriptedModalPresenter dialogs;
    ScopedModalOverride answered(dialogs);
    // Created but not yet shown: no event, so no tick of the start timer, was handled.
    auto* frame = new CMainFrame(true, profile_, client_);
    ASSERT_TRUE(frame->CreateMainWindow());
    frame_ = frame;
    EXPECT_EQ(frame_->StartTimerFires(), 0);
    EXPECT_EQ(frame_->ShownMessageBar(), nullptr);
    frame_->Show();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->StartTimerFires() > 0; }));
    EXPECT_EQ(ShownKind(), MessageBarKind::InstallSsl);
    EXPECT_TRUE(frame_->ShownMessageBar()->IsShownOnScreen());
    // The single modal request is the first-run dialog that the presenter ended.
    EXPECT_EQ(dialogs.Requests().size(), 1u);
}

TEST_F(MessageBarsWindow, JavaNoticeReplacesTheShownBarOncePerProfile) {
    SetCertificate(false);
    ASSERT_NE(Make(false), nullptr);
    ASSERT_EQ(ShownKind(), MessageBarKind::InstallSsl);
    JavaConnection("notepad.exe");
    EXPECT_EQ(ShownKind(), MessageBarKind::InstallSsl);
    // An upper-case name still counts as a Java process.
    JavaConnection("JAVA.EXE");
    EXPECT_EQ(ShownKind(), MessageBarKind::JavaSsl);
    EXPECT_TRUE(frame_->ShownMessageBar()->IsShownOnScreen());
    // The profile records the notice, and the next frame on the same profile reads it and shows no
    // Java bar.
    EXPECT_EQ(profile_.GetInt("Settings", "JavaWarn", 0), 1);
    // Closed, it stays closed for the next Java process.
    Click(frame_->ShownMessageBar()->Button(kMessageBarCloseId));
    EXPECT_FALSE(frame_->ShownMessageBar()->IsShown());
    JavaConnection("javaw.exe");
    EXPECT_FALSE(frame_->ShownMessageBar()->IsShown());
    Close();

    // The next window on this profile shows no Java bar.
    ASSERT_NE(Make(false), nullptr);
    JavaConnection("java.exe");
    EXPECT_EQ(ShownKind(), MessageBarKind::InstallSsl);
}

TEST_F(MessageBarsWindow, ClosingGivesTheSessionsTheirHeightAndButtonsReachTheWindow) {
    SetCertificate(false);
    ASSERT_NE(Make(false), nullptr);
    CThemedMessageBar* bar = frame_->ShownMessageBar();
    ASSERT_NE(bar, nullptr);
    wxWindow* tabs = frame_->SessionTabs();
    // With a tab height of 500 and a bar of 40, the wait below expects 540 once the bar is closed.
    const int withBar = tabs->GetSize().y;
    const int barHeight = bar->GetSize().y;
    EXPECT_GE(barHeight, kMessageBarMinHeight);

    // The installation tells where the certificate lies.
    ScriptedModalPresenter boxes;
    ScopedModalOverride seam(boxes);
    // The answer is queued before the click, so the message box about the certificate's location
    // ends at once.
    boxes.Answer(IDOK);
    Click(bar->Button(kMessageBarInstallCertificateId));
    EXPECT_EQ(commands_, (std::map<int, int>{{kMessageBarInstallCertificateId, 1}}));
    EXPECT_EQ(boxes.Requests().size(), 1u);

    Click(bar->Button(kMessageBarCloseId));
    // The layout may only settle after later events, so the check pumps until the height matches.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return tabs->GetSize().y == withBar + barHeight; }))
        << tabs->GetSize().y << " after, " << withBar << " + " << barHeight << " before";
    EXPECT_FALSE(bar->IsShown());
    // Still one entry: the close button raised no command that reached the frame.
    EXPECT_EQ(commands_.size(), 1u);
    // A closed bar keeps its window: the update bar still waits.
    EXPECT_FALSE(frame_->ShowUpdateMessageBar());
    EXPECT_EQ(frame_->ShownMessageBar(), bar);
}

TEST_F(MessageBarsWindow, ThemeChangeRecoloursTheShownBar) {
    SetCertificate(false);
    themeCache_.StoreTheme(ThemeId::Light);
    ASSERT_NE(Make(false), nullptr);
    CThemedMessageBar* bar = frame_->ShownMessageBar();
    ASSERT_NE(bar, nullptr);
    const auto corner = [&] {
        // Draws the bar onto a 0x3366CC background and reads the pixels at (0,0) and (1,1), so any
        // pixel the bar leaves unpainted would show that background.
        const wxImage image = testsupport::RenderToImage(bar->GetClientSize(), 0x3366CC, [&](wxDC& dc) { bar->DrawTo(dc); });
        return std::pair{testsupport::PixelAt(image, 0, 0), testsupport::PixelAt(image, 1, 1)};
    };
    EXPECT_EQ(corner(), (std::pair<COLORREF, COLORREF>{0xE3DCD5, 0xF7F5F3}));
    // The same bar object is recoloured in place; it is not created again.
    frame_->SetTheme(ThemeId::Dark);
    EXPECT_EQ(corner(), (std::pair<COLORREF, COLORREF>{0x40342D, 0x312620}));
    EXPECT_EQ(bar->Markup(), GetMessageBarMarkup(MessageBarKind::InstallSsl, ThemeId::Dark));
    auto* button = dynamic_cast<CThemedButton*>(bar->Button(kMessageBarInstallCertificateId));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetPalette().back, MessageBarPrimaryPalette(ThemeId::Dark).back);
}

}  // namespace
