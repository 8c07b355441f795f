// A gRPC or SSE view built with the help of the shown view equals a full
// build of the same transaction, field by field, whatever changed between
// the two builds; the shown items it could keep are taken over, up to the
// first change.
#include "views/core/stream_reuse.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "views/core/grpc_stream.h"
#include "views/core/sse_stream.h"

using namespace velmora::ui;
using namespace velmora::session;

namespace {

void ExpectSameRows(const std::vector<StreamDetailRow>& a, const std::vector<StreamDetailRow>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Name, b[i].Name) << i;
        EXPECT_EQ(a[i].Value, b[i].Value) << i;
        EXPECT_EQ(a[i].Group, b[i].Group) << i;
    }
}

void ExpectSameItem(const StreamDisplayItem& a, const StreamDisplayItem& b) {
    SCOPED_TRACE("item " + std::to_string(b.Number));
    EXPECT_EQ(a.Number, b.Number);
    EXPECT_EQ(a.DetailsRevision, b.DetailsRevision);
    EXPECT_EQ(a.OffsetText, b.OffsetText);
    EXPECT_EQ(a.DirectionCaption, b.DirectionCaption);
    EXPECT_EQ(a.Direction, b.Direction);
    EXPECT_EQ(a.TypeText, b.TypeText);
    EXPECT_EQ(a.CategoryText, b.CategoryText);
    EXPECT_EQ(a.BytesText, b.BytesText);
    EXPECT_EQ(a.PreviewText, b.PreviewText);
    ExpectSameRows(a.Rows, b.Rows);
    EXPECT_EQ(a.Payload.Pretty, b.Payload.Pretty);
    EXPECT_EQ(a.Payload.Raw, b.Payload.Raw);
    EXPECT_EQ(a.Payload.Hex, b.Payload.Hex);
    EXPECT_EQ(a.Payload.IsJson, b.Payload.IsJson);
    EXPECT_EQ(a.PreferredTab, b.PreferredTab);
    EXPECT_EQ(a.Details, b.Details);
    EXPECT_EQ(a.BlockIndex, b.BlockIndex);
    EXPECT_EQ(a.PacketId, b.PacketId);
    EXPECT_EQ(a.Timing, b.Timing);
    EXPECT_EQ(a.IsSent, b.IsSent);
    EXPECT_EQ(a.DetailsReady, b.DetailsReady);
    EXPECT_TRUE(a.Source == b.Source);
}

void ExpectSameView(const StreamView& a, const StreamView& b) {
    EXPECT_EQ(a.Protocol, b.Protocol);
    ExpectSameRows(a.CallSummary, b.CallSummary);
    EXPECT_EQ(a.RequestBlockCount, b.RequestBlockCount);
    EXPECT_EQ(a.ResponseBlockCount, b.ResponseBlockCount);
    EXPECT_EQ(a.ResponseHead, b.ResponseHead);
    ASSERT_EQ(a.Items.size(), b.Items.size());
    for (size_t i = 0; i < a.Items.size(); ++i) ExpectSameItem(a.Items[i], b.Items[i]);
}

// Marks the items of a shown view with a revision no build gives, so that
// the items a rebuild took over can be told from items built again.
void MarkShown(StreamView& shown) {
    for (StreamDisplayItem& item : shown.Items) item.DetailsRevision = 1000 + item.Number;
}

// How many leading items of the rebuilt view were taken over from the marked
// view; their marks are removed, so that the view can be compared with a
// full build. No later item may carry a mark.
size_t TakeMarks(StreamView& rebuilt) {
    size_t taken = 0;
    while (taken < rebuilt.Items.size() && rebuilt.Items[taken].DetailsRevision == 1001 + static_cast<int>(taken)) {
        rebuilt.Items[taken++].DetailsRevision = 0;
    }
    for (size_t i = taken; i < rebuilt.Items.size(); ++i) EXPECT_EQ(rebuilt.Items[i].DetailsRevision, 0) << i;
    return taken;
}

// One change of a transaction between the build of the shown view and the
// rebuild, and how many items the rebuild can take over.
struct RebuildCase {
    const char* name;
    std::function<void(HttpTransaction&)> change;
    size_t taken;
};

// For each case: fills a transaction, builds its view, changes the
// transaction and rebuilds the view with the help of the first. The rebuilt
// view must equal a full build and have taken over `taken` items.
// `build(t, shown)` is a full build when `shown` is null.
template <typename Fill, typename Build>
void ExpectRebuilds(const std::vector<RebuildCase>& cases, Fill&& fill, Build&& build) {
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction t;
        fill(t);
        StreamView shown = build(&t, nullptr);
        MarkShown(shown);
        c.change(t);
        StreamView rebuilt = build(&t, &shown);
        EXPECT_EQ(TakeMarks(rebuilt), c.taken);
        ExpectSameView(rebuilt, build(&t, nullptr));
    }
}

StreamView SseBuild(const HttpTransaction* t, StreamView* shown) {
    return shown ? BuildSseStreamView(t, std::move(*shown)) : BuildSseStreamView(t);
}

StreamView GrpcBuild(const HttpTransaction* t, StreamView* shown) {
    return shown ? BuildGrpcStreamView(t, std::move(*shown)) : BuildGrpcStreamView(t);
}

SseEventRecord ReusedEvent(int32_t number, std::string data, int64_t timing) {
    SseEventRecord e;
    e.Number = number;
    e.Data = std::move(data);
    e.Timing = timing;
    return e;
}

void FillSse(HttpTransaction& t) {
    t.Timings.sendStart = 1'000;
    t.AddSseEvent(ReusedEvent(10, "{\"a\":1}", 1'100));
    t.AddSseEvent(ReusedEvent(20, "plain text", 1'200));
    SseEventRecord typed = ReusedEvent(30, std::string("bin\0ary", 7), 1'300);
    typed.HasEventType = 1;
    typed.EventType = "update";
    typed.HasEventId = 1;
    typed.EventId = "3";
    t.AddSseEvent(typed);
    t.AddSseEvent(ReusedEvent(40, "last", 1'400));
}

TEST(StreamReuseTest, SseRebuildEqualsFullBuild) {
    ExpectRebuilds({
        {"nothing changed", [](HttpTransaction&) {}, 4},
        {"events appended", [](HttpTransaction& t) {
             t.AddSseEvent(ReusedEvent(50, "five", 1'500));
             t.AddSseEvent(ReusedEvent(60, "[6]", 1'600));
         }, 4},
        {"an event replaced in place by one of the same size", [](HttpTransaction& t) {
             t.AddSseEvent(ReusedEvent(20, "PLAIN TEXT", 1'200));
         }, 1},
        // Stored events change only by a replacing event, which the
        // transaction counts; without one the kept items' bytes are not read.
        {"a byte changed by a replacing event", [](HttpTransaction& t) {
             SseEventRecord changed = t.Sse().SseEvents[3];
             changed.Data[0] = 'L';
             t.AddSseEvent(changed);
         }, 3},
        {"only the type changed by a replacing event", [](HttpTransaction& t) {
             SseEventRecord changed = t.Sse().SseEvents[2];
             changed.EventType = "delete";
             t.AddSseEvent(changed);
         }, 2},
        {"only the id flag changed", [](HttpTransaction& t) { t.EditSse().SseEvents.Edit()[0].HasEventId = 1; }, 0},
        {"only the time changed", [](HttpTransaction& t) { t.EditSse().SseEvents.Edit()[1].Timing = 1'250; }, 1},
        {"an earlier event inserted", [](HttpTransaction& t) { t.AddSseEvent(ReusedEvent(5, "five", 1'050)); }, 0},
        {"an event removed", [](HttpTransaction& t) { t.EditSse().SseEvents.Edit().pop_back(); }, 3},
        {"the send start set later", [](HttpTransaction& t) { t.Timings.sendStart = 1'050; }, 0},
        {"the capture's zero time arrived", [](HttpTransaction& t) { t.Timings.captureStart = 900; }, 0},
        {"the response head arrived", [](HttpTransaction& t) { t.Response.Header = "HTTP/1.1 200 OK\r\n\r\n"; },
         4},
        },
        FillSse, SseBuild);
}

TEST(StreamReuseTest, SseRefreshesAfterAReplacedEventKeepWhatStayed) {
    HttpTransaction t;
    FillSse(t);
    StreamView shown = BuildSseStreamView(&t);
    // Each step: a change, then a refresh that takes over the items before the changed one.
    const std::vector<RebuildCase> steps = {
        {"the second event replaced", [](HttpTransaction& t) { t.AddSseEvent(ReusedEvent(20, "other text", 1'200)); }, 1},
        {"nothing changed", [](HttpTransaction&) {}, 4},
        {"the last event replaced", [](HttpTransaction& t) { t.AddSseEvent(ReusedEvent(40, "LAST", 1'400)); }, 3},
        {"an event appended", [](HttpTransaction& t) { t.AddSseEvent(ReusedEvent(50, "five", 1'500)); }, 4},
    };
    for (const RebuildCase& step : steps) {
        SCOPED_TRACE(step.name);
        MarkShown(shown);
        step.change(t);
        shown = BuildSseStreamView(&t, std::move(shown));
        StreamView checked = shown;
        EXPECT_EQ(TakeMarks(checked), step.taken);
        ExpectSameView(checked, BuildSseStreamView(&t));
    }
    EXPECT_EQ(t.SseReplacedEvents(), 2u);
    EXPECT_EQ(t.Sse().SseTotalEvents, 5);
}

GrpcMessageRecord Message(uint32_t number, std::string payload, std::string encoding = {}) {
    GrpcMessageRecord m;
    m.Number = number;
    m.Size = static_cast<uint32_t>(payload.size());
    m.ParseSucceeded = 1;
    m.Encoding = std::move(encoding);
    m.Payload = std::move(payload);
    return m;
}

void FillGrpc(HttpTransaction& t) {
    t.IsGrpc = 1;
    t.EditGrpc().GrpcService = "pkg.Svc";
    t.EditGrpc().GrpcMethod = "Stream";
    t.Timings.sendStart = 1'000;
    t.EditGrpc().RequestMetadataRaw = "user-agent: test\r\n";
    t.EditGrpc().RequestGrpcMessages.Edit() = {Message(1, "{\"q\":1}", "gzip"), Message(2, "query two", "gzip")};
    t.EditGrpc().ResponseGrpcMessages.Edit() = {Message(1, std::string("\x08\x01\x12\x03", 4), "gzip"), Message(2, "", "gzip")};
    // The last message's first chunk only: the rest of it is zero bytes yet.
    ASSERT_TRUE(t.EditGrpc().ResponseGrpcMessages.Edit()[1].WritePayload(0, "{\"r\":", 5, 7));
}

TEST(StreamReuseTest, GrpcRebuildEqualsFullBuild) {
    ExpectRebuilds({
        {"nothing changed", [](HttpTransaction&) {}, 4},
        {"a response message appended", [](HttpTransaction& t) {
             t.EditGrpc().ResponseGrpcMessages.push_back(Message(3, "three"));
         }, 4},
        {"a request message appended moves the responses on", [](HttpTransaction& t) {
             t.EditGrpc().RequestGrpcMessages.push_back(Message(3, "three"));
         }, 2},
        {"a payload filled by a later chunk", [](HttpTransaction& t) {
             ASSERT_TRUE(t.EditGrpc().ResponseGrpcMessages.Edit()[1].WritePayload(5, "3}", 2, 7));
         }, 3},
        {"a message's compressed flag set", [](HttpTransaction& t) { t.EditGrpc().RequestGrpcMessages.Edit()[1].Compressed = 1; }, 1},
        {"the response metadata arrived", [](HttpTransaction& t) {
             t.EditGrpc().ResponseMetadataRaw = "content-type: application/grpc\r\nTrailer: grpc-status\r\n";
         }, 2},
        {"request metadata of pseudo-headers only", [](HttpTransaction& t) { t.EditGrpc().RequestMetadataRaw = ":path: /x"; },
         0},
        {"the response head arrived", [](HttpTransaction& t) {
             t.Response.Header = "HTTP/2 200\r\n\r\n";
             t.Version = "HTTP/2";
         }, 4},
        {"the receive start set", [](HttpTransaction& t) { t.Timings.recvStart = 1'500; }, 2},
        {"the send start set later", [](HttpTransaction& t) { t.Timings.sendStart = 1'010; }, 0},
        {"trailers and status arrived", [](HttpTransaction& t) {
             t.EditGrpc().TrailersRaw = "grpc-status: 0\r\nx-trace: 1\r\n";
             t.EditGrpc().ResponseGrpcMessageCount = 9;
         }, 4},
        },
        FillGrpc, GrpcBuild);
}

TEST(StreamReuseTest, AViewOfAnotherProtocolGivesNothing) {
    HttpTransaction t;
    FillSse(t);
    FillGrpc(t);
    StreamView sse = BuildSseStreamView(&t);
    MarkShown(sse);
    StreamView grpc = BuildGrpcStreamView(&t, std::move(sse));
    EXPECT_EQ(TakeMarks(grpc), 0u);
    ExpectSameView(grpc, BuildGrpcStreamView(&t));

    StreamView other = BuildSseStreamView(&t);
    MarkShown(other);
    other.Protocol = "WebSocket";
    StreamView rebuilt = BuildSseStreamView(&t, std::move(other));
    EXPECT_EQ(TakeMarks(rebuilt), 0u);
    ExpectSameView(rebuilt, BuildSseStreamView(&t));
}

TEST(StreamReuseTest, BytesHashTellsCutsApart) {
    const auto hashOf = [](std::initializer_list<std::string_view> parts) {
        StreamBytesHash hash;
        for (std::string_view part : parts) hash.Add(part);
        return hash.Value();
    };
    EXPECT_EQ(hashOf({"ab", "c"}), hashOf({"ab", "c"}));
    EXPECT_NE(hashOf({"ab", "c"}), hashOf({"a", "bc"}));
    EXPECT_NE(hashOf({"", "x"}), hashOf({"x", ""}));
    EXPECT_NE(hashOf({"x"}), hashOf({"y"}));
    EXPECT_NE(hashOf({""}), hashOf({"", ""}));
}

}  // namespace
