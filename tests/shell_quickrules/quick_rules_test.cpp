// Rules made from a selected session: each family's builder per command id,
// with and without a session, the captions and the ellipsis cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/core/quick_rules.h"
#include "support/blocking_paths.h"
#include "support/decimal_comma_locale.h"
#include "support/test_env.h"

namespace {

using namespace velmora::ui;
using velmora::rules::HeaderEdit;
using velmora::rules::HighlightRule;
using velmora::rules::ModifierRule;
using velmora::rules::TcpRedirectRule;
using velmora::rules::UrlRule;
using velmora::session::HttpTransaction;

// UrlMatch values the expected rules use: kStartsWith goes with every "URL begins with" case,
// kExact with the whole-Url cases.
constexpr int32_t kExact = 0;
constexpr int32_t kStartsWith = 2;

// A finished session: 2 seconds, 1 KB sent and 3 KB received as bodies.
void FillSession(HttpTransaction& t) {
    // The expected filter and highlight rules keep only "curl" from this App value, so the part
    // after the space never reaches a rule.
    t.App = "curl x64";
    t.IpAddr = "10.1.2.3";
    t.Url = "https://api.example.com:8443/v1/items/list.json?q=1";
    // The tests repeat this call whenever they change Url (see the long-folder case), keeping it
    // in step with Url.
    t.SetUrlDisplayStrings(t.Url);
    t.Method = "POST";
    t.User = "alice";
    t.StatusCode = "HTTP/1.1 404 Not Found";
    t.ResponseContentType = "application/json";
    // Duration is recvEnd minus sendStart: 3000 - 1000 = 2000, which the highlight cases expect as
    // "2.000" seconds.
    t.Timings.sendStart = 1000;
    t.Timings.recvEnd = 3000;
    // Size is the sum of both bodies: 1024 + 3072 = 4096 bytes, expected as "4.000" KB. Speed is
    // then 4.000 KB / 2.000 s = "2.000" KB/s.
    t.Request.ContentSizeRaw = 1024;
    t.Response.ContentSizeRaw = 3072;
}

// A rule with a name and every other field left at its default. Named("New rule") is what every
// filter command is expected to give without a session.
UrlRule Named(std::string name) {
    UrlRule rule;
    rule.Name = std::move(name);
    return rule;
}

// Each command id is checked twice: with the session it sets one field, and with a null session it
// gives the bare named rule.
TEST(QuickFilterRule, EachCommandSetsItsFieldFromTheSession) {
    HttpTransaction session;
    FillSession(session);
    // The expected rule starts from Named and changes only what the lambda sets, so any other
    // field the builder fills makes the comparison fail.
    const auto with = [](std::string name, auto set) {
        UrlRule rule = Named(std::move(name));
        set(rule);
        return rule;
    };
    // Both URL prefixes leave out the :8443 port and the query. 33463 keeps only the scheme and
    // host, and 33467 the folder up to the last slash. 33465 copies the whole Url with an exact
    // match but keeps the name "New rule". 33464 sets nothing.
    const struct {
        int id;
        UrlRule expected;
    } cases[] = {
        {33461, with("Application = curl", [](UrlRule& r) { r.App = "curl"; })},
        {33462, with("IP address = 10.1.2.3", [](UrlRule& r) { r.IpAddr = "10.1.2.3"; })},
        {33463, with("URL begins with = https://api.example.com",
                     [](UrlRule& r) { r.Url = "https://api.example.com", r.UrlMatch = kStartsWith; })},
        {33464, Named("New rule")},
        {33465, with("New rule", [&](UrlRule& r) { r.Url = session.Url, r.UrlMatch = kExact; })},
        {33466, with("Method = POST", [](UrlRule& r) { r.Method = "POST"; })},
        {33467, with("URL begins with = https://api.example.com/v1/items/",
                     [](UrlRule& r) { r.Url = "https://api.example.com/v1/items/", r.UrlMatch = kStartsWith; })},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE puts the command id into any failure message from this iteration.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(BuildQuickFilterRule(c.id, &session), c.expected);
        EXPECT_EQ(BuildQuickFilterRule(c.id, nullptr), Named("New rule"));
    }
}

// Every highlight rule starts from this baseline, and it is also the expected result for any id
// with a null session and no chart.
HighlightRule DefaultHighlight() {
    HighlightRule rule;
    rule.Name = "New rule";
    rule.Bold = 1;
    rule.DarkThemeColor = 0x589ED8;
    rule.WhiteThemeColor = 0x24538E;
    return rule;
}

// Overrides only column, expression, value and name, so any other field the builder sets on top of
// the baseline shows up as a mismatch.
HighlightRule Highlight(int32_t column, int32_t op, std::string val1, std::string name) {
    HighlightRule rule = DefaultHighlight();
    rule.Column = column;
    rule.Expression = op;
    rule.Val1 = std::move(val1);
    rule.Name = std::move(name);
    return rule;
}

TEST(QuickHighlightRule, SessionModeComparesEachColumnWithTheSessionsValue) {
    HttpTransaction session;
    FillSession(session);
    // Numbers come from FillSession: 2000 ms gives "2.000", 4096 bytes gives "4.000" and 4.000 KB
    // over 2 s gives "2.000". The status column keeps the whole status line, and the domain keeps
    // its port. 33401 is the unchanged default.
    const struct {
        int id;
        HighlightRule expected;
    } cases[] = {
        {33390, Highlight(4, 6, "2.000", "Duration at least = 2.000 s")},
        {33391, Highlight(5, 6, "4.000", "Size at least = 4.000 KB")},
        {33392, Highlight(14, 5, "2.000", "Speed at most = 2.000 KB/s")},
        {33393, Highlight(9, 1, "https://api.example.com", "URL begins with = https://api.example.com")},
        {33394, Highlight(10, 1, "api.example.com:8443", "Domain = api.example.com:8443")},
        {33395, Highlight(11, 1, "10.1.2.3", "IP address = 10.1.2.3")},
        {33396, Highlight(12, 1, "application/json", "Type = application/json")},
        {33397, Highlight(13, 1, "HTTP/1.1 404 Not Found", "Status = HTTP/1.1 404 Not Found")},
        {33398, Highlight(8, 1, "POST", "Method = POST")},
        {33399, Highlight(7, 1, "curl", "Application = curl")},
        {33400, Highlight(6, 1, "alice", "User = alice")},
        {33401, DefaultHighlight()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(BuildQuickHighlightRule(c.id, &session, nullptr), c.expected);
        EXPECT_EQ(BuildQuickHighlightRule(c.id, nullptr, nullptr), DefaultHighlight());
    }
}

// Zero time and zero bytes must still give "0.000" for size, speed and duration.
TEST(QuickHighlightRule, NumbersSumInSixtyFourBitsAndIgnoreTheLocale) {
    HttpTransaction empty;
    empty.Timings.sendStart = 5;
    empty.Timings.recvEnd = 5;  // a zero duration
    EXPECT_EQ(BuildQuickHighlightRule(33391, &empty, nullptr).Val1, "0.000");
    EXPECT_EQ(BuildQuickHighlightRule(33392, &empty, nullptr).Val1, "0.000");
    EXPECT_EQ(BuildQuickHighlightRule(33390, &empty, nullptr).Val1, "0.000");

    // Four counters near the 32-bit maximum: 2 * 4294967295 + 2 * 2147483647
    // bytes = 12884901884 bytes = 12582911.99609375 KB.
    HttpTransaction big;
    // Besides both bodies, the size also counts the two WebSocketBytesOnWire counters. A sum kept
    // in 32 bits would wrap far below the expected value, which rounds 12582911.99609375 to three
    // places.
    big.Request.ContentSizeRaw = 0xFFFFFFFFu;
    big.Response.ContentSizeRaw = 0xFFFFFFFFu;
    big.Request.WebSocketBytesOnWire = 0x7FFFFFFF;
    big.Response.WebSocketBytesOnWire = 0x7FFFFFFF;
    EXPECT_EQ(BuildQuickHighlightRule(33391, &big, nullptr).Val1, "12582911.996");

    // While a decimal-comma locale is active, Val1 and the caption must still use a point. With
    // recvEnd at 2500, the duration is 2500 - 1000 = 1500 ms.
    testsupport::TestEnvironment env;
    testsupport::DecimalCommaLocale comma(env);
    ASSERT_TRUE(comma.active());
    HttpTransaction session;
    FillSession(session);
    session.Timings.recvEnd = 2500;  // 1.5 seconds
    EXPECT_EQ(BuildQuickHighlightRule(33390, &session, nullptr).Val1, "1.500");
    EXPECT_EQ(QuickHighlightRuleCaption(33390, &session, nullptr), "Duration at least = 1.500 s");
}

// With chart values given, the URL, domain and type commands take them instead of the session's.
// Any other id gets the same column-13 rule with an empty value, whether or not a session is
// passed.
TEST(QuickHighlightRule, ChartModeTakesTheChartValues) {
    HttpTransaction session;
    FillSession(session);
    const ChartRuleValues chart{"https://chart.example", "chart.example", "image/png"};
    const struct {
        int id;
        HighlightRule expected;
    } cases[] = {
        {33393, Highlight(9, 1, "https://chart.example", "URL begins with = https://chart.example")},
        {33394, Highlight(10, 1, "chart.example", "Domain = chart.example")},
        {33396, Highlight(12, 1, "image/png", "Type = image/png")},
        {33395, Highlight(13, 1, "", "New rule")},
        {33390, Highlight(13, 1, "", "New rule")},
        {33401, Highlight(13, 1, "", "New rule")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(BuildQuickHighlightRule(c.id, &session, &chart), c.expected);
        EXPECT_EQ(BuildQuickHighlightRule(c.id, nullptr, &chart), c.expected);
    }
    // GetChartRuleValue returns "" for an id that has no chart field, such as 33395.
    EXPECT_EQ(GetChartRuleValue(chart, 33393), "https://chart.example");
    EXPECT_EQ(GetChartRuleValue(chart, 33396), "image/png");
    EXPECT_EQ(GetChartRuleValue(chart, 33395), "");
}

// The number after "Content-Length: " at the end of a head.
size_t ContentLengthOf(const std::string& head) {
    // rfind takes the last occurrence. 16 is the length of "Content-Length: ", and stoull reads
    // digits until the first non-digit. Example: "...\r\nContent-Length: 0" gives 0. A head
    // without the header gives npos.
    const size_t at = head.rfind("Content-Length: ");
    return at == std::string::npos ? std::string::npos : std::stoull(head.substr(at + 16));
}

// In these rules App carries the reply head, Method the body and IpAddr a file path, as the checks
// pair them. The length in the head must equal the body's size.
TEST(QuickAutoResponderRule, RepliesCarryTheirHeadsAndMatchingLengths) {
    HttpTransaction session;
    FillSession(session);
    for (int id : {33550, 33555}) {
        SCOPED_TRACE(id);
        const UrlRule rule = BuildQuickAutoResponderRule(id, &session);
        EXPECT_EQ(rule.Url, session.Url);
        EXPECT_EQ(rule.UrlMatch, kExact);
        ASSERT_FALSE(rule.Method.empty());
        EXPECT_EQ(ContentLengthOf(rule.App), rule.Method.size());
        EXPECT_NE(rule.Method.find("Reply by Velmora"), std::string::npos);
        EXPECT_EQ(rule.IpAddr, "");
    }
    EXPECT_EQ(BuildQuickAutoResponderRule(33550, &session).Name, "200 OK");
    EXPECT_EQ(BuildQuickAutoResponderRule(33555, &session).App.substr(0, 33), "HTTP/1.1 503 Service Unavailable\r");

    // The redirect head ends at Location with no Content-Length. 33557 gives an empty-body head
    // with Content-Length 0 but keeps the name "New rule".
    const UrlRule redirect = BuildQuickAutoResponderRule(33551, &session);
    EXPECT_EQ(redirect.Name, "302 Found (redirect to 127.0.0.1:8080)");
    EXPECT_EQ(redirect.App, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:8080");
    EXPECT_EQ(BuildQuickAutoResponderRule(33557, &session).App, "HTTP/1.1 200 OK\r\nContent-Length: 0");
    EXPECT_EQ(BuildQuickAutoResponderRule(33557, &session).Name, "New rule");

    // A gap id and no session: the shared steps only.
    UrlRule gap = Named("New rule");
    // The gap id 33553 gets only the name and the session's Url. Without a session, even a listed
    // id gets only the name.
    gap.Url = session.Url;
    EXPECT_EQ(BuildQuickAutoResponderRule(33553, &session), gap);
    EXPECT_EQ(BuildQuickAutoResponderRule(33550, nullptr), Named("New rule"));
}

// The upper-case ".PNG" still maps to image/png. The 5-byte file gives Content-Length 5, IpAddr
// holds the path and the body stays empty.
TEST(QuickAutoResponderRule, ReplyFromAFileGivesItsTypeAndSixtyFourBitLength) {
    testsupport::TestEnvironment env;
    HttpTransaction session;
    FillSession(session);
    const std::string picture = env.Path("Reply.PNG");
    std::ofstream(picture, std::ios::binary) << "12345";
    const UrlRule small = BuildQuickAutoResponderRule(33556, &session, picture);
    EXPECT_EQ(small.App, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 5");
    EXPECT_EQ(small.IpAddr, picture);
    EXPECT_EQ(small.Method, "");

    // Beyond 4 GiB (a sparse file): the whole length, not its low 32 bits.
    const std::string large = env.Path("archive.v2/data");
    // The dot sits in the folder name and the file "data" has no extension, so the expected type
    // is text/text.
    std::filesystem::create_directories(env.Path("archive.v2"));
    std::ofstream(large, std::ios::binary).put('x');
    // (5 << 30) + 7 = 5368709120 + 7 = 5368709127 bytes, which is past 4 GiB, so a length kept in
    // 32 bits would differ.
    std::filesystem::resize_file(large, (5ull << 30) + 7);
    EXPECT_EQ(BuildQuickAutoResponderRule(33556, &session, large).App,
              "HTTP/1.1 200 OK\r\nContent-Type: text/text\r\nContent-Length: 5368709127");
    std::filesystem::remove(large);

    // Cancelled, or a file that does not open: name and Url only.
    UrlRule bare = Named("Reply from a file");
    bare.Url = session.Url;
    // std::nullopt stands for a cancelled file choice. It and a missing path both give only the
    // name "Reply from a file" and the Url.
    EXPECT_EQ(BuildQuickAutoResponderRule(33556, &session, std::nullopt), bare);
    EXPECT_EQ(BuildQuickAutoResponderRule(33556, &session, env.Path("missing.png")), bare);
    // So does a named pipe or a device, refused without waiting.
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(env.Root());
    ASSERT_EQ(paths.size(), 4u);
    // The watchdog watches paths[0] while all four builds run, and the final check expects it to
    // have caught nothing.
    testsupport::PipeWatchdog watchdog({paths[0].path});
    for (const testsupport::NonRegularPath& p : paths)
        EXPECT_EQ(BuildQuickAutoResponderRule(33556, &session, p.path), bare) << p.what;
    EXPECT_FALSE(watchdog.Caught());
}

TEST(QuickRedirectAndModifierRules, FollowTheirTables) {
    HttpTransaction session;
    FillSession(session);
    const auto redirect = [](std::string name, std::string from, std::string to) {
        TcpRedirectRule rule;
        rule.Name = std::move(name);
        rule.FromAddr = std::move(from);
        rule.ToAddr = std::move(to);
        return rule;
    };
    EXPECT_EQ(BuildQuickRedirectRule(33430, &session), redirect("Redirect 10.1.2.3 to 127.0.0.1:8080", "10.1.2.3", "127.0.0.1:8080"));
    EXPECT_EQ(BuildQuickRedirectRule(33431, &session), redirect("Redirect 10.1.2.3 to 127.0.0.1:4430", "10.1.2.3", "127.0.0.1:4430"));
    EXPECT_EQ(BuildQuickRedirectRule(33432, &session), redirect("New rule", "10.1.2.3", "127.0.0.1:8080"));
    EXPECT_EQ(BuildQuickRedirectRule(33431, nullptr), redirect("New rule", "", "127.0.0.1:8080"));

    // Flattens a header list into "Regex=Value Action;" so that order, values and actions are all
    // compared in one string.
    const auto edits = [](const std::vector<HeaderEdit>& list) {
        std::string text;
        for (const HeaderEdit& e : list) text += e.Regex + "=" + e.Value + " " + e.Action + ";";
        return text;
    };
    const ModifierRule cors = BuildQuickModifierRule(33444, &session);
    EXPECT_EQ(cors.Name, "Add CORS response headers");
    EXPECT_EQ(cors.Url, session.Url);
    EXPECT_EQ(edits(cors.RequestHeaders), "");
    EXPECT_EQ(edits(cors.ResponseHeaders),
              "Access-Control-Allow-Origin=* APPEND;Access-Control-Allow-Methods=GET,POST,PUT,DELETE,HEAD,OPTIONS "
              "APPEND;Access-Control-Allow-Headers=Content-Type APPEND;");
    const ModifierRule noCache = BuildQuickModifierRule(33449, &session);
    EXPECT_EQ(edits(noCache.RequestHeaders), "Cache-Control=no-cache, no-store APPEND;Pragma=no-cache APPEND;");
    EXPECT_EQ(edits(noCache.ResponseHeaders),
              "Cache-Control=no-cache, no-store, must-revalidate APPEND;Pragma=no-cache APPEND;Expires=0 APPEND;");
    const ModifierRule noCookies = BuildQuickModifierRule(33450, &session);
    EXPECT_EQ(edits(noCookies.RequestHeaders), "Cookie= REMOVE;");
    EXPECT_EQ(edits(noCookies.ResponseHeaders), "Set-Cookie= REMOVE;Set-Cookie2= REMOVE;");

    // 33451 and 33446 set only the name and the Url. A null session leaves even the Url empty.
    ModifierRule urlOnly;
    urlOnly.Name = "New rule";
    urlOnly.Url = session.Url;
    EXPECT_EQ(BuildQuickModifierRule(33451, &session), urlOnly);
    EXPECT_EQ(BuildQuickModifierRule(33446, &session), urlOnly);
    ModifierRule bare;
    bare.Name = "New rule";
    EXPECT_EQ(BuildQuickModifierRule(33444, nullptr), bare);
}

// Without a session, a highlight or filter caption shows the bare field name. In chart mode, the
// URL and type captions show chart values, while the duration caption has no value.
TEST(QuickRuleCaptions, ShowTheSessionsValuesOrTheBareFields) {
    HttpTransaction session;
    FillSession(session);
    const ChartRuleValues chart{"https://chart.example", "chart.example", "image/png"};
    const struct {
        int id;
        std::string withSession, without, inChartMode;
    } highlight[] = {
        {33390, "Duration at least = 2.000 s", "Duration at least", "Duration at least"},
        {33393, "URL begins with = https://api.example.com", "URL begins with",
         "URL begins with = https://chart.example"},
        {33396, "Type = application/json", "Type", "Type = image/png"},
        {33401, "New custom rule...", "New custom rule...", "New custom rule..."},
    };
    for (const auto& c : highlight) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(QuickHighlightRuleCaption(c.id, &session, nullptr), c.withSession);
        EXPECT_EQ(QuickHighlightRuleCaption(c.id, nullptr, nullptr), c.without);
        EXPECT_EQ(QuickHighlightRuleCaption(c.id, &session, &chart), c.inChartMode);
    }
    EXPECT_EQ(QuickFilterRuleCaption(33461, &session), "Application = curl");
    EXPECT_EQ(QuickFilterRuleCaption(33461, nullptr), "Application");
    EXPECT_EQ(QuickFilterRuleCaption(33467, &session), "URL begins with = https://api.example.com/v1/items/");
    // 33465 is captioned "New custom rule..." and 33464 has an empty caption, although both build
    // rules.
    EXPECT_EQ(QuickFilterRuleCaption(33465, &session), "New custom rule...");
    EXPECT_EQ(QuickFilterRuleCaption(33464, &session), "");
    EXPECT_EQ(QuickAutoResponderRuleCaption(33551), "302 Found");
    EXPECT_EQ(QuickRedirectRuleCaption(33431), "Redirect to 127.0.0.1:4430");
    EXPECT_EQ(QuickModifierRuleCaption(33450), "Remove cookies");

    // A long folder is cut in the caption but kept whole in the rule.
    const std::string dir(100, 'd');
    // The folder is 18 + 100 + 1 = 119 characters. The caption keeps its first 80 and adds "...",
    // while the rule keeps all 119.
    session.Url = "https://h.example/" + dir + "/x.txt";
    session.SetUrlDisplayStrings(session.Url);
    const std::string folder = "https://h.example/" + dir + "/";
    EXPECT_EQ(QuickFilterRuleCaption(33467, &session), "URL begins with = " + folder.substr(0, 80) + "...");
    EXPECT_EQ(BuildQuickFilterRule(33467, &session).Url, folder);
}

TEST(TruncateWithEllipsis, KeepsEightyCodePointsWithoutSplittingASequence) {
    // The euro sign is one code point of three bytes, so 81 of them make 243 bytes, and the 80
    // kept are 240 bytes.
    const std::string euro = "\xE2\x82\xAC";  // three bytes, one code point
    std::string euros;
    for (int i = 0; i < 81; ++i) euros += euro;
    const struct {
        std::string text, expected;
    } cases[] = {
        {"", ""},
        {std::string(80, 'a'), std::string(80, 'a')},
        {std::string(81, 'a'), std::string(80, 'a') + "..."},
        {std::string(79, 'a') + euro + "b", std::string(79, 'a') + euro + "..."},
        {euros, euros.substr(0, 240) + "..."},
        // Bytes that start no sequence count one each; a cut sequence is kept whole.
        {std::string(80, '\xFF') + "z", std::string(80, '\xFF') + "..."},
        {std::string(79, 'a') + "\xE2\x82" + "zz", std::string(79, 'a') + "\xE2..."},
    };
    // Exactly 80 code points get no ellipsis. In "79 a + euro + b" the euro is the 80th, so it
    // stays whole and only "b" is cut. Failures print the input's byte size.
    for (const auto& c : cases) EXPECT_EQ(TruncateWithEllipsis(c.text), c.expected) << c.text.size();
}

}  // namespace
