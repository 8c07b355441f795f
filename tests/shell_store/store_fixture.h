/*
 * Gives the store tests one fixture and a set of builders for engine records. StoreTest owns the
 * profile, the once-per-run flags, the usage counters, the two fakes, the probes and the store,
 * and builds the store last from references to all of them, so Restart can swap in a new store
 * while every seam and stored note carries over. The builders fix the head text, the timing
 * offsets and the sizes, so a test can work out byte totals, row deltas and times in advance.
 * Tests compare the fakes' logs as whole vectors of lines, so the exact text of each line is part
 * of what they check.
 */
#pragma once
// A transaction store over fake seams: the refresh and the window notices
// write each call as one line of a log, the clock and the memory reading are
// values the test sets. Usage notes and the Java note go to a real profile in
// the test's private folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/engine_messages.h"
#include "platform/diag_log.h"
#include "platform/profile.h"
#include "shell/core/transaction_store.h"
#include "shell/core/usage_counters.h"
#include "support/test_env.h"

namespace storetest {

using namespace velmora::link;
using namespace velmora::platform;
using namespace velmora::session;
using namespace velmora::ui;

using Log = std::vector<std::string>;

// Gives the short list names used in both fakes' log lines; the switch has no default, so the
// trailing "?" covers any value outside the three listed.
inline const char* ListName(HitCountList list) {
    switch (list) {
        case HitCountList::HttpFilter: return "filter";
        case HitCountList::AutoResponder: return "autoresponder";
        case HitCountList::Modifier: return "modifier";
    }
    return "?";
}

class FakeRefresh : public IStoreRefresh {
public:
    // Read back through IsSizing; tests set it to send the store down its deferred paths, which
    // log "owe" lines instead of arming timers.
    bool sizing = false;
    Log log;

    bool IsSizing() const override { return sizing; }
    void SetDeferredStatusBar() override { log.push_back("owe status bar"); }
    void SetDeferredRefresh(bool force) override { log.push_back(force ? "owe refresh force" : "owe refresh"); }
    void SetDeferredHitCounts(HitCountList list) override { log.push_back(std::string("owe hits ") + ListName(list)); }
    // The line holds the record's id and the size delta the store passed, so tests can read the
    // byte count the store worked out for the row.
    void QueueTransactionRow(HttpTransaction* t, bool isNew, int32_t delta) override {
        log.push_back(std::string(isNew ? "new row " : "changed row ") + std::to_string(t->Id) + " " +
                      std::to_string(delta));
    }
    void ScheduleGridRedraw() override { log.push_back("grid redraw"); }
    void ArmRefreshTimers(bool force) override { log.push_back(force ? "arm refresh force" : "arm refresh"); }
    // The timer is written as its numeric value, so a call with timer 4 and 150 ms logs "timer 4
    // 150", the form the slot tests look for.
    void StartTimer(MainFrameTimer timer, int ms) override {
        log.push_back("timer " + std::to_string(static_cast<int>(timer)) + " " + std::to_string(ms));
    }
    // The body follow-up as the scheduler keeps it.
    bool bodyFollowPending = false;
    std::set<uint32_t> bodyFollowIds;
    // Returns whether a follow-up was already pending and marks one pending, so the first call
    // returns false and every later call returns true until a test resets the flag; each id is
    // also kept in the set.
    bool FollowResponseBody(uint32_t id) override {
        log.push_back("follow body " + std::to_string(id));
        bodyFollowIds.insert(id);
        return std::exchange(bodyFollowPending, true);
    }
    // The 7 is fixed text here, not read from a MainFrameTimer value; only the delay varies.
    void StartBodyFollowTimer(int ms) override { log.push_back("timer 7 " + std::to_string(ms)); }
    void ForgetLastShownRow() override { log.push_back("forget shown row"); }
};

class FakeNotices : public IStoreNotices {
public:
    // The count ActiveGridRowCount reports; it only changes when a test sets it.
    int activeRows = 0;
    Log log;
    // A copy of each map handed over, in call order, beside the log line that names its list.
    std::vector<HitCountMap> handedOver;

    void SetGridEmptyText(SessionGrid grid, const std::string& text) override {
        log.push_back(std::string(grid == SessionGrid::Outbound ? "outbound text: " : "inbound text: ") + text);
    }
    int ActiveGridRowCount() const override { return activeRows; }
    void HandOverHitCounts(HitCountList list, const HitCountMap& hits) override {
        log.push_back(std::string("hits to ") + ListName(list));
        handedOver.push_back(hits);
    }
    void ShowJavaMessageBar() override { log.push_back("java bar"); }
    void ShowMemoryMessageBox(const std::string& text) override { log.push_back("memory box: " + text); }
    void CloseMemoryMessageBox() override { log.push_back("closed the memory box"); }
    void ShowCaptureState(bool stopped) override { log.push_back(stopped ? "capture stopped" : "capture running"); }
};

// The guard's clock and memory reading.
struct FakeProbes {
    // Returned by the store's tick probe on each call; it only moves when a test changes it.
    uint32_t tick = 1000;
    // 100 << 20, that is 100 MiB, by default; setting nullopt makes the memory probe return no
    // reading.
    std::optional<uint64_t> privateBytes = uint64_t{100} << 20;
    // Raised by the memory probe lambda built in Restart on each reading the store takes.
    int readings = 0;
    int returns = 0;  // freed memory handed back to the system
};

// Connect start and end fall 5 and 1 before the send start, or are 0 when sendStart is 0 or less;
// send start equals send end and receive start equals receive end. Example: Times(1000, 1300)
// gives 995, 999, 1000, 1000, 1300, 1300.
inline TimingBlock Times(int64_t sendStart, int64_t recvEnd = 0) {
    TimingBlock t;
    t.conStart = sendStart > 0 ? sendStart - 5 : 0;
    t.conEnd = sendStart > 0 ? sendStart - 1 : 0;
    t.sendStart = sendStart;
    t.sendEnd = sendStart;
    t.recvStart = recvEnd;
    t.recvEnd = recvEnd;
    // A fixed marker the records tests check, so they can tell the store keeps this word as the
    // engine sent it.
    t.reserved = 77;
    return t;
}

// The head text is fixed, so tests take its length from a built record; raw and unzipped sizes are
// both rawSize, and Head.Time equals the send start.
inline RequestHeadersRecord RequestHead(uint32_t id, bool isClient, int64_t sendStart,
                                        const std::string& url = "http://www.example.com/index.html",
                                        uint32_t rawSize = 0) {
    RequestHeadersRecord r;
    r.Head.TransactionId = id;
    r.Head.Timing = Times(sendStart);
    r.Head.Time = sendStart;
    r.ProcessName = "browser";
    r.Is64bit = 1;
    r.IsClient = isClient ? 1 : 0;
    r.Url = url;
    r.RequestHead = "GET /index.html HTTP/1.1\r\nHost: www.example.com\r\n\r\n";
    r.ContentSizeRaw = rawSize;
    r.ContentSizeUnzip = rawSize;
    return r;
}

// The timing runs from sendStart to recvEnd and Head.Time is the receive end; the status line and
// head text are fixed, so tests read their lengths from a built record.
inline ResponseHeadersRecord ResponseHead(uint32_t id, int64_t sendStart, int64_t recvEnd, uint32_t rawSize = 0) {
    ResponseHeadersRecord r;
    r.Head.TransactionId = id;
    r.Head.Timing = Times(sendStart, recvEnd);
    r.Head.Time = recvEnd;
    r.StatusCode = "HTTP/1.1 200 OK";
    r.ResponseHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n";
    r.ContentSizeRaw = rawSize;
    r.ContentSizeUnzip = rawSize;
    return r;
}

// A body chunk whose bytes are `text`.
inline BodyChunkRecord Chunk(uint32_t id, uint32_t packetId, const std::string& text, int64_t time) {
    BodyChunkRecord chunk;
    chunk.Head.TransactionId = id;
    chunk.Head.Time = time;
    chunk.PacketId = packetId;
    // The length comes from the text, so an empty text gives a chunk of length 0 with no bytes
    // copied.
    chunk.Length = static_cast<uint32_t>(text.size());
    chunk.Data.CopyFrom(text.data(), chunk.Length);
    return chunk;
}

inline std::string BlockText(const ContentBlock& block) {
    // Reads Length bytes from the payload as a string, so a block's bytes can be compared with the
    // chunk text that filled it.
    return {reinterpret_cast<const char*>(block.Payload.get()), block.Length};
}

inline GrpcMessageChunkRecord GrpcChunk(uint32_t id, uint32_t direction, uint32_t number, uint32_t size, uint32_t offset,
                                 const std::string& text) {
    GrpcMessageChunkRecord chunk;
    chunk.Head.TransactionId = id;
    chunk.Direction = direction;
    chunk.Number = number;
    chunk.Size = size;
    // Compression, parse result and encoding are fixed; Size, the whole message size, is passed
    // apart from the chunk's own length, so one message can arrive in several chunks.
    chunk.Compressed = 1;
    chunk.ParseSucceeded = 1;
    chunk.Encoding = "gzip";
    chunk.Offset = offset;
    chunk.ChunkLength = static_cast<uint32_t>(text.size());
    chunk.Data.CopyFrom(text.data(), chunk.ChunkLength);
    return chunk;
}

inline WebSocketFrameChunkRecord FrameChunk(uint32_t id, uint32_t direction, uint32_t packetId, uint32_t total,
                                     uint32_t offset, const std::string& text, bool last, int64_t time,
                                     uint32_t wireBytes) {
    WebSocketFrameChunkRecord chunk;
    chunk.Head.TransactionId = id;
    chunk.Head.Time = time;
    chunk.Direction = direction;
    chunk.PacketId = packetId;
    // Opcode and the Final bit are fixed; LastChunk marks the frame's closing chunk, and
    // TotalLength with Offset places this chunk in the frame.
    chunk.OpCode = 1;
    chunk.Final = 1;
    chunk.TotalLength = total;
    chunk.Offset = offset;
    chunk.ChunkLength = static_cast<uint32_t>(text.size());
    chunk.LastChunk = last ? 1 : 0;
    chunk.Data.CopyFrom(text.data(), chunk.ChunkLength);
    chunk.WireBytes = wireBytes;
    return chunk;
}

inline SseEventChunkRecord EventChunk(uint32_t id, int32_t number, const std::string& text, int64_t captured,
                               int64_t time, const char* eventId = nullptr) {
    SseEventChunkRecord chunk;
    chunk.Head.TransactionId = id;
    chunk.Head.Time = time;
    chunk.Number = number;
    // The event id is set only when one is given; otherwise the record keeps its default and
    // HasEventId stays unset.
    if (eventId != nullptr) {
        chunk.HasEventId = 1;
        chunk.EventId = eventId;
    }
    chunk.ChunkLength = static_cast<uint32_t>(text.size());
    // Every chunk built here is its event's final chunk.
    chunk.FinalChunk = 1;
    chunk.Data.CopyFrom(text.data(), chunk.ChunkLength);
    chunk.CapturedBytes = captured;
    return chunk;
}

// A store with capture running, over the fakes and a private profile.
class StoreTest : public testing::Test {
protected:
    StoreTest() {
        // The profile is opened before Restart because the store is built over it.
        profile.Open(Profile::UserProfilePath());
        Restart();
    }

    // A new store over the same profile (as at the next window creation).
    void Restart() {
        // The old store is destroyed before the new one is built, so two stores never hold the
        // same seams and profile at once.
        store.reset();
        // The probes capture this, so they read probes as it stands at each call rather than as it
        // was at construction.
        store = std::make_unique<TransactionStore>(
            refresh, notices, usage, profile,
            StoreProbes{[this] { return probes.tick; },
                        [this] {
                            ++probes.readings;
                            return probes.privateBytes;
                        }});
        // Each new store starts with capture running; the notices log is then cleared, which drops
        // anything setting up the store wrote to it, while the refresh log is left as it is.
        store->SetCaptureStopped(false);
        notices.log.clear();
    }

    void ClearLogs() {
        refresh.log.clear();
        notices.log.clear();
    }

    // The diagnostics log's lines that hold `text`.
    static std::vector<std::string> DiagnosticLines(const std::string& text) {
        std::vector<std::string> found;
        const std::string all = testsupport::ReadFileText(DiagnosticLogPath());
        size_t at = 0;
        while (at < all.size()) {
            size_t end = all.find('\n', at);
            if (end == std::string::npos) end = all.size();
            const std::string line = all.substr(at, end - at);
            if (line.find(text) != std::string::npos) found.push_back(line);
            // Steps past the newline; on the last line end equals the size, so at moves beyond it
            // and the loop stops.
            at = end + 1;
        }
        return found;
    }

    // A profile value of the root as another reader of the file sees it.
    std::optional<int64_t> StoredNote(const std::string& section, const std::string& name) const {
        // A separate read-only Profile loads the file, so the value is what the store has written
        // out, not what the test's own Profile holds in memory.
        Profile reader;
        reader.LoadReadOnly(Profile::UserProfilePath());
        const auto value = reader.Get(section, name);
        if (!value) return std::nullopt;
        // std::get throws std::bad_variant_access if the stored value is not an int64_t.
        return std::get<int64_t>(*value);
    }

    // Declared first, so the test environment is set up before the profile and torn down after
    // everything else.
    testsupport::TestEnvironment env;
    Profile profile;
    UsageOnceFlags flags;
    // Takes the profile and flags declared above it, which are therefore built first; its callback
    // always returns false.
    UsageCounters usage{profile, [] { return false; }, flags};
    FakeRefresh refresh;
    FakeNotices notices;
    FakeProbes probes;
    // Declared last, so it is destroyed before the fakes and the profile it refers to.
    std::unique_ptr<TransactionStore> store;
};

}  // namespace storetest
