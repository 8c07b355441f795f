/*
 * Exercises CTokenizer, which walks a text token by token between single-character delimiters and
 * can switch delimiters or text partway through. Typed reads take one token each, parse it from
 * its start and return the caller's default when nothing parses, so a failed read still moves on.
 * Quoted reads pull the text between double quotes. Number reads are also checked under a
 * decimal-comma C locale, where ',' and '.' must both act as the decimal separator.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "rules/tokenizer.h"
#include "support/decimal_comma_locale.h"
#include "support/test_env.h"

using namespace velmora::rules;

namespace {

// Stops on HasMore rather than on an empty token, since empty tokens are valid results.
std::vector<std::string> AllTokens(CTokenizer& tokenizer) {
    std::vector<std::string> tokens;
    while (tokenizer.HasMore()) tokens.push_back(tokenizer.NextToken());
    return tokens;
}

// Each delimiter ends a token, so adjacent ones give an empty token; a trailing delimiter adds
// none, yet "/" alone yields one empty token, and an empty delimiter set returns the whole text.
TEST(Tokenizer, TokensBetweenDelimiters) {
    using Tokens = std::vector<std::string>;
    const struct {
        const char *text, *delimiters;
        Tokens tokens;
    } cases[] = {
        {"a//b", "/", {"a", "", "b"}},
        {"/a/b/", "/", {"", "a", "b"}},  // no token after the trailing delimiter
        {"p/q?r=1&s", "/?&", {"p", "q", "r=1", "s"}},
        {"a b", "", {"a b"}},
        {"/", "/", {""}},
        {"", "/", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CTokenizer tokenizer(c.text, c.delimiters);
        EXPECT_EQ(AllTokens(tokenizer), c.tokens);
        EXPECT_FALSE(tokenizer.HasMore());
        EXPECT_EQ(tokenizer.NextToken(), "");  // reading at the end stays harmless
    }
}

// The new delimiters apply from the current position: after "a", the rest "b c/d" splits only on
// the space, so "c/d" stays whole; SetText starts again from the beginning.
TEST(Tokenizer, SetDelimitersKeepsPositionAndSetTextRestarts) {
    CTokenizer tokenizer("a/b c/d", "/");
    EXPECT_EQ(tokenizer.NextToken(), "a");
    tokenizer.SetDelimiters(" ");
    EXPECT_EQ(tokenizer.NextToken(), "b");
    EXPECT_EQ(tokenizer.NextToken(), "c/d");
    EXPECT_FALSE(tokenizer.HasMore());
    tokenizer.SetText("x y");
    EXPECT_TRUE(tokenizer.HasMore());
    EXPECT_EQ(tokenizer.NextToken(), "x");
}

// With false, quotes are ordinary bytes; with true, the read skips to the opening quote, returns
// up to the closing one and drops the rest up to the next delimiter. An unclosed quote takes all
// remaining text, and no quote at all gives "" and consumes everything.
TEST(Tokenizer, QuotedTokens) {
    CTokenizer unquoted("\"a\",b", ",");
    EXPECT_EQ(unquoted.NextTokenQuoted(false), "\"a\"");
    EXPECT_EQ(unquoted.NextToken(), "b");

    CTokenizer quoted("x \"a b\"tail rest", " ");
    EXPECT_EQ(quoted.NextTokenQuoted(true), "a b");
    EXPECT_EQ(quoted.NextToken(), "rest");  // the text after the closing quote is skipped
    EXPECT_FALSE(quoted.HasMore());

    CTokenizer lastToken("\"a,b\"", ",");
    EXPECT_EQ(lastToken.NextTokenQuoted(true), "a,b");
    EXPECT_FALSE(lastToken.HasMore());

    CTokenizer unclosed("\"open,x", ",");
    EXPECT_EQ(unclosed.NextTokenQuoted(true), "open,x");
    EXPECT_FALSE(unclosed.HasMore());

    CTokenizer noQuote("a,b", ",");
    EXPECT_EQ(noQuote.NextTokenQuoted(true), "");
    EXPECT_FALSE(noQuote.HasMore());
}

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Base 10 from the start after leading blanks: "0x1F" reads 0 and "12.9" reads 12, while
// "2147483648" and "-99999999999" clamp to the int32 limits for ReadLong too.
TEST(Tokenizer, IntegerReadsFallBackAndMoveOn) {
    // Each token read in turn; -1 is the default.
    const struct {
        const char* token;
        int32_t value;
    } cases[] = {
        {"42", 42},  {" \t-7", -7},  {"+3x", 3},   {"0x1F", 0},          {"12.9", 12},
        {"abc", -1}, {"", -1},       {"-", -1},    {"2147483648", kIntMax}, {"-99999999999", kIntMin},
    };
    std::string text;
    // A "/" after every token, so the trailing delimiter adds no token and HasMore ends false.
    for (const auto& c : cases) text += std::string(c.token) + "/";
    CTokenizer ints(text, "/");
    CTokenizer longs(text, "/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(ints.ReadInt(-1), c.value);
        EXPECT_EQ(longs.ReadLong(-1), c.value);
    }
    EXPECT_FALSE(ints.HasMore());
    EXPECT_FALSE(longs.HasMore());
}

// Only the first comma acts as the decimal point ("1,5,5" gives 1.5); a lone "," or text with no
// leading number gives the default.
TEST(Tokenizer, FloatReadsFallBackAndMoveOn) {
    const struct {
        const char* token;
        double value;
    } cases[] = {
        {"2,5", 2.5}, {"2.5", 2.5},    {" -0,125", -0.125}, {"1e3", 1000.0}, {".5", 0.5},
        {"7abc", 7.0}, {"abc", -1.0},  {"", -1.0},          {",", -1.0},     {"1,5,5", 1.5},
    };
    std::string text;
    for (const auto& c : cases) text += std::string(c.token) + "/";
    CTokenizer floats(text, "/");
    CTokenizer doubles(text, "/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(floats.ReadFloat(-1.0f), static_cast<float>(c.value));
        EXPECT_EQ(doubles.ReadDouble(-1.0), c.value);
    }
    EXPECT_FALSE(floats.HasMore());

    // Overflow yields signed infinity rather than the default.
    CTokenizer huge("1e999/-1e999", "/");
    EXPECT_EQ(huge.ReadDouble(0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(huge.ReadFloat(0), -std::numeric_limits<float>::infinity());
}

// "true"/"false" match in any case; a leading integer counts as true unless it is 0 ("10abc" and
// "-3" are true). Anything else, " true" and "" included, returns the default.
TEST(Tokenizer, ReadBool) {
    CTokenizer tokenizer("1,0,TRUE,False,maybe,-3,10abc, true,,fAlSe", ",");
    const bool expected[] = {true, false, true, false, true, true, true, true, true, false};
    for (bool value : expected) EXPECT_EQ(tokenizer.ReadBool(true), value);
    EXPECT_FALSE(tokenizer.HasMore());

    CTokenizer defaults("maybe, true,", ",");
    EXPECT_FALSE(defaults.ReadBool(false));  // maybe
    EXPECT_FALSE(defaults.ReadBool(false));  // " true" is not "true"
    EXPECT_FALSE(defaults.ReadBool(false));  // empty
}

TEST(Tokenizer, NumberReadsIgnoreDecimalCommaLocale) {
    testsupport::TestEnvironment env;
    testsupport::DecimalCommaLocale locale(env);
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale installed and localedef could not make one";
    SCOPED_TRACE(locale.name());
    // Confirms the locale took effect, because strtod now stops at '.', while the tokenizer below
    // still reads 2.5.
    ASSERT_EQ(std::strtod("2.5", nullptr), 2.0);  // the locale really reads '.' differently

    CTokenizer tokenizer("2,5/2.5/0,125/1e-2/7", "/");
    EXPECT_EQ(tokenizer.ReadFloat(0), 2.5f);
    EXPECT_EQ(tokenizer.ReadFloat(0), 2.5f);
    EXPECT_EQ(tokenizer.ReadDouble(0), 0.125);
    EXPECT_EQ(tokenizer.ReadDouble(0), 0.01);
    EXPECT_EQ(tokenizer.ReadInt(0), 7);
}

}  // namespace
