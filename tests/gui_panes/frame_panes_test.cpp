// The tool-pane hosts in the real main window: made with the frame, their
// windows made on the first display of their panes, sized with them, their
// keys kept inside, and every object deleted once.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "gui_mainframe/frame_fixture.h"
#include "recording_dialog.h"
#include "shell/core/docking_panes.h"
#include "shell/tab_group_layer.h"
#include "shell/tool_panes.h"
#include "widgets/wx_color.h"

using namespace velmora::ui;
using panetest::DialogLog;
using panetest::RecordingDlg;

namespace {

using P = PaneId;

class FramePanesTest : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        MainFrameWithTestEngine::SetUp();
        SetCurrentThemeCache(&themeCache_);
    }
    void TearDown() override {
        if (frame_ != nullptr) Close();
        SetCurrentThemeCache(nullptr);
    }
    CMainFrame* Make() { return frame_ = CreateShownFrame(false, profile_, client_); }
    // The next frame starts as the first one did: no pane of a layout saved before.
    void ForgetSavedLayout() { profile_.DeleteSection("DockingPaneLayouts"); }
    void Close() {
        CloseFrame(frame_);
        frame_ = nullptr;
    }
    CTabGroupLayer& Layer() { return *frame_->DockLayer(); }
    void ShowPane(PaneId id) {
        Layer().Show(id);
        testsupport::PumpPendingEvents();
    }
    // The recording dialog's host takes the place of the pane's own.
    void UseRecordingHost(PaneId id) {
        slot_ = std::make_unique<ToolPaneSlot<RecordingDlg>>(id, static_cast<wxWindow*>(frame_), &log_);
        RegisterToolPane(Layer(), *slot_);
    }
    CPaneToolsBase<RecordingDlg>* Host() const { return slot_->Get(); }

    CMainFrame* frame_ = nullptr;
    DialogLog log_;  // outlives the slot, which outlives the frame
    std::unique_ptr<ToolPaneSlot<RecordingDlg>> slot_;
};

// The eighteen panes' dialogs, templates and profile sections, by PaneId.
struct ExpectedPane {
    PaneId id;
    int templateId;
    const char* section;
};
const ExpectedPane kExpectedPanes[] = {
    {P::Structure, 179, "Settings\\Structure"},          {P::Timeline, 173, "Settings\\ChartTimeline"},
    {P::LargestRequests, 173, "Settings\\ChartSizes"},   {P::LongestRequests, 173, "Settings\\ChartDurations"},
    {P::TopContentTypes, 173, "Settings\\ChartTypes"},   {P::TopDomains, 173, "Settings\\ChartDomains"},
    {P::Highlighting, 174, "Settings\\Highlighting"},    {P::HighlightingRule, 178, "Settings\\HighlightingRule"},
    {P::Filter, 174, "Settings\\Filters"},               {P::FilterRule, 175, "Settings\\HttpFilterRule"},
    {P::Composer, 132, "Settings\\HTTPSubmitter"},       {P::Converter, 154, "Settings\\DataConverter"},
    {P::AutoResponder, 174, "Settings\\AutoResponder"},  {P::AutoResponderRule, 167, "Settings\\AutoResponderRule"},
    {P::Modifier, 174, "Settings\\HttpModifier"},        {P::ModifierRule, 171, "Settings\\HttpModifierRule"},
    {P::TcpRedirector, 174, "Settings\\TcpRedirector"},  {P::TcpRedirectorRule, 169, "Settings\\RedirectorRule"},
};

TEST_F(FramePanesTest, TheEighteenHostsStandWithoutWindowsUntilTheirPanesShow) {
    ASSERT_NE(Make(), nullptr);
    const auto hosts = frame_->ToolPaneHosts().Hosts();
    ASSERT_EQ(hosts.size(), std::size(kExpectedPanes));
    for (size_t i = 0; i < hosts.size(); ++i) {
        const auto& [id, host] = hosts[i];
        SCOPED_TRACE(ToInt(id));
        EXPECT_EQ(id, kExpectedPanes[i].id);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->side, 1);
        EXPECT_EQ(host->GetHandle(), nullptr) << "a first start shows no tool pane";
        EXPECT_FALSE(host->HasDialogWindow());
        EXPECT_EQ(Layer().ContentWindow(id), nullptr);
    }
    // The typed accessor gives each pane's own dialog.
    CHttpFilterDlg* filter = frame_->ToolDialog<CHttpFilterDlg>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter, frame_->ToolPaneHosts().Host<CHttpFilterDlg>()->Dialog());
    EXPECT_EQ(filter->TemplateId(), 174);
    EXPECT_EQ(filter->GetSettingsSection(), "Settings\\Filters");

    // Each pane, once shown, holds its own host with its dialog filling it.
    for (size_t i = 0; i < hosts.size(); ++i) {
        const auto& [id, host] = hosts[i];
        SCOPED_TRACE(ToInt(id));
        ShowPane(id);
        EXPECT_EQ(Layer().ContentWindow(id), static_cast<wxWindow*>(host));
        EXPECT_EQ(Layer().Content(id), static_cast<CPaneBase*>(host));
        EXPECT_EQ(host->GetId(), ToInt(id));
        EXPECT_TRUE(host->HasDialogWindow());
        ASSERT_EQ(host->GetChildren().size(), 1u);
        auto* dialog = dynamic_cast<CPaneBaseDlg*>(host->GetChildren().front());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_EQ(dialog->TemplateId(), kExpectedPanes[i].templateId);
        EXPECT_EQ(dialog->GetSettingsSection(), kExpectedPanes[i].section);
    }
    // A change of theme recolours every dialog.
    for (const ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
        frame_->SetTheme(theme);
        for (const auto& [id, host] : hosts) {
            const auto* dialog = dynamic_cast<CPaneBaseDlg*>(host->GetChildren().front());
            EXPECT_EQ(dialog->BackColor(), ThemedDialogBackColor(theme)) << ToInt(id) << " theme " << int(theme);
            EXPECT_EQ(dialog->GetBackgroundColour(), ToWxColour(ThemedDialogBackColor(theme)));
        }
    }
}

// A lost host window (DestroyPane) takes its dialog along; the pane's next
// display makes a new host.
TEST_F(FramePanesTest, APaneWhoseHostWasDestroyedGetsANewOneWhenShownAgain) {
    ASSERT_NE(Make(), nullptr);
    UseRecordingHost(P::Modifier);
    ShowPane(P::Modifier);
    ASSERT_NE(Host(), nullptr);
    Host()->DestroyPane();
    testsupport::PumpPendingEvents();
    EXPECT_EQ(Host(), nullptr);
    EXPECT_EQ(Layer().ContentWindow(P::Modifier), nullptr);
    EXPECT_EQ(log_.destroyed, 1);
    EXPECT_EQ(log_.windowsDestroyedInWholeHost, 1);

    Layer().Close(P::Modifier);
    ShowPane(P::Modifier);
    ASSERT_NE(Host(), nullptr);
    EXPECT_EQ(Layer().ContentWindow(P::Modifier), static_cast<wxWindow*>(Host()));
    EXPECT_TRUE(Host()->HasDialogWindow());
    EXPECT_EQ(log_.constructed, 2);
    EXPECT_EQ(log_.creates, 2);
    EXPECT_EQ(log_.themeChanges, 2);
}

TEST_F(FramePanesTest, AShowMakesHostAndDialogOnceAndTheDialogFollowsThePanesSize) {
    ASSERT_NE(Make(), nullptr);
    UseRecordingHost(P::Converter);
    CPaneToolsBase<RecordingDlg>* const host = Host();
    ASSERT_NE(host, nullptr);
    host->Dialog()->EditRule(2);  // before the first show
    EXPECT_EQ(log_.calls, std::vector<std::string>{"EditRule 2"});

    ShowPane(P::Converter);
    EXPECT_EQ(Host(), host) << "the object made with the frame";
    EXPECT_EQ(Layer().ContentWindow(P::Converter), static_cast<wxWindow*>(host));
    EXPECT_EQ(log_.creates, 1);
    EXPECT_EQ(log_.themeChanges, 1);
    EXPECT_TRUE(host->Dialog()->IsShown());

    Layer().Close(P::Converter);
    testsupport::PumpPendingEvents();
    ShowPane(P::Converter);
    EXPECT_EQ(Host(), host);
    EXPECT_EQ(log_.constructed, 1);
    EXPECT_EQ(log_.creates, 1);
    EXPECT_EQ(log_.themeChanges, 1);

    // The pane grows and shrinks with the frame; the dialog fills the host each time.
    std::vector<wxSize> seen;
    for (const wxSize frameSize : {wxSize(1200, 900), wxSize(900, 600), wxSize(1400, 1000)}) {
        SCOPED_TRACE(testing::Message() << frameSize.x << "x" << frameSize.y);
        const wxSize before = host->GetClientSize();
        // On a loaded machine GTK can drop a resize asked while the last one's
        // configure notice is still on its way: the size is asked again then.
        for (int ask = 0; ask < 3 && host->GetClientSize() == before; ++ask) {
            frame_->SetSize(frameSize);
            testsupport::PumpEventsUntil([&] { return host->GetClientSize() != before; }, std::chrono::seconds(3));
        }
        testsupport::PumpPendingEvents();
        EXPECT_EQ(host->Dialog()->GetRect(), wxRect(host->GetClientSize()));
        seen.push_back(host->GetClientSize());
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
}

TEST_F(FramePanesTest, ADialogThatCannotBeMadeLeavesAnEmptyHost) {
    for (const auto failure : {DialogLog::Failure::BeforeWindow, DialogLog::Failure::AfterWindow}) {
        SCOPED_TRACE(static_cast<int>(failure));
        log_ = DialogLog();
        log_.failCreate = failure;
        ForgetSavedLayout();
        ASSERT_NE(Make(), nullptr);
        UseRecordingHost(P::Structure);
        ShowPane(P::Structure);
        CPaneToolsBase<RecordingDlg>* const host = Host();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(Layer().ContentWindow(P::Structure), static_cast<wxWindow*>(host)) << "the host stands";
        EXPECT_EQ(log_.creates, 1);
        EXPECT_FALSE(host->HasDialogWindow());
        RecordingDlg* dialog = host->Dialog();
        const wxRect halfMade = dialog->GetHandle() ? dialog->GetRect() : wxRect();
        EXPECT_EQ(dialog->GetHandle() != nullptr, failure == DialogLog::Failure::AfterWindow);
        if (dialog->GetHandle()) {
            EXPECT_FALSE(dialog->IsShown());
        }

        const wxSize before = host->GetClientSize();
        frame_->SetSize(frame_->GetSize() + wxSize(150, 100));  // shorter would go below the minimum height
        testsupport::PumpEventsUntil([&] { return host->GetClientSize() != before; });
        EXPECT_NE(host->GetClientSize(), before);
        if (dialog->GetHandle()) {
            EXPECT_EQ(dialog->GetRect(), halfMade) << "sizing leaves it alone";
        }
        host->ShowRecord(nullptr, true);  // still reaches the object
        EXPECT_EQ(log_.calls.back(), "ShowRecord");
        Close();
        slot_.reset();
        EXPECT_EQ(log_.destroyed, 1);
    }
}

TEST_F(FramePanesTest, ASavedLayoutWithToolPanesOpenMakesTheirHostsAtTheNextStart) {
    ASSERT_NE(Make(), nullptr);
    frame_->Panes()->ApplyLayoutPreset(1, false);  // opens the structure, charts, converter ...
    testsupport::PumpPendingEvents();
    EXPECT_NE(frame_->ToolPaneHosts().Host<CStructureDlg>()->GetHandle(), nullptr);
    Close();

    ASSERT_NE(Make(), nullptr);
    const ToolPanes& panes = frame_->ToolPaneHosts();
    // Displayed panes: made at start; panes closed or behind their group's front tab: not yet.
    EXPECT_TRUE(panes.Host<CStructureDlg>()->HasDialogWindow());
    EXPECT_EQ(Layer().ContentWindow(P::Structure), static_cast<wxWindow*>(panes.Host<CStructureDlg>()));
    EXPECT_EQ(panes.Host<CHighlightingDlg>()->GetHandle(), nullptr);
    EXPECT_EQ(panes.Host<CHttpFilterRuleDlg>()->GetHandle(), nullptr);
}

// Enter and Escape in a pane never end it, and its OK and Cancel buttons
// never reach the main window.
TEST_F(FramePanesTest, EnterEscapeOkAndCancelStayInsideThePane) {
    ASSERT_NE(Make(), nullptr);
    UseRecordingHost(P::Converter);
    ShowPane(P::Converter);
    RecordingDlg* dialog = Host()->Dialog();
    ASSERT_TRUE(Host()->HasDialogWindow());
    frame_->Raise();

    int buttonsAtFrame = 0;
    frame_->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        ++buttonsAtFrame;
        event.Skip();
    });
    // Seen at the button itself, then passed on: the click was made.
    int okClicks = 0, cancelClicks = 0;
    wxWindow* ok = dialog->FindWindowById(wxID_OK);
    wxWindow* cancel = dialog->FindWindowById(wxID_CANCEL);
    wxWindow* field = dialog->FindWindowById(panetest::kTextFieldId);
    ASSERT_TRUE(ok && cancel && field);
    ok->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        ++okClicks;
        event.Skip();
    });
    cancel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        ++cancelClicks;
        event.Skip();
    });

    wxUIActionSimulator sim;
    const auto typeInto = [&](wxWindow* target, int key) {
        target->SetFocus();
        ASSERT_TRUE(testsupport::PumpEventsUntil([target] { return wxWindow::FindFocus() == target; },
                                                 std::chrono::seconds(20)));
        sim.Char(key);
        testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    };
    for (wxWindow* target : {field, ok, cancel}) {
        for (const int key : {WXK_RETURN, WXK_ESCAPE}) {
            SCOPED_TRACE(testing::Message() << target->GetId() << " key " << key);
            typeInto(target, key);
            EXPECT_FALSE(Layer().IsClosed(P::Converter));
            EXPECT_TRUE(Layer().Holder(P::Converter)->IsShownOnScreen());
            EXPECT_EQ(log_.destroyed, 0);
            EXPECT_TRUE(Host()->HasDialogWindow());
            EXPECT_TRUE(dialog->IsShownOnScreen());
        }
    }
    EXPECT_EQ(okClicks, 1) << "Enter on the focused OK button";
    EXPECT_GE(cancelClicks, 1) << "Enter on the focused Cancel button";

    // Clicked with the mouse.
    const wxPoint centre = cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2;
    sim.MouseMove(centre);
    testsupport::PumpPendingEvents();
    sim.MouseClick();
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return cancelClicks >= 2; }));
    EXPECT_EQ(buttonsAtFrame, 0);
    EXPECT_EQ(log_.destroyed, 0);
}

// Panes shown, never shown, and shown then closed: every dialog object is
// deleted exactly once, a dialog with a window while its host is still whole.
TEST_F(FramePanesTest, ClosingTheFrameDeletesEveryHostAndDialogOnce) {
    const struct {
        const char* name;
        bool show;
        bool closeAfter;
    } cases[] = {{"never shown", false, false}, {"shown", true, false}, {"shown then closed", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_ = DialogLog();
        ForgetSavedLayout();
        ASSERT_NE(Make(), nullptr);
        UseRecordingHost(P::Timeline);
        frame_->Panes()->ApplyLayoutPreset(1, false);  // the frame's own hosts: some shown, some not
        testsupport::PumpPendingEvents();
        if (c.show) ShowPane(P::Timeline);
        if (c.closeAfter) {
            Layer().Close(P::Timeline);
            testsupport::PumpPendingEvents();
        }
        Close();
        slot_.reset();
        EXPECT_EQ(log_.constructed, 1);
        EXPECT_EQ(log_.destroyed, 1);
        EXPECT_EQ(log_.windowsDestroyed, c.show ? 1 : 0);
        EXPECT_EQ(log_.windowsDestroyedInWholeHost, log_.windowsDestroyed);
    }
}

}  // namespace
