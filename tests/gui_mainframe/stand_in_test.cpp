// The main window linked to velmora-engine, the capture-engine stand-in, run
// as its own process in the test's namespace and folders.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "link/ipc_client.h"
#include "platform/kernel_objects.h"
#include "platform/profile.h"
#include "platform/thread_name.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/theme.h"
#include "shell/core/window_placement.h"
#include "shell/main_frame.h"
#include "frame_fixture.h"
#include "support/engine_process.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"
#include "support/traffic_check.h"
#include "message_plan.h"
#include "rules/rule_matching.h"
#include "traffic_generator.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::ui;
using namespace velmora::session;
using namespace velmora::sim;

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Threads of this process now that belong to the engine link (the toolkit
// and the web views start and keep threads of their own).
size_t LinkThreadCount() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name.rfind(kLinkThreadNamePrefix, 0) == 0) ++count;
        }
        closedir(tasks);
    }
    return count;
}

class MainFrameWithStandIn : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(profile_.Open(Profile::UserProfilePath())); }
    // A window the test left open (a failed assertion) goes while the engine
    // link it reads from still stands, so its reader is let go first.
    void TearDown() override {
        std::vector<wxWindow*> open(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        for (wxWindow* window : open) window->Close(true);
        testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); });
    }

    // Starts the stand-in with `arguments` and waits until it is ready.
    void StartEngine(const std::vector<std::string>& arguments) {
        engine_ = std::make_unique<EngineProcess>(env_, arguments);
        ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
    }
    CMainFrame* Make() { return CreateShownFrame(false, profile_, client_); }

    testsupport::TestEnvironment env_;
    std::unique_ptr<EngineProcess> engine_;
    IPCControllerClient client_;
    Profile profile_;
    ThemeCache themeCache_{profile_};
};

TEST_F(MainFrameWithStandIn, CreationTakesTheLockThenSendsStartedReadyAndUserNameAndTakesTraffic) {
    StartEngine({"--rate", "200"});
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(engine_->WaitForLine("program attached"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return engine_->LoggedCommandCodes().size() >= 3; }));
    EXPECT_EQ(engine_->LoggedCommandCodes(), (std::vector<int>{9, 11, 2}));
    EXPECT_NE(engine_->Lines("command 2 (user name) 0 0 \"")[0], "command 2 (user name) 0 0 \"\" \"\"");
    auto other = velmora::platform::NamedMutex::Open("Global\\VelmoraUiStarted");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->Take(0));
    EXPECT_EQ(frame->GetTitle(), "Corvantis");
    // Traffic crosses the reader into the frame's slots on the UI thread.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return frame->Store().Count() > 100; }, seconds(60)));

    CloseFrame(frame);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return engine_->LoggedCommandCodes().size() >= 4; }));
    EXPECT_EQ(engine_->LoggedCommandCodes(), (std::vector<int>{9, 11, 2, 10}));
}

TEST_F(MainFrameWithStandIn, ALockHeldElsewhereFailsCreationWithTheDriverBoxAndStillSendsClosing) {
    StartEngine({"--rate", "50"});
    auto other = velmora::platform::NamedMutex::Open("Global\\VelmoraUiStarted");
    ASSERT_TRUE(other && other->Take(0));
    ScriptedModalPresenter presenter;
    ScopedModalOverride override(presenter);
    EXPECT_EQ(Make(), nullptr);
    ASSERT_EQ(presenter.Requests().size(), 1u);
    EXPECT_EQ(presenter.Requests()[0].iconKind, 16u);
    EXPECT_FALSE(presenter.Requests()[0].withCancel);
    EXPECT_NE(presenter.Requests()[0].parent, nullptr);
    EXPECT_TRUE(testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !engine_->LoggedCommandCodes().empty(); }));
    EXPECT_EQ(engine_->LoggedCommandCodes(), std::vector<int>{10});
    EXPECT_FALSE(client_.IsStarted());
}

// The stand-in sends as fast as the channels take it; the UI thread then
// stalls so that the reader's queue fills and its threads wait, and the
// window closes in the middle of that.
TEST_F(MainFrameWithStandIn, ShutdownUnderHeavyTrafficEndsInOrderWithinABound) {
    StartEngine({"--rate", "0", "--sizes", "mixed", "--notify", "30"});
    {
        // Whatever the toolkit starts for its first window stays out of the count.
        CMainFrame* warm = Make();
        ASSERT_NE(warm, nullptr);
        CloseFrame(warm);
    }
    ASSERT_TRUE(testsupport::WaitUntil([&] { return LinkThreadCount() == 0; }, seconds(30)));
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    frame->SetSize(wxRect(40, 30, 1100, 820));
    // Traffic flows (a sanitizer build on a busy machine takes a while for the first hundreds).
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame->Store().Count() > 200; }, seconds(60)))
        << frame->Store().Count() << " records, " << frame->Reader().QueuedMessageCount() << " queued";
    EXPECT_GT(LinkThreadCount(), 0u);
    std::this_thread::sleep_for(milliseconds(700));  // the UI thread stalls; the engine keeps sending
    EXPECT_GT(frame->Reader().QueuedMessageCount(), 0u);

    const auto start = std::chrono::steady_clock::now();
    frame->Close(true);
    const auto took = std::chrono::steady_clock::now() - start;
    // Still allocated until idle time: the shutdown's state can be read.
    EXPECT_TRUE(frame->IsShutDown());
    EXPECT_TRUE(frame->IsCaptureStopped());
    EXPECT_FALSE(client_.IsStarted());
    EXPECT_EQ(frame->Reader().Window(), nullptr);
    EXPECT_EQ(frame->Reader().QueuedMessageCount(), 0u);
    EXPECT_LT(took, seconds(4));
    // Messages and timers queued for the frame afterwards do nothing.
    EXPECT_FALSE(frame->PostVMsg(WM_FIX_LEFT_PANE));
    testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); });
    EXPECT_TRUE(wxTopLevelWindows.empty());

    // Every thread the link started was joined.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return LinkThreadCount() == 0; }, seconds(30)))
        << LinkThreadCount() << " threads of the link";
    // Two windows, each: started, ready, user name, and closing first of the shutdown.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return engine_->LoggedCommandCodes().size() >= 8; }));
    EXPECT_EQ(engine_->LoggedCommandCodes(), (std::vector<int>{9, 11, 2, 10, 9, 11, 2, 10}));

    const auto stored = profile_.GetBinary("Layout\\CMainFrame", "WindowPlacement");
    ASSERT_TRUE(stored);
    const auto placement = DecodePlacement(*stored);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->normal, (PlacementRect{40, 30, 1140, 850}));
}

// The transactions the stand-in sends, computed as it computes them: the
// generator with the same settings, the same plan, ids from 1 in order; and
// the heads among its messages.
struct GeneratedTraffic {
    std::vector<SourceTransaction> items;
    std::vector<PlannedHeads> heads;
};
GeneratedTraffic Generate(uint64_t count, uint64_t seed, SizeMix sizes) {
    GeneratorSettings settings;
    settings.Seed = seed;
    settings.Count = count;
    settings.Rate = 0;
    settings.Sizes = sizes;
    TrafficGenerator generator(settings);
    GeneratedTraffic traffic;
    int64_t lastSendStart = 0;
    while (std::optional<SourceTransaction> t = generator.Next()) {
        PlanContext context;
        context.TransactionId = static_cast<uint32_t>(traffic.items.size() + 1);
        context.LastOutboundSendStart = &lastSendStart;
        traffic.heads.push_back(PlanHeads(*t, context));
        traffic.items.push_back(std::move(*t));
    }
    return traffic;
}

// Bytes an outbound transaction adds to the capture totals, from what the
// engine sent: its heads as sent, the body bytes of a gRPC request (counted
// chunk by chunk, besides the head's size), the wire bytes of its frames,
// and on the receiving side every byte by which an event stream's captured
// count or final state raised the response size the head gave.
CaptureTotals ExpectedOutboundBytes(const SessionItem& item, const PlannedHeads& heads) {
    CaptureTotals bytes;
    bytes.BytesSent = static_cast<int64_t>(heads.Request.RequestHead.size()) + heads.Request.ContentSizeRaw +
                      item.Request.WebSocketBytesOnWire;
    if (item.IsGrpc) {
        for (const ContentBlock& block : item.Request.Blocks)
            if (!block.IsWebSocket && block.PacketId != 0) bytes.BytesSent += block.Length;
    }
    bytes.BytesReceived = item.Response.WebSocketBytesOnWire;
    if (heads.Response) {
        bytes.BytesReceived += static_cast<int64_t>(heads.Response->ResponseHead.size()) + heads.Response->ContentSizeRaw;
        if (item.IsSse) bytes.BytesReceived += int64_t{item.Response.ContentSizeRaw} - heads.Response->ContentSizeRaw;
    }
    return bytes;
}

TEST_F(MainFrameWithStandIn, TheStoreHoldsEveryGeneratedTransactionOnceWithItsHeadsAndTotals) {
    constexpr uint64_t kCount = 400;
    const GeneratedTraffic traffic = Generate(kCount, 17, SizeMix::Small);
    const std::vector<PlannedHeads>& expected = traffic.heads;
    ASSERT_EQ(expected.size(), kCount);
    const size_t responses = static_cast<size_t>(
        std::count_if(expected.begin(), expected.end(), [](const PlannedHeads& h) { return h.Response.has_value(); }));
    StartEngine({"--count", std::to_string(kCount), "--seed", "17", "--rate", "0", "--sizes", "small"});
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    const TransactionStore& store = frame->Store();
    const auto responsesIn = [&] {
        return static_cast<size_t>(std::count_if(store.Transactions().begin(), store.Transactions().end(),
                                                 [](const auto& t) { return !t->Response.Header.empty(); }));
    };
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return store.Count() >= kCount && responsesIn() >= responses; }, seconds(60)))
        << store.Count() << " records, " << responsesIn() << " responses";
    // The window keeps taking the engine's messages while it waits: the reader
    // hands each one over synchronously, so a still UI thread holds the stand-in back.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !engine_->Lines("source done").empty(); }, seconds(60)));
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(200));  // nothing more comes
    ASSERT_EQ(store.Count(), kCount);
    EXPECT_EQ(responsesIn(), responses);

    CaptureTotals sums;
    for (uint32_t i = 0; i < kCount; ++i) {
        const PlannedHeads& sent = expected[i];
        const uint32_t id = i + 1;
        SCOPED_TRACE("transaction " + std::to_string(id));
        const HttpTransaction* t = store.FindTransaction(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(store.Transactions()[i].get(), t);  // arrival order, each id once
        EXPECT_EQ(t->IsClient, static_cast<int32_t>(sent.Request.IsClient));
        EXPECT_EQ(t->Url, sent.Request.Url);
        EXPECT_EQ(t->Request.Header, sent.Request.RequestHead);
        EXPECT_EQ(t->Request.ContentSizeRaw, sent.Request.ContentSizeRaw);
        EXPECT_EQ(t->Request.ContentSizeUnzip, sent.Request.ContentSizeUnzip);
        EXPECT_EQ(t->App, velmora::rules::HasArchSuffix(sent.Request.ProcessName)
                              ? sent.Request.ProcessName
                              : velmora::rules::MakeAppLabel(sent.Request.ProcessName, sent.Request.Is64bit != 0));
        EXPECT_EQ(t->ConnectionId, sent.Request.ConnectionId);
        if (sent.Response) {
            EXPECT_EQ(t->StatusCode, sent.Response->StatusCode);
            EXPECT_EQ(t->Response.Header, sent.Response->ResponseHead);
            // An event stream's sizes come after its head.
            if (t->IsSse == 0) {
                EXPECT_EQ(t->Response.ContentSizeRaw, sent.Response->ContentSizeRaw);
                EXPECT_EQ(t->Response.ContentSizeUnzip, sent.Response->ContentSizeUnzip);
            }
        } else {
            EXPECT_TRUE(t->Response.Header.empty());
        }
        if (t->IsClient == 0) continue;
        const CaptureTotals bytes = ExpectedOutboundBytes(*traffic.items[i].Item, sent);
        sums.BytesSent += bytes.BytesSent;
        sums.BytesReceived += bytes.BytesReceived;
        if (sums.EarliestStart == 0) sums.EarliestStart = sums.LatestEnd = t->Timings.sendStart;
        sums.LatestEnd = std::max(sums.LatestEnd, t->Timings.recvEnd);
    }
    const CaptureTotals& totals = store.Totals();
    EXPECT_EQ(totals.BytesSent, sums.BytesSent);
    EXPECT_EQ(totals.BytesReceived, sums.BytesReceived);
    EXPECT_EQ(totals.EarliestStart, sums.EarliestStart);
    EXPECT_EQ(totals.LatestEnd, sums.LatestEnd);
    EXPECT_GT(totals.BytesSent, 0);
    for (const auto& t : store.Transactions()) {
        if (t->IsClient) {
            EXPECT_EQ(t->Timings.captureStart, totals.EarliestStart) << t->Id;
        }
    }

    frame->UpdateStatusBar();
    EXPECT_EQ(frame->StatusPaneText(kStatusRequestCountPane), wxString::Format("%d requests", int(kCount)));
    EXPECT_EQ(frame->StatusPaneText(kStatusTrafficPane),
              wxString::Format("%.1f Kb", static_cast<double>(sums.BytesSent + sums.BytesReceived) / 1024.0));
    EXPECT_EQ(frame->StatusPaneText(kStatusDurationPane),
              wxString::Format("%.1f sec", static_cast<double>(sums.LatestEnd - sums.EarliestStart) / 1000.0));
    CloseFrame(frame);
}

// Every kind of traffic the generator makes, bodies of several chunk
// messages, fragmented and compressed frames, gRPC calls and event streams:
// each record holds what the generator computed, byte for byte.
TEST_F(MainFrameWithStandIn, TheStoreHoldsEveryGeneratedBodyFrameMessageAndEvent) {
    constexpr uint64_t kCount = 160;
    constexpr uint64_t kSeed = 23;
    const GeneratedTraffic traffic = Generate(kCount, kSeed, SizeMix::Mixed);
    const std::vector<SourceTransaction>& expected = traffic.items;
    ASSERT_EQ(expected.size(), kCount);
    // What this run covers.
    std::set<std::string> covered;
    for (const SourceTransaction& t : expected) {
        const SessionItem& item = *t.Item;
        if (item.IsGrpc && !item.Grpc().RequestGrpcMessages.empty()) covered.insert("grpc");
        if (item.IsSse && !item.Sse().SseEvents.empty()) covered.insert("sse");
        for (const MessagePart* part : {&item.Request, &item.Response}) {
            int chunks = 0;
            for (const ContentBlock& block : part->Blocks) {
                if (block.IsWebSocket && block.Compress) covered.insert("compressed frame");
                if (block.IsWebSocket && block.OpCode == kWebSocketContinuationOpCode) covered.insert("fragmented");
                if (block.IsWebSocket && block.Length > kBodyChunkBytes) covered.insert("frame in chunks");
                chunks += !block.IsWebSocket;
            }
            if (chunks > 1) covered.insert("body of several chunks");
        }
    }
    EXPECT_EQ(covered, (std::set<std::string>{"grpc", "sse", "compressed frame", "fragmented",
                                              "body of several chunks", "frame in chunks"}));

    StartEngine({"--count", std::to_string(kCount), "--seed", std::to_string(kSeed), "--rate", "0", "--sizes",
                 "mixed"});
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    const TransactionStore& store = frame->Store();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !engine_->Lines("source done").empty(); }, seconds(120)));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame->Reader().QueuedMessageCount() == 0; }, seconds(60)))
        << frame->Reader().QueuedMessageCount() << " queued, " << store.Count() << " records";
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(300));  // nothing more comes
    EXPECT_EQ(frame->Reader().QueuedMessageCount(), 0u);
    ASSERT_EQ(store.Count(), kCount);
    // The response bodies' follow-up ran and let go of its records (its timer
    // is due 150 ms after the last body chunk; a loaded machine runs it late).
    EXPECT_GT(frame->BodyFollowArmCount(), 0u);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !frame->BodyFollowPending(); }, seconds(10)));
    EXPECT_TRUE(frame->BodyFollowIds().empty());

    CaptureTotals sums;
    for (uint32_t i = 0; i < kCount; ++i) {
        const SessionItem& item = *expected[i].Item;
        const HttpTransaction* t = store.FindTransaction(i + 1);
        ASSERT_NE(t, nullptr);
        SCOPED_TRACE("transaction " + std::to_string(i + 1));
        const std::string& process = expected[i].ProcessName;
        const std::string label = velmora::rules::HasArchSuffix(process)
                                      ? process
                                      : velmora::rules::MakeAppLabel(process, item.Is64bit != 0);
        ExpectSameTransaction(item, label, *t, TimeShift(item, *t));
        if (!item.IsClient) continue;
        const CaptureTotals bytes = ExpectedOutboundBytes(item, traffic.heads[i]);
        sums.BytesSent += bytes.BytesSent;
        sums.BytesReceived += bytes.BytesReceived;
        if (sums.EarliestStart == 0) sums.EarliestStart = sums.LatestEnd = t->Timings.sendStart;
        sums.LatestEnd = std::max(sums.LatestEnd, t->Timings.recvEnd);
        EXPECT_EQ(t->Timings.captureStart, store.Totals().EarliestStart);
    }
    EXPECT_EQ(store.Totals().BytesSent, sums.BytesSent);
    EXPECT_EQ(store.Totals().BytesReceived, sums.BytesReceived);
    EXPECT_EQ(store.Totals().EarliestStart, sums.EarliestStart);
    EXPECT_EQ(store.Totals().LatestEnd, sums.LatestEnd);
    CloseFrame(frame);
}

TEST_F(MainFrameWithStandIn, WithCaptureStoppedTheStoreStaysAsItIsWhileTrafficGoesOn) {
    StartEngine({"--count", "300", "--seed", "5", "--rate", "100", "--sizes", "small"});
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    const TransactionStore& store = frame->Store();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return store.Count() >= 30; }, seconds(60)));
    frame->SetCaptureStopped(true);
    EXPECT_TRUE(frame->IsCaptureStopped());
    const size_t count = store.Count();
    const CaptureTotals totals = store.Totals();
    // What each record holds: its status line and how many blocks and events.
    const auto contents = [&] {
        std::vector<std::string> lines;
        for (const auto& t : store.Transactions())
            lines.push_back(t->StatusCode + " " + std::to_string(t->Request.Blocks.size()) + " " +
                            std::to_string(t->Response.Blocks.size()) + " " + std::to_string(t->Sse().SseEvents.size()) +
                            " " + std::to_string(t->Grpc().RequestGrpcMessages.size() + t->Grpc().ResponseGrpcMessages.size()));
        return lines;
    };
    const std::vector<std::string> contentsBefore = contents();

    // The window keeps taking the engine's messages meanwhile: a UI thread that
    // stood still would fill the channels and hold the stand-in back.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !engine_->Lines("source done").empty(); }, seconds(60)));
    testsupport::PumpEventsUntil([&] { return frame->Reader().QueuedMessageCount() == 0; }, seconds(30));
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(300));
    EXPECT_EQ(engine_->Lines("source done: sent=300 ").size(), 1u);
    EXPECT_EQ(store.Count(), count);
    EXPECT_EQ(store.Totals().BytesSent, totals.BytesSent);
    EXPECT_EQ(store.Totals().BytesReceived, totals.BytesReceived);
    EXPECT_EQ(store.Totals().LatestEnd, totals.LatestEnd);
    EXPECT_EQ(contents(), contentsBefore);
    CloseFrame(frame);
}

}  // namespace
