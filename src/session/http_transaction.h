#pragma once
// The record the main window keeps for every captured transaction: a
// SessionItem with the display strings that grids, views, filters and exports
// read, the reassembly state of the transaction's Server-Sent Events and its
// WebSocket decoding state. The main window owns every HttpTransaction;
// everything else holds pointers. UI thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <json/forwards.h>

#include "session/ascending_list_memo.h"
#include "session/capture_totals.h"
#include "session/session_item.h"
#include "session/url_part.h"
#include "link/sse_records.h"

namespace velmora::session {

struct WebSocketDecoderState;  // session/websocket_decoder.h

// Limits of the events still being assembled.
constexpr size_t kMaxPendingSseEvents = 256;
constexpr uint32_t kMaxSseEventBytes = 262144;       // data of one event
constexpr uint32_t kMaxPendingSseBytes = 4194304;    // charged to all pending events

// One Server-Sent Event still being assembled from its chunks.
struct SsePartialEvent {
    uint32_t StreamId = 0;
    int32_t HasEventId = 0;
    std::string EventId;              // the last id carried
    int32_t HasEventType = 0;
    std::string EventType;            // the last type carried
    int64_t Timing = 0;               // message time of the latest chunk, milliseconds
    std::string Data;                 // as long as the highest chunk end seen
    std::vector<uint8_t> ReceivedMap;  // one per byte of Data: 1 once it arrived
    uint32_t ReceivedCount = 0;       // distinct data bytes received
    int32_t ExpectedLength = -1;      // the data length once a final chunk fixed it

    // What the event counts against the pending-bytes bound: its data and its
    // received map, so each data byte twice.
    uint32_t Charge() const { return static_cast<uint32_t>(Data.size() + ReceivedMap.size()); }
};

struct HttpTransaction : SessionItem {
    SharedText Scheme;                // of Url
    SharedText Version;               // protocol word of the response's status line
    SharedText ServerName;            // host of Url, with ":port" unless the port is 0, 80 or 443
    UrlPart UrlPath;                  // path of Url
    UrlPart ExtraInfo;                // query and fragment of Url
    SharedText Method;                // first word of the request line
    SharedText RequestContentType;
    SharedText ResponseContentType;
    uint32_t SseDroppedEvents = 0;    // events the reassembly limits dropped
    uint32_t SseReplacedEvents = 0;   // stored events AddSseEvent replaced (a view's sign of change)
    LazyField<std::map<int32_t, SsePartialEvent>> PendingSseEvents;  // by event number
    uint32_t PendingSseBytes = 0;     // charged to the pending events, at most 4 MiB
    // Null until the first WebSocket message is decoded. Declared last: it
    // goes first when the record is destroyed.
    std::unique_ptr<WebSocketDecoderState> WebSocketDecoder;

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

    // Whether SseEvents is in ascending Number (see SessionItem's gRPC lists).
    // Made with the first event stored.
    std::unique_ptr<AscendingListMemo<SseEventRecord, &SseEventRecord::Number>> sseEventOrder_;
};

}  // namespace velmora::session
