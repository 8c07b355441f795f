// The five rule lists over the process's rules store, with a recording main
// window and the process's link to a test engine: what each list shows and
// sends, as one table.
#include <gtest/gtest.h>
#include <wx/panel.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "grid/grid_control.h"  // GridNotifyEvent
#include "grid/report_paint_manager.h"
#include "gui_theme/theme_fixture.h"
#include "link/ipc_client.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "support/engine_host.h"
#include "support/recording_pane_application.h"
#include "support/scoped_rules_store.h"
#include "tools/core/rules_grid_state.h"
#include "tools/rule_lists_dlg.h"
#include "tools/rules_grid.h"
#include "widgets/core/data_file_notices.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/core/modal_seam.h"
#include "widgets/themed_button.h"

using namespace testsupport;
using velmora::link::IPCControllerClient;
using velmora::link::kEngineCommandChannelName;
using velmora::link::kSettingsChannelName;
using velmora::rules::RulesStore;

namespace {

using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;

// Rule 1's name in every list: Latin-1 bytes, not UTF-8.
const std::string kLatin1Name = "r\xE8gle 1 \xFF";

// Records the cells the grid draws.
class RecordingPaintManager : public ReportPaintManager {
public:
    // Keeps a copy of every cell before passing it on, so the grid still draws normally and the
    // test can look up the text handed to a given record and item.
    void DrawCell(wxDC& dc, const ReportCellPaint& cell) override {
        cells.push_back(cell);
        ReportPaintManager::DrawCell(dc, cell);
    }
    std::vector<ReportCellPaint> cells;
};

// Each test starts with two disabled rules in each of the five store lists, a running test engine
// and client, and main-window messages and menu commands recorded. It also has a host panel for
// the lists to live in.
class RuleListsTest : public ThemeFixture {
protected:
    // Starts empty, so the store holds only the rules SetUp adds.
    testsupport::ScopedRulesStore rulesStore_{testsupport::ScopedRulesStore::Start::Empty};
    void SetUp() override {
        ThemeFixture::SetUp();
        RulesStore& store = RulesStore::Instance();
        // Rule 0 is named "rule 0" and rule 1 carries the Latin-1 name. Both start with Enabled 0,
        // so a tick shows up as 1. URL and modifier rules get ids 50 and 51, which the hit-count
        // maps key on; redirect and highlight rules are given no id.
        for (int i = 0; i < 2; ++i) {
            const std::string name = i == 0 ? "rule 0" : kLatin1Name;
            velmora::rules::UrlRule url;
            url.Name = name;
            url.Id = 50 + i;
            url.Enabled = 0;
            // The same UrlRule value goes into both the filter list and the auto-responder list.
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
        // Every main-window message becomes one (number, wParam, lParam) entry and is answered
        // with 0, so the tests compare sent_ against what each list's traits promise.
        SetMainWindowSender([this](uint32_t number, uintptr_t wParam, intptr_t lParam) {
            sent_.emplace_back(number, wParam, lParam);
            return intptr_t{0};
        });
        // Menu commands reaching the frame are kept by id; the new-rule button is checked through
        // these, not through sent_.
        frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands_.push_back(e.GetId()); });
        // The host is a child of panel_, so wx destroys it with its parent.
        host_ = new wxPanel(panel_, wxID_ANY, wxPoint(0, 0), wxSize(320, 240));
    }
    void TearDown() override {
        // Cleared first, so nothing sent after this point reaches a lambda that still holds this
        // fixture.
        SetMainWindowSender({});
        ThemeFixture::TearDown();
        IPCControllerClient::Instance().Stop();
    }
    // Reads both channels until a short read comes back empty. After this, the next read sees only
    // what the next action sends.
    void Drain() {
        while (engine_.ReadPacket(kSettingsChannelName, 100)) {
        }
        while (engine_.ReadPacket(kEngineCommandChannelName, 100)) {
        }
    }
    // Paints the grid first, because the button rectangles are the ones the last paint placed.
    // Then it finds the button with `id` in the record's `item` cell and sends motion, left-down
    // and left-up at its centre, in that order, as a pointer would. For example, a rect at x 2
    // with width 14 is hit at x 9. If no such button is placed, the test fails and nothing is
    // sent.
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
    RecordingPaneApplication application_{profile_};
    wxPanel* host_ = nullptr;
    std::vector<Message> sent_;
    std::vector<int> commands_;
};

// One row of the table. The accessors read the store directly, so the checks see what a list
// stored, not what its grid shows.
struct ListCase {
    const char* name;
    RuleListKind kind;
    std::function<CPaneBaseGridDlg*(wxWindow*, IPaneApplication*)> make;
    std::function<int(int)> enabledOf;  // rule i's Enabled in the store
    std::function<size_t()> size;
};

// The five lists over the process's store.
std::vector<ListCase> FiveLists() {
    RulesStore& store = RulesStore::Instance();
    return {
        {"filter", RuleListKind::HttpFilter, [](wxWindow* w, IPaneApplication* a) { return new CHttpFilterDlg(w, a); },
         [&](int i) { return store.HttpFilterRules[i].Enabled; }, [&] { return store.HttpFilterRules.size(); }},
        {"auto-responder", RuleListKind::AutoResponder,
         [](wxWindow* w, IPaneApplication* a) { return new CAutoResponderDlg(w, a); },
         [&](int i) { return store.AutoResponderRules[i].Enabled; }, [&] { return store.AutoResponderRules.size(); }},
        {"modifier", RuleListKind::Modifier, [](wxWindow* w, IPaneApplication* a) { return new CHttpModifierDlg(w, a); },
         [&](int i) { return store.HttpModifierRules[i].Enabled; }, [&] { return store.HttpModifierRules.size(); }},
        {"redirector", RuleListKind::TcpRedirector,
         [](wxWindow* w, IPaneApplication* a) { return new CTcpRedirectorDlg(w, a); },
         [&](int i) { return store.TcpRedirectRules[i].Enabled; }, [&] { return store.TcpRedirectRules.size(); }},
        {"highlighting", RuleListKind::Highlighting,
         [](wxWindow* w, IPaneApplication* a) { return new CHighlightingDlg(w, a); },
         [&](int i) { return store.HighlightRules[i].Enabled; }, [&] { return store.HighlightRules.size(); }},
    };
}

// Each list is taken through the same script: its rows and the drawn name, then tick, edit, new
// rule, delete, reset, and deleting the last rule. Every expectation comes from the list's
// RuleListTraits.
TEST_F(RuleListsTest, EachListShowsItsRulesAndSendsWhatItsRowSays) {
    for (const ListCase& c : FiveLists()) {
        SCOPED_TRACE(c.name);
        CPaneBaseGridDlg* pane = c.make(frame_, &application_);
        ASSERT_TRUE(pane->CreateDialog(host_));
        PumpPendingEvents();
        const RuleListTraits* traits = &TraitsOf(c.kind);
        EXPECT_EQ(pane->GetSettingsSection(), traits->settingsSection);
        // Only rule rows are counted; the new-rule row is a pinned header record, not one of them.
        EXPECT_EQ(pane->Cells().RuleRowCount(), 2);

        // Rule 1's name keeps its bytes and is drawn with each byte as a character.
        EXPECT_EQ(pane->Grid()->GetModel().GetCaption(*pane->Cells().RecordAt(1), 1), kLatin1Name);
        // The grid takes ownership. `drawn` is used only before OnThemeChanged below puts the
        // list's own paint manager back.
        auto recording = std::make_unique<RecordingPaintManager>();
        RecordingPaintManager& drawn = *recording;
        pane->Grid()->SetPaintManager(std::move(recording));
        const wxSize size = pane->Grid()->GetClientSize();
        RenderToImage(size, 0, [&](wxDC& dc) { pane->Grid()->PaintTo(dc, wxRect(wxPoint(0, 0), size)); });
        const auto name = std::find_if(drawn.cells.begin(), drawn.cells.end(), [&](const ReportCellPaint& cell) {
            return cell.record == pane->Cells().RecordAt(1) && cell.item == 1;
        });
        ASSERT_NE(name, drawn.cells.end());
        // Each Latin-1 byte is drawn as one character, encoded as UTF-8 for the drawn text: 0xE8
        // becomes C3 A8 and 0xFF becomes C3 BF.
        EXPECT_EQ(name->text, "r\xC3\xA8gle 1 \xC3\xBF");
        pane->OnThemeChanged();  // the list's own paint manager again
        // The hit column shows if either the base or the list itself asks for it.
        EXPECT_EQ(pane->Cells().HasHitColumn(), traits->baseHitColumn || traits->ownHitColumn);
        EXPECT_EQ(pane->ResetButton() != nullptr, traits->resetButton);
        EXPECT_NE(pane->ExportButton()->GetToolTipText().Find(traits->title), wxNOT_FOUND);
        // Packets, messages and commands from creating the pane are cleared, so only the tick's
        // effects are counted.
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
        // The payload is split into the settings XML and a save flag; a tick must ask for a save
        // (flag 1).
        ASSERT_TRUE(velmora::rules::ParseSettingsPacket(std::span<const std::byte>(packet->payload), xml, saveFlag));
        EXPECT_EQ(saveFlag, 1u);
        EXPECT_EQ(engine_.ReadPacket(kEngineCommandChannelName, 1000).has_value(),
                  SendsUserNameOnToggle(*traits, true));
        // A toggleNotify of 0 means the list sends nothing on a tick. Otherwise exactly one
        // WM_RULES_CHANGED is sent, with that value as wParam and a nonzero lParam.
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
        // In the buttons cell, as these clicks use them, button 1 is new rule, 2 is edit and 3 is
        // delete. Edit sends exactly one message.
        ASSERT_EQ(sent_.size(), 1u);
        // The wParam is the trait's editor and the lParam is 0, the index of the clicked row.
        EXPECT_EQ(sent_[0], Message(WM_OPEN_RULE_EDITOR, static_cast<uintptr_t>(traits->editor), 0));
        EXPECT_FALSE(engine_.ReadPacket(kSettingsChannelName, 300).has_value());
        sent_.clear();

        // New rule: the list's command at the main window.
        ClickButton(*pane, pane->Cells().NewRuleRow(), pane->Cells().ButtonsItem(), 1);
        // The new-rule button reaches the main window as a menu command, not as a message.
        EXPECT_EQ(commands_, std::vector<int>{traits->newRuleCommand});

        // Delete rule 0: erased, row gone, rule 1 is now row 0, the notice by the table.
        ClickButton(*pane, pane->Cells().RecordAt(0), pane->Cells().ButtonsItem(), 3);
        // Rule 1, ticked above, moves up to row 0, so row 0 must now be checked.
        EXPECT_EQ(c.size(), 1u);
        EXPECT_EQ(pane->Cells().RuleRowCount(), 1);
        EXPECT_TRUE(pane->Cells().IsChecked(0));
        // A delete always publishes the store. Whether a user name follows is a separate trait
        // from the toggle one.
        EXPECT_TRUE(engine_.ReadPacket(kSettingsChannelName, 5000).has_value());
        EXPECT_EQ(engine_.ReadPacket(kEngineCommandChannelName, 1000).has_value(), traits->deleteSendsUserName);
        if (traits->deleteNotify != 0) {
            ASSERT_EQ(sent_.size(), 1u);
            // Unlike the tick's message, the delete notice carries lParam 0.
            EXPECT_EQ(sent_[0], Message(WM_RULES_CHANGED, traits->deleteNotify, 0));
        } else {
            EXPECT_TRUE(sent_.empty());
        }
        sent_.clear();
        // The delete button selected the rule it deleted: no selection is left.
        EXPECT_EQ(pane->Grid()->GetSelectedRule(), nullptr);
        EXPECT_EQ(pane->Grid()->FindSelectedRow(), nullptr);

        // The reset button sends the list's own message.
        if (pane->ResetButton() != nullptr) {
            // The reset click goes straight to the button's handler under kResetButtonId. It must
            // produce exactly the trait's reset message with both parameters 0.
            wxCommandEvent reset(wxEVT_BUTTON, CPaneBaseGridDlg::kResetButtonId);
            pane->ResetButton()->GetEventHandler()->ProcessEvent(reset);
            EXPECT_EQ(sent_, (std::vector<Message>{{traits->resetMessage, 0, 0}}));
        }

        // Deleting the only rule leaves the new-rule row alone, and its button still works.
        ClickButton(*pane, pane->Cells().RecordAt(0), pane->Cells().ButtonsItem(), 3);
        // With the store empty, the model has no rows but keeps its one pinned header record, the
        // new-rule row.
        EXPECT_EQ(c.size(), 0u);
        EXPECT_EQ(pane->Cells().RuleRowCount(), 0);
        EXPECT_EQ(pane->Grid()->GetModel().GetRowCount(), 0);
        EXPECT_EQ(pane->Grid()->GetModel().GetPinnedRecords(RecordPin::Header).size(), 1u);
        EXPECT_EQ(pane->Grid()->GetSelectedRule(), nullptr);
        // Cleared because the earlier new-rule click is still recorded.
        commands_.clear();
        ClickButton(*pane, pane->Cells().NewRuleRow(), pane->Cells().ButtonsItem(), 1);
        EXPECT_EQ(commands_, std::vector<int>{traits->newRuleCommand});
        // Draining before Destroy and pumping after it keep this list's packets and its deferred
        // destruction out of the next case.
        Drain();
        pane->Destroy();
        PumpPendingEvents();
    }
}

// Every list publishes the whole store, so this one oversized filter URL pushes all five cases
// past the limit.
TEST_F(RuleListsTest, ATickWithAStoreTooLargeForOnePacketIsToldOnceKeptAndNotSent) {
    // Past one packet through a field no list shows.
    RulesStore::Instance().HttpFilterRules[0].Url = std::string(velmora::rules::kMaxSettingsXmlBytes, 'u');
    for (const ListCase& c : FiveLists()) {
        SCOPED_TRACE(c.name);
        // Boxes a list asks for are recorded instead of shown; the override lasts only for this
        // case.
        ScriptedModalPresenter boxes;
        const ScopedModalOverride answer(boxes);
        CPaneBaseGridDlg* pane = c.make(frame_, &application_);
        ASSERT_TRUE(pane->CreateDialog(host_));
        PumpPendingEvents();
        Drain();
        // Boxes from creating the pane are not counted.
        const size_t boxesBefore = boxes.Requests().size();

        ClickButton(*pane, pane->Cells().RecordAt(1), 0, kRuleCheckBoxId);
        // Too large to send, the tick is still kept, both in the store and in the grid.
        EXPECT_EQ(c.enabledOf(1), 1);
        EXPECT_TRUE(pane->Cells().IsChecked(1));
        ASSERT_EQ(boxes.Requests().size(), boxesBefore + 1);
        const ModalRequest& box = boxes.Requests().back();
        EXPECT_EQ(box.kind, ModalKind::ProgramBox);
        EXPECT_EQ(box.iconKind, MB_ICONERROR);
        // The notice carries the size of the whole store's XML, taken after the tick.
        EXPECT_EQ(box.text, RulesTooLargeNotice(RulesStore::Instance().ToXmlString().size()));
        EXPECT_FALSE(engine_.ReadPacket(kSettingsChannelName, 300).has_value());
        // The user name goes as the table says: the engine keeps its rules and learns the user again.
        EXPECT_EQ(engine_.ReadPacket(kEngineCommandChannelName, 1000).has_value(),
                  SendsUserNameOnToggle(TraitsOf(c.kind), true));
        pane->Destroy();
        PumpPendingEvents();
    }
}

// The map is keyed by rule id and read by row: ids 50 and 51 sit in rows 0 and 1.
TEST_F(RuleListsTest, FilterHitColumnFromItsOwnMap) {
    auto* filter = new CHttpFilterDlg(frame_, &application_);
    // With only id 51 given a count, row 0 reads 0 and row 1 reads 4.
    filter->SetHitCounts({{51, 4}});
    ASSERT_TRUE(filter->CreateDialog(host_));
    EXPECT_EQ(filter->Cells().HitsAt(0), 0.0);
    EXPECT_EQ(filter->Cells().HitsAt(1), 4.0);
    // A new map replaces the old one entirely, so id 51, now absent, reads 0.
    filter->SetHitCounts({{50, 9}});
    EXPECT_EQ(filter->Cells().HitsAt(0), 9.0);
    EXPECT_EQ(filter->Cells().HitsAt(1), 0.0);
    // Handing the list its own map back leaves the map unchanged.
    filter->SetHitCounts(filter->HitCounts());
    EXPECT_EQ(filter->HitCounts(), (HitCountMap{{50, 9}}));
    filter->Destroy();
}

}  // namespace
