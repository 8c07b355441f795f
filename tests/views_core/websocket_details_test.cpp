/*
 * Checks the detail data for one WebSocket frame. DecodeWebSocketMessage fills an item's shared
 * Details with payload texts (Pretty, Raw, Hex), a preferred tab and property rows, inflating
 * permessage-deflate frames through a decoder the transaction creates on first use. Each test adds
 * frames with the deflate fixture, builds a view, takes the item for one block and decodes it.
 * EffectivePayload, EffectiveRows and EffectivePreferredTab read what the item shows. The cache
 * tests check that details are kept in the decoder by side and block index, checked against the
 * packet id, shared between items, and freed with the transaction.
 */
#include "views/core/websocket_details.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "session/websocket_decoder.h"
#include "session_deflate/deflate_fixture.h"
#include "views/core/json_text.h"
#include "views/core/stream_text.h"
#include "views/core/websocket_stream.h"

using namespace velmora::ui;
using namespace deflate_test;

namespace {

// Compact JSON, so its formatted Pretty text differs from Raw.
const std::string kJson = "{\"id\":7,\"tags\":[\"a\",\"b\"]}";

// The item of the response frame at `blockIndex` in a fresh view.
StreamDisplayItem ItemOf(const HttpTransaction& t, uint32_t blockIndex, bool isSent = false) {
    // A fresh view on each call, so the item found has no details yet. A missing block fails the
    // test and returns an empty item.
    for (const StreamDisplayItem& item : BuildWebSocketStreamView(&t).Items) {
        if (item.BlockIndex == blockIndex && item.IsSent == isSent) return item;
    }
    ADD_FAILURE() << "no item for block " << blockIndex;
    return {};
}

const StreamDetailRow* FindRow(const std::vector<StreamDetailRow>& rows, std::string_view name) {
    for (const StreamDetailRow& row : rows) {
        if (row.Name == name) return &row;
    }
    return nullptr;
}

std::string RowValue(const std::vector<StreamDetailRow>& rows, std::string_view name) {
    const StreamDetailRow* row = FindRow(rows, name);
    // "(none)" stands for an absent row, so the tables can require that a row is missing.
    return row ? row->Value : "(none)";
}

std::string Formatted(const std::string& json) {
    // Fails at once if the fixture JSON itself does not format, rather than later as a confusing
    // mismatch.
    const JsonFormatResult result = TryFormatJson(json);
    EXPECT_TRUE(result.ok) << json;
    return result.text;
}

TEST(WebSocketDetailsTest, PayloadTextsOfEachKindOfFrame) {
    const std::string noText(kPayloadStateNoText);
    // Two close-code bytes then kJson as the reason. The case expects the reason unformatted with
    // IsJson false, so close reasons are not pretty-printed.
    const std::string closeReason = "\x03\xE8" + kJson;
    using Build = std::function<uint32_t(HttpTransaction&, DeflateSender&)>;
    const struct {
        const char* name;
        Build build;  // adds the frames, returns the block index of the one shown
        std::string pretty, raw, preview;
        bool prettyIsJson;
        DetailTab tab;
        std::string decodedRow, payloadTextRow, compressionRow;
    } cases[] = {
        {"uncompressed JSON text", [](HttpTransaction& t, DeflateSender&) { return AddFrame(t.Response, kJson, {}); },
         Formatted(kJson), kJson, std::string(MakePreviewText(kJson)), true, DetailTab::Pretty, "Yes", "Available",
         "(none)"},
        {"uncompressed text, not JSON",
         [](HttpTransaction& t, DeflateSender&) { return AddFrame(t.Response, "[1, 2", {}); }, "[1, 2", "[1, 2",
         "[1, 2", false, DetailTab::Pretty, "Yes", "Available", "(none)"},
        {"compressed text",
         [](HttpTransaction& t, DeflateSender& s) {
             // The shown frame follows another compressed message from the same sender, so the
             // earlier one has to be decoded on the way.
             AddCompressed(t.Response, s.Compress("first message"));
             return AddCompressed(t.Response, s.Compress(kJson));
         },
         Formatted(kJson), kJson, std::string(MakePreviewText(kJson)), true, DetailTab::Pretty, "Yes", "Available",
         "permessage-deflate"},
        {"compressed text the decoder cannot inflate",
         [](HttpTransaction& t, DeflateSender&) { return AddCompressed(t.Response, "\xFF\xFF\xFF\xFF"); },
         std::string(kNoteDecodingFailed), noText, "", false, DetailTab::Hex, "No",
         std::string(kNoteDecodingFailed), "permessage-deflate"},
        {"binary",
         [](HttpTransaction& t, DeflateSender&) {
             // Binary has no text: Pretty and Raw are empty, Hex is preferred, and the payload row
             // reads kPayloadStateBinary.
             return AddFrame(t.Response, "\x01\x02\x03", {kWebSocketBinaryOpCode, true, false, false});
         },
         "", "", "", false, DetailTab::Hex, "No", std::string(kPayloadStateBinary), "(none)"},
        {"close with code and a JSON reason",
         [closeReason](HttpTransaction& t, DeflateSender&) {
             return AddFrame(t.Response, closeReason, {kWebSocketCloseOpCode, true, false, false});
         },
         kJson, kJson, std::string(MakePreviewText(kJson)), false, DetailTab::Pretty, "Yes", "Available", "(none)"},
        {"close with only its code",
         [](HttpTransaction& t, DeflateSender&) {
             // Only a code and no reason: every text reads kPayloadStateNoText.
             return AddFrame(t.Response, "\x03\xE9", {kWebSocketCloseOpCode, true, false, false});
         },
         noText, noText, "", false, DetailTab::Hex, "No", noText, "(none)"},
        {"ping", [](HttpTransaction& t, DeflateSender&) {
             // A ping gets neither a Decoded row nor a Payload text row.
             return AddFrame(t.Response, "beat", {kWebSocketPingOpCode, true, false, false});
         },
         "", "", "", false, DetailTab::Hex, "No", "(none)", "(none)"},
        {"uncompressed continuation",
         [](HttpTransaction& t, DeflateSender&) {
             // An uncompressed continuation shows only its own bytes, "lo", not the joined
             // "Hello".
             AddFrame(t.Response, "Hel", {kWebSocketTextOpCode, false, false, false});
             return AddFrame(t.Response, "lo", {kWebSocketContinuationOpCode, true, false, false});
         },
         "lo", "lo", "lo", false, DetailTab::Pretty, "Yes", "Available", "(none)"},
        {"first fragment of a compressed message",
         [](HttpTransaction& t, DeflateSender& s) {
             const std::string deflated = s.Compress(kJson);
             // The first five deflated bytes alone cannot be inflated, so the result is
             // kNoteFragmentIncomplete and Hex is preferred. The first frame is the one returned.
             const uint32_t first = AddFrame(t.Response, deflated.substr(0, 5), {kWebSocketTextOpCode, false, true});
             AddFrame(t.Response, deflated.substr(5), {kWebSocketContinuationOpCode, true, false});
             return first;
         },
         std::string(kNoteFragmentIncomplete), noText, "", false, DetailTab::Hex, "No",
         std::string(kNoteFragmentIncomplete), "permessage-deflate"},
        {"compressed continuation ending the message",
         [](HttpTransaction& t, DeflateSender& s) {
             const std::string deflated = s.Compress(kJson);
             AddFrame(t.Response, deflated.substr(0, 5), {kWebSocketTextOpCode, false, true});
             // The final fragment of a compressed message shows the whole inflated JSON, unlike
             // the uncompressed continuation above.
             return AddFrame(t.Response, deflated.substr(5), {kWebSocketContinuationOpCode, true, false});
         },
         Formatted(kJson), kJson, std::string(MakePreviewText(kJson)), true, DetailTab::Pretty, "Yes", "Available",
         "permessage-deflate"},
        {"empty text frame", [](HttpTransaction& t, DeflateSender&) { return AddFrame(t.Response, "", {}); },
         std::string(kPayloadStateNone), "", "", false, DetailTab::Pretty, "No",
         std::string(kPayloadStateNone), "(none)"},
    };
    for (const auto& c : cases) {
        HttpTransaction t;
        // Every case has the same deflate head, so only the frames differ.
        t.Response.Header = DeflateHead();
        DeflateSender sender;
        const uint32_t index = c.build(t, sender);
        StreamDisplayItem item = ItemOf(t, index);
        ASSERT_TRUE(DecodeWebSocketMessage(&t, item)) << c.name;
        ASSERT_TRUE(item.DetailsReady) << c.name;
        ASSERT_NE(item.Details, nullptr) << c.name;

        // The payload texts may live in the shared Details rather than in the item;
        // EffectivePayload reads the one in use.
        const StreamPayloadText& payload = EffectivePayload(item);
        EXPECT_EQ(payload.Pretty, c.pretty) << c.name;
        EXPECT_EQ(payload.Raw, c.raw) << c.name;
        EXPECT_EQ(payload.IsJson, c.prettyIsJson) << c.name;
        const ContentBlock& block = t.Response.Blocks[index];
        // Hex is the block's own dump, or kNoDataText when the frame has no bytes.
        EXPECT_EQ(payload.Hex, block.Length ? block.HexDump(true) : std::string(kNoDataText)) << c.name;
        EXPECT_EQ(EffectivePreferredTab(item), c.tab) << c.name;
        // The preferred tab and the preview are copied into the item as well as kept in the
        // details.
        EXPECT_EQ(item.PreferredTab, c.tab) << c.name;
        EXPECT_EQ(item.PreviewText, c.preview) << c.name;
        EXPECT_EQ(item.Details->PreviewText, c.preview) << c.name;
        // The row counts must agree whichever copy is read.
        EXPECT_EQ(item.Rows.size(), item.Details->Rows.size()) << c.name;

        const std::vector<StreamDetailRow>& rows = EffectiveRows(item);
        EXPECT_EQ(RowValue(rows, kDecodedRowCaption), c.decodedRow) << c.name;
        EXPECT_EQ(RowValue(rows, kPayloadTextRowCaption), c.payloadTextRow) << c.name;
        EXPECT_EQ(RowValue(rows, kCompressionRowCaption), c.compressionRow) << c.name;
    }
}

using Rows = std::vector<std::tuple<std::string, std::string, StreamRowGroup>>;

void ExpectRows(const std::vector<StreamDetailRow>& rows, const Rows& expected, const char* name) {
    ASSERT_EQ(rows.size(), expected.size()) << name;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Name, std::get<0>(expected[i])) << name << " " << i;
        EXPECT_EQ(rows[i].Value, std::get<1>(expected[i])) << name << " " << i;
        EXPECT_EQ(rows[i].Group, std::get<2>(expected[i])) << name << " " << i;
    }
}

// The sent frame is at 1250 with sendStart 1000: 250 shows as "0.250". Rows about one side fall in
// its group; Type, Offset, Opcode, Final and Fragment are General.
TEST(WebSocketDetailsTest, RowsInOrderWithTheirGroups) {
    constexpr auto general = StreamRowGroup::General;
    constexpr auto sent = StreamRowGroup::Request;
    constexpr auto received = StreamRowGroup::Response;
    HttpTransaction t;
    t.Response.Header = DeflateHead();
    t.Timings.sendStart = 1000;
    DeflateSender client;
    const std::string deflated = client.Compress("hi");
    // The flags after the opcode are final, compressed, masked and decoded-by-engine, as the rows
    // expected below show.
    ASSERT_GE(t.Request.AppendWebSocketFrame(5, kWebSocketTextOpCode, 1, 1, 1, 0, deflated.data(),
                                             static_cast<uint32_t>(deflated.size()), 1250, 0),
              0);
    // The bytes 0x0F 0xA1 read as the big-endian code 4001. Bytes is 11: 2 code bytes plus the
    // 9-byte reason.
    const std::string close = "\x0F\xA1{\"bye\":1}";
    ASSERT_GE(t.Response.AppendWebSocketFrame(6, kWebSocketCloseOpCode, 1, 0, 0, 0, close.data(),
                                              static_cast<uint32_t>(close.size()), 0, 0),
              0);

    StreamDisplayItem text = ItemOf(t, 0, true);
    ASSERT_TRUE(DecodeWebSocketMessage(&t, text));
    ExpectRows(text.Details->Rows,
               {{"Direction", "Sent", sent},
                {"Type", "Text", general},
                {"Offset", "0.250", general},
                {"Bytes", std::to_string(deflated.size()), sent},
                {"Opcode", "Text (1)", general},
                {"Final", "Yes", general},
                {"Masked", "Yes", sent},
                {"Compressed", "Yes", sent},
                {"Decoded by engine", "No", sent},
                {"Compression", "permessage-deflate", sent},
                {"Fragment", "No", general},
                {"Decoded", "Yes", sent},
                {"Payload text", "Available", sent}},
               "compressed text");
    // Raw is the inflated "hi", while the Bytes row counts the deflated size.
    EXPECT_EQ(text.Details->Payload.Raw, "hi");

    StreamDisplayItem closing = ItemOf(t, 0, false);
    ASSERT_TRUE(DecodeWebSocketMessage(&t, closing));
    // At time 0 the close frame gets no Offset row, and being uncompressed it gets no Compression
    // row. Close code and reason come last.
    ExpectRows(closing.Details->Rows,
               {{"Direction", "Recv", received},
                {"Type", "Close", general},
                {"Bytes", "11", received},
                {"Opcode", "Close (8)", general},
                {"Final", "Yes", general},
                {"Masked", "No", received},
                {"Compressed", "No", received},
                {"Decoded by engine", "No", received},
                {"Fragment", "No", general},
                {"Decoded", "Yes", received},
                {"Payload text", "Available", received},
                {"Close code", "4001", received},
                {"Close reason", "{\"bye\":1}", received}},
               "close");
}

// A dump row covers 16 bytes in 68 characters. 961*16+15 bytes make 962 rows, under the limit; 963
// full rows go over it, and 4 MiB goes far over.
TEST(WebSocketDetailsTest, HexDumpIsCutWithTheNote) {
    const struct {
        const char* name;
        size_t bytes;
        bool cut;
    } cases[] = {
        {"dump just under the limit", 961 * 16 + 15, false},  // 962 rows of 68 characters
        {"dump over the limit", 963 * 16, true},
        {"large frame", 4 << 20, true},
    };
    for (const auto& c : cases) {
        HttpTransaction t;
        std::string payload(c.bytes, '\0');
        // Multiplying by 7 gives varied bytes rather than a run of zeros.
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
        AddFrame(t.Response, payload, {kWebSocketBinaryOpCode, true, false, false});
        const std::string whole = t.Response.Blocks[0].HexDump(true);
        const WebSocketPayloadTexts texts = BuildWebSocketPayloadTexts(t.Response.Blocks[0], {});
        // Guards that each case really lands on the intended side of kWebSocketHexTextLimit.
        ASSERT_EQ(whole.size() > kWebSocketHexTextLimit, c.cut) << c.name;
        // A cut dump keeps the first kWebSocketHexTextLimit characters, then a blank line and
        // kDumpTooLargeNote.
        const std::string expected =
            c.cut ? whole.substr(0, kWebSocketHexTextLimit) + "\r\n\r\n" + std::string(kDumpTooLargeNote) : whole;
        EXPECT_EQ(texts.Hex, expected) << c.name;
    }
}

// Three compressed received frames from one sender, each built with WordText(2000, i). Work
// reports how many inflate calls the decoder has made, 0 before the decoder exists, so a cache hit
// shows as an unchanged count.
class WebSocketDetailsCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        t = std::make_unique<HttpTransaction>();
        t->Response.Header = DeflateHead();
        for (int i = 0; i < 3; ++i) AddCompressed(t->Response, server.Compress(WordText(2000, i)));
    }
    uint64_t Work() const {
        return t->WebSocketDecoder() ? t->WebSocketDecoder()->ServerInflater.InflateCalls : 0;
    }
    std::unique_ptr<HttpTransaction> t;
    DeflateSender server;
};

TEST_F(WebSocketDetailsCacheTest, AFrameIsDecodedOnceAndItsDetailsAreShared) {
    StreamDisplayItem first = ItemOf(*t, 1);
    // An undecoded copy, kept to select the same frame again later.
    const StreamDisplayItem again = first;
    // The decoder is made only on the first decode.
    EXPECT_EQ(t->WebSocketDecoder(), nullptr);
    ASSERT_TRUE(DecodeWebSocketMessage(t.get(), first));
    ASSERT_NE(t->WebSocketDecoder(), nullptr);
    const uint64_t work = Work();
    EXPECT_GT(work, 0u);
    EXPECT_EQ(first.Details->Payload.Raw, WordText(2000, 1));
    // CacheEntry(false, 1) is the received side, block 1. It must hold the very same details
    // pointer and the packet id.
    const WebSocketCacheEntry* entry = t->WebSocketDecoder()->CacheEntry(false, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Details, first.Details);
    EXPECT_EQ(entry->PacketId, first.PacketId);

    // A decoded item is left alone.
    EXPECT_FALSE(DecodeWebSocketMessage(t.get(), first));

    // The same frame selected again, and in a rebuilt view: the cached details.
    StreamDisplayItem second = again;
    // A copy that was never decoded still gets the cached details; the unchanged Work below shows
    // no inflating.
    ASSERT_TRUE(DecodeWebSocketMessage(t.get(), second));
    StreamDisplayItem rebuilt = ItemOf(*t, 1);
    ASSERT_TRUE(DecodeWebSocketMessage(t.get(), rebuilt));
    EXPECT_EQ(Work(), work);
    EXPECT_EQ(second.Details, entry->Details);
    EXPECT_EQ(rebuilt.Details, entry->Details);
    EXPECT_EQ(rebuilt.PreviewText, first.PreviewText);
    // The payload texts stay in the shared details.
    EXPECT_TRUE(rebuilt.Payload.Pretty.empty() && rebuilt.Payload.Raw.empty());
    // The item has no payload of its own; EffectivePayload points into the cached details.
    EXPECT_EQ(&EffectivePayload(rebuilt), &entry->Details->Payload);

    // An earlier frame was decoded on the way: its result is cached, the
    // details are made once it is selected.
    StreamDisplayItem earlier = ItemOf(*t, 0);
    // No new inflate calls: frame 0's result was already cached while frame 1 was decoded.
    ASSERT_TRUE(DecodeWebSocketMessage(t.get(), earlier));
    EXPECT_EQ(Work(), work);
    EXPECT_EQ(earlier.Details->Payload.Raw, WordText(2000, 0));
}

// Cache entries are looked up by side and index, but a different packet id at that index is
// decoded again and replaces the entry.
TEST_F(WebSocketDetailsCacheTest, AnotherPacketIdAtTheSameIndexDecodesAgain) {
    StreamDisplayItem item = ItemOf(*t, 0);
    ASSERT_TRUE(DecodeWebSocketMessage(t.get(), item));
    const uint64_t work = Work();

    // The connection's frames are replaced under a new head.
    t->Response.ClearBlocks();
    t->Response.Header = DeflateHead("; server_no_context_takeover");
    DeflateSender fresh(15, false);
    const std::string deflated = fresh.Compress("replaced");
    // The result is the new block's index, 0 after ClearBlocks.
    ASSERT_EQ(t->Response.AppendWebSocketFrame(4242, kWebSocketTextOpCode, 1, 1, 0, 0, deflated.data(),
                                               static_cast<uint32_t>(deflated.size()), 0, 0),
              0);
    StreamDisplayItem other = ItemOf(*t, 0);
    ASSERT_EQ(other.PacketId, 4242);
    ASSERT_TRUE(DecodeWebSocketMessage(t.get(), other));
    // The replaced frame is inflated, not served from the old entry.
    EXPECT_GT(Work(), work);
    EXPECT_NE(other.Details, item.Details);
    EXPECT_EQ(other.Details->Payload.Raw, "replaced");
    EXPECT_EQ(t->WebSocketDecoder()->CacheEntry(false, 0)->Details, other.Details);
}

// A failed decode leaves the item unmarked, so it can succeed later once the frame exists.
TEST_F(WebSocketDetailsCacheTest, AFrameThatCannotBeFoundStaysUndecodedAndIsTriedAgain) {
    StreamDisplayItem item = ItemOf(*t, 2);
    StreamDisplayItem wrongPacket = item;
    wrongPacket.PacketId += 1;
    EXPECT_FALSE(DecodeWebSocketMessage(t.get(), wrongPacket));
    EXPECT_FALSE(wrongPacket.DetailsReady);
    EXPECT_EQ(wrongPacket.Details, nullptr);

    ContentBlock kept;
    // The block is copied before pop_back removes it, so it can be put back at index 2.
    ASSERT_TRUE(kept.CopyFrom(t->Response.Blocks[2]));
    t->Response.Blocks.pop_back();
    const std::string before(item.PreviewText);
    EXPECT_FALSE(DecodeWebSocketMessage(t.get(), item));
    EXPECT_FALSE(item.DetailsReady);
    EXPECT_EQ(item.Details, nullptr);
    // The preview survives the failed attempt.
    EXPECT_EQ(item.PreviewText, before);

    ASSERT_EQ(t->Response.AppendBlock(kept), 2);
    ASSERT_TRUE(DecodeWebSocketMessage(t.get(), item));
    EXPECT_EQ(item.Details->Payload.Raw, WordText(2000, 2));
    // A null transaction also fails rather than touching the item.
    EXPECT_FALSE(DecodeWebSocketMessage(nullptr, wrongPacket));
}

// The details are shared between the view's item and the decoder cache. The weak pointer shows
// they live on after the view and end when the transaction is reset.
TEST_F(WebSocketDetailsCacheTest, DetailsOutliveTheViewAndDieWithTheTransaction) {
    std::weak_ptr<StreamDisplayItemDetails> watch;
    {
        StreamView view = BuildWebSocketStreamView(t.get());
        ASSERT_EQ(view.Items.size(), 3u);
        ASSERT_TRUE(DecodeWebSocketMessage(t.get(), view.Items[2]));
        watch = view.Items[2].Details;
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->Payload.Raw, WordText(2000, 2));
    t.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
