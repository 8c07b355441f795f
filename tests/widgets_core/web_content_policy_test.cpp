/*
 * These tests check that WithCapturedPagePolicy puts a Content-Security-Policy meta element right
 * after a leading doctype, or at the very start otherwise.
 */
#include "widgets/core/web_content_policy.h"

#include <gtest/gtest.h>

using namespace velmora::ui;

namespace {

// The doctype match ignores case and may follow leading bytes and whitespace. An unclosed doctype,
// or one after other markup, counts as no doctype.
TEST(WebContentPolicy, PolicyComesFirstAfterAnyDoctype) {
    const std::string meta = std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
                             kCapturedPagePolicy + "\">";
    struct Case {
        const char* html;
        std::string expected;
    } cases[] = {
        {"", meta},
        {"<p>hi</p>", meta + "<p>hi</p>"},
        {"<!DOCTYPE html><html>", "<!DOCTYPE html>" + meta + "<html>"},
        {"\xEF\xBB\xBF \n<!doctype html>x", "\xEF\xBB\xBF \n<!doctype html>" + meta + "x"},
        {"<!doctype html", meta + "<!doctype html"},
        {"<html><!DOCTYPE html>", meta + "<html><!DOCTYPE html>"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithCapturedPagePolicy(c.html), c.expected) << c.html;
}

}  // namespace
