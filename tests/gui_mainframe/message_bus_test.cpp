// The message bus on wxWidgets: wxEVT_VMSG and the wx MessageWindow.
#include <gtest/gtest.h>
#include <wx/event.h>

#include <atomic>
#include <thread>
#include <vector>

#include "widgets/vmsg.h"
#include "shell/wx_message_window.h"
#include "support/gui/gui_test.h"
#include "support/message_window_contract.h"

using namespace velmora::ui;
using namespace velmora::platform;


namespace {

// The test's thread is the UI thread: tasks run at once, waits pump wx.
class WxHost : public testsupport::MessageWindowHost {
public:
    // Each call builds a fresh window around the handler given.
    std::unique_ptr<MessageWindow> Create(MessageWindow::Handler handler) override {
        return WxMessageWindow::Factory()(std::move(handler));
    }
    std::thread::id OwningThread() const override { return owner_; }
    // Runs the task inline, because the test thread is the owning thread.
    void RunOnOwningThread(const std::function<void()>& task) override { task(); }
    // Pumps wx events instead of sleeping, since messages reach their handler through this
    // thread's event loop.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) override {
        return testsupport::PumpEventsUntil(condition, timeout);
    }

private:
    // Captured when the host is built, which happens on the test thread, the same thread that runs
    // the wx UI.
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace

namespace testsupport {
// Runs the shared message-window contract suite against the wx host.
INSTANTIATE_TEST_SUITE_P(Wx, MessageWindowContractConcurrency,
                         ::testing::Values(MessageWindowContractParam{
                             "Wx", [] { return std::make_unique<WxHost>(); }}));
}  // namespace testsupport

namespace {

// A window that answers its wxEVT_VMSG events and logs them.
struct VMsgTarget : wxEvtHandler {
    std::vector<VMsgEvent> seen;
    // The result is wParam + lParam + payload size. For example, 2 + 40 + 3 bytes gives the 45
    // expected below.
    VMsgTarget() {
        Bind(wxEVT_VMSG, [this](VMsgEvent& event) {
            seen.push_back(event);
            event.SetResult(static_cast<intptr_t>(event.GetWParam()) + event.GetLParam() +
                            static_cast<intptr_t>(event.GetPayload().size()));
        });
    }
};

TEST(VMsgBusConcurrencyTest, PostsKeepOrderSendsReturnTheHandlersResultAndTheIdIsTheNumber) {
    VMsgTarget target;
    auto bus = MakeVMsgBus(&target);
    // Twenty posts carrying wParam 0 to 19 stay queued, because nothing pumps here.
    for (uintptr_t i = 0; i < 20; ++i) ASSERT_TRUE(bus->Post(BusMessage{0x800E, i, 0, {}, 0}));
    // On the UI thread a send runs at once, ahead of the queued posts.
    EXPECT_EQ(bus->Send(BusMessage{0x84D, 2, 40, {1, 2, 3}, 0}), 45);
    ASSERT_EQ(target.seen.size(), 1u);
    EXPECT_EQ(target.seen[0].GetId(), 0x84D);
    EXPECT_EQ(target.seen[0].GetPayload().size(), 3u);

    std::atomic<intptr_t> workerResult{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        workerResult = bus->Send(BusMessage{0x84E, 100, 1, {}, 0});
        done = true;
    });
    // Pumping delivers the twenty posts first and then the worker's send, which is why the send is
    // seen at index 21.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return done.load(); }));
    worker.join();
    // 100 + 1 + an empty payload = 101.
    EXPECT_EQ(workerResult, 101);
    ASSERT_EQ(target.seen.size(), 22u);
    for (uintptr_t i = 0; i < 20; ++i) EXPECT_EQ(target.seen[1 + i].GetWParam(), i);
    EXPECT_EQ(target.seen[21].GetNumber(), 0x84Eu);
    bus->Close();
}

TEST(VMsgBusConcurrencyTest, ASendPendingAtCloseReturnsZeroAndOneAfterReturnsAtOnce) {
    VMsgTarget target;
    auto bus = MakeVMsgBus(&target);
    std::atomic<bool> started{false}, done{false};
    std::atomic<intptr_t> result{-1};
    std::thread worker([&] {
        started = true;
        result = bus->Send(BusMessage{0x84E, 7, 0, {}, 0});
        done = true;
    });
    // The UI thread does not pump: the send stays queued.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus->PendingCount() == 1; }, std::chrono::seconds(10)));
    // Closing while the send is still pending makes it return 0.
    bus->Close();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return done.load(); }, std::chrono::seconds(10)));
    worker.join();
    EXPECT_EQ(result, 0);
    const auto start = std::chrono::steady_clock::now();
    std::thread late([&] { result = bus->Send(BusMessage{0x84E, 7, 0, {}, 0}); });
    late.join();
    EXPECT_EQ(result, 0);
    // A send made after the close must come back at once, within a two-second bound, and not wait
    // for a pump.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    testsupport::PumpPendingEvents();
    // Pumping after the close delivers nothing, so the pending send was dropped, not run.
    EXPECT_TRUE(target.seen.empty());
}

}  // namespace
