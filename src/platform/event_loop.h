#pragma once
// A plain event-loop thread that owns message windows: the core's stand-in
// for the UI thread (tests, the engine stand-in). Every window made here
// belongs to the loop's thread, whichever thread made it; its handler and
// timers run there, one task at a time, in the order they became due.
#include <memory>
#include <thread>

#include "platform/message_window.h"

namespace velmora::platform {

class EventLoopThread {
public:
    EventLoopThread();  // starts the thread
    // Closes every window still made here (their waiting sends return 0),
    // then stops and joins the thread. Must not run on the loop's thread.
    ~EventLoopThread();
    EventLoopThread(const EventLoopThread&) = delete;
    EventLoopThread& operator=(const EventLoopThread&) = delete;

    std::thread::id ThreadId() const;
    bool IsLoopThread() const { return std::this_thread::get_id() == ThreadId(); }

    // Runs `task` on the loop's thread and returns once it has run (on that
    // thread it runs at once); false when the loop is stopping and `task`
    // did not run.
    bool Invoke(const std::function<void()>& task);

    // A window owned by the loop's thread. It may be used and destroyed from
    // any thread and may outlive the loop (closed by then).
    std::unique_ptr<MessageWindow> CreateMessageWindow(MessageWindow::Handler handler);
    // A factory making windows on this loop; valid while the loop lives.
    MessageWindowFactory Factory();

    struct Core;  // the queue and timers, shared with the windows

private:
    std::shared_ptr<Core> core_;
    std::thread thread_;
    std::unique_ptr<MessageWindow> invokeWindow_;
};

}  // namespace velmora::platform
