/*
 * Table-driven checks of the head-splitting helpers: each case pairs an input with the expected
 * pair of strings, and SCOPED_TRACE tags any failure with its input.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "rules/head_split.h"

using namespace velmora::rules;

namespace {

using Split = std::pair<std::string, std::string>;

// Cuts at the first LF and drops at most one CR before it, even at the end of text without an LF
// ("abc\r\r\n" keeps one CR); later CR LF pairs stay in the rest.
TEST(HeadSplit, SplitFirstLine) {
    const struct {
        std::string text;
        Split split;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: a", {"GET / HTTP/1.1", "Host: a"}},
        {"a\nb\r\nc", {"a", "b\r\nc"}},
        {"abc\r", {"abc", ""}},
        {"abc", {"abc", ""}},
        {"abc\r\r\n", {"abc\r", ""}},  // one CR goes
        {"\nx", {"", "x"}},
        {"", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitFirstLine(c.text), c.split);
    }
}

// Only spaces separate words, so a tab stays inside the word; leading spaces and the blanks after
// the first word go, but trailing blanks of the rest stay.
TEST(HeadSplit, SplitFirstWord) {
    const struct {
        std::string text;
        Split split;
    } cases[] = {
        {"HTTP/1.1 200 OK", {"HTTP/1.1", "200 OK"}},
        {"  a   b c  ", {"a", "b c  "}},  // trailing blanks stay in the rest
        {"a\tb c", {"a\tb", "c"}},        // tabs are not blanks
        {"word", {"word", ""}},
        {"word   ", {"word", ""}},
        {"   ", {"", ""}},
        {"", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitFirstWord(c.text), c.split);
    }
}

// The space is added only when the second part is non-empty, so an empty first part still gives "
// x".
TEST(HeadSplit, JoinWithSpace) {
    EXPECT_EQ(JoinWithSpace("404", "Not Found"), "404 Not Found");
    EXPECT_EQ(JoinWithSpace("200", ""), "200");
    EXPECT_EQ(JoinWithSpace("", "x"), " x");
    EXPECT_EQ(JoinWithSpace("", ""), "");
}

// The code is the second space-separated word; with a tab after the version, "HTTP/1.1\t500" is
// one word, so "Error" becomes the code.
TEST(HeadSplit, SplitStatusCodeAndReason) {
    const struct {
        std::string line;
        Split split;
    } cases[] = {
        {"HTTP/1.1 404 Not Found", {"404", "Not Found"}},
        {"HTTP/1.1 200", {"200", ""}},
        {"  HTTP/2   204    No  Content ", {"204", "No  Content "}},
        {"HTTP/1.1", {"", ""}},
        {"HTTP/1.1\t500 Error", {"Error", ""}},  // a tab does not end the version
        {"", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitStatusCodeAndReason(c.line), c.split);
    }
}

}  // namespace
