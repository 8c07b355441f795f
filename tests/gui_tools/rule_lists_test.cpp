// The five rule lists over the process's rules store, with a recording main
// window and the process's link to a test engine: what each list shows and
// sends, as one table.
#include <gtest/gtest.h>
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "grid/grid_control.h"  // GridNotifyEvent
#include "gui_theme/theme_fixture.h"
#include "link/ipc_client.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "support/engine_host.h"
#include "support/recording_pane_application.h"
#include "tools/core/rules_grid_state.h"
#include "tools/rule_lists_dlg.h"
#include "tools/rules_grid.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/themed_button.h"

using namespace testsupport;
using velmora::link::IPCControllerClient;
using velmora::link::kEngineCommandChannelName;
using velmora::link::kSettingsChannelName;
using velmora::rules::RulesStore;

namespace {

using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;

class RuleListsTest : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        saved_ = RulesStore::Instance();
        RulesStore& store = RulesStore::Instance();
        store = RulesStore();
        for (int i = 0; i < 2; ++i) {
            const std::string name = "rule " + std::to_string(i);
            velmora::rules::UrlRule url;
            url.Name = name;
            url.Id = 50 + i;
            url.Enabled = 0;
            store.HttpFilterRules.push_back(url);
            store.AutoResponderRules.push_back(url);
            velmora::rules::ModifierRule modifier;
            modifier.Name = name;
            modifier.Id = 50 + i;
            modifier.Enabled = 0;
            store.HttpModifierRules.push_back(modifier);
            velmora::rules::TcpRedirectRule redirect;
            redirect.Name = name;
            redirect.Enabled = 0;
            store.TcpRedirectRules.push_back(redirect);
            velmora::rules::HighlightRule highlight;
            highlight.Name = name;
            highlight.Enabled = 0;
            store.HighlightRules.push_back(highlight);
        }
        ASSERT_TRUE(engine_.CreateAll());
        ASSERT_TRUE(IPCControllerClient::Instance().Start());
        SetMainWindowSender([this](uint32_t number, uintptr_t wParam, intptr_t lParam) {
            sent_.emplace_back(number, wParam, lParam);
            return intptr_t{0};
        });
        frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands_.push_back(e.GetId()); });
        host_ = new wxPanel(panel_, wxID_ANY, wxPoint(0, 0), wxSize(320, 240));
    }
    void TearDown() override {
        SetMainWindowSender({});
        ThemeFixture::TearDown();
        IPCControllerClient::Instance().Stop();
        RulesStore::Instance() = saved_;
    }
    void Drain() {
        while (engine_.ReadPacket(kSettingsChannelName, 100)) {
        }
        while (engine_.ReadPacket(kEngineCommandChannelName, 100)) {
        }
    }
    void ClickButton(CPaneBaseGridDlg& list, const ReportRecord* record, int item, int id) {
        CRulesGrid& grid = *list.Grid();
        const wxSize size = grid.GetClientSize();
        RenderToImage(size, 0, [&](wxDC& dc) { grid.PaintTo(dc, wxRect(wxPoint(0, 0), size)); });
        for (const PlacedItemButton& b : grid.GetItemButtonPlacements().CellButtons(record, item)) {
            if (b.id != id) continue;
            for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
                wxMouseEvent event(type);
                event.SetPosition({b.rect.x + b.rect.width / 2, b.rect.y + b.rect.height / 2});
                event.SetEventObject(&grid);
                grid.GetEventHandler()->ProcessEvent(event);
            }
            return;
        }
        ADD_FAILURE() << "no button " << id;
    }

    TestEngine engine_;
    RulesStore saved_;
    RecordingPaneApplication application_{profile_};
    wxPanel* host_ = nullptr;
    std::vector<Message> sent_;
    std::vector<int> commands_;
};

struct ListCase {
    const char* name;
    std::function<CPaneBaseGridDlg*(wxWindow*, IPaneApplication*)> make;
    std::function<int(int)> enabledOf;  // rule i's Enabled in the store
    std::function<size_t()> size;
};

TEST_F(RuleListsTest, EachListShowsItsRulesAndSendsWhatItsRowSays) {
    RulesStore& store = RulesStore::Instance();
    const ListCase cases[] = {
        {"filter", [](wxWindow* w, IPaneApplication* a) { return new CHttpFilterDlg(w, a); },
         [&](int i) { return store.HttpFilterRules[i].Enabled; }, [&] { return store.HttpFilterRules.size(); }},
        {"auto-responder", [](wxWindow* w, IPaneApplication* a) { return new CAutoResponderDlg(w, a); },
         [&](int i) { return store.AutoResponderRules[i].Enabled; }, [&] { return store.AutoResponderRules.size(); }},
        {"modifier", [](wxWindow* w, IPaneApplication* a) { return new CHttpModifierDlg(w, a); },
         [&](int i) { return store.HttpModifierRules[i].Enabled; }, [&] { return store.HttpModifierRules.size(); }},
        {"redirector", [](wxWindow* w, IPaneApplication* a) { return new CTcpRedirectorDlg(w, a); },
         [&](int i) { return store.TcpRedirectRules[i].Enabled; }, [&] { return store.TcpRedirectRules.size(); }},
        {"highlighting", [](wxWindow* w, IPaneApplication* a) { return new CHighlightingDlg(w, a); },
         [&](int i) { return store.HighlightRules[i].Enabled; }, [&] { return store.HighlightRules.size(); }},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPaneBaseGridDlg* pane = c.make(frame_, &application_);
        ASSERT_TRUE(pane->CreateDialog(host_));
        PumpPendingEvents();
        const RuleListTraits* traits = nullptr;
        for (RuleListKind kind : {RuleListKind::HttpFilter, RuleListKind::AutoResponder, RuleListKind::Modifier,
                                  RuleListKind::TcpRedirector, RuleListKind::Highlighting})
            if (TraitsOf(kind).settingsSection == pane->GetSettingsSection()) traits = &TraitsOf(kind);
        ASSERT_NE(traits, nullptr);
        EXPECT_EQ(pane->Cells().RuleRowCount(), 2);
        EXPECT_EQ(pane->Cells().HasHitColumn(), traits->baseHitColumn || traits->ownHitColumn);
        EXPECT_EQ(pane->ResetButton() != nullptr, traits->resetButton);
        EXPECT_NE(pane->ExportButton()->GetToolTipText().Find(traits->title), wxNOT_FOUND);
        Drain();
        sent_.clear();
        commands_.clear();

        // Tick rule 1: stored, one packet, the user name by the table, the message by the table.
        ClickButton(*pane, pane->Cells().RecordAt(1), 0, kRuleCheckBoxId);
        EXPECT_EQ(c.enabledOf(1), 1);
        const auto packet = engine_.ReadPacket(kSettingsChannelName, 5000);
        ASSERT_TRUE(packet.has_value());
        std::string_view xml;
        uint32_t saveFlag = 0;
        ASSERT_TRUE(velmora::rules::ParseSettingsPacket(std::span<const std::byte>(packet->payload), xml, saveFlag));
        EXPECT_EQ(saveFlag, 1u);
        EXPECT_EQ(engine_.ReadPacket(kEngineCommandChannelName, 1000).has_value(),
                  SendsUserNameOnToggle(*traits, true));
        if (traits->toggleNotify != 0) {
            ASSERT_EQ(sent_.size(), 1u);
            EXPECT_EQ(std::get<0>(sent_[0]), WM_RULES_CHANGED);
            EXPECT_EQ(std::get<1>(sent_[0]), traits->toggleNotify);
            EXPECT_NE(std::get<2>(sent_[0]), 0);
        } else {
            EXPECT_TRUE(sent_.empty());
        }
        sent_.clear();

        // Edit: the editor's id and the index, and no packet.
        ClickButton(*pane, pane->Cells().RecordAt(0), pane->Cells().ButtonsItem(), 2);
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0], Message(WM_OPEN_RULE_EDITOR, static_cast<uintptr_t>(traits->editor), 0));
        EXPECT_FALSE(engine_.ReadPacket(kSettingsChannelName, 300).has_value());
        sent_.clear();

        // New rule: the list's command at the main window.
        ClickButton(*pane, pane->Cells().NewRuleRow(), pane->Cells().ButtonsItem(), 1);
        EXPECT_EQ(commands_, std::vector<int>{traits->newRuleCommand});

        // Delete rule 0: erased, row gone, rule 1 is now row 0, the notice by the table.
        ClickButton(*pane, pane->Cells().RecordAt(0), pane->Cells().ButtonsItem(), 3);
        EXPECT_EQ(c.size(), 1u);
        EXPECT_EQ(pane->Cells().RuleRowCount(), 1);
        EXPECT_TRUE(pane->Cells().IsChecked(0));
        EXPECT_TRUE(engine_.ReadPacket(kSettingsChannelName, 5000).has_value());
        EXPECT_EQ(engine_.ReadPacket(kEngineCommandChannelName, 1000).has_value(), traits->deleteSendsUserName);
        if (traits->deleteNotify != 0) {
            ASSERT_EQ(sent_.size(), 1u);
            EXPECT_EQ(sent_[0], Message(WM_RULES_CHANGED, traits->deleteNotify, 0));
        } else {
            EXPECT_TRUE(sent_.empty());
        }
        sent_.clear();

        // The reset button sends the list's own message.
        if (pane->ResetButton() != nullptr) {
            wxCommandEvent reset(wxEVT_BUTTON, CPaneBaseGridDlg::kResetButtonId);
            pane->ResetButton()->GetEventHandler()->ProcessEvent(reset);
            EXPECT_EQ(sent_, (std::vector<Message>{{traits->resetMessage, 0, 0}}));
        }
        pane->Destroy();
        PumpPendingEvents();
    }
}

TEST_F(RuleListsTest, FilterHitColumnFromItsOwnMap) {
    auto* filter = new CHttpFilterDlg(frame_, &application_);
    filter->SetHitCounts({{51, 4}});
    ASSERT_TRUE(filter->CreateDialog(host_));
    EXPECT_EQ(filter->Cells().HitsAt(0), 0.0);
    EXPECT_EQ(filter->Cells().HitsAt(1), 4.0);
    filter->SetHitCounts({{50, 9}});
    EXPECT_EQ(filter->Cells().HitsAt(0), 9.0);
    EXPECT_EQ(filter->Cells().HitsAt(1), 0.0);
    filter->SetHitCounts(filter->HitCounts());
    EXPECT_EQ(filter->HitCounts(), (HitCountMap{{50, 9}}));
    filter->Destroy();
}

}  // namespace
