// A save whose writes fail part way (the file-size limit of a child process)
// reports the failure and leaves the previous file and no temporary file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "corpus.h"
#include "formats/session_file.h"
#include "support/file_refusals.h"
#include "support/test_env.h"

using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

TEST(SessionFileSaveLimitTest, WriteFailingPartWayKeepsThePreviousFile) {
    testsupport::TestEnvironment env;
    const std::string folder = env.Path("saves");
    // A fresh folder so the listing at the end sees only files the save left.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/limited.vsession";

    sessionfile_test::ItemList small;
    sessionfile_test::FillMixedCorpus(small);
    ASSERT_TRUE(SaveSessionFile(small.items, path));
    const std::string before = testsupport::ReadFileText(path);
    ASSERT_FALSE(before.empty());

    sessionfile_test::ItemList big;
    SessionItem& item = big.Add();
    item.Request.Header = "POST / HTTP/1.1";
    // Eight 256 KiB chunks, 2 MiB in all, four times the 512 KiB limit below.
    for (int i = 0; i < 8; ++i) sessionfile_test::AddChunk(item.Request, i, std::string(256 * 1024, 'a' + i), i);

    // The lambda's string is the outcome: "saved" on success, otherwise the error text from
    // SaveSessionFile.
    const std::optional<std::string> error = testsupport::RunWithFileSizeLimit(512 * 1024, [&] {
        std::string text;
        const bool saved = SaveSessionFile(big.items, path, &text);
        return saved ? std::string("saved") : text;
    });
    ASSERT_TRUE(error.has_value());
    // EFBIG is the errno a write past the file-size limit gives.
    EXPECT_EQ(*error, std::string("XML write failed: ") + std::strerror(EFBIG));
    EXPECT_EQ(testsupport::ReadFileText(path), before);
    size_t entries = 0;
    // Only the previous file may remain; a leftover temporary file would fail here.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "limited.vsession");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

}  // namespace
