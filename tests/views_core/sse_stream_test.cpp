/*
 * Tests the building of SSE stream views and items from an HttpTransaction. BuildSseStreamView
 * lists each finished event as an item that carries only its list texts. BuildSseEventItem builds
 * a whole item at once. BuildSseItemDetails fills a listed item later from the transaction's event
 * at that item's list position. The helpers Event, Typed and WithId set record fields one at a
 * time. The cases check offsets against the transaction's time base, JSON formatting, zero-byte
 * data, and the refusal of details for an event that changed or is gone.
 */
#include "views/core/sse_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/sse_records.h"
#include "views/core/stream_text.h"

using namespace velmora::ui;
using namespace velmora::session;

namespace {

// Sets only number, data and timing. The default timing of 0 makes the item carry no Offset row,
// as the cases below expect.
SseEventRecord Event(int32_t number, std::string data, int64_t timing = 0) {
    SseEventRecord e;
    e.Number = number;
    e.Data = std::move(data);
    e.Timing = timing;
    return e;
}

// Sets the flag apart from the text, so a case can carry a type whose flag is 0; the item must
// then ignore that type and show "Message".
SseEventRecord Typed(SseEventRecord e, std::string type, int32_t hasType = 1) {
    e.HasEventType = hasType;
    e.EventType = std::move(type);
    return e;
}

SseEventRecord WithId(SseEventRecord e, std::string id) {
    e.HasEventId = 1;
    e.EventId = std::move(id);
    return e;
}

// Flattens rows into "Name = Value [group]" lines, with the group as its integer, so a whole row
// list compares as one string. In every case here the rows carry group 2, the group the received
// direction gets.
std::string Describe(const std::vector<StreamDetailRow>& rows) {
    std::string text;
    for (const StreamDetailRow& row : rows) {
        text += row.Name + " = " + row.Value + " [" + std::to_string(static_cast<int>(row.Group)) + "]\n";
    }
    return text;
}

// A null transaction still gives a view named "SSE", with no items.
TEST(SseStreamTest, ViewsWithoutEvents) {
    const StreamView none = BuildSseStreamView(nullptr);
    EXPECT_EQ(none.Protocol, "SSE");
    EXPECT_TRUE(none.Items.empty());

    // An event still being assembled is no item.
    HttpTransaction t;
    // A chunk that does not finish an event: AddSseEventChunk returns false and the event stays
    // pending. The view lists no pending event, and it leaves the summary, block counts and head
    // empty even though a response header is set.
    velmora::link::SseEventChunkRecord chunk;
    chunk.Number = 1;
    chunk.ChunkLength = 4;
    ASSERT_TRUE(chunk.Data.CopyFrom("data", 4));
    EXPECT_FALSE(t.AddSseEventChunk(chunk));
    EXPECT_EQ(t.PendingSseEvents().size(), 1u);
    t.Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n";
    const StreamView view = BuildSseStreamView(&t);
    EXPECT_EQ(view.Protocol, "SSE");
    EXPECT_TRUE(view.Items.empty());
    EXPECT_TRUE(view.CallSummary.empty());
    EXPECT_EQ(view.RequestBlockCount, 0);
    EXPECT_EQ(view.ResponseBlockCount, 0);
    EXPECT_TRUE(view.ResponseHead.empty());
}

TEST(SseStreamTest, EventItems) {
    const std::string json = "{\"n\":1,\"list\":[true]}";
    // Each case gives an event and what the fully built item must show: type, preview, the Pretty
    // and Raw texts, byte count, preferred tab, the JSON flag and the rows as Describe prints
    // them. Empty data and data that starts with a zero byte prefer Raw and show "(no data)" as
    // Pretty.
    const struct Case {
        const char* name;
        SseEventRecord event;
        std::string type, preview, pretty, raw, bytes;
        DetailTab tab;
        bool isJson;
        std::string rows;
    } cases[] = {
        {"no type", Event(1, "hello\n\tworld", 2'500), "Message", "hello world", "hello\n\tworld", "hello\n\tworld",
         "12", DetailTab::Pretty, false,
         "Direction = Recv [2]\nType = Message [2]\nOffset = 1.500 [2]\nBytes = 12 [2]\n"},
        {"a type and an id", WithId(Typed(Event(2, "x", 1'000), "update"), "42"), "update", "x", "x", "x", "1",
         DetailTab::Pretty, false,
         "Direction = Recv [2]\nType = update [2]\nOffset = 0.000 [2]\nBytes = 1 [2]\nEvent = update [2]\n"
         "ID = 42 [2]\n"},
        {"empty type and empty id", WithId(Typed(Event(3, "x"), ""), ""), "Message", "x", "x", "x", "1",
         DetailTab::Pretty, false, "Direction = Recv [2]\nType = Message [2]\nBytes = 1 [2]\n"},
        {"a type not flagged", Typed(Event(3, "x"), "stale", 0), "Message", "x", "x", "x", "1", DetailTab::Pretty,
         false, "Direction = Recv [2]\nType = Message [2]\nBytes = 1 [2]\n"},
        {"empty data", Event(4, ""), "Message", "", "(no data)", "", "0", DetailTab::Raw, false,
         "Direction = Recv [2]\nType = Message [2]\nBytes = 0 [2]\n"},
        {"zero byte ends the text", Event(5, std::string("ab\0cd", 5)), "Message", "ab", "ab", "ab", "5",
         DetailTab::Pretty, false, "Direction = Recv [2]\nType = Message [2]\nBytes = 5 [2]\n"},
        {"zero byte first", Event(5, std::string("\0cd", 3)), "Message", "", "(no data)", "", "3", DetailTab::Raw,
         false, "Direction = Recv [2]\nType = Message [2]\nBytes = 3 [2]\n"},
        {"JSON object", Event(6, json), "Message", json, "{\n   \"list\" : [ true ],\n   \"n\" : 1\n}\n", json,
         "21", DetailTab::Pretty, true, "Direction = Recv [2]\nType = Message [2]\nBytes = 21 [2]\n"},
        {"JSON string", Event(7, "\"quoted\""), "Message", "\"quoted\"", "\"quoted\"", "\"quoted\"", "8",
         DetailTab::Pretty, false, "Direction = Recv [2]\nType = Message [2]\nBytes = 8 [2]\n"},
        {"JSON number", Event(8, "12.50"), "Message", "12.50", "12.50", "12.50", "5", DetailTab::Pretty, false,
         "Direction = Recv [2]\nType = Message [2]\nBytes = 5 [2]\n"},
        {"time before the base: milliseconds", Event(9, "x", 400), "Message", "x", "x", "x", "1", DetailTab::Pretty,
         false, "Direction = Recv [2]\nType = Message [2]\nOffset = 400 [2]\nBytes = 1 [2]\n"},
    };
    // An empty HttpTransaction serves as the time base for the direct builds below; no event is
    // stored in it.
    HttpTransaction t;
    // The base of 1000 ms gives the Offset row. Timing 2500 shows (2500 - 1000) / 1000 = "1.500"
    // seconds, and 1000 shows "0.000". Timing 400 lies before the base and stays as raw
    // milliseconds, "400". Timing 0 gives no Offset row at all.
    t.Timings.sendStart = 1'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number passed (7) replaces the event's own Number. A direct build is finished at
        // once: DetailsReady is true and no shared Details object is attached.
        const StreamDisplayItem item = BuildSseEventItem(&t, c.event, 7);
        EXPECT_EQ(item.Number, 7);
        EXPECT_EQ(item.Direction, StreamDirection::Received);
        EXPECT_EQ(item.DirectionCaption, kReceivedCaption);
        EXPECT_EQ(item.CategoryText, "");
        EXPECT_EQ(item.TypeText, c.type);
        EXPECT_EQ(item.PreviewText, c.preview);
        EXPECT_EQ(item.Payload.Pretty, c.pretty);
        EXPECT_EQ(item.Payload.Raw, c.raw);
        // The Hex text is always the dump of the whole data, so it includes bytes past a zero byte
        // that the text views cut off.
        EXPECT_EQ(item.Payload.Hex, FormatHexDumpText(c.event.Data));
        EXPECT_EQ(item.BytesText, c.bytes);
        EXPECT_EQ(item.PreferredTab, c.tab);
        EXPECT_EQ(item.Payload.IsJson, c.isJson);
        EXPECT_EQ(Describe(item.Rows), c.rows);
        EXPECT_TRUE(item.DetailsReady);
        EXPECT_EQ(item.Details, nullptr);
    }
    // The view's items carry what the list shows; their details wait and,
    // once built, are the ones above.
    HttpTransaction stream;
    stream.Timings.sendStart = 1'000;
    // AddSseEvent replaces an event whose number is already held (see the last test), so each case
    // gets its own number, 1 to n.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SseEventRecord event = cases[i].event;
        event.Number = static_cast<int32_t>(i) + 1;
        stream.AddSseEvent(std::move(event));
    }
    StreamView view = BuildSseStreamView(&stream);
    ASSERT_EQ(view.Items.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string("in the view: ") + c.name);
        StreamDisplayItem& item = view.Items[i];
        EXPECT_EQ(item.TypeText, c.type);
        EXPECT_EQ(item.PreviewText, c.preview);
        EXPECT_EQ(item.BytesText, c.bytes);
        // A listed item holds only the texts the list shows. Its rows and hex stay empty until
        // BuildSseItemDetails reads the event again.
        EXPECT_FALSE(item.DetailsReady);
        EXPECT_TRUE(item.Rows.empty());
        EXPECT_TRUE(item.Payload.Hex.empty());
        ASSERT_TRUE(BuildSseItemDetails(&stream, item));
        EXPECT_TRUE(item.DetailsReady);
        EXPECT_EQ(item.Payload.Pretty, c.pretty);
        EXPECT_EQ(item.Payload.Raw, c.raw);
        EXPECT_EQ(item.Payload.Hex, FormatHexDumpText(c.event.Data));
        EXPECT_EQ(item.Payload.IsJson, c.isJson);
        EXPECT_EQ(item.PreferredTab, c.tab);
        EXPECT_EQ(Describe(item.Rows), c.rows);
        // A second call returns false, because the item's details are already built.
        EXPECT_FALSE(BuildSseItemDetails(&stream, item)) << "built once";
    }

    // The no-data placeholder of the Hex tab, and the dump of all five bytes
    // past the zero byte.
    EXPECT_EQ(BuildSseEventItem(&t, cases[4].event, 1).Payload.Hex, kNoDataText);
    // "ab\0cd": the dump keeps all five bytes, although the preview stops at "ab".
    EXPECT_EQ(BuildSseEventItem(&t, cases[5].event, 1).Payload.Hex.substr(0, 15), "61 62 00 63 64 ");
}

// Each case sets the two possible bases. captureStart, when nonzero, is taken ahead of sendStart:
// 3250 - 2000 gives "1.250". When both are 0, the timing shows as plain milliseconds.
TEST(SseStreamTest, OffsetsWithAndWithoutABase) {
    const struct {
        int64_t captureStart, sendStart, timing;
        const char* offset;
    } cases[] = {
        {0, 1'000, 3'250, "2.250"},
        {2'000, 1'000, 3'250, "1.250"},  // the capture's zero time first
        {0, 0, 3'250, "3250"},           // no base: the event's own milliseconds
        {0, 1'000, 1'000, "0.000"},
        {0, 1'000, 0, ""},
    };
    for (const auto& c : cases) {
        HttpTransaction t;
        t.Timings.captureStart = c.captureStart;
        t.Timings.sendStart = c.sendStart;
        // Writes the event list directly instead of going through AddSseEvent, so each case starts
        // with exactly one event.
        t.EditSse().SseEvents.Edit() = {Event(1, "x", c.timing)};
        EXPECT_EQ(BuildSseStreamView(&t).Items.at(0).OffsetText, c.offset) << c.timing;
    }
    // Without a transaction the time stands as it is.
    EXPECT_EQ(BuildSseEventItem(nullptr, Event(1, "x", 77), 1).OffsetText, "77");
}

// The events' own numbers (10, 4, 7) are ignored: items are numbered 1 to 3 by list position, and
// details are read from the event at that same position.
TEST(SseStreamTest, ItemsNumberedInListOrder) {
    HttpTransaction t;
    t.AddSseEvent(Event(10, "a"));
    t.AddSseEvent(Event(4, "b"));
    t.AddSseEvent(Event(7, "c"));
    StreamView view = BuildSseStreamView(&t);
    ASSERT_EQ(view.Items.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view.Items[i].Number, static_cast<int>(i) + 1);
        ASSERT_TRUE(BuildSseItemDetails(&t, view.Items[i]));
        EXPECT_EQ(view.Items[i].Payload.Raw, t.Sse().SseEvents[i].Data);
    }
}

// An item's details come only from the event it was listed from: not after
// that event was replaced, nor for a place the transaction no longer has.
TEST(SseStreamTest, DetailsAreRefusedForAnEventThatChangedSinceTheList) {
    // Builds a view, then replaces event 2 through AddSseEvent with the same number; the list
    // still holds two events.
    HttpTransaction t;
    t.AddSseEvent(Event(1, "first"));
    t.AddSseEvent(Event(2, "second"));
    StreamView view = BuildSseStreamView(&t);
    ASSERT_EQ(view.Items.size(), 2u);
    t.AddSseEvent(Event(2, "second, replaced"));
    ASSERT_EQ(t.Sse().SseEvents.size(), 2u);
    EXPECT_FALSE(BuildSseItemDetails(&t, view.Items[1]));
    EXPECT_FALSE(view.Items[1].DetailsReady);
    EXPECT_TRUE(view.Items[1].Payload.Raw.empty());
    // The first event is unchanged: its bytes and sizes are where they were.
    EXPECT_TRUE(BuildSseItemDetails(&t, view.Items[0]));
    EXPECT_EQ(view.Items[0].Payload.Raw, "first");

    // A copy renumbered to 3 points past the two events, so it has no event to read.
    StreamDisplayItem beyond = view.Items[1];
    beyond.Number = 3;
    EXPECT_FALSE(BuildSseItemDetails(&t, beyond));
    EXPECT_FALSE(BuildSseItemDetails(nullptr, view.Items[1]));
}

}  // namespace
