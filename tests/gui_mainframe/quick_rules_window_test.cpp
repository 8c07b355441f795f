// Rules made from the selected session in the whole window: the row menu's
// sub-menus captioned for the session, the chosen command showing the rule
// editor pane with the prefilled rule, and nothing published to velmora-engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <variant>

#include <wx/menu.h>

#include "formats/url_folder.h"
#include "frame_fixture.h"
#include "rules/rules_store.h"
#include "shell/core/quick_rules.h"
#include "shell/tab_group_layer.h"
#include "support/engine_process.h"
#include "support/scoped_rules_store.h"
#include "tools/header_edit_grid.h"
#include "tools/tool_pane_dialogs.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/popup_menu.h"

using std::chrono::seconds;
using velmora::rules::RulesStore;
using velmora::rules::UrlRule;

namespace {

class QuickRulesWithStandIn : public MainFrameWithStandInProcess {
protected:
    testsupport::ScopedRulesStore rulesStore_;
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        Start({"--rate", "200", "--count", "60"});
    }
    // Selects the first outbound row and opens the row menu on it.
    const velmora::session::HttpTransaction* SelectFirstRowAndRightClick() {
        CGridControl* grid = frame_->OutboundGrid();
        // This is only an EXPECT, so on a timeout the loop below still runs and may select
        // nothing; callers catch that through the null check on the returned record.
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return grid->GetRowCount() >= 5; }, seconds(30)));
        // Picks the first outbound record (IsClient nonzero) that has a server name, since the
        // captions and rules are built from it. Selecting by id lets GetSelectedTransaction return
        // that record.
        for (const auto& t : frame_->Store().Transactions())
            if (t->IsClient != 0 && t->ServerName.size() > 0) {
                grid->SelectTransactions({t->Id});
                break;
            }
        const velmora::session::HttpTransaction* selected = frame_->GetSelectedTransaction();
        EXPECT_NE(selected, nullptr);
        // A right-click notice on the outbound grid makes the frame build the row menu and hand it
        // to the scripted popup presenter.
        GridNotifyEvent notice(wxEVT_GRID_NOTIFY, kOutboundGridId);
        notice.code = GridNotifyCode::RightClick;
        frame_->ProcessWindowEvent(notice);
        return selected;
    }

};

TEST_F(QuickRulesWithStandIn, RowMenuOpensTheFilterEditorWithTheSessionsOriginAndPublishesNothing) {
    const size_t settingsBefore = standIn_->Lines("settings").size();
    // A copy of the store taken before the menu opens, compared at the end to show that choosing
    // the command adds no HTTP filter rule.
    const RulesStore storeBefore = RulesStore::Instance();
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scope(menus);
    // The choice is scripted before the click, so the presenter answers the popup with the origin
    // command as soon as it opens.
    menus.Choose(quick::FilterOrigin);
    const velmora::session::HttpTransaction* selected = SelectFirstRowAndRightClick();
    ASSERT_NE(selected, nullptr);
    const std::string origin = velmora::formats::GetUrlOrigin(selected);
    ASSERT_FALSE(origin.empty());

    // One right-click opens exactly one popup.
    ASSERT_EQ(menus.Requests().size(), 1u);
    const PopupMenuItem* item = FindPopupMenuItem(menus.Requests()[0].items, quick::FilterOrigin);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->enabled);
    EXPECT_EQ(item->caption, "URL begins with = " + origin);

    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->DockLayer()->ContentWindow(PaneId::FilterRule) != nullptr; }, seconds(30)));
    const CHttpFilterRuleDlg* editor = frame_->ToolDialog<CHttpFilterRuleDlg>();
    ASSERT_NE(editor->NameField(), nullptr);
    const UrlRule built = BuildQuickFilterRule(quick::FilterOrigin, selected);
    EXPECT_EQ(editor->NameField()->GetValue().utf8_string(), built.Name);
    EXPECT_EQ(editor->MatchModeList()->GetSelection(), built.UrlMatch);
    EXPECT_EQ(editor->UrlField()->GetValue().utf8_string(), origin);
    EXPECT_EQ(editor->EditIndex().Index(), -1);

    // The rule lives only in the editor.
    EXPECT_EQ(RulesStore::Instance().HttpFilterRules, storeBefore.HttpFilterRules);
    for (int i = 0; i < 20; ++i) wxYield();
    EXPECT_EQ(standIn_->Lines("settings").size(), settingsBefore);
}

TEST_F(QuickRulesWithStandIn, EachFamilyReachesItsEditorAndAReplyFileIsAskedFor) {
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scope(menus);
    // The menu is dismissed, and the commands below are raised directly as menu events while the
    // row stays selected.
    menus.Dismiss();
    const velmora::session::HttpTransaction* selected = SelectFirstRowAndRightClick();
    ASSERT_NE(selected, nullptr);

    // Sends a command to the frame as if it had been chosen from a menu.
    const auto raise = [&](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame_->ProcessWindowEvent(command);
    };
    raise(quick::HighlightDomain);
    EXPECT_EQ(frame_->ToolDialog<CHighlightingRuleDlg>()->ReadForm().val1, selected->ServerName);

    // Chart mode while a chart menu is open.
    frame_->SetChartRuleValues({"https://chart.example", "chart.example", "image/png"});
    raise(quick::HighlightDomain);
    EXPECT_EQ(frame_->ToolDialog<CHighlightingRuleDlg>()->ReadForm().val1, "chart.example");
    EXPECT_EQ(frame_->GetChartRuleValue(quick::HighlightType), "image/png");
    // Cleared so that the later commands use the selected session again.
    frame_->ClearChartRuleValues();

    raise(quick::RedirectTo4430);
    const CTcpRedirectorRuleDlg* redirect = frame_->ToolDialog<CTcpRedirectorRuleDlg>();
    // The redirect editor's fields exist only once its pane is made, hence the wait.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return redirect->FromField() != nullptr; }, seconds(30)));
    EXPECT_EQ(redirect->FromField()->GetValue().utf8_string(), selected->IpAddr);
    EXPECT_EQ(redirect->EditIndex().Index(), -1);

    raise(quick::ModifierNoCache);
    CHttpModifierRuleDlg* modifier = frame_->ToolDialog<CHttpModifierRuleDlg>();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return modifier->ResponseGrid() != nullptr; }, seconds(30)));
    const velmora::rules::ModifierRule noCache = BuildQuickModifierRule(quick::ModifierNoCache, selected);
    // The no-cache rule carries three response headers, and the grid read back must match them in
    // order.
    ASSERT_EQ(noCache.ResponseHeaders.size(), 3u);
    EXPECT_EQ(ReadHeaderEditGrid(ReadHeaderEditRows(*modifier->ResponseGrid(), {})), noCache.ResponseHeaders);
    EXPECT_EQ(modifier->NameField()->GetValue().utf8_string(), noCache.Name);

    // The reply file comes from the open-file dialog; a cancel keeps the
    // rule bare.
    const std::string file = env_.Path("reply.gif");
    FILE* out = fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fputs("GIF89a", out);
    fclose(out);
    ScriptedModalPresenter dialogs;
    ScopedModalOverride dialogScope(dialogs);
    // The answers are used in order: OK with the file path for the first ReplyFromFile command,
    // then a cancel for the second.
    dialogs.Answer(IDOK, file);
    dialogs.Answer(IDCANCEL);
    raise(quick::ReplyFromFile);
    CAutoResponderRuleDlg* reply = frame_->ToolDialog<CAutoResponderRuleDlg>();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return reply->HasEditors(); }, seconds(30)));
    EXPECT_EQ(reply->Form().status, "200 OK");
    EXPECT_EQ(reply->Form().headers, "Content-Type: image/gif\r\nContent-Length: 6\r\n");
    EXPECT_EQ(reply->Form().bodyFile, file);
    EXPECT_EQ(reply->EditIndex(), -1);
    // The second command gets the cancel and leaves the status, headers and body file empty.
    raise(quick::ReplyFromFile);
    EXPECT_EQ(reply->Form().status, "");
    EXPECT_EQ(reply->Form().headers, "");
    EXPECT_EQ(reply->Form().bodyFile, "");
    // There is one dialog request per command, and the first is the open-file dialog.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].kind, ModalKind::OpenFile);
    for (PaneId pane : {PaneId::HighlightingRule, PaneId::TcpRedirectorRule, PaneId::ModifierRule,
                        PaneId::AutoResponderRule})
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame_->DockLayer()->ContentWindow(pane) != nullptr; }, seconds(30)))
            << ToInt(pane);
}

// A session value with an "&" shows literally in the real row menu, and the
// update handler doubles it for a wx label.
TEST_F(QuickRulesWithStandIn, CaptionsShowAnAmpersandLiterally) {
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scope(menus);
    // Two dismissals, one for each right-click in this test.
    menus.Dismiss();
    menus.Dismiss();
    SelectFirstRowAndRightClick();
    velmora::session::HttpTransaction* selected = frame_->GetSelectedTransaction();
    ASSERT_NE(selected, nullptr);
    // The method is changed after the first menu, so the second menu's caption is built from a
    // value holding an ampersand.
    selected->Method = "R&D";
    GridNotifyEvent notice(wxEVT_GRID_NOTIFY, kOutboundGridId);
    notice.code = GridNotifyCode::RightClick;
    frame_->ProcessWindowEvent(notice);
    ASSERT_EQ(menus.Requests().size(), 2u);

    std::vector<int> commands;
    // The wx menu is rebuilt from the second request's items; commands maps each item's position
    // to its command.
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(menus.Requests()[1].items, commands));
    const auto at = std::find(commands.begin(), commands.end(), quick::FilterMethod);
    ASSERT_NE(at, commands.end());
    // Item ids start at kFirstPopupMenuItemId and follow the position in commands.
    const int itemId = kFirstPopupMenuItemId + static_cast<int>(at - commands.begin());
    EXPECT_EQ(CommandOfMenuItem(commands, itemId), quick::FilterMethod);
    // GetLabelText strips wx mnemonic markers, so reading back "R&D" means the built label had the
    // ampersand escaped.
    EXPECT_EQ(menu->GetLabelText(itemId), "Method = R&D");

    // An update event for the command id; the frame's handler sets the caption, doubled for a wx
    // label, and enables the item.
    wxUpdateUIEvent update(quick::FilterMethod);
    frame_->ProcessWindowEvent(update);
    ASSERT_TRUE(update.GetSetText());
    EXPECT_EQ(update.GetText(), "Method = R&&D");
    EXPECT_TRUE(update.GetEnabled());
}

}  // namespace
