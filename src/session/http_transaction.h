#pragma once
// The record the main window keeps for every captured transaction: a
// SessionItem with the display strings that grids, views, filters and exports
// read, and the reassembly state of the transaction's Server-Sent Events and
// its WebSocket decoding state, made on first use (record_stream_state.h).
// The main window owns every HttpTransaction; everything else holds pointers.
// UI thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <json/forwards.h>

#include "session/capture_totals.h"
#include "session/record_stream_state.h"
#include "session/session_item.h"
#include "session/url_part.h"
#include "link/sse_records.h"

namespace velmora::session {

struct HttpTransaction : SessionItem {
    SharedText Scheme;                // of Url
    SharedText Version;               // protocol word of the response's status line
    SharedText ServerName;            // host of Url, with ":port" unless the port is 0, 80 or 443
    UrlPart UrlPath;                  // path of Url
    UrlPart ExtraInfo;                // query and fragment of Url
    SharedText Method;                // first word of the request line
    SharedText RequestContentType;
    SharedText ResponseContentType;

    HttpTransaction();
    ~HttpTransaction() override;

    // Sets Scheme, ServerName, UrlPath and ExtraInfo from an absolute URL
    // (scheme up to 100 bytes; host, path and extra each up to 24,576). A URL
    // that does not split leaves them as they were and gives false. Url
    // itself is the caller's. Given Url itself, UrlPath and ExtraInfo become
    // places in it; given another text, copies of their own.
    bool SetUrlDisplayStrings(std::string_view url);
    // Sets Url and then the display strings from it (UrlPath and ExtraInfo
    // as places in Url); the result of the split. Parts that were places in
    // the old Url keep their text when the new one does not split.
    bool SetUrl(std::string_view url);

    // Both heads' lengths, raw body sizes and WebSocket wire bytes.
    int64_t GetTotalSize() const;
    // The same three of the request alone, and of the response alone.
    int64_t GetSentSize() const;
    int64_t GetReceivedSize() const;

    // --- Stream state (made on first use; reading makes nothing) -----------

    // Events the reassembly limits dropped.
    uint32_t SseDroppedEvents() const;
    // Stored events AddSseEvent replaced.
    uint32_t SseReplacedEvents() const;
    // The stored events' stamp (SseEventList): while it holds, the events a
    // view read are unchanged, whatever was appended after them.
    uint32_t SseEventsStamp() const { return Sse().SseEvents.Stamp(); }
    // The events still being assembled, by event number.
    const LazyField<std::map<int32_t, SsePartialEvent>>& PendingSseEvents() const;
    // What the pending events are charged, at most 4 MiB.
    uint32_t PendingSseBytes() const;
    // Null until the first WebSocket message is decoded.
    WebSocketDecoderState* WebSocketDecoder() const;
    // The decoder, made when there is none.
    WebSocketDecoderState& EditWebSocketDecoder();
    // Whether the stream state is made (tests of what a record costs).
    bool IsStreamStateMade() const { return streamState_ != nullptr; }

    // --- Exports (transaction_export.cpp) -----------------------------------
    // Offsets are measured from the totals' earliest start; without totals
    // they are 0.

    // Fills an empty "Http" element: the session-file form, then the display
    // strings, sizes, offset, duration and speed, and the content type on
    // its Request and Response. False when the session-file form cannot be
    // written; the element then holds what was written so far.
    bool WriteExportXml(tinyxml2::XMLElement* element, const CaptureTotals* totals) const;
    // Fills an empty JSON object with the transaction. Every string is valid
    // UTF-8 (see WriteContentBlocksJson for the bodies). False when a payload
    // cannot be Base64-encoded or memory runs out; the object then holds the
    // members added before.
    bool WriteExportJson(Json::Value& object, const CaptureTotals* totals) const;

    // --- Server-Sent Events -------------------------------------------------

    // Feeds one chunk of an event; true when it completed the event, which is
    // then stored with AddSseEvent. Marks the record as a stream and takes a
    // non-zero stream id even when the chunk is refused; the chunk's event id
    // (also the record's last id), type and time reach the pending event
    // before any refusal. Events that the limits push out are counted in
    // SseDroppedEvents.
    bool AddSseEventChunk(const link::SseEventChunkRecord& chunk);
    // The same, the record free to take over the chunk's bytes (chunk.Data,
    // nothing else of it): the chunks of an event in several that arrive in
    // order are then kept as they came, and copied once when it completes.
    bool AddSseEventChunkOwned(link::SseEventChunkRecord&& chunk);
    // Stores a completed event in ascending number: a new number is inserted
    // and counted, a stored one replaced. Updates the first and last numbers
    // and the last id. Events arriving in order cost a constant time.
    void AddSseEvent(SseEventRecord event);
    // Drops the pending event with the lowest number other than `keep`,
    // counted in SseDroppedEvents; false when there is none.
    bool EvictPendingSseEvent(int32_t keep);
    // Takes the engine's summary; forgets the pending events without counting
    // them as dropped.
    void ApplySseSummary(const link::SseSummaryRecord& summary);
    void ApplySseFinalResponseState(const link::SseFinalStateRecord& state);
    // The engine's captured-byte count cut to 0..2,147,483,647 in `clamped`
    // (the cut is logged once per process); returns how far it exceeds the
    // response's raw size, else 0.
    int32_t ClampSseCapturedBytes(int64_t value, int32_t& clamped) const;
    // Raises SseCapturedBytes to `value` and the response's raw size to
    // `clamped`; never lowers either. Nothing for a value of 0 or below.
    void UpdateSseCapturedBytes(int64_t value, int32_t clamped);

private:
    void ReleasePendingSseBytes(uint32_t charge);
    void RemovePendingSseEvent(std::map<int32_t, SsePartialEvent>::iterator at);
    // Both AddSseEventChunk's work; the chunk's bytes may be taken from
    // `bytes` (chunk.Data, the caller's to give) when it is given.
    bool AddSseEventChunkFrom(const link::SseEventChunkRecord& chunk, link::OwnedBytes* bytes);
};

}  // namespace velmora::session
