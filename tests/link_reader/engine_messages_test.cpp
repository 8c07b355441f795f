/*
 * Tests that each engine record builder and ReadRecord agree byte for byte, and that reading
 * survives damaged input. SampleMaker makes records, MakeCase turns each one into a CodecCase: the
 * built bytes, the expected and default fields (from FieldsOf) and a reader closure. The tests
 * compare field wire bytes rather than typed values, so one loop covers every record type. The
 * later tests rewrite length words at known offsets to check how chunk and string lengths are
 * refused or tolerated.
 */
#include "link/engine_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/record_fields.h"

using namespace velmora::link;

using namespace readertest;

namespace {

// Only the first `length` bytes of `bytes` are visible to the reader, which is how the cut tests
// simulate a message that ends early.
MessageBuffer Over(const std::string& bytes, size_t length) {
    return MessageBuffer::Wrap({reinterpret_cast<const std::byte*>(bytes.data()), length});
}

// Copies the built message into a std::string so that it can be compared, sliced and edited with
// string operations.
std::string BytesOf(const MessageBuffer& message) {
    return std::string(reinterpret_cast<const char*>(message.Data()), static_cast<size_t>(message.Size()));
}

// One record type, built into a message, with what reading gives back.
struct CodecCase {
    std::string name;
    std::string message;
    Fields expected;  // of the record built
    Fields missing;   // of a record of that type left as constructed: what missing fields read as
    // Reads a message as the engine reader does (kind word first on the
    // transaction channel): the fields read and whether the record was kept.
    std::function<bool(MessageBuffer&, Fields&)> read;
};

// `kind` is set only for records sent on the transaction channel; notification and connection-info
// records carry no kind word.
template <class Record>
CodecCase MakeCase(std::string name, const Record& record, MessageBuffer (*build)(const Record&),
                   std::optional<TransactionMessageKind> kind) {
    // Prepends a 4-byte "Kind" field so that expected and parsed field lists line up index by
    // index with the bytes on the wire.
    auto withKind = [kind](Fields fields, uint32_t value) {
        if (kind) fields.insert(fields.begin(), Field{"Kind", U32(value)});
        return fields;
    };
    CodecCase c;
    c.name = std::move(name);
    c.message = BytesOf(build(record));
    c.expected = withKind(FieldsOf(record), kind ? static_cast<uint32_t>(*kind) : 0);
    // A default-constructed record gives the values that missing fields read as; its Kind is 0,
    // which is what an unread kind word yields.
    c.missing = withKind(FieldsOf(Record{}), 0);
    c.read = [kind, withKind](MessageBuffer& message, Fields& fields) {
        // The kind word is consumed before ReadRecord, so the record reader starts at the same
        // offset as it does on the transaction channel.
        const uint32_t value = kind ? ReadTransactionMessageKind(message) : 0;
        Record parsed;
        const bool kept = ReadRecord(message, parsed);
        fields = withKind(FieldsOf(parsed), value);
        return kept;
    };
    return c;
}

// Builds 33 cases: the eleven record types under each of three string styles, with seeds 1, 2 and
// 3 so that each style gets different sample values.
std::vector<CodecCase> AllCases() {
    std::vector<CodecCase> cases;
    const std::pair<StringStyle, const char*> styles[] = {
        {StringStyle::Empty, "empty strings"}, {StringStyle::Long, "long strings"}, {StringStyle::Mixed, "NUL and high bytes"}};
    uint32_t seed = 1;
    for (const auto& [style, label] : styles) {
        SampleMaker make(style, seed++);
        const std::string suffix = std::string(", ") + label;
        using K = TransactionMessageKind;
        cases.push_back(MakeCase("notification" + suffix, make.Notification(), BuildNotificationMessage, std::nullopt));
        cases.push_back(
            MakeCase("connection info" + suffix, make.ConnectionInfo(), BuildConnectionInfoMessage, std::nullopt));
        cases.push_back(
            MakeCase("request headers" + suffix, make.RequestHeaders(), BuildRequestHeadersMessage, K::RequestHeaders));
        cases.push_back(
            MakeCase("request content" + suffix, make.BodyChunk(), BuildRequestContentMessage, K::RequestContent));
        cases.push_back(MakeCase("response headers" + suffix, make.ResponseHeaders(), BuildResponseHeadersMessage,
                                 K::ResponseHeaders));
        cases.push_back(
            MakeCase("response content" + suffix, make.BodyChunk(), BuildResponseContentMessage, K::ResponseContent));
        cases.push_back(MakeCase("gRPC chunk" + suffix, make.GrpcChunk(), BuildGrpcMessageChunkMessage, K::GrpcMessage));
        cases.push_back(MakeCase("SSE chunk" + suffix, make.SseChunk(), BuildSseEventChunkMessage, K::SseEventChunk));
        cases.push_back(MakeCase("SSE summary" + suffix, make.SseSummary(), BuildSseSummaryMessage, K::SseSummary));
        cases.push_back(MakeCase("SSE final state" + suffix, make.SseFinalState(), BuildSseFinalStateMessage,
                                 K::SseFinalResponseState));
        cases.push_back(
            MakeCase("WebSocket chunk" + suffix, make.WebSocketChunk(), BuildWebSocketFrameChunkMessage, K::WebSocketFrame));
    }
    return cases;
}

TEST(EngineMessagesTest, EveryRecordIsWrittenInLayoutOrderAndReadBackFieldByField) {
    for (const CodecCase& c : AllCases()) {
        SCOPED_TRACE(c.name);
        std::string layout;
        // Concatenating the expected fields' wire bytes gives the exact layout, so any reordering,
        // padding or missing field in a builder fails here.
        for (const Field& f : c.expected) layout += f.wire;
        EXPECT_EQ(c.message, layout);

        MessageBuffer message = Over(c.message, c.message.size());
        Fields parsed;
        ASSERT_TRUE(c.read(message, parsed));
        // A Remaining of zero shows the reader consumed every byte, so no trailing field was
        // skipped or left unread.
        EXPECT_EQ(message.Remaining(), 0);
        ASSERT_EQ(parsed.size(), c.expected.size());
        for (size_t i = 0; i < parsed.size(); ++i) EXPECT_EQ(parsed[i].wire, c.expected[i].wire) << c.expected[i].name;
    }
}

// Cut after any byte, a message still reads: the fields wholly before the cut
// keep their values; at a field boundary every later field reads as missing;
// under 4 bytes nothing is read. The one refusal: a chunk whose length word
// arrived but whose data was cut.
TEST(EngineMessagesTest, AMessageCutAnywhereReadsWithTheMissingFieldsEmpty) {
    for (const CodecCase& c : AllCases()) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> ends;
        size_t end = 0;
        // ends[i] is the offset just past field i; for example, with a 4-byte kind word then a
        // 4-byte field, ends starts {4, 8, ...}.
        for (const Field& f : c.expected) ends.push_back(end += f.wire.size());
        const std::set<size_t> boundaries(ends.begin(), ends.end());

        for (size_t cut = 0; cut < c.message.size(); ++cut) {
            MessageBuffer message = Over(c.message, cut);
            Fields parsed;
            const bool kept = c.read(message, parsed);
            ASSERT_EQ(parsed.size(), c.expected.size());

            // Only the fields wholly before the cut are checked here; a field that straddles the
            // cut may read as anything except at a boundary.
            for (size_t i = 0; i < parsed.size() && ends[i] <= cut; ++i) {
                ASSERT_EQ(parsed[i].wire, c.expected[i].wire) << c.expected[i].name << " cut at " << cut;
            }
            const bool atBoundary = cut == 0 || boundaries.count(cut) > 0;
            // Below 4 bytes not even a leading word is complete, so every field must read as its
            // default even though the cut is mid-field.
            if (atBoundary || cut < 4) {
                for (size_t i = 0; i < parsed.size(); ++i) {
                    if (ends[i] > cut) {
                        ASSERT_EQ(parsed[i].wire, c.missing[i].wire) << c.expected[i].name << " cut at " << cut;
                    }
                }
            }
            if (atBoundary) {
                bool dataCut = false;
                for (size_t i = 0; i < parsed.size(); ++i) {
                    if (!c.expected[i].isChunkData || c.expected[i].wire.empty()) continue;
                    // The length word is the last "Length" or "ChunkLength" before the data.
                    size_t word = i;
                    while (word > 0 && c.expected[word].name != "Length" && c.expected[word].name != "ChunkLength") --word;
                    // Refusal is expected only when the cut falls at or after the end of the
                    // length word but before the end of the data; for example, length word ending
                    // at 92, data ending at 142: cut 92 gives dataCut, while cut 88 (before the
                    // word) does not.
                    dataCut = ends[word] <= cut && cut < ends[i];
                }
                EXPECT_EQ(kept, !dataCut) << "cut at " << cut;
            }
        }
    }
}

// Unlike chunk data, a string whose length word exceeds the bytes left does not refuse the record.
TEST(EngineMessagesTest, AStringLongerThanTheRestReadsEmptyAndTheNextFieldFollowsItsLengthWord) {
    NotificationRecord record{7, 2, 1, "abcd", 99};
    std::string bytes = BytesOf(BuildNotificationMessage(record));
    // Bytes 12 to 15 are Text's length word; 1000 is far more than the 8 bytes that follow it.
    bytes.replace(12, 4, U32(1000));  // Text's length word

    MessageBuffer message = Over(bytes, bytes.size());
    NotificationRecord parsed;
    EXPECT_TRUE(ReadRecord(message, parsed));
    EXPECT_EQ(parsed.TransactionId, 7u);
    EXPECT_EQ(parsed.Value, 1u);
    EXPECT_EQ(parsed.Text, "");
    // Text reads empty and the reader resumes right after its length word, so RuleId takes the
    // four text bytes as a little-endian word.
    EXPECT_EQ(parsed.RuleId, 0x64636261u);  // "abcd"
}

// Where a chunk's length word sits in each chunk-carrying message, after the kind word.
struct ChunkLayout {
    const char* name;
    std::string message;
    size_t lengthWordAt;   // offset of the length word
    size_t dataAt;         // offset of the data
};

// Each entry records where the length word and the data sit in a built message with 50 data bytes,
// so the next test can rewrite the length in place.
std::vector<ChunkLayout> ChunkLayouts() {
    SampleMaker make(StringStyle::Mixed);
    // head is the 4-byte kind word plus the 80 bytes that precede every chunk layout's own fields
    // here.
    const size_t head = 4 + 80;
    const GrpcMessageChunkRecord grpc = make.GrpcChunk(50);
    const SseEventChunkRecord sse = make.SseChunk(50);
    // Str gives the wire form of the Encoding string, whose size varies with the sample, so the
    // offset is computed rather than fixed.
    const size_t grpcLength = head + 5 * 4 + Str(grpc.Encoding).size() + 4;
    const size_t sseLength = head + 8 + Str(sse.EventId).size() + Str(sse.EventType).size() + 3 * 4;
    return {
        {"request content", BytesOf(BuildRequestContentMessage(make.BodyChunk(50))), head + 4, head + 8},
        {"response content", BytesOf(BuildResponseContentMessage(make.BodyChunk(50))), head + 4, head + 8},
        {"gRPC chunk", BytesOf(BuildGrpcMessageChunkMessage(grpc)), grpcLength, grpcLength + 8},
        {"SSE chunk", BytesOf(BuildSseEventChunkMessage(sse)), sseLength, sseLength + 8},
        {"WebSocket chunk", BytesOf(BuildWebSocketFrameChunkMessage(make.WebSocketChunk(50))), head + 9 * 4,
         head + 11 * 4},
    };
}

// Dispatches on the kind word to the matching chunk record type; any non-chunk kind fails the
// test.
bool ReadAnyKind(const std::string& bytes) {
    MessageBuffer message = Over(bytes, bytes.size());
    switch (static_cast<TransactionMessageKind>(ReadTransactionMessageKind(message))) {
        case TransactionMessageKind::RequestContent:
        case TransactionMessageKind::ResponseContent: {
            BodyChunkRecord r;
            return ReadRecord(message, r);
        }
        case TransactionMessageKind::GrpcMessage: {
            GrpcMessageChunkRecord r;
            return ReadRecord(message, r);
        }
        case TransactionMessageKind::SseEventChunk: {
            SseEventChunkRecord r;
            return ReadRecord(message, r);
        }
        case TransactionMessageKind::WebSocketFrame: {
            WebSocketFrameChunkRecord r;
            return ReadRecord(message, r);
        }
        default:
            ADD_FAILURE() << "not a chunk kind";
            return false;
    }
}

// The length is checked against the bytes left in the whole message, not only those before the
// next field.
TEST(EngineMessagesTest, AChunkLongerThanTheBytesLeftOrNegativeIsRefused) {
    for (const ChunkLayout& c : ChunkLayouts()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.message.substr(c.lengthWordAt, 4), U32(50));
        EXPECT_TRUE(ReadAnyKind(c.message));

        // bytesLeft counts everything from the data offset to the end, so a length equal to it is
        // the largest that can be accepted.
        const uint32_t bytesLeft = static_cast<uint32_t>(c.message.size() - c.dataAt);
        std::string longer = c.message;
        longer.replace(c.lengthWordAt, 4, U32(bytesLeft + 1));
        EXPECT_FALSE(ReadAnyKind(longer));
        // Accepted because the data exactly reaches the end; whatever trailing fields followed
        // become part of the data.
        std::string exact = c.message;  // every byte left taken as data
        exact.replace(c.lengthWordAt, 4, U32(bytesLeft));
        EXPECT_TRUE(ReadAnyKind(exact));

        if (std::string(c.name) != "SSE chunk") {  // (its own rule: next test)
            std::string negative = c.message;
            negative.replace(c.lengthWordAt, 4, U32(0x80000000u));
            EXPECT_FALSE(ReadAnyKind(negative));
        }
        // dataAt + 49 leaves the last of the 50 data bytes out, the smallest possible shortfall.
        EXPECT_FALSE(ReadAnyKind(c.message.substr(0, c.dataAt + 49)));  // cut inside the data
    }
}

// A gRPC chunk that is its message's whole payload is read as text for a
// receiver that names a body heap, as bytes otherwise; one held as text is
// written as its bytes. Lengths are checked alike either way.
TEST(EngineMessagesTest, AWholeGrpcPayloadIsReadAsTextForAReceiverWithABodyHeap) {
    // Passing a ChunkHeap is what makes the reader choose text for a whole payload; a null heap
    // selects bytes.
    static const ChunkHeap kHeap{[](uint32_t length) noexcept { return static_cast<uint8_t*>(malloc(length)); },
                                 [](uint8_t* bytes) noexcept { free(bytes); }};
    SampleMaker make(StringStyle::Mixed);
    GrpcMessageChunkRecord record = make.GrpcChunk(0);
    record.Payload = "whole payload";
    record.Offset = 0;
    // Offset 0 with Size equal to ChunkLength marks this chunk as the entire payload.
    record.Size = record.ChunkLength = static_cast<uint32_t>(record.Payload.size());
    const std::string bytes = BytesOf(BuildGrpcMessageChunkMessage(record));
    const auto read = [&](const std::string& from, const ChunkHeap* heap, GrpcMessageChunkRecord& parsed) {
        MessageBuffer message = Over(from, from.size());
        // The gRPC chunk's kind word reads as 4.
        EXPECT_EQ(ReadTransactionMessageKind(message), 4u);
        return ReadRecord(message, parsed, heap);
    };

    GrpcMessageChunkRecord asText, asBytes, partOfOne;
    ASSERT_TRUE(read(bytes, &kHeap, asText));
    EXPECT_EQ(asText.Payload, "whole payload");
    // When read as text, the payload goes only into Payload and no data buffer is allocated.
    EXPECT_EQ(asText.Data.Data, nullptr);
    ASSERT_TRUE(read(bytes, nullptr, asBytes));
    EXPECT_EQ(asBytes.Payload, "");
    EXPECT_EQ(Bytes(asBytes.Data), "whole payload");
    EXPECT_EQ(asBytes.Encoding, record.Encoding);
    // A chunk of a longer payload stays bytes.
    record.Size += 1;
    ASSERT_TRUE(read(BytesOf(BuildGrpcMessageChunkMessage(record)), &kHeap, partOfOne));
    EXPECT_EQ(partOfOne.Payload, "");
    EXPECT_EQ(Bytes(partOfOne.Data), "whole payload");
    // Cut inside the payload: refused as text too.
    GrpcMessageChunkRecord cut;
    // Dropping the last byte makes the data shorter than ChunkLength, and this is refused even on
    // the text path.
    EXPECT_FALSE(read(bytes.substr(0, bytes.size() - 1), &kHeap, cut));
}

// Over the limit the SSE reader keeps the record instead of refusing it, unlike the other chunk
// kinds.
TEST(EngineMessagesTest, AnSseChunkLongerThanTheLimitEndsTheRecordWithNoData) {
    SampleMaker make(StringStyle::Mixed);
    for (uint32_t length : {kMaxSseChunkLength, kMaxSseChunkLength + 1, 0x80000000u}) {
        SCOPED_TRACE(length);
        // For 0x80000000 only 10 real data bytes are built, since a sample of that size would not
        // fit in memory.
        SseEventChunkRecord record = make.SseChunk(length == 0x80000000u ? 10 : length);
        record.ChunkLength = length;
        const std::string bytes = BytesOf(BuildSseEventChunkMessage(record));

        MessageBuffer message = Over(bytes, bytes.size());
        ASSERT_EQ(ReadTransactionMessageKind(message), 5u);
        SseEventChunkRecord parsed;
        ASSERT_TRUE(ReadRecord(message, parsed));
        EXPECT_EQ(parsed.Number, record.Number);
        EXPECT_EQ(parsed.EventType, record.EventType);
        EXPECT_EQ(parsed.FinalChunk, record.FinalChunk);
        // Exactly at kMaxSseChunkLength the data and the fields after it are read normally.
        if (length == kMaxSseChunkLength) {
            EXPECT_EQ(parsed.ChunkLength, length);
            EXPECT_EQ(Bytes(parsed.Data), Bytes(record.Data));
            EXPECT_EQ(parsed.CapturedBytes, record.CapturedBytes);
        } else {
            // Above the limit, ChunkLength, Data and CapturedBytes all read as their defaults,
            // while the fields checked above still keep their values.
            EXPECT_EQ(parsed.ChunkLength, 0u);
            EXPECT_EQ(parsed.Data.Length, 0u);
            EXPECT_EQ(parsed.Data.Data, nullptr);
            EXPECT_EQ(parsed.CapturedBytes, 0);
        }
    }
}

}  // namespace
