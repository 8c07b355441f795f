// The charts without their window: statistics, the feed rule, the rebuild of
// a chart's report, the bar cells' geometry, labels, drawing steps and order,
// and the pane's layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "grid/core/report_model.h"
#include "support/decimal_comma_locale.h"
#include "support/test_env.h"
#include "tools/core/chart_bars.h"
#include "tools/core/chart_pane_layout.h"
#include "tools/core/chart_report.h"
#include "tools/core/chart_stats.h"
#include "tools_core/chart_fixture.h"

using namespace velmora::ui;
using charttest::ChartSessions;
using charttest::Phases;
using charttest::SessionSpec;
using velmora::link::TimingBlock;

namespace {

constexpr int64_t k2G = int64_t{1} << 31;

// The duration as the charts define it, written out here.
int64_t DurationFormula(const TimingBlock& t) {
    return static_cast<int64_t>(static_cast<double>(t.recvEnd - t.sendStart) / 1000.0 * 1000.0);
}

TEST(ChartStats, OverTheFinishedSessionsOnly) {
    ChartSessions sessions;
    // Not counted: no receive end. Its values would win every statistic.
    sessions.Add({{1, 2, 1, 2, 3, 0}, 0xFFFFFFFFu, 0xFFFFFFFFu});
    // Counted, in this order.
    struct Counted {
        TimingBlock timing;
        uint32_t requestBody, responseBody, webSocketBytes;
    };
    const Counted counted[] = {
        {{0, 0, 0, 5, 6, 1001}, 100, 200, 0},                      // send start 0: not set yet
        {{0, 0, 5000, 5001, 5002, 9000}, 0xF0000000u, 0xF0000000u, 7},  // above 4 GiB in all
        {{0, 0, 3000, 3001, 3002, 3500}, 10, 20, 1000},            // the earliest send start
        {{0, 0, 4000, 4001, 4002, 12000}, 1, 1, 0},                // the latest receive end
    };
    int64_t total = 0, largest = 0, longest = 0;
    for (const Counted& c : counted) {
        auto& t = sessions.Add({c.timing, c.requestBody, c.responseBody, c.webSocketBytes});
        total += SessionSize(t);
        largest = std::max(largest, SessionSize(t));
        longest = std::max(longest, DurationFormula(c.timing));
    }
    std::vector<const GridRowEntry*> rows = sessions.Rows();
    GridRowEntry noTransaction{77, nullptr, nullptr};
    rows.insert(rows.begin(), {nullptr, &noTransaction});

    const ChartStats stats = ComputeChartStats(rows);
    EXPECT_EQ(stats.earliestSendStart, 3000);
    EXPECT_EQ(stats.latestReceiveEnd, 12000);
    EXPECT_EQ(stats.largestSize, int64_t{2} * 0xF0000000u + 14 + 16 + 17);
    EXPECT_EQ(stats.largestSize, largest);
    EXPECT_EQ(stats.totalSize, total);
    EXPECT_GT(stats.totalSize, int64_t{1} << 32);
    EXPECT_EQ(stats.longestDuration, longest);

    // Sizes count both heads, raw bodies and WebSocket bytes of both sides.
    EXPECT_EQ(SessionSize(sessions.At(3)), 16 + 17 + 10 + 20 + 2 * 1000);
    // The duration goes through seconds: 1001 ms come back as 1000.
    EXPECT_EQ(SessionDuration(sessions.At(1)), 1000);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(SessionDuration(sessions.At(i)), DurationFormula(sessions.At(i).Timings));

    // Without a finished session every value stays 0.
    EXPECT_EQ(ComputeChartStats({rows[0], rows[1], rows[2]}), ChartStats{});
    EXPECT_EQ(ComputeChartStats({}), ChartStats{});
}

TEST(ChartStats, WantsRecordsWhenTheCountOrTheDirectionChanged) {
    const GridRowEntry pool[] = {{1}, {2}, {3}, {4}};
    const auto first = [&](size_t count) {
        std::vector<const GridRowEntry*> rows;
        for (size_t i = 0; i < count; ++i) rows.push_back(&pool[i]);
        return rows;
    };
    struct Case {
        size_t shown;
        bool shownOutbound;
        size_t offered;
        bool offeredOutbound;
        bool wants;
    };
    const Case cases[] = {
        {0, true, 0, true, false},   {0, true, 0, false, true},   {3, true, 3, true, false},
        {3, true, 4, true, true},    {4, true, 3, true, true},    {3, false, 3, true, true},
        {3, false, 3, false, false}, {3, false, 2, true, true},
    };
    for (bool comparesIds : {false, true})
        for (const Case& c : cases) {
            ChartFeed feed;
            feed.comparesIds = comparesIds;
            feed.Shown(first(c.shown), c.shownOutbound);
            EXPECT_EQ(feed.Wants(first(c.offered), c.offeredOutbound), c.wants)
                << comparesIds << " " << c.shown << c.shownOutbound << " " << c.offered << c.offeredOutbound;
        }
    // A new feed has shown nothing from the outbound grid.
    EXPECT_FALSE(ChartFeed{}.Wants({}, true));
}

// As many other rows, or the same rows in another order: only a feed that
// compares ids wants them (the timeline shows the selection).
TEST(ChartStats, AFeedThatComparesIdsWantsAsManyOtherRows) {
    const GridRowEntry a{8}, b{9}, c{2}, d{3};
    for (bool comparesIds : {false, true}) {
        ChartFeed feed;
        feed.comparesIds = comparesIds;
        feed.Shown({&a, &b}, true);
        EXPECT_FALSE(feed.Wants({&a, &b}, true));
        EXPECT_EQ(feed.Wants({&c, &d}, true), comparesIds);
        EXPECT_EQ(feed.Wants({&a, &d}, true), comparesIds);
        EXPECT_EQ(feed.Wants({&b, &a}, true), comparesIds);
        // An entry without a session counts as id 0.
        EXPECT_EQ(feed.Wants({&a, nullptr}, true), comparesIds);
        feed.Shown({&a, nullptr}, true);
        EXPECT_FALSE(feed.Wants({&a, nullptr}, true));
        feed.Shown({&c, &d}, true);
        EXPECT_FALSE(feed.Wants({&c, &d}, true));
        EXPECT_EQ(feed.Wants({&a, &b}, true), comparesIds);
    }
}

// A chart of one bar per session, sized by its size, as the report sees it.
class ChartReportTest : public ::testing::Test {
protected:
    std::vector<std::string> RowCaptions(int item) {
        std::vector<std::string> out;
        for (int i = 0; i < model_.GetRowCount(); ++i) out.push_back(model_.GetCaption(*model_.GetRowRecord(i), item));
        return out;
    }
    std::vector<std::string> FooterCaptions(int item) {
        std::vector<std::string> out;
        for (const ReportRecord* r : model_.GetPinnedRecords(RecordPin::Footer))
            out.push_back(model_.GetCaption(*r, item));
        return out;
    }
    void Rebuild(const std::vector<const GridRowEntry*>& rows, bool ascending) {
        built_.clear();
        report_.Rebuild(
            rows,
            [&](const std::vector<const GridRowEntry*>& given) {
                built_ = given;
                report_.AddColumn("URL", 200);
                report_.AddColumn("Size", 100);
                for (const GridRowEntry* row : given) {
                    if (row->transaction->Timings.recvEnd == 0) continue;
                    report_.AddSessionRow(row->transactionId,
                                          CChartReportRecordItem(SessionSize(*row->transaction), 0, 0, report_.Stats().largestSize,
                                                   BarLabelKind::Plain, "%I64d B"));
                }
            },
            ascending);
    }

    ChartSessions sessions_;
    ReportModel model_;
    ChartReport report_{model_, sessions_.Lookup()};
    std::vector<const GridRowEntry*> built_;
};

TEST_F(ChartReportTest, NoRowsGiveAnEmptyReport) {
    sessions_.Add({Phases(10), 5});
    Rebuild(sessions_.Rows(), false);
    ASSERT_EQ(model_.GetRowCount(), 1);
    Rebuild({}, false);
    EXPECT_TRUE(built_.empty());
    EXPECT_EQ(model_.GetColumnCount(), 0);
    EXPECT_EQ(model_.GetRowCount(), 0);
    EXPECT_EQ(model_.GetRecordTotal(), 0u);
    EXPECT_TRUE(model_.GetPinnedRecords(RecordPin::Footer).empty());
    EXPECT_FALSE(model_.AreFooterRowsShown());
    EXPECT_EQ(report_.Stats(), ChartStats{});
}

TEST_F(ChartReportTest, RowsWithoutReceiveEndGiveColumnsAndZeroSummaries) {
    for (int i = 0; i < 3; ++i) sessions_.Add({{0, 0, 100, 110, 0, 0}, 50});
    Rebuild(sessions_.Rows(), false);
    EXPECT_EQ(built_, sessions_.Rows());
    EXPECT_EQ(model_.GetColumnCount(), 2);
    EXPECT_EQ(model_.GetRowCount(), 0);
    EXPECT_EQ(FooterCaptions(0),
              (std::vector<std::string>{kChartCountCaption, kChartTimeCaption, kChartSizeCaption}));
    EXPECT_EQ(FooterCaptions(1), (std::vector<std::string>{"3", "0.000", "0.000"}));
    EXPECT_TRUE(model_.AreFooterRowsShown());
    EXPECT_TRUE(model_.AreFooterRowsPinned());
    for (const ReportRecord* r : model_.GetPinnedRecords(RecordPin::Footer)) {
        EXPECT_TRUE(model_.GetCellStyle(*r, 0).bold);
        EXPECT_TRUE(model_.GetCellStyle(*r, 1).bold);
        EXPECT_EQ(model_.GetCellClass(*r, 1), CellClass::Number);
    }
}

TEST_F(ChartReportTest, SortsByTheBarInEachDirectionWithSummariesBelow) {
    // Sizes (bodies) around 2^31, a tie, and a session still waiting.
    const uint32_t bodies[] = {5, 0x80000005u, 0x7FFFFFF0u, 5, 0xFFFFFF00u};
    for (uint32_t body : bodies) sessions_.Add({Phases(1000), body, 0, 0, "", ""});
    sessions_.Add({{0, 0, 2000, 2001, 0, 0}, 1});  // id 6, not counted, not drawn
    for (bool ascending : {false, true}) {
        SCOPED_TRACE(ascending);
        Rebuild(sessions_.Rows(), ascending);
        ASSERT_EQ(model_.GetSortOrder().size(), 1u);
        EXPECT_EQ(model_.GetSortOrder().front().item, 1);
        EXPECT_EQ(model_.GetSortOrder().front().ascending, ascending);
        EXPECT_FALSE(model_.FindColumn(0)->IsSortable());
        EXPECT_TRUE(model_.FindColumn(1)->IsSortable());
        const std::vector<std::string> expected =
            ascending ? std::vector<std::string>{"http://host/1", "http://host/4", "http://host/3", "http://host/2",
                                                 "http://host/5"}
                      : std::vector<std::string>{"http://host/5", "http://host/2", "http://host/3", "http://host/1",
                                                 "http://host/4"};
        EXPECT_EQ(RowCaptions(0), expected);
        // The model's own sort by the bar cells (a populate, a header click) gives the same order.
        model_.Populate();
        EXPECT_EQ(RowCaptions(0), expected);
        EXPECT_EQ(FooterCaptions(1)[0], "6");  // every row given counts
        // From the send start 1020 to the receive end 1050; the size in 64 bits.
        EXPECT_EQ(FooterCaptions(1)[1], "0.030");
        EXPECT_EQ(FooterCaptions(1)[2], "8388607.749");
    }
}

TEST_F(ChartReportTest, RowsHoldTheIdAndFindTheSessionWhenAsked) {
    sessions_.Add({Phases(0), 2048});
    sessions_.Add({Phases(0), 1024});
    Rebuild(sessions_.Rows(), false);
    ASSERT_EQ(model_.GetRowCount(), 2);
    const ReportRecord& first = *model_.GetRowRecord(0);
    EXPECT_EQ(report_.TransactionIdOf(first), 1u);
    EXPECT_EQ(report_.TransactionOf(first), &sessions_.At(0));
    EXPECT_EQ(model_.GetTooltip(first, 0), kChartSelectTooltip);
    EXPECT_EQ(model_.GetCaption(first, 1), std::to_string(SessionSize(sessions_.At(0))) + " B");
    // Gone from the store: no texts, no session; the bar stays.
    sessions_.Forget(1);
    EXPECT_EQ(report_.TransactionOf(first), nullptr);
    EXPECT_EQ(model_.GetCaption(first, 0), "");
    EXPECT_EQ(model_.GetTooltip(first, 0), "");
    EXPECT_NE(report_.BarOf(first), nullptr);
    // Summary rows are no sessions and have no bar.
    for (const ReportRecord* r : model_.GetPinnedRecords(RecordPin::Footer)) {
        EXPECT_EQ(report_.TransactionIdOf(*r), 0u);
        EXPECT_EQ(report_.BarOf(*r), nullptr);
        EXPECT_TRUE(report_.PaintBar(*r, {0, 0, 200, 20}).empty());
    }
    // Label rows carry their own text and no session.
    report_.AddLabelRow("example.com", CChartReportRecordItem(1, 2, 0, 1, BarLabelKind::Size, "%.1f kb (%d)"));
    model_.Populate();
    const ReportRecord* group = model_.GetChildren(nullptr).back();
    EXPECT_EQ(model_.GetCaption(*group, 0), "example.com");
    EXPECT_EQ(report_.TransactionIdOf(*group), 0u);
    EXPECT_EQ(model_.GetTooltip(*group, 0), "");
}

TEST(ChartBars, BarAndLabelRectangles) {
    const BarRect area{10, 2, 110, 18};  // 100 pixels wide
    struct Case {
        int64_t minimum, maximum, from, to;
        BarRect bar;
        int labelLeft;  // of the label at `to`
    };
    const Case cases[] = {
        {0, 1000, 0, 1000, {10, 2, 110, 18}, 115},    // the maximum ends at the area's right
        {0, 1000, 0, 0, {10, 2, 10, 18}, 15},
        {0, 1000, 250, 505, {35, 2, 60, 18}, 65},     // truncated toward zero
        {5, 5, 0, 99, {10, 2, 110, 18}, 15},          // a zero span covers the area, the label at its left
        {0, 0, 0, 0, {10, 2, 110, 18}, 15},
        {100, 200, 50, 300, {-40, 2, 210, 18}, 215},  // outside the range reaches outside
        {0, 300, -1, 0, {10, 2, 10, 18}, 15},         // -1/3 pixel truncates toward zero
        {100, 200, 98, 100, {8, 2, 10, 18}, 15},
        {k2G * 4, k2G * 8, k2G * 4, k2G * 6, {10, 2, 60, 18}, 65},  // beyond 32 bits
        {0, INT64_MAX, 0, INT64_MAX, {10, 2, 110, 18}, 115},
        {0, 1, -INT64_MAX, INT64_MAX, {-(1 << 30), 2, 1 << 30, 18}, 1 << 30},  // held within +-2^30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " " << c.from << ".." << c.to);
        const CChartReportRecordItem bar(0, 0, c.minimum, c.maximum, BarLabelKind::Size, nullptr);
        EXPECT_EQ(bar.GetBarRect(area, c.from, c.to), c.bar);
        const BarRect label = bar.GetLabelRect(area, c.to);
        EXPECT_EQ(label, (BarRect{c.labelLeft, 2, std::min(c.labelLeft + 80, 1 << 30), 18}));
    }
}

// A label wider than its room, or one that would pass the cell's right edge,
// is widened to its text and moved over the bar as far as it must.
TEST(ChartBars, ALabelIsPlacedWhole) {
    const BarRect cell{0, 0, 282, 20};
    struct Case {
        int left;  // the label rectangle from left to left + 80, 2..16 down
        int textWidth;
        int fittedLeft;
        int fittedRight;
    };
    const Case cases[] = {
        {107, 60, 107, 187},   // fits: the rectangle as it is
        {207, 75, 207, 287},   // the largest bar's label, ending in the cell
        {207, 78, 204, 282},   // fits the rectangle, not the cell: moved left
        {107, 100, 107, 207},  // wider than the rectangle, room in the cell: widened
        {207, 100, 182, 282},  // the largest bar's long label: over the bar, ending at the edge
        {207, 400, 0, 400},    // wider than the cell: from its left
    };
    for (const Case& c : cases) {
        const BarRect fitted = FitChartLabel({c.left, 2, c.left + 80, 16}, c.textWidth, cell);
        EXPECT_EQ(fitted, (BarRect{c.fittedLeft, 2, c.fittedRight, 16})) << c.left << " " << c.textWidth;
    }
}

TEST(ChartBars, LabelTexts) {
    struct Case {
        int64_t value;
        int32_t count;
        BarLabelKind kind;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {2048, 3, BarLabelKind::Size, "%.1f kb (%d)", "2.0 kb (3)"},
        {1536, 0, BarLabelKind::Size, "%.1f kb", "1.5 kb"},
        {5 * k2G, 0, BarLabelKind::Size, "%.1f kb", "10485760.0 kb"},
        {5 * k2G, 0, BarLabelKind::Plain, "%I64d ms", "10737418240 ms"},
        {-7, 0, BarLabelKind::Plain, "%I64d ms", "-7 ms"},
        {7, 0, static_cast<BarLabelKind>(2), "%I64d ms", ""},  // no label
        {7, 0, BarLabelKind::Plain, nullptr, ""},
    };
    for (const Case& c : cases) {
        const CChartReportRecordItem bar(c.value, c.count, 0, 10, c.kind, c.format);
        EXPECT_EQ(bar.LabelText(), c.expected) << c.value;
    }
    EXPECT_EQ(MillisecondsLabel(INT64_MAX), "9223372036854775807 ms");
}

TEST(ChartBars, LabelAndSummaryShareTheDecimalMarkUnderADecimalCommaLocale) {
    testsupport::TestEnvironment env;
    testsupport::DecimalCommaLocale locale(env);
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale";
    EXPECT_EQ(CChartReportRecordItem(2048, 3, 0, 1, BarLabelKind::Size, "%.1f kb (%d)").LabelText(), "2,0 kb (3)");
    ChartSessions sessions;
    sessions.Add({{0, 0, 0, 1, 2, 1500}, 512, 0, 0, "", ""});
    ReportModel model;
    ChartReport report(model, sessions.Lookup());
    report.Rebuild(
        sessions.Rows(), [&](const auto&) { report.AddColumn("a", 10), report.AddColumn("b", 10); }, false);
    const auto& footers = model.GetPinnedRecords(RecordPin::Footer);
    ASSERT_EQ(footers.size(), 3u);
    EXPECT_EQ(model.GetCaption(*footers[1], 1), "1,500");
    EXPECT_EQ(model.GetCaption(*footers[2], 1), "0,500");
}

// The fills and labels of one drawing, as (kind, left, right, colour or text).
std::string Describe(const std::vector<ChartPaintStep>& steps) {
    std::string out;
    for (const ChartPaintStep& s : steps) {
        if (s.kind == ChartPaintStep::Kind::Fill) {
            char colour[16];
            std::snprintf(colour, sizeof colour, "%06X", s.color);
            out += "fill " + std::to_string(s.rect.left) + ".." + std::to_string(s.rect.right) + " " + colour + "; ";
        } else {
            out += "label " + std::to_string(s.rect.left) + " " + s.text + "; ";
        }
        EXPECT_EQ(s.rect.top, 2);
        EXPECT_EQ(s.rect.bottom, 16);
    }
    return out;
}

TEST(ChartBars, DrawingSteps) {
    const BarRect cell{0, 0, 282, 20};  // bar area 2..202 for a bar, 2..222 for a timeline
    EXPECT_EQ(Describe(CChartReportRecordItem(50, 2, 0, 100, BarLabelKind::Size, "%.1f kb (%d)").Paint(cell)),
              "fill 2..102 BE9E7D; label 107 0.0 kb (2); ");
    EXPECT_EQ(Describe(CChartReportRecordItem(100, 0, 0, 100, BarLabelKind::Plain, "%I64d").Paint(cell)),
              "fill 2..202 BE9E7D; label 207 100; ");
    EXPECT_EQ(Describe(CChartReportRecordItem(100, 0, 0, 100, static_cast<BarLabelKind>(9), "%I64d").Paint(cell)),
              "fill 2..202 BE9E7D; ");

    // Connect 1000..1020, wait to 1040, send to 1060, wait to 1100, receive to 1200: 220 pixels for 200 ms.
    const TimingBlock t{1000, 1020, 1040, 1060, 1100, 1200, 0, 0};
    EXPECT_EQ(Describe(CChartTimelineReportRecordItem(t, TimelinePhase::All).Paint(cell)),
              "fill 2..222 B9B19B; fill 2..24 5283DF; fill 46..68 D49E31; fill 112..222 3DC755; label 227 200 ms; ");
    const char* phases[] = {
        "fill 2..24 5283DF; label 29 20 ms; ",   "fill 24..46 B9B19B; label 51 20 ms; ",
        "fill 46..68 D49E31; label 73 20 ms; ",  "fill 68..112 B9B19B; label 117 40 ms; ",
        "fill 112..222 3DC755; label 227 100 ms; ",
    };
    for (int phase = 1; phase <= 5; ++phase)
        EXPECT_EQ(Describe(CChartTimelineReportRecordItem(t, static_cast<TimelinePhase>(phase)).Paint(cell)), phases[phase - 1])
            << phase;
    EXPECT_EQ(Describe(CChartTimelineReportRecordItem(t, static_cast<TimelinePhase>(6)).Paint(cell)), "");

    // A zero-length phase is one pixel wide and says 0 ms.
    const TimingBlock zero{1000, 1000, 1040, 1060, 1100, 1200, 0, 0};
    EXPECT_EQ(Describe(CChartTimelineReportRecordItem(zero, TimelinePhase::Connect).Paint(cell)), "fill 2..3 5283DF; label 7 0 ms; ");
    // A wait ending before it starts: "no wait" and no bar; another phase doing so: nothing.
    const TimingBlock odd{1000, 1020, 1040, 1060, 1050, 1200, 0, 0};
    EXPECT_EQ(Describe(CChartTimelineReportRecordItem(odd, TimelinePhase::ServerWait).Paint(cell)), "label 62 no wait; ");
    EXPECT_EQ(CChartTimelineReportRecordItem(odd, TimelinePhase::ServerWait).LabelText(), "no wait");
    const TimingBlock backwards{1000, 990, 1040, 1060, 1100, 1200, 0, 0};
    EXPECT_EQ(Describe(CChartTimelineReportRecordItem(backwards, TimelinePhase::Connect).Paint(cell)), "");
    EXPECT_EQ(CChartTimelineReportRecordItem(backwards, TimelinePhase::Connect).LabelText(), "");
    // Without a connect the scale starts at the send start; the connect stretch has no width.
    const TimingBlock noConnect{0, 0, 1000, 1100, 1100, 1200, 0, 0};
    const CChartTimelineReportRecordItem plain(noConnect, TimelinePhase::All);
    EXPECT_EQ(plain.Minimum(), 1000);
    EXPECT_EQ(plain.Total(), 200);
    const std::vector<ChartPaintStep> steps = plain.Paint(cell);
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_LE(steps[1].rect.right, steps[1].rect.left);
}

TEST(ChartBars, ComparisonsAcrossThe32BitBoundary) {
    const auto bar = [](int64_t value) { return CChartReportRecordItem(value, 0, 0, 1, BarLabelKind::Size, nullptr); };
    struct Case {
        int64_t a, b;
        int expected;
    };
    const Case cases[] = {
        {0, k2G, -1},  {k2G, 0, 1},         {-k2G, k2G, -1},      {1, k2G + 1, -1},
        {5, 5, 0},     {k2G * 4 + 1, 1, 1}, {INT64_MIN, INT64_MAX, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bar(c.a).Compare(bar(c.b)), c.expected) << c.a << " " << c.b;
        TimingBlock ta{}, tb{};
        ta.sendStart = c.a;
        tb.sendStart = c.b;
        EXPECT_EQ(CChartTimelineReportRecordItem(ta, TimelinePhase::All).Compare(CChartTimelineReportRecordItem(tb, TimelinePhase::All)),
                  c.expected);
    }
}

TEST(ChartBars, TimelineRowsSortBySendStartAndTiesKeepTheirOrder) {
    ChartSessions sessions;
    const int64_t starts[] = {k2G + 10, 10, k2G + 10, 5};
    for (int64_t start : starts) sessions.Add({{0, 0, start, start + 1, start + 2, start + 3}});
    ReportModel model;
    ChartReport report(model, sessions.Lookup());
    report.Rebuild(
        sessions.Rows(),
        [&](const std::vector<const GridRowEntry*>& rows) {
            report.AddColumn("URL", 100);
            report.AddColumn("Timeline", 100);
            for (const GridRowEntry* row : rows)
                report.AddSessionRow(row->transactionId, CChartTimelineReportRecordItem(row->transaction->Timings, 0, k2G * 2));
        },
        true);
    std::vector<uint32_t> order;
    for (int i = 0; i < model.GetRowCount(); ++i) order.push_back(report.TransactionIdOf(*model.GetRowRecord(i)));
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 2, 1, 3}));
    EXPECT_NE(report.TimelineBarOf(*model.GetRowRecord(0)), nullptr);
    EXPECT_EQ(model.GetCaption(*model.GetRowRecord(0), 1), "3 ms");
}

TEST(ChartPaneLayout, ButtonAtTheTopRightAndTheChartBelow) {
    struct Case {
        ViewRect client;
        int dpi;
        ChartPaneLayout expected;
    };
    const Case cases[] = {
        {{0, 0, 300, 200}, 96, {{275, 1, 24, 24}, {0, 27, 300, 173}}},
        {{0, 0, 300, 200}, 144, {{262, 2, 36, 36}, {0, 42, 300, 158}}},  // 1.5 rounds to 2
        {{0, 0, 20, 200}, 96, {{1, 1, 24, 24}, {0, 27, 20, 173}}},       // narrow: kept one pixel in
        {{0, 0, 20, 200}, 144, {{2, 2, 36, 36}, {0, 42, 20, 158}}},
        {{0, 0, 0, 0}, 96, {{1, 1, 24, 24}, {0, 27, 0, 0}}},             // empty: no negative height
        {{0, 0, 300, 10}, 144, {{262, 2, 36, 36}, {0, 42, 300, 0}}},
        {{5, 7, 100, 100}, 96, {{80, 8, 24, 24}, {5, 34, 100, 73}}},
    };
    for (const Case& c : cases) {
        const ChartPaneLayout layout = LayoutChartPane(c.client, c.dpi, c.dpi);
        EXPECT_EQ(layout, c.expected) << c.client.width << "x" << c.client.height << " at " << c.dpi;
    }
}

TEST(ChartPaneLayout, TheLabelColumnTakesItsShareWidenedToTheSummariesWhileTheirValuesFit) {
    struct Case {
        int view, label, value, widestSummary, widestValue, expected;
    };
    const Case cases[] = {
        {1300, 50, 80, 140, 70, 500},  // wide: the share, the summaries fit in it
        {300, 50, 80, 140, 70, 140},   // narrow: widened to the summaries
        {200, 50, 80, 140, 70, 130},   // narrower: the values keep their room beside the captions
        {200, 50, 80, 140, 40, 140},   // short values: the captions whole past half the view
        {120, 50, 80, 140, 70, 60},    // too narrow for both: half the view
        {300, 300, 200, 140, 70, 180}, // a label column made wider than the value column keeps its share
        {300, 50, 80, 0, 0, 115},      // no summaries
        {0, 50, 80, 140, 70, 0},
        {-5, 0, 0, 140, 70, 0},        // degenerate widths give no negative column
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartLabelColumnWidth(c.view, c.label, c.value, c.widestSummary, c.widestValue), c.expected)
            << c.view << " " << c.label << ":" << c.value << " " << c.widestSummary << " " << c.widestValue;
}

}  // namespace
