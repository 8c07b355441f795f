#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/diag_log.h"
#include "platform/profile.h"
#include "rules/compiled_regex.h"
#include "rules/regex_limit_notice.h"
#include "rules/rule_matching.h"
#include "support/test_env.h"

using namespace velmora::rules;
using namespace velmora::platform;

namespace {

struct MatchCase {
    int mode;
    std::string text, pattern;
    bool matches;
};

// Every case runs through MatchText and through the prepared UrlMatcher.
void ExpectMatches(const std::vector<MatchCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " text '" + c.text + "' pattern '" + c.pattern + "'");
        const auto mode = static_cast<MatchMode>(c.mode);
        EXPECT_EQ(MatchText(mode, c.text, c.pattern), c.matches);
        EXPECT_EQ(UrlMatcher(mode, c.pattern).Matches(c.text), c.matches);
    }
}

TEST(MatchText, PlainModes) {
    ExpectMatches({
        // Exact: same bytes, case counts.
        {0, "http://a/b", "http://a/b", true},
        {0, "http://a/B", "http://a/b", false},
        {0, "http://a/b", "http://a/b/", false},
        {0, "", "", true},
        {0, "\xC4", "\xC4", true},
        {0, "\xC4", "\xE4", false},
        // Contains, without case for ASCII letters only.
        {1, "HTTP://X.COM/api", "x.com/API", true},
        {1, "http://a/b", "", true},
        {1, "", "", true},
        {1, "", "a", false},
        {1, "ab", "abc", false},
        {1, "caf\xC9", "\xC9", true},
        {1, "caf\xC9", "\xE9", false},
        {1, "a[b", "{", false},  // differs from '[' by the case bit only
        // StartsWith.
        {2, "HTTPS://x.com/", "https://", true},
        {2, "http", "http://", false},
        {2, "abc", "", true},
        {2, "\xC4xyz", "\xE4", false},
        // EndsWith.
        {3, "http://a/B", "/b", true},
        {3, "b", "/b", false},
        {3, "x.JPG", ".jpg", true},
        {3, "x.jpg", "", true},
        {3, "a\xC4", "\xE4", false},
        // Unknown modes never match, not even empty with empty.
        {5, "abc", "abc", false},
        {5, "", "", false},
        {-1, "abc", "", false},
        {99, "abc", "a", false},
    });
}

TEST(MatchText, RegexSearchesAnywhereWithoutCase) {
    ExpectMatches({
        {4, "HTTP://X.COM/api", "x\\.com/API", true},
        {4, "http://xycom/api", "x\\.com/api", false},
        {4, "abc", "b", true},  // a search, not a whole-text match
        {4, "abc", "^b", false},
        {4, "abc", "", true},
        {4, "", "", true},
        {4, "", "a", false},
        {4, "ab", "abc", false},
        // High bytes are compared as they are, never folded.
        {4, "\xC4", "\xE4", false},
        {4, "x\xC4y", "\xC4", true},
        {4, "x\xC4y", "\\xC4", true},
        {4, "x\xC4y", "[\\xC0-\\xCF]", true},
        {4, "caf\xC3\xA9", "caf.{2}$", true},  // bytes, not UTF-8 characters
    });
}

TEST(MatchText, RegexDoesNotCompile) {
    for (const char* pattern : {"(", "[a-", "a{2,1}", "*a", "a)", "(?<=a+)b", "\\u0100", "(?<n>a)(?<n>b)"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(CompiledRegex(pattern).IsValid());
        EXPECT_FALSE(MatchText(MatchMode::Regex, "a(b[a-*a)ab", pattern));
        EXPECT_FALSE(MatchText(MatchMode::Regex, "", pattern));
    }
}

TEST(MatchText, RegexEcmaScriptForms) {
    ExpectMatches({
        // Classes, quantifiers, lazy quantifiers.
        {4, "id=xB7", "[a-c]\\d", true},
        {4, "id=xD7", "[a-c]\\d", false},
        {4, "aab", "^a{2,3}b", true},
        {4, "aaaab", "^a{2,3}b", false},
        {4, "<a><b>", "^<.+?>$", true},
        {4, "id=12&", "id=\\d+?&", true},
        {4, "x", "^x??$", true},
        // Groups and alternation.
        {4, "POST /x", "^(get|post) /", true},
        {4, "PUT /x", "^(get|post) /", false},
        {4, "a.b", "^(?:a\\.)b$", true},
        // Anchors: '$' only at the very end, even before a final LF.
        {4, "index.HTML", "html$", true},
        {4, "index.html\n", "html$", false},
        {4, "GET /", "^/", false},
        // '.' stops at LF and CR; [^] takes any byte.
        {4, "a\nb", "a.b", false},
        {4, "a\rb", "a.b", false},
        {4, "a\tb", "a.b", true},
        {4, "a\nb", "a[^]b", true},
        {4, "a", "a[]", false},
        // Escapes \d \w \s \b, \uHHHH and \xHH.
        {4, "/api/x", "\\bapi\\b", true},
        {4, "/apix", "\\bapi\\b", false},
        {4, "a\tb", "a\\sb", true},
        {4, "me@host", "^\\w+@\\w+$", true},
        {4, "a-b", "^\\w+$", false},
        {4, "a", "\\u0041", true},
        {4, "A", "\\x61", true},
        {4, "/a/", "\\/a\\/", true},
        // Back-references (without case, like the rest), and unset ones match empty.
        {4, "xAax", "(a)\\1", true},
        {4, "xabx", "(a)\\1", false},
        {4, "b", "^(x)?\\1b$", true},
        {4, "<b>t</B>", "<(\\w)>.*</\\1>", true},
        // Look-ahead, and look-behind of a fixed length.
        {4, "foobar", "foo(?=bar)", true},
        {4, "foobaz", "foo(?=bar)", false},
        {4, "foobaz", "foo(?!bar)", true},
        {4, "/api", "(?<=/)api", true},
        {4, "api", "(?<=/)api", false},
    });
}

// A head of 1 MB whose one header value is a run of 'a' and then '!'.
std::string LargeHead() {
    std::string head = "GET / HTTP/1.1\r\nHost: example.com\r\nX-Run: ";
    head.append(1 << 20, 'a');
    head += "!\r\n\r\n";
    return head;
}

TEST(MatchText, HostileRegexFinishesWithoutMatch) {
    const std::string head = LargeHead();
    const std::string alternation =
        "(?:a|b|c|d|e|f|g|h|aa|ab|ac|ad|ae|af|ag|aaa|aab|aac|aad|aae|aaf|aag)*z";
    for (const std::string& pattern : {
             std::string("(a+)+$"),               // nested quantifiers
             std::string("(a|aa)+$"),
             std::string("(a*)*b"),
             std::string("((a+)+)+#"),
             alternation,                          // a long alternation under a star
             std::string("(.*a){12}z"),
             std::string("a{0,300}a{0,300}(?:#|%)"),  // bounded at each position, huge over all
             std::string("(?:a|b)*#"),            // deeper than any stack the search may use
             std::string("\\w+\\s*#"),           // each attempt scans the rest of the run
             std::string("(\\w+)\\1#"),
         }) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(MatchText(MatchMode::Regex, head, pattern));
    }
    // The same thread searches normally afterwards.
    EXPECT_TRUE(MatchText(MatchMode::Regex, head, "x-run: a+!\\r\\n\\r\\n$"));
    EXPECT_TRUE(MatchText(MatchMode::Regex, head, "^GET / HTTP/1\\.1"));
    EXPECT_FALSE(MatchText(MatchMode::Regex, head, "a{5}b"));
}

TEST(MatchText, OrdinaryRegexFindsTheEndOfALargeHead) {
    // Words, header-like pieces and line ends over 1 MB: ordinary patterns that
    // try many places before the one match at the end stay within the work a
    // search may do.
    const char* pieces[] = {"the", "Quick", "content-type:", "application/json;", "x=1&y=2", "\r\n",
                            "https://example.com/a/b?c=d"};
    std::string head = "POST /upload HTTP/1.1\r\n";
    for (size_t i = 0; head.size() < (1u << 20); ++i) {
        head += pieces[(i * 7 + i / 3) % std::size(pieces)];
        head += ' ';
    }
    head += "mail me@example.org end";
    for (const char* pattern : {"\\w+@\\w+\\.org", "(\\w+)@(\\w+)\\.org end$", "\\b\\w+\\b\\s+\\bend\\b$",
                                ".*@.*", "[a-z]+@[a-z]+"}) {
        SCOPED_TRACE(pattern);
        EXPECT_TRUE(MatchText(MatchMode::Regex, head, pattern));
    }
    // A pattern that backtracks over every word at every position finds the
    // match in a request head of ordinary size, but over 1 MB it gives up at
    // the limit, and says so.
    const std::string ordinaryHead = head.substr(0, 500) + "mail me@example.org end";
    EXPECT_EQ(CompiledRegex("\\w*\\W*\\w*@").Find(ordinaryHead), RegexSearchResult::Match);
    EXPECT_EQ(CompiledRegex("\\w*\\W*\\w*@").Find(head), RegexSearchResult::LimitReached);
}

// A search that gives up is told from one that found nothing, and counts as
// no match; the issue's pattern gives up over a request head of any size.
TEST(MatchText, SearchesThatGiveUpAreToldApart) {
    std::string head = "GET /index.html HTTP/1.1\r\nHost: www.example.com\r\nUser-Agent: Mozilla/5.0 (X11)\r\n";
    const CompiledRegex hostile("^([^!]+)+[!#]$");
    for (size_t size : {size_t{60}, size_t{235}, size_t{4000}, size_t{65536}}) {
        std::string text = head;
        while (text.size() < size) text += "Accept: */*\r\n";
        text += "\r\n";
        SCOPED_TRACE(text.size());
        EXPECT_EQ(hostile.Find(text), RegexSearchResult::LimitReached);
        EXPECT_FALSE(hostile.Search(text));
        EXPECT_FALSE(MatchText(MatchMode::Regex, text, "^([^!]+)+[!#]$"));
        EXPECT_EQ(hostile.Find(text.substr(0, 20) + "!"), RegexSearchResult::Match);
        EXPECT_EQ(CompiledRegex("^GET /index").Find(text), RegexSearchResult::Match);
        EXPECT_EQ(CompiledRegex("^POST").Find(text), RegexSearchResult::NoMatch);
    }
    EXPECT_EQ(CompiledRegex("(unclosed").Find(head), RegexSearchResult::NoMatch);
}

TEST(MatchText, CachedPatternsStayCorrectPastTheCacheSize) {
    // More distinct patterns than the cache keeps, each asked twice, in two rounds.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 200; ++i) {
            const std::string pattern = "^item" + std::to_string(i) + "$";
            SCOPED_TRACE(pattern);
            EXPECT_TRUE(MatchText(MatchMode::Regex, "ITEM" + std::to_string(i), pattern));
            EXPECT_FALSE(MatchText(MatchMode::Regex, "item" + std::to_string(i + 1000), pattern));
        }
    }
}

TEST(MatchText, RegexConcurrency) {
    // Threads share compiled code (one object and the cache) while each keeps
    // its own match state; the answers are those of a single thread.
    const CompiledRegex shared("^/api/v(\\d+)/items\\?id=\\1$");
    const auto url = [](int i) {
        return "/API/v" + std::to_string(i % 3) + "/items?id=" + std::to_string(i % 5);
    };
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const bool expected = i % 3 == i % 5;
                if (shared.Search(url(i)) != expected) ++failures[t];
                const std::string pattern = "v" + std::to_string((i + t) % 100) + "/";
                const bool cached = MatchText(MatchMode::Regex, "/v" + std::to_string((i + t) % 100) + "/", pattern);
                if (!cached) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

}  // namespace

namespace {

// A filter rule whose pattern gives up: no match, and the rule is named once
// (one diagnostics line, one notice), however often it is evaluated and
// whether prepared or not; another rule is named in its own right.
TEST(RegexLimitNotice, AFilterRuleThatGivesUpIsNamedOnce) {
    testsupport::TestEnvironment env;
    Profile profile;
    profile.Open(Profile::UserProfilePath());
    profile.WriteInt("Settings", "EnableDiagnosticLogs", 1);
    std::vector<std::string> notices;
    SetRegexLimitListener([&](const std::string& text) { notices.push_back(text); });

    UrlRule rule;
    rule.Name = "slow pattern";
    rule.UrlMatch = static_cast<int32_t>(MatchMode::Regex);
    rule.Url = "^([^!]+)+[!#]$";
    UrlRule other = rule;
    other.Name = "another slow one";
    const std::string head = "GET /" + std::string(200, 'p') + " HTTP/1.1\r\nHost: example.com\r\n\r\n";
    const PreparedFilterRule prepared(rule);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(EvaluateFilterRule(rule, head, "app", true, "1.2.3.4"), FilterRuleResult::NoMatch);
        EXPECT_EQ(prepared.Evaluate(head, "app", true, "1.2.3.4"), FilterRuleResult::NoMatch);
    }
    EXPECT_EQ(EvaluateFilterRule(other, head, "app", true, "1.2.3.4"), FilterRuleResult::NoMatch);
    // A search that finds nothing within the limit names nobody.
    UrlRule quick = rule;
    quick.Name = "quick";
    quick.Url = "^http://nowhere/";
    EXPECT_EQ(EvaluateFilterRule(quick, head, "app", true, "1.2.3.4"), FilterRuleResult::NoMatch);
    SetRegexLimitListener({});

    EXPECT_EQ(notices, (std::vector<std::string>{RegexLimitNoticeText("filter rule", "slow pattern"),
                                                  RegexLimitNoticeText("filter rule", "another slow one")}));
    EXPECT_EQ(notices[0],
              "The filter rule \"slow pattern\" has a regular expression that takes too long to search; where it "
              "gives up, the rule does not match.");
    const std::string log = testsupport::ReadFileText(DiagnosticLogPath());
    const std::string line = "The filter rule \"slow pattern\": its regular expression ^([^!]+)+[!#]$ gave up";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "one line only: " << log;
    EXPECT_EQ(log.find("\"quick\""), std::string::npos) << log;
}

}  // namespace
