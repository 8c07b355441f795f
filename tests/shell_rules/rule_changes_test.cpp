// The main window's answers to the rule panes' notices over a real store,
// capture control and refresh scheduler, with recording grids and window.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "grid/core/direction_sessions_grid.h"
#include "panes/core/main_ids.h"
#include "rules/rule_matching.h"
#include "rules/rule_records.h"
#include "rules/rules_store.h"
#include "shell/core/rule_changes.h"
#include "shell_capture/capture_fixture.h"

namespace {

using namespace capturetest;
using velmora::rules::MatchMode;
using velmora::rules::UrlRule;

// A captured request: the head names Host and path, the Url is the engine's
// own text (the rules read the head, the Url only for its scheme).
struct Capture {
    uint32_t id;
    bool outbound;
    std::string process;
    std::string ip;
    std::string url;
    std::string head;
};

Capture Request(uint32_t id, bool outbound, std::string process, std::string ip = "10.0.0.1",
                std::string url = "http://www.example.com/a",
                std::string head = "GET /a HTTP/1.1\r\nHost: www.example.com\r\n\r\n") {
    return {id, outbound, std::move(process), std::move(ip), std::move(url), std::move(head)};
}

// Empty strings leave that criterion of the rule blank. The match mode is stored in UrlMatch as
// its integer value.
UrlRule Rule(int32_t id, int32_t enabled, std::string app = "", std::string url = "",
             MatchMode mode = MatchMode::Exact, std::string ip = "", std::string method = "") {
    UrlRule rule;
    rule.Id = id;
    rule.Enabled = enabled;
    rule.App = std::move(app);
    rule.Url = std::move(url);
    rule.UrlMatch = static_cast<int32_t>(mode);
    rule.IpAddr = std::move(ip);
    rule.Method = std::move(method);
    return rule;
}

class RuleChangesTest : public CaptureTest {
protected:
    // Builds a request-headers record with RequestHead, using process id 1000 + id, and overrides
    // its process, address and head. The store receives it as a headers notice.
    void Capture(const struct Capture& c) {
        RequestHeadersRecord r = RequestHead(c.id, c.outbound, 1000 + c.id, c.url);
        r.ProcessName = c.process;
        r.IpAddr = c.ip;
        r.RequestHead = c.head;
        store.OnRequestHeaders(r);
    }
    // Outbound 1, 2, 4 and inbound 3, 5; "chrome.exe" made 1, 3 and 4.
    void CaptureMixed() {
        for (const struct Capture& c : {Request(1, true, "chrome.exe"), Request(2, true, "curl.exe"),
                                        Request(3, false, "chrome.exe"), Request(4, true, "chrome.exe"),
                                        Request(5, false, "curl.exe")})
            Capture(c);
        // Copies the store's records into the window's recording grids so the grids hold rows to
        // remove.
        FillGrids();
    }
    std::vector<uint32_t> StoreIds() const {
        std::vector<uint32_t> ids;
        for (const auto& t : store.Transactions()) ids.push_back(t->Id);
        return ids;
    }
    static std::vector<uint32_t> RowIds(const RecordingGrid& grid) {
        std::vector<uint32_t> ids;
        for (const HttpTransaction* t : grid.rows) ids.push_back(t->Id);
        return ids;
    }
    // The work fake is handed the fixture's scheduler.
    RuleChangesTest() { work.scheduler = &scheduler; }
    // Passes the notice straight to RuleChanges and returns the handler's result; every notice in
    // these tests answers 1.
    intptr_t Send(uintptr_t wParam, const UrlRule* rule) { return rules.OnRulesChanged(wParam, rule); }

    // Wires the handler under test to the fixture's store, scheduler, capture control and
    // recording window.
    RuleChanges rules{store, scheduler, control, window};
};

// One case of a saved filter rule. It gives the ids still in the store, the expected filter hit
// map, the outbound and inbound filter counters, and whether the grids and the deferred hit
// hand-over are touched.
struct SavedRuleCase {
    const char* name;
    std::optional<UrlRule> rule;
    bool sizing;
    std::vector<uint32_t> kept;
    HitCountMap hits;
    int32_t filteredOutbound;
    int32_t filteredInbound;
    bool applied;   // the grids were repopulated and the status bar updated
    bool handedOver;  // at once, or owed until the drag ends when sizing
};

// chrome.exe made records 1, 3 and 4, so a matching rule removes them. Outbound rises 1 + 2 = 3,
// inbound rises 0 + 1 = 1, and rule 7's hits rise 1 + 3 = 4. A rule that matches nothing still
// repopulates, but hands no hits over.
TEST_F(RuleChangesTest, ASavedFilterRuleRemovesWhatItMatchesAndCountsItsHits) {
    // Slot 0 counted one hide of rule 7 before: outbound 1, hits {7: 1}.
    const SavedRuleCase cases[] = {
        {"null rule", std::nullopt, false, {1, 2, 3, 4, 5}, {{7, 1}}, 1, 0, false, false},
        {"disabled", Rule(7, 0, "chrome.exe"), false, {1, 2, 3, 4, 5}, {{7, 1}}, 1, 0, false, false},
        {"matches nothing", Rule(7, 1, "wget.exe"), false, {1, 2, 3, 4, 5}, {{7, 1}}, 1, 0, true, false},
        {"both directions", Rule(7, 1, "chrome.exe"), false, {2, 5}, {{7, 4}}, 3, 1, true, true},
        {"another rule's id", Rule(9, 1, "chrome.exe"), false, {2, 5}, {{7, 1}, {9, 3}}, 3, 1, true, true},
        {"while sized", Rule(7, 1, "chrome.exe"), true, {2, 5}, {{7, 4}}, 3, 1, true, true},
    };
    for (const SavedRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty session list, adds the one earlier hide of rule 7, and
        // captures the five mixed records.
        control.ClearSessions();
        store.OnTransactionFiltered(1, 7);
        CaptureMixed();
        if (c.sizing) scheduler.EnterSizing();
        log.clear();
        refreshLog.clear();

        // Every notice answers 1, even for a null or disabled rule.
        EXPECT_EQ(Send(kRulesChangedFilterRule, c.rule ? &*c.rule : nullptr), 1);

        EXPECT_EQ(StoreIds(), c.kept);
        for (uint32_t id : {1u, 2u, 3u, 4u, 5u}) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), id) != c.kept.end();
            EXPECT_EQ(store.FindTransaction(id) != nullptr, kept) << id;
        }
        // The grids dropped exactly the removed rows; the panes hold only kept records.
        std::vector<uint32_t> rows = RowIds(window.outbound);
        // The rows of both grids together must equal the kept ids, once sorted.
        for (uint32_t id : RowIds(window.inbound)) rows.push_back(id);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.kept);
        // No pane may still point at a removed record.
        EXPECT_TRUE(AllInStore(window.paneRows));
        EXPECT_EQ(store.HitCounts(HitCountList::HttpFilter), c.hits);
        EXPECT_EQ(store.FilteredOutbound(), c.filteredOutbound);
        EXPECT_EQ(store.FilteredInbound(), c.filteredInbound);
        EXPECT_EQ(window.outbound.Count("repopulate"), c.applied ? 1u : 0u);
        EXPECT_EQ(window.inbound.Count("repopulate"), c.applied ? 1u : 0u);
        EXPECT_EQ(Count("status bar"), c.applied ? 1u : 0u);
        // The filter hits go to the filter list at once only when no drag is in progress.
        EXPECT_EQ(Count("hits to filter"), c.handedOver && !c.sizing ? 1u : 0u);
        // The scheduler's owed filter hand-over ("hits 0") never runs while the notice is handled.
        EXPECT_EQ(std::count(refreshLog.begin(), refreshLog.end(), "hits 0"), 0);
        EXPECT_EQ(window.waitCursor, 0);
        if (c.sizing) {
            scheduler.ExitSizing();
            // After the drag, the owed hand-over runs once, and only when the rule removed
            // something.
            EXPECT_EQ(std::count(refreshLog.begin(), refreshLog.end(), "hits 0"), c.handedOver ? 1 : 0);
        }
    }
}

// The structure grid is built for direction 1. curl.exe made outbound record 2 and inbound record
// 5, so only row 2 is removed from it.
TEST_F(RuleChangesTest, TheStructureGridKeepsItsTopRowAfterAFilterRuleOrAHighlightChange) {
    window.structure = std::make_unique<RecordingGrid>(log, "structure", 1);
    CaptureMixed();
    const UrlRule rule = Rule(3, 1, "curl.exe");
    Send(kRulesChangedFilterRule, &rule);
    // The structure grid is repopulated keeping its top row, not rebuilt from the start.
    EXPECT_EQ(window.structure->Count("repopulate top"), 1u);
    EXPECT_EQ(window.structure->Count("remove 2"), 1u);
    Send(kRulesChangedHighlighting, nullptr);
    EXPECT_EQ(window.structure->Count("repopulate top"), 2u);
    // A highlight change repopulates the structure grid again keeping its top row, but clears none
    // of its patterns.
    EXPECT_EQ(window.structure->Count("clear patterns"), 0u);
}

// The rule reads the request head for the URL and method, the application
// label, the remote address, and "https://" exactly at the start of the Url
// for the scheme of the URL it rebuilds.
TEST_F(RuleChangesTest, TheRuleSeesTheHeadTheApplicationTheAddressAndTheSecureFlag) {
    const UrlRule secureOnly = Rule(1, 1, "", "https://www.example.com/", MatchMode::StartsWith);
    const struct {
        const char* name;
        UrlRule rule;
        struct Capture request;
        bool removed;
    } cases[] = {
        {"https://", secureOnly, Request(1, true, "a", "", "https://elsewhere.test/x"), true},
        {"HTTPS://", secureOnly, Request(1, true, "a", "", "HTTPS://www.example.com/a"), false},
        {"Https://", secureOnly, Request(1, true, "a", "", "Https://www.example.com/a"), false},
        {"http://", secureOnly, Request(1, true, "a", "", "http://www.example.com/a"), false},
        {"no scheme", secureOnly, Request(1, true, "a", "", "www.example.com/a"), false},
        {"host from the head", Rule(1, 1, "", "http://api.test/v1", MatchMode::Exact),
         Request(1, false, "a", "", "http://www.example.com/a", "GET /v1 HTTP/1.1\r\nHost: api.test\r\n\r\n"), true},
        {"method from the head", Rule(1, 1, "", "", MatchMode::Exact, "", "post"),
         Request(1, true, "a", "", "http://x/", "POST /a HTTP/1.1\r\nHost: x\r\n\r\n"), true},
        {"other method", Rule(1, 1, "", "", MatchMode::Exact, "", "post"), Request(1, true, "a"), false},
        {"application label", Rule(1, 1, "Chrome.EXE"), Request(1, true, "chrome.exe"), true},
        {"address", Rule(1, 1, "", "", MatchMode::Exact, "10.0.0.9"), Request(1, true, "a", "10.0.0.9"), true},
        {"other address", Rule(1, 1, "", "", MatchMode::Exact, "10.0.0.9"), Request(1, true, "a", "10.0.0.90"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control.ClearSessions();
        Capture(c.request);
        // Record 2 matches none of the rules by process, address, scheme or method, so it must
        // always survive.
        Capture(Request(2, true, "other", "10.0.0.2", "ftp://x/", "BREW /pot HTCPCP/1.0\r\nHost: teapot\r\n\r\n"));
        Send(kRulesChangedFilterRule, &c.rule);
        EXPECT_EQ(store.FindTransaction(1) == nullptr, c.removed);
        EXPECT_NE(store.FindTransaction(2), nullptr);
    }
}

// The rule's pass in slices on four threads leaves what the pass on the
// calling thread leaves: the same records gone (those the rule matches one by
// one), both grids' rows removed one by one in the same order, the same hits.
TEST_F(RuleChangesTest, ConcurrencyTheRulePassOnFourThreadsRemovesWhatOneThreadRemovesInTheSameOrder) {
    // The rules use a contains match, a regex match, and a match on process plus method.
    const UrlRule cases[] = {
        Rule(1, 1, "", "/TRACKING/", MatchMode::Contains),
        Rule(2, 1, "", R"(^https://[a-z.]+/tracking/\d*5$)", MatchMode::Regex),
        Rule(3, 1, "curl.exe", "", MatchMode::Exact, "", "post"),
    };
    for (const UrlRule& rule : cases) {
        SCOPED_TRACE(rule.Id);
        struct Outcome {
            Log log;
            std::vector<uint32_t> kept;
            HitCountMap hits;
        } outcomes[2];
        std::vector<uint32_t> expected;
        for (int run = 0; run < 2; ++run) {
            control.ClearSessions();
            // Of the 20000 records, every third id starting at 1 is inbound. Every 25th id has a
            // /tracking/ path, every 4th is a POST, every 5th comes from curl.exe, and odd ids use
            // https.
            for (uint32_t id = 1; id <= 20000; ++id) {
                const std::string host = id % 3 == 0 ? "api.example.com" : "www.example.com";
                const std::string path = (id % 25 == 0 ? "/tracking/" : "/items/") + std::to_string(id);
                const std::string method = id % 4 == 0 ? "POST" : "GET";
                Capture(Request(id, id % 3 != 1, id % 5 == 0 ? "curl.exe" : "chrome.exe", "10.0.0.1",
                                (id % 2 ? "https://" : "http://") + host + path,
                                method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n"));
            }
            FillGrids();
            // With filter set, the outbound grid logs each removed row on its own, so the order of
            // removals can be compared between runs.
            window.outbound.filter = true;  // each removed row is taken out on its own, and logged
            if (run == 0) {
                expected.clear();
                for (const auto& t : store.Transactions()) {
                    const bool secure = std::string_view(t->Url).starts_with("https://");
                    if (velmora::rules::EvaluateFilterRule(rule, t->Request.Header, t->App, secure, t->IpAddr) ==
                        velmora::rules::FilterRuleResult::Match)
                        expected.push_back(t->Id);
                }
            }
            log.clear();
            // Run 0 uses the calling thread only; run 1 splits the pass over four threads.
            rules.SetWorkerThreads(run == 0 ? 1 : 4);
            Send(kRulesChangedFilterRule, &rule);
            outcomes[run] = {log, StoreIds(), store.HitCounts(HitCountList::HttpFilter)};
        }
        // Keeps each rule's matches well between none and all, so the comparison means something.
        EXPECT_GT(expected.size(), 100u);
        EXPECT_LT(expected.size(), 20000u - 100u);
        std::vector<uint32_t> removed;
        for (const std::string& line : outcomes[0].log)
            if (line.starts_with("out remove ")) removed.push_back(static_cast<uint32_t>(std::stoul(line.substr(11))));
        EXPECT_EQ(removed, expected);
        // Four threads must leave the same log, in order, as one thread.
        EXPECT_EQ(outcomes[1].log, outcomes[0].log);
        EXPECT_EQ(outcomes[1].kept, outcomes[0].kept);
        EXPECT_EQ(outcomes[0].kept.size() + expected.size(), 20000u);
        EXPECT_EQ(outcomes[1].hits, outcomes[0].hits);
        // The hit map holds one entry, the rule's id, counting every record it removed.
        EXPECT_EQ(outcomes[0].hits, (HitCountMap{{rule.Id, static_cast<int32_t>(expected.size())}}));
    }
}

TEST_F(RuleChangesTest, AHighlightChangeColoursEveryRecordAgainOnBothGridsInStoreOrder) {
    CaptureMixed();
    // Notices 0 and 3 are neither rule notice the handler acts on: nothing is logged, yet each
    // still answers 1.
    for (uintptr_t wParam : {uintptr_t{0}, uintptr_t{3}}) EXPECT_EQ(Send(wParam, nullptr), 1);
    EXPECT_TRUE(log.empty());

    EXPECT_EQ(Send(kRulesChangedHighlighting, nullptr), 1);
    // Both grids clear their highlight caches first. Each grid then colours all five records in
    // store order, and both are repopulated last.
    Log expected = {"out clear patterns", "in clear patterns"};
    for (const char* grid : {"out", "in"}) {
        for (uint32_t id : {1, 2, 3, 4, 5}) expected.push_back(std::string(grid) + " highlight " + std::to_string(id));
    }
    expected.insert(expected.end(), {"out repopulate", "in repopulate"});
    EXPECT_EQ(log, expected);
    EXPECT_EQ(store.Count(), 5u);
    // The wait cursor shown during the pass is taken down again.
    EXPECT_EQ(window.waitCursor, 0);
}

// A window grid over a real sessions grid core: the highlighting calls
// colour the core's rows.
class CoreGrid : public RecordingGrid {
public:
    // The core gets pane id 1001 when outbound and 1002 when inbound; the recording base gets the
    // direction as 1 or 0.
    CoreGrid(Log& log, const std::string& name, bool outbound)
        : RecordingGrid(log, name, outbound ? 1 : 0), core(outbound ? 1001 : 1002, outbound) {
        // All columns are created so RowStyles compares every cell.
        core.CreateAllColumns();
    }
    void ClearHighlightingCache() override { core.ClearHighlightingCache(); }
    void ApplyHighlighting(HttpTransaction* t) override { core.ApplyHighlighting(t); }
    void ApplyHighlightingToList(std::span<HttpTransaction* const> list) override { core.ApplyHighlightingToList(list); }
    // Every row's cell styles, one line a row in row order.
    std::vector<std::string> RowStyles() {
        // The model is populated first so its row count and row records match the core's rows.
        velmora::ui::ReportModel& model = core.Model();
        model.Populate();
        std::vector<std::string> lines;
        for (int i = 0; i < model.GetRowCount(); ++i) {
            std::string line;
            for (int c = 0; c < model.GetColumnCount(); ++c) {
                // A column's item index selects which cell of the row record the style is read
                // for.
                const int item = model.GetColumn(c)->GetItemIndex();
                const velmora::ui::CellStyle style = model.GetCellStyle(*model.GetRowRecord(i), item);
                // Each cell is written as its text colour, followed by "b" when bold.
                line += std::to_string(style.textColor) + (style.bold ? "b " : " ");
            }
            lines.push_back(line);
        }
        return lines;
    }
    velmora::ui::DirectionSessionsGrid core;
};

class CoreGridWindow : public RecordingWindow {
public:
    explicit CoreGridWindow(Log& log) : RecordingWindow(log), out(log, "out", true), in(log, "in", false) {}
    ICaptureGrid* CaptureGrid(SessionGrid which) override { return which == SessionGrid::Outbound ? &out : &in; }
    CoreGrid out, in;
};

// The dark-theme colour is the white-theme colour with its low 24 bits flipped. A rule is bold
// when the colour's lowest bit is set, so 0x0000F1 and 0x00AA01 are bold and 0xAA00A0 is not.
velmora::rules::HighlightRule Highlight(int32_t column, int32_t expression, std::string value, uint32_t color,
                                        int32_t entireRow = 0, int32_t useRegex = 0) {
    velmora::rules::HighlightRule rule;
    rule.Column = column;
    rule.Expression = expression;
    rule.Val1 = std::move(value);
    rule.WhiteThemeColor = color;
    rule.DarkThemeColor = color ^ 0xFFFFFF;
    rule.Bold = color & 1;
    rule.EntireRow = entireRow;
    rule.UseRegex = useRegex;
    return rule;
}

// A change of the rules leaves every row of both grids as colouring each
// record again one call at a time in store order did: cells the new rules
// paint, and rows the old rules painted that no new rule matches.
TEST_F(RuleChangesTest, AHighlightChangeColoursEveryRowAsOneCallARecordDid) {
    using velmora::rules::HighlightColumn::Method;
    using velmora::rules::HighlightColumn::Url;
    constexpr auto kContains = static_cast<int32_t>(velmora::rules::HighlightOperator::Contains);
    constexpr auto kEqual = static_cast<int32_t>(velmora::rules::HighlightOperator::Equal);
    // The highlight rules live in the global rules store. They are saved here and put back at the
    // end, so other tests see them unchanged.
    std::vector<velmora::rules::HighlightRule>& stored = velmora::rules::RulesStore::Instance().HighlightRules;
    const std::vector<velmora::rules::HighlightRule> kept = stored;
    // The old rule colours the entire row of every URL containing "example", which is all 90
    // records.
    stored = {Highlight(Url, kContains, "example", 0x112233, 1)};
    // Even ids are outbound, so each direction has 45 of the 90 records.
    for (uint32_t id = 1; id <= 90; ++id) {
        const char* host = id % 3 == 0 ? "cdn.example.com" : "www.example.com";
        const std::string path = id % 3 == 1 ? "/api/items" : id % 5 == 0 ? "/other" : "/page";
        const std::string method = id % 7 < 3 ? "POST" : "GET";
        Capture(Request(id, id % 2 == 0, "browser", "10.0.0.1", std::string("http://") + host + path,
                        method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n"));
    }
    // The changed window goes through ReapplyHighlighting. The reference window is coloured one
    // ApplyHighlighting call per record.
    CoreGridWindow changed(log), reference(log);
    std::vector<HttpTransaction*> records;
    for (const auto& t : store.Transactions()) records.push_back(t.get());
    for (CoreGrid* grid : {&changed.out, &changed.in, &reference.out, &reference.in}) {
        // Every grid is given all 90 records; the row count checked below shows each core keeps
        // only its own direction's 45.
        grid->core.AddTransactions(&records, nullptr, &store.Totals());  // coloured by the old rule
    }
    // The new rules colour cells of URLs with /API/, POST methods, whole rows whose request Host
    // header starts with cdn. by regex, and whole rows with "other".
    stored = {Highlight(Url, kContains, "/API/", 0x0000F1),
              Highlight(Method, kEqual, "POST", 0xAA00A0),
              Highlight(Url, static_cast<int32_t>(velmora::rules::HeaderSide::Request), "Host:\\s*cdn\\.", 0x00AA01, 1, 1),
              Highlight(Url, kContains, "other", 0x00F0F0, 1)};

    for (const auto& t : store.Transactions()) {
        for (CoreGrid* grid : {&reference.out, &reference.in}) grid->ApplyHighlighting(t.get());
    }
    // A temporary handler over the changed window recolours every record through the change path.
    RuleChanges(store, scheduler, control, changed).ReapplyHighlighting();

    for (auto [changedGrid, referenceGrid] : {std::pair{&changed.out, &reference.out}, {&changed.in, &reference.in}}) {
        const std::vector<std::string> rows = changedGrid->RowStyles();
        EXPECT_EQ(rows.size(), 45u);
        EXPECT_EQ(rows, referenceGrid->RowStyles());
        // Rows coloured in different ways, and some by no rule.
        EXPECT_GE(std::set<std::string>(rows.begin(), rows.end()).size(), 5u);
    }
    stored = kept;
}

// A theme switch searches no record again: the grids show the other colours
// they already hold, and are repopulated.
TEST_F(RuleChangesTest, AThemeSwitchShowsTheOtherColoursWithoutColouringAnyRecordAgain) {
    CaptureMixed();
    // A theme switch only swaps the colours each grid already holds and repopulates; it logs no
    // highlight call for any record.
    rules.ShowHighlightingTheme();
    EXPECT_EQ(log, (Log{"out theme colours", "in theme colours", "out repopulate", "in repopulate"}));
}

// Slot 0 hid two transactions, slots 2 and 3 counted a hit each.
class ListChanges : public RuleChangesTest {
protected:
    // Rule 4 hid one outbound and one inbound record. Rule 5 took one AutoResponder hit and rule 6
    // one Modifier hit.
    void SetUp() override {
        store.OnTransactionFiltered(1, 4);
        store.OnTransactionFiltered(0, 4);
        store.OnAutoResponderRuleHit(5);
        store.OnModifierRuleHit(6);
        CaptureMixed();
        log.clear();
    }
};

TEST_F(ListChanges, AFilterListChangeEmptiesItsHitsAndCountersAndRestoresTheEmptyTexts) {
    // A filter list change answers 0. It empties only the filter hits and both filter counters,
    // leaving the other two lists alone.
    EXPECT_EQ(rules.OnFilterRulesChanged(), 0);
    EXPECT_TRUE(store.HitCounts(HitCountList::HttpFilter).empty());
    EXPECT_EQ(store.FilteredOutbound(), 0);
    EXPECT_EQ(store.FilteredInbound(), 0);
    EXPECT_EQ(store.HitCounts(HitCountList::AutoResponder), (HitCountMap{{5, 1}}));
    EXPECT_EQ(store.HitCounts(HitCountList::Modifier), (HitCountMap{{6, 1}}));
    // Each grid gets its default empty-list text and is repopulated. The filter hits are then
    // handed over and the status bar updated.
    EXPECT_EQ(log, (Log{"out text " + DefaultEmptyListText(SessionGrid::Outbound), "out repopulate",
                        "in text " + DefaultEmptyListText(SessionGrid::Inbound), "in repopulate", "hits to filter",
                        "status bar"}));
    // No record is removed by a list change.
    EXPECT_EQ(store.Count(), 5u);
}

TEST_F(ListChanges, AnAutoResponderOrModifierListChangeEmptiesOnlyItsOwnHits) {
    // Each case names a list, the handler for its change, and the other list, which must keep its
    // single hit.
    const struct {
        HitCountList list;
        intptr_t (RuleChanges::*handler)();
        HitCountMap otherLeft;
        HitCountList other;
    } cases[] = {
        {HitCountList::AutoResponder, &RuleChanges::OnAutoResponderRulesChanged, {{6, 1}}, HitCountList::Modifier},
        {HitCountList::Modifier, &RuleChanges::OnModifierRulesChanged, {{5, 1}}, HitCountList::AutoResponder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ListName(c.list));
        // Both lists are reset and given one hit each, so every case starts the same.
        for (HitCountList list : {HitCountList::AutoResponder, HitCountList::Modifier}) store.ClearHitCounts(list);
        store.OnAutoResponderRuleHit(5);
        store.OnModifierRuleHit(6);
        log.clear();
        EXPECT_EQ((rules.*c.handler)(), 0);
        EXPECT_TRUE(store.HitCounts(c.list).empty());
        EXPECT_EQ(store.HitCounts(c.other), c.otherLeft);
        // Neither handler touches the filter hits or the filter counters.
        EXPECT_EQ(store.HitCounts(HitCountList::HttpFilter), (HitCountMap{{4, 2}}));
        EXPECT_EQ(store.FilteredOutbound() + store.FilteredInbound(), 2);
        // The only log line is the hand-over of the changed list.
        EXPECT_EQ(log, Log{std::string("hits to ") + ListName(c.list)});
    }
}

// Three notices while a sash is dragged: nothing reaches the panes until the
// drag ends, then each list once.
TEST_F(ListChanges, NoticesDuringASashDragHandEachListOverOnceAfterIt) {
    // During the drag, none of the three handlers hands its hits to the panes.
    scheduler.EnterSizing();
    rules.OnFilterRulesChanged();
    rules.OnAutoResponderRulesChanged();
    rules.OnModifierRulesChanged();
    EXPECT_EQ(Count("hits to filter") + Count("hits to autoresponder") + Count("hits to modifier"), 0u);
    refreshLog.clear();
    scheduler.ExitSizing();
    // After the drag, the filter, AutoResponder and Modifier lists ("hits 0", "hits 1", "hits 2")
    // are each handed over exactly once.
    for (const char* line : {"hits 0", "hits 1", "hits 2"})
        EXPECT_EQ(std::count(refreshLog.begin(), refreshLog.end(), line), 1) << line;
}

}  // namespace
