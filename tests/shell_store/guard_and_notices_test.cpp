// The memory guard over a fake clock and memory reading, and the notice
// events: filter hits, rule hits, the modified flag, the driver and the Java
// notice.
#include <algorithm>

#include "store_fixture.h"

namespace storetest {
namespace {

// Tests TransactionStore's memory guard and notice events through the StoreTest fixture. Its
// probes supply a settable tick count and private-bytes reading and count each reading, while its
// notices and refresh fakes log what the store asks of the window. kUnder and kOver sit either
// side of the limit, with the limit itself counting as over. The guard tests step the fake clock
// to show when the store reads memory, stops capture and shows its box. The notice tests fire
// engine events and check the hit counts, filtered counts, grid redraw, java bar and driver note.
constexpr uint64_t kUnder = kMemoryLimitBytes - 1;
constexpr uint64_t kOver = kMemoryLimitBytes;

class MemoryGuardTest : public StoreTest {
protected:
    // Counts the memory boxes by the prefix the notices fake logs for them.
    size_t BoxesShown() const {
        return static_cast<size_t>(std::count_if(notices.log.begin(), notices.log.end(),
                                                 [](const std::string& l) { return l.starts_with("memory box"); }));
    }
};

TEST_F(MemoryGuardTest, ReadsAtMostOncePer500MillisecondsAcrossTheTicksWrapToo) {
    struct Step {
        uint32_t tick;
        bool reads;
    };
    // The second run crosses the 32-bit wrap: 0xFFFFFF00 to 0xF4 is 0x100 + 0xF4 = 500 ms by
    // unsigned difference, so a read comes due there, while 0xF3 is only 499 ms. In the first run,
    // 1999 is 499 ms after the read at 1500, so 2100 reads next.
    const std::vector<std::vector<Step>> runs = {
        {{1000, true}, {1000, false}, {1499, false}, {1500, true}, {1999, false}, {2100, true}},
        {{0xFFFFFF00u, true}, {0xFFFFFFFFu, false}, {0x000000F3u, false}, {0x000000F4u, true}},
        {{0, true}, {499, false}, {500, true}},
    };
    for (const auto& run : runs) {
        // Restart gives each run a fresh store, so the first step of each run reads.
        Restart();
        for (const Step& step : run) {
            SCOPED_TRACE(step.tick);
            probes.tick = step.tick;
            const int before = probes.readings;
            // Every step returns false here; only the count of readings is checked.
            EXPECT_FALSE(store->CheckMemoryLimit());
            EXPECT_EQ(probes.readings - before, step.reads ? 1 : 0);
        }
    }
}

TEST_F(MemoryGuardTest, AFailedReadingRecordsNoTimeAndKeepsTheLastResult) {
    probes.privateBytes = kOver;
    // The call that first finds the reading over the limit returns true.
    EXPECT_TRUE(store->CheckMemoryLimit());
    probes.tick += 600;
    // Resetting the reading makes it fail, so this call returns false while MemoryOverLimit keeps
    // the earlier over result.
    probes.privateBytes.reset();
    EXPECT_FALSE(store->CheckMemoryLimit());
    EXPECT_TRUE(store->MemoryOverLimit());
    // No time was recorded: the next call reads again at once.
    probes.tick += 1;
    probes.privateBytes = kUnder;
    const int before = probes.readings;
    EXPECT_FALSE(store->CheckMemoryLimit());
    // Only 1 ms after the failed reading, a reading still happens, which shows the failed one set
    // no time.
    EXPECT_EQ(probes.readings, before + 1);
    EXPECT_FALSE(store->MemoryOverLimit());
    // Going back under the limit shows no box, so the only box is from the first crossing.
    EXPECT_EQ(BoxesShown(), 1u);
}

TEST_F(MemoryGuardTest, CrossingTheLimitStopsCaptureAndShowsTheBoxOncePerCrossing) {
    store->OnRequestHeaders(RequestHead(1, true, 100));
    probes.privateBytes = kOver;
    probes.tick += 600;
    ClearLogs();
    // 600 ms on, this storing event reads memory and finds it over, so capture stops and the
    // request is dropped, leaving the count at 1.
    store->OnRequestHeaders(RequestHead(2, true, 200));
    EXPECT_EQ(store->Count(), 1u);
    EXPECT_TRUE(store->IsCaptureStopped());
    EXPECT_EQ(notices.log, (Log{"capture stopped", std::string("memory box: ") + kMemoryLimitText}));
    // No refresh is asked for a dropped request.
    EXPECT_TRUE(refresh.log.empty());

    // While over, the user starts capture again: every storing event is
    // dropped, capture stops again at the next reading, no second box.
    for (int round = 0; round < 3; ++round) {
        store->SetCaptureStopped(false);
        probes.tick += 100;
        // Only 100 ms after the last reading, so there is no new reading; the standing over result
        // drops these storing events even though capture was restarted.
        store->OnRequestHeaders(RequestHead(10 + round, true, 300));
        store->OnResponseHeaders(ResponseHead(1, 100, 400));
        store->OnTransactionModified(1);  // not a storing event: it goes through
        probes.tick += 500;
        // 500 ms later a reading happens and is still over, so capture stops again, but no box
        // comes because this crossing was already shown.
        store->OnRequestHeaders(RequestHead(20 + round, true, 300));
        EXPECT_TRUE(store->IsCaptureStopped());
    }
    EXPECT_EQ(store->Count(), 1u);
    // The dropped response set no status code, while the modified flag went through.
    EXPECT_TRUE(store->FindTransaction(1)->StatusCode.empty());
    EXPECT_EQ(store->FindTransaction(1)->IsModified, 1);
    EXPECT_EQ(BoxesShown(), 1u);

    // Under the limit again: events are stored; over again: a new box.
    store->SetCaptureStopped(false);
    probes.privateBytes = kUnder;
    probes.tick += 600;
    // After a reading under the limit, the request is stored and the count becomes 2.
    store->OnRequestHeaders(RequestHead(30, true, 500));
    EXPECT_EQ(store->Count(), 2u);
    probes.privateBytes = kOver;
    probes.tick += 600;
    // The next reading is over again, so the response is dropped and a second box is shown for
    // this new crossing.
    store->OnResponseHeaders(ResponseHead(30, 500, 600));
    EXPECT_TRUE(store->FindTransaction(30)->StatusCode.empty());
    EXPECT_EQ(BoxesShown(), 2u);
}

// The guard's box asks the user to clear and start capture again; once a
// start holds, a box of the guard still on screen is out of date and goes. A
// refused start keeps its own box up, and a start with no box of the guard
// shown since the last one closes nothing.
TEST_F(MemoryGuardTest, AStartThatHoldsClosesTheGuardsBoxStillShown) {
    store->SetCaptureStopped(true);
    ClearLogs();
    // With no guard box shown, a start only logs capture running.
    EXPECT_TRUE(store->StartCapture());
    EXPECT_EQ(notices.log, (Log{"capture running"}));

    store->OnRequestHeaders(RequestHead(1, true, 100));
    probes.privateBytes = kOver;
    probes.tick += 600;
    store->OnRequestHeaders(RequestHead(2, true, 200));
    ASSERT_TRUE(store->IsCaptureStopped());
    ClearLogs();
    // With the reading still over, StartCapture returns false, keeps capture stopped and shows the
    // still-over box instead.
    EXPECT_FALSE(store->StartCapture());
    EXPECT_EQ(notices.log, (Log{"capture stopped", std::string("memory box: ") + kMemoryStillOverLimitText}));

    probes.privateBytes = kUnder;
    ClearLogs();
    // Now under the limit, the start holds and first closes the guard's box that is still shown.
    EXPECT_TRUE(store->StartCapture());
    EXPECT_EQ(notices.log, (Log{"closed the memory box", "capture running"}));

    store->SetCaptureStopped(true);
    ClearLogs();
    // No guard box has been shown since the last close, so nothing is closed.
    EXPECT_TRUE(store->StartCapture());
    EXPECT_EQ(notices.log, (Log{"capture running"}));
}

TEST_F(MemoryGuardTest, AReplayIsGuardedToo) {
    probes.privateBytes = kOver;
    store->SetCaptureStopped(true);
    // Even with capture stopped, a replay's storing event is checked against the limit, so nothing
    // is stored and the box is shown.
    store->SetReplaying(true);
    store->OnRequestHeaders(RequestHead(1, true, 100));
    EXPECT_EQ(store->Count(), 0u);
    EXPECT_EQ(BoxesShown(), 1u);
}

using NoticesTest = StoreTest;

TEST_F(NoticesTest, RuleHitsCountByIdIgnoringZeroAndBelowAsSigned) {
    // Mixes zero, values above INT32_MAX and INT32_MAX itself; read as signed, 0xFFFFFFFD is -3
    // and 0x80000000 is INT32_MIN.
    const uint32_t ids[] = {5, 5, 7, 0, 0xFFFFFFFDu, 0x80000000u, 0x7FFFFFFFu, 5};
    for (const HitCountList list : {HitCountList::AutoResponder, HitCountList::Modifier}) {
        SCOPED_TRACE(ListName(list));
        for (const uint32_t id : ids) {
            if (list == HitCountList::AutoResponder) store->OnAutoResponderRuleHit(id);
            else store->OnModifierRuleHit(id);
        }
        // Rule hits drop 0 and every id that is negative as signed, leaving 5 three times and 7
        // and 0x7FFFFFFF once each.
        EXPECT_EQ(store->HitCounts(list), (HitCountMap{{5, 3}, {7, 1}, {0x7FFFFFFF, 1}}));
    }
    // The filter count takes every id as the engine's signed field gives it.
    for (const uint32_t id : ids) store->OnTransactionFiltered(1, id);
    EXPECT_EQ(store->HitCounts(HitCountList::HttpFilter),
              (HitCountMap{{INT32_MIN, 1}, {-3, 1}, {0, 1}, {5, 3}, {7, 1}, {0x7FFFFFFF, 1}}));
}

TEST_F(NoticesTest, HitsAreHandedOverWhileNotSizingElseOwed) {
    struct Case {
        const char* event;
        std::function<void(TransactionStore&)> fire;
        HitCountList list;
    } cases[] = {
        {"filtered", [](TransactionStore& s) { s.OnTransactionFiltered(0, 11); }, HitCountList::HttpFilter},
        {"auto-responder", [](TransactionStore& s) { s.OnAutoResponderRuleHit(11); }, HitCountList::AutoResponder},
        {"modifier", [](TransactionStore& s) { s.OnModifierRuleHit(11); }, HitCountList::Modifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        store->Clear();
        notices.handedOver.clear();
        // While sizing, a hit is logged as owed to the refresh side instead of being handed to the
        // notices.
        refresh.sizing = true;
        ClearLogs();
        c.fire(*store);
        EXPECT_TRUE(std::find(refresh.log.begin(), refresh.log.end(), std::string("owe hits ") + ListName(c.list)) !=
                    refresh.log.end());
        EXPECT_TRUE(notices.handedOver.empty());
        refresh.sizing = false;
        ClearLogs();
        c.fire(*store);
        // With sizing over, the next hit hands the counts over at once; the map holds 2 because
        // the owed hit was kept.
        EXPECT_EQ(std::count_if(refresh.log.begin(), refresh.log.end(),
                                [](const std::string& l) { return l.starts_with("owe hits"); }),
                  0);
        ASSERT_EQ(notices.handedOver.size(), 1u);
        EXPECT_EQ(notices.handedOver[0], (HitCountMap{{11, 2}}));
        // The first notice names the list the hits went to.
        EXPECT_EQ(notices.log.front(), std::string("hits to ") + ListName(c.list));
    }
}

TEST_F(NoticesTest, AFilteredTransactionRewritesItsGridsTextAndRedrawsOnlyAnEmptyActiveGrid) {
    struct Case {
        uint32_t isOutbound;
        int activeRows;
        Log notices;
        bool redraw;
    } cases[] = {
        {1, 0, {"hits to filter", "outbound text: " + FilteredCountText(1)}, true},
        {1, 12, {"hits to filter", "outbound text: " + FilteredCountText(2)}, false},
        {7, -1, {"hits to filter", "outbound text: " + FilteredCountText(3)}, false},
        {0, 12, {"hits to filter", "inbound text: " + FilteredCountText(1)}, false},
        {0, 0, {"hits to filter", "inbound text: " + FilteredCountText(2)}, true},
    };
    // The counters carry across cases, so outbound goes 1, 2, 3 and inbound 1, 2, and any nonzero
    // isOutbound such as 7 counts as outbound. Only an active grid with 0 rows is redrawn, never
    // one with -1 or 12 rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notices.back());
        notices.activeRows = c.activeRows;
        ClearLogs();
        store->OnTransactionFiltered(c.isOutbound, 4);
        EXPECT_EQ(notices.log, c.notices);
        EXPECT_EQ(std::count(refresh.log.begin(), refresh.log.end(), "grid redraw"), c.redraw ? 1 : 0);
    }
    EXPECT_EQ(store->FilteredOutbound(), 3);
    EXPECT_EQ(store->FilteredInbound(), 2);
    // The count text carries its number.
    EXPECT_NE(FilteredCountText(3).find('3'), std::string::npos);
    store->Clear();
    // Clear zeroes both counters and empties the filter hit counts.
    EXPECT_EQ(store->FilteredOutbound() + store->FilteredInbound(), 0);
    EXPECT_TRUE(store->HitCounts(HitCountList::HttpFilter).empty());
}

TEST_F(NoticesTest, TheJavaNoticeComesOnceForAJavaRuntimeOnANewConnection) {
    struct Case {
        const char* processName;
        uint32_t connectionFlag;
        bool java;
    } cases[] = {
        {"java.exe", 0, true},    {"JAVAW.EXE", 0, true},  {"java", 0, true},       {"Javaw", 0, true},
        {"java.exe", 1, false},   {"javac.exe", 0, false}, {"myjava.exe", 0, false}, {"java.exe.old", 0, false},
        {"javaw.ex", 0, false},   {"", 0, false},          {"java ", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.processName);
        // Deleting the stored note before Restart makes each case start as if no notice had ever
        // been shown.
        profile.DeleteValue("Settings", "JavaWarn");
        Restart();
        ConnectionInfoRecord record;
        record.ProcessName = c.processName;
        record.ConnectionFlag = c.connectionFlag;
        store->OnConnectionInfo(record);
        // A second event for the same record must not show the bar again.
        store->OnConnectionInfo(record);
        EXPECT_EQ(notices.log, c.java ? Log{"java bar"} : Log{});
        EXPECT_EQ(store->JavaWarnShown(), c.java);
        // A bar writes JavaWarn = 1 under Settings in the profile, while no bar writes nothing.
        EXPECT_EQ(StoredNote("Settings", "JavaWarn"), c.java ? std::optional<int64_t>(1) : std::nullopt);
        EXPECT_TRUE(refresh.log.empty());
    }
    // Once noted in the profile, a later window shows no bar.
    ConnectionInfoRecord record;
    record.ProcessName = "java.exe";
    // The last case left JavaWarn unset, so this event shows the bar and stores the note.
    store->OnConnectionInfo(record);
    ASSERT_EQ(notices.log, Log{"java bar"});
    // A new store reads the note at start, so JavaWarnShown is true and no bar comes.
    Restart();
    EXPECT_TRUE(store->JavaWarnShown());
    store->OnConnectionInfo(record);
    EXPECT_TRUE(notices.log.empty());
}

TEST_F(NoticesTest, TheDriverIsNotedOncePerRunEvenWithCaptureStopped) {
    store->SetCaptureStopped(true);
    // An inactive driver notes nothing.
    store->OnDriverActive(0);
    EXPECT_EQ(StoredNote("", "TmDrv"), std::nullopt);
    store->OnDriverActive(1);
    // The note is written under the empty section name, even with capture stopped.
    EXPECT_EQ(StoredNote("", "TmDrv"), 1);
    profile.WriteInt("", "TmDrv", 0);
    // Once noted in this run, a second active event writes nothing, so the 0 set by hand stays.
    store->OnDriverActive(1);
    EXPECT_EQ(StoredNote("", "TmDrv"), 0);  // noted once per run
}

}  // namespace
}  // namespace storetest
