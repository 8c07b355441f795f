// The rules every event shares: the capture check (and the replay that
// passes it), and the step that ends an event.
#include <array>
#include <functional>

#include "store_fixture.h"

namespace storetest {
namespace {

// Everything of the store and its seams an event may change, apart from the
// usage notes.
struct StoreState {
    // Together with the fields below, this is the snapshot State takes, so a single == tells
    // whether an event changed anything.
    size_t count = 0;
    CaptureTotals totals;
    int32_t clientNumber = 0, serverNumber = 0, filteredOut = 0, filteredIn = 0;
    HitCountMap filterHits, autoResponderHits, modifierHits;
    bool javaWarnShown = false;
    // The modified flag and status code of record 1, the seeded record; both keep their defaults
    // when record 1 is absent.
    int32_t firstModified = 0;
    std::string firstStatus;
    // Both logs are compared whole, so any call the store makes on either seam counts as a change.
    Log refreshLog, noticesLog;
    // The profile's JavaWarn value as text, -1 when unset, so writing the Java note shows up as a
    // change.
    std::string javaWarn;

    // Compares field by field, with the totals split into their four members; a field added to
    // StoreState needs a term here too, or the tests stop seeing changes to it.
    bool operator==(const StoreState& o) const {
        return count == o.count && totals.BytesSent == o.totals.BytesSent &&
               totals.BytesReceived == o.totals.BytesReceived && totals.EarliestStart == o.totals.EarliestStart &&
               totals.LatestEnd == o.totals.LatestEnd && clientNumber == o.clientNumber &&
               serverNumber == o.serverNumber && filteredOut == o.filteredOut && filteredIn == o.filteredIn &&
               filterHits == o.filterHits && autoResponderHits == o.autoResponderHits &&
               modifierHits == o.modifierHits && javaWarnShown == o.javaWarnShown &&
               firstModified == o.firstModified && firstStatus == o.firstStatus && refreshLog == o.refreshLog &&
               noticesLog == o.noticesLog && javaWarn == o.javaWarn;
    }
};

// The usage notes: the once-per-run block and the notes in the profile.
struct UsageState {
    // The raw bytes of the once-per-run block, so a change to any flag or counter it holds shows
    // as a change.
    std::array<uint8_t, 15> flags{};
    // The three profile notes as another reader of the file sees them, nullopt when absent.
    std::optional<int64_t> captures, https, driver;
    bool operator==(const UsageState&) const = default;
};

class SlotRulesTest : public StoreTest {
protected:
    // A store with one outbound record (id 1) and capture running.
    void Seed() {
        // An outbound head with send start 1000 sets the earliest start; seeded events timed later
        // than 1000 then pass the timing check.
        store->OnRequestHeaders(RequestHead(1, true, 1000));
        // Drops the seed's own row and timer lines so the tests see only what later events write.
        ClearLogs();
    }

    StoreState State() const {
        StoreState s;
        s.count = store->Count();
        s.totals = store->Totals();
        s.clientNumber = store->ClientNumber();
        s.serverNumber = store->ServerNumber();
        s.filteredOut = store->FilteredOutbound();
        s.filteredIn = store->FilteredInbound();
        s.filterHits = store->HitCounts(HitCountList::HttpFilter);
        s.autoResponderHits = store->HitCounts(HitCountList::AutoResponder);
        s.modifierHits = store->HitCounts(HitCountList::Modifier);
        s.javaWarnShown = store->JavaWarnShown();
        // Record 1 can be absent, and then the two fields keep their defaults.
        if (HttpTransaction* first = store->FindTransaction(1)) {
            s.firstModified = first->IsModified;
            s.firstStatus = first->StatusCode;
        }
        s.refreshLog = refresh.log;
        s.noticesLog = notices.log;
        s.javaWarn = std::to_string(profile.GetInt("Settings", "JavaWarn", -1));
        return s;
    }
    UsageState Usage() const {
        // The order must match UsageState's members: the flags' bytes first, then TmCap, TmHttps
        // and TmDrv.
        return {flags.bytes, StoredNote("", "TmCap"), StoredNote("", "TmHttps"), StoredNote("", "TmDrv")};
    }
};

// Builds a stream summary for id with timing from 1000 to 1200 and the given captured byte count.
SseSummaryRecord Summary(uint32_t id, int64_t capturedBytes) {
    SseSummaryRecord summary;
    summary.Head.TransactionId = id;
    summary.Head.Timing = Times(1000, 1200);
    summary.SseCapturedBytes = capturedBytes;
    return summary;
}

// Builds a final response state for id with timing from 1000 to 1300 and the given raw size.
SseFinalStateRecord FinalState(uint32_t id, uint32_t rawSize) {
    SseFinalStateRecord state;
    state.Head.TransactionId = id;
    state.Head.Timing = Times(1000, 1300);
    state.ContentSizeRaw = rawSize;
    return state;
}

// The label's leading number is also read by the test, which gives slots 4 and 6 their own checks.
struct SlotCase {
    const char* slot;
    std::function<void(TransactionStore&)> fire;
};

// One event per slot, each of which changes something while capture runs.
// Slot 6's URL is https in capitals.
std::vector<SlotCase> SlotCases() {
    // Copied by value into slot 5's lambda, so it is still alive when the case is fired later.
    ConnectionInfoRecord java;
    java.ProcessName = "javaw.exe";
    // Each case runs on a fresh store, so the listed order does not matter; slot 6 adds record 2
    // at 2000, later than the seed, so it is not refused, and the https note is still expected
    // from it, so the scheme match cannot depend on case.
    return {
        {"0 filtered", [](TransactionStore& s) { s.OnTransactionFiltered(1, 9); }},
        {"1 modified", [](TransactionStore& s) { s.OnTransactionModified(1); }},
        {"2 auto-responder hit", [](TransactionStore& s) { s.OnAutoResponderRuleHit(4); }},
        {"3 modifier hit", [](TransactionStore& s) { s.OnModifierRuleHit(6); }},
        {"4 driver active", [](TransactionStore& s) { s.OnDriverActive(1); }},
        {"5 connection", [java](TransactionStore& s) { s.OnConnectionInfo(java); }},
        {"6 request head", [](TransactionStore& s) { s.OnRequestHeaders(RequestHead(2, true, 2000, "HTTPS://a.example/")); }},
        {"9 response head", [](TransactionStore& s) { s.OnResponseHeaders(ResponseHead(1, 1000, 1500)); }},
        {"7 request chunk", [](TransactionStore& s) { s.OnRequestContent(Chunk(1, 1, "a", 1100)); }},
        {"8 owned request chunk", [](TransactionStore& s) { s.OnRequestContentOwned(Chunk(1, 1, "a", 1100)); }},
        {"10 response chunk", [](TransactionStore& s) { s.OnResponseContent(Chunk(1, 1, "a", 1100)); }},
        {"11 owned response chunk", [](TransactionStore& s) { s.OnResponseContentOwned(Chunk(1, 1, "a", 1100)); }},
        {"12 gRPC message", [](TransactionStore& s) { s.OnGrpcMessage(GrpcChunk(1, 0, 1, 1, 0, "g")); }},
        {"13 WebSocket frame", [](TransactionStore& s) { s.OnWebSocketFrame(FrameChunk(1, 1, 1, 1, 0, "w", true, 1100, 3)); }},
        {"14 event chunk", [](TransactionStore& s) { s.OnSseEventChunk(EventChunk(1, 1, "e", 10, 1100)); }},
        {"15 stream summary", [](TransactionStore& s) { s.OnSseSummary(Summary(1, 20)); }},
        {"16 final state", [](TransactionStore& s) { s.OnSseFinalResponseState(FinalState(1, 30)); }},
    };
}

// StoppedReplaying is stopped capture with a replay feeding records, the case the file's header
// says passes the capture check.
enum class Mode { Running, Stopped, StoppedReplaying };

TEST_F(SlotRulesTest, CaptureCheckAndReplayPerSlot) {
    for (const Mode mode : {Mode::Running, Mode::Stopped, Mode::StoppedReplaying}) {
        for (const SlotCase& c : SlotCases()) {
            SCOPED_TRACE(std::string(c.slot) + (mode == Mode::Running   ? ", running"
                                                : mode == Mode::Stopped ? ", stopped"
                                                                        : ", stopped, replaying"));
            // A fresh store, profile notes and once-per-run block for each case.
            profile.DeleteValue("Settings", "JavaWarn");
            // The store is seeded before the notes and flags are reset, so the seed's capture
            // count and TmCap note are not part of the baseline.
            Restart();
            Seed();
            for (const char* note : {"TmCap", "TmHttps", "TmDrv"}) profile.DeleteValue("", note);
            flags = UsageOnceFlags{};
            // Capture is stopped only after the seed, since a stopped store would not take the
            // seed's head.
            store->SetCaptureStopped(mode != Mode::Running);
            store->SetReplaying(mode == Mode::StoppedReplaying);
            // Drops whatever the stop and replay settings wrote to the logs, so the baseline
            // starts with empty logs.
            ClearLogs();
            const StoreState storeBefore = State();
            const UsageState usageBefore = Usage();

            c.fire(*store);

            // Slots are told apart by the first character of their label; no other label starts
            // with 4 or 6, but a 1 would also match 10 to 16.
            const bool isDriver = std::string(c.slot).starts_with("4");
            const bool isRequest = std::string(c.slot).starts_with("6");
            const StoreState storeAfter = State();
            const UsageState usageAfter = Usage();
            if (mode == Mode::Stopped) {
                // While stopped, no slot changes anything the store snapshot holds.
                EXPECT_TRUE(storeAfter == storeBefore);
                // Only the driver note and, before the check, the https note.
                EXPECT_EQ(usageAfter == usageBefore, !isDriver && !isRequest);
                if (isRequest) {
                    EXPECT_EQ(usageAfter.https, 1);
                    // TmCap stays as it was and the block's capture count stays 0, so the https
                    // note is written before the check and the capture is counted only after it.
                    EXPECT_EQ(usageAfter.captures, usageBefore.captures);
                    EXPECT_EQ(flags.CaptureCount(), 0u);
                }
            } else {
                // Every slot but 4 changes the store; slot 4 only notes.
                EXPECT_EQ(storeAfter == storeBefore, isDriver);
                if (isRequest && mode == Mode::StoppedReplaying) {
                    // A replayed record counts neither a capture nor https.
                    EXPECT_TRUE(usageAfter == usageBefore);
                } else if (isRequest) {
                    EXPECT_EQ(usageAfter.https, 1);
                    // The count reads 1, not 2, because the flags were reset after the seed
                    // counted its own capture.
                    EXPECT_EQ(flags.CaptureCount(), 1u);
                } else {
                    // Other slots leave the notes alone; slot 4 writes the driver note, so its
                    // usage differs.
                    EXPECT_EQ(usageAfter == usageBefore, !isDriver);
                }
            }
            // The driver note reaches 1 in all three modes, stopped included.
            if (isDriver) {
                EXPECT_EQ(usageAfter.driver, 1);
            }
        }
    }
}

// What ends each event, not sizing and sizing, with the store holding one
// record before the event and when it holds more.
TEST_F(SlotRulesTest, AfterEventStepRunsExactlyOnItsPaths) {
    ConnectionInfoRecord connection;
    connection.ProcessName = "java.exe";
    // afterEvent marks a case whose event is expected to run the after-event step; refused heads
    // and empty chunks do not, and for missing records only the plain and owned chunk slots 7, 8
    // and 11 and the heads and notices do.
    struct Case {
        const char* event;
        std::function<void(TransactionStore&)> fire;
        bool afterEvent;
    } cases[] = {
        {"0 filtered", [](TransactionStore& s) { s.OnTransactionFiltered(0, 3); }, true},
        {"1 modified", [](TransactionStore& s) { s.OnTransactionModified(1); }, true},
        {"1 modified, no record", [](TransactionStore& s) { s.OnTransactionModified(99); }, true},
        {"2 auto-responder hit", [](TransactionStore& s) { s.OnAutoResponderRuleHit(3); }, false},
        {"3 modifier hit", [](TransactionStore& s) { s.OnModifierRuleHit(3); }, false},
        {"4 driver", [](TransactionStore& s) { s.OnDriverActive(1); }, false},
        {"5 java connection", [connection](TransactionStore& s) { s.OnConnectionInfo(connection); }, false},
        {"6 request head", [](TransactionStore& s) { s.OnRequestHeaders(RequestHead(5, false, 500)); }, true},
        {"6 refused request head", [](TransactionStore& s) { s.OnRequestHeaders(RequestHead(5, true, 10)); }, false},
        {"9 response head", [](TransactionStore& s) { s.OnResponseHeaders(ResponseHead(1, 1000, 1100)); }, true},
        {"9 response head, no record", [](TransactionStore& s) { s.OnResponseHeaders(ResponseHead(9, 1000, 1100)); }, true},
        {"9 refused response head", [](TransactionStore& s) { s.OnResponseHeaders(ResponseHead(1, 10, 1100)); }, false},
        {"7 request chunk", [](TransactionStore& s) { s.OnRequestContent(Chunk(1, 1, "a", 1100)); }, true},
        {"7 request chunk, no record", [](TransactionStore& s) { s.OnRequestContent(Chunk(9, 1, "a", 1100)); }, true},
        {"7 empty request chunk", [](TransactionStore& s) { s.OnRequestContent(Chunk(1, 1, "", 1100)); }, false},
        {"8 owned request chunk, no record", [](TransactionStore& s) { s.OnRequestContentOwned(Chunk(9, 1, "a", 1)); }, true},
        {"10 response chunk", [](TransactionStore& s) { s.OnResponseContent(Chunk(1, 1, "a", 1100)); }, true},
        {"11 owned response chunk", [](TransactionStore& s) { s.OnResponseContentOwned(Chunk(1, 1, "a", 1)); }, true},
        {"11 owned response chunk, no record", [](TransactionStore& s) { s.OnResponseContentOwned(Chunk(9, 1, "a", 1)); }, true},
        {"12 gRPC message", [](TransactionStore& s) { s.OnGrpcMessage(GrpcChunk(1, 0, 1, 1, 0, "g")); }, true},
        {"12 gRPC message, no record", [](TransactionStore& s) { s.OnGrpcMessage(GrpcChunk(9, 0, 1, 1, 0, "g")); }, false},
        {"12 refused gRPC message", [](TransactionStore& s) { s.OnGrpcMessage(GrpcChunk(1, 0, 1, 1, 1, "g")); }, false},
        {"13 WebSocket frame", [](TransactionStore& s) { s.OnWebSocketFrame(FrameChunk(1, 0, 1, 1, 0, "w", true, 1100, 3)); }, true},
        {"13 first chunk of a frame", [](TransactionStore& s) { s.OnWebSocketFrame(FrameChunk(1, 0, 1, 2, 0, "w", false, 1100, 3)); }, false},
        {"13 WebSocket frame, no record", [](TransactionStore& s) { s.OnWebSocketFrame(FrameChunk(9, 0, 1, 1, 0, "w", true, 1100, 3)); }, false},
        {"14 event chunk", [](TransactionStore& s) { s.OnSseEventChunk(EventChunk(1, 1, "e", 10, 1100)); }, true},
        {"14 event chunk, no record", [](TransactionStore& s) { s.OnSseEventChunk(EventChunk(9, 1, "e", 10, 1100)); }, false},
        {"15 stream summary", [](TransactionStore& s) { s.OnSseSummary(Summary(1, 20)); }, true},
        {"15 stream summary, no record", [](TransactionStore& s) { s.OnSseSummary(Summary(9, 20)); }, false},
        {"16 final state", [](TransactionStore& s) { s.OnSseFinalResponseState(FinalState(1, 30)); }, true},
        {"16 final state, no record", [](TransactionStore& s) { s.OnSseFinalResponseState(FinalState(9, 30)); }, false},
    };
    // While sizing, the step owes a status bar and, for a first record, a refresh; otherwise it
    // arms the refresh timers for a first record and then starts timer 4 with 150. Example: not
    // sizing with one record after the event gives "arm refresh", then "timer 4 150".
    const auto afterEventLines = [this](bool firstRecord) {
        Log lines;
        if (refresh.sizing) {
            lines.push_back("owe status bar");
            if (firstRecord) lines.push_back("owe refresh");
        } else {
            if (firstRecord) lines.push_back("arm refresh");
            lines.push_back("timer 4 150");
        }
        return lines;
    };
    // Lines of the refresh log that the after-event step writes.
    const auto afterEventPart = [](const Log& log) {
        Log part;
        // Row, hit and other lines are dropped; the "arm" prefix also catches "arm refresh force".
        for (const std::string& line : log)
            if (line.starts_with("owe status") || line == "owe refresh" || line.starts_with("arm") ||
                line == "timer 4 150")
                part.push_back(line);
        return part;
    };
    for (const bool sizing : {false, true}) {
        for (const bool oneRecord : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.event) + (sizing ? ", sizing" : "") + (oneRecord ? ", one record" : ""));
                store->Clear();
                // The seed is made with sizing off and the case's sizing is set afterwards, so the
                // seeding always takes the same path.
                refresh.sizing = false;
                store->OnRequestHeaders(RequestHead(1, true, 1000));
                // Record 2 at 1001 is later than record 1, so the earliest start stays 1000 and
                // the cases timed at 10 are still refused.
                if (!oneRecord) store->OnRequestHeaders(RequestHead(2, true, 1001));
                refresh.sizing = sizing;
                ClearLogs();
                c.fire(*store);
                // Read after the event: the inbound request head on a one-record store leaves two
                // records, so it expects no "arm refresh" or "owe refresh", while "1 modified, no
                // record" leaves one record and expects them.
                const bool firstRecord = store->Count() == 1;
                EXPECT_EQ(afterEventPart(refresh.log), c.afterEvent ? afterEventLines(firstRecord) : Log{});
            }
        }
    }
    // The first record of an empty store asks for the view and chart refresh.
    for (const bool sizing : {false, true}) {
        store->Clear();
        refresh.sizing = sizing;
        ClearLogs();
        // An empty store has no earliest start yet, so a head at send start 10 is not refused and
        // becomes the first record.
        store->OnRequestHeaders(RequestHead(7, true, 10));
        EXPECT_EQ(afterEventPart(refresh.log), afterEventLines(true));
    }
}

}  // namespace
}  // namespace storetest
