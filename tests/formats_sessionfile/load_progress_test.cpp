// Loading a session file with a progress callback: the bytes read of the
// file's size in order, in steps of at most 4 MiB, and a cancel at any
// report that leaves nothing loaded, by the quick reader and by tinyxml2.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corpus.h"
#include "formats/session_file.h"
#include "formats/session_stream_reader.h"
#include "support/test_env.h"

using namespace velmora::formats;
using namespace velmora::session;

namespace {

using sessionfile_test::ItemList;

// One progress callback invocation: bytes read so far and the total announced.
struct Report {
    uint64_t done;
    uint64_t total;
};

struct ProgressCase {
    const char* name;
    bool plainForm;  // false: a comment leaves the document to tinyxml2
};

// Both readers see the same records: the plain file goes to the quick reader, the file with a
// leading comment to tinyxml2.
constexpr ProgressCase kCases[] = {{"quick reader", true}, {"tinyxml2", false}};

class LoadProgressTest : public testing::Test {
protected:
    // The mixed corpus with a 5 MiB body (one element larger than a
    // progress step) and white space between the records.
    void SetUp() override {
        ItemList saved;
        sessionfile_test::FillMixedCorpus(saved);
        std::string large(5 * 1024 * 1024, 'b');
        // Every 4093rd byte becomes the low byte of its index so the body is not uniform; position
        // 0 becomes NUL and position 4093 (0xFFD) becomes 0xFD.
        for (size_t i = 0; i < large.size(); i += 4093) large[i] = static_cast<char>(i);
        sessionfile_test::AddChunk(saved[1].Response, 4, large, 8);
        ASSERT_TRUE(SaveSessionFile(saved.items, env_.Path("plain.xml")));
        plain_ = testsupport::ReadFileText(env_.Path("plain.xml"));
        // The padding and the comment go just before the first record, so they sit inside the root
        // and both files hold the same records.
        const size_t firstRecord = plain_.find("<Http");
        ASSERT_NE(firstRecord, std::string::npos);
        // 1 MiB of newlines that the readers must skip and still count in the bytes read.
        plain_.insert(firstRecord, std::string(1024 * 1024, '\n'));
        std::string commented = plain_;
        commented.insert(firstRecord, "<!-- left to tinyxml2 -->");
        std::ofstream(env_.Path("plain.xml"), std::ios::binary | std::ios::trunc) << plain_;
        std::ofstream(env_.Path("commented.xml"), std::ios::binary | std::ios::trunc) << commented;
        // The loaded plain file, not the corpus, is the reference, so derived fields and the large
        // body are already in read-back form.
        ASSERT_TRUE(LoadSessionFile(expected_, env_.Path("plain.xml")));
        ASSERT_GT(expected_.size(), 2u);
    }

    std::string PathOf(const ProgressCase& c) { return env_.Path(c.plainForm ? "plain.xml" : "commented.xml"); }

    testsupport::TestEnvironment env_;
    std::string plain_;
    std::vector<std::unique_ptr<SessionItem>> expected_;
};

TEST_F(LoadProgressTest, ReportsTheBytesReadInOrderUpToTheFileSize) {
    for (const ProgressCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf(c);
        const uint64_t size = testsupport::ReadFileText(path).size();
        std::vector<Report> reports;
        std::vector<std::unique_ptr<SessionItem>> items;
        std::string error;
        // Starts true so the test sees a finished load clear it.
        bool cancelled = true;
        ASSERT_TRUE(LoadSessionFile(
            items, path, &error,
            [&](uint64_t done, uint64_t total) {
                reports.push_back({done, total});
                return true;
            },
            cancelled))
            << error;
        EXPECT_FALSE(cancelled);
        ASSERT_EQ(items.size(), expected_.size());
        for (size_t i = 0; i < items.size(); ++i) sessionfile_test::ExpectSameStoredFields(*expected_[i], *items[i], false);

        // At least one report per full step; e.g. a 9 MiB file with 4 MiB steps must report at
        // least 9 / 4 = 2 times.
        ASSERT_GE(reports.size(), size / kSessionProgressStepBytes);
        uint64_t before = 0;
        for (const Report& r : reports) {
            EXPECT_EQ(r.total, size);
            EXPECT_GE(r.done, before);
            // No report may jump more than one step, even across the 5 MiB body.
            EXPECT_LE(r.done - before, kSessionProgressStepBytes);
            // The quick reader reports only reads that moved on.
            if (c.plainForm) {
                EXPECT_GT(r.done, before);
            }
            before = r.done;
        }
        // The last report covers the whole file.
        EXPECT_EQ(reports.back().done, size);
    }
}

TEST_F(LoadProgressTest, ACancelStopsTheReportsAndLoadsNothing) {
    for (const ProgressCase& c : kCases) {
        const std::string path = PathOf(c);
        size_t reportsInAll = 0;
        {
            std::vector<std::unique_ptr<SessionItem>> items;
            bool cancelled = false;
            // A full load first counts the reports the file produces; the callback always returns
            // true because ++reportsInAll is positive.
            ASSERT_TRUE(LoadSessionFile(items, path, nullptr, [&](uint64_t, uint64_t) { return ++reportsInAll > 0; },
                                        cancelled));
        }
        // Three or more reports make cancelling at 1, 2 and the last report distinct cases.
        ASSERT_GE(reportsInAll, 3u);
        for (const size_t cancelAt : {size_t{1}, size_t{2}, reportsInAll}) {
            SCOPED_TRACE(std::string(c.name) + ", cancelled at report " + std::to_string(cancelAt));
            std::vector<std::unique_ptr<SessionItem>> items;
            items.push_back(std::make_unique<SessionItem>());  // what the list held is replaced in any case
            std::string error = "untouched";
            bool cancelled = false;
            size_t reports = 0;
            EXPECT_FALSE(LoadSessionFile(
                items, path, &error, [&](uint64_t, uint64_t) { return ++reports != cancelAt; }, cancelled));
            EXPECT_TRUE(cancelled);
            EXPECT_TRUE(items.empty());
            EXPECT_EQ(reports, cancelAt);
            // A cancel is no refusal, so the error text stays as it was.
            EXPECT_EQ(error, "untouched");
        }
    }
}

// A refused document with a callback: the same refusal and no cancel.
TEST_F(LoadProgressTest, ARefusedDocumentIsNoCancel) {
    const std::string path = env_.Path("cut.xml");
    // The first half of the plain file, so the document ends early and the parse fails.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << plain_.substr(0, plain_.size() / 2);
    std::string expectedError;
    std::vector<std::unique_ptr<SessionItem>> items;
    // A load without callback gives the refusal text the callback load must repeat.
    ASSERT_FALSE(LoadSessionFile(items, path, &expectedError));
    std::string error;
    // Starts true so the test sees a refusal reset it.
    bool cancelled = true;
    size_t reports = 0;
    EXPECT_FALSE(LoadSessionFile(items, path, &error, [&](uint64_t, uint64_t) { return ++reports > 0; }, cancelled));
    EXPECT_FALSE(cancelled);
    EXPECT_GT(reports, 0u);
    EXPECT_EQ(error, expectedError);
    EXPECT_TRUE(items.empty());
}

}  // namespace
