// The find window's search: the matches in head texts and content blocks, and
// the walk over a grid's displayed rows with its wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/find_in_sessions.h"
#include "test_sessions_grid.h"

using namespace gridhosttest;
using velmora::session::MessagePart;

namespace {

// The table shows the head rules. Letters fold only in ASCII, and only when match case is off. A
// whole-word hit needs a non-letter, non-digit ASCII byte or a text edge on both sides. A rejected
// occurrence does not end the search: in "width id" the "id" inside "width" fails the boundary
// test and the later bounded "id" is found. An empty pattern matches any head unless whole word is
// on.
TEST(FindInSessions, MatchInHeadText) {
    struct Case {
        const char* name;
        std::string head;
        std::string typed;  // as the edit holds it
        bool matchCase;
        bool wholeWord;
        bool found;
    } const cases[] = {
        {"plain hit", "Host: example.com\r\n", "example", false, false, true},
        {"match case keeps letter case apart", "Host: example.com", "host", true, false, false},
        {"match case with the same case", "Host: example.com", "Host", true, false, true},
        {"upper-case pattern, lower-case head", "accept: text/html", "TEXT/HTML", false, false, true},
        {"whole word at the text's start", "id 7", "id", false, true, true},
        {"whole word at the text's end", "x-request: id", "id", false, true, true},
        {"whole word inside a longer word", "width: 3", "id", false, true, false},
        {"inside a longer word without whole word", "width: 3", "id", false, false, true},
        {"between an equals sign and a parenthesis", "q=id(3)", "id", false, true, true},
        {"first inside a word, then bounded", "width id", "id", false, true, true},
        {"only inside words", "width widow", "wid", false, true, false},
        {"empty pattern under whole word", "GET / HTTP/1.1", "", false, true, false},
        {"empty pattern", "GET / HTTP/1.1", "", false, false, true},
        {"empty pattern in an empty head", "", "", false, false, true},
        {"pattern longer than the head", "id", "idx", false, false, false},
        {"non-ASCII bytes compare as they are", "X-Name: Gr\xC3\xB6\xC3\x9F" "e", "gr\xC3\xB6\xC3\x9F" "e", false, false, true},
        {"non-ASCII letters do not fold", "X-Name: Gr\xC3\xB6\xC3\x9F" "e", "GR\xC3\x96\xC3\x9F" "E", false, false, false},
        {"a non-ASCII byte is no word boundary", "x\xC3\x84id", "id", false, true, false},
        {"white space and punctuation are", "a\tid;b", "id", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both calls get the same matchCase flag, so the prepared pattern and the comparison agree
        // on whether letters are folded.
        EXPECT_EQ(MatchInHeadText(c.head, PrepareFindPattern(c.typed, c.matchCase), c.matchCase, c.wholeWord), c.found);
    }
}

// Each string becomes its own content block, appended with packet numbers 1, 2, 3 and so on. The
// EXPECT_GE checks that every append returned a non-negative result. An empty vector gives a part
// with no blocks.
MessagePart PartOf(const std::vector<std::string>& blocks) {
    MessagePart part;
    int32_t packet = 1;
    for (const std::string& block : blocks) EXPECT_GE(part.AppendChunk(packet++, block.data(), uint32_t(block.size()), 0), 0);
    return part;
}

// Content differs from heads in three ways: an empty pattern never matches, non-ASCII text is not
// found even with match case on, and a match cannot span two blocks ("foo ba" + "r baz" misses
// "bar"). Block edges still count as word boundaries, as in "beta" at the end of the first block.
TEST(FindInSessions, MatchInContentBlocks) {
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        std::string typed;
        bool matchCase;
        bool wholeWord;
        bool found;
    } const cases[] = {
        {"inside a block", {"<p>hello world</p>"}, "lo wo", false, false, true},
        {"letter case folds", {"Content"}, "CONTENT", false, false, true},
        {"unless match case", {"Content"}, "content", true, false, false},
        {"whole word at a block's start", {"x", "alpha beta"}, "alpha", false, true, true},
        {"whole word at a block's end, the next block going on", {"alpha beta", "gamma"}, "beta", false, true, true},
        {"split over two blocks", {"foo ba", "r baz"}, "bar", false, false, false},
        {"empty pattern", {"anything"}, "", false, false, false},
        {"rejected, then accepted in one block", {"width=id"}, "id", false, true, true},
        {"only rejected", {"width", "widow"}, "wid", false, true, false},
        {"non-ASCII text is not found in content", {"Gr\xC3\xB6\xC3\x9F" "e"}, "gr\xC3\xB6\xC3\x9F" "e", true, false, false},
        {"a part without blocks", {}, "x", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MessagePart part = PartOf(c.blocks);
        EXPECT_EQ(MatchInContentBlocks(part, PrepareFindPattern(c.typed, c.matchCase), c.matchCase, c.wholeWord), c.found);
    }
}

// A grid with a connection row and its two children, a row the filter hides
// and a row whose transaction left the store. "needle" stands in the heads of
// 2, 4, 5 and 6 and in the content of 1 and 3; "first" only in 1's head.
class FindWalk : public testing::Test {
protected:
    void SetUp() override {
        for (uint32_t id = 1; id <= 6; ++id) {
            // Ids 2 and 3 are built with the same non-zero second argument and 20 as the third,
            // which makes them the connection row's two children.
            auto t = MakeTransaction(id, id == 2 || id == 3 ? 5 : 0, id == 2 || id == 3 ? 20 : 11);
            // Only id 5 gets "drop" in its URL, so the "keep" filter below hides that row alone.
            t->Url = "https://host" + std::to_string(id) + ".test/" + (id == 5 ? "drop" : "keep");
            t->Request.Header = "GET /" + std::to_string(id) + " HTTP/1.1\r\nHost: host" + std::to_string(id) + "\r\n";
            t->Response.Header = "HTTP/1.1 200 OK\r\n";
            owned_.push_back(std::move(t));
        }
        owned_[0]->Request.Header += "X-Tag: first\r\n";
        // Indexes 1, 3, 4 and 5 are ids 2, 4, 5 and 6. Each gets "needle" in its response head,
        // bounded by a space and a carriage return.
        for (int i : {1, 3, 4, 5}) owned_[i]->Response.Header += "X-Tag: needle\r\n";
        const std::string body = "<b>needle</b>";
        // The body "<b>needle</b>" goes into id 1's request content and id 3's response content.
        // There '>' and '<' bound the word, so whole-word searches still find it.
        owned_[0]->Request.AppendChunk(1, body.data(), uint32_t(body.size()), 0);
        owned_[2]->Response.AppendChunk(1, body.data(), uint32_t(body.size()), 0);
        for (const auto& t : owned_) store_[t->Id] = t.get();
        // Row 6 stays in the grid, but the lookup passed to rows_ now yields null for it, so the
        // walk must pass that row over.
        store_.erase(6);

        // The grouping, parent-visible and filter settings take effect only on the Populate that
        // follows.
        grid_.ConnectionTreeMode = 1;
        std::vector<HttpTransaction*> list;
        for (const auto& t : owned_) list.push_back(t.get());
        grid_.AddTransactions(&list, nullptr, nullptr);
        grid_.Model().SetParentVisibleMode(true);
        grid_.Model().SetFilterText("keep");
        grid_.Model().Populate();
    }

    // The transaction id of the focused row; 0 for none.
    uint32_t Focused() const {
        const GridRowEntry* entry = grid_.GetRowEntry(grid_.Model().GetFocusedRecord());
        return entry != nullptr ? entry->transactionId : 0;
    }
    // Runs a search; the focused id after a hit, 0 after a miss.
    uint32_t Find(const FindRequest& request) {
        // A miss maps to 0, which no transaction here uses as an id.
        return search_.FindNext(rows_, request) == FindOutcome::Found ? Focused() : 0;
    }
    // The ids of `ids` in the order the grid shows them.
    std::vector<uint32_t> InDisplayOrder(std::vector<uint32_t> ids) const {
        // Callers pass only shown ids. A hidden row has index -1 and would sort ahead of all the
        // others.
        const ReportModel& model = grid_.Model();
        std::sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) {
            return model.GetRowIndex(grid_.FindRecord(a)) < model.GetRowIndex(grid_.FindRecord(b));
        });
        return ids;
    }

    std::vector<std::unique_ptr<HttpTransaction>> owned_;
    std::map<uint32_t, HttpTransaction*> store_;
    TestSessionsGrid grid_;
    // rows_ is declared after grid_ and store_, so both exist when it is built. Because it reads
    // store_ on each lookup, erasing or restoring an entry changes what the walk sees without a
    // repopulate.
    ReportFindRows rows_{grid_.Model(), [this](const ReportRecord* record) { return grid_.GetRowEntry(record); },
                         [this](uint32_t id) -> const HttpTransaction* {
                             const auto it = store_.find(id);
                             return it == store_.end() ? nullptr : it->second;
                         }};
    SessionsSearch search_;
};

TEST_F(FindWalk, RepeatedSearchesVisitEveryHitInDisplayOrderThenWrapOnce) {
    const ReportModel& model = grid_.Model();
    ASSERT_EQ(model.GetRowIndex(grid_.FindRecord(5)), -1) << "hidden by the filter";
    ASSERT_NE(model.GetRowIndex(grid_.FindRecord(6)), -1);
    ASSERT_NE(grid_.FindRecord(2)->GetParent(), nullptr);
    // With 5 hidden and 6 lacking a transaction, "needle" can only be found in rows 1 to 4.
    ASSERT_GE(model.GetRowIndex(grid_.FindRecord(3)), 0) << "the connection row is expanded";

    struct Case {
        FindScope scope;
        std::vector<uint32_t> hits;
    } const cases[] = {
        {FindScope::HeadsAndContent, {1, 2, 3, 4}},
        {FindScope::HeadsOnly, {2, 4}},
        {FindScope::ContentOnly, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scope));
        // Each scope starts from row 0. Otherwise the position left by the previous scope would
        // shift the sequence of hits.
        search_.ResetSearch();
        const FindRequest request{"NEEDLE", c.scope, false, true};
        const std::vector<uint32_t> expected = InDisplayOrder(c.hits);
        std::vector<uint32_t> visited;
        for (size_t i = 0; i < expected.size(); ++i) {
            visited.push_back(Find(request));
            // After every hit, the selection is exactly the found row, and the next search starts
            // one row below it.
            EXPECT_EQ(model.GetSelectedRecords(), std::vector<ReportRecord*>{grid_.FindRecord(visited.back())});
            EXPECT_EQ(search_.NextRow(), model.GetRowIndex(grid_.FindRecord(visited.back())) + 1);
        }
        EXPECT_EQ(visited, expected);
        // Every case has at least two hits, so expected[1] exists. After the last hit the walk
        // wraps once to the first hit, then goes on to the second.
        EXPECT_EQ(Find(request), expected.front()) << "wrapped to the first row";
        EXPECT_EQ(Find(request), expected[1]);
    }
    // Match case: the heads hold it in lower case only.
    search_.ResetSearch();
    // Both the heads and the content blocks hold "needle" in lower case, so a match-case search
    // for "NEEDLE" misses everywhere.
    EXPECT_EQ(Find({"NEEDLE", FindScope::HeadsAndContent, true, false}), 0u);
}

TEST_F(FindWalk, AMissFromTheFirstRowEndsAtOnceAndOneFromALaterRowWrapsFirst) {
    const ReportModel& model = grid_.Model();
    // From the first row: nothing found, the focus cleared, the next search from the first row again.
    ASSERT_NE(Find({"needle", FindScope::HeadsOnly, false, false}), 0u);
    search_.ResetSearch();
    // The search starts at row 0, so no wrap is left to try. The walk ends with NextRow equal to
    // the row count.
    EXPECT_EQ(search_.FindNext(rows_, {"absent", FindScope::HeadsAndContent, false, false}), FindOutcome::NotFound);
    EXPECT_EQ(model.GetFocusedRecord(), nullptr);
    EXPECT_EQ(search_.NextRow(), model.GetRowCount());

    // From a later row: the text stands only before it, so the wrap finds it.
    search_.ResetSearch();
    const uint32_t last = InDisplayOrder({1, 2, 3, 4}).back();
    // The loop body is empty on purpose: the condition itself searches, and it stops once the last
    // hit in display order is focused. The cap of 10 keeps a broken walk from looping forever.
    for (int i = 0; i < 10 && Find({"needle", FindScope::HeadsAndContent, false, false}) != last; ++i) {
    }
    // "first" stands only in row 1, which lies before the current row, so it is found only after
    // the wrap.
    EXPECT_EQ(Find({"first", FindScope::HeadsOnly, false, false}), 1u);
    EXPECT_EQ(search_.NextRow(), model.GetRowIndex(grid_.FindRecord(1)) + 1);
    // Found nowhere from a later row: one NotFound after the wrapped search, the focus cleared.
    EXPECT_EQ(search_.FindNext(rows_, {"absent", FindScope::HeadsAndContent, false, false}), FindOutcome::NotFound);
    EXPECT_EQ(model.GetFocusedRecord(), nullptr);

    // A whole-word empty text matches nothing; without whole word the first row with a transaction at once.
    search_.ResetSearch();
    EXPECT_EQ(search_.FindNext(rows_, {"", FindScope::HeadsAndContent, false, true}), FindOutcome::NotFound);
    // An empty pattern matches every head, so the first shown row with a transaction wins. The
    // connection row, which has no transaction, is passed over.
    EXPECT_EQ(Find({"", FindScope::HeadsOnly, false, false}), InDisplayOrder({1, 2, 3, 4, 6}).front());
}

TEST_F(FindWalk, ResetSearchStartsAtTheFirstRowAndTheRemovedTransactionsRowIsSkipped) {
    const uint32_t first = InDisplayOrder({1, 2, 3, 4}).front();
    ASSERT_EQ(Find({"needle", FindScope::HeadsAndContent, false, false}), first);
    ASSERT_NE(Find({"needle", FindScope::HeadsAndContent, false, false}), first);
    search_.ResetSearch();
    // The reset puts the start back at row 0, whatever row the earlier hits left it on.
    EXPECT_EQ(search_.NextRow(), 0);
    EXPECT_EQ(Find({"needle", FindScope::HeadsAndContent, false, false}), first);

    // Row 6 holds the text in its head but its transaction left the store.
    search_.ResetSearch();
    // The "host6" head text is reachable only through the store, so the miss shows row 6 was
    // skipped and not matched.
    EXPECT_EQ(Find({"host6", FindScope::HeadsOnly, false, false}), 0u);
    store_[6] = owned_[5].get();
    // Restoring the store entry alone, with no repopulate, is enough for the next search to reach
    // row 6.
    EXPECT_EQ(Find({"host6", FindScope::HeadsOnly, false, false}), 6u);
}

}  // namespace
