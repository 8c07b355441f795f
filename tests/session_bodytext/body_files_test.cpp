/*
 * These tests cover the body file writers. WriteTransactionText and WriteMessagePart write into
 * temporary files that ReadBack returns as text. SaveContentToFile writes one side of a
 * transaction to a path. Fill builds a transaction whose request head holds a NUL followed by
 * junk, and the tests check that heads stop at that NUL and that bodies join their chunks. They
 * also check that the sides are parted by CR LF and that a full device or a size limit is reported
 * as a failure. Non-regular targets must be refused without blocking, and a refusal must leave no
 * file behind.
 */
#include "formats/body_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "body_support.h"
#include "platform/regular_file.h"
#include "support/blocking_paths.h"
#include "support/file_refusals.h"
#include "support/test_env.h"

using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

using namespace std::string_literals;
using bodytest::AppendChunks;
using testsupport::ReadFileText;

struct FileCloser {
    // unique_ptr calls this deleter only for a non-null pointer, so a failed fopen or tmpfile is
    // never passed to fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string ReadBack(std::FILE* file) {
    // The writers leave the position at the end, so the file is rewound before reading. fread is
    // then repeated until it returns 0.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

bool Exists(const std::string& path) {
    struct stat info;
    // stat succeeds for any existing entry, so this shows whether a refusal created the file.
    return ::stat(path.c_str(), &info) == 0;
}

// A transaction with both heads and bodies; the request head carries a NUL
// and what follows it must never be written.
void Fill(SessionItem& t) {
    // The s suffix keeps the NUL and "junk" in the string. A plain literal would end at the NUL
    // and could not show that the writer stops there.
    t.Request.Header = "POST /x HTTP/1.1\r\n\r\n\0junk"s;
    AppendChunks(t.Request, {"req-", "body"});
    t.Response.Header = "HTTP/1.1 200 OK\r\n\r\n";
    // The empty middle text becomes a block without bytes and must add nothing to "response".
    AppendChunks(t.Response, {"resp", "", "onse"});
}

TEST(BodyFilesTest, WriteTransactionTextWritesTheSidesInOrder) {
    SessionItem t;
    Fill(t);
    struct Case {
        bool heads, bodies;
        std::string expected;
    };
    // CR LF between the request and the response is written in every case, even with neither heads
    // nor bodies. "junk" never appears after a head.
    const Case cases[] = {
        {true, true, "POST /x HTTP/1.1\r\n\r\nreq-body\r\nHTTP/1.1 200 OK\r\n\r\nresponse"},
        {true, false, "POST /x HTTP/1.1\r\n\r\n\r\nHTTP/1.1 200 OK\r\n\r\n"},
        {false, true, "req-body\r\nresponse"},
        {false, false, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "heads " << c.heads << " bodies " << c.bodies);
        FilePtr file(std::tmpfile());
        ASSERT_TRUE(file);
        EXPECT_TRUE(WriteTransactionText(file.get(), &t, c.heads, c.bodies));
        EXPECT_EQ(ReadBack(file.get()), c.expected);
    }

    FilePtr file(std::tmpfile());
    // A null transaction writes nothing and reports failure.
    EXPECT_FALSE(WriteTransactionText(file.get(), nullptr, true, true));
    EXPECT_EQ(ReadBack(file.get()), "");
}

TEST(BodyFilesTest, WriteMessagePartWritesHeadUpToNulThenBody) {
    MessagePart part;
    AppendChunks(part, {"ab", "cd"});
    const std::string head = "H: 1\r\n\r\n\0tail"s;
    struct Case {
        bool withPart, writeHead;
        std::string expected;
    };
    // Without a part only the head is written. With writeHead false only the body is.
    const Case cases[] = {
        {true, true, "H: 1\r\n\r\nabcd"},
        {true, false, "abcd"},
        {false, true, "H: 1\r\n\r\n"},
        {false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "part " << c.withPart << " head " << c.writeHead);
        FilePtr file(std::tmpfile());
        EXPECT_TRUE(WriteMessagePart(file.get(), head, c.withPart ? &part : nullptr, c.writeHead));
        EXPECT_EQ(ReadBack(file.get()), c.expected);
    }
    // A null file pointer is reported as failure.
    EXPECT_FALSE(WriteMessagePart(nullptr, head, &part, true));
}

TEST(BodyFilesTest, AFullDeviceReportsFailure) {
    SessionItem t;
    Fill(t);
    // Every write to /dev/full fails, so any write the functions make surfaces as false.
    FilePtr full(std::fopen("/dev/full", "wb"));
    ASSERT_TRUE(full) << "/dev/full is needed for this test";
    EXPECT_FALSE(WriteMessagePart(full.get(), t.Request.Header, &t.Request, true));
    // clearerr resets the stream's error flag, so each following call must detect its own failure.
    std::clearerr(full.get());
    EXPECT_FALSE(WriteTransactionText(full.get(), &t, false, false));  // only CR LF, still checked
    std::clearerr(full.get());
    EXPECT_FALSE(WriteTransactionText(full.get(), &t, true, true));
    // A device is refused before anything is written; a write that fails
    // part way into a regular file says why.
    std::string problem;
    // A device is refused as not a regular file, with the same text used for pipes.
    EXPECT_FALSE(SaveContentToFile(&t, "/dev/full", kResponseSide, &problem));
    EXPECT_EQ(problem, velmora::platform::kNotRegularFileText);
    testsupport::TestEnvironment env;
    const std::string path = env.Path("cut.bin");
    // With a 4-byte file size limit, writing the 8-byte "response" fails with EFBIG. The reason
    // string is returned out of the limited run for comparison.
    const std::optional<std::string> cut = testsupport::RunWithFileSizeLimit(4, [&] {
        std::string reason;
        return SaveContentToFile(&t, path, kResponseSide, &reason) ? std::string("written") : reason;
    });
    EXPECT_EQ(cut, std::string(std::strerror(EFBIG)));
}

TEST(BodyFilesTest, SaveContentToFileRefusesANamedPipeOrADeviceWithoutWaiting) {
    testsupport::TestEnvironment env;
    SessionItem t;
    Fill(t);
    // paths[0] is a named pipe. PipeWatchdog watches it while the four paths are tried.
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(env.Root());
    ASSERT_EQ(paths.size(), 4u);
    testsupport::PipeWatchdog watchdog({paths[0].path});
    for (const testsupport::NonRegularPath& p : paths) {
        SCOPED_TRACE(p.what);
        std::string problem;
        EXPECT_FALSE(SaveContentToFile(&t, p.path, kResponseSide, &problem));
        EXPECT_EQ(problem, velmora::platform::kNotRegularFileText);
    }
    // A pipe someone reads is refused too, and gets no byte.
    const int reader = open(paths[0].path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(SaveContentToFile(&t, paths[0].path, kResponseSide));
    char byte = 0;
    EXPECT_EQ(read(reader, &byte, 1), 0);
    close(reader);
    EXPECT_FALSE(watchdog.Caught());
}

TEST(BodyFilesTest, SaveContentToFileWritesOneSideAsStored) {
    testsupport::TestEnvironment env;
    SessionItem t;
    Fill(t);
    // The frame's payload "-frame" is stored after the body chunks, so the saved response reads
    // "response-frame".
    t.Response.AppendWebSocketFrame(2, 1, 1, 0, 0, 0, "-frame", 6, 0, 8);

    const std::string path = env.Path("body.bin");
    {
        // The older file is longer than either body. The exact-match checks below show that
        // SaveContentToFile truncates it.
        FilePtr old(std::fopen(path.c_str(), "wb"));
        std::fputs("an older and longer file that must be truncated", old.get());
    }
    EXPECT_TRUE(SaveContentToFile(&t, path, kResponseSide));
    EXPECT_EQ(ReadFileText(path), "response-frame");
    EXPECT_TRUE(SaveContentToFile(&t, path, kRequestSide));
    EXPECT_EQ(ReadFileText(path), "req-body");

    // A path under a missing folder cannot be opened, so the save fails.
    EXPECT_FALSE(SaveContentToFile(&t, env.Path("no/such/folder/x.bin"), kRequestSide));
}

TEST(BodyFilesTest, SaveContentToFileRefusesWithoutCreatingAFile) {
    testsupport::TestEnvironment env;
    SessionItem withBody;
    Fill(withBody);
    SessionItem headsOnly;
    headsOnly.Response.Header = "HTTP/1.1 204 No Content\r\n\r\n";
    // A block with no bytes does not count as a body, so both sides of this transaction have
    // nothing to save.
    headsOnly.Response.AppendChunk(1, nullptr, 0, 0);  // a block, but no bytes

    struct Case {
        const char* name;
        const SessionItem* transaction;
        int side;
    };
    // The refusals are a null transaction, side values 2 and -1, and sides without body bytes.
    // None may leave a file at its path.
    const Case cases[] = {
        {"no transaction", nullptr, kRequestSide},
        {"side 2", &withBody, 2},
        {"side -1", &withBody, -1},
        {"response without body", &headsOnly, kResponseSide},
        {"request without body", &headsOnly, kRequestSide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = env.Path(std::string(c.name) + ".bin");
        EXPECT_FALSE(SaveContentToFile(c.transaction, path, c.side));
        EXPECT_FALSE(Exists(path));
    }
}

}  // namespace
