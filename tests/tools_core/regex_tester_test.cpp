#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/http_transaction.h"
#include "tools/core/regex_tester.h"

using namespace velmora::ui;
using velmora::rules::RegexWorkBudget;

namespace {

TEST(RegexTester, SearchLineAndItsColour) {
    struct Case {
        const char* pattern;
        const char* text;
        RegexSearchLine line;
    };
    const std::vector<Case> cases = {
        {"", "ABC", RegexSearchLine::Empty},
        {"abc", "", RegexSearchLine::Empty},
        {"abc", "xxABCxx", RegexSearchLine::Found},  // case ignored
        {"abd", "xxABCxx", RegexSearchLine::NotFound},
        {"a[bc", "abc", RegexSearchLine::Invalid},
        {"(a", "abc", RegexSearchLine::Invalid},
        {"x*", "abc", RegexSearchLine::Found},  // an empty match is a match
        {"\\n", "a\\nb", RegexSearchLine::Found},  // both unescaped to a line feed
        // A literal backslash and n in a custom text became a line feed.
        {"[\\\\]n", "a\\nb", RegexSearchLine::NotFound},
        {"a$", "xa\n", RegexSearchLine::NotFound},  // '$' only at the very end
        {"a.b", "a\rb", RegexSearchLine::NotFound},  // '.' stops at CR
    };
    for (const Case& c : cases) {
        RegexWorkBudget budget(kRegexTesterWorkBudget);
        EXPECT_EQ(EvaluateSearch(c.pattern, c.text, budget), c.line) << c.pattern << " in " << c.text;
        EXPECT_EQ(EvaluateRegexTester(c.pattern, "", c.text).line, c.line) << c.pattern;
    }
    EXPECT_EQ(SearchLineText(RegexSearchLine::Empty), "");
    EXPECT_EQ(SearchLineText(RegexSearchLine::Found), "Search Result: Found");
    EXPECT_EQ(SearchLineText(RegexSearchLine::NotFound), "Search Result: Not Found");
    EXPECT_EQ(SearchLineText(RegexSearchLine::Invalid), "Invalid Regex");
    EXPECT_EQ(SearchLineColor(RegexSearchLine::Found), MakeColorRef(0x33, 0xAA, 0x33));
    for (RegexSearchLine line : {RegexSearchLine::Empty, RegexSearchLine::NotFound, RegexSearchLine::Invalid})
        EXPECT_EQ(SearchLineColor(line), MakeColorRef(0xCC, 0x33, 0x00));
}

TEST(RegexTester, ReplacementForms) {
    struct Case {
        const char* pattern;
        const char* replacement;
        const char* text;
        const char* replaced;
    };
    const std::vector<Case> cases = {
        {"b", "[$&]", "abcb", "a[b]c[b]"},
        {"(\\w)(\\d)", "$2$1", "a1 b2", "1a 2b"},
        {"b", "$$", "abc", "a$c"},
        {"b", "<$`>", "abc", "a<a>c"},
        {"b", "<$'>", "abc", "a<c>c"},
        {"b", "$x$", "abc", "a$x$c"},              // any other $ is literal
        {"b", "$1$0", "abc", "a$1$0c"},            // no group 1; $0 is no group
        {"(a)|(b)", "[$2]", "ab", "[][b]"},        // a group that took no part gives nothing
        {"(a)", "$11", "a", "a1"},                 // $11 above the groups: $1, then 1
        {"(a)", "[$01]", "a", "[a]"},              // two digits naming group 1
        {"x*", "-", "abc", "-a-b-c-"},             // empty matches step on by one
        {"a*", "-", "baaac", "-b--c-"},            // the empty match after a match is one too
        {"b", "\\t", "abc", "a\tc"},               // the replacement is unescaped too
        {"b", "", "abc", ""},                      // no replacement: nothing shown
        {"", "x", "abc", ""},
        {"a[", "x", "abc", "Invalid regex pattern"},
    };
    for (const Case& c : cases) {
        RegexWorkBudget budget(kRegexTesterWorkBudget);
        EXPECT_EQ(EvaluateReplace(c.pattern, c.replacement, c.text, budget), c.replaced)
            << c.pattern << " -> " << c.replacement;
        EXPECT_EQ(EvaluateRegexTester(c.pattern, c.replacement, c.text).replaced, c.replaced) << c.pattern;
    }
}

TEST(RegexTester, UnescapesControlCharactersInOrder) {
    struct Case {
        const char* text;
        const char* unescaped;
    };
    const std::vector<Case> cases = {
        {"a\\r\\n\\tb", "a\r\n\tb"},
        {"\\\\n", "\\\n"},     // the second backslash and n are the sequence
        {"\\d\\w\\\\", "\\d\\w\\\\"},  // other backslash forms stay
        {"\\", "\\"},
        {"\\N\\R", "\\N\\R"},  // upper case is no sequence
    };
    for (const Case& c : cases) EXPECT_EQ(UnescapeControlChars(c.text), c.unescaped) << c.text;
}

TEST(RegexTester, PathologicalPatternReachesTheBudgetAsAnInvalidOne) {
    std::string text;
    while (text.size() < 300000) text += "Accept-Language: en-US en q 0 9 words and more words\r\n";
    text += "!";
    // A small budget here; the dialog's is about a second.
    const RegexTesterResult result = EvaluateRegexTester("(\\w+\\s?)*$", "x", text, 20'000'000);
    EXPECT_EQ(result.line, RegexSearchLine::Invalid);
    EXPECT_EQ(result.replaced, kReplaceInvalidText);
    // Its prefix matches at once; the replacement then has the budget left.
    const RegexTesterResult quick = EvaluateRegexTester("(\\w+\\s?)*$", "x", text.substr(0, 40));
    EXPECT_EQ(quick.line, RegexSearchLine::Found);
}

TEST(RegexTester, SourcesOfATransaction) {
    velmora::session::HttpTransaction transaction;
    transaction.Request.Header = "POST /a HTTP/1.1\r\nHost: x\r\n\r\n";
    transaction.Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n";
    const std::string requestBody = "name=value\\n";
    transaction.Request.AppendChunk(1, requestBody.data(), static_cast<uint32_t>(requestBody.size()), 0);
    const char binary[] = {'\x89', 'P', 'N', 'G', '\0', '\x01'};
    transaction.Response.AppendChunk(2, binary, sizeof binary, 0);

    EXPECT_EQ(RegexSourceText(RegexTextSource::RequestHead, &transaction), transaction.Request.Header);
    EXPECT_EQ(RegexSourceText(RegexTextSource::RequestContent, &transaction), requestBody);
    EXPECT_EQ(RegexSourceText(RegexTextSource::ResponseHead, &transaction), transaction.Response.Header);
    EXPECT_EQ(RegexSourceText(RegexTextSource::ResponseContent, &transaction), std::string());
    EXPECT_EQ(RegexSourceText(RegexTextSource::CustomText, &transaction), std::nullopt);
    for (int i = 0; i < kRegexTextSourceCount; ++i) {
        const RegexTextSource source = RegexTextSourceAt(i);
        EXPECT_EQ(RegexSourceText(source, nullptr), std::nullopt);
        EXPECT_EQ(IsRegexSourceEditable(source), source == RegexTextSource::CustomText);
    }
    EXPECT_EQ(RegexTextSourceAt(9), RegexTextSource::CustomText);
    EXPECT_EQ(RegexTextSourceOfSide(0), RegexTextSource::RequestHead);
    EXPECT_EQ(RegexTextSourceOfSide(1), RegexTextSource::ResponseHead);
    EXPECT_EQ(RegexTextSourceCaption(RegexTextSource::RequestContent), "Request Content");
    EXPECT_EQ(RegexTextSourceCaption(RegexTextSource::ResponseContent), "Response Content");
    EXPECT_EQ(RegexTextSourceCaption(RegexTextSource::CustomText), "Custom Text");
}

}  // namespace
