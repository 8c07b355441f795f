// What one transaction contributes to the sessions export: the XML element
// and the JSON object.
#include "formats/transaction_export.h"

#include <json/value.h>
#include <tinyxml2.h>

#include <exception>
#include <string>
#include <string_view>

#include "session/http_transaction.h"
#include "session/transaction_texts.h"
#include "formats/xml_escaping.h"
#include "platform/number_format.h"
#include "platform/text_bytes.h"

namespace velmora::formats {
using namespace velmora::platform;
using namespace velmora::session;
using namespace velmora::link;

using tinyxml2::XMLElement;

namespace {

// ---------------------------------------------------------------------------
// Figures both forms derive from the record

struct ExportFigures {
    // Computed once per record by MakeExportFigures, so the XML attributes and the JSON members
    // carry the same numbers.
    int64_t TotalSentSize = 0;
    int64_t TotalRecvSize = 0;
    int64_t TotalSize = 0;
    int64_t ContentSize = 0;  // raw bodies and WebSocket wire bytes of both sides
    double Offset = 0;        // seconds from the totals' earliest start to the send start
    double Duration = 0;      // seconds
    double Speed = 0;         // bytes per second
};

// Sizes come from the record's own getters and the timing figures from GetDurationSeconds and
// GetThroughput; only Offset needs the capture totals.
ExportFigures MakeExportFigures(const HttpTransaction& t, const CaptureTotals* totals) {
    ExportFigures figures;
    figures.TotalSentSize = t.GetSentSize();
    figures.TotalRecvSize = t.GetReceivedSize();
    figures.TotalSize = t.GetTotalSize();
    // Each of the four counters is converted to int64_t before adding, so the sum is taken in 64
    // bits; the brace form also refuses a narrowing conversion at compile time.
    figures.ContentSize = int64_t{t.Request.ContentSizeRaw} + int64_t{t.Request.WebSocketBytesOnWire} +
                          int64_t{t.Response.ContentSizeRaw} + int64_t{t.Response.WebSocketBytesOnWire};
    // Without totals, Offset keeps its zero default.
    if (totals) figures.Offset = SecondsBetween(totals->EarliestStart, t.Timings.sendStart);
    figures.Duration = GetDurationSeconds(&t);
    figures.Speed = GetThroughput(&t);
    return figures;
}

// ---------------------------------------------------------------------------
// JSON values. Integers of the export are signed 64-bit; unsigned 32-bit
// fields keep their value there. Strings are built with their length (heads
// and bodies may hold NUL bytes) and made valid UTF-8 first.

Json::Value Integer(int64_t value) { return Json::Value(static_cast<Json::Int64>(value)); }
// Json::UInt keeps values above INT32_MAX positive: an id of 4000000000 is written as 4000000000,
// not as a negative number.
Json::Value Unsigned(uint32_t value) { return Json::Value(static_cast<Json::UInt>(value)); }
// Any non-zero flag is true: 1, 2 and -1 all give true.
Json::Value Boolean(int64_t flag) { return Json::Value(flag != 0); }

// Valid input is copied byte for byte through the begin/end constructor, which keeps embedded
// NULs; anything else is first converted with BytesToUtf8, so the JSON writer never sees a broken
// sequence.
Json::Value Text(std::string_view bytes) {
    if (velmora::platform::IsValidUtf8(bytes)) return Json::Value(bytes.data(), bytes.data() + bytes.size());
    const std::string text = velmora::platform::BytesToUtf8(bytes);
    return Json::Value(text.data(), text.data() + text.size());
}

void SetTextIfNotEmpty(Json::Value& object, const char* key, const std::string& value) {
    // An empty value leaves the key out altogether rather than writing an empty string.
    if (!value.empty()) object[key] = Text(value);
}

// Whether a block goes into the JSON text as its own bytes. Anything the
// strict UTF-8 reading does not accept goes in Base64, so no byte is changed.
bool IsJsonTextBlock(const ContentBlock& block) {
    // WebSocket frames never count as text, whatever their payload, so their content always goes
    // in Base64.
    if (block.IsWebSocket != 0 || !block.IsTextPayload()) return false;
    // A block without a payload is checked as zero bytes, so the view never reads through a null
    // pointer with a non-zero length.
    const size_t length = block.Payload ? block.Length : 0;
    return velmora::platform::IsValidUtf8(
        std::string_view(reinterpret_cast<const char*>(block.Payload.get()), length));
}

// The members both sides share, in the order of the export's table.
void SetPartSizes(Json::Value& object, const MessagePart& part) {
    // Integer converts each size to a signed 64-bit JSON integer, whatever the field's own type.
    object["contentSizeRaw"] = Integer(part.ContentSizeRaw);
    object["contentSizeUnzip"] = Integer(part.ContentSizeUnzip);
    object["webSocketBytesOnWire"] = Integer(part.WebSocketBytesOnWire);
}

// ---------------------------------------------------------------------------
// XML

// "%.17g" in the "C" locale, whatever LC_NUMERIC the toolkit set.
void SetDoubleAttribute(XMLElement* element, const char* name, double value) {
    element->SetAttribute(name, velmora::platform::FormatDoubleG17(value).c_str());
}

void SetContentType(XMLElement* parent, const char* childName, const std::string& contentType) {
    // Only a child that WriteXml already created gets the attribute; a missing child is left
    // missing.
    if (XMLElement* child = parent->FirstChildElement(childName)) {
        SetEscapedAttribute(child, "ContentType", contentType);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists

bool WriteContentBlocksJson(Json::Value& array, const MessagePart& part) {
    // Assigning a fresh array first drops whatever the value held before, so a reused value never
    // keeps old blocks.
    array = Json::Value(Json::arrayValue);
    // One buffer is reused for every block's content.
    std::string content;
    for (const ContentBlock& block : part.Blocks) {
        const bool isText = IsJsonTextBlock(block);
        // append returns a reference to the stored copy, so the members below are set in place.
        Json::Value& object = array.append(Json::Value(Json::objectValue));
        object["isText"] = isText;
        object["packetId"] = Integer(block.PacketId);
        object["isWebSocket"] = Boolean(block.IsWebSocket);
        object["timing"] = Integer(block.Timing);
        // Frame fields appear only on WebSocket blocks; body chunks carry just the common members.
        if (block.IsWebSocket != 0) {
            object["opCode"] = Integer(block.OpCode);
            object["final"] = Boolean(block.Final);
            object["compress"] = Boolean(block.Compress);
            object["masked"] = Boolean(block.Masked);
            object["payloadDecoded"] = Boolean(block.PayloadDecoded);
        }
        // Always the opposite of isText, so a reader knows how to decode content.
        object["payloadBase64"] = !isText;
        // Stops at the first block whose content cannot be produced and returns false to the
        // caller.
        if (!block.GetJsonContent(isText, content)) return false;
        // Not passed through Text: text content was checked as valid UTF-8 above, and Base64
        // output is plain ASCII.
        object["content"] = Json::Value(content.data(), content.data() + content.size());
    }
    return true;
}

bool WriteGrpcMessagesJson(Json::Value& array, const std::vector<GrpcMessageRecord>& messages) {
    array = Json::Value(Json::arrayValue);
    for (const GrpcMessageRecord& message : messages) {
        Json::Value& object = array.append(Json::Value(Json::objectValue));
        object["direction"] = Integer(message.Direction);
        object["number"] = Integer(message.Number);
        object["size"] = Integer(message.Size);
        object["isCompressed"] = Boolean(message.Compressed);
        object["parseSucceeded"] = Boolean(message.ParseSucceeded);
        SetTextIfNotEmpty(object, "encoding", message.Encoding);
        const std::string payload = message.GetPayloadBase64();
        // An empty Base64 string for a non-empty payload is taken as an encoding failure; an empty
        // payload encodes to an empty string and is accepted.
        if (payload.empty() && !message.Payload.empty()) return false;
        object["rawPayloadBase64"] = payload;
    }
    return true;
}

void WriteSseEventsJson(Json::Value& array, const std::vector<SseEventRecord>& events) {
    array = Json::Value(Json::arrayValue);
    for (const SseEventRecord& event : events) {
        Json::Value& object = array.append(Json::Value(Json::objectValue));
        object["number"] = Integer(event.Number);
        // Stream ids are unsigned 32-bit, so they go through Unsigned.
        object["streamId"] = Unsigned(event.StreamId);
        object["hasEventId"] = Boolean(event.HasEventId);
        object["hasEventType"] = Boolean(event.HasEventType);
        object["timing"] = Integer(event.Timing);
        // The id and type members exist only when their flags say the event had them, so an empty
        // id is told apart from none.
        if (event.HasEventId != 0) object["eventId"] = Text(event.EventId);
        if (event.HasEventType != 0) object["eventType"] = Text(event.EventType);
        object["data"] = Text(event.Data);
    }
}

}  // namespace velmora::formats

// ---------------------------------------------------------------------------
// The transaction: its export forms are members of the record.

namespace velmora::session {
using namespace velmora::formats;
using tinyxml2::XMLElement;

// Starts from the record's own XML form, then adds the derived attributes; any std::exception from
// those steps, such as a failed allocation, becomes false and leaves the element partly filled.
bool HttpTransaction::WriteExportXml(XMLElement* element, const CaptureTotals* totals) const {
    if (!WriteXml(element, false)) return false;
    try {
        const ExportFigures figures = MakeExportFigures(*this, totals);
        // String fields go through SetEscapedAttribute; the integer figures below are set
        // directly.
        SetEscapedAttribute(element, "Scheme", Scheme);
        SetEscapedAttribute(element, "Version", Version);
        SetEscapedAttribute(element, "ServerName", ServerName);
        SetEscapedAttribute(element, "UrlPath", UrlPath);
        SetEscapedAttribute(element, "ExtraInfo", ExtraInfo);
        SetEscapedAttribute(element, "Method", Method);
        element->SetAttribute("TotalSentSize", figures.TotalSentSize);
        element->SetAttribute("TotalRecvSize", figures.TotalRecvSize);
        element->SetAttribute("TotalSize", figures.TotalSize);
        element->SetAttribute("ContentSize", figures.ContentSize);
        SetDoubleAttribute(element, "Offset", figures.Offset);
        SetDoubleAttribute(element, "Duration", figures.Duration);
        SetDoubleAttribute(element, "Speed", figures.Speed);
        // The Request and Response children come from WriteXml above; the content type goes on
        // them only if they exist.
        SetContentType(element, "Request", RequestContentType);
        SetContentType(element, "Response", ResponseContentType);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Builds the whole JSON object in one pass; a failing list writer or any std::exception returns
// false, and the object may then hold the members set so far.
bool HttpTransaction::WriteExportJson(Json::Value& object, const CaptureTotals* totals) const {
    try {
        const ExportFigures figures = MakeExportFigures(*this, totals);
        // Numeric identifiers are unsigned 32-bit, and text fields pass through Text so each
        // string is valid UTF-8.
        object["id"] = Unsigned(Id);
        object["clientId"] = Unsigned(ClientId);
        object["serverId"] = Unsigned(ServerId);
        object["connectionId"] = Unsigned(ConnectionId);
        object["streamId"] = Unsigned(StreamId);
        object["protocolVersion"] = Integer(ProtocolVersion);
        object["processId"] = Unsigned(ProcessId);
        object["user"] = Text(User);
        object["application"] = Text(App);
        SetTextIfNotEmpty(object, "comment", Comment);
        object["is64bit"] = Boolean(Is64bit);
        object["isClient"] = Boolean(IsClient);
        object["ip"] = Text(IpAddr);
        object["url"] = Text(Url);
        object["status"] = Text(StatusCode);
        object["isError"] = Boolean(IsError);
        object["isModified"] = Boolean(IsModified);
        object["isWebsocket"] = Boolean(IsWebsocket);
        object["isBookmarked"] = Boolean(IsBookmarked);
        object["scheme"] = Text(Scheme);
        object["version"] = Text(Version);
        object["serverName"] = Text(ServerName);
        object["urlPath"] = Text(UrlPath);
        object["extraInfo"] = Text(ExtraInfo);
        object["method"] = Text(Method);
        object["requestContentType"] = Text(RequestContentType);
        object["responseContentType"] = Text(ResponseContentType);
        object["totalSentSize"] = Integer(figures.TotalSentSize);
        object["totalRecvSize"] = Integer(figures.TotalRecvSize);
        object["totalSize"] = Integer(figures.TotalSize);
        object["contentSize"] = Integer(figures.ContentSize);
        // Doubles are stored as JSON reals directly, without the string formatting the XML form
        // uses.
        object["offset"] = figures.Offset;
        object["duration"] = figures.Duration;
        object["speed"] = figures.Speed;
        object["isGrpc"] = Boolean(IsGrpc);
        SetTextIfNotEmpty(object, "negotiatedAlpn", NegotiatedAlpn);
        const SseStreamFields& sse = Sse();
        object["isSse"] = Boolean(IsSse);
        object["sseFinalResponseStateReceived"] = Boolean(sse.SseFinalResponseStateReceived);
        object["sseSummaryReceived"] = Boolean(sse.SseSummaryReceived);
        object["sseTotalEvents"] = Integer(sse.SseTotalEvents);
        object["sseFirstEventNumber"] = Integer(sse.SseFirstEventNumber);
        object["sseLastEventNumber"] = Integer(sse.SseLastEventNumber);
        object["sseCapturedBytes"] = Integer(sse.SseCapturedBytes);
        object["sseLastEventId"] = Text(sse.SseLastEventId);
        object["sseCompletionReason"] = Unsigned(sse.SseCompletionReason);
        object["sseIssueFlags"] = Unsigned(sse.SseIssueFlags);
        object["sseEndedCleanly"] = Boolean(sse.SseEndedCleanly);
        // Comes from DerivedSseTruncation rather than from the sse fields.
        object["sseWasTruncated"] = DerivedSseTruncation();

        // The assignment returns a reference to the member held in object, so timings is filled in
        // place.
        Json::Value& timings = object["timings"] = Json::Value(Json::objectValue);
        timings["conStart"] = Integer(Timings.conStart);
        timings["conEnd"] = Integer(Timings.conEnd);
        timings["sendStart"] = Integer(Timings.sendStart);
        timings["sendEnd"] = Integer(Timings.sendEnd);
        timings["recvStart"] = Integer(Timings.recvStart);
        timings["recvEnd"] = Integer(Timings.recvEnd);

        const GrpcCallFields& grpc = Grpc();
        Json::Value& request = object["request"] = Json::Value(Json::objectValue);
        SetPartSizes(request, Request);
        request["contentType"] = Text(RequestContentType);
        SetTextIfNotEmpty(request, "grpcService", grpc.GrpcService);
        SetTextIfNotEmpty(request, "grpcMethod", grpc.GrpcMethod);
        SetTextIfNotEmpty(request, "grpcEncoding", grpc.GrpcEncoding);
        SetTextIfNotEmpty(request, "grpcAcceptEncoding", grpc.GrpcAcceptEncoding);
        // The message count appears only when it is positive.
        if (grpc.RequestGrpcMessageCount > 0) request["grpcMessageCount"] = Integer(grpc.RequestGrpcMessageCount);
        request["header"] = Text(Request.Header);
        SetTextIfNotEmpty(request, "metadataRaw", grpc.RequestMetadataRaw);
        // The short circuit matters: request["grpcMessages"] inserts a null member when evaluated,
        // so the key is touched only when there are messages to write.
        if (!grpc.RequestGrpcMessages.empty() &&
            !WriteGrpcMessagesJson(request["grpcMessages"], grpc.RequestGrpcMessages)) {
            return false;
        }
        // Content is always written, as an empty array when the part has no blocks.
        if (!WriteContentBlocksJson(request["content"], Request)) return false;

        Json::Value& response = object["response"] = Json::Value(Json::objectValue);
        // The status text appears both at the top level and in the response object.
        response["statusCode"] = Text(StatusCode);
        SetPartSizes(response, Response);
        response["contentType"] = Text(ResponseContentType);
        SetTextIfNotEmpty(response, "grpcStatus", grpc.GrpcStatus);
        SetTextIfNotEmpty(response, "grpcMessage", grpc.GrpcMessage);
        if (grpc.ResponseGrpcMessageCount > 0) response["grpcMessageCount"] = Integer(grpc.ResponseGrpcMessageCount);
        response["header"] = Text(Response.Header);
        SetTextIfNotEmpty(response, "metadataRaw", grpc.ResponseMetadataRaw);
        SetTextIfNotEmpty(response, "trailersRaw", grpc.TrailersRaw);
        if (!grpc.ResponseGrpcMessages.empty() &&
            !WriteGrpcMessagesJson(response["grpcMessages"], grpc.ResponseGrpcMessages)) {
            return false;
        }
        if (!WriteContentBlocksJson(response["content"], Response)) return false;
        // WriteSseEventsJson returns nothing, so this step has no failure to check.
        if (!sse.SseEvents.empty()) WriteSseEventsJson(response["sseEvents"], sse.SseEvents);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velmora::session
