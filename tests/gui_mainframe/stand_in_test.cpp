// The main window linked to velmora-engine, the capture-engine stand-in, run
// as its own process in the test's namespace and folders.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link/ipc_client.h"
#include "platform/kernel_objects.h"
#include "platform/profile.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/theme.h"
#include "shell/core/window_placement.h"
#include "shell/main_frame.h"
#include "frame_fixture.h"
#include "support/engine_process.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::ui;
using namespace velmora::session;

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Threads of this process now.
size_t ThreadCount() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

class MainFrameWithStandIn : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(profile_.Open(Profile::UserProfilePath())); }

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
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return frame->EngineEventsDropped() > 100; }, seconds(20)));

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
    const size_t threadsBefore = ThreadCount();
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    frame->SetSize(wxRect(40, 30, 1100, 720));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame->EngineEventsDropped() > 1000; }, seconds(20)));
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
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ThreadCount() <= threadsBefore; }, seconds(5)))
        << ThreadCount() << " threads, " << threadsBefore << " before";
    // Two windows, each: started, ready, user name, and closing first of the shutdown.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return engine_->LoggedCommandCodes().size() >= 8; }));
    EXPECT_EQ(engine_->LoggedCommandCodes(), (std::vector<int>{9, 11, 2, 10, 9, 11, 2, 10}));

    const auto stored = profile_.GetBinary("Layout\\CMainFrame", "WindowPlacement");
    ASSERT_TRUE(stored);
    const auto placement = DecodePlacement(*stored);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->normal, (PlacementRect{40, 30, 1140, 750}));
}

}  // namespace
