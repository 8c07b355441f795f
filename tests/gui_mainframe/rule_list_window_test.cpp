// A rule list in the whole window: the test list takes the auto-responder
// pane's place, is shown through the docking layer, and a click on a rule's
// check box reaches velmora-engine over the process's link as one rules
// publish it stores, then the user name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "frame_fixture.h"
#include "gui_tools/test_rule_list.h"
#include "panes/core/pane_ids.h"
#include "rules/rules_store.h"
#include "shell/tab_group_layer.h"
#include "shell/tool_panes.h"
#include "support/engine_process.h"
#include "support/scoped_rules_store.h"
#include "tools/core/rules_grid_state.h"
#include "tools/rules_grid.h"
#include "widgets/core/main_window_messages.h"

using std::chrono::seconds;
using velmora::rules::RulesStore;

namespace {

class RuleListWindow : public MainFrameWithTestEngine {
protected:
    // Declared before the other members, so it is destroyed after them.
    testsupport::ScopedRulesStore rulesStore_{testsupport::ScopedRulesStore::Start::Empty};
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        // The first rule starts unticked, so the click in the test must turn its Enabled to 1. The
        // second starts ticked.
        RulesStore::Instance().AutoResponderRules = {ruletest::Rule("first reply", 41, false),
                                                     ruletest::Rule("second reply", 42, true)};
        standIn_ = std::make_unique<EngineProcess>(env_, std::vector<std::string>{"--count", "1"});
        ASSERT_TRUE(standIn_->WaitReady()) << standIn_->Stderr();
        // The rules go out through the process's link, as in the program.
        frame_ = CreateShownFrame(false, profile_, IPCControllerClient::Instance());
        ASSERT_NE(frame_, nullptr);
    }
    // The frame closes before the slot it was given is reset, and the link stops last.
    void TearDown() override {
        // Null when SetUp failed before creating the frame, or when the test already closed it.
        if (frame_ != nullptr) CloseFrame(frame_);
        slot_.reset();
        IPCControllerClient::Instance().Stop();
    }

    // The engine process whose logs the test reads: its command codes and its "settings applied"
    // lines.
    std::unique_ptr<EngineProcess> standIn_;
    CMainFrame* frame_ = nullptr;
    std::unique_ptr<ToolPaneSlot<ruletest::TestRuleList>> slot_;  // outlives the frame
};

TEST_F(RuleListWindow, ACheckBoxClickReachesTheStandInAsOneStoredPublishThenTheUserName) {
    CTabGroupLayer& layer = *frame_->DockLayer();
    // The list edits the store's auto-responder vector in place, so a tick is seen by the store at
    // once.
    slot_ = std::make_unique<ToolPaneSlot<ruletest::TestRuleList>>(
        PaneId::AutoResponder, static_cast<wxWindow*>(frame_), static_cast<IPaneApplication*>(nullptr),
        &RulesStore::Instance().AutoResponderRules, true);
    // The slot is registered before Show, so the layer can find it under PaneId::AutoResponder.
    RegisterToolPane(layer, *slot_);
    layer.Show(PaneId::AutoResponder);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return slot_->Get() != nullptr && slot_->Get()->HasDialogWindow() && slot_->Get()->IsShownOnScreen(); },
        seconds(30)));
    ruletest::TestRuleList& list = *slot_->Get()->Dialog();
    CRulesGrid& grid = *list.Grid();
    ASSERT_EQ(list.Cells().RuleRowCount(), 2);
    // Rows are laid out only once the grid has real height; until then the first row's check box
    // has no rect.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return grid.GetClientSize().y > 60; }, seconds(30)));

    // What the window sent at start (its user name last) has arrived.
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            const std::vector<int> codes = standIn_->LoggedCommandCodes();
            // Code 2 is the code this test takes as the user name, sent last at start.
            return std::count(codes.begin(), codes.end(), 2) >= 1;
        },
        seconds(30)))
        << standIn_->Stdout() << standIn_->Stderr();
    // Snapshots, so the later checks count only what the click caused.
    const size_t appliedBefore = standIn_->Lines("settings applied").size();
    const std::vector<int> codesBefore = standIn_->LoggedCommandCodes();

    // The first rule's check box, as the grid last painted it.
    const wxSize size = grid.GetClientSize();
    // Painting offscreen fills the button placements that CellButtons reads.
    testsupport::RenderToImage(size, 0, [&](wxDC& dc) { grid.PaintTo(dc, wxRect(wxPoint(0, 0), size)); });
    const std::vector<PlacedItemButton> buttons =
        grid.GetItemButtonPlacements().CellButtons(list.Cells().RecordAt(0), 0);
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_EQ(buttons[0].id, kRuleCheckBoxId);
    // The centre of the box's rect, e.g. rect (4, 10, 16, 16) gives (12, 18).
    const wxPoint box(buttons[0].rect.x + buttons[0].rect.width / 2, buttons[0].rect.y + buttons[0].rect.height / 2);
    // A motion comes before the press, as with a real pointer. Events go straight to the handler,
    // so their effects can be checked as soon as the loop ends.
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(box);
        event.SetEventObject(&grid);
        grid.GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(RulesStore::Instance().AutoResponderRules[0].Enabled, 1);
    EXPECT_EQ(list.publishes, 1);
    EXPECT_EQ(list.userNames, 1);

    // Both a new command and a new publish must arrive before the checks below.
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            return standIn_->LoggedCommandCodes().size() > codesBefore.size() &&
                   standIn_->Lines("settings applied").size() > appliedBefore;
        },
        seconds(30)))
        << standIn_->Stdout();
    const std::vector<std::string> applied = standIn_->Lines("settings applied");
    ASSERT_EQ(applied.size(), appliedBefore + 1) << standIn_->Stdout();
    const std::string& line = applied.back();
    EXPECT_NE(line.find("save=1"), std::string::npos) << line;
    const std::string stored = "; stored in ";
    const size_t at = line.find(stored);
    ASSERT_NE(at, std::string::npos) << line;
    RulesStore read;
    // The path starts right after the marker. A return of 1 means the stored file loaded.
    ASSERT_EQ(read.LoadFromFile(line.substr(at + stored.size()), 0), 1) << line;
    ASSERT_EQ(read.AutoResponderRules.size(), 2u);
    EXPECT_EQ(read.AutoResponderRules[0].Name, "first reply");
    EXPECT_EQ(read.AutoResponderRules[0].Enabled, 1);

    // Then the user name, and nothing else.
    const std::vector<int> codes = standIn_->LoggedCommandCodes();
    // The codes logged after the snapshot are exactly {2}: the click sent no other command.
    EXPECT_EQ(std::vector<int>(codes.begin() + codesBefore.size(), codes.end()), std::vector<int>{2});

    // A row button arms the window's status-bar timer again.
    frame_->Scheduler().StopTimer(MainFrameTimer::StatusBar);
    ASSERT_FALSE(frame_->Scheduler().IsTimerArmed(MainFrameTimer::StatusBar));
    testsupport::RenderToImage(size, 0, [&](wxDC& dc) { grid.PaintTo(dc, wxRect(wxPoint(0, 0), size)); });
    // The add button sits in the new-rule row, in the buttons item.
    const std::vector<PlacedItemButton> add =
        grid.GetItemButtonPlacements().CellButtons(list.Cells().NewRuleRow(), list.Cells().ButtonsItem());
    ASSERT_EQ(add.size(), 1u);
    const wxPoint addAt(add[0].rect.x + add[0].rect.width / 2, add[0].rect.y + add[0].rect.height / 2);
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(addAt);
        event.SetEventObject(&grid);
        grid.GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(list.newRules, 1);
    EXPECT_TRUE(frame_->Scheduler().IsTimerArmed(MainFrameTimer::StatusBar));

    // A closed window takes its timers' hook with it.
    CloseFrame(frame_);
    frame_ = nullptr;
    // The hook is gone once the window is closed, so a restart request answers false.
    EXPECT_FALSE(RestartMainWindowTimer(static_cast<int>(MainFrameTimer::StatusBar), 150));
}

}  // namespace
