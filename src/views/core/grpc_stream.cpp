/*
 * Builds the stream view of a gRPC call and the rows that summarize it. BuildView flattens the
 * request and response records into one index space, with requests first. It hands
 * KeepOrBuildItems two functions: one computes each message's StreamItemSource, the other builds
 * its display item, so that items taken from a view already on display can be checked against
 * freshly computed sources. Values that stay the same across one side's messages are computed once
 * per side as SideInputs. FormatGrpcPayload chooses each item's preview, payload texts and tab.
 * BuildGrpcCallSummary combines ids, message counts, metadata through AddMetadataRows, and the
 * status from GetGrpcStatusCode.
 */
#include "views/core/grpc_stream.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/white_space.h"
#include "session/transaction_texts.h"
#include "views/core/json_text.h"
#include "views/core/stream_reuse.h"
#include "views/core/stream_text.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// Both keys include their colon. They are matched without regard to case, at the start of a
// metadata line or, for the status, anywhere in the trailers.
constexpr std::string_view kStatusKey = "grpc-status:";
constexpr std::string_view kMessageKey = "grpc-message:";
constexpr std::string_view kEngineHeaderPrefix = "x-exhdr-";
constexpr std::string_view kUnnamedMetadataPrefix = "Metadata ";
constexpr std::string_view kDeclaredTrailersCaption = "Declared Trailers";

// The engine's names for the request's pseudo-headers, and how they show.
struct PseudoHeaderName {
    std::string_view EngineName;
    std::string_view Shown;
};
// ShownMetadataName checks these before the general prefix, so they are not hidden in the request
// group.
constexpr PseudoHeaderName kPseudoHeaderNames[] = {
    {"x-exhdr-method", ":method"},
    {"x-exhdr-authority", ":authority"},
    {"x-exhdr-path", ":path"},
};

// Flags of a message's source.
constexpr uint32_t kGrpcSourceBuilt = 1;
// Every flag feeds StreamItemSource, so a change in any of them makes the source differ from that
// of the item on display.
constexpr uint32_t kGrpcSourceResponse = 2;
constexpr uint32_t kGrpcSourceCompressed = 4;
constexpr uint32_t kGrpcSourceParsed = 8;
// BuildItem uses this to decide whether to add the per-message encoding row, so it has to be part
// of the source.
constexpr uint32_t kGrpcSourceSideHasMetadata = 16;

// What differs between the request and the response side.
struct GrpcSide {
    bool IsResponse;
    std::string_view Type;
    std::string_view Category;
    std::string_view DirectionCaption;
    StreamDirection Direction;
};

constexpr GrpcSide kRequestSide{false, kGrpcRequestType, kGrpcRequestCategory, kSentCaption, StreamDirection::Sent};
constexpr GrpcSide kResponseSide{true, kGrpcResponseType, kGrpcResponseCategory, kReceivedCaption,
                                 StreamDirection::Received};

// This is the side's send or receive start time, and 0 without a transaction. Every message of a
// side gets this same time.
int64_t SideStart(const HttpTransaction* transaction, const GrpcSide& side) {
    if (transaction == nullptr) return 0;
    return side.IsResponse ? transaction->Timings.recvStart : transaction->Timings.sendStart;
}

bool SideHasMetadata(const HttpTransaction* transaction, const GrpcSide& side) {
    return side.IsResponse ? HasResponseMetadata(transaction) : HasRequestMetadata(transaction);
}

// What does not change from message to message of one side.
struct SideInputs {
    int64_t Start = 0;
    int64_t OffsetBase = 0;
    bool HasMetadata = false;
};

SideInputs InputsOf(const HttpTransaction* transaction, const GrpcSide& side) {
    return SideInputs{SideStart(transaction, side), StreamOffsetBase(transaction), SideHasMetadata(transaction, side)};
}

// The hash covers the payload bytes and the encoding. Length is the number of payload bytes
// captured, while Size is the message's own size field.
StreamItemSource GrpcMessageSource(const GrpcMessageRecord& message, const GrpcSide& side, const SideInputs& inputs) {
    StreamBytesHash hash;
    hash.Add(message.Payload);
    hash.Add(message.Encoding);
    StreamItemSource source;
    source.BytesHash = hash.Value();
    source.Length = message.Payload.size();
    source.Time = inputs.Start;
    source.OffsetBase = inputs.OffsetBase;
    source.Number = message.Number;
    source.Size = message.Size;
    // A compressed response message that parsed, on a side with metadata, gets 1|2|4|8|16 = 31.
    source.Flags = kGrpcSourceBuilt | (side.IsResponse ? kGrpcSourceResponse : 0) |
                   (message.Compressed ? kGrpcSourceCompressed : 0) | (message.ParseSucceeded ? kGrpcSourceParsed : 0) |
                   (inputs.HasMetadata ? kGrpcSourceSideHasMetadata : 0);
    return source;
}

std::string Bracketed(std::string_view word, uint32_t size) {
    std::string text = "(";
    text += word;
    text += ' ';
    text += FormatByteSize(size);
    text += ')';
    return text;
}

// A zero byte, or a control character that is not white space, among the
// first kGrpcBinaryTestBytes bytes.
bool LooksBinary(std::string_view payload) {
    // Only the first kGrpcBinaryTestBytes bytes are examined, so a zero byte further in does not
    // make the payload count as binary.
    const std::string_view tested = payload.substr(0, kGrpcBinaryTestBytes);
    return std::any_of(tested.begin(), tested.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        const bool control = b < 0x20 || b == 0x7F;
        // Control characters found in kCWhiteSpace are allowed, but a zero byte counts as binary
        // in every case.
        return b == 0 || (control && kCWhiteSpace.find(c) == std::string_view::npos);
    });
}

StreamDisplayItem BuildItem(const GrpcMessageRecord& message, int number, const GrpcSide& side,
                            const HttpTransaction* transaction, const SideInputs& inputs,
                            const StreamItemSource& source) {
    StreamDisplayItem item;
    item.Number = number;
    item.CategoryText = side.Category;
    item.DirectionCaption = side.DirectionCaption;
    item.Direction = side.Direction;
    item.TypeText = side.Type;
    item.BytesText = std::to_string(message.Size);
    item.OffsetText = FormatStreamOffset(transaction, inputs.Start);
    item.Source = source;
    FormatGrpcPayload(item, message);

    const StreamRowGroup group = RowGroupOfDirection(side.Direction);
    // Seven is the most rows this builds: direction, type, offset, bytes, compressed, encoding and
    // message index.
    item.Rows.reserve(7);
    item.Rows.push_back(MakeStreamDetailRow(kDirectionRowCaption, item.DirectionCaption, group));
    item.Rows.push_back(MakeStreamDetailRow(kTypeRowCaption, item.TypeText, StreamRowGroup::General));
    // The offset row is added only when FormatStreamOffset produced text.
    if (!item.OffsetText.empty()) {
        item.Rows.push_back(MakeStreamDetailRow(kOffsetRowCaption, item.OffsetText, StreamRowGroup::General));
    }
    item.Rows.push_back(MakeStreamDetailRow(kBytesRowCaption, item.BytesText, group));
    item.Rows.push_back(MakeStreamDetailRow(kCompressedRowCaption, message.Compressed ? kYesText : kNoText, group));
    // The encoding row appears only on a side without metadata.
    if (!message.Encoding.empty() && !inputs.HasMetadata) {
        item.Rows.push_back(MakeStreamDetailRow(kGrpcEncodingRowCaption, message.Encoding, group));
    }
    // This row shows message.Number, the record's own index. item.Number is the item's position in
    // the combined list.
    item.Rows.push_back(MakeStreamDetailRow(kGrpcMessageIndexRowCaption, std::to_string(message.Number), group));
    return item;
}

void AddIfNotBlank(std::vector<StreamDetailRow>& rows, std::string_view name, std::string_view value,
                   StreamRowGroup group) {
    // The trimmed text is both the test and the value shown.
    const std::string_view trimmed = TrimWhiteSpace(value);
    if (!trimmed.empty()) rows.push_back(MakeStreamDetailRow(name, trimmed, group));
}

// "<side> Messages": the larger of the declared count and the captured
// records, and "<side> Captured Payloads": the records, each when not 0.
void AddMessageCountRows(std::vector<StreamDetailRow>& rows, std::string_view side, int32_t declared,
                         size_t captured, StreamRowGroup group) {
    // The declared count may be lower than the number captured, or even negative. With 3 declared
    // and 2 captured, the rows read 3 and 2. With 0 and 0, or -1 and 0, no row is added.
    const int64_t count = std::max<int64_t>(declared, static_cast<int64_t>(captured));
    if (count >= 1) rows.push_back(MakeStreamDetailRow(std::string(side) + " Messages", std::to_string(count), group));
    if (captured >= 1) {
        rows.push_back(MakeStreamDetailRow(std::string(side) + " Captured Payloads", std::to_string(captured), group));
    }
}

// The name a metadata line shows under, or empty when it is hidden.
std::string_view ShownMetadataName(std::string_view name, StreamRowGroup group) {
    for (const PseudoHeaderName& pseudo : kPseudoHeaderNames) {
        // Outside the request group, an empty name hides the line.
        if (EqualsNoCase(name, pseudo.EngineName)) return group == StreamRowGroup::Request ? pseudo.Shown : "";
    }
    if (StartsWithNoCase(name, kEngineHeaderPrefix)) return {};
    // Any other name is shown exactly as written, in its original case.
    return name;
}

bool IsStatusLine(std::string_view line) {
    return StartsWithNoCase(line, kStatusKey) || StartsWithNoCase(line, kMessageKey);
}

bool IsDeclaredTrailersName(std::string_view name) {
    return EqualsNoCase(name, "trailer") || EqualsNoCase(name, "trailers");
}

StreamView BuildView(const HttpTransaction* transaction, StreamView* shown) {
    StreamView view;
    view.Protocol = kGrpcProtocol;
    if (transaction == nullptr) return view;
    view.CallSummary = BuildGrpcCallSummary(transaction);
    const std::vector<GrpcMessageRecord>& requests = transaction->Grpc().RequestGrpcMessages;
    const std::vector<GrpcMessageRecord>& responses = transaction->Grpc().ResponseGrpcMessages;
    const SideInputs requestInputs = InputsOf(transaction, kRequestSide);
    const SideInputs responseInputs = InputsOf(transaction, kResponseSide);
    // Place i holds a request message below the request count, else a
    // response message.
    struct Place {
        const GrpcMessageRecord& Message;
        const GrpcSide& Side;
        const SideInputs& Inputs;
    };
    // With 2 requests and 3 responses, i = 0 and 1 are requests[0] and requests[1], and i = 2 to 4
    // are responses[0] to responses[2].
    const auto placeAt = [&](size_t i) {
        return i < requests.size() ? Place{requests[i], kRequestSide, requestInputs}
                                   : Place{responses[i - requests.size()], kResponseSide, responseInputs};
    };
    const size_t count = requests.size() + responses.size();
    // The items taken from `shown` are the starting point, and KeepOrBuildItems checks them
    // against the sources computed below.
    view.Items = TakeShownItems(shown, kGrpcProtocol);
    KeepOrBuildItems(
        view.Items, count,
        [&](size_t i) {
            const Place place = placeAt(i);
            return GrpcMessageSource(place.Message, place.Side, place.Inputs);
        },
        [&](size_t i, const StreamItemSource& source) {
            const Place place = placeAt(i);
            // Items are numbered from 1 across both sides, so the first response after 2 requests
            // is item 3.
            return BuildItem(place.Message, static_cast<int>(i) + 1, place.Side, transaction, place.Inputs, source);
        });
    return view;
}

}  // namespace

StreamDisplayItem BuildGrpcRequestItem(const GrpcMessageRecord& message, int number,
                                       const HttpTransaction* transaction) {
    const SideInputs inputs = InputsOf(transaction, kRequestSide);
    return BuildItem(message, number, kRequestSide, transaction, inputs,
                     GrpcMessageSource(message, kRequestSide, inputs));
}

StreamDisplayItem BuildGrpcResponseItem(const GrpcMessageRecord& message, int number,
                                        const HttpTransaction* transaction) {
    const SideInputs inputs = InputsOf(transaction, kResponseSide);
    return BuildItem(message, number, kResponseSide, transaction, inputs,
                     GrpcMessageSource(message, kResponseSide, inputs));
}

void FormatGrpcPayload(StreamDisplayItem& item, const GrpcMessageRecord& message) {
    const std::string_view payload = message.Payload;
    // A compressed message that did parse falls through to the normal path below. One that did not
    // parse gets no Raw text.
    if (message.Compressed && !message.ParseSucceeded) {
        item.PreviewText = Bracketed("compressed", message.Size);
        item.Payload.Pretty = item.PreviewText;
        item.Payload.Hex = FormatHexDump(payload);
        item.PreferredTab = DetailTab::Hex;
        return;
    }
    // An empty payload also gets no Hex text.
    if (payload.empty()) {
        item.PreviewText = kGrpcEmptyPayloadText;
        item.Payload.Pretty = kGrpcEmptyPayloadText;
        item.PreferredTab = DetailTab::Pretty;
        return;
    }
    // Hex is set for both binary and text payloads.
    item.Payload.Hex = FormatHexDump(payload);
    if (LooksBinary(payload)) {
        item.PreviewText = Bracketed("protobuf", message.Size);
        item.Payload.Pretty = item.PreviewText;
        item.PreferredTab = DetailTab::Hex;
        return;
    }
    // A zero byte past the tested bytes does not make the payload count as binary, but it still
    // cuts Raw short here.
    const std::string_view text = TextBeforeZero(payload);
    item.Payload.Raw = text;
    item.PreviewText = MakePreviewText(text);
    // When JSON formatting fails, Pretty holds the unformatted text and IsJson stays false.
    JsonFormatResult json = TryFormatJson(text);
    if (json.ok) {
        item.Payload.Pretty = std::move(json.text);
        item.Payload.IsJson = true;
    } else {
        item.Payload.Pretty = text;
    }
    item.PreferredTab = DetailTab::Pretty;
}

int GetGrpcStatusCode(const HttpTransaction* transaction) {
    if (transaction == nullptr) return -1;
    // Anything other than a plain number, an empty text included, gives a negative result and
    // falls through to the trailers.
    const int status = ParseDigits(TrimWhiteSpace(transaction->Grpc().GrpcStatus));
    if (status >= 0) return status;
    const std::string_view trailers = transaction->Grpc().TrailersRaw;
    // The key is searched for anywhere in the trailers, not only at the start of a line.
    const size_t key = FindNoCase(trailers, kStatusKey);
    if (key == std::string_view::npos) return -1;
    const size_t valueStart = key + kStatusKey.size();
    const size_t lineEnd = trailers.find('\n', valueStart);
    // When the value is on the last line and has no '\n', lineEnd is npos and substr runs to the
    // end. So "grpc-status: 5" gives 5, just as it would with a trailing '\n'.
    return ParseDigits(TrimWhiteSpace(trailers.substr(valueStart, lineEnd - valueStart)));
}

std::string FormatGrpcStatus(const HttpTransaction* transaction) {
    const int code = GetGrpcStatusCode(transaction);
    if (code < 0) return {};
    const std::string number = std::to_string(code);
    const std::string_view name = GetGrpcStatusName(code);
    // When GetGrpcStatusName has no name, for example for code 99, the result is "99 STATUS_99".
    return number + ' ' + (name.empty() ? "STATUS_" + number : std::string(name));
}

void AddMetadataRows(std::vector<StreamDetailRow>& rows, std::string_view metadata, StreamRowGroup group,
                     bool skipStatusLines, bool collectDeclaredTrailers) {
    // All-blank metadata adds nothing, not even a Declared Trailers row.
    if (TrimWhiteSpace(metadata).empty()) return;
    int unnamed = 1;
    std::string declared;
    // The `<=` lets a final line without '\n' be read. For "a: 1\nb: 2", the loop reads "a: 1" and
    // then "b: 2", and lineStart then moves past the end.
    for (size_t lineStart = 0; lineStart <= metadata.size();) {
        size_t lineEnd = metadata.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = metadata.size();
        std::string_view line = metadata.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // This strips the '\r' of CRLF line endings before trimming.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = TrimWhiteSpace(line);
        // Empty lines and the head's own pseudo-headers.
        if (line.empty() || line.front() == ':') continue;
        if (skipStatusLines && IsStatusLine(line)) continue;

        std::string name;
        std::string_view value = line;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            // Only lines without a colon advance the counter, so named lines in between leave gaps
            // out of the numbering.
            name = std::string(kUnnamedMetadataPrefix) + std::to_string(unnamed++);
        } else {
            name = TrimWhiteSpace(line.substr(0, colon));
            // The split is at the first colon, so "x: a:b" gives the value "a:b".
            value = TrimWhiteSpace(line.substr(colon + 1));
        }
        const std::string_view shown = ShownMetadataName(name, group);
        if (shown.empty()) continue;
        // The check uses the shown name and ignores case. "Trailer: Grpc-Status" and "trailer:
        // X-Id" collect into "grpc-status, x-id".
        if (collectDeclaredTrailers && IsDeclaredTrailersName(shown)) {
            if (!value.empty()) {
                if (!declared.empty()) declared += ", ";
                declared += AsciiLowerCopy(value);
            }
            continue;
        }
        rows.push_back(MakeStreamDetailRow(shown, value, group));
    }
    if (!declared.empty()) {
        // This row goes in the trailers group whatever `group` is.
        rows.push_back(MakeStreamDetailRow(kDeclaredTrailersCaption, declared, StreamRowGroup::Trailers));
    }
}

std::vector<StreamDetailRow> BuildGrpcCallSummary(const HttpTransaction* transaction) {
    std::vector<StreamDetailRow> rows;
    if (transaction == nullptr) return rows;
    const HttpTransaction& t = *transaction;
    constexpr StreamRowGroup general = StreamRowGroup::General;
    constexpr StreamRowGroup request = StreamRowGroup::Request;
    constexpr StreamRowGroup response = StreamRowGroup::Response;

    AddIfNotBlank(rows, "Protocol", GetProtocolText(transaction), general);
    // A zero id gives no row, and the same holds for the stream id.
    if (t.ConnectionId != 0) {
        rows.push_back(MakeStreamDetailRow("Connection ID", std::to_string(t.ConnectionId), general));
    }
    if (t.StreamId != 0) rows.push_back(MakeStreamDetailRow("Stream ID", std::to_string(t.StreamId), general));
    AddIfNotBlank(rows, "RPC", GetGrpcCallName(transaction), general);

    AddMessageCountRows(rows, "Request", t.Grpc().RequestGrpcMessageCount, t.Grpc().RequestGrpcMessages.size(),
                        request);
    // Without request metadata, the separate encoding fields are shown instead.
    if (HasRequestMetadata(transaction)) {
        AddMetadataRows(rows, t.Grpc().RequestMetadataRaw, request, false, false);
    } else {
        AddIfNotBlank(rows, "Encoding", t.Grpc().GrpcEncoding, request);
        AddIfNotBlank(rows, "Accept-Encoding", t.Grpc().GrpcAcceptEncoding, request);
    }

    const std::string status = FormatGrpcStatus(transaction);
    // When the status is not numeric, its raw text is shown as it stands.
    AddIfNotBlank(rows, "gRPC Status", status.empty() ? std::string_view(t.Grpc().GrpcStatus) : status, response);
    AddIfNotBlank(rows, "gRPC Message", t.Grpc().GrpcMessage, response);
    AddMessageCountRows(rows, "Response", t.Grpc().ResponseGrpcMessageCount, t.Grpc().ResponseGrpcMessages.size(),
                        response);
    // Status lines are left out because the gRPC Status and Message rows above already show them.
    AddMetadataRows(rows, t.Grpc().ResponseMetadataRaw, response, true, true);
    AddMetadataRows(rows, t.Grpc().TrailersRaw, StreamRowGroup::Trailers, true, false);
    return rows;
}

// Without a view on display, every item is built new.
StreamView BuildGrpcStreamView(const HttpTransaction* transaction) { return BuildView(transaction, nullptr); }

StreamView BuildGrpcStreamView(const HttpTransaction* transaction, StreamView&& shown) {
    return BuildView(transaction, &shown);
}

}  // namespace velmora::ui
