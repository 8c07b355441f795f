// The real main window's daily update check against a loopback server named
// by the test's private profile.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "frame_fixture.h"
#include "shell/core/app_version.h"
#include "panes/core/main_ids.h"
#include "shell/core/update_check.h"
#include "widgets/core/web_base.h"
#include "support/loopback_http_server.h"

using namespace testsupport;
using namespace std::chrono_literals;

namespace {

class UpdateCheckWindowTest : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        MainFrameWithTestEngine::SetUp();
        ASSERT_TRUE(server_.IsListening());
        profile_.WriteString(kWebBaseSection, kWebBaseValue, server_.BaseUrl());
        server_.AnswerAlways(ScriptedAnswer::Ok("200\r\n0.0.0.1\r\n\r\n"));
    }

    // Shows a window and waits until its start timer has run.
    CMainFrame* ShowAndStart() {
        CMainFrame* frame = CreateShownFrame(false, profile_, client_);
        if (frame != nullptr) PumpEventsUntil([frame] { return frame->StartTimerFires() > 0; });
        return frame;
    }

    LoopbackHttpServer server_;
};

TEST_F(UpdateCheckWindowTest, StartTimerChecksOncePerDay) {
    CMainFrame* frame = ShowAndStart();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(server_.WaitForRequests(1));
    CloseFrame(frame);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target,
              "/tools/checkupdate2.ashx?hash=" + ReadMachineGuid() + "&ver=" + GetFileVersionString());
    EXPECT_EQ(profile_.GetInt(kUpdateSection, kUpdateDayValue, 0), DayOfYear(std::time(nullptr)));
    EXPECT_EQ(profile_.GetString(kUpdateSection, kUpdateVersionValue), "0.0.0.1");

    // A second window on the same day asks nothing, until the user asks.
    frame = ShowAndStart();
    ASSERT_NE(frame, nullptr);
    PumpEventsUntil([] { return false; }, 300ms);
    EXPECT_EQ(server_.RequestCount(), 1u);
    wxCommandEvent checkNow(wxEVT_MENU, cmd::CheckForUpdates);
    frame->ProcessWindowEvent(checkNow);
    EXPECT_TRUE(server_.WaitForRequests(2, 30s));
    CloseFrame(frame);
    EXPECT_EQ(server_.RequestCount(), 2u);
}

TEST_F(UpdateCheckWindowTest, ClosingDuringAStalledCheckEndsItsThread) {
    // A first window brings up the toolkit's own threads; its check is
    // forgotten so that the next window checks again.
    CMainFrame* frame = ShowAndStart();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(server_.WaitForRequests(1));
    CloseFrame(frame);
    profile_.DeleteValue(kUpdateSection, kUpdateDayValue);
    profile_.DeleteValue(kUpdateSection, kUpdateVersionValue);
    server_.AnswerAlways(ScriptedAnswer::Stall());
    const int threadsBefore = ProcessThreadCount();

    frame = ShowAndStart();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(server_.WaitForRequests(2));
    const auto closing = std::chrono::steady_clock::now();
    CloseFrame(frame);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 5s);
    // Generous: under load the toolkit's idle pool threads also take a while to go.
    EXPECT_TRUE(WaitUntil([threadsBefore] { return ProcessThreadCount() <= threadsBefore; }, 30s))
        << ProcessThreadCount() << " threads, " << threadsBefore << " before the window";
    // The cancelled check stored nothing.
    EXPECT_EQ(profile_.GetString(kUpdateSection, kUpdateVersionValue, "(none)"), "(none)");
}

}  // namespace
