#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rules/rule_matching.h"

using namespace velmora::rules;
using namespace velmora::platform;

namespace {

constexpr const char* kHead =
    "POST /api/items?id=1 HTTP/1.1\r\nUser-Agent: t\r\nHost: Example.com\r\n\r\n";
// A UTF-8 header value before the Host line, and an absolute URL in the request line.
constexpr const char* kHighByteHead = "GET /p HTTP/1.1\r\nX-Name: J\xC3\xBCrgen\r\nHost: h.test\r\n\r\n";
constexpr const char* kAbsoluteHead = "GET http://Other.test/x HTTP/1.1\r\nHost: example.com\r\n\r\n";

constexpr auto kNotApplicable = FilterRuleResult::NotApplicable;
constexpr auto kMatch = FilterRuleResult::Match;
constexpr auto kNoMatch = FilterRuleResult::NoMatch;

struct Session {
    std::string head = kHead;
    std::string app = "chrome.exe x64";
    bool secure = true;
    std::string ip = "10.0.0.1";
};

// The fields of a filter rule, every one with a default, so that a case names
// only the conditions it sets.
struct Rule {
    int32_t Enabled = 1;
    int32_t UrlMatch = 0;
    std::string Url = "";
    std::string App = "";
    std::string Method = "";
    std::string IpAddr = "";

    UrlRule Record() const {
        UrlRule rule;
        rule.Name = "rule";
        rule.Enabled = Enabled;
        rule.UrlMatch = UrlMatch;
        rule.Url = Url;
        rule.App = App;
        rule.Method = Method;
        rule.IpAddr = IpAddr;
        return rule;
    }
};

struct FilterCase {
    const char* what;
    Rule rule;
    Session session;
    FilterRuleResult result;
};

Rule UrlOnly(int mode, const char* url) { return {.UrlMatch = mode, .Url = url}; }

TEST(FilterRule, Evaluate) {
    const FilterCase cases[] = {
        // Disabled or empty rules are not applicable, whatever else holds or fails.
        {"disabled", {.Enabled = 0, .App = "chrome.exe", .Method = "POST"}, {}, kNotApplicable},
        {"disabled, failing", {.Enabled = 0, .App = "other", .IpAddr = "1.1.1.1"}, {}, kNotApplicable},
        {"no condition", {.UrlMatch = 4}, {}, kNotApplicable},
        {"no condition, bad head", {}, {.head = "junk"}, kNotApplicable},
        // App alone: the session's label is stripped, the rule's text is not.
        {"app", {.App = "Chrome.EXE"}, {}, kMatch},
        {"app with suffix", {.App = "chrome.exe x64"}, {}, kNoMatch},
        {"other app", {.App = "firefox.exe"}, {}, kNoMatch},
        {"app, empty label", {.App = "chrome.exe"}, {.app = ""}, kNoMatch},
        // The address compares exactly.
        {"ip", {.IpAddr = "10.0.0.1"}, {}, kMatch},
        {"ip prefix", {.IpAddr = "10.0.0.1"}, {.ip = "10.0.0.10"}, kNoMatch},
        {"ip case", {.IpAddr = "FE80::1"}, {.ip = "fe80::1"}, kNoMatch},
        // The URL is rebuilt from the head, its scheme from the secure flag.
        {"url exact", UrlOnly(0, "https://Example.com/api/items?id=1"), {}, kMatch},
        {"url exact, case", UrlOnly(0, "https://example.com/api/items?id=1"), {}, kNoMatch},
        {"url exact, plain", UrlOnly(0, "https://Example.com/api/items?id=1"), {.secure = false}, kNoMatch},
        {"url contains", UrlOnly(1, "EXAMPLE.COM/API/"), {}, kMatch},
        {"url starts", UrlOnly(2, "http://example.com/"), {.secure = false}, kMatch},
        {"url ends", UrlOnly(3, "?ID=1"), {}, kMatch},
        {"url regex", UrlOnly(4, "^https://example\\.com/api/\\w+\\?id=\\d$"), {}, kMatch},
        {"url regex, no match", UrlOnly(4, "/users/"), {}, kNoMatch},
        {"url regex, bad", UrlOnly(4, "("), {}, kNoMatch},
        {"url unknown mode", UrlOnly(7, "example"), {}, kNoMatch},
        {"absolute url kept", UrlOnly(2, "http://other.test/"), {.head = kAbsoluteHead}, kMatch},
        {"absolute url, not Host", UrlOnly(1, "example.com"), {.head = kAbsoluteHead}, kNoMatch},
        {"host after high bytes", UrlOnly(0, "https://h.test/p"), {.head = kHighByteHead}, kMatch},
        // An unsplittable head compares the empty URL.
        {"no request line", UrlOnly(1, "/"), {.head = "junk"}, kNoMatch},
        {"no request line, empty regex", UrlOnly(4, "^$"), {.head = "junk"}, kMatch},
        // The method without case; an unsplittable head fails it.
        {"method", {.Method = "post"}, {}, kMatch},
        {"other method", {.Method = "GET"}, {}, kNoMatch},
        {"method prefix", {.Method = "POS"}, {}, kNoMatch},
        {"method, two pieces", {.Method = "POST"}, {.head = "POST /x\r\nHost: a\r\n"}, kNoMatch},
        {"method, no line end", {.Method = "POST"}, {.head = "POST / HTTP/1.1"}, kNoMatch},
        // Combined: every condition must hold.
        {"all hold",
         {.UrlMatch = 1, .Url = "/api/", .App = "chrome.exe", .Method = "POST", .IpAddr = "10.0.0.1"},
         {},
         kMatch},
        {"all but app",
         {.UrlMatch = 1, .Url = "/api/", .App = "curl", .Method = "POST", .IpAddr = "10.0.0.1"},
         {},
         kNoMatch},
        {"all but ip",
         {.UrlMatch = 1, .Url = "/api/", .App = "chrome.exe", .Method = "POST", .IpAddr = "10.0.0.2"},
         {},
         kNoMatch},
        {"all but url",
         {.UrlMatch = 1, .Url = "/web/", .App = "chrome.exe", .Method = "POST", .IpAddr = "10.0.0.1"},
         {},
         kNoMatch},
        {"all but method",
         {.UrlMatch = 1, .Url = "/api/", .App = "chrome.exe", .Method = "PUT", .IpAddr = "10.0.0.1"},
         {},
         kNoMatch},
        {"app and method, bad head", {.App = "chrome.exe", .Method = "GET"}, {.head = "junk"}, kNoMatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Session& s = c.session;
        const UrlRule rule = c.rule.Record();
        EXPECT_EQ(EvaluateFilterRule(rule, s.head, s.app, s.secure, s.ip), c.result);
        EXPECT_EQ(PreparedFilterRule(rule).Evaluate(s.head, s.app, s.secure, s.ip), c.result);
    }
}

TEST(FilterRule, PreparedRuleEvaluatesManySessions) {
    // One prepared rule over several sessions, after the original rule changed.
    UrlRule rule = Rule{.UrlMatch = 4, .Url = "/items/\\d+$", .Method = "get"}.Record();
    const PreparedFilterRule prepared(rule);
    rule.Url = "never";
    const struct {
        const char* head;
        FilterRuleResult result;
    } sessions[] = {
        {"GET /items/42 HTTP/1.1\r\nHost: a\r\n\r\n", kMatch},
        {"GET /items/x HTTP/1.1\r\nHost: a\r\n\r\n", kNoMatch},
        {"PUT /items/7 HTTP/1.1\r\nHost: a\r\n\r\n", kNoMatch},
        {"get /ITEMS/7 HTTP/1.1\nHost: a\n\n", kMatch},
    };
    for (const auto& s : sessions) {
        SCOPED_TRACE(s.head);
        EXPECT_EQ(prepared.Evaluate(s.head, "app x64", false, "1.2.3.4"), s.result);
    }
}

}  // namespace
