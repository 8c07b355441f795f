// The replays read session files and log folders through the core and hand
// their transactions over in send order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/session_file.h"
#include "support/engine_process.h"
#include "support/log_folder_fixture.h"
#include "replay_sources.h"
#include "support/test_env.h"

using namespace velmora::formats;
using namespace velmora::sim;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// Joins the payloads of a part's blocks in order, giving the body back as one string.
std::string ReplayedBody(const MessagePart& part) {
    std::string bytes;
    for (const ContentBlock& block : part.Blocks) bytes.append(reinterpret_cast<const char*>(block.Payload.get()), block.Length);
    return bytes;
}

// The fixture folder yields one skipped transaction, counted through the optional pointer, and
// three readable ones that come back in send order.
TEST(Replay, LogFolderTransactionsInSendOrderWithTheirFiles) {
    testsupport::TestEnvironment env;
    const std::string root = env.Path("logs");
    WriteLogFolderFixture(root);

    std::string error;
    size_t skipped = 0;
    std::optional<std::vector<SourceTransaction>> replay = LoadLogFolderReplay(root, error, &skipped);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(skipped, 1u);
    ASSERT_EQ(replay->size(), 3u);
    // Send order puts the gRPC call first, then the POST, then the inbound item.
    const SessionItem& grpc = *(*replay)[0].Item;
    const SessionItem& post = *(*replay)[1].Item;
    const SessionItem& inbound = *(*replay)[2].Item;
    EXPECT_EQ(grpc.Url, "https://g.example/s/M");
    EXPECT_EQ(grpc.IsGrpc, 1);
    EXPECT_EQ(grpc.ProtocolVersion, kProtocolHttp2);
    EXPECT_EQ(grpc.StreamId, 3u);
    EXPECT_EQ(grpc.Grpc().RequestMetadataRaw, "k: v\r\n");
    EXPECT_EQ(grpc.Grpc().TrailersRaw, "grpc-status: 0\r\n");
    EXPECT_EQ(grpc.Grpc().ResponseMetadataRaw, "m: n\r\n");
    EXPECT_EQ(grpc.Timings.sendStart, 152);
    EXPECT_EQ(post.Url, "https://a.example/upload");
    // The process name travels beside the item in SourceTransaction, not inside it.
    EXPECT_EQ((*replay)[1].ProcessName, "curl.exe x64");
    EXPECT_EQ(post.StatusCode, "HTTP/1.1 201 Created");
    EXPECT_EQ(post.User, "bob");
    EXPECT_EQ(post.ConnectionId, 4u);
    EXPECT_EQ(post.Request.ContentSizeRaw, 70000u);
    // Bodies are compared byte for byte after being joined back from their blocks.
    EXPECT_EQ(ReplayedBody(post.Request), std::string(70000, 'q'));
    // 100000 bytes exceed one 64 KiB block (65536) but fit in two, hence the count of 2 below.
    EXPECT_EQ(post.Response.ContentSizeRaw, 100000u);
    EXPECT_EQ(ReplayedBody(post.Response), std::string(100000, 'z'));
    EXPECT_EQ(post.Response.Blocks.size(), 2u);  // bodies go in blocks of at most 64 KiB
    EXPECT_EQ(post.Timings.recvEnd, 400);
    // IsClient 0 marks the inbound transaction; its response header is empty.
    EXPECT_EQ(inbound.IsClient, 0);
    EXPECT_TRUE(inbound.Response.Header.empty());
}

// Items are saved with send starts 300, 100, 300, 200 and must come back as 1 (100), 3 (200), then
// 0 and 2 (both 300): the tie keeps the saved order.
TEST(Replay, SessionRecordsInSendOrder) {
    testsupport::TestEnvironment env;
    std::vector<SessionItem*> items;
    for (const int64_t start : {300, 100, 300, 200}) {
        auto* item = new SessionItem;
        // Each URL carries the item's index, so the replay order can be read off the URLs.
        item->Url = "https://x.example/" + std::to_string(items.size());
        item->App = "app.exe x86";
        item->Request.Header = "GET / HTTP/1.1\r\nHost: x.example\r\n\r\n";
        item->Timings.sendStart = start;
        items.push_back(item);
    }
    const std::string path = env.Path("s.xml");
    ASSERT_TRUE(SaveSessionFile(items, path));
    // The in-memory items are cleared once saved, so what follows comes from the file.
    ClearSessionItems(items);

    std::string error;
    std::optional<std::vector<SourceTransaction>> replay = LoadSessionReplay(path, error);
    ASSERT_TRUE(replay) << error;
    std::vector<std::string> order;
    for (const SourceTransaction& t : *replay) {
        order.push_back(t.Item->Url);
        // The saved App value comes back as the process name of each replayed transaction.
        EXPECT_EQ(t.ProcessName, "app.exe x86");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"https://x.example/1", "https://x.example/3", "https://x.example/0",
                                               "https://x.example/2"}));
}

// Each load failure yields one message naming the path it concerns.
TEST(Replay, UnreadableInputsAreNamed) {
    testsupport::TestEnvironment env;
    // An Http element without its attributes is refused as item 0.
    WriteFile(env.Path("broken.xml"), "<VelmoraSession Version=\"3\"><Http/></VelmoraSession>");
    // empty holds a file but no details file; headless holds a details file from which no
    // transaction can be read.
    WriteFile(env.Path("empty/readme.txt"), "nothing");
    WriteFile(env.Path("headless/1_details.txt"), "Url: x\n");
    std::string error;
    EXPECT_FALSE(LoadSessionReplay(env.Path("missing.xml"), error));
    EXPECT_EQ(error, "no session file " + env.Path("missing.xml"));
    EXPECT_FALSE(LoadSessionReplay(env.Path("broken.xml"), error));
    EXPECT_EQ(error, "the session file " + env.Path("broken.xml") + " does not load: Failed to read item 0.");
    // An attribute left open for 5000 bytes: the message starts with the fixed prefix and reports
    // the line where the unclosed element begins.
    WriteFile(env.Path("unclosed.xml"), "<VelmoraSession Version=\"3\">\n<Http Url=\"" + std::string(5000, 'u'));
    EXPECT_FALSE(LoadSessionReplay(env.Path("unclosed.xml"), error));
    // rfind from position 0 returning 0 checks that error starts with the prefix.
    EXPECT_EQ(error.rfind("the session file " + env.Path("unclosed.xml") + " does not load: ", 0), 0u) << error;
    EXPECT_NE(error.find("begins on line 2"), std::string::npos) << error;
    EXPECT_FALSE(LoadLogFolderReplay(env.Path("nowhere"), error));
    EXPECT_EQ(error, "no log folder " + env.Path("nowhere"));
    EXPECT_FALSE(LoadLogFolderReplay(env.Path("empty"), error));
    EXPECT_EQ(error, "no details files in the log folder " + env.Path("empty"));
    EXPECT_FALSE(LoadLogFolderReplay(env.Path("headless"), error));
    EXPECT_EQ(error, "no transaction of the log folder " + env.Path("headless") + " can be read");
}

}  // namespace
