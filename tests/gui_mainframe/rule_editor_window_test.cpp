// The rule editors in the whole window fed by velmora-engine: a filter rule
// saved in its editor reaches the stand-in, which stops sending the matching
// sessions, and the window takes them out of both grids; a refused TCP rule
// reaches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "link/ipc_client.h"
#include "rules/rules_store.h"
#include "shell/tab_group_layer.h"
#include "support/engine_process.h"
#include "support/scoped_rules_store.h"
#include "tools/core/tcp_redirect_rule_editor.h"
#include "tools/rules_grid.h"
#include "tools/tool_pane_dialogs.h"
#include "widgets/action_button.h"
#include "widgets/core/modal_seam.h"

using std::chrono::seconds;
using velmora::rules::RulesStore;
using velmora::rules::UrlRule;

namespace {

constexpr const char* kHost = "api.example.com";  // one of the generator's hosts

class RuleEditorWindow : public MainFrameWithStandInProcess {
protected:
    testsupport::ScopedRulesStore rulesStore_;
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        Start({"--rate", "40", "--count", "100000", "--seed", "84"});
        ASSERT_FALSE(HasFatalFailure());
        // The panes publish through the process's link, as in the program.
        ASSERT_TRUE(IPCControllerClient::Instance().Start());
    }
    void TearDown() override {
        MainFrameWithStandInProcess::TearDown();
        IPCControllerClient::Instance().Stop();
    }
    // The sessions of `host` (all for an empty one) in the outbound and inbound grids.
    std::vector<uint32_t> IdsOf(const std::string& host) const {
        std::vector<uint32_t> ids;
        for (CGridControl* grid : {frame_->OutboundGrid(), frame_->InboundGrid()}) {
            std::vector<GridRowEntry> rows;
            grid->GetAllTransactions(rows);
            for (const GridRowEntry& row : rows)
                if (host.empty() || (row.transaction != nullptr && row.transaction->Url.find(host) != std::string::npos))
                    ids.push_back(row.transactionId);
        }
        return ids;
    }
    int RowsOf(const std::string& host) const { return static_cast<int>(IdsOf(host).size()); }
    uint32_t NewestId(const std::string& host) const {
        const std::vector<uint32_t> ids = IdsOf(host);
        return ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end());
    }
    bool IsOnScreen(PaneId id) const {
        wxWindow* window = frame_->DockLayer()->ContentWindow(id);
        return window != nullptr && window->IsShownOnScreen();
    }
    long UserNameCommands() const {
        const std::vector<int> codes = standIn_->LoggedCommandCodes();
        return std::count(codes.begin(), codes.end(), 2);
    }
    static void Click(wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
};

TEST_F(RuleEditorWindow, AFilterRuleSavedInItsEditorHidesTheHostsSessions) {
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return RowsOf(kHost) >= 2; }, seconds(60)));
    const size_t filters = RulesStore::Instance().HttpFilterRules.size();
    const size_t settingsBefore = standIn_->Lines("settings applied").size();
    const long namesBefore = UserNameCommands();

    UrlRule rule;
    rule.Name = "hide the API";
    rule.UrlMatch = static_cast<int32_t>(velmora::rules::MatchMode::Contains);
    rule.Url = kHost;
    frame_->ShowToolPane(ToInt(PaneId::FilterRule));
    frame_->ToolPaneHosts().Host<CHttpFilterRuleDlg>()->LoadRule(rule);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(PaneId::FilterRule); }, seconds(30)));
    CHttpFilterRuleDlg* editor = frame_->ToolDialog<CHttpFilterRuleDlg>();
    ASSERT_NE(editor->UrlField(), nullptr);
    EXPECT_EQ(editor->UrlField()->GetValue(), kHost);
    EXPECT_EQ(editor->MatchModeList()->GetSelection(), 1);

    Click(editor->OkButton());
    ASSERT_EQ(RulesStore::Instance().HttpFilterRules.size(), filters + 1);
    EXPECT_EQ(RowsOf(kHost), 0) << "the window takes the matching sessions out at once";
    // The stand-in applies the rules and hears the user name.
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return standIn_->Lines("settings applied").size() > settingsBefore; }, seconds(30)))
        << standIn_->Stdout();
    const std::string settings = standIn_->Lines("settings applied")[settingsBefore];  // the first with the rule
    EXPECT_NE(settings.find("filter-rules=" + std::to_string(filters + 1)), std::string::npos) << settings;
    // The stand-in logs each channel from a thread of its own, so its lines
    // need not keep the order in which the window sent the store and the name.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return UserNameCommands() > namesBefore; }, seconds(30)))
        << standIn_->Stdout();

    // The stand-in numbers its sessions as it sends them and names the first
    // number that met the rule; once 40 sessions past it have come, none of
    // the host's may be numbered from it on, while the others go on.
    const size_t at = settings.find(" next-id=");
    ASSERT_NE(at, std::string::npos) << settings;
    const uint32_t firstRuled = static_cast<uint32_t>(std::stoul(settings.substr(at + 9)));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return NewestId("") >= firstRuled + 40; }, seconds(60)));
    EXPECT_LT(NewestId(kHost), firstRuled);

    // The editor closed and the list shows the rule selected.
    EXPECT_FALSE(IsOnScreen(PaneId::FilterRule));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(PaneId::Filter); }, seconds(30)));
    const CHttpFilterDlg* list = frame_->ToolDialog<CHttpFilterDlg>();
    ASSERT_NE(list->Grid(), nullptr);
    ASSERT_NE(list->Grid()->GetSelectedRule(), nullptr);
    EXPECT_EQ(list->Grid()->GetSelectedRule(), list->Cells().RecordAt(static_cast<int>(filters))->GetKey());
}

TEST_F(RuleEditorWindow, ATcpRuleWithABadAddressShowsTheMessageAndReachesNothing) {
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return RowsOf("") >= 2; }, seconds(60)));
    velmora::rules::TcpRedirectRule rule;
    rule.Name = "bad";
    rule.FromAddr = "10.0.0.1";
    rule.ToAddr = "10.0.0.256";
    frame_->ShowToolPane(ToInt(PaneId::TcpRedirectorRule));
    frame_->ToolPaneHosts().Host<CTcpRedirectorRuleDlg>()->LoadRule(rule);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(PaneId::TcpRedirectorRule); }, seconds(30)));
    const std::string before = standIn_->Stdout();
    const auto tcpBefore = RulesStore::Instance().TcpRedirectRules;

    ScriptedModalPresenter boxes;
    ScopedModalOverride scope(boxes);
    Click(frame_->ToolDialog<CTcpRedirectorRuleDlg>()->OkButton());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, kRedirectAddressesInvalid);
    EXPECT_EQ(RulesStore::Instance().TcpRedirectRules, tcpBefore);
    EXPECT_TRUE(IsOnScreen(PaneId::TcpRedirectorRule));
    // A while later the stand-in has logged no settings and no command.
    testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(1500));
    const std::string after = standIn_->Stdout();
    const std::string added = after.substr(std::min(before.size(), after.size()));
    EXPECT_EQ(added.find("settings"), std::string::npos) << added;
    EXPECT_EQ(added.find("command "), std::string::npos) << added;
}

}  // namespace
