// The rule panes' notices in the whole window: the hit maps reaching the
// rule-list panes (at once, after a sash drag, or when a list's window is
// made), and a saved filter rule applied to traffic from velmora-engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "frame_fixture.h"
#include "panes/core/main_ids.h"
#include "panes/pane_content.h"
#include "rules/rule_matching.h"
#include "rules/rules_store.h"
#include "shell/tab_group_layer.h"
#include "support/engine_process.h"
#include "support/scoped_rules_store.h"
#include "tools/tool_pane_dialogs.h"

using std::chrono::seconds;
using velmora::rules::MatchMode;
using velmora::rules::RulesStore;
using velmora::rules::UrlRule;

namespace {

// A rule list that notes every map handed to it.
class RecordingList : public CEmptyPane, public IHitCountList {
public:
    RecordingList() : CEmptyPane(1) {}
    void SetHitCounts(const HitCountMap& hits) override { received.push_back(hits); }
    std::vector<HitCountMap> received;
};

class RuleListHandOver : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        MainFrameWithTestEngine::SetUp();
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
    }
    CTabGroupLayer& Layer() { return *frame_->DockLayer(); }
    RecordingList* List(PaneId id) { return dynamic_cast<RecordingList*>(Layer().Content(id)); }
    // The list's pane makes a recording list, with the window's own attach
    // step, from its next display on; a content made before goes first.
    void Register(PaneId id) {
        Layer().RegisterPaneContent(id, {[] { return std::make_unique<RecordingList>(); },
                                         [this, id](CPaneBase&) { frame_->AttachHitCounts(id); }});
        if (wxWindow* made = Layer().ContentWindow(id)) {
            made->Destroy();
            ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Layer().ContentWindow(id) == nullptr; }, seconds(30)));
        }
    }
    void Show(PaneId id) {
        frame_->ShowToolPane(ToInt(id));
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return List(id) != nullptr; }, seconds(30))) << ToInt(id);
    }

    CMainFrame* frame_ = nullptr;
};

TEST_F(RuleListHandOver, NoticesDuringASashDragReachEachShownListOnceAndALaterListGetsTheMapOnCreation) {
    for (PaneId id : {PaneId::Filter, PaneId::AutoResponder, PaneId::Modifier}) Register(id);
    frame_->OnTransactionFiltered(1, 3);
    frame_->OnAutoResponderRuleHit(5);
    frame_->OnModifierRuleHit(6);
    Show(PaneId::Filter);
    Show(PaneId::AutoResponder);
    // Each list made got its map in the attach step.
    EXPECT_EQ(List(PaneId::Filter)->received, (std::vector<HitCountMap>{{{3, 1}}}));
    EXPECT_EQ(List(PaneId::AutoResponder)->received, (std::vector<HitCountMap>{{{5, 1}}}));
    ASSERT_EQ(Layer().ContentWindow(PaneId::Modifier), nullptr);
    for (PaneId id : {PaneId::Filter, PaneId::AutoResponder}) List(id)->received.clear();

    // The answers: 1 for the rules notice whatever its wParam, 0 for the lists'.
    EXPECT_EQ(frame_->SendVMsg(WM_RULES_CHANGED, 7, 0), 1);
    frame_->EnterSizing();
    EXPECT_EQ(frame_->SendVMsg(WM_FILTER_RULES_CHANGED), 0);
    EXPECT_EQ(frame_->SendVMsg(WM_AUTORESPONDER_RULES_CHANGED), 0);
    EXPECT_EQ(frame_->SendVMsg(WM_MODIFIER_RULES_CHANGED), 0);
    for (PaneId id : {PaneId::Filter, PaneId::AutoResponder}) EXPECT_TRUE(List(id)->received.empty()) << ToInt(id);
    frame_->ExitSizing();
    for (PaneId id : {PaneId::Filter, PaneId::AutoResponder})
        EXPECT_EQ(List(id)->received, std::vector<HitCountMap>{HitCountMap{}}) << ToInt(id);
    EXPECT_EQ(Layer().ContentWindow(PaneId::Modifier), nullptr);

    // A hit while the modifier list has no window reaches it when it is made.
    frame_->OnModifierRuleHit(8);
    Show(PaneId::Modifier);
    EXPECT_EQ(List(PaneId::Modifier)->received, (std::vector<HitCountMap>{{{8, 1}}}));
}

// A highlighting change and the theme switches that apply it again keep the
// rows and the selection of both grids.
TEST_F(RuleListHandOver, HighlightingAndThemeChangesKeepTheRowsAndTheSelection) {
    for (uint32_t id = 1; id <= 8; ++id) {
        RequestHeadersRecord r;
        r.Head.TransactionId = id;
        r.Head.Timing.sendStart = 1000 + id;
        r.Head.Timing.recvEnd = 1010 + id;
        r.ProcessName = "browser";
        r.IsClient = id % 4 != 0 ? 1 : 0;
        r.Url = "http://www.example.com/" + std::to_string(id);
        r.RequestHead = "GET /" + std::to_string(id) + " HTTP/1.1\r\nHost: www.example.com\r\n\r\n";
        frame_->OnRequestHeaders(r);
    }
    CGridControl* outbound = frame_->OutboundGrid();
    CGridControl* inbound = frame_->InboundGrid();
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return outbound->GetRowCount() == 6 && inbound->GetRowCount() == 2; }, seconds(30)));
    outbound->SelectTransactions({2, 5});
    inbound->SelectTransactions({8});
    const std::vector<uint32_t> outSelected = frame_->SelectedRowIds(SessionGrid::Outbound);
    const std::vector<uint32_t> inSelected = frame_->SelectedRowIds(SessionGrid::Inbound);
    ASSERT_EQ(outSelected.size(), 2u);
    ASSERT_EQ(inSelected, std::vector<uint32_t>{8});

    EXPECT_EQ(frame_->SendVMsg(WM_RULES_CHANGED, kRulesChangedHighlighting), 1);
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) frame_->SetTheme(theme);
    EXPECT_EQ(outbound->GetRowCount(), 6);
    EXPECT_EQ(inbound->GetRowCount(), 2);
    EXPECT_EQ(frame_->SelectedRowIds(SessionGrid::Outbound), outSelected);
    EXPECT_EQ(frame_->SelectedRowIds(SessionGrid::Inbound), inSelected);
    EXPECT_EQ(frame_->Store().Count(), 8u);
}

// The stand-in as its own process, the window linked to it.
class FilterRuleWithStandIn : public testing::Test {
protected:
    testsupport::ScopedRulesStore rulesStore_;
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
    }
    void TearDown() override {
        std::vector<wxWindow*> open(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        for (wxWindow* window : open) window->Close(true);
        testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); });
    }
    // Publishes the store and pumps until the stand-in applied it.
    void Publish() {
        const size_t applied = engine_->Lines("settings applied").size();
        RulesStore::Instance().SendToEngine(0, client_);
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return engine_->Lines("settings applied").size() > applied; }, seconds(30)));
    }
    size_t Matching(const UrlRule& rule) const {
        const velmora::rules::PreparedFilterRule prepared(rule);
        return std::count_if(frame_->Store().Transactions().begin(), frame_->Store().Transactions().end(),
                             [&](const auto& t) {
                                 return prepared.Evaluate(t->Request.Header, t->App, t->Url.starts_with("https://"),
                                                          t->IpAddr) == velmora::rules::FilterRuleResult::Match;
                             });
    }

    testsupport::TestEnvironment env_;
    std::unique_ptr<EngineProcess> engine_;
    IPCControllerClient client_;
    Profile profile_;
    ThemeCache themeCache_{profile_};
    CMainFrame* frame_ = nullptr;
};

// The order of the traffic: the rule's application is captured, the rule is
// published and the stand-in hides the rest of its traffic (slot 0), then
// the rule is saved in the window and removes what was captured of it. The
// traffic starts once the window is up (with the first rules published) and
// lasts some 8 s, so a slow machine still publishes the rule while it runs.
TEST_F(FilterRuleWithStandIn, ASavedRuleRemovesWhatWasCapturedAndTheStandInHidesTheRest) {
    engine_ = std::make_unique<EngineProcess>(
        env_, std::vector<std::string>{"--await-rules", "--rate", "100", "--count", "800", "--inbound", "20"});
    ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    frame_->ShowToolPane(ToInt(PaneId::Filter));
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->DockLayer()->ContentWindow(PaneId::Filter) != nullptr; }, seconds(30)));

    RulesStore& store = RulesStore::Instance();
    store.HttpFilterRules.clear();
    Publish();
    UrlRule rule;
    rule.Name = "chromium";
    rule.Id = store.NextHttpFilterId++;
    rule.App = "chromium";
    store.HttpFilterRules.push_back(rule);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Matching(rule) >= 3; }, seconds(60)));
    Publish();
    // Every transaction the stand-in sent or hid has arrived.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !engine_->Lines("source done").empty(); }, seconds(120)));
    const std::string done = engine_->Lines("source done").front();
    const int sent = std::stoi(done.substr(done.find("sent=") + 5));
    const int hidden = std::stoi(done.substr(done.find("filtered=") + 9));
    ASSERT_GT(hidden, 0) << done;
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            return static_cast<int>(frame_->Store().Count()) == sent &&
                   frame_->Store().FilteredOutbound() + frame_->Store().FilteredInbound() == hidden;
        },
        seconds(60)))
        << done << ": " << frame_->Store().Count() << " records";
    // The stand-in's notices counted as the rule's hits.
    EXPECT_EQ(frame_->Store().HitCounts(HitCountList::HttpFilter), (HitCountMap{{rule.Id, hidden}}));

    const size_t matching = Matching(rule);
    ASSERT_GT(matching, 0u);
    const int32_t outboundBefore = frame_->Store().FilteredOutbound();
    EXPECT_EQ(frame_->SendVMsg(WM_RULES_CHANGED, kRulesChangedFilterRule, reinterpret_cast<intptr_t>(&rule)), 1);

    EXPECT_EQ(Matching(rule), 0u);
    EXPECT_EQ(frame_->Store().Count(), sent - matching);
    // The generated chrome traffic is outbound.
    EXPECT_EQ(frame_->Store().FilteredOutbound(), outboundBefore + static_cast<int32_t>(matching));
    EXPECT_EQ(frame_->Store().FilteredOutbound() + frame_->Store().FilteredInbound(),
              hidden + static_cast<int32_t>(matching));
    EXPECT_EQ(frame_->Store().HitCounts(HitCountList::HttpFilter),
              (HitCountMap{{rule.Id, hidden + static_cast<int32_t>(matching)}}));
    EXPECT_EQ(frame_->ToolDialog<CHttpFilterDlg>()->HitCounts(), frame_->Store().HitCounts(HitCountList::HttpFilter));
    EXPECT_EQ(frame_->StatusPaneText(kStatusRequestCountPane),
              wxString::Format("%d requests", static_cast<int>(frame_->Store().Count())));
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->OutboundGrid()->GetRowCount() + frame_->InboundGrid()->GetRowCount() ==
                     static_cast<int>(frame_->Store().Count()); },
        seconds(30)));

    // A rule whose URL pattern does not compile matches nothing.
    UrlRule broken;
    broken.Id = store.NextHttpFilterId++;
    broken.Url = "(";
    broken.UrlMatch = static_cast<int32_t>(MatchMode::Regex);
    const size_t count = frame_->Store().Count();
    EXPECT_EQ(frame_->SendVMsg(WM_RULES_CHANGED, kRulesChangedFilterRule, reinterpret_cast<intptr_t>(&broken)), 1);
    EXPECT_EQ(frame_->Store().Count(), count);
    EXPECT_EQ(frame_->Store().HitCounts(HitCountList::HttpFilter).count(broken.Id), 0u);
}

}  // namespace
