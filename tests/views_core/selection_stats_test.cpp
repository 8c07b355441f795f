// The statistics the headers tab shows for several selected sessions.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/decimal_comma_locale.h"
#include "support/test_env.h"
#include "views/core/selection_stats.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;

namespace {

// One input row holds the request and response fields a transaction gets, with each header length
// given as a count of filler bytes.
struct Session {
    std::string method;
    std::string host;
    std::string requestType;
    size_t requestHead;
    // Body sizes are 32-bit, so content totals past 4 GiB come only from adding several rows.
    uint32_t requestBody;
    std::string status;
    std::string responseType;
    size_t responseHead;
    uint32_t responseBody;
};

// The transactions of `sessions`, and a null entry (a connection row) for
// every session with the method "-".
class Selection {
public:
    explicit Selection(const std::vector<Session>& sessions) {
        for (const Session& s : sessions) {
            if (s.method == "-") {
                rows_.push_back(nullptr);
                continue;
            }
            // A deque keeps each element at its address as more are added, so the pointers kept in
            // rows_ stay valid.
            HttpTransaction& t = transactions_.emplace_back();
            t.Method = s.method;
            t.ServerName = s.host;
            t.RequestContentType = s.requestType;
            t.Request.Header.assign(s.requestHead, 'q');
            t.Request.ContentSizeRaw = s.requestBody;
            t.StatusCode = s.status;
            t.ResponseContentType = s.responseType;
            t.Response.Header.assign(s.responseHead, 'r');
            t.Response.ContentSizeRaw = s.responseBody;
            rows_.push_back(&t);
        }
    }

    // The rows again and again until there are `count` of them.
    void RepeatRows(size_t count) {
        const std::vector<const HttpTransaction*> once = rows_;
        rows_.clear();
        // Row i takes source row (i * 7) mod the source count, so with five sessions the rows come
        // in the order 0, 2, 4, 1, 3 and repeat. At least one row must be present, because the
        // modulo divides by the count.
        for (size_t i = 0; i < count; ++i) rows_.push_back(once[(i * 7) % once.size()]);
    }

    // "Caption" lines, each followed by its rows as "  name: value" or
    // "  name #number"; the same whether fed row by row or all at once.
    std::vector<std::string> Lines(ViewSide side) const {
        SelectionStats stats(side);
        for (const HttpTransaction* row : rows_) stats.Add(row);
        // Both objects are filled from the same rows_, and the EXPECT_EQ fails the calling test if
        // the batch path counts differently.
        SelectionStats batch(side);
        batch.AddAll(rows_);
        const std::vector<std::string> lines = LinesOf(stats);
        EXPECT_EQ(LinesOf(batch), lines);
        return lines;
    }

private:
    static std::vector<std::string> LinesOf(const SelectionStats& stats) {
        std::vector<std::string> lines;
        for (const SelectionStatSection& section : stats.Sections()) {
            lines.push_back(section.Caption);
            for (const SelectionStatRow& row : section.Rows) {
                lines.push_back("  " + row.Name +
                                (row.IsNumber ? " #" + std::to_string(row.Number) : ": " + row.Value));
            }
        }
        return lines;
    }

    std::deque<HttpTransaction> transactions_;
    // Null entries stand for connection rows, and the rest point into transactions_.
    std::vector<const HttpTransaction*> rows_;
};

using Lines = std::vector<std::string>;

// Keys are listed in byte order. Upper case comes before lower case, "[empty]" falls between "B"
// and "b", and bytes above 0x7F come last. The lone byte 0xE9 is shown as its UTF-8 pair, while
// the valid UTF-8 method is kept as written.
TEST(SelectionStatsTest, SectionsOfEachSide) {
    struct Case {
        const char* name;
        std::vector<Session> sessions;
        Lines request;
        Lines response;
    };
    // In the first case the request headers are 500 + 512 = 1012 bytes and the total is 2048, so
    // each key shows 2.000 kb. The response total gives 1124 / 1024 = 1.098 kb.
    const Case cases[] = {
        {"two GETs to one host",
         {{"GET", "a.example", "", 500, 1036, "HTTP/1.1 200 OK", "text/html", 100, 924},
          {"GET", "a.example", "", 512, 0, "HTTP/1.1 200 OK", "text/html", 100, 0}},
         {"Main", "  Requests #2", "  Header size #1012", "  Content size #1036", "  Total size #2048",
          "Method", "  GET: 2.000 kb (2)",
          "Content type", "  [empty]: 2.000 kb (2)",
          "Host", "  a.example: 2.000 kb (2)"},
         {"Main", "  Responses #2", "  Header size #200", "  Content size #924", "  Total size #1124",
          "Status", "  HTTP/1.1 200 OK: 1.098 kb (2)",
          "Content type", "  text/html: 1.098 kb (2)"}},
        {"byte order, empty keys and a connection row",
         {{"get", "b.example:8080", "application/json", 1024, 0, "", "", 0, 0},
          {"POST", "B.example", "application/json", 2048, 1024, "HTTP/2 404", "", 0, 2048},
          {"-", "", "", 0, 0, "", "", 0, 0},
          {"GET", "", "application/x-www-form-urlencoded", 0, 512, "HTTP/2 200", "image/png", 0, 1024},
          {"\xC3\x9C" "BER", "\xE9.example", "", 0, 0, "HTTP/1.1 200 OK", "Text/Plain", 512, 0}},
         {"Main", "  Requests #5", "  Header size #3072", "  Content size #1536", "  Total size #4608",
          "Method", "  GET: 0.500 kb (1)", "  POST: 3.000 kb (1)", "  get: 1.000 kb (1)", "  \xC3\x9C" "BER: 0.000 kb (1)",
          "Content type", "  [empty]: 0.000 kb (1)", "  application/json: 4.000 kb (2)",
          "  application/x-www-form-urlencoded: 0.500 kb (1)",
          "Host", "  B.example: 3.000 kb (1)", "  [empty]: 0.500 kb (1)", "  b.example:8080: 1.000 kb (1)",
          "  \xC3\xA9.example: 0.000 kb (1)"},
         {"Main", "  Responses #5", "  Header size #512", "  Content size #3072", "  Total size #3584",
          "Status", "  HTTP/1.1 200 OK: 0.500 kb (1)", "  HTTP/2 200: 1.000 kb (1)", "  HTTP/2 404: 2.000 kb (1)",
          "  [empty]: 0.000 kb (1)",
          "Content type", "  Text/Plain: 0.500 kb (1)", "  [empty]: 2.000 kb (2)", "  image/png: 1.000 kb (1)"}},
        {"connection rows only",
         {{"-", "", "", 0, 0, "", "", 0, 0}, {"-", "", "", 0, 0, "", "", 0, 0}},
         {"Main", "  Requests #2", "  Header size #0", "  Content size #0", "  Total size #0", "Method", "Host"},
         {"Main", "  Responses #2", "  Header size #0", "  Content size #0", "  Total size #0", "Status"}},
        {"nothing selected", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Selection selection(c.sessions);
        // A connection row counts as a request and a response but adds no bytes and no key. With
        // only connection rows, the Method, Host and Status headings remain while the content type
        // headings drop out, and an empty selection gives no sections at all.
        EXPECT_EQ(selection.Lines(ViewSide::Request), c.request);
        EXPECT_EQ(selection.Lines(ViewSide::Response), c.response);
    }
}

// A selection large enough to be shared among threads gives the sections one
// thread gives (Lines compares them), whatever the cut between the shares.
TEST(SelectionStatsTest, ALargeSelectionSharedAmongThreadsCountsEveryRowOnce) {
    const std::vector<Session> sessions = {
        {"GET", "a.example", "text/plain", 100, 1000, "HTTP/1.1 200 OK", "text/html", 50, 3},
        {"POST", "b.example", "", 200, 0, "HTTP/1.1 404 Not Found", "", 60, 7},
        {"-", "", "", 0, 0, "", "", 0, 0},
        {"GET", "", "application/json", 0, 5, "", "image/png", 70, 11},
        {"PUT", "b.example", "text/plain", 300, 4000000000u, "HTTP/2 201", "text/html", 80, 13},
    };
    // The first count is an even multiple of the rows per worker, and the second leaves 2 rows
    // over, so both an even and an uneven cut are tried.
    for (const size_t count : {kSelectionStatsRowsPerWorker * 2, kSelectionStatsRowsPerWorker * 3 + 2}) {
        SCOPED_TRACE(count);
        Selection selection(sessions);
        selection.RepeatRows(count);
        const Lines request = selection.Lines(ViewSide::Request);
        ASSERT_GE(request.size(), 2u);
        // The request count includes the repeated connection rows, so it equals count exactly.
        EXPECT_EQ(request[1], "  Requests #" + std::to_string(count));
        // The response lines are checked only by the row-by-row and batch comparison inside Lines.
        selection.Lines(ViewSide::Response);
    }
}

TEST(SelectionStatsTest, TotalsBeyondFourGibibytesStayExact) {
    const uint32_t body = 0xFFFFFFFFu;
    const Selection selection({{"PUT", "up.example", "video/mp4", 300, body, "HTTP/1.1 201", "", 100, 0},
                               {"PUT", "up.example", "video/mp4", 300, body, "HTTP/1.1 201", "", 100, 0},
                               {"PUT", "up.example", "video/mp4", 300, body, "HTTP/1.1 201", "", 100, 0}});
    // The product is taken in int64_t, because in uint32_t 3 * 4294967295 would wrap to
    // 4294967293.
    const int64_t content = 3 * int64_t{body};
    // 3 * (300 + 4294967295) bytes = 12884902785 / 1024 = 12582912.876 kb
    EXPECT_EQ(selection.Lines(ViewSide::Request),
              (Lines{"Main", "  Requests #3", "  Header size #900", "  Content size #" + std::to_string(content),
                     "  Total size #" + std::to_string(content + 900),
                     "Method", "  PUT: 12582912.876 kb (3)",
                     "Content type", "  video/mp4: 12582912.876 kb (3)",
                     "Host", "  up.example: 12582912.876 kb (3)"}));
}

TEST(SelectionStatsTest, AddSelectionStatCountsUnderTheKey) {
    SelectionStatMap map;
    AddSelectionStat(map, "GET", 100);
    // An empty key and kEmptyStatKey end up in one entry with 7 + 1 = 8 bytes over 2 adds, yet
    // Find("") then finds nothing.
    AddSelectionStat(map, "", 7);
    // Adding 1 << 40 bytes checks that Bytes holds values beyond 32 bits.
    AddSelectionStat(map, "GET", int64_t{1} << 40);
    AddSelectionStat(map, kEmptyStatKey, 1);
    ASSERT_EQ(map.size(), 2u);
    ASSERT_NE(map.Find("GET"), nullptr);
    EXPECT_EQ(map.Find("GET")->Bytes, 100 + (int64_t{1} << 40));
    EXPECT_EQ(map.Find("GET")->Count, 2);
    ASSERT_NE(map.Find(kEmptyStatKey), nullptr);
    EXPECT_EQ(map.Find(kEmptyStatKey)->Bytes, 8);
    EXPECT_EQ(map.Find(kEmptyStatKey)->Count, 2);
    EXPECT_EQ(map.Find(""), nullptr);
    // Keys are compared with case, so "get" is not "GET".
    EXPECT_EQ(map.Find("get"), nullptr);
}

TEST(SelectionStatsTest, ManyKeysKeepTheirOwnShares) {
    SelectionStatMap map;
    for (int round = 1; round <= 3; ++round) {
        // Each of the 20000 keys is added three times with i bytes, so each ends with a count of 3
        // and 3 * i bytes.
        for (int i = 0; i < 20000; ++i) AddSelectionStat(map, "host-" + std::to_string(i), i);
    }
    ASSERT_EQ(map.size(), 20000u);
    const auto sorted = map.SortedEntries();
    EXPECT_EQ(sorted.front().first, "host-0");
    // Entries sort as strings, so "host-9999" comes last, after "host-19999".
    EXPECT_EQ(sorted.back().first, "host-9999");
    for (const auto& [key, stat] : sorted) {
        const int i = std::stoi(std::string(key.substr(5)));
        ASSERT_EQ(stat.Count, 3) << key;
        ASSERT_EQ(stat.Bytes, 3 * i) << key;
    }
}

TEST(SelectionStatsTest, KilobytesFollowTheProcessLocale) {
    const testsupport::TestEnvironment env;
    const testsupport::DecimalCommaLocale locale(env);
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale";
    const Selection selection({{"GET", "h", "", 1536, 0, "", "", 0, 0}});
    const Lines lines = selection.Lines(ViewSide::Request);
    // Index 6 is the first Method row, after Main, its four rows and the Method caption. 1536 /
    // 1024 = 1.5 is then shown with the comma.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[6], "  GET: 1,500 kb (1)");
}

}  // namespace
