#include "session/lazy_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session/http_transaction.h"

using namespace velmora::session;
using namespace velmora::link;

namespace {

TEST(LazyFieldTest, ReadsMakeNothingWritesMakeTheContainerAndEmptyingFreesIt) {
    LazyText text;
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.size(), 0u);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(std::string_view(text), "");
    EXPECT_TRUE(text == "");
    EXPECT_FALSE(text.IsMade());

    text = "grpc";
    ASSERT_TRUE(text.IsMade());
    EXPECT_EQ(text, "grpc");
    EXPECT_EQ("status " + text, "status grpc");
    text += "-web";
    EXPECT_EQ(text.Get(), "grpc-web");

    // Every way to empty it gives the container up.
    const std::function<void(LazyText&)> emptyings[] = {
        [](LazyText& t) { t = ""; },
        [](LazyText& t) { t = std::string(); },
        [](LazyText& t) { t.clear(); },
        [](LazyText& t) { t.resize(0); },
        [](LazyText& t) { t.assign(""); },
        [](LazyText& t) { t = LazyText(); },
    };
    for (size_t i = 0; i < std::size(emptyings); ++i) {
        LazyText filled;
        filled = "x";
        emptyings[i](filled);
        EXPECT_FALSE(filled.IsMade()) << "emptying " << i;
        EXPECT_TRUE(filled.empty()) << "emptying " << i;
    }

    // A copy is its own.
    LazyField<std::vector<int>> list;
    list.push_back(1);
    LazyField<std::vector<int>> copy = list;
    copy.push_back(2);
    EXPECT_EQ(list.Get(), (std::vector<int>{1}));
    EXPECT_EQ(copy.Get(), (std::vector<int>{1, 2}));
    const LazyField<std::vector<int>> none;
    LazyField<std::vector<int>> copyOfNone = none;
    EXPECT_FALSE(copyOfNone.IsMade());
}

SseEventChunkRecord Chunk(int32_t number, uint32_t offset, const char* bytes, bool final) {
    SseEventChunkRecord chunk;
    chunk.Number = number;
    chunk.Offset = offset;
    chunk.ChunkLength = static_cast<uint32_t>(std::strlen(bytes));
    chunk.Data.CopyFrom(bytes, chunk.ChunkLength);
    chunk.FinalChunk = final ? 1 : 0;
    return chunk;
}

TEST(LazyFieldTest, RecordsHoldTheirRarePartsOnlyWhileTheyHaveThem) {
    HttpTransaction t;
    const auto nothingMade = [&t] {
        return !t.GrpcService.IsMade() && !t.RequestGrpcMessages.IsMade() && !t.ResponseGrpcMessages.IsMade() &&
               !t.SseEvents.IsMade() && !t.PendingSseEvents().IsMade() && !t.SseLastEventId.IsMade() &&
               !t.Comment.IsMade() && !t.IsStreamStateMade();
    };
    EXPECT_TRUE(nothingMade());
    // Reading the stream state makes none.
    EXPECT_TRUE(t.PendingSseEvents().empty());
    EXPECT_EQ(t.SseDroppedEvents() + t.SseReplacedEvents() + t.PendingSseBytes(), 0u);
    EXPECT_EQ(t.WebSocketDecoder(), nullptr);
    t.ApplySseSummary(SseSummaryRecord{});
    EXPECT_FALSE(t.IsStreamStateMade());

    // An event pending, then completed: the pending map goes with it.
    ASSERT_FALSE(t.AddSseEventChunk(Chunk(1, 0, "ab", false)));
    EXPECT_TRUE(t.PendingSseEvents().IsMade());
    ASSERT_TRUE(t.AddSseEventChunk(Chunk(1, 2, "cd", true)));
    EXPECT_FALSE(t.PendingSseEvents().IsMade());
    ASSERT_EQ(t.SseEvents.size(), 1u);
    EXPECT_EQ(t.SseEvents[0].Data, "abcd");
    EXPECT_EQ(t.PendingSseBytes(), 0u);

    // A summary forgets what is pending, and the map with it.
    ASSERT_FALSE(t.AddSseEventChunk(Chunk(2, 0, "ef", false)));
    t.ApplySseSummary(SseSummaryRecord{});
    EXPECT_FALSE(t.PendingSseEvents().IsMade());

    // A gRPC message makes the list of its own direction only.
    t.FindOrAddGrpcMessage(1, 7);
    EXPECT_FALSE(t.RequestGrpcMessages.IsMade());
    ASSERT_EQ(t.ResponseGrpcMessages.size(), 1u);
    EXPECT_EQ(t.ResponseGrpcMessages[0].Number, 7u);
    EXPECT_EQ(t.FindOrAddGrpcMessage(1, 7), &t.ResponseGrpcMessages.Edit()[0]);
}

}  // namespace
