// The structure grid's tree: where transactions go, the order of the
// children, the sums of the nodes and Total, removal, direction, and the
// columns, cells and tooltips.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "grid/core/structure_grid.h"
#include "session/http_transaction.h"

namespace gridhosttest {
namespace {

using namespace velmora::ui;
using velmora::session::HttpTransaction;

// Extra and ip default to empty so a case can give just host and path; the cases show extra
// following the leaf's caption, and ip naming the host when host is empty.
struct Request {
    std::string host;
    std::string path;
    std::string extra = "";
    std::string ip = "";
};

// The caller owns the result and must keep it alive while a grid shows it. isClient defaults to 1,
// the direction the tests pass to ShowDirection. The fixed request head adds its bytes to
// GetTotalSize, so the tests compare sizes against GetTotalSize and not against content sizes
// alone.
std::unique_ptr<HttpTransaction> MakeRequest(uint32_t id, const Request& request, int isClient = 1) {
    auto transaction = std::make_unique<HttpTransaction>();
    transaction->Id = id;
    transaction->IsClient = isClient;
    transaction->ServerName = request.host;
    transaction->IpAddr = request.ip;
    transaction->UrlPath = request.path;
    transaction->ExtraInfo = request.extra;
    transaction->Request.Header = "GET / HTTP/1.1\r\n\r\n";
    return transaction;
}

// Every test grid starts with one worker thread and with all its columns made, so Dump and the
// cell checks can read captions at once.
class Structure : public StructureGrid {
public:
    Structure() {
        Model().SetWorkerThreads(1);
        CreateAllColumns();
    }
};

// The tree in record order, one line per record: indent, caption, count.
void DumpLevel(const Structure& grid, const ReportRecord* parent, int depth, std::vector<std::string>& out) {
    // A null parent lists the top-level records. Removed records are skipped because, inside an
    // update bracket, they stay in the child list until EndUpdate.
    for (const ReportRecord* child : grid.Model().GetChildren(parent)) {
        if (child->IsRemoved()) continue;
        // Each line is two spaces per depth, the tree caption, a space and the count caption. For
        // example, a directory one level under its host reads "  a 3".
        out.push_back(std::string(2 * depth, ' ') + grid.Model().GetCaption(*child, kStructureTreeItem) + " " +
                      grid.Model().GetCaption(*child, kStructureCountItem));
        // Recursing before moving to the next sibling writes the lines depth-first, in the same
        // order the grid draws its records.
        DumpLevel(grid, child, depth + 1, out);
    }
}

// Lines for the Total row come last, after every host. Nothing is appended once ClearGrid has
// dropped the Total row, but a grid whose leaves were all removed still ends with "Total 0".
std::vector<std::string> Dump(const Structure& grid) {
    std::vector<std::string> out;
    DumpLevel(grid, nullptr, 0, out);
    if (const ReportRecord* total = grid.GetTotalRow())
        out.push_back(grid.Model().GetCaption(*total, kStructureTreeItem) + " " +
                      grid.Model().GetCaption(*total, kStructureCountItem));
    return out;
}

// The pointers do not own anything, so the vector they come from must outlive every grid that is
// fed them.
std::vector<HttpTransaction*> Pointers(const std::vector<std::unique_ptr<HttpTransaction>>& owned) {
    std::vector<HttpTransaction*> out;
    for (const auto& t : owned) out.push_back(t.get());
    return out;
}

TEST(StructureGridTree, ShapeOfUrlSets) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::vector<Request> requests;
        std::vector<std::string> tree;
    };
    // Each case lists its requests in arrival order and the expected Dump. In the first case
    // "/a/z.html" arrives first, yet directory b is drawn above leaf z.html under a, because
    // directories come before leaves. The counts then add up as b 2, a 3, h 3 and Total 3.
    const Case cases[] = {
        {"one and two directories deep, nodes before leaves",
         {{"h", "/a/z.html"}, {"h", "/a/b/x.html"}, {"h", "/a/b/y.html"}},
         {"h 3", "  a 3", "    b 2", "      x.html 1", "      y.html 1", "    z.html 1", "Total 3"}},
        {"a request for / and one with an empty path",
         {{"h", "/"}, {"h", ""}, {"h", "/", "?q=1"}},
         {"h 3", "  / 1", "  / 1", "  ?q=1 1", "Total 3"}},
        {"query and fragment follow the last segment",
         {{"h", "/a/page", "?x=1#top"}, {"h", "/a/", "#f"}},
         {"h 2", "  a 1", "    page?x=1#top 1", "  a#f 1", "Total 2"}},
        {"an empty segment ends the walk",
         {{"h", "/a//b/c"}, {"h", "/a//b", "?v"}},
         {"h 2", "  a 2", "    / 1", "    ?v 1", "Total 2"}},
        {"a trailing slash names the leaf by the last directory",
         {{"h", "/a/b/"}},
         {"h 1", "  a 1", "    b 1", "Total 1"}},
        {"blanks around segments",
         {{"h", "/ a /\tb/ c "}},
         {"h 1", "  a 1", "    b 1", "      c 1", "Total 1"}},
        {"places sharing directories from the front, on one host and across hosts",
         {{"h", "/a/b/c/x"}, {"g", "/a/b/c/y"}, {"h", "/a/b/d/z"}, {"h", "/a/e/w"}, {"h", "/a/b/c/v"}, {"h", "/a/b"}},
         {"h 5", "  a 5", "    b 3", "      c 2", "        x 1", "        v 1", "      d 1", "        z 1", "    e 1",
          "      w 1", "    b 1", "g 1", "  a 1", "    b 1", "      c 1", "        y 1", "Total 6"}},
        {"a directory before a longer one that it begins",
         {{"h", "/a-c/y"}, {"h", "/a/b/x"}},
         {"h 2", "  a 1", "    b 1", "      x 1", "  a-c 1", "    y 1", "Total 2"}},
        {"a zero byte in a directory sorts before every other byte",
         {{"h", "/a\0b/x"s}, {"h", "/a\x01/z"}, {"h", "/a/y"}, {"h", "/a\0/w"s}},
         {"h 4", "  a 1", "    y 1", "  a\0 1"s, "    w 1", "  a\0b 1"s, "    x 1", "  a\x01 1", "    z 1", "Total 4"}},
        {"a host without a name by its IP address",
         {{"", "/x", "", "10.1.2.3"}, {"named", "/y", "", "10.1.2.3"}},
         {"10.1.2.3 1", "  x 1", "named 1", "  y 1", "Total 2"}},
        {"hosts in arrival order, directories in byte order",
         {{"zeta", "/q/1"}, {"alpha", "/m"}, {"zeta", "/B/2"}, {"zeta", "/a/3"}, {"zeta", "/\xC3\xA9/4"}},
         {"zeta 4", "  B 1", "    2 1", "  a 1", "    3 1", "  q 1", "    1 1", "  \xC3\xA9 1", "    4 1",
          "alpha 1", "  m 1", "Total 5"}},
        {"bytes that are not UTF-8 are kept and drawn as their code points",
         {{"h", "/d\xE9j\xE0/f\xFF"}, {"h", "/d\xC3\xA9j\xC3\xA0/g"}},
         {"h 2", "  d\xC3\xA9j\xC3\xA0 1", "    g 1", "  d\xC3\xA9j\xC3\xA0 1", "    f\xC3\xBF 1", "Total 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<HttpTransaction>> owned;
        // Ids run from 1 in arrival order. They stay non-zero because a row entry with
        // transactionId 0 does not count as a leaf; WalkChildIndex reads it that way.
        for (const Request& r : c.requests) owned.push_back(MakeRequest(static_cast<uint32_t>(owned.size() + 1), r));
        const std::vector<std::string>& expected = c.tree;

        Structure oneByOne;
        for (const auto& t : owned) oneByOne.AddTransaction(t.get(), nullptr);
        EXPECT_EQ(Dump(oneByOne), expected);

        Structure rebuilt;
        // Passing direction 1 rebuilds the tree from the whole list, and every request here has
        // IsClient 1, so each one is shown.
        rebuilt.ShowDirection(Pointers(owned), 1);
        EXPECT_EQ(Dump(rebuilt), expected);

        // The later half as a batch of the feed, below the nodes of the first.
        const std::vector<HttpTransaction*> all = Pointers(owned);
        // The split point is size / 2, rounded down. With three requests the first one is rebuilt
        // and the last two come as a batch. With a single request the rebuild is empty and the
        // batch holds everything.
        const auto half = all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2);
        Structure inTwoBatches;
        inTwoBatches.ShowDirection({all.begin(), half}, 1);
        // The batch lands on a tree that already has nodes, so its places must merge into them and
        // not duplicate them.
        inTwoBatches.AddTransactionBatch({half, all.end()});
        EXPECT_EQ(Dump(inTwoBatches), expected);
    }
}

// A batch finds most hosts by the address of their shared text in a small
// table of its own; with more hosts than that table has places, hosts share
// places and each must still be told apart by its text.
TEST(StructureGridTree, ABatchOfMoreHostsThanItsHostLookUpHoldsPlacesEachBelowItsOwnHost) {
    // There are 6000 hosts. Each arrives twice, in two separately shuffled rounds, so the arrivals
    // of one host are spread far apart across the batch.
    constexpr int kHosts = 6000;
    std::mt19937 random(5);
    std::vector<int> order(kHosts);
    for (int i = 0; i < kHosts; ++i) order[i] = i;
    std::vector<std::unique_ptr<HttpTransaction>> owned;
    for (int round = 0; round < 2; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        for (int host : order) {
            owned.push_back(MakeRequest(static_cast<uint32_t>(owned.size() + 1),
                                        {"host" + std::to_string(host), "/r" + std::to_string(round) + "/p"}));
        }
    }
    Structure oneByOne;
    for (const auto& t : owned) oneByOne.AddTransaction(t.get(), nullptr);
    const std::vector<std::string> expected = Dump(oneByOne);
    // Each host yields five lines: the host, r0, its p, r1 and its p, since r0 sorts before r1.
    // The extra line is Total, so 6000 hosts give 30001 lines.
    ASSERT_EQ(expected.size(), size_t{kHosts} * 5 + 1);  // a host, two directories and two leaves each; Total

    Structure rebuilt;
    rebuilt.ShowDirection(Pointers(owned), 1);
    const std::vector<std::string> got = Dump(rebuilt);
    ASSERT_EQ(got.size(), expected.size());
    // Both dumps have the same size, so a mismatch iterator equal to got.end() means every line
    // matches.
    const auto [differs, _] = std::mismatch(got.begin(), got.end(), expected.begin());
    // The streamed message is evaluated only when the check fails, so *differs is read only when
    // it points at a real line.
    EXPECT_EQ(differs, got.end()) << "line " << (differs - got.begin()) << ": " << *differs << ", expected "
                                  << expected[static_cast<size_t>(differs - got.begin())];
}

// The literal walk: the first child that is a leaf or whose caption is not
// less than the name, byte-wise.
size_t WalkChildIndex(const Structure& grid, const ReportRecord* parent, const std::string& name) {
    // The index counts removed records as well, so the result is a position in the raw child list,
    // which may still hold removed records inside an update bracket.
    const auto& children = grid.Model().GetChildren(parent);
    size_t index = 0;
    for (const ReportRecord* child : children) {
        if (!child->IsRemoved()) {
            const GridRowEntry* entry = grid.GetRowEntry(child);
            // A non-zero transactionId marks a leaf, and leaves follow all directories, so
            // reaching one ends the search. For live children "a", "c" and then a leaf, the name
            // "b" returns 1 and the name "d" returns 2.
            if ((entry != nullptr && entry->transactionId != 0) || grid.GetRecordCaption(child) >= name) return index;
        }
        ++index;
    }
    // This is reached only when no child is a leaf and every caption sorts below the name; the new
    // directory then goes at the end.
    return children.size();
}

TEST(StructureGridTree, ChildIndexAgreesWithTheLiteralWalk) {
    // The bytes mix upper and lower case with bytes at and above 0x7F. std::string compares its
    // chars as unsigned, so the high bytes sort after the letters.
    const std::string alphabet = "aAbB0_\x7F\x80\xE9\xFF";
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<std::unique_ptr<HttpTransaction>> owned;
        Structure grid;
        // Half the seeds run inside an update bracket with removals, where
        // removed records wait in the child list.
        const bool bracket = seed % 2 == 0;
        if (bracket) grid.Model().BeginUpdate();
        std::vector<std::string> leafOrder;
        for (int step = 0; step < 120; ++step) {
            std::string name;
            // Names are one to three bytes long, so random draws often repeat a name or make one
            // name a prefix of another.
            const int length = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
            ReportRecord* host = grid.FindNode("h");
            // Kind 0 adds a leaf straight under the host, and kinds 1 and 2 add a directory
            // holding a leaf. Kind 3 removes a transaction only inside a bracket with something
            // already added; otherwise it adds like kinds 1 and 2.
            const int kind = static_cast<int>(random() % 4);
            if (kind == 3 && bracket && !owned.empty()) {
                // The pick is uniform over every transaction ever added, so the same one can be
                // chosen again after it was removed.
                HttpTransaction* gone = owned[random() % owned.size()].get();
                grid.RemoveTransaction(gone);
                continue;
            }
            // The index is checked only where a directory named name does not exist yet, so it is
            // the position the new directory would take. It is skipped for kind 0, which adds no
            // directory.
            if (host != nullptr && kind != 0 && grid.FindNode("h/" + name) == nullptr) {
                EXPECT_EQ(grid.FindChildIndex(host, name), WalkChildIndex(grid, host, name)) << name;
            }
            // For example, name "aB" gives "/aB" for kind 0 and "/aB/leaf" otherwise.
            const std::string path = kind == 0 ? "/" + name : "/" + name + "/leaf";
            owned.push_back(MakeRequest(static_cast<uint32_t>(owned.size() + 1), {"h", path}));
            grid.AddTransaction(owned.back().get(), nullptr);
        }
        if (bracket) grid.Model().EndUpdate();

        // Directories in byte order, then the leaves in arrival order.
        const ReportRecord* host = grid.FindNode("h");
        // The host exists only after the first add, and every seed performs at least one add.
        ASSERT_NE(host, nullptr);
        std::vector<std::string> nodes;
        std::vector<uint32_t> leaves;
        for (const ReportRecord* child : grid.Model().GetChildren(host)) {
            if (grid.IsNode(child)) {
                // Once a leaf has been seen, any directory found after it breaks the rule that
                // nodes precede leaves.
                EXPECT_TRUE(leaves.empty()) << "a directory after a leaf";
                nodes.push_back(grid.GetRecordCaption(child));
            } else {
                leaves.push_back(grid.GetRowEntry(child)->transactionId);
            }
        }
        EXPECT_TRUE(std::is_sorted(nodes.begin(), nodes.end()));
        // Requiring no two equal neighbours on top of sortedness means no directory name appears
        // twice under the host.
        EXPECT_TRUE(std::adjacent_find(nodes.begin(), nodes.end()) == nodes.end());
        // Ids rise with arrival, so ids in ascending order mean the leaves kept their arrival
        // order.
        EXPECT_TRUE(std::is_sorted(leaves.begin(), leaves.end()));
    }
}

// Each node's count and size against the sums of its leaves, recursively;
// returns the subtree's sums.
std::pair<double, double> CheckSums(const Structure& grid, const ReportRecord* record) {
    // A leaf returns its own count and size, and each directory above sums these.
    if (!grid.IsNode(record)) return {grid.GetRecordCount(record), grid.GetRecordKilobytes(record)};
    std::pair<double, double> sum{0, 0};
    for (const ReportRecord* child : grid.Model().GetChildren(record)) {
        if (child->IsRemoved()) continue;
        const auto [count, kb] = CheckSums(grid, child);
        sum.first += count;
        sum.second += kb;
    }
    // Doubles are compared exactly, so a node's stored count and size must equal the recomputed
    // sum bit for bit.
    EXPECT_EQ(grid.GetRecordCount(record), sum.first) << grid.GetRecordCaption(record);
    EXPECT_EQ(grid.GetRecordKilobytes(record), sum.second) << grid.GetRecordCaption(record);
    return sum;
}

void CheckAllSums(const Structure& grid) {
    std::pair<double, double> all{0, 0};
    // The sums of all hosts must equal the Total row, again compared exactly.
    for (const ReportRecord* host : grid.Model().GetChildren(nullptr)) {
        const auto [count, kb] = CheckSums(grid, host);
        all.first += count;
        all.second += kb;
    }
    ASSERT_NE(grid.GetTotalRow(), nullptr);
    EXPECT_EQ(grid.GetRecordCount(grid.GetTotalRow()), all.first);
    EXPECT_EQ(grid.GetRecordKilobytes(grid.GetTotalRow()), all.second);
}

TEST(StructureGridSums, NodesAndTotalFollowTheirLeaves) {
    const char* hosts[] = {"a.example", "b.example"};
    const char* paths[] = {"/x", "/d/x", "/d/e/x", "/d/f/x", "/g/x"};
    // With rightDeltas false, UpdateTransaction gets a random delta between -2500 and 2499 bytes.
    // Only CheckAllSums applies then, so the nodes must still agree with their leaves whatever
    // delta the caller passes.
    for (const bool rightDeltas : {true, false}) {
        for (unsigned seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (rightDeltas ? " right deltas" : " odd deltas"));
            std::mt19937 random(seed);
            Structure grid;
            std::vector<std::unique_ptr<HttpTransaction>> owned;
            std::vector<HttpTransaction*> live;
            // The sizes as adding each byte delta / 1024 gives them, by node key.
            std::map<std::string, double> byDelta;
            double totalByDelta = 0;
            // The keys run from the host down through each directory, joined by "/". For example,
            // "/d/e/x" on a.example gives "a.example", "a.example/d" and "a.example/d/e", which
            // are the keys FindNode takes.
            const auto keysOf = [](const HttpTransaction& t) {
                const StructurePlace place = PlaceOfTransaction(t);
                std::vector<std::string> keys{place.host};
                for (const std::string& d : place.directories) keys.push_back(keys.back() + "/" + d);
                return keys;
            };
            const auto addByDelta = [&](const HttpTransaction& t, double kb) {
                for (const std::string& key : keysOf(t)) byDelta[key] += kb;
                totalByDelta += kb;
            };
            for (int step = 0; step < 300; ++step) {
                // The first step always adds. After that, adds, updates and removals are equally
                // likely while anything is live.
                const int op = live.empty() ? 0 : static_cast<int>(random() % 3);
                if (op == 0) {
                    const Request request{hosts[random() % 2], paths[random() % 5]};
                    owned.push_back(MakeRequest(static_cast<uint32_t>(owned.size() + 1), request));
                    owned.back()->Response.ContentSizeRaw = random() % 100000;
                    grid.AddTransaction(owned.back().get(), nullptr);
                    live.push_back(owned.back().get());
                    // The kilobytes a new transaction brings is its whole current size over 1024.
                    addByDelta(*live.back(), static_cast<double>(live.back()->GetTotalSize()) / 1024);
                } else if (op == 1) {
                    HttpTransaction* t = live[random() % live.size()];
                    const int64_t before = t->GetTotalSize();
                    t->Response.ContentSizeRaw += random() % 70000;
                    t->Request.WebSocketBytesOnWire += random() % 3000;
                    // The delta is taken from GetTotalSize before and after the change, so it
                    // includes the WebSocket bytes added alongside the content.
                    const auto delta = static_cast<int32_t>(t->GetTotalSize() - before);
                    grid.UpdateTransaction(t, rightDeltas ? delta : static_cast<int32_t>(random() % 5000) - 2500);
                    // The expected sizes always use the true delta, even in the mode that hands
                    // the grid a wrong one.
                    addByDelta(*t, static_cast<double>(delta) / 1024);
                } else {
                    const size_t at = random() % live.size();
                    HttpTransaction* t = live[at];
                    grid.RemoveTransaction(t);
                    live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
                    // The transaction is subtracted after it has left live, but it stays valid
                    // because owned still holds it.
                    addByDelta(*t, -(static_cast<double>(t->GetTotalSize()) / 1024));
                }
                CheckAllSums(grid);
                if (rightDeltas) {
                    EXPECT_EQ(grid.GetRecordKilobytes(grid.GetTotalRow()), totalByDelta);
                    for (const auto& [key, kb] : byDelta) {
                        const ReportRecord* node = grid.FindNode(key);
                        // A node whose leaves were all removed is gone from the grid, so keys that
                        // no longer resolve are skipped.
                        if (node != nullptr) {
                            EXPECT_EQ(grid.GetRecordKilobytes(node), kb) << key;
                        }
                    }
                }
                // Stopping at the first failing step keeps one broken sum from producing hundreds
                // of follow-on failures.
                if (testing::Test::HasFailure()) return;
            }
        }
    }
}

// A batch that holds one id more than once gives the id the leaf of its
// first arrival; the places of the repeats still get their directories.
// The batch makes its records in tree order, where a repeat may come first.
TEST(StructureGridTree, AnIdRepeatedInABatchKeepsTheLeafOfItsFirstArrival) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, std::string>> requests;  // id and path on host "h"
        std::vector<std::string> tree;
        std::vector<std::string> treeWithoutTheFirst;  // after removing the first arrival
    };
    const Case cases[] = {
        {"the repeat's directory sorts first",
         {{1, "/z/x"}, {1, "/a/y"}},
         {"h 1", "  a 0", "  z 1", "    x 1", "Total 1"},
         {"h 0", "  a 0", "Total 0"}},
        {"both below one directory",
         {{1, "/a/x"}, {1, "/a/y"}},
         {"h 1", "  a 1", "    x 1", "Total 1"},
         {"Total 0"}},
        {"three arrivals of one id among others, the first last in the walk",
         {{1, "/b/p"}, {2, "/a/q"}, {1, "/a/r"}, {3, "/c/s"}, {1, "/0/t"}},
         {"h 3", "  0 0", "  a 1", "    q 1", "  b 1", "    p 1", "  c 1", "    s 1", "Total 3"},
         {"h 2", "  0 0", "  a 1", "    q 1", "  c 1", "    s 1", "Total 2"}},
        {"a repeat right below the host",
         {{1, "/d/e/x"}, {1, "/y"}, {2, "/d/z"}},
         {"h 2", "  d 2", "    e 1", "      x 1", "    z 1", "Total 2"},
         {"h 1", "  d 1", "    z 1", "Total 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<HttpTransaction>> owned;
        for (const auto& [id, path] : c.requests) {
            owned.push_back(MakeRequest(id, {"h", path}));
            // Sizes of 1000, 2000 and so on by position give each arrival a different size, so the
            // sums show whose size the leaf carries.
            owned.back()->Response.ContentSizeRaw = 1000 * static_cast<int64_t>(owned.size());
        }
        Structure rebuilt;
        rebuilt.ShowDirection(Pointers(owned), 1);
        // In the first case the walk meets the repeat's directory a before z, yet the leaf stays
        // at z/x. Directory a is kept with count 0 and no children.
        EXPECT_EQ(Dump(rebuilt), c.tree);
        CheckAllSums(rebuilt);
        // Outside an update bracket the model takes a record out at once.
        Structure fed;
        fed.AddTransactionBatch(Pointers(owned));
        EXPECT_EQ(Dump(fed), c.tree);
        CheckAllSums(fed);
        // The id's row is the first arrival's: removing it empties that place.
        fed.RemoveTransaction(owned.front().get());
        EXPECT_EQ(Dump(fed), c.treeWithoutTheFirst);
    }
}

TEST(StructureGridRemoval, EmptiedNodesGoUpToTheFirstThatKeepsChildren) {
    Structure grid;
    auto deep = MakeRequest(1, {"h", "/a/b/c/page"});
    auto beside = MakeRequest(2, {"h", "/a/other"});
    deep->Response.ContentSizeRaw = 2048;
    beside->Response.ContentSizeRaw = 1024;
    grid.AddTransaction(deep.get(), nullptr);
    grid.AddTransaction(beside.get(), nullptr);
    // Populate builds the rows; without it GetRowIndex would have no rows to look in.
    grid.Model().Populate();
    // Nodes start folded: the leaves have no rows, yet are found.
    EXPECT_EQ(grid.Model().GetRowIndex(grid.FindRecord(1)), -1);

    // Removing the only leaf under c empties c and then b, and both go. The climb stops at a,
    // which still holds "other".
    grid.RemoveTransaction(deep.get());
    EXPECT_EQ(grid.FindNode("h/a/b/c"), nullptr);
    EXPECT_EQ(grid.FindNode("h/a/b"), nullptr);
    ASSERT_NE(grid.FindNode("h/a"), nullptr);
    EXPECT_EQ(grid.FindRecord(1), nullptr);
    // The size is read from GetTotalSize, so the request head set by MakeRequest is included
    // alongside the 1024 content bytes.
    const double besideKb = static_cast<double>(beside->GetTotalSize()) / 1024;
    EXPECT_EQ((std::vector<std::string>{"h 1", "  a 1", "    other 1", "Total 1"}), Dump(grid));
    EXPECT_EQ(grid.GetRecordKilobytes(grid.GetTotalRow()), besideKb);

    grid.RemoveTransaction(beside.get());
    // With every leaf removed, no node and no top-level record remain, but the Total row stays and
    // shows a zero count and a zero size to three decimals.
    EXPECT_EQ(grid.GetNodeCount(), 0u);
    EXPECT_TRUE(grid.Model().GetChildren(nullptr).empty());
    ASSERT_NE(grid.GetTotalRow(), nullptr);
    EXPECT_EQ(grid.Model().GetCaption(*grid.GetTotalRow(), kStructureCountItem), "0");
    EXPECT_EQ(grid.Model().GetCaption(*grid.GetTotalRow(), kStructureSizeItem), "0.000");

    // A new request for the same path makes the nodes again.
    auto again = MakeRequest(3, {"h", "/a/b/c/page"});
    grid.AddTransaction(again.get(), nullptr);
    // The nodes are made again from scratch, so nothing left behind by the earlier removal shows
    // in the counts.
    EXPECT_EQ(Dump(grid), (std::vector<std::string>{"h 1", "  a 1", "    b 1", "      c 1", "        page 1", "Total 1"}));
}

// Tens of thousands of records (over a megabyte of them, so the grid's
// look-up tables hold runs of neighbours) and most nodes with a leaf or two:
// each removal, one by one or inside an update bracket, must leave every
// other node and leaf found by key, and a batch adds the removed ones back.
TEST(StructureGridRemoval, ManyRemovalsLeaveEveryOtherNodeAndLeafFound) {
    constexpr uint32_t kCount = 15000;
    std::mt19937 random(7);
    std::vector<std::unique_ptr<HttpTransaction>> owned;
    for (uint32_t id = 1; id <= kCount; ++id) {
        std::string path;
        // Each path has zero to three directories drawn from d0 to d19, so many places share
        // directories and some leaves sit right under their host.
        for (int d = static_cast<int>(random() % 4); d > 0; --d) path += "/d" + std::to_string(random() % 20);
        // There are 300 hosts, and the leaf p<id> is unique per transaction, so every leaf can be
        // checked by its caption.
        owned.push_back(MakeRequest(id, {"h" + std::to_string(random() % 300), path + "/p" + std::to_string(id)}));
        owned.back()->Response.ContentSizeRaw = random() % 5000;
    }
    Structure grid;
    grid.ShowDirection(Pointers(owned), 1);
    std::vector<HttpTransaction*> order = Pointers(owned);
    std::shuffle(order.begin(), order.end(), random);
    // Two thirds of the transactions are removed: 10000 of the 15000.
    const std::vector<HttpTransaction*> removed(order.begin(), order.begin() + kCount * 2 / 3);
    for (size_t i = 0; i < removed.size(); ++i) {
        if (i == removed.size() / 2) grid.Model().BeginUpdate();
        grid.RemoveTransaction(removed[i]);
    }
    grid.Model().EndUpdate();

    const auto checkFound = [&grid](const std::vector<HttpTransaction*>& shown) {
        std::map<std::string, int> countByKey;
        for (const HttpTransaction* t : shown) {
            const StructurePlace place = PlaceOfTransaction(*t);
            const ReportRecord* leaf = grid.FindRecord(t->Id);
            ASSERT_NE(leaf, nullptr) << t->Id;
            EXPECT_EQ(grid.GetRecordCaption(leaf), place.leafCaption);
            std::string key = place.host;
            ++countByKey[key];
            // The key grows in place, so for host h with directories d3 and d7 the keys counted
            // are "h", "h/d3" and "h/d3/d7".
            for (const std::string& directory : place.directories) ++countByKey[key += "/" + directory];
        }
        // The node count must equal the number of distinct keys, so no emptied node may survive.
        EXPECT_EQ(grid.GetNodeCount(), countByKey.size());
        for (const auto& [key, count] : countByKey) {
            const ReportRecord* node = grid.FindNode(key);
            ASSERT_NE(node, nullptr) << key;
            // For a bare host key, rfind returns npos, and npos + 1 wraps to 0, so the whole key
            // is the expected caption.
            EXPECT_EQ(grid.GetRecordCaption(node), key.substr(key.rfind('/') + 1)) << key;
            EXPECT_EQ(grid.GetRecordCount(node), count) << key;
        }
        CheckAllSums(grid);
    };
    const std::vector<HttpTransaction*> kept(order.begin() + static_cast<std::ptrdiff_t>(removed.size()), order.end());
    checkFound(kept);
    for (const HttpTransaction* t : removed) EXPECT_EQ(grid.FindRecord(t->Id), nullptr) << t->Id;
    // Re-adding is skipped after a failure, since the lookups it checks would already be broken.
    if (testing::Test::HasFailure()) return;

    // The removed transactions come back as one batch on top of the surviving tree and must merge
    // into its nodes.
    grid.AddTransactionBatch(removed);
    checkFound(order);
}

TEST(StructureGridDirection, OtherDirectionIgnoredAndShowDirectionRebuilds) {
    std::vector<std::unique_ptr<HttpTransaction>> owned;
    owned.push_back(MakeRequest(1, {"out.example", "/o"}, 1));
    owned.push_back(MakeRequest(2, {"in.example", "/i"}, 0));
    owned.push_back(MakeRequest(3, {"out.example", "/p"}, 1));
    Structure grid;
    for (const auto& t : owned) grid.AddTransaction(t.get(), nullptr);
    // The inbound transaction 2 does not appear while direction 1 is shown.
    EXPECT_EQ(Dump(grid), (std::vector<std::string>{"out.example 2", "  o 1", "  p 1", "Total 2"}));

    // A shown transaction that now counts as inbound is neither updated nor removed.
    const double before = grid.GetRecordKilobytes(grid.GetTotalRow());
    // Turning the shown transaction inbound makes the grid ignore it: its update and its removal
    // are both skipped, so its record and the total stay as they were.
    owned[0]->IsClient = 0;
    owned[0]->Response.ContentSizeRaw = 50000;
    grid.UpdateTransaction(owned[0].get(), 50000);
    grid.RemoveTransaction(owned[0].get());
    EXPECT_NE(grid.FindRecord(1), nullptr);
    EXPECT_EQ(grid.GetRecordKilobytes(grid.GetTotalRow()), before);
    // The original direction and size are restored so that the later rebuilds see transaction 1 as
    // outbound again.
    owned[0]->IsClient = 1;
    owned[0]->Response.ContentSizeRaw = 0;

    // Direction 0 rebuilds from the same list and shows only transaction 2; the outbound host's
    // node disappears.
    grid.ShowDirection(Pointers(owned), 0);
    EXPECT_EQ(grid.GetDirection(), 0);
    EXPECT_EQ(Dump(grid), (std::vector<std::string>{"in.example 1", "  i 1", "Total 1"}));
    EXPECT_EQ(grid.FindNode("out.example"), nullptr);
    grid.ShowDirection(Pointers(owned), 1);
    EXPECT_EQ(Dump(grid), (std::vector<std::string>{"out.example 2", "  o 1", "  p 1", "Total 2"}));
    EXPECT_GT(grid.Model().GetRowCount(), 0);

    // ClearGrid drops the nodes, the Total row and the row mapping, but keeps the tree column set.
    grid.ClearGrid();
    EXPECT_EQ(grid.GetNodeCount(), 0u);
    EXPECT_EQ(grid.GetTotalRow(), nullptr);
    EXPECT_EQ(grid.GetMappedRowCount(), 0u);
    EXPECT_EQ(grid.Model().GetTreeColumn(), kStructureTreeItem);
}

// A rebuild can take a transaction before the feed adds it; the feed's add
// then brings the size the tree keeps up to date, one by one or in a batch.
TEST(StructureGridSums, AnAddOfAShownTransactionBringsItsSizeUpToDate) {
    std::vector<std::unique_ptr<HttpTransaction>> owned;
    owned.push_back(MakeRequest(1, {"h", "/a"}));
    owned.push_back(MakeRequest(2, {"h", "/b"}));
    Structure grid;
    // The rebuild takes both transactions while their only size is the request head.
    grid.ShowDirection(Pointers(owned), 1);
    const ReportRecord* total = grid.GetTotalRow();
    const double before = grid.GetRecordKilobytes(total);
    owned[0]->Response.ContentSizeRaw = 2048;
    owned[1]->Response.ContentSizeRaw = 1024;
    // Transaction 1 is already shown, so this add refreshes its size, and transaction 2 refreshes
    // the same way through a batch.
    grid.AddOrUpdateTransaction(owned[0].get());
    EXPECT_EQ(grid.GetRecordKilobytes(grid.FindRecord(1)), static_cast<double>(owned[0]->GetTotalSize()) / 1024);
    grid.AddTransactionBatch({owned[1].get()});
    EXPECT_EQ(grid.GetRecordKilobytes(grid.FindRecord(2)), static_cast<double>(owned[1]->GetTotalSize()) / 1024);
    // The content adds 2048 + 1024 = 3072 bytes, which is 3 kb on top of the heads already
    // counted.
    EXPECT_EQ(grid.GetRecordKilobytes(total), before + 3);
    EXPECT_EQ(Dump(grid), (std::vector<std::string>{"h 2", "  a 1", "  b 1", "Total 2"}));
}

TEST(StructureGridCells, ColumnsFormatsAndTooltips) {
    Structure grid;
    const ReportModel& model = grid.Model();
    struct ColumnCase {
        int item;
        const char* caption;
        int width;
        bool visible;
        CellAlignment alignment;
        int position;
    };
    // Item 0 is a hidden column 15 wide. Its alignment is compared with itself, so any alignment
    // passes.
    const ColumnCase columns[] = {
        {0, "", 15, false, model.FindColumn(0)->GetAlignment(), 0},
        {kStructureTreeItem, "Domain", 360, true, CellAlignment::Left, 1},
        {kStructureCountItem, "Count", 80, true, CellAlignment::Right, 2},
        {kStructureSizeItem, "Size", 60, true, CellAlignment::Right, 3},
    };
    for (const ColumnCase& c : columns) {
        SCOPED_TRACE(c.item);
        const ReportColumn* column = model.FindColumn(c.item);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->GetCaption(), c.caption);
        EXPECT_EQ(column->GetWidth(), c.width);
        EXPECT_EQ(column->IsVisible(), c.visible);
        EXPECT_EQ(column->GetAlignment(), c.alignment);
        EXPECT_EQ(model.GetColumnPosition(c.item), c.position);
    }
    EXPECT_EQ(model.GetTreeColumn(), kStructureTreeItem);
    EXPECT_TRUE(model.AreFooterRowsShown());
    EXPECT_TRUE(model.AreFooterRowsPinned());
    EXPECT_EQ(grid.GetColumnByKind(ColumnKind::Url), model.FindColumn(kStructureTreeItem));
    EXPECT_EQ(grid.GetColumnByKind(ColumnKind::Count), model.FindColumn(kStructureCountItem));
    EXPECT_EQ(grid.GetColumnByKind(ColumnKind::Size), model.FindColumn(kStructureSizeItem));
    // Kinds the structure grid has no column for return nullptr.
    for (ColumnKind other : {ColumnKind::Icon, ColumnKind::Method, ColumnKind::Duration, ColumnKind::Number})
        EXPECT_EQ(grid.GetColumnByKind(other), nullptr);
    EXPECT_FALSE(grid.UsesHighlighting());

    auto t = MakeRequest(7, {"h", "/d/file", "?a"});
    // The 512-byte request head replaces the one MakeRequest set, so the breakdown's figures are
    // exact.
    t->Request.Header = std::string(512, 'q');
    t->Request.ContentSizeRaw = 1536;
    t->Response.Header = std::string(256, 'r');
    t->Response.ContentSizeRaw = 10240;
    t->Response.WebSocketBytesOnWire = 256;
    grid.AddTransaction(t.get(), nullptr);
    const ReportRecord* leaf = grid.FindRecord(7);
    const ReportRecord* node = grid.FindNode("h/d");
    const ReportRecord* total = grid.GetTotalRow();
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(total, nullptr);
    // 512, 1536, 256 and 10240 bytes give 0.5, 1.5, 0.25 and 10 kb, which add to 12.25. The 256
    // WebSocket bytes are not listed on their own line but lift the Total to 12.5.
    const std::string breakdown =
        "Request head: 0.500 kb\nRequest content: 1.500 kb\nResponse head: 0.250 kb\n"
        "Response content: 10.000 kb\nTotal: 12.500 kb";
    struct CellCase {
        const char* name;
        const ReportRecord* record;
        std::string caption, count, size, captionTip, numberTip;
    };
    const CellCase cells[] = {
        {"leaf", leaf, "file?a", "1", "12.500", std::string(kStructureLeafHint), breakdown},
        {"directory", node, "d", "1", "12.500", "", ""},
        {"total", total, "Total", "1", "12.500", "", ""},
    };
    for (const CellCase& c : cells) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.GetCellClass(*c.record, kStructureTreeItem), CellClass::Text);
        EXPECT_EQ(model.GetCellClass(*c.record, kStructureCountItem), CellClass::Number);
        EXPECT_EQ(model.GetCaption(*c.record, kStructureTreeItem), c.caption);
        EXPECT_EQ(model.GetCaption(*c.record, kStructureCountItem), c.count);
        EXPECT_EQ(model.GetCaption(*c.record, kStructureSizeItem), c.size);
        EXPECT_EQ(model.GetTooltip(*c.record, kStructureTreeItem), c.captionTip);
        EXPECT_EQ(model.GetTooltip(*c.record, kStructureCountItem), c.numberTip);
        EXPECT_EQ(model.GetTooltip(*c.record, kStructureSizeItem), c.numberTip);
    }
    // Only leaves carry an entry.
    EXPECT_EQ(grid.GetRowEntry(node), nullptr);
    EXPECT_EQ(grid.GetRowEntry(total), nullptr);
}

}  // namespace
}  // namespace gridhosttest
