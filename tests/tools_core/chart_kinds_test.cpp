// The five charts without their window: the groups of the domain and type
// charts, the rows each chart draws, the bars' tooltips, and the row menu's
// values and pruning.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/core/report_model.h"
#include "grid/core/session_grid_columns.h"
#include "tools/core/chart_groups.h"
#include "tools/core/chart_report.h"
#include "tools/core/chart_row_menu.h"
#include "tools/core/chart_rows.h"
#include "tools/core/chart_stats.h"
#include "tools_core/chart_fixture.h"

using namespace velmora::ui;
using charttest::ChartSessions;
using charttest::SessionSpec;
using velmora::link::TimingBlock;
using velmora::session::HttpTransaction;

namespace {

using BuildFn = void (*)(ChartReport&, const std::vector<const GridRowEntry*>&);

// One drawn row as the report shows it.
struct Row {
    // The first column's caption: the session's URL on a session row, the group key or "[empty]"
    // on a group row, the phase caption on a timeline phase row.
    std::string label;
    // The bar's value, read from the bar item: bytes in the size, domain and type charts,
    // milliseconds in the duration chart.
    int64_t value;
    // Sessions in a group row; the size and duration expectations show 0 on session rows.
    int32_t count;
    // The top of the bar's scale, the same on every row of one build; in the duration chart it can
    // come from a session that is not drawn.
    int64_t maximum;
    // The second column's caption, such as "2.0 kb (3)" for 2048 bytes in three sessions, or "500
    // ms".
    std::string barLabel;
    // The session behind the row; group rows and timeline phase rows give 0.
    uint32_t transactionId;
    // The defaulted comparison covers all six fields, so one vector comparison checks a whole
    // chart.
    bool operator==(const Row&) const = default;
};
// Lets gtest print a Row when an expectation on vectors of rows fails.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.label << ", " << r.value << ", " << r.count << ", max " << r.maximum << ", " << r.barLabel
               << ", id " << r.transactionId << "}";
}

// Owns the sessions, the model and a chart over both; each test adds sessions, builds one kind and
// reads the model back.
class ChartKinds : public ::testing::Test {
protected:
    // A finished session (receive end 1000 + duration) of `bytes` bytes of response body and no heads.
    HttpTransaction& Session(uint32_t bytes, int64_t duration = 100, int32_t isClient = 1) {
        // Connect fields 0, send 1000 to 1001, receive from 1002 to 1000 + duration, so the
        // duration chart shows `duration` (end minus send start); empty heads make the size equal
        // to the response body.
        HttpTransaction& t = sessions_->Add({{0, 0, 1000, 1001, 1002, 1000 + duration}, 0, bytes, 0, "", ""});
        // IsClient 0 marks an inbound session, which the duration and timeline charts do not draw.
        t.IsClient = isClient;
        return t;
    }
    HttpTransaction& Waiting(uint32_t bytes) {
        // Receive end 0 is a session still waiting; every chart in these tests leaves it out.
        return sessions_->Add({{0, 0, 500, 501, 0, 0}, 0, bytes, 0, "", ""});
    }
    void Build(BuildFn build, bool ascending = false) {
        // The default false gives the size and group charts their largest-first order; the
        // timeline tests pass true and get the earliest send start first.
        chart_->Rebuild(sessions_->Rows(), [&](const auto& rows) { build(*chart_, rows); }, ascending);
    }
    // No sessions and a new chart over them.
    void Reset() {
        // The old chart goes first: its lookup captures the old ChartSessions, which the next line
        // destroys.
        chart_.reset();
        sessions_ = std::make_unique<ChartSessions>();
        // The model is kept; only the sessions and the chart reading them are new.
        chart_ = std::make_unique<ChartReport>(model_, sessions_->Lookup());
    }
    // Reads back what the model holds: for each record the chart's bar item, both column captions
    // and the session id.
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int i = 0; i < model_.GetRowCount(); ++i) {
            const ReportRecord& record = *model_.GetRowRecord(i);
            const CChartReportRecordItem* bar = chart_->BarOf(record);
            rows.push_back({model_.GetCaption(record, 0), bar->Value(), bar->Count(), bar->Maximum(),
                            model_.GetCaption(record, 1), chart_->TransactionIdOf(record)});
        }
        return rows;
    }
    // The two column headers, which change with the chart kind built.
    std::vector<std::string> Captions() const {
        return {model_.GetColumn(0)->GetCaption(), model_.GetColumn(1)->GetCaption()};
    }

    // Members start in declaration order, so sessions_ and model_ exist before chart_'s
    // constructor uses them.
    std::unique_ptr<ChartSessions> sessions_ = std::make_unique<ChartSessions>();
    ReportModel model_;
    std::unique_ptr<ChartReport> chart_ = std::make_unique<ChartReport>(model_, sessions_->Lookup());
};

// AccumulateChartGroup adds a size to the group of its key, making the group on first sight.
TEST(ChartGroupsTest, KeysAreComparedByteForByteInTheOrderTheyFirstOccur) {
    // Three bytes with a zero byte inside; the length argument keeps them all, and the key stays
    // apart from the one-byte key below.
    const std::string binary("\xff\x00z", 3);
    struct Add {
        std::string key;
        int64_t size;
        int64_t groupTotal;  // of the group returned
        int32_t groupCount;
    };
    // Traced: "example.com" gets 200, then 50 for 250 in two, then 5000000000 for 5000000250 in
    // three, a total above 32 bits; "Example.com" and "example.com:8080" stay separate groups.
    const Add adds[] = {
        {"Example.com", 100, 100, 1},    {"example.com", 200, 200, 1}, {"example.com:8080", 300, 300, 1},
        {"example.com", 50, 250, 2},     {binary, 7, 7, 1},            {std::string("\xff", 1), 1, 1, 1},
        {"Example.com", 1, 101, 2},      {binary, 0, 7, 2},            {"", 4, 4, 1},
        {"example.com", 5000000000, 5000000250, 3},
    };
    ChartGroups groups;
    for (const Add& a : adds) {
        // The returned reference is the group just updated, checked after every add.
        const ChartGroup& group = AccumulateChartGroup(groups, a.key, a.size);
        EXPECT_EQ(group.key, a.key);
        EXPECT_EQ(group.total, a.groupTotal) << a.key;
        EXPECT_EQ(group.count, a.groupCount) << a.key;
    }
    std::vector<std::string> keys;
    // Groups() keeps first occurrence, with the empty key as a group of its own, last.
    for (const ChartGroup& g : groups.Groups()) keys.push_back(g.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Example.com", "example.com", "example.com:8080", binary,
                                              std::string("\xff", 1), ""}));
}

// Runs one table through both group charts, changing only the field grouped by.
TEST_F(ChartKinds, DomainAndTypeGroupsAsATable) {
    struct Kind {
        BuildFn build;
        // The HttpTransaction field holding the key for this kind.
        velmora::session::SharedText HttpTransaction::*key;
        std::string_view caption;
    };
    const Kind kinds[] = {{BuildDomainRows, &HttpTransaction::ServerName, kDomainCaption},
                          {BuildTypeRows, &HttpTransaction::ResponseContentType, kTypeCaption}};
    // Keys of both kinds: letter case and a port or parameter suffix keep groups apart.
    struct Spec {
        const char* domain;
        const char* type;
        uint32_t bytes;
        bool finished;
    };
    // Session ids follow this order from 1, and each row has empty heads, so its size is its
    // response body.
    const Spec table[] = {
        {"a.com", "text/html", 1024, true},
        {"A.com", "TEXT/HTML", 2048, true},
        {"a.com:8080", "text/html; charset=utf-8", 10, true},
        {"a.com", "text/html", 1024, true},
        {"", "", 5, true},
        {"a.com", "text/html", 0, true},
        {"b.com", "image/png", 99999, false},  // still waiting: left out
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(std::string(kind.caption));
        // A fresh chart and store per kind, so ids restart at 1 and the first kind's sessions do
        // not count.
        Reset();
        for (const Spec& s : table) {
            HttpTransaction& t = s.finished ? Session(s.bytes) : Waiting(s.bytes);
            // Sets only the field this kind groups by; the other stays empty.
            t.*kind.key = kind.key == &HttpTransaction::ServerName ? s.domain : s.type;
        }
        // Traced: "a.com" gets 1024 + 1024 + 0 = 2048 in three, "A.com" 2048 in one, the suffixed
        // key 10, the empty key 5 shown as "[empty]"; the waiting b.com adds nothing, so 2048 is
        // every row's maximum.
        Build(kind.build);
        EXPECT_EQ(Captions(), (std::vector<std::string>{std::string(kind.caption), std::string(kSizeCaption)}));
        const std::string first = kind.key == &HttpTransaction::ServerName ? "a.com" : "text/html";
        const std::string second = kind.key == &HttpTransaction::ServerName ? "A.com" : "TEXT/HTML";
        const std::string third =
            kind.key == &HttpTransaction::ServerName ? "a.com:8080" : "text/html; charset=utf-8";
        // Largest first; the tie of 2048 keeps the order of first occurrence; every maximum is the largest total.
        EXPECT_EQ(Rows(), (std::vector<Row>{{first, 2048, 3, 2048, "2.0 kb (3)", 0},
                                            {second, 2048, 1, 2048, "2.0 kb (1)", 0},
                                            {third, 10, 1, 2048, "0.0 kb (1)", 0},
                                            {"[empty]", 5, 1, 2048, "0.0 kb (1)", 0}}));
        // Group rows are no sessions: no tooltip.
        EXPECT_EQ(model_.GetTooltip(*model_.GetRowRecord(0), 0), "");
    }
}

TEST_F(ChartKinds, SizesAndDurationsDrawFinishedSessionsOnly) {
    // Sizes, durations, ids: small 100, 300, id 1; waiting id 2; inbound 5000, 900, id 3; large
    // 3000, 500, id 4.
    const HttpTransaction& small = Session(100, 300);
    Waiting(1 << 20);                                   // drawn in neither
    const HttpTransaction& inbound = Session(5000, 900, 0);  // longest, but no client: not in durations
    const HttpTransaction& large = Session(3000, 1500 / 3);
    // The expected values use SessionSize itself, so the chart's value column is checked against
    // that function rather than a fixed count.
    const auto size = [](const HttpTransaction& t) { return SessionSize(t); };

    Build(BuildSizeRows);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Url", "Size"}));
    // Largest first, ids 3, 4, 1; "4.9 kb" is 5000 / 1024 to one decimal, and 5000 is every row's
    // maximum.
    EXPECT_EQ(Rows(), (std::vector<Row>{{"http://host/3", size(inbound), 0, 5000, "4.9 kb", 3},
                                        {"http://host/4", size(large), 0, 5000, "2.9 kb", 4},
                                        {"http://host/1", size(small), 0, 5000, "0.1 kb", 1}}));
    // Session rows carry the select tooltip in the first column, unlike group rows.
    EXPECT_EQ(model_.GetTooltip(*model_.GetRowRecord(0), 0), kChartSelectTooltip);

    Build(BuildDurationRows);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Url", "Duration"}));
    // Only the two client sessions are drawn, yet the maximum is 900, the inbound session's
    // duration.
    EXPECT_EQ(Rows(), (std::vector<Row>{{"http://host/4", 500, 0, 900, "500 ms", 4},
                                        {"http://host/1", 300, 0, 900, "300 ms", 1}}));
}

// "%.3f" of bytes / 1024, as the tooltips show it.
std::string Kb(int64_t bytes) {
    char text[64];
    // 64 bytes hold any value here: the largest, about 12.9e9 bytes, prints as some ten million
    // KB.
    std::snprintf(text, sizeof text, "%.3f KB", static_cast<double>(bytes) / 1024.0);
    return text;
}

// The tooltip shows each head and body separately, and the total also counts the WebSocket bytes
// of both sides.
TEST_F(ChartKinds, SizeTooltipCountsWebSocketBytesInItsTotal) {
    struct Case {
        std::string requestHead, responseHead;
        uint32_t requestBody, responseBody, webSocket;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\n", "HTTP/1.1 200 OK\r\n", 1000, 5000, 0},
        {"GET /chat HTTP/1.1\r\n", "HTTP/1.1 101 Switching\r\n", 0, 0, 333},
        {"", "", 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu},  // above 32 bits in all
    };
    for (const Case& c : cases) {
        HttpTransaction& t =
            sessions_->Add({{0, 0, 1, 2, 3, 4}, c.requestBody, c.responseBody, c.webSocket, c.requestHead, c.responseHead});
        // Widening to int64_t before adding keeps the third case from wrapping at 32 bits; in the
        // first case the heads are 16 and 17 bytes, so the total is 6033.
        const int64_t total = int64_t{c.requestBody} + c.responseBody + 2 * int64_t{c.webSocket} +
                              static_cast<int64_t>(c.requestHead.size() + c.responseHead.size());
        // No line shows WebSocket bytes on their own; they appear only in the total.
        EXPECT_EQ(FormatSizeTooltip(t), "Request head: " + Kb(c.requestHead.size()) + "\nRequest content: " +
                                            Kb(c.requestBody) + "\nResponse head: " + Kb(c.responseHead.size()) +
                                            "\nResponse content: " + Kb(c.responseBody) + "\nTotal: " + Kb(total));
    }
}

// Connect is connect end minus connect start, send is send end minus send start, server wait is
// receive start minus send end, receive is receive end minus receive start.
TEST_F(ChartKinds, DurationAndTimelineTooltips) {
    struct Case {
        TimingBlock timing;
        const char* phases;  // the four lines both tooltips start with
        const char* total;
        const char* offset;  // from the earliest send start 900
    };
    // First case: 1020 − 1000 = 20, 1060 − 1040 = 20, 1100 − 1060 = 40, 1200 − 1100 = 100; total
    // 1200 − 1000 = 200, offset 1040 − 900 = 140.
    const Case cases[] = {
        {{1000, 1020, 1040, 1060, 1100, 1200, 0, 0},
         "Connect: 20 ms\nSend: 20 ms\nServer wait: 40 ms\nReceive: 100 ms", "Total: 200 ms", "Offset: 140 ms"},
        // No wait when the response starts as the request ends, or before.
        {{0, 0, 2000, 2030, 2030, 2100, 0, 0},
         "Connect: 0 ms\nSend: 30 ms\nServer wait: no wait\nReceive: 70 ms", "Total: 100 ms", "Offset: 1100 ms"},
        {{0, 0, 900, 950, 940, 1000, 0, 0},
         "Connect: 0 ms\nSend: 50 ms\nServer wait: no wait\nReceive: 60 ms", "Total: 100 ms", "Offset: 0 ms"},
        // Connected before the earliest send start: the offset is that of the send start.
        {{800, 850, 950, 960, 961, 1000, 0, 0},
         "Connect: 50 ms\nSend: 10 ms\nServer wait: 1 ms\nReceive: 39 ms", "Total: 200 ms", "Offset: 50 ms"},
    };
    for (const Case& c : cases) {
        // Only the timing matters here; the other fields keep the SessionSpec defaults.
        const HttpTransaction& t = sessions_->Add({c.timing});
        EXPECT_EQ(FormatDurationTooltip(t), c.phases);
        // The timeline tooltip adds the total and, after a dashed line, the send start's distance
        // from the earliest send start it is given.
        EXPECT_EQ(FormatTimelineTooltip(t, 900), std::string(c.phases) + "\n" + c.total + "\n-----\n" + c.offset);
    }
}

// With one drawn session the timeline splits it into one row per phase.
TEST_F(ChartKinds, TimelineOfOneSessionGivesItsPhaseRows) {
    struct Case {
        TimingBlock timing;
        int32_t isClient;
        std::vector<std::string> phases;
    };
    // A connection that is reused has no connect or connection-wait phase, so only three rows
    // remain.
    const std::vector<std::string> reused = {kPhaseSendCaption, kPhaseServerWaitCaption, kPhaseReceiveCaption};
    const std::vector<std::string> opened = {kPhaseConnectCaption, kPhaseConnectionWaitCaption, kPhaseSendCaption,
                                             kPhaseServerWaitCaption, kPhaseReceiveCaption};
    // Reused means connect start equal to send start (1040) or 0; inbound and waiting sessions
    // give no rows at all.
    const Case cases[] = {
        {{1000, 1020, 1040, 1060, 1100, 1200, 0, 0}, 1, opened},
        {{1040, 1040, 1040, 1060, 1100, 1200, 0, 0}, 1, reused},  // a reused connection
        {{0, 0, 1040, 1060, 1100, 1200, 0, 0}, 1, reused},
        {{1000, 1020, 1040, 1060, 1100, 1200, 0, 0}, 0, {}},      // inbound
        {{1000, 1020, 1040, 1060, 1100, 0, 0, 0}, 1, {}},         // still waiting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phases.size());
        Reset();
        sessions_->Add({c.timing}).IsClient = c.isClient;
        // Ascending as the timeline chart is used.
        Build(BuildTimelineRows, true);
        EXPECT_EQ(Captions(), (std::vector<std::string>{"Url", "Timeline"}));
        std::vector<std::string> labels;
        for (int i = 0; i < model_.GetRowCount(); ++i) {
            const ReportRecord& record = *model_.GetRowRecord(i);
            labels.push_back(model_.GetCaption(record, 0));
            const CChartTimelineReportRecordItem* bar = chart_->TimelineBarOf(record);
            ASSERT_NE(bar, nullptr);
            // Each phase on the session's own scale; no session behind the row.
            EXPECT_EQ(static_cast<int>(bar->Phase()), static_cast<int>(c.phases.size()) == 5 ? i + 1 : i + 3);
            // Every phase bar shares the session's own range, from StartOf(timing) to receive end.
            EXPECT_EQ(bar->Minimum(), CChartTimelineReportRecordItem::StartOf(c.timing));
            EXPECT_EQ(bar->Maximum(), c.timing.recvEnd);
            EXPECT_EQ(chart_->TransactionIdOf(record), 0u);
        }
        // The phases all share one send start and keep their order when sorted.
        EXPECT_EQ(labels, c.phases);
        // Sorting again must keep the phase order, since all phases have the same send start.
        model_.Populate();
        labels.clear();
        for (int i = 0; i < model_.GetRowCount(); ++i) labels.push_back(model_.GetCaption(*model_.GetRowRecord(i), 0));
        EXPECT_EQ(labels, c.phases);
    }
}

// With several drawn sessions each gets one bar over all phases, on one axis shared by every row.
TEST_F(ChartKinds, TimelineOfSeveralSessionsDrawsOneBarEachOnACommonAxis) {
    sessions_->Add({{0, 0, 3000, 3010, 3020, 3100}});
    sessions_->Add({{1500, 1900, 2000, 2010, 2020, 2500}});  // connected before the earliest send start
    sessions_->Add({{0, 0, 2500, 2510, 2520, 0}});           // waiting: not drawn, not on the axis
    // Its receive end 6000 sets the axis top though it is not drawn.
    sessions_->Add({{0, 0, 2800, 2810, 2820, 6000}}).IsClient = 0;  // inbound: not drawn, widens the axis
    sessions_->Add({{0, 0, 2200, 2210, 2220, 2300}});
    Build(BuildTimelineRows, true);
    std::vector<uint32_t> ids;
    for (int i = 0; i < model_.GetRowCount(); ++i) {
        const ReportRecord& record = *model_.GetRowRecord(i);
        ids.push_back(chart_->TransactionIdOf(record));
        const CChartTimelineReportRecordItem* bar = chart_->TimelineBarOf(record);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Phase(), TimelinePhase::All);
        EXPECT_EQ(bar->Minimum(), 2000);
        EXPECT_EQ(bar->Maximum(), 6000);
    }
    // Ascending by send start: 2000, 2200, 3000; the axis starts at 2000, the earliest send start
    // drawn, not at session 2's connect start 1500.
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 5, 1}));  // by send start
    // The session connected early begins left of the bar area; the others within it.
    const BarRect cell{0, 0, 462, 20};  // the area 2..402: 10 ms a pixel
    // Session 2 starts connecting at 1500: (1500 − 2000) / 10 = −50 pixels from the area's left
    // edge.
    EXPECT_EQ(chart_->PaintBar(*model_.GetRowRecord(0), cell).front().rect.left, 2 - 50);
    // Session 5 starts sending at 2200: 200 ms / 10 = 20 pixels in.
    EXPECT_EQ(chart_->PaintBar(*model_.GetRowRecord(1), cell).front().rect.left, 2 + 20);
}

// The commands of a menu, "-" for a separator, a sub-menu as its caption and [its items].
std::string Describe(const std::vector<PopupMenuItem>& items) {
    // Builds a compact text of a menu tree so one string compares a whole pruned menu.
    std::string out;
    for (const PopupMenuItem& item : items) {
        if (!out.empty()) out += " ";
        switch (item.kind) {
            case PopupMenuItem::Kind::Separator: out += "-"; break;
            case PopupMenuItem::Kind::Command: out += std::to_string(item.id); break;
            // Recurses, so nested sub-menus show as caption[items] at any depth.
            case PopupMenuItem::Kind::SubMenu: out += item.caption + "[" + Describe(item.children) + "]"; break;
        }
    }
    return out;
}

TEST_F(ChartKinds, RowMenuOffersWhatTheRowsValuesAllow) {
    // Its URL reduces to scheme, host and port for the rule values; server name and type are set.
    HttpTransaction& named = Session(2000);
    named.Url = "https://shop.example.com:8443/cart?id=1";
    named.ServerName = "shop.example.com:8443";
    named.ResponseContentType = "text/html";
    HttpTransaction& unnamed = Session(1000);  // no server name, no type
    const HttpTransaction& gone = Session(10);
    // Its row stays in the charts, but the lookup now fails, so its first cell reads "".
    sessions_->Forget(gone.Id);

    // The first row of the chart whose label is `label`; null for a footer row.
    const auto rowOf = [&](const std::string& label) -> const ReportRecord* {
        for (int i = 0; i < model_.GetRowCount(); ++i)
            if (model_.GetCaption(*model_.GetRowRecord(i), 0) == label) return model_.GetRowRecord(i);
        // Falls back to the first footer row, which the "summary" cases use.
        return model_.GetPinnedRecords(RecordPin::Footer).front();
    };
    struct Case {
        BuildFn build;
        int kind;
        std::string label;  // of the row clicked; "summary" for the first summary row
        std::optional<std::string> menu;
        ChartRuleValues values;
    };
    const std::string url1 = named.Url, url2 = unnamed.Url;
    // 33393 needs the URL value, 33394 the server name and 33396 the type; 33401 and 33375 stay
    // whenever a menu is shown. The session charts fill only URL and server name, the domain chart
    // only the name, the type chart only the type.
    const Case cases[] = {
        {BuildSizeRows, kSessionChartMenu, url1, "Highlight[33393 33394 - 33401 - 33375]",
         {"https://shop.example.com", "shop.example.com:8443", ""}},
        {BuildDurationRows, kSessionChartMenu, url1, "Highlight[33393 33394 - 33401 - 33375]",
         {"https://shop.example.com", "shop.example.com:8443", ""}},
        {BuildSizeRows, kSessionChartMenu, url2, "Highlight[33393 - 33401 - 33375]", {"http://host", "", ""}},
        {BuildSizeRows, kSessionChartMenu, "", std::nullopt, {}},  // the session is gone: no text, no menu
        {BuildDomainRows, kDomainChartMenu, "shop.example.com:8443", "Highlight[33394 - 33401 - 33375]",
         {"", "shop.example.com:8443", ""}},
        {BuildTypeRows, kTypeChartMenu, "text/html", "Highlight[33396 - 33401 - 33375]", {"", "", "text/html"}},
        {BuildDomainRows, kDomainChartMenu, "[empty]", std::nullopt, {}},
        {BuildTypeRows, kTypeChartMenu, "[empty]", std::nullopt, {}},
        {BuildSizeRows, kSessionChartMenu, "summary", std::nullopt, {}},
        {BuildDomainRows, kDomainChartMenu, "summary", std::nullopt, {}},
        {BuildTimelineRows, kNoChartMenu, url1, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        Build(c.build);
        SCOPED_TRACE(c.label + " kind " + std::to_string(c.kind));
        const ReportRecord* record = rowOf(c.label);
        // Checks that every label but "summary" found a real row, so the footer fallback cannot
        // hide a missing label.
        ASSERT_EQ(record->GetPin() == RecordPin::Footer, c.label == "summary");
        const std::optional<ChartRowMenu> menu = PrepareChartRowMenu(*chart_, record, c.kind);
        ASSERT_EQ(menu.has_value(), c.menu.has_value());
        if (!menu) continue;
        EXPECT_EQ(Describe(menu->items), *c.menu);
        EXPECT_EQ(menu->values, c.values);
    }
    // A null record gives no text and no menu.
    EXPECT_EQ(GetFirstCellText(*chart_, nullptr), "");
    EXPECT_FALSE(PrepareChartRowMenu(*chart_, nullptr, kDomainChartMenu).has_value());
}

// PruneChartRowMenu keeps only the Highlight sub-menu's contents, dropping commands whose value is
// unusable and the separators they leave.
TEST(ChartRowMenuTest, PruningOverMenuModels) {
    using Item = PopupMenuItem;
    const auto cmd = [](int id) { return Item::Command(id, "c" + std::to_string(id)); };
    const Item sep = Item::Separator();
    const ChartRuleValues domainOnly{"", "example.com", ""};
    const ChartRuleValues all{"http://example.com", "example.com", "text/plain"};
    struct Case {
        const char* what;
        std::vector<Item> model;
        ChartRuleValues values;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"ours", ChartRowMenuModel(), domainOnly, "Highlight[33394 - 33401 - 33375]"},
        {"ours, every value", ChartRowMenuModel(), all, "Highlight[33393 33394 33396 - 33401 - 33375]"},
        {"leading, doubled and trailing separators",
         {Item::SubMenu("Highlight", {sep, cmd(33393), sep, sep, cmd(33394), sep, cmd(33396), sep, cmd(33401), sep,
                                      sep})},
         domainOnly, "Highlight[33394 - 33401]"},
        {"separators around removed commands",
         {Item::SubMenu("Highlight", {cmd(33393), sep, cmd(33396), sep, cmd(33375), sep, cmd(12345)})}, domainOnly,
         "Highlight[33375]"},
        {"items outside Highlight removed",
         {cmd(33401), sep, Item::SubMenu("Other", {cmd(33375)}), Item::SubMenu("Highlight", {cmd(33375)}), cmd(33394)},
         all, "Highlight[33375]"},
        {"a sub-menu inside Highlight stays",
         {Item::SubMenu("Highlight", {Item::SubMenu("More", {cmd(1)}), sep, cmd(33394)})}, domainOnly,
         "Highlight[More[1] - 33394]"},
        {"an accelerator ampersand", {Item::SubMenu("&Highlight", {cmd(33394)})}, all, std::nullopt},
        {"a command named Highlight first",
         {Item::Command(33375, "Highlight"), Item::SubMenu("Highlight", {cmd(33394)})}, all, std::nullopt},
        {"no Highlight", {cmd(33394), Item::SubMenu("Highlighting", {cmd(33394)})}, all, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::vector<Item>> shown = PruneChartRowMenu(c.model, c.values);
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (shown) {
            EXPECT_EQ(Describe(*shown), *c.shown);
        }
    }
    // Only the exact strings "" and "[empty]" are unusable; case or a leading space makes a value
    // usable.
    for (const char* value : {"", "[empty]"}) EXPECT_FALSE(IsUsableChartValue(value));
    for (const char* value : {"x", "[Empty]", " [empty]"}) EXPECT_TRUE(IsUsableChartValue(value));
}

}  // namespace
