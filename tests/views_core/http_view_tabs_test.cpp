// The request and response views' tab rules: which tabs a session shows, how
// the strip follows, the tab keys, the pane's one-row and several-row passes,
// its timer tick, and the HTML view's waiting text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "session/head_text.h"
#include "session/http_transaction.h"
#include "views/core/http_view_tabs.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;
namespace tab = http_view_tab;

namespace {

// The image decoder's answer for the tests: the "png" and "gif" types.
bool IsPngOrGif(std::string_view head) {
    // Searches the whole head text, not just the Content-Type field, so image/png or image/gif
    // named in any field counts. A type such as image/x-unknown gives false, which keeps the image
    // tab out in the rule cases below.
    return head.find("image/png") != std::string_view::npos || head.find("image/gif") != std::string_view::npos;
}

// Owns one transaction and a grid row entry that points at it. A copy's entry would still point at
// the first object's transaction, so each session is used where it was made, by name or through
// unique_ptr.
struct TabsSession {
    // The defaults are a GET with no fields, a 200 response with no fields, and a url without a
    // query; each head ends in its blank line.
    explicit TabsSession(uint32_t id, std::string requestHead = "GET / HTTP/1.1\r\n\r\n",
                     std::string responseHead = "HTTP/1.1 200 OK\r\n\r\n", std::string url = "http://h.test/") {
        // The url's display strings must be set for the given url. A failure is reported together
        // with the url, and the test goes on.
        EXPECT_TRUE(t.SetUrlDisplayStrings(url)) << url;
        t.Id = id;
        t.Url = url;
        t.Request.Header = std::move(requestHead);
        t.Response.Header = std::move(responseHead);
        // Method and RequestContentType are derived from the request head only here. Changing
        // Request.Header after construction does not update them. The content-type lookup is given
        // the field name with its colon.
        t.Method = velmora::session::SplitRequestLine(t.Request.Header);
        t.RequestContentType = velmora::session::GetHeaderValue(t.Request.Header, "content-type:");
        // Both pointer fields of the row get this transaction. The first field is the id that
        // ShownRow()->transactionId reports later.
        entry = {id, &t, &t};
    }
    void AddBody(velmora::session::MessagePart& part, std::string_view body) {
        // AppendChunk must return zero or more; a negative result stops the current test.
        ASSERT_GE(part.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0), 0);
        // Raw and unzipped sizes are set to the bytes held, so the body counts as whole. For the
        // 7-byte body "{\"a\":1}", both sizes become 7, unlike the short case where the unzipped
        // size exceeds the bytes held.
        part.ContentSizeRaw = part.ContentSizeUnzip = part.ContentBytes;
    }
    HttpTransaction t;
    GridRowEntry entry;
};

// Each field must end in "\r\n" itself; only the closing blank line is added here. So Response("")
// is the status line followed by one empty line.
std::string Response(std::string_view fields) { return "HTTP/1.1 200 OK\r\n" + std::string(fields) + "\r\n"; }
std::string Request(std::string_view line, std::string_view fields) {
    // The line is the method and target, such as "POST /"; the version is appended, and the fields
    // are handled as in Response.
    return std::string(line) + " HTTP/1.1\r\n" + std::string(fields) + "\r\n";
}

// Asks IsTabApplicable about every tab in the table, using the test's image check. The set drops
// the order, so callers compare membership only.
std::set<int> ApplicableTabs(ViewSide side, const GridRowEntry* row) {
    std::set<int> tabs;
    for (const HttpViewTabRow& table : HttpViewTabTable)
        if (IsTabApplicable(side, table.tabId, row, IsPngOrGif)) tabs.insert(table.tabId);
    return tabs;
}

}  // namespace

// The table's order is pinned exactly. The fill order must hold the same ids, each as many times
// as in the table but in any order, because both lists are sorted before the comparison.
TEST(HttpViewTabs, TheTableHoldsEveryTabOnceInItsOrder) {
    std::vector<int> ids;
    for (const HttpViewTabRow& row : HttpViewTabTable) ids.push_back(row.tabId);
    EXPECT_EQ(ids, (std::vector<int>{1001, 1002, 1003, 1012, 1004, 1005, 1008, 1009, 1010, 1007, 1006}));
    std::vector<int> fills(kHttpViewFillOrder.begin(), kHttpViewFillOrder.end());
    std::sort(ids.begin(), ids.end());
    std::sort(fills.begin(), fills.end());
    EXPECT_EQ(fills, ids);
}

TEST(HttpViewTabs, HeadersContentAndRawApplyAlwaysAndNothingElseWithoutATransaction) {
    const std::set<int> always{tab::kHeaders, tab::kContent, tab::kRaw};
    // A row with the connection id and two null pointers gives no transaction to test the optional
    // rules against.
    const GridRowEntry connectionRow{kConnectionRowId, nullptr, nullptr};
    for (ViewSide side : {ViewSide::Request, ViewSide::Response}) {
        // Headers, content and raw are expected on either side in three cases: with no row at all,
        // with the connection row, and with a plain GET session.
        EXPECT_EQ(ApplicableTabs(side, nullptr), always);
        EXPECT_EQ(ApplicableTabs(side, &connectionRow), always);
        TabsSession plain(1);
        EXPECT_EQ(ApplicableTabs(side, &plain.entry), always);
    }
    TabsSession plain(1);
    // An id that is not in the table is not reported as applicable here, even with a transaction
    // present.
    EXPECT_FALSE(IsTabApplicable(ViewSide::Response, 1011, &plain.entry, IsPngOrGif));
}

// Each optional tab's rule with its near misses: {request head, response
// head, url, side, the tabs beyond the three that always apply}.
TEST(HttpViewTabs, EachOptionalTabFollowsItsRule) {
    // One rule case: the heads and url build the session, side picks the view, and extra lists the
    // tabs expected on top of headers, content and raw.
    struct Case {
        const char* name;
        std::string requestHead;
        std::string responseHead;
        std::string url;
        ViewSide side;
        std::set<int> extra;
        // When left empty, no body is added (see the loop), so only the form cases set one.
        std::string requestBody = {};
    };
    const std::string get = Request("GET /", "");
    const std::string ok = Response("");
    const std::string url = "http://h.test/";
    // Mixed case and a charset parameter: the form rule is expected to match this type anyway.
    const std::string form = "application/x-WWW-Form-UrlEncoded; charset=UTF-8";
    // Traces: a url ending in a bare "?" gives no query tab. The form tab needs a POST (in any
    // letter case), the request side, the form type and a text body, so a GET, a binary body or
    // text/plain give none. Cookie tabs show only on the side whose head carries the field: Cookie
    // or Cookie2 on the request side, Set-Cookie on the response side. Html needs exactly
    // text/html.
    const std::vector<Case> cases = {
        {"html", get, Response("Content-Type: text/html\r\n"), url, ViewSide::Response, {tab::kHtml}},
        {"html only on its side", get, Response("Content-Type: text/html\r\n"), url, ViewSide::Request, {}},
        {"xhtml is not html", get, Response("Content-Type: application/xhtml+xml\r\n"), url, ViewSide::Response, {}},
        {"htm is not html", get, Response("Content-Type: text/htm\r\n"), url, ViewSide::Response, {}},
        {"request cookie", Request("GET /", "cOOKie: a=1\r\n"), ok, url, ViewSide::Request, {tab::kCookies}},
        {"cookie2 request", Request("GET /", "Cookie2: a=1\r\n"), ok, url, ViewSide::Request, {tab::kCookies}},
        {"request cookie, response side", Request("GET /", "Cookie: a=1\r\n"), ok, url, ViewSide::Response, {}},
        {"set-cookie", get, Response("SET-COOKIE: a=1; Path=/\r\n"), url, ViewSide::Response, {tab::kCookies}},
        {"set-cookie, request side", get, Response("Set-Cookie: a=1\r\n"), url, ViewSide::Request, {}},
        {"query", get, ok, "http://h.test/?a=1", ViewSide::Request, {tab::kQueryParams}},
        {"query, response side", get, ok, "http://h.test/?a=1", ViewSide::Response, {}},
        {"query of only ?", get, ok, "http://h.test/?", ViewSide::Request, {}},
        {"form, text body", Request("POST /", "Content-Type: " + form + "\r\n"), ok, url, ViewSide::Request,
         {tab::kFormParams}, "a=1&b=2"},
        {"form in lower case method", Request("post /", "Content-Type: " + form + "\r\n"), ok, url,
         ViewSide::Request, {tab::kFormParams}, "a=1"},
        {"form, binary body", Request("POST /", "Content-Type: " + form + "\r\n"), ok, url, ViewSide::Request, {},
         std::string("\x00\x01\x02\xff\xfe", 5)},
        {"form, response side", Request("POST /", "Content-Type: " + form + "\r\n"), ok, url, ViewSide::Response,
         {}, "a=1"},
        {"form, GET", Request("GET /", "Content-Type: " + form + "\r\n"), ok, url, ViewSide::Request, {}, "a=1"},
        {"form, other type", Request("POST /", "Content-Type: text/plain\r\n"), ok, url, ViewSide::Request, {},
         "a=1"},
        {"xml", get, Response("Content-Type: text/xml\r\n"), url, ViewSide::Response, {tab::kXml}},
        {"xml request", Request("POST /", "Content-Type: application/xml\r\n"), ok, url, ViewSide::Request,
         {tab::kXml}},
        {"json", get, Response("Content-Type: application/json; charset=utf-8\r\n"), url, ViewSide::Response,
         {tab::kJson}},
        {"json on the other side", get, Response("Content-Type: application/json\r\n"), url, ViewSide::Request, {}},
        {"image", get, Response("Content-Type: image/png\r\n"), url, ViewSide::Response, {tab::kImage}},
        {"image the decoder does not know", get, Response("Content-Type: image/x-unknown\r\n"), url,
         ViewSide::Response, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses id 7; only the heads, url and body differ.
        TabsSession s(7, c.requestHead, c.responseHead, c.url);
        // The binary body starts with a NUL byte but has length 5, so it is not empty and is still
        // added.
        if (!c.requestBody.empty()) s.AddBody(s.t.Request, c.requestBody);
        std::set<int> expected{tab::kHeaders, tab::kContent, tab::kRaw};
        expected.insert(c.extra.begin(), c.extra.end());
        // The expected set is always the three base tabs plus the case's extra ones.
        EXPECT_EQ(ApplicableTabs(c.side, &s.entry), expected);
    }
}

// Trailers count only in the response view, and only when the raw trailer text holds something
// besides spaces, tabs and line breaks.
TEST(HttpViewTabs, TrailersShowInTheResponseViewWhenTheyHoldMoreThanBlanks) {
    TabsSession s(3);
    // EditGrpc gives write access to the gRPC part, where the raw trailer text is kept.
    s.t.EditGrpc().TrailersRaw = " \r\n\t";
    EXPECT_FALSE(IsTabApplicable(ViewSide::Response, tab::kTrailers, &s.entry, IsPngOrGif));
    s.t.EditGrpc().TrailersRaw = "grpc-status: 0\r\n";
    EXPECT_TRUE(IsTabApplicable(ViewSide::Response, tab::kTrailers, &s.entry, IsPngOrGif));
    EXPECT_FALSE(IsTabApplicable(ViewSide::Request, tab::kTrailers, &s.entry, IsPngOrGif));
}

TEST(HttpViewTabs, WebSocketSessionsFollowTheSameRules) {
    // The websocket flag does not change the rules: the upgrade request still gets cookies from
    // its Cookie field and query parameters from its url, on the request side.
    TabsSession s(4, Request("GET /chat", "Cookie: id=9\r\nUpgrade: websocket\r\n"), Response(""),
              "http://h.test/chat?room=1");
    s.t.IsWebsocket = 1;
    EXPECT_EQ(ApplicableTabs(ViewSide::Request, &s.entry),
              (std::set<int>{tab::kHeaders, tab::kContent, tab::kRaw, tab::kCookies, tab::kQueryParams}));
}

// ---- UpdateTabs ----

TEST(HttpViewTabs, UpdateTabsKeepsTheTableOrderMovesRatherThanDoublesAndKeepsTheSelection) {
    // all says every tab has a window. among turns a set, captured by value, into a membership
    // test used for both applies and windows.
    const auto all = [](int) { return true; };
    const auto among = [](std::set<int> ids) { return [ids](int id) { return ids.count(id) > 0; }; };
    struct Case {
        const char* name;
        std::vector<int> strip;
        std::optional<int> selected;
        int lastSelected;
        std::set<int> applies;
        std::set<int> windows;  // empty: every tab has one
        std::vector<int> expectedStrip;
        std::optional<int> expectedSelect;
    };
    const std::set<int> base{1001, 1002, 1003};
    // Traces: in "request view tabs after the image", the new tabs go in table order 1005, 1010,
    // 1007, 1006, not in set order. When the selected tab 1004 drops, the selection falls back to
    // the last selected 1001. With no selection, the last selected tab is picked when it is on the
    // new strip, as 1009 is. An empty strip with nothing applying selects nothing.
    const std::vector<Case> cases = {
        {"fresh strip, html session", {1001, 1002, 1003, 1004}, std::nullopt, 1001,
         {1001, 1002, 1003, 1004, 1005}, {}, {1001, 1002, 1003, 1004, 1005}, 1001},
        {"html drops, html was on top", {1001, 1002, 1003, 1004, 1005}, 1004, 1001, base, {},
         {1001, 1002, 1003}, 1001},
        {"json stays on top", {1001, 1002, 1003, 1009}, 1009, 1009, {1001, 1002, 1003, 1009}, {},
         {1001, 1002, 1003, 1009}, 1009},
        {"no selection: the last selected tab comes back", {1001, 1002, 1003, 1004}, std::nullopt, 1009,
         {1001, 1002, 1003, 1009}, {}, {1001, 1002, 1003, 1009}, 1009},
        {"an item out of place is moved", {1001, 1009, 1002, 1003}, 1009, 1001, {1001, 1002, 1003, 1009}, {},
         {1001, 1002, 1003, 1009}, 1009},
        {"tabs without a window are skipped", {1001, 1002, 1003}, 1002, 1001,
         {1001, 1002, 1003, 1008, 1009, 1012}, {1001, 1002, 1003, 1009}, {1001, 1002, 1003, 1009}, 1002},
        {"request view tabs after the image", {1001, 1002, 1003}, 1003, 1001,
         {1001, 1002, 1003, 1006, 1007, 1010, 1005}, {}, {1001, 1002, 1003, 1005, 1010, 1007, 1006}, 1003},
        {"empty strip, nothing applies", {}, std::nullopt, 1001, {}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window check is all when the case lists no windows, and membership in the case's set
        // otherwise.
        const TabStripPlan plan = UpdateTabs(c.strip, c.selected, c.lastSelected, among(c.applies),
                                             c.windows.empty() ? std::function<bool(int)>(all) : among(c.windows));
        EXPECT_EQ(plan.strip, c.expectedStrip);
        EXPECT_EQ(plan.select, c.expectedSelect);
        // The steps, carried out on the strip, give the strip the plan tells.
        std::vector<int> replay = c.strip;
        // Steps are replayed in order on a copy of the old strip. A delete must name the tab found
        // at its index; an insert may go at any index up to the current end.
        for (const TabStripStep& step : plan.steps) {
            ASSERT_GE(step.index, 0);
            if (step.kind == TabStripStep::Kind::Delete) {
                ASSERT_LT(step.index, static_cast<int>(replay.size()));
                EXPECT_EQ(replay[step.index], step.tabId);
                replay.erase(replay.begin() + step.index);
            } else {
                ASSERT_LE(step.index, static_cast<int>(replay.size()));
                replay.insert(replay.begin() + step.index, step.tabId);
            }
        }
        // Replaying must end at the planned strip with no tab twice. So the misplaced 1009 is
        // deleted and inserted again at its table position, not added a second time.
        EXPECT_EQ(replay, c.expectedStrip);
        std::set<int> unique(replay.begin(), replay.end());
        EXPECT_EQ(unique.size(), replay.size()) << "no tab twice";
    }
}

TEST(HttpViewTabs, AStripAlreadyInLineNeedsNoStep) {
    // The strip already holds exactly the tabs that apply and have windows, in table order. So the
    // plan needs no step, and the selection 1002 is left alone.
    const TabStripPlan plan = UpdateTabs({1001, 1002, 1003, 1009}, 1002, 1001, [](int) { return true; },
                                         [](int id) { return id <= 1003 || id == 1009; });
    EXPECT_TRUE(plan.steps.empty());
}

// ---- the tab cache ----

TEST(HttpViewTabs, TheCacheHoldsWhenAllFourKeyFieldsMatchAndEachAloneMissesIt) {
    TabsSession s(10);
    s.AddBody(s.t.Response, "{\"a\":1}");
    TabCache cache(ViewSide::Response);
    TabCacheKey key;
    // A first check misses but still fills the key. For the content tab on the response side, the
    // key is {transaction id 10, the response part's ChangeCount, the unzipped size 7, the extra
    // value 1}.
    EXPECT_FALSE(cache.IsTabUpToDate(tab::kContent, &s.t, 1, key));
    EXPECT_EQ(key, (TabCacheKey{10, s.t.Response.ChangeCount, 7, 1}));
    cache.StoreTabKey(tab::kContent, &s.t, key);
    EXPECT_TRUE(cache.IsTabUpToDate(tab::kContent, &s.t, 1, key));
    // Keys are stored per tab, so json has nothing stored yet, even for the same transaction.
    EXPECT_FALSE(cache.IsTabUpToDate(tab::kJson, &s.t, 1, key)) << "another tab has its own key";

    struct Change {
        const char* name;
        std::function<void(TabsSession&)> apply;
        int extra;
    };
    // Each change alters one key field on a fresh session. A change to the request part's counter
    // leaves the response cache hit, because only the response part feeds its key.
    const std::vector<Change> changes = {
        {"transaction id", [](TabsSession& x) { x.t.Id = 11; }, 1},
        {"change counter", [](TabsSession& x) { ++x.t.Response.ChangeCount; }, 1},
        {"unzipped size", [](TabsSession& x) { x.t.Response.ContentSizeUnzip = 9; }, 1},
        {"extra value", [](TabsSession&) {}, 0},
        {"the other side does not count", [](TabsSession& x) { ++x.t.Request.ChangeCount; }, 1},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        TabsSession other(10);
        // A new session with the same id and body gives the same key fields as the stored one, so
        // without a change the check would hit.
        other.AddBody(other.t.Response, "{\"a\":1}");
        change.apply(other);
        const bool same = std::string(change.name) == "the other side does not count";
        EXPECT_EQ(cache.IsTabUpToDate(tab::kContent, &other.t, change.extra, key), same);
    }
    cache.Clear();
    // After Clear no key is held. A null transaction also misses, and the key is reset to its
    // default.
    EXPECT_FALSE(cache.IsTabUpToDate(tab::kContent, &s.t, 1, key));
    EXPECT_FALSE(cache.IsTabUpToDate(tab::kContent, nullptr, 0, key));
    EXPECT_EQ(key, TabCacheKey{});
}

// With IsSse set, the response cache ignores stores, stays empty and reports no hit, even after
// the summary has arrived. The request view of the same transaction caches as usual.
TEST(HttpViewTabs, TheSseResponseViewIsNeverUpToDateNorStoredWhileItsRequestViewIs) {
    TabsSession s(12);
    s.t.IsSse = 1;
    s.t.EditSse().SseSummaryReceived = 1;
    TabCache response(ViewSide::Response);
    TabCache request(ViewSide::Request);
    TabCacheKey key;
    response.StoreTabKey(tab::kContent, &s.t, TabCacheKey{12, 0, 0, 1});
    EXPECT_TRUE(response.Empty());
    EXPECT_FALSE(response.IsTabUpToDate(tab::kContent, &s.t, 1, key));
    EXPECT_FALSE(request.IsTabUpToDate(tab::kContent, &s.t, 1, key));
    request.StoreTabKey(tab::kContent, &s.t, key);
    EXPECT_TRUE(request.IsTabUpToDate(tab::kContent, &s.t, 1, key));
}

// A body is short while the bytes held are fewer than the unzipped size; a size of 0 is treated as
// untold and not short. An SSE response stays incomplete until its final state or its summary
// arrives. Its request side is judged by sizes alone, and a null transaction is not incomplete.
TEST(HttpViewTabs, ContentIsIncompleteWhileItsBytesAreShortOrAnSseResponseHasNotEnded) {
    struct Case {
        const char* name;
        ViewSide side;
        uint32_t unzip;
        uint32_t bytes;
        bool sse;
        bool finalState;
        bool summary;
        bool incomplete;
    };
    const std::vector<Case> cases = {
        {"short body", ViewSide::Response, 10, 4, false, false, false, true},
        {"whole body", ViewSide::Response, 10, 10, false, false, false, false},
        {"no size told", ViewSide::Response, 0, 4, false, false, false, false},
        {"short request body", ViewSide::Request, 10, 4, false, false, false, true},
        {"sse running", ViewSide::Response, 0, 0, true, false, false, true},
        {"sse final state", ViewSide::Response, 0, 0, true, true, false, false},
        {"sse summary", ViewSide::Response, 0, 0, true, false, true, false},
        {"sse request side by sizes", ViewSide::Request, 0, 0, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction t;
        // The sizes go to the part for the case's side; the other part keeps its defaults.
        auto& part = c.side == ViewSide::Request ? t.Request : t.Response;
        part.ContentSizeUnzip = c.unzip;
        part.ContentBytes = c.bytes;
        t.IsSse = c.sse;
        // EditSse gives write access to the SSE state, which is set in every case, including the
        // non-SSE ones.
        t.EditSse().SseFinalResponseStateReceived = c.finalState;
        t.EditSse().SseSummaryReceived = c.summary;
        EXPECT_EQ(IsContentIncomplete(&t, c.side), c.incomplete);
    }
    EXPECT_FALSE(IsContentIncomplete(nullptr, ViewSide::Response));
}

// ---- the pane's passes over recording windows ----

namespace {

// A strip and fills that record what the pane asks of them.
class RecordingWindows : public IHttpViewWindows {
public:
    // The strip starts with html on it, so a plan for a session without html has a tab to remove.
    std::vector<int> strip{tab::kHeaders, tab::kContent, tab::kRaw, tab::kHtml};
    // Stays unset until an applied plan selects a tab or a test sets one.
    std::optional<int> selected;
    std::set<int> missing;  // tabs without a window
    // Each fill is recorded with the shown transaction's id, or 0 when the row or its transaction
    // is null.
    std::vector<std::pair<int, uint32_t>> fills;  // tab and transaction id
    int imageClears = 0;
    int stats = 0;
    size_t statsRows = 0;
    bool timerRunning = false;
    int timerStarts = 0;

    std::vector<int> StripTabs() const override { return strip; }
    std::optional<int> SelectedTab() const override { return selected; }
    bool HasTabWindow(int tabId) const override { return missing.count(tabId) == 0; }
    void ApplyTabPlan(const TabStripPlan& plan) override {
        strip = plan.strip;
        selected = plan.select;
    }
    void FillTab(int tabId, const GridRowEntry* row) override {
        fills.emplace_back(tabId, row != nullptr && row->transaction != nullptr ? row->transaction->Id : 0);
    }
    void ClearImage() override { ++imageClears; }
    void ShowSelectionStats(const std::vector<const GridRowEntry*>& rows) override {
        ++stats;
        statsRows = rows.size();
    }
    void StopTabTimer() override { timerRunning = false; }
    void StartTabTimer() override {
        timerRunning = true;
        ++timerStarts;
    }
    // Gives the filled tab ids in call order, without the transaction ids.
    std::vector<int> FilledTabs() const {
        std::vector<int> tabs;
        for (const auto& fill : fills) tabs.push_back(fill.first);
        return tabs;
    }
};

}  // namespace

TEST(HttpViewPane, WithNoTabSelectedEveryTabIsFilledOnceThenOnlyTheTabOnTop) {
    // This is the response view of a JSON session, and the trailers tab has no window.
    HttpViewPaneLogic pane(ViewSide::Response);
    RecordingWindows windows;
    windows.strip = {};  // a strip made anew holds no selection
    windows.missing = {tab::kTrailers};
    TabsSession json(1, Request("GET /", ""), Response("Content-Type: application/json\r\n"));

    // The strip decides first: the last selected tab (headers) goes on top.
    pane.ShowRecord(&json.entry, true, windows, IsPngOrGif);
    // From an empty strip, the plan adds the base tabs and json. Headers comes out selected, as
    // the last selected default, and is the only tab filled.
    EXPECT_EQ(windows.strip, (std::vector<int>{1001, 1002, 1003, 1009}));
    EXPECT_EQ(windows.FilledTabs(), (std::vector<int>{tab::kHeaders}));
    EXPECT_EQ(windows.imageClears, 1) << "the image view is cleared while another tab is on top";

    // A window whose strip has no selection at all fills every tab it has.
    class NoSelection : public RecordingWindows {
        // The selection from the plan is dropped here, so the strip stays with no selected tab.
        void ApplyTabPlan(const TabStripPlan& plan) override { strip = plan.strip; }
    } bare;
    bare.missing = {tab::kTrailers, tab::kQueryParams, tab::kFormParams};
    pane.ShowRecord(&json.entry, true, bare, IsPngOrGif);
    // Eight tabs are filled, skipping the three without windows. The fills are not limited to the
    // strip: 1004 is filled even though the json plan removed it from the strip. Nothing clears
    // the image this time.
    EXPECT_EQ(bare.FilledTabs(), (std::vector<int>{1001, 1002, 1003, 1004, 1005, 1008, 1009, 1010}));
    EXPECT_EQ(bare.imageClears, 0);
}

TEST(HttpViewPane, TheCacheIsEmptiedForAnotherTransactionOnlyAndTheRowIsKeptAsACopy) {
    HttpViewPaneLogic pane(ViewSide::Response);
    RecordingWindows windows;
    auto first = std::make_unique<TabsSession>(5);
    pane.ShowRecord(&first->entry, false, windows, IsPngOrGif);
    TabCacheKey key;
    // This primes the cache: the first check fills the key, and StoreTabKey saves it for the
    // content tab.
    pane.Cache().IsTabUpToDate(tab::kContent, &first->t, 0, key);
    pane.Cache().StoreTabKey(tab::kContent, &first->t, key);

    pane.ShowRecord(&first->entry, false, windows, IsPngOrGif);
    // Showing the same transaction again keeps the stored keys. Outbound reports false after a
    // show with false.
    EXPECT_FALSE(pane.Cache().Empty()) << "the same transaction keeps its keys";
    EXPECT_EQ(pane.ShownTransactionId(), 5u);
    EXPECT_FALSE(pane.Outbound());

    TabsSession second(6);
    GridRowEntry entry = second.entry;
    // Another transaction empties the cache. The row passed is a local copy of the session's
    // entry, so it can be wiped below.
    pane.ShowRecord(&entry, true, windows, IsPngOrGif);
    EXPECT_TRUE(pane.Cache().Empty());
    EXPECT_EQ(pane.ShownTransactionId(), 6u);
    entry = {};  // the caller's row goes; the pane's copy stays readable
    ASSERT_NE(pane.ShownRow(), nullptr);
    EXPECT_EQ(pane.ShownRow()->transactionId, 6u);

    // A null row clears both the shown id and the kept row.
    pane.ShowRecord(nullptr, true, windows, IsPngOrGif);
    EXPECT_EQ(pane.ShownTransactionId(), 0u);
    EXPECT_EQ(pane.ShownRow(), nullptr);
}

TEST(HttpViewPane, SeveralRowsLeaveOnlyTheHeadersTabWithStatisticsAndStopTheTimer) {
    HttpViewPaneLogic pane(ViewSide::Request);
    RecordingWindows windows;
    TabsSession a(1, Request("POST /", "Cookie: x=1\r\n"), Response(""), "http://h.test/?q=1");
    TabsSession b(2);
    // Showing the session builds its strip. The change to the cookies tab then starts the tab
    // timer.
    pane.ShowRecord(&a.entry, true, windows, IsPngOrGif);
    windows.selected = tab::kCookies;
    pane.OnTabChanged(tab::kCookies, windows);
    EXPECT_TRUE(windows.timerRunning);
    windows.fills.clear();

    // Two rows collapse the strip to headers alone, select it and stop the timer. Statistics are
    // shown for both rows, the image is cleared and no tab is filled. No single transaction counts
    // as shown.
    pane.ShowRecords({&a.entry, &b.entry}, true, windows);
    EXPECT_EQ(windows.strip, (std::vector<int>{tab::kHeaders}));
    EXPECT_EQ(windows.selected, tab::kHeaders);
    EXPECT_FALSE(windows.timerRunning);
    EXPECT_EQ(windows.stats, 1);
    EXPECT_EQ(windows.statsRows, 2u);
    EXPECT_GE(windows.imageClears, 1);
    EXPECT_TRUE(windows.fills.empty());
    EXPECT_TRUE(pane.SeveralRows());
    EXPECT_EQ(pane.ShownTransactionId(), 0u);

    // Tab changes and ticks do nothing while several rows show.
    const int starts = windows.timerStarts;
    pane.OnTabChanged(tab::kHeaders, windows);
    // While several rows show, a tab change starts no timer and a tick fills nothing.
    EXPECT_EQ(windows.timerStarts, starts);
    pane.OnTabTimer(&a.entry, true, windows, IsPngOrGif);
    EXPECT_TRUE(windows.fills.empty());

    // One row again brings its tabs back.
    pane.ShowRecord(&a.entry, true, windows, IsPngOrGif);
    // The POST with a cookie and a query gets two tabs beyond the base, in table order: 1005 then
    // 1006. It has no form type, so no form tab appears.
    EXPECT_EQ(windows.strip, (std::vector<int>{1001, 1002, 1003, 1005, 1006}));
    EXPECT_FALSE(pane.SeveralRows());
}

TEST(HttpViewPane, TheTickShowsTheSelectedRowOnlyWhenItIsTheShownTransaction) {
    HttpViewPaneLogic pane(ViewSide::Response);
    RecordingWindows windows;
    auto shown = std::make_unique<TabsSession>(21);
    pane.ShowRecord(&shown->entry, true, windows, IsPngOrGif);
    windows.selected = tab::kRaw;
    pane.OnTabChanged(tab::kRaw, windows);
    // The change records raw as the last selected tab, which the tick fills later.
    EXPECT_EQ(pane.LastSelectedTab(), tab::kRaw);
    windows.fills.clear();

    // The grids were rebuilt: the shown row's entry is gone and another
    // transaction is selected. The tick shows nothing.
    shown.reset();
    TabsSession other(22);
    // The selected row's transaction id 22 differs from the shown 21, so nothing is filled and the
    // timer stops. A null row fills nothing either.
    pane.OnTabTimer(&other.entry, true, windows, IsPngOrGif);
    EXPECT_TRUE(windows.fills.empty());
    EXPECT_FALSE(windows.timerRunning);
    pane.OnTabTimer(nullptr, true, windows, IsPngOrGif);
    EXPECT_TRUE(windows.fills.empty());

    // The same transaction, in a row entry of its own, is shown.
    TabsSession again(21);
    // The tick matches by transaction id, not by entry, so a new object with id 21 passes. The
    // flag must also say the pane is on screen.
    pane.OnTabTimer(&again.entry, false, windows, IsPngOrGif);
    EXPECT_TRUE(windows.fills.empty()) << "not while the pane is off screen";
    pane.OnTabTimer(&again.entry, true, windows, IsPngOrGif);
    // Only the last selected tab is filled, together with the transaction id 21.
    EXPECT_EQ(windows.fills, (std::vector<std::pair<int, uint32_t>>{{tab::kRaw, 21}}));
}

// ---- the HTML view's waiting text ----

TEST(HtmlViewStateTest, TextsBeforeReadyWaitAndOnlyTheLastIsWritten) {
    HtmlViewState state;
    // Before the browser is ready, SetHtml returns nothing and keeps only the newest text waiting.
    EXPECT_EQ(state.SetHtml("<p>one</p>"), std::nullopt);
    EXPECT_EQ(state.SetHtml("<p>two</p>"), std::nullopt);
    EXPECT_TRUE(state.IsPending());
    EXPECT_EQ(state.OnDocumentComplete(false), std::nullopt) << "another view's browser";
    EXPECT_FALSE(state.IsReady());
    // The first completed document of this view releases the last text set, "<p>two</p>"; the
    // earlier text is never written.
    EXPECT_EQ(state.OnDocumentComplete(true), std::optional<std::string>("<p>two</p>"));
    EXPECT_FALSE(state.IsPending());
    EXPECT_EQ(state.OnDocumentComplete(true), std::nullopt) << "written once";
    // Once ready, each text is returned at once for writing, and an empty text becomes an empty
    // page.
    EXPECT_EQ(state.SetHtml(""), std::optional<std::string>("<html></html>"));
    EXPECT_EQ(state.SetHtml("<b>x</b>"), std::optional<std::string>("<b>x</b>"));
}

TEST(HtmlViewStateTest, AnEmptyWaitingTextIsWrittenAsAnEmptyPage) {
    HtmlViewState state;
    state.SetHtml("");
    // An empty waiting text comes out as the empty page, the same as an empty text set after
    // ready.
    EXPECT_EQ(state.OnDocumentComplete(true), std::optional<std::string>("<html></html>"));
}

TEST(HttpViewPane, TheHeaderKeyIsForgottenForAnotherTransactionSeveralRowsAndARowWithoutOne) {
    HttpViewPaneLogic pane(ViewSide::Response);
    RecordingWindows windows;
    TabsSession first(5);
    TabsSession second(6);
    const GridRowEntry connectionRow{kConnectionRowId, nullptr, nullptr};
    // Shows a row and, when it has a transaction, asks the header key about that transaction and
    // side. The test then expects the key to be valid.
    const auto showAndKey = [&](const GridRowEntry* row) {
        pane.ShowRecord(row, true, windows, IsPngOrGif);
        if (row != nullptr && row->transaction != nullptr) pane.HeaderKey().NeedsFill(row->transaction, pane.Side());
    };

    showAndKey(&first.entry);
    ASSERT_TRUE(pane.HeaderKey().IsValid());
    // Showing the same transaction again keeps the key valid; the later shows each drop it.
    pane.ShowRecord(&first.entry, true, windows, IsPngOrGif);
    EXPECT_TRUE(pane.HeaderKey().IsValid()) << "the same transaction keeps it";
    pane.ShowRecord(&second.entry, true, windows, IsPngOrGif);
    EXPECT_FALSE(pane.HeaderKey().IsValid()) << "another transaction";

    showAndKey(&second.entry);
    pane.ShowRecords({&first.entry, &second.entry}, true, windows);
    EXPECT_FALSE(pane.HeaderKey().IsValid()) << "several rows";

    showAndKey(&second.entry);
    pane.ShowRecord(&connectionRow, true, windows, IsPngOrGif);
    EXPECT_FALSE(pane.HeaderKey().IsValid()) << "a row without a transaction";

    showAndKey(&second.entry);
    // Forget drops the key even though no new row was shown.
    pane.Forget();
    EXPECT_FALSE(pane.HeaderKey().IsValid()) << "the window went";
}
