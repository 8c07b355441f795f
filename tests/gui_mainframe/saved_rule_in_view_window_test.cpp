// A filter rule far down a long list, edited and saved in the whole window:
// when the editor closes, the list shows that rule selected and in view.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "frame_fixture.h"
#include "link/ipc_client.h"
#include "panes/core/main_ids.h"
#include "rules/rules_store.h"
#include "shell/tab_group_layer.h"
#include "support/scoped_rules_store.h"
#include "tools/rules_grid.h"
#include "tools/tool_pane_dialogs.h"
#include "widgets/action_button.h"
#include "widgets/core/main_window_messages.h"

using std::chrono::seconds;
using velmora::rules::RulesStore;
using velmora::rules::UrlRule;

namespace {

// Eighty rules; the loop below edits those at indices 70, 3 and 79, so two of the three saved
// rules lie near the list's end.
constexpr int kRules = 80;

class SavedRuleWindow : public MainFrameWithStandInProcess {
protected:
    // Started empty, so the list's rows are only the rules pushed in SetUp, and index i names the
    // i-th of them.
    testsupport::ScopedRulesStore rulesStore_{testsupport::ScopedRulesStore::Start::Empty};
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        for (int i = 0; i < kRules; ++i) {
            UrlRule rule;
            rule.Name = "filter " + std::to_string(i);
            rule.UrlMatch = static_cast<int32_t>(velmora::rules::MatchMode::Contains);
            // Each rule has its own name and URL text, so every row of the list is a different
            // rule.
            rule.Url = "host" + std::to_string(i) + ".example";
            RulesStore::Instance().HttpFilterRules.push_back(rule);
        }
        Start({"--count", "1"});
        // A failed assertion inside Start ends only Start itself, so SetUp checks for it here and
        // stops.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(IPCControllerClient::Instance().Start());
    }
    void TearDown() override {
        // The base fixture's teardown runs before the client is stopped, the reverse of the order
        // SetUp started them in.
        MainFrameWithStandInProcess::TearDown();
        IPCControllerClient::Instance().Stop();
    }
    bool IsOnScreen(PaneId id) const {
        // False while the pane has no content window yet, so it can be polled before the pane is
        // made.
        wxWindow* window = frame_->DockLayer()->ContentWindow(id);
        return window != nullptr && window->IsShownOnScreen();
    }
};

TEST_F(SavedRuleWindow, ARuleSavedFarDownTheListStaysSelectedAndInView) {
    frame_->ShowToolPane(ToInt(PaneId::Filter));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(PaneId::Filter); }, seconds(30)));
    CHttpFilterDlg* list = frame_->ToolDialog<CHttpFilterDlg>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->Grid(), nullptr);

    // First far down, then near the top after the list was scrolled down, then the very last row.
    for (const int index : {kRules - 10, 3, kRules - 1}) {
        SCOPED_TRACE(index);
        SendToMainWindow(WM_OPEN_RULE_EDITOR, static_cast<uintptr_t>(list->Traits().editor), index);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(PaneId::FilterRule); }, seconds(30)));
        CHttpFilterRuleDlg* editor = frame_->ToolDialog<CHttpFilterRuleDlg>();
        ASSERT_NE(editor, nullptr);
        // The OK click goes straight to the button's handler as a button event, with no real
        // mouse.
        wxCommandEvent click(wxEVT_BUTTON, editor->OkButton()->GetId());
        click.SetEventObject(editor->OkButton());
        editor->OkButton()->GetEventHandler()->ProcessEvent(click);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(PaneId::Filter); }, seconds(30)));
        // The layout passes the list queues after its reload have run.
        testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));

        CRulesGrid* grid = list->Grid();
        const ReportRecord* saved = list->Cells().RecordAt(index);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(grid->GetSelectedRule(), saved->GetKey());
        // The saved record's row must lie in the page that starts at the top row: top <= row < top
        // + page.
        const int row = grid->GetModel().GetRowIndex(saved);
        const int top = grid->GetTopRow();
        const int page = grid->GetGeometry().GetPageRows();
        EXPECT_GT(page, 3) << "the list has room for a few rows";
        EXPECT_LE(top, row);
        EXPECT_LT(row, top + page) << "rows " << top << ".." << top + page - 1 << " are shown";
    }
}

}  // namespace
