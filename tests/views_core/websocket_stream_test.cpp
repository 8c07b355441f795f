/*
 * Checks how the frame list of a WebSocket connection is built. BuildWebSocketStreamView merges
 * the frame blocks of both parts, skipping plain body chunks, ordered by time, then packet id,
 * then sent before received, and numbers the items from 1. Items carry only summary texts;
 * ShownRows and ShownPrettyText make rows and Pretty text on demand. The text helpers decide when
 * a payload counts as text, by UTF-8 validity, control bytes and compression state.
 * UpdateWebSocketStreamView extends a view in place when new frames sort after its last item, and
 * otherwise asks for a rebuild, leaving the view as it was.
 */
#include "views/core/websocket_stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velmora::ui;
using namespace velmora::session;

namespace {

// The view copies this head as ResponseHead; a changed head forces a rebuild.
const std::string kHead = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";

// The defaults make a one-byte uncompressed text frame, so most cases give only the time and
// packet id.
struct Frame {
    int64_t time;
    int32_t packetId;
    int32_t opCode = kWebSocketTextOpCode;
    std::string payload = "x";
    bool compress = false;
    bool engineDecoded = false;
};

void AddFrame(MessagePart& part, const Frame& f) {
    // The final flag is always set and the masked flag never is.
    ASSERT_GE(part.AppendWebSocketFrame(f.packetId, f.opCode, 1, f.compress, 0, f.engineDecoded, f.payload.data(),
                                        static_cast<uint32_t>(f.payload.size()), f.time, 0),
              0);
}

void AddChunk(MessagePart& part, int32_t packetId, int64_t time) {
    // A body chunk, not a frame: it counts as a block but never becomes an item.
    ASSERT_GE(part.AppendChunk(packetId, "body", 4, time), 0);
}

ContentBlock MakeBlock(int32_t opCode, const std::string& payload, bool compress = false, bool engineDecoded = false) {
    MessagePart part;
    AddFrame(part, {0, 1, opCode, payload, compress, engineDecoded});
    // The block is moved out of the temporary part before the part is destroyed.
    return std::move(part.Blocks.at(0));
}

// The order of the items as (side, block index).
std::vector<std::pair<bool, uint32_t>> Placement(const StreamView& view) {
    std::vector<std::pair<bool, uint32_t>> out;
    for (const StreamDisplayItem& item : view.Items) out.emplace_back(item.IsSent, item.BlockIndex);
    return out;
}

// Ties in all three keys give false both ways, as a strict ordering must. Times and packet ids
// compare as signed values, extremes included.
TEST(WebSocketStreamTest, FrameOrder) {
    const struct {
        WebSocketFrameOrder a, b;
        bool aFirst, bFirst;
    } cases[] = {
        {{10, 5, true}, {11, 1, false}, true, false},     // time decides before packet id
        {{10, 4, false}, {10, 5, true}, true, false},     // then the packet id, before the side
        {{10, 5, true}, {10, 5, false}, true, false},     // then sent before received
        {{10, 5, true}, {10, 5, true}, false, false},     // equal in all three
        {{10, 5, false}, {10, 5, false}, false, false},
        {{-1, 0, false}, {0, 0, true}, true, false},      // signed times
        {{7, -3, false}, {7, 2, true}, true, false},      // signed packet ids
        {{INT64_MIN, INT32_MAX, false}, {INT64_MAX, INT32_MIN, true}, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebSocketFrameComesFirst(c.a, c.b), c.aFirst) << c.a.Timing << "/" << c.a.PacketId;
        EXPECT_EQ(WebSocketFrameComesFirst(c.b, c.a), c.bFirst) << c.a.Timing << "/" << c.a.PacketId;
    }
}

// Response 3 at 1050 leads. Request 0 and response 1 tie at (1100, 1), so the sent one goes first.
// Then come 1200 and 1300. Block indexes still count the chunks.
TEST(WebSocketStreamTest, BothSidesMergeInFrameOrderAndSkipBodyChunks) {
    HttpTransaction t;
    t.Response.Header = kHead;
    t.Timings.sendStart = 1000;
    AddFrame(t.Request, {1100, 1});       // 0
    AddChunk(t.Request, 2, 1150);         // 1: no frame
    AddFrame(t.Request, {1300, 3});       // 2
    AddChunk(t.Response, 4, 1000);        // 0: no frame
    AddFrame(t.Response, {1100, 1});      // 1: same time and packet id as the sent frame
    AddFrame(t.Response, {1200, 2});      // 2
    AddFrame(t.Response, {1050, 9});      // 3: arrived late with an earlier time

    const StreamView view = BuildWebSocketStreamView(&t);
    EXPECT_EQ(view.Protocol, "WebSocket");
    const std::vector<std::pair<bool, uint32_t>> expected = {
        {false, 3}, {true, 0}, {false, 1}, {false, 2}, {true, 2}};
    EXPECT_EQ(Placement(view), expected);
    for (size_t i = 0; i < view.Items.size(); ++i) {
        const StreamDisplayItem& item = view.Items[i];
        // Number is the 1-based position after sorting.
        EXPECT_EQ(item.Number, static_cast<int>(i) + 1);
        EXPECT_EQ(item.Direction, item.IsSent ? StreamDirection::Sent : StreamDirection::Received);
        EXPECT_EQ(item.DirectionCaption, item.IsSent ? kSentCaption : kReceivedCaption);
        const ContentBlock& block = (item.IsSent ? t.Request : t.Response).Blocks.at(item.BlockIndex);
        EXPECT_EQ(item.PacketId, block.PacketId);
        EXPECT_EQ(item.Timing, block.Timing);
        EXPECT_FALSE(item.DetailsReady);
    }
    // The counts include the chunks: 3 request blocks and 4 response blocks.
    EXPECT_EQ(view.RequestBlockCount, 3);
    EXPECT_EQ(view.ResponseBlockCount, 4);
    EXPECT_EQ(view.ResponseHead, kHead);
    EXPECT_TRUE(view.CallSummary.empty());

    std::vector<CollectedWebSocketFrame> frames;
    // Received side, from block 2 on: blocks 2 and 3, each with a pointer to its block and a
    // reference to side, index and packet id.
    CollectWebSocketFrames(t.Response.Blocks, false, 2, frames);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].Block, &t.Response.Blocks[2]);
    EXPECT_EQ(frames[1].Ref.BlockIndex, 3u);
    EXPECT_EQ(frames[1].Ref.PacketId, 9);
    EXPECT_FALSE(frames[1].Ref.IsSent);
}

// Only 0, 1, 2, 8, 9 and 10 have names. Every other code, including 3, 15, 16 and negatives, is
// "Unknown". The formatted form appends the code in brackets.
TEST(WebSocketStreamTest, OpcodeNames) {
    const struct {
        int32_t opCode;
        std::string_view name;
        const char* formatted;
    } cases[] = {
        {0, kWebSocketContinuationCaption, "Continuation (0)"},
        {1, kWebSocketTextCaption, "Text (1)"},
        {2, kWebSocketBinaryCaption, "Binary (2)"},
        {8, kWebSocketCloseCaption, "Close (8)"},
        {9, "Ping", "Ping (9)"},
        {10, "Pong", "Pong (10)"},
        {3, "Unknown", "Unknown (3)"},
        {15, "Unknown", "Unknown (15)"},
        {16, "Unknown", "Unknown (16)"},
        {-1, "Unknown", "Unknown (-1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetWebSocketOpcodeName(c.opCode), c.name) << c.opCode;
        EXPECT_EQ(FormatWebSocketOpcode(c.opCode), c.formatted) << c.opCode;
    }
}

// A close payload drops its two code bytes, but a one-byte close is read whole, so "x" is text.
// NUL, DEL and control bytes other than TAB, CR and LF make it invalid, as do broken UTF-8 forms.
// The preview turns whitespace runs into one space. The long cases put the byte in question past
// the 8th or 16th position. Ping, pong and unknown codes give no text and no state.
TEST(WebSocketStreamTest, TextPayloadsAndPreviews) {
    const std::string available(kPayloadStateAvailable);
    const std::string invalid(kPayloadStateInvalidUtf8);
    const struct {
        const char* name;
        int32_t opCode;
        std::string payload;
        bool compress;
        bool engineDecoded;
        bool isText;
        std::string text;
        std::string state;
        std::string preview;
    } cases[] = {
        {"text", 1, "hello", false, false, true, "hello", available, "hello"},
        {"continuation", 0, "world", false, false, true, "world", available, "world"},
        {"no bytes", 1, "", false, false, false, "", std::string(kPayloadStateNone), std::string(kPayloadStateNone)},
        {"binary", 2, "hello", false, false, false, "", std::string(kPayloadStateBinary),
         std::string(kPayloadStateBinary)},
        {"empty binary", 2, "", false, false, false, "", std::string(kPayloadStateNone),
         std::string(kPayloadStateNone)},
        {"close code only", 8, "\x03\xE8", false, false, false, "", std::string(kPayloadStateNoText),
         std::string(kPayloadStateNoText)},
        {"close with reason", 8, "\x03\xE8going  away", false, false, true, "going  away", available, "going away"},
        {"close of one control byte", 8, "\x03", false, false, false, "", invalid, invalid},
        {"close of one letter", 8, "x", false, false, true, "x", available, "x"},
        {"empty close", 8, "", false, false, false, "", std::string(kPayloadStateNone),
         std::string(kPayloadStateNone)},
        {"TAB CR LF", 1, "a\tb\r\nc", false, false, true, "a\tb\r\nc", available, "a b c"},
        {"control byte", 1, "a\x01z", false, false, false, "", invalid, invalid},
        {"NUL", 1, std::string("a\0z", 3), false, false, false, "", invalid, invalid},
        {"DEL", 1, "a\x7Fz", false, false, false, "", invalid, invalid},
        {"lone continuation byte", 1, "a\x80z", false, false, false, "", invalid, invalid},
        {"truncated sequence", 1, "caf\xC3", false, false, false, "", invalid, invalid},
        {"overlong form", 1, "\xC0\xAF", false, false, false, "", invalid, invalid},
        {"surrogate", 1, "\xED\xA0\x80", false, false, false, "", invalid, invalid},
        {"above U+10FFFF", 1, "\xF4\x90\x80\x80", false, false, false, "", invalid, invalid},
        {"byte FF", 1, "\xFF", false, false, false, "", invalid, invalid},
        {"valid from 0x80 up", 1, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", false, false, true,
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", available, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"long text with a TAB", 1, "abcdefgh\tijklmnopqrstuvwx", false, false, true, "abcdefgh\tijklmnopqrstuvwx",
         available, "abcdefgh ijklmnopqrstuvwx"},
        {"long text with a control byte", 1, "abcdefghijklmnop\x01rs", false, false, false, "", invalid, invalid},
        {"long text with 0x1F", 1, "0123456789\x1F" "0123456789", false, false, false, "", invalid, invalid},
        {"long text with DEL", 1, "abcdefgh\x7Fijklmnop", false, false, false, "", invalid, invalid},
        {"a character across eight bytes", 1, "abcdefg\xE2\x82\xAC" "abcdefgh", false, false, true,
         "abcdefg\xE2\x82\xAC" "abcdefgh", available, "abcdefg\xE2\x82\xAC" "abcdefgh"},
        {"byte FF after sixteen letters", 1, "abcdefghijklmnop\xFF", false, false, false, "", invalid, invalid},
        {"compressed, not decoded", 1, "\xF2\x48\xCD\xC9\xC9\x07\x00", true, false, false, "",
         std::string(kPayloadStateCompressed), std::string(kPayloadStateCompressed)},
        {"compressed bytes that read as text", 1, "plain", true, false, true, "plain", available, "plain"},
        {"decoded by the engine, not text", 1, "\xFF", true, true, false, "", invalid, invalid},
        {"decoded by the engine", 1, "done", true, true, true, "done", available, "done"},
        {"ping", 9, "hello", false, false, false, "", "", ""},
        {"pong", 10, "hello", false, false, false, "", "", ""},
        {"unknown op code", 3, "hello", false, false, false, "", "", ""},
    };
    for (const auto& c : cases) {
        const ContentBlock block = MakeBlock(c.opCode, c.payload, c.compress, c.engineDecoded);
        // Seeded with "stale" to show that both outputs are written on every path, even to empty.
        std::string text = "stale";
        std::string state = "stale";
        // The block's payload bytes and its compressed-undecoded flag.
        EXPECT_EQ(GetWebSocketTextPayload(block, PayloadBytes(block), IsCompressedUndecoded(block), text, state),
                  c.isText)
            << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(state, c.state) << c.name;
        EXPECT_EQ(MakeWebSocketPreview(block), c.preview) << c.name;
    }

    // The flag is the caller's: decoded bytes of a compressed frame are
    // tested without it, and bytes other than the block's own are tested.
    const ContentBlock compressed = MakeBlock(1, "\xF2\x48", true);
    // Passing false, the decoded bytes of a compressed block are judged as text alone.
    std::string text, state;
    EXPECT_FALSE(GetWebSocketTextPayload(compressed, "\x01", false, text, state));
    EXPECT_EQ(state, invalid);
    EXPECT_TRUE(GetWebSocketTextPayload(compressed, "decoded", false, text, state));
    EXPECT_EQ(text, "decoded");
    const ContentBlock plain = MakeBlock(1, "abc");
    // With the flag set, bytes that are not text report kPayloadStateCompressed instead of invalid
    // UTF-8.
    EXPECT_FALSE(GetWebSocketTextPayload(plain, "\xFF", true, text, state));
    EXPECT_EQ(state, kPayloadStateCompressed);
}

// The sent frame is at 2500 with sendStart 1000, so its offset is "1.500". Its preview puts a
// space where the newline was, and is not formatted as JSON. The received frame at time 0 sorts
// first and has no offset row.
TEST(WebSocketStreamTest, AnItemShowsItsRawFrame) {
    HttpTransaction t;
    t.Timings.sendStart = 1000;
    AddFrame(t.Request, {2500, 77, 1, "{\"a\":\n1}"});
    AddFrame(t.Response, {0, 78, 2, "bin"});

    const StreamView view = BuildWebSocketStreamView(&t);
    ASSERT_EQ(view.Items.size(), 2u);
    // The frame without a time sorts first and has no offset row.
    const StreamDisplayItem& received = view.Items[0];
    const StreamDisplayItem& sent = view.Items[1];

    EXPECT_EQ(sent.Number, 2);
    EXPECT_EQ(sent.OffsetText, "1.500");
    EXPECT_EQ(sent.TypeText, "Text");
    EXPECT_EQ(sent.BytesText, "8");
    EXPECT_EQ(sent.PreviewText, "{\"a\": 1}");
    // The Pretty text and the rows are made when shown, not kept.
    EXPECT_EQ(ShownPrettyText(sent), sent.PreviewText);
    EXPECT_TRUE(sent.Payload.Pretty.empty() && sent.Payload.Raw.empty() && sent.Payload.Hex.empty());
    EXPECT_TRUE(sent.Rows.empty() && received.Rows.empty());
    EXPECT_FALSE(sent.Payload.IsJson);
    EXPECT_EQ(sent.PreferredTab, DetailTab::Pretty);
    EXPECT_EQ(sent.Details, nullptr);
    EXPECT_EQ(sent.DetailsRevision, 0);
    EXPECT_TRUE(sent.CategoryText.empty());
    const std::vector<std::tuple<std::string, std::string, StreamRowGroup>> sentRows = {
        {"Direction", "Sent", StreamRowGroup::Request},
        {"Type", "Text", StreamRowGroup::General},
        {"Offset", "1.500", StreamRowGroup::General},
        {"Bytes", "8", StreamRowGroup::Request},
        {"Opcode", "Text (1)", StreamRowGroup::General},
    };
    const std::vector<StreamDetailRow> sentShown = ShownRows(sent);
    ASSERT_EQ(sentShown.size(), sentRows.size());
    for (size_t i = 0; i < sentRows.size(); ++i) {
        EXPECT_EQ(sentShown[i].Name, std::get<0>(sentRows[i])) << i;
        EXPECT_EQ(sentShown[i].Value, std::get<1>(sentRows[i])) << i;
        EXPECT_EQ(sentShown[i].Group, std::get<2>(sentRows[i])) << i;
    }

    EXPECT_TRUE(received.OffsetText.empty());
    EXPECT_EQ(received.PreviewText, kPayloadStateBinary);
    EXPECT_EQ(ShownPrettyText(received), kPayloadStateBinary);
    const std::vector<StreamDetailRow> receivedShown = ShownRows(received);
    // Direction, Type, Bytes and Opcode; no Offset row at time 0.
    ASSERT_EQ(receivedShown.size(), 4u);
    EXPECT_EQ(receivedShown[0].Value, "Recv");
    EXPECT_EQ(receivedShown[0].Group, StreamRowGroup::Response);
    EXPECT_EQ(receivedShown[2].Name, "Bytes");
    EXPECT_EQ(receivedShown[2].Group, StreamRowGroup::Response);
    EXPECT_EQ(receivedShown[3].Value, "Binary (2)");
}

// A view, unchanged in everything a refresh may change.
void ExpectSameView(const StreamView& a, const StreamView& b, const char* name) {
    // The block counts and the head are checked apart from StreamViewsEqual.
    EXPECT_TRUE(StreamViewsEqual(a, b)) << name;
    EXPECT_EQ(a.RequestBlockCount, b.RequestBlockCount) << name;
    EXPECT_EQ(a.ResponseBlockCount, b.ResponseBlockCount) << name;
    EXPECT_EQ(a.ResponseHead, b.ResponseHead) << name;
}

TEST(WebSocketStreamTest, BuildWithoutTransactionOrFrames) {
    // Even without a transaction the view has its protocol and zero counts.
    const StreamView none = BuildWebSocketStreamView(nullptr);
    EXPECT_EQ(none.Protocol, "WebSocket");
    EXPECT_TRUE(none.Items.empty());
    EXPECT_EQ(none.RequestBlockCount, 0);
    EXPECT_EQ(none.ResponseBlockCount, 0);

    HttpTransaction t;
    t.Response.Header = kHead;
    AddChunk(t.Request, 1, 10);
    AddChunk(t.Response, 2, 20);
    AddChunk(t.Response, 3, 30);
    // Chunks alone give no items, but the counts and the head are still recorded.
    const StreamView empty = BuildWebSocketStreamView(&t);
    EXPECT_EQ(empty.Protocol, "WebSocket");
    EXPECT_TRUE(empty.Items.empty());
    EXPECT_EQ(empty.RequestBlockCount, 1);
    EXPECT_EQ(empty.ResponseBlockCount, 2);
    EXPECT_EQ(empty.ResponseHead, kHead);
}

// The base view has request frame (1100, 1) and, after a response chunk, response frame (1200, 2):
// 2 items, counts 1 and 2. An append needs every new frame to sort after the last item: a late
// earlier frame, a full tie, or a sent frame tying a received last one forces a rebuild. New
// chunks alone report Unchanged but still advance the counts. New frames are sorted among
// themselves before they are appended.
TEST(WebSocketStreamTest, Updates) {
    using Change = std::function<void(HttpTransaction&, StreamView&)>;
    const struct {
        const char* name;
        Change change;
        bool withTransaction;
        StreamUpdate result;
        // After an append: the new items as (side, block index), and the counts.
        std::vector<std::pair<bool, uint32_t>> appended;
        int requestBlocks, responseBlocks;
    } cases[] = {
        {"no transaction", [](HttpTransaction&, StreamView&) {}, false, StreamUpdate::Rebuild, {}, 0, 0},
        {"a view of another protocol", [](HttpTransaction&, StreamView& v) { v.Protocol = "SSE"; }, true,
         StreamUpdate::Rebuild, {}, 0, 0},
        {"nothing new", [](HttpTransaction&, StreamView&) {}, true, StreamUpdate::Unchanged, {}, 1, 2},
        {"frames on one side",
         [](HttpTransaction& t, StreamView&) {
             AddFrame(t.Response, {1400, 6});
             AddFrame(t.Response, {1300, 5});
         },
         true, StreamUpdate::Appended, {{false, 3}, {false, 2}}, 1, 4},
        {"frames on both sides",
         [](HttpTransaction& t, StreamView&) {
             AddFrame(t.Response, {1300, 5});
             AddChunk(t.Request, 7, 1250);
             AddFrame(t.Request, {1300, 5});
         },
         true, StreamUpdate::Appended, {{true, 2}, {false, 2}}, 3, 3},
        {"a received frame after a sent one equal in time and packet id",
         [](HttpTransaction& t, StreamView& v) {
             AddFrame(t.Request, {1300, 5});
             ASSERT_EQ(UpdateWebSocketStreamView(&t, v), StreamUpdate::Appended);
             AddFrame(t.Response, {1300, 5});
         },
         true, StreamUpdate::Appended, {{false, 2}}, 2, 3},
        {"new blocks that are no frames",
         [](HttpTransaction& t, StreamView&) {
             AddChunk(t.Request, 8, 1500);
             AddChunk(t.Response, 9, 1500);
         },
         true, StreamUpdate::Unchanged, {}, 2, 3},
        {"a changed response head",
         [](HttpTransaction& t, StreamView&) {
             t.Response.Header += "X: 1\r\n";
             AddFrame(t.Response, {1400, 6});
         },
         true, StreamUpdate::Rebuild, {}, 0, 0},
        {"a part that shrank",
         [](HttpTransaction& t, StreamView&) {
             t.Response.Blocks.pop_back();
             AddFrame(t.Request, {1400, 6});
         },
         true, StreamUpdate::Rebuild, {}, 0, 0},
        {"a late earlier frame",
         [](HttpTransaction& t, StreamView&) {
             AddFrame(t.Response, {1400, 6});
             AddFrame(t.Request, {1150, 7});
         },
         true, StreamUpdate::Rebuild, {}, 0, 0},
        {"a frame equal to the last in all three keys",
         [](HttpTransaction& t, StreamView&) { AddFrame(t.Response, {1200, 2}); }, true, StreamUpdate::Rebuild, {},
         0, 0},
        {"a sent frame equal in time and packet id to the last, received one",
         [](HttpTransaction& t, StreamView&) { AddFrame(t.Request, {1200, 2}); }, true, StreamUpdate::Rebuild, {},
         0, 0},
    };
    for (const auto& c : cases) {
        HttpTransaction t;
        t.Response.Header = kHead;
        t.Timings.sendStart = 1000;
        AddFrame(t.Request, {1100, 1});
        AddChunk(t.Response, 3, 1000);
        AddFrame(t.Response, {1200, 2});
        StreamView view = BuildWebSocketStreamView(&t);
        ASSERT_EQ(view.Items.size(), 2u);
        c.change(t, view);
        // Existing items are never rebuilt: a decoded first item keeps what
        // it has.
        auto details = std::make_shared<StreamDisplayItemDetails>();
        // Marks the first item, to show that no update rebuilds items that already exist.
        view.Items[0].Details = details;
        view.Items[0].PreviewText = "kept";
        // A copy, to compare against when the update refuses to change anything.
        const StreamView before = view;

        EXPECT_EQ(UpdateWebSocketStreamView(c.withTransaction ? &t : nullptr, view), c.result) << c.name;
        EXPECT_EQ(view.Items[0].Details, details) << c.name;
        EXPECT_EQ(view.Items[0].PreviewText, "kept") << c.name;
        if (c.result != StreamUpdate::Appended) {
            // A rebuild request leaves the view as it was, counts and head included.
            if (c.result == StreamUpdate::Rebuild) ExpectSameView(view, before, c.name);
            if (c.result == StreamUpdate::Unchanged) {
                EXPECT_TRUE(StreamViewsEqual(view, before)) << c.name;
                EXPECT_EQ(view.RequestBlockCount, c.requestBlocks) << c.name;
                EXPECT_EQ(view.ResponseBlockCount, c.responseBlocks) << c.name;
            }
            continue;
        }
        ASSERT_EQ(view.Items.size(), before.Items.size() + c.appended.size()) << c.name;
        for (size_t i = 0; i < c.appended.size(); ++i) {
            const StreamDisplayItem& item = view.Items[before.Items.size() + i];
            EXPECT_EQ(item.Number, static_cast<int>(before.Items.size() + i) + 1) << c.name;
            EXPECT_EQ(item.IsSent, c.appended[i].first) << c.name << " " << i;
            EXPECT_EQ(item.BlockIndex, c.appended[i].second) << c.name << " " << i;
            EXPECT_FALSE(item.DetailsReady) << c.name;
        }
        EXPECT_EQ(view.RequestBlockCount, c.requestBlocks) << c.name;
        EXPECT_EQ(view.ResponseBlockCount, c.responseBlocks) << c.name;
        // The appended view takes the new head and counts, and must equal a fresh build.
        EXPECT_EQ(view.ResponseHead, t.Response.Header) << c.name;
        // The extended view is the view a rebuild makes.
        EXPECT_TRUE(StreamViewsEqual(view, BuildWebSocketStreamView(&t))) << c.name;
    }
}

}  // namespace
