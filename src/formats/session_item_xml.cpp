// A record's "Http" element in the session file (and in the XML export).
#include <tinyxml2.h>

#include <exception>
#include <string>
#include <string_view>

#include "platform/base64.h"
#include "session/session_item.h"
#include "formats/xml_element_tree.h"
#include "formats/xml_escaping.h"
#include "platform/number_scan.h"

namespace velmora::session {
using namespace velmora::platform;
using namespace velmora::formats;
using namespace velmora::link;

using tinyxml2::XMLElement;

namespace {

// ---------------------------------------------------------------------------
// Integer attributes: written as "%d", "%u" or "%lld" and read back the way
// the C library's scanning reads them (leading blanks skipped, reading stops
// at the first unusable character); an absent or unreadable attribute gives
// the default.

void SetInt(XMLElement* element, const char* name, int32_t value) { element->SetAttribute(name, value); }
// The cast picks tinyxml2's unsigned overload, so the value is printed as "%u" and never shows a
// sign.
void SetUInt(XMLElement* element, const char* name, uint32_t value) {
    element->SetAttribute(name, static_cast<unsigned>(value));
}
// The 64-bit overload prints "%lld", so timings and byte counts beyond the 32-bit range keep every
// digit.
void SetInt64(XMLElement* element, const char* name, int64_t value) { element->SetAttribute(name, value); }

// An absent attribute and text that does not scan as an int32 both give defaultValue. Text such as
// "abc" gives the default, while " 42x" gives 42, because scanning stops at the x.
int32_t ReadIntAttribute(const XmlElementRef& element, std::string_view name, int32_t defaultValue) {
    const auto text = element.Attribute(name);
    return text ? velmora::platform::ScanInt32(*text).value_or(defaultValue) : defaultValue;
}
// This is the "%u" reader, paired with SetUInt for ids and other unsigned fields written in
// unsigned form.
uint32_t ReadUIntAttribute(const XmlElementRef& element, std::string_view name, uint32_t defaultValue) {
    const auto text = element.Attribute(name);
    return text ? velmora::platform::ScanUInt32(*text).value_or(defaultValue) : defaultValue;
}
// This reads back SetInt64 values such as timings, with the same default for an absent or
// unreadable attribute.
int64_t ReadInt64Attribute(const XmlElementRef& element, std::string_view name, int64_t defaultValue) {
    const auto text = element.Attribute(name);
    return text ? velmora::platform::ScanInt64(*text).value_or(defaultValue) : defaultValue;
}
// Unsigned fields that the file writes as "%d" come back through "%d" too,
// so values above 2,147,483,647 survive the round trip as their wrapped form.
uint32_t ReadSignedAsUnsigned(const XmlElementRef& element, std::string_view name) {
    // For example, 3,000,000,000 is written by SetUnsignedAsSigned as -1,294,967,296, which scans
    // as an int32 and casts back to 3,000,000,000. An absent attribute gives 0.
    return static_cast<uint32_t>(ReadIntAttribute(element, name, 0));
}
void SetUnsignedAsSigned(XMLElement* element, const char* name, uint32_t value) {
    // Paired only with ReadSignedAsUnsigned, which reverses the cast. 4,294,967,295, for instance,
    // is stored as -1.
    SetInt(element, name, static_cast<int32_t>(value));
}
uint8_t ReadFlag(const XmlElementRef& element, std::string_view name) {
    // Any nonzero value, including a negative one such as "-3", collapses to 1. An absent or
    // unreadable flag gives 0.
    return ReadIntAttribute(element, name, 0) != 0 ? 1 : 0;
}
void SetEscapedIfNotEmpty(XMLElement* element, const char* name, const std::string& value) {
    // An empty value writes no attribute at all. ReadEscapedAttribute then returns an empty string
    // for the absent attribute, so the empty value still comes back unchanged.
    if (!value.empty()) SetEscapedAttribute(element, name, value);
}
// A URL-escaped text attribute, decoded; empty when absent.
std::string ReadEscapedAttribute(const XmlElementRef& element, std::string_view name) {
    const auto text = element.Attribute(name);
    // Decoding with UnescapeAttributeText reverses SetEscapedAttribute, which every escaped text
    // attribute in this file uses on write.
    return text ? UnescapeAttributeText(*text) : std::string();
}

// ---------------------------------------------------------------------------
// CDATA elements

// Writing keeps one scratch text per record for the escaped CDATA texts.
void AppendCData(XMLElement* element, std::string_view text, std::string& scratch) {
    // Cleared first so that only this text's escaped form ends up in the section, since the
    // scratch text is reused for every CDATA section of the record.
    scratch.clear();
    AppendEscapedCDataText(text, scratch);
    // The text is passed as a C string, so it ends at the first NUL byte; StoresAsText keeps such
    // payloads out of this path. SetCData makes tinyxml2 print it as a CDATA section.
    element->InsertNewText(scratch.c_str())->SetCData(true);
}

// Base64 text holds no byte that the CDATA escaping changes.
void AppendBase64CData(XMLElement* element, const std::string& base64) {
    // The element still gets a CDATA child when the Base64 text is empty, which ReadContentElement
    // requires of every block.
    element->InsertNewText(base64.c_str())->SetCData(true);
}

void WriteCDataElement(XMLElement* parent, const char* name, std::string_view text, std::string& scratch) {
    // The child is inserted after the parent's existing children, so the order of these calls
    // fixes the element order in the file.
    AppendCData(parent->InsertNewChildElement(name), text, scratch);
}

void WriteHeaderElement(XMLElement* parent, const std::string& header, std::string& scratch) {
    // Uses the same constant as ReadHeaderElement, so the writer and the reader agree on the
    // element name.
    WriteCDataElement(parent, kSessionHeaderElement, header, scratch);
}

// The unescaped text of a CDATA section. `scratch` holds it when unescaping
// changes anything; otherwise the view points into the document.
std::string_view CDataText(std::string_view text, std::string& scratch) {
    // Only text containing a backslash is copied and unescaped. The returned view is valid only
    // until the next call that reuses the same scratch, or for as long as the document lives.
    if (text.find('\\') == std::string_view::npos) return text;
    scratch.assign(text);
    UnescapeCDataText(scratch);
    return scratch;
}

// Reads the first child element `name` whose first child is a CDATA section;
// false, leaving `out` as it was, when there is none of that form.
bool ReadCDataElement(const XmlElementRef& parent, std::string_view name, std::string& out) {
    const XmlElementRef element = parent.FirstChildElement(name);
    // An element whose first child is not a CDATA section counts as absent, just like a missing
    // element.
    const auto cdata = element ? element.FirstChildCData() : std::nullopt;
    if (!cdata) return false;
    // Sized to the escaped length first; the unescaped text is written in place and the string is
    // then cut to the length UnescapeCDataText returns, relying on unescaping never making text
    // longer.
    out.resize(cdata->size());
    out.resize(UnescapeCDataText(*cdata, out.data()));
    return true;
}

bool ReadHeaderElement(const XmlElementRef& parent, std::string& header) {
    // ReadXml fails the whole record when either part lacks this element, so every record must
    // carry both headers.
    return ReadCDataElement(parent, kSessionHeaderElement, header);
}

// ---------------------------------------------------------------------------
// Body blocks and WebSocket frames

// Whether a body block goes into its CDATA section as text. A text block
// that the section cannot carry back unchanged (a NUL byte ends the section,
// an escape look-alike comes back shortened) goes in Base64 instead, which
// readers already take for every block with IsText 0.
bool StoresAsText(const ContentBlock& block) {
    // WebSocket frames and non-text payloads always take Base64, which is why WebSocket blocks can
    // always write PayloadBase64 as 1.
    if (block.IsWebSocket != 0 || !block.IsTextPayload()) return false;
    // A missing or zero-length payload is stored as text, giving an empty CDATA section.
    if (!block.Payload || block.Length == 0) return true;
    // The payload bytes are checked as they are; if the check fails, the block falls back to
    // Base64.
    return SurvivesCDataEscaping(std::string_view(reinterpret_cast<const char*>(block.Payload.get()), block.Length));
}

bool WriteContentElement(XMLElement* parent, const MessagePart& part, std::string& scratch) {
    // Written even when the part has no blocks, because ReadContentElement rejects a full-form
    // part without a Content element.
    XMLElement* content = parent->InsertNewChildElement("Content");
    for (const ContentBlock& block : part.Blocks) {
        XMLElement* element = content->InsertNewChildElement("Block");
        const bool asText = StoresAsText(block);
        SetInt(element, "IsText", asText ? 1 : 0);
        SetInt(element, "PacketId", block.PacketId);
        SetInt(element, "IsWebSocket", block.IsWebSocket);
        SetInt64(element, "Timing", block.Timing);
        // Frame attributes appear only on WebSocket blocks; when they are absent, the reader falls
        // back to kBodyChunkOpCode and zero flags.
        if (block.IsWebSocket != 0) {
            SetInt(element, "OpCode", block.OpCode);
            SetInt(element, "Final", block.Final);
            SetInt(element, "Compress", block.Compress);
            SetInt(element, "Masked", block.Masked);
            SetInt(element, "PayloadDecoded", block.PayloadDecoded);
            // The reader lets this attribute override IsText for WebSocket blocks, so frames are
            // always decoded as Base64.
            SetInt(element, "PayloadBase64", 1);
        }
        // A null payload counts as zero bytes whatever Length holds, so no null pointer is ever
        // read with a nonzero size.
        const size_t length = block.Payload ? block.Length : 0;
        if (asText) {
            AppendCData(element, std::string_view(reinterpret_cast<const char*>(block.Payload.get()), length),
                        scratch);
        } else {
            const std::string base64 = Base64Encode(block.Payload.get(), length);
            // An empty encoding of a non-empty payload is taken as a failed encode and fails the
            // whole record's write.
            if (base64.empty() && length != 0) return false;
            AppendBase64CData(element, base64);
        }
    }
    return true;
}

bool ReadContentElement(const XmlElementRef& parent, MessagePart& part) {
    // Cleared first so that the blocks read from the file replace whatever the part held, rather
    // than adding to it.
    part.ClearBlocks();
    const XmlElementRef content = parent.FirstChildElement("Content");
    // A full-form part without Content fails the record, while a Content element with no children
    // gives a part with no blocks.
    if (!content) return false;
    std::string scratch;
    // Every child element is read as a block, whatever its name. The writer only ever names them
    // "Block".
    for (XmlElementRef element = content.FirstChildElement(); element; element = element.NextSiblingElement()) {
        const auto cdata = element.FirstChildCData();
        // A block with no CDATA first child fails the record instead of being skipped.
        if (!cdata) return false;
        const int32_t isText = ReadIntAttribute(element, "IsText", 0);
        const int32_t packetId = ReadIntAttribute(element, "PacketId", 0);
        const bool isWebSocket = ReadIntAttribute(element, "IsWebSocket", 0) != 0;
        const int64_t timing = ReadInt64Attribute(element, "Timing", 0);
        // The body-chunk op code is the default, so blocks written without frame attributes still
        // carry a valid code.
        const int32_t opCode = ReadIntAttribute(element, "OpCode", kBodyChunkOpCode);
        const uint8_t final = ReadFlag(element, "Final");
        const uint8_t compress = ReadFlag(element, "Compress");
        const uint8_t masked = ReadFlag(element, "Masked");
        const uint8_t payloadDecoded = ReadFlag(element, "PayloadDecoded");

        // IsText 0, as well as an absent or unreadable IsText, means Base64.
        bool base64 = isText == 0;
        // For a WebSocket block, a readable PayloadBase64 decides the encoding. For example,
        // IsText 1 with PayloadBase64 "0" is read as escaped text, while PayloadBase64 "x" leaves
        // the choice to IsText.
        if (isWebSocket) {
            if (const auto payloadBase64 = element.Attribute("PayloadBase64")) {
                if (const auto flag = velmora::platform::ScanInt32(*payloadBase64)) base64 = *flag != 0;
            }
        }

        // Decoded straight into the block's bytes from the body heap.
        BodyBytes bytes;
        uint32_t length = 0;
        if (base64) {
            // Base64 text is unescaped too, but only copied when it contains a backslash.
            const std::string_view text = CDataText(*cdata, scratch);
            // The decoder's upper bound on the output is checked against the 32-bit block length
            // before any allocation is made.
            const size_t capacity = Base64DecodedMaxLength(text.size());
            if (capacity > UINT32_MAX) return false;
            bytes = AllocateBodyBytes(static_cast<uint32_t>(capacity));
            // A null buffer is a failure only when bytes were requested; a zero-size request may
            // return none.
            if (capacity != 0 && !bytes) return false;
            if (bytes) length = static_cast<uint32_t>(Base64DecodeTo(text, bytes.get()));
            // A block that decodes to no bytes holds no buffer, so a zero length always goes with
            // a null payload.
            if (length == 0) bytes.reset();
        } else {
            // The text only shrinks when unescaped.
            if (cdata->size() > UINT32_MAX) return false;
            // The buffer is sized to the escaped length, and UnescapeCDataText's return value
            // becomes the block's real length.
            bytes = AllocateBodyBytes(static_cast<uint32_t>(cdata->size()));
            if (!cdata->empty() && !bytes) return false;
            if (bytes) length = static_cast<uint32_t>(UnescapeCDataText(*cdata, reinterpret_cast<char*>(bytes.get())));
        }
        const int index =
            isWebSocket ? part.AppendWebSocketFrameOwned(packetId, opCode, final, compress, masked, payloadDecoded,
                                                         std::move(bytes), length, timing, 0)
                        : part.AppendChunkOwned(packetId, std::move(bytes), length, timing);
        // A negative index from the append fails the whole part, and with it the record.
        if (index < 0) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// gRPC messages and Server-Sent Events

bool WriteGrpcMessagesElement(XMLElement* parent, const std::vector<GrpcMessageRecord>& messages) {
    // Callers write this element only for a non-empty list, so an element with no messages never
    // appears on write.
    XMLElement* list = parent->InsertNewChildElement("GrpcMessages");
    for (const GrpcMessageRecord& message : messages) {
        XMLElement* element = list->InsertNewChildElement("Message");
        // These go through the signed form, so values above 2,147,483,647 come back through
        // ReadSignedAsUnsigned as the same numbers.
        SetUnsignedAsSigned(element, "Direction", message.Direction);
        SetUnsignedAsSigned(element, "Number", message.Number);
        SetUnsignedAsSigned(element, "Size", message.Size);
        SetUnsignedAsSigned(element, "Compressed", message.Compressed);
        SetUnsignedAsSigned(element, "ParseSucceeded", message.ParseSucceeded);
        SetEscapedIfNotEmpty(element, "Encoding", message.Encoding);
        const std::string payload = message.GetPayloadBase64();
        // As for body blocks, an empty encoding of a non-empty payload fails the record's write.
        if (payload.empty() && !message.Payload.empty()) return false;
        // The PayloadBase64 child is always written, even for an empty payload, and the reader
        // decodes it only when it is present.
        AppendBase64CData(element->InsertNewChildElement("PayloadBase64"), payload);
    }
    return true;
}

void ReadGrpcMessagesElement(const XmlElementRef& parent, LazyField<std::vector<GrpcMessageRecord>>& read) {
    // Cleared first, so a part without GrpcMessages ends with no messages.
    read.clear();
    const XmlElementRef list = parent.FirstChildElement("GrpcMessages");
    if (!list) return;
    // Edit gives the vector to fill. It is cleared again below if nothing was read into it.
    std::vector<GrpcMessageRecord>& messages = read.Edit();
    // Only children named "Message" are read; any other child is skipped.
    for (XmlElementRef element = list.FirstChildElement("Message"); element;
         element = element.NextSiblingElement("Message")) {
        GrpcMessageRecord& message = messages.emplace_back();
        message.Direction = ReadSignedAsUnsigned(element, "Direction");
        message.Number = ReadSignedAsUnsigned(element, "Number");
        message.Size = ReadSignedAsUnsigned(element, "Size");
        message.Compressed = ReadSignedAsUnsigned(element, "Compressed");
        message.ParseSucceeded = ReadSignedAsUnsigned(element, "ParseSucceeded");
        message.Encoding = ReadEscapedAttribute(element, "Encoding");
        std::string payload;
        // A message without a readable PayloadBase64 keeps its default payload.
        if (ReadCDataElement(element, "PayloadBase64", payload)) message.Payload = Base64Decode(payload);
    }
    // A GrpcMessages element with no Message children ends in the same cleared state as a missing
    // element.
    if (messages.empty()) read.clear();
}

void WriteSseEventsElement(XMLElement* parent, const std::vector<SseEventRecord>& events, std::string& scratch) {
    // Written only in the full form and only for a non-empty list, by WriteXml.
    XMLElement* list = parent->InsertNewChildElement("SseEvents");
    for (const SseEventRecord& event : events) {
        XMLElement* element = list->InsertNewChildElement("Event");
        SetInt(element, "Number", event.Number);
        SetUInt(element, "StreamId", event.StreamId);
        SetInt(element, "HasEventId", event.HasEventId);
        SetInt(element, "HasEventType", event.HasEventType);
        SetInt64(element, "Timing", event.Timing);
        // The id and type attributes are written only when their flag is set, and the reader reads
        // them under the same flags.
        if (event.HasEventId != 0) SetEscapedAttribute(element, "EventId", event.EventId);
        if (event.HasEventType != 0) SetEscapedAttribute(element, "EventType", event.EventType);
        // Data is always a CDATA section and is escaped like header text, so it round-trips
        // through ReadCDataElement.
        WriteCDataElement(element, "Data", event.Data, scratch);
    }
}

void ReadSseEventsElement(const XmlElementRef& parent, SseEventList& events) {
    // Events are collected aside and moved in at the end, so the list is replaced as a whole and
    // ends empty when there is no SseEvents element.
    std::vector<SseEventRecord> read;
    if (const XmlElementRef list = parent.FirstChildElement("SseEvents")) {
        for (XmlElementRef element = list.FirstChildElement("Event"); element;
             element = element.NextSiblingElement("Event")) {
            SseEventRecord& event = read.emplace_back();
            event.Number = ReadIntAttribute(element, "Number", 0);
            event.StreamId = ReadUIntAttribute(element, "StreamId", 0);
            event.HasEventId = ReadIntAttribute(element, "HasEventId", 0);
            event.HasEventType = ReadIntAttribute(element, "HasEventType", 0);
            event.Timing = ReadInt64Attribute(element, "Timing", 0);
            if (event.HasEventId != 0) event.EventId = ReadEscapedAttribute(element, "EventId");
            if (event.HasEventType != 0) event.EventType = ReadEscapedAttribute(element, "EventType");
            // An event without a Data CDATA keeps the empty Data it was created with.
            ReadCDataElement(element, "Data", event.Data);
        }
    }
    events = std::move(read);
}

// ---------------------------------------------------------------------------
// Both parts

void WritePartSizes(XMLElement* element, const MessagePart& part) {
    // Both parts use the same three attributes, so ReadPartSizes serves the request and the
    // response alike.
    SetUnsignedAsSigned(element, "ContentSizeRaw", part.ContentSizeRaw);
    SetUnsignedAsSigned(element, "ContentSizeUnzip", part.ContentSizeUnzip);
    SetUnsignedAsSigned(element, "WebSocketBytesOnWire", part.WebSocketBytesOnWire);
}

void ReadPartSizes(const XmlElementRef& element, MessagePart& part) {
    part.ContentSizeRaw = ReadSignedAsUnsigned(element, "ContentSizeRaw");
    part.ContentSizeUnzip = ReadSignedAsUnsigned(element, "ContentSizeUnzip");
    part.WebSocketBytesOnWire = ReadSignedAsUnsigned(element, "WebSocketBytesOnWire");
}

bool IsKnownProtocolVersion(int32_t version) {
    // Any other value, including an unreadable one read as kProtocolUnknown, is mapped to
    // kProtocolUnknown by ReadXml.
    return version == kProtocolUnknown || version == kProtocolHttp10 || version == kProtocolHttp11 ||
           version == kProtocolHttp2 || version == kProtocolHttp3;
}

}  // namespace

// Builds the record's attributes and its Timings, Request and Response children on `element`. The
// short form drops gRPC messages, Content and SseEvents but keeps headers, metadata and trailers.
// Any std::exception, such as running out of memory, makes it return false and leaves what was
// already written on the element.
bool SessionItem::WriteXml(XMLElement* element, bool shortForm) const {
    try {
        // One scratch text is shared by every CDATA section of this record, which saves an
        // allocation per section.
        std::string scratch;
        SetUInt(element, "Id", Id);
        SetUInt(element, "ClientId", ClientId);
        SetUInt(element, "ServerId", ServerId);
        SetUInt(element, "ConnectionId", ConnectionId);
        SetUInt(element, "StreamId", StreamId);
        SetInt(element, "ProtocolVersion", ProtocolVersion);
        SetUInt(element, "ProcessId", ProcessId);
        SetEscapedAttribute(element, "User", User);
        SetEscapedAttribute(element, "App", App);
        SetEscapedIfNotEmpty(element, "Comment", Comment);
        SetEscapedIfNotEmpty(element, "NegotiatedAlpn", NegotiatedAlpn);
        // Written only when set; the reader defaults IsGrpc to 0, so leaving it out changes
        // nothing.
        if (IsGrpc != 0) SetInt(element, "IsGrpc", IsGrpc);

        const SseStreamFields& sse = Sse();
        // The SSE attributes are written only when some stream field is nonzero or non-empty;
        // otherwise the reader's zero defaults rebuild the same empty state.
        const bool hasSseFacts =
            IsSse != 0 || sse.SseFinalResponseStateReceived != 0 || sse.SseSummaryReceived != 0 ||
            sse.SseTotalEvents > 0 || sse.SseFirstEventNumber > 0 || sse.SseLastEventNumber > 0 ||
            sse.SseCapturedBytes > 0 || !sse.SseLastEventId.empty() || sse.SseCompletionReason != 0 ||
            sse.SseIssueFlags != 0 || sse.SseEndedCleanly != 0 || !sse.SseEvents.empty();
        if (hasSseFacts) {
            SetInt(element, "IsSse", 1);
            SetInt(element, "SseFinalResponseStateReceived", sse.SseFinalResponseStateReceived);
            SetInt(element, "SseSummaryReceived", sse.SseSummaryReceived);
            SetInt(element, "SseTotalEvents", sse.SseTotalEvents);
            SetInt(element, "SseFirstEventNumber", sse.SseFirstEventNumber);
            SetInt(element, "SseLastEventNumber", sse.SseLastEventNumber);
            SetInt64(element, "SseCapturedBytes", sse.SseCapturedBytes);
            SetEscapedAttribute(element, "SseLastEventId", sse.SseLastEventId);
            SetUInt(element, "SseCompletionReason", sse.SseCompletionReason);
            SetUInt(element, "SseIssueFlags", sse.SseIssueFlags);
            SetInt(element, "SseEndedCleanly", sse.SseEndedCleanly);
            // This attribute is derived here rather than stored. Since SseIssueFlags is always
            // written alongside it, the reader re-derives it, and the stored value counts only in
            // files without SseIssueFlags.
            SetInt(element, "SseWasTruncated", DerivedSseTruncation() ? 1 : 0);
        }

        SetInt(element, "Is64bit", Is64bit);
        SetInt(element, "IsClient", IsClient);
        SetEscapedAttribute(element, "IpAddr", IpAddr);
        SetEscapedAttribute(element, "Url", Url);
        SetInt(element, "IsError", IsError);
        SetInt(element, "IsModified", IsModified);
        SetInt(element, "IsWebsocket", IsWebsocket);
        SetInt(element, "IsBookmarked", IsBookmarked);

        // Always written, because ReadXml refuses a record without Timings, Request or Response.
        XMLElement* timings = element->InsertNewChildElement("Timings");
        SetInt64(timings, "conStart", Timings.conStart);
        SetInt64(timings, "conEnd", Timings.conEnd);
        SetInt64(timings, "sendStart", Timings.sendStart);
        SetInt64(timings, "sendEnd", Timings.sendEnd);
        SetInt64(timings, "recvStart", Timings.recvStart);
        SetInt64(timings, "recvEnd", Timings.recvEnd);

        const GrpcCallFields& grpc = Grpc();
        XMLElement* request = element->InsertNewChildElement("Request");
        WritePartSizes(request, Request);
        SetEscapedIfNotEmpty(request, "GrpcService", grpc.GrpcService);
        SetEscapedIfNotEmpty(request, "GrpcMethod", grpc.GrpcMethod);
        SetEscapedIfNotEmpty(request, "GrpcEncoding", grpc.GrpcEncoding);
        SetEscapedIfNotEmpty(request, "GrpcAcceptEncoding", grpc.GrpcAcceptEncoding);
        if (grpc.RequestGrpcMessageCount > 0) SetInt(request, "GrpcMessageCount", grpc.RequestGrpcMessageCount);
        // The header is written even when empty, because the reader fails a part without it.
        WriteHeaderElement(request, Request.Header, scratch);
        if (!grpc.RequestMetadataRaw.empty()) {
            WriteCDataElement(request, "MetadataRaw", grpc.RequestMetadataRaw, scratch);
        }
        // The short form writes no Content, and the short-form reader therefore clears the blocks
        // instead of looking for Content.
        if (!shortForm) {
            if (!grpc.RequestGrpcMessages.empty() && !WriteGrpcMessagesElement(request, grpc.RequestGrpcMessages)) {
                return false;
            }
            if (!WriteContentElement(request, Request, scratch)) return false;
        }

        XMLElement* response = element->InsertNewChildElement("Response");
        // The status code is stored as escaped text rather than a number, so any status line text
        // round-trips.
        SetEscapedAttribute(response, "StatusCode", StatusCode);
        WritePartSizes(response, Response);
        SetEscapedIfNotEmpty(response, "GrpcStatus", grpc.GrpcStatus);
        SetEscapedIfNotEmpty(response, "GrpcMessage", grpc.GrpcMessage);
        if (grpc.ResponseGrpcMessageCount > 0) SetInt(response, "GrpcMessageCount", grpc.ResponseGrpcMessageCount);
        WriteHeaderElement(response, Response.Header, scratch);
        if (!grpc.ResponseMetadataRaw.empty()) {
            WriteCDataElement(response, "MetadataRaw", grpc.ResponseMetadataRaw, scratch);
        }
        if (!grpc.TrailersRaw.empty()) WriteCDataElement(response, "TrailersRaw", grpc.TrailersRaw, scratch);
        if (!shortForm) {
            if (!grpc.ResponseGrpcMessages.empty() && !WriteGrpcMessagesElement(response, grpc.ResponseGrpcMessages)) {
                return false;
            }
            if (!WriteContentElement(response, Response, scratch)) return false;
            // Stream events belong to the full form only; the short form keeps just the
            // final-state flag of the stream.
            if (!sse.SseEvents.empty()) WriteSseEventsElement(response, sse.SseEvents, scratch);
        }
        return true;
    } catch (const std::exception&) {
        // Every failure of this method ends here as false and is never rethrown, matching the
        // session file's rule that nothing throws.
        return false;
    }
}

bool SessionItem::ReadXml(const XMLElement* element, bool shortForm) {
    try {
        XmlElementTree tree;
        // The tinyxml2 element is copied into an XmlElementTree so that both readers go through
        // the XmlElementRef overload; a failed copy ends as false.
        tree.CopyFrom(*element);
        return ReadXml(tree.Root(), shortForm);
    } catch (const std::exception&) {
        return false;
    }
}

bool SessionItem::ReadXml(const XmlElementRef& element, bool shortForm) {
    try {
        const XmlElementRef timings = element.FirstChildElement("Timings");
        const XmlElementRef request = element.FirstChildElement("Request");
        const XmlElementRef response = element.FirstChildElement("Response");
        // A record missing any of the three children fails before any field has been assigned.
        if (!timings || !request || !response) return false;

        Id = ReadUIntAttribute(element, "Id", 0);
        ClientId = ReadUIntAttribute(element, "ClientId", 0);
        ServerId = ReadUIntAttribute(element, "ServerId", 0);
        ConnectionId = ReadUIntAttribute(element, "ConnectionId", 0);
        StreamId = ReadUIntAttribute(element, "StreamId", 0);
        const int32_t version = ReadIntAttribute(element, "ProtocolVersion", kProtocolUnknown);
        // An unreadable or unrecognized version becomes kProtocolUnknown, so only the known
        // constants ever reach the record.
        ProtocolVersion = IsKnownProtocolVersion(version) ? version : kProtocolUnknown;
        ProcessId = ReadUIntAttribute(element, "ProcessId", 0);
        User = ReadEscapedAttribute(element, "User");
        App = ReadEscapedAttribute(element, "App");
        Comment = ReadEscapedAttribute(element, "Comment");
        NegotiatedAlpn = ReadEscapedAttribute(element, "NegotiatedAlpn");
        IsGrpc = ReadIntAttribute(element, "IsGrpc", 0);
        IsSse = ReadIntAttribute(element, "IsSse", 0);
        // The stream's and the call's fields are read aside and kept only
        // when the record has any: most records have none and then hold no
        // block for them.
        SseStreamFields sse;
        sse.SseFinalResponseStateReceived = ReadIntAttribute(element, "SseFinalResponseStateReceived", 0);
        sse.SseSummaryReceived = ReadIntAttribute(element, "SseSummaryReceived", 0);
        sse.SseTotalEvents = ReadIntAttribute(element, "SseTotalEvents", 0);
        sse.SseFirstEventNumber = ReadIntAttribute(element, "SseFirstEventNumber", 0);
        sse.SseLastEventNumber = ReadIntAttribute(element, "SseLastEventNumber", 0);
        sse.SseCapturedBytes = ReadInt64Attribute(element, "SseCapturedBytes", 0);
        sse.SseLastEventId = ReadEscapedAttribute(element, "SseLastEventId");
        sse.SseCompletionReason = ReadUIntAttribute(element, "SseCompletionReason", 0);
        sse.SseIssueFlags = ReadUIntAttribute(element, "SseIssueFlags", 0);
        sse.SseEndedCleanly = ReadIntAttribute(element, "SseEndedCleanly", 0);
        // When SseIssueFlags is present, truncation is re-derived from the fields read just above,
        // so this must come after them; otherwise the stored SseWasTruncated value is used.
        sse.SseWasTruncated = element.Attribute("SseIssueFlags") ? (sse.DerivedTruncation() ? 1 : 0)
                                                                  : ReadIntAttribute(element, "SseWasTruncated", 0);
        Is64bit = ReadIntAttribute(element, "Is64bit", 0);
        // IsClient defaults to 1 rather than 0 when the attribute is absent.
        IsClient = ReadIntAttribute(element, "IsClient", 1);
        IpAddr = ReadEscapedAttribute(element, "IpAddr");
        Url = ReadEscapedAttribute(element, "Url");
        IsError = ReadIntAttribute(element, "IsError", 0);
        IsModified = ReadIntAttribute(element, "IsModified", 0);
        IsWebsocket = ReadIntAttribute(element, "IsWebsocket", 0);
        IsBookmarked = ReadIntAttribute(element, "IsBookmarked", 0);

        // Cleared first so that any timing field not read below does not keep a value from before.
        Timings.Clear();
        Timings.conStart = ReadInt64Attribute(timings, "conStart", 0);
        Timings.conEnd = ReadInt64Attribute(timings, "conEnd", 0);
        Timings.sendStart = ReadInt64Attribute(timings, "sendStart", 0);
        Timings.sendEnd = ReadInt64Attribute(timings, "sendEnd", 0);
        Timings.recvStart = ReadInt64Attribute(timings, "recvStart", 0);
        Timings.recvEnd = ReadInt64Attribute(timings, "recvEnd", 0);

        // Starts from default gRPC fields, so any attribute or CDATA missing from the file stays
        // at its default.
        GrpcCallFields grpc;
        ReadPartSizes(request, Request);
        grpc.GrpcService = ReadEscapedAttribute(request, "GrpcService");
        grpc.GrpcMethod = ReadEscapedAttribute(request, "GrpcMethod");
        grpc.GrpcEncoding = ReadEscapedAttribute(request, "GrpcEncoding");
        grpc.GrpcAcceptEncoding = ReadEscapedAttribute(request, "GrpcAcceptEncoding");
        grpc.RequestGrpcMessageCount = ReadIntAttribute(request, "GrpcMessageCount", 0);
        // The header is required; a missing one fails the record after the earlier fields have
        // already been assigned.
        if (!ReadHeaderElement(request, Request.Header)) return false;
        ReadCDataElement(request, "MetadataRaw", grpc.RequestMetadataRaw);
        if (shortForm) {
            // The short form has no Content element, so the blocks are emptied rather than left
            // from before.
            Request.ClearBlocks();
        } else {
            ReadGrpcMessagesElement(request, grpc.RequestGrpcMessages);
            // In the full form, a missing or unreadable Content fails the record.
            if (!ReadContentElement(request, Request)) return false;
        }

        StatusCode = ReadEscapedAttribute(response, "StatusCode");
        ReadPartSizes(response, Response);
        grpc.GrpcStatus = ReadEscapedAttribute(response, "GrpcStatus");
        grpc.GrpcMessage = ReadEscapedAttribute(response, "GrpcMessage");
        grpc.ResponseGrpcMessageCount = ReadIntAttribute(response, "GrpcMessageCount", 0);
        if (!ReadHeaderElement(response, Response.Header)) return false;
        ReadCDataElement(response, "MetadataRaw", grpc.ResponseMetadataRaw);
        ReadCDataElement(response, "TrailersRaw", grpc.TrailersRaw);
        if (shortForm) {
            // The response blocks are emptied for the same reason as the request's.
            Response.ClearBlocks();
            // The short form keeps of the stream only that its final state came.
            sse = SseStreamFields{.SseFinalResponseStateReceived = sse.SseFinalResponseStateReceived};
        } else {
            ReadGrpcMessagesElement(response, grpc.ResponseGrpcMessages);
            if (!ReadContentElement(response, Response)) return false;
            // This replaces the event list read aside; the list ends empty when the response has
            // no SseEvents.
            ReadSseEventsElement(response, sse.SseEvents);
        }
        // The gRPC and stream fields are set only after both parts have been read, so a record
        // that fails earlier keeps its previous values for them.
        SetGrpc(std::move(grpc));
        SetSse(std::move(sse));

        // Runs last, so it sees every field as read from the file.
        DeriveProtocolVersion();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velmora::session
