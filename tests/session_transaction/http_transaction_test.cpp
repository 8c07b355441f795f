#include "session/http_transaction.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "session/websocket_decoder.h"

using namespace velmora::session;
using namespace velmora::link;

namespace {

TEST(HttpTransactionTest, NewRecordHasInitialValues) {
    HttpTransaction t;
    EXPECT_EQ(t.Id, 0u);
    EXPECT_EQ(t.IsClient, 1);
    EXPECT_EQ(t.IsSse, 0);
    EXPECT_TRUE(t.Url.empty());
    EXPECT_TRUE(t.Sse().SseEvents.empty());
    EXPECT_EQ(t.Timings.recvEnd, 0);
    for (const SharedText* text : {&t.Scheme, &t.Version, &t.ServerName, &t.Method, &t.RequestContentType,
                                   &t.ResponseContentType}) {
        EXPECT_TRUE(text->empty());
    }
    EXPECT_TRUE(t.UrlPath.empty());
    EXPECT_TRUE(t.ExtraInfo.empty());
    EXPECT_EQ(t.SseDroppedEvents(), 0u);
    EXPECT_TRUE(t.PendingSseEvents().empty());
    EXPECT_EQ(t.PendingSseBytes(), 0u);
    EXPECT_EQ(t.WebSocketDecoder(), nullptr);
    EXPECT_EQ(t.GetTotalSize(), 0);
}

TEST(HttpTransactionTest, DestroyedThroughSessionItemWithItsDecoderAndPendingEvents) {
    // Lists of records own them through SessionItem pointers; the sanitizers
    // see a leak or a size mismatch if the transaction's parts are not freed.
    auto* t = new HttpTransaction;
    t->EditWebSocketDecoder();
    SseEventChunkRecord chunk;
    chunk.Number = 1;
    chunk.ChunkLength = 1000;
    chunk.Data.CopyFrom(std::string(1000, 'x').data(), chunk.ChunkLength);
    ASSERT_FALSE(t->AddSseEventChunk(chunk));
    ASSERT_EQ(t->PendingSseEvents().size(), 1u);
    t->Scheme = std::string(100, 's');
    std::unique_ptr<SessionItem> owner(t);
    owner.reset();
}

TEST(HttpTransactionTest, DisplayStringsFromUrl) {
    const struct {
        const char* url;
        bool splits;
        const char* scheme;
        const char* serverName;
        const char* path;
        const char* extra;
    } cases[] = {
        {"http://example.com:8080/a/b?x=1#f", true, "http", "example.com:8080", "/a/b", "?x=1#f"},
        {"http://example.com/", true, "http", "example.com", "/", ""},
        {"https://example.com/p", true, "https", "example.com", "/p", ""},
        // 80 and 443 are bare whatever the scheme.
        {"http://h:443/x", true, "http", "h", "/x", ""},
        {"https://h:80/x", true, "https", "h", "/x", ""},
        {"https://h:8443", true, "https", "h:8443", "", ""},
        {"HTTP://Host.Example:81/Up?Q", true, "HTTP", "Host.Example:81", "/Up", "?Q"},
        // No default port for the scheme: port 0 shows the bare host.
        {"ftp://files.example/f", true, "ftp", "files.example", "/f", ""},
        {"ftp://files.example:21/f", true, "ftp", "files.example:21", "/f", ""},
        {"ws://[::1]:9000/s#frag", true, "ws", "[::1]:9000", "/s", "#frag"},
        {"https://user:pw@h:444/", true, "https", "h:444", "/", ""},
        // Not split: the strings stay as they were.
        {"example.com/no-scheme", false, nullptr, nullptr, nullptr, nullptr},
        {"http://h:99999/", false, nullptr, nullptr, nullptr, nullptr},
        {"http:///path", false, nullptr, nullptr, nullptr, nullptr},
        {"", false, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        HttpTransaction t;
        t.Scheme = "old-scheme";
        t.ServerName = "old-host";
        t.UrlPath = "/old";
        t.ExtraInfo = "?old";
        t.Url = "kept";
        EXPECT_EQ(t.SetUrlDisplayStrings(c.url), c.splits);
        EXPECT_EQ(t.Scheme, c.splits ? c.scheme : "old-scheme");
        EXPECT_EQ(t.ServerName, c.splits ? c.serverName : "old-host");
        EXPECT_EQ(t.UrlPath, c.splits ? c.path : "/old");
        EXPECT_EQ(t.ExtraInfo, c.splits ? c.extra : "?old");
        EXPECT_EQ(t.Url, "kept");
        // Given a text that is not Url, the parts are copies of their own.
        EXPECT_FALSE(t.UrlPath.IsPlaceIn(t.Url));

        // SetUrl sets Url too and reads the parts where they stand in it;
        // parts that were places in the old Url keep their text when the
        // new one does not split.
        HttpTransaction r;
        ASSERT_TRUE(r.SetUrl("http://old.example/old/path?old=query"));
        EXPECT_EQ(r.SetUrl(c.url), c.splits);
        EXPECT_EQ(r.Url, c.url);
        EXPECT_EQ(r.Scheme, c.splits ? c.scheme : "http");
        EXPECT_EQ(r.ServerName, c.splits ? c.serverName : "old.example");
        EXPECT_EQ(r.UrlPath, c.splits ? c.path : "/old/path");
        EXPECT_EQ(r.ExtraInfo, c.splits ? c.extra : "?old=query");
        EXPECT_EQ(r.UrlPath.IsPlaceIn(r.Url), c.splits);
        EXPECT_EQ(r.ExtraInfo.IsPlaceIn(r.Url), c.splits);
    }
}

TEST(HttpTransactionTest, UrlPartsCopiedOrSetKeepTheirOwnText) {
    std::optional<UrlPart> path;
    std::optional<UrlPart> extra;
    {
        HttpTransaction t;
        ASSERT_TRUE(t.SetUrl("https://api.example.com/v1/items/42?sort=name&page=3#top"));
        path = t.UrlPath;
        extra.emplace();
        *extra = t.ExtraInfo;
        // A text set on its own stays what it was set to when Url changes;
        // a place is read in Url as it is now, never past its end.
        t.UrlPath = "/set/apart";
        t.Url = "https://other.example/";
        EXPECT_EQ(t.UrlPath, "/set/apart");
        EXPECT_FALSE(t.UrlPath.IsPlaceIn(t.Url));
        EXPECT_TRUE(t.ExtraInfo.IsPlaceIn(t.Url));
        EXPECT_EQ(t.ExtraInfo, "");
    }
    // The copies outlive the record they were read from.
    ASSERT_TRUE(path && extra);
    EXPECT_EQ(*path, "/v1/items/42");
    EXPECT_EQ(*extra, "?sort=name&page=3#top");
    EXPECT_EQ(std::string("x") + *path, "x/v1/items/42");
}

TEST(HttpTransactionTest, DisplayStringLimits) {
    HttpTransaction t;
    const std::string longPath = "/" + std::string(24575, 'p');
    ASSERT_TRUE(t.SetUrlDisplayStrings("http://h" + longPath));
    EXPECT_EQ(t.UrlPath, longPath);
    EXPECT_FALSE(t.SetUrlDisplayStrings("http://" + std::string(24577, 'h') + "/"));
    EXPECT_FALSE(t.SetUrlDisplayStrings(std::string(101, 'a') + "://h/"));
    EXPECT_TRUE(t.SetUrlDisplayStrings(std::string(100, 'a') + "://h/"));
    EXPECT_EQ(t.UrlPath, "/");
}

TEST(HttpTransactionTest, TotalSizeCountsHeadsRawSizesAndWireBytes) {
    HttpTransaction t;
    t.Request.Header = std::string(100, 'q');
    t.Request.ContentSizeRaw = 50;
    t.Request.ContentSizeUnzip = 5000;  // never counted
    t.Response.Header = std::string(200, 'r');
    t.Response.ContentSizeRaw = 1000;
    t.Response.ContentSizeUnzip = 70000;
    EXPECT_EQ(t.GetTotalSize(), 1350);
    t.Request.WebSocketBytesOnWire = 7;
    t.Response.WebSocketBytesOnWire = 11;
    EXPECT_EQ(t.GetTotalSize(), 1368);
    // Block contents are not sizes: only the engine's figures count.
    t.Response.AppendChunk(1, "abcdef", 6, 0);
    EXPECT_EQ(t.GetTotalSize(), 1368);

    // Values near 2^31 add up exactly.
    t.Request.ContentSizeRaw = INT_MAX;
    t.Request.WebSocketBytesOnWire = INT_MAX;
    t.Response.ContentSizeRaw = INT_MAX - 1;
    t.Response.WebSocketBytesOnWire = INT_MAX;
    EXPECT_EQ(t.GetTotalSize(), 300 + 4 * int64_t{INT_MAX} - 1);
    t.Response.ContentSizeRaw = UINT32_MAX;
    EXPECT_EQ(t.GetTotalSize(), 300 + 3 * int64_t{INT_MAX} + int64_t{UINT32_MAX});
}

}  // namespace
