// Numbers the program computes for display follow the process locale; numbers
// of a document are shown as the document writes them.
#include <gtest/gtest.h>

#include <string>

#include "support/decimal_comma_locale.h"
#include "support/test_env.h"
#include "views/core/content_tree.h"
#include "views/core/json_text.h"
#include "views/core/stream_text.h"
#include "views_core/tree_text.h"

using namespace velmora::ui;

namespace {

// Without such a locale the expected commas could not appear, so the test is skipped rather than
// failed.
TEST(DisplayLocaleTest, StreamFiguresFollowItDocumentNumbersDoNot) {
    const testsupport::TestEnvironment env;
    const testsupport::DecimalCommaLocale locale(env);
    if (!locale.active()) GTEST_SKIP() << "no decimal-comma locale";

    velmora::session::HttpTransaction transaction;
    transaction.Timings.sendStart = 1000;
    // 1536 is 1.5 times 1024, so the comma here is the locale's decimal separator.
    EXPECT_EQ(FormatByteSize(1536), "1,5 KB");
    EXPECT_EQ(FormatByteSize(1572864), "1,5 MB");
    // The offset 2500 less the sendStart of 1000 leaves 1500, written "1,500" under this locale.
    EXPECT_EQ(FormatSseOffset(&transaction, 2500), "1,500");
    EXPECT_EQ(FormatStreamOffset(&transaction, 2500), "1,500");

    TreeNode root;
    std::string error;
    ASSERT_TRUE(BuildJsonTree("[0.25, 2.5e-7]", root, error)) << error;
    // The reals keep the spelling of the source text, with dots and the exponent, whatever the
    // locale.
    EXPECT_EQ(Flatten(root), "[||Array]{[[0]|0.25|Real][[1]|2.5e-7|Real]}");
    EXPECT_EQ(TryFormatJson("[0.25]").text, "[ 0.25 ]\n");
}

}  // namespace
