// The replays read session files and log folders through the core and hand
// their transactions over in send order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/session_file.h"
#include "engine_process.h"
#include "replay_sources.h"
#include "support/test_env.h"

namespace {

std::string Body(const MessagePart& part) {
    std::string bytes;
    for (const ContentBlock& block : part.Blocks) bytes.append(reinterpret_cast<const char*>(block.Payload.get()), block.Length);
    return bytes;
}

TEST(Replay, LogFolderTransactionsInSendOrderWithTheirFiles) {
    testsupport::TestEnvironment env;
    const std::string root = env.Path("logs");
    // Sort-key order is 5, 40, 7; send order 40, 5, 7 (5 and 7 start together).
    const std::string a = root + "/5-3-2024/11 AM/1/";
    const std::string b = root + "/5-3-2024/2 PM/1/";
    WriteFile(a + "5_details.txt",
              "Url: https://a.example/x\nStatus: HTTP/1.1 200 OK\nUser: bob\nApp: curl.exe x64\nIpAddr: 10.0.0.1\n"
              "Is64Bit: 1\nConnectionId: 4\nRequestRawSize: 3\nResponseRawSize: 100000\nResponseUnzipSize: 100000\n"
              "Timings: 100:110:200:210:300:400\n");
    WriteFile(a + "5_request_header.txt", "POST /x HTTP/1.1\r\nHost: a.example\r\n\r\n");
    WriteFile(a + "5_request_content.dat", "abc");
    WriteFile(a + "5_response_header.txt", "HTTP/1.1 200 OK\r\n\r\n");
    WriteFile(a + "5_response_content.dat", std::string(100000, 'z'));
    WriteFile(a + "40_details.txt", "Url: https://g.example/s/M\nIsGrpc: 1\nGrpcService: s\nGrpcStatus: 0\n"
                                    "StreamId: 3\nTimings: 0:0:150:150:160:170\n");
    WriteFile(a + "40_request_header.txt", "POST /s/M HTTP/2\r\nhost: g.example\r\n\r\n");
    WriteFile(a + "40_request_metadata.txt", "k: v\r\n");
    WriteFile(a + "40_response_trailers.txt", "grpc-status: 0\r\n");
    WriteFile(b + "7_details.txt", "Url: http://c.example/\nTimings: 0:0:200:200:0:0\nIsClient: 0\n");
    WriteFile(b + "7_request_header.txt", "GET / HTTP/1.1\r\nHost: c.example\r\n\r\n");
    WriteFile(b + "8_details.txt", "Url: http://no-head.example/\n");

    std::string error;
    size_t skipped = 0;
    std::optional<std::vector<SourceTransaction>> replay = LoadLogFolderReplay(root, error, &skipped);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(skipped, 1u);
    ASSERT_EQ(replay->size(), 3u);
    const SessionItem& grpc = *(*replay)[0].Item;
    const SessionItem& post = *(*replay)[1].Item;
    const SessionItem& inbound = *(*replay)[2].Item;
    EXPECT_EQ(grpc.Url, "https://g.example/s/M");
    EXPECT_EQ(grpc.IsGrpc, 1);
    EXPECT_EQ(grpc.ProtocolVersion, kProtocolHttp2);
    EXPECT_EQ(grpc.StreamId, 3u);
    EXPECT_EQ(grpc.RequestMetadataRaw, "k: v\r\n");
    EXPECT_EQ(grpc.TrailersRaw, "grpc-status: 0\r\n");
    EXPECT_EQ(post.Url, "https://a.example/x");
    EXPECT_EQ((*replay)[1].ProcessName, "curl.exe x64");
    EXPECT_EQ(post.StatusCode, "HTTP/1.1 200 OK");
    EXPECT_EQ(post.User, "bob");
    EXPECT_EQ(post.ConnectionId, 4u);
    EXPECT_EQ(post.Request.ContentSizeRaw, 3u);
    EXPECT_EQ(Body(post.Request), "abc");
    EXPECT_EQ(post.Response.ContentSizeRaw, 100000u);
    EXPECT_EQ(Body(post.Response), std::string(100000, 'z'));
    EXPECT_EQ(post.Response.Blocks.size(), 2u);  // bodies go in blocks of at most 64 KiB
    EXPECT_EQ(post.Timings.recvEnd, 400);
    EXPECT_EQ(inbound.IsClient, 0);
    EXPECT_TRUE(inbound.Response.Header.empty());
}

TEST(Replay, SessionRecordsInSendOrder) {
    testsupport::TestEnvironment env;
    std::vector<SessionItem*> items;
    for (const int64_t start : {300, 100, 300, 200}) {
        auto* item = new SessionItem;
        item->Url = "https://x.example/" + std::to_string(items.size());
        item->App = "app.exe x86";
        item->Request.Header = "GET / HTTP/1.1\r\nHost: x.example\r\n\r\n";
        item->Timings.sendStart = start;
        items.push_back(item);
    }
    const std::string path = env.Path("s.xml");
    ASSERT_TRUE(SaveSessionFile(items, path));
    ClearSessionItems(items);

    std::string error;
    std::optional<std::vector<SourceTransaction>> replay = LoadSessionReplay(path, error);
    ASSERT_TRUE(replay) << error;
    std::vector<std::string> order;
    for (const SourceTransaction& t : *replay) {
        order.push_back(t.Item->Url);
        EXPECT_EQ(t.ProcessName, "app.exe x86");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"https://x.example/1", "https://x.example/3", "https://x.example/0",
                                               "https://x.example/2"}));
}

TEST(Replay, UnreadableInputsAreNamed) {
    testsupport::TestEnvironment env;
    WriteFile(env.Path("broken.xml"), "<VelmoraSession Version=\"3\"><Http/></VelmoraSession>");
    WriteFile(env.Path("empty/readme.txt"), "nothing");
    WriteFile(env.Path("headless/1_details.txt"), "Url: x\n");
    std::string error;
    EXPECT_FALSE(LoadSessionReplay(env.Path("missing.xml"), error));
    EXPECT_EQ(error, "no session file " + env.Path("missing.xml"));
    EXPECT_FALSE(LoadSessionReplay(env.Path("broken.xml"), error));
    EXPECT_EQ(error, "the session file " + env.Path("broken.xml") + " does not load");
    EXPECT_FALSE(LoadLogFolderReplay(env.Path("nowhere"), error));
    EXPECT_EQ(error, "no log folder " + env.Path("nowhere"));
    EXPECT_FALSE(LoadLogFolderReplay(env.Path("empty"), error));
    EXPECT_EQ(error, "no details files in the log folder " + env.Path("empty"));
    EXPECT_FALSE(LoadLogFolderReplay(env.Path("headless"), error));
    EXPECT_EQ(error, "no transaction of the log folder " + env.Path("headless") + " can be read");
}

}  // namespace
