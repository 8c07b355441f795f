/*
 * Implements the UI-thread message window on top of a message bus. Send and Post forward numbered
 * messages to the bus, whose callback stores the caller's handler result in the message. Timers
 * are Ticker objects kept per id, and each one sends a timer message through the same bus. Close
 * closes the bus and stops every ticker. A shared depth counter records the ticks in progress, so
 * the destructor can delay deleting tickers when the window is destroyed from inside one of them.
 */
#include "shell/wx_message_window.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <vector>

#include "widgets/vmsg.h"

namespace velmora::ui {
using namespace velmora::platform;


class WxMessageWindow::Ticker : public wxTimer {
public:
    // The bus and the depth counter are held by shared pointer, so both stay alive if the window
    // is destroyed while Notify runs.
    Ticker(std::shared_ptr<MessageBus> bus, std::shared_ptr<int> tickDepth, uintptr_t id)
        : bus_(std::move(bus)), tickDepth_(std::move(tickDepth)), id_(id) {}
    void Notify() override {
        // The window may go during the handler: touch only what the ticker owns.
        const auto depth = tickDepth_;
        // The local copy of the counter keeps it alive for the decrement, even when the destructor
        // runs inside Send and drops the window's own reference.
        ++*depth;
        // Through the bus, so that a closed window's tick reaches nobody.
        bus_->Send(BusMessage{kTimerMessage, id_, 0, {}, 0});
        --*depth;
    }

private:
    std::shared_ptr<MessageBus> bus_;
    std::shared_ptr<int> tickDepth_;
    uintptr_t id_;
};

WxMessageWindow::WxMessageWindow(Handler handler)
    : bus_(MakeWxMessageBus([handler = std::move(handler)](BusMessage& message) {
          message.result = handler(message.number, message.wParam, message.lParam);
      })) {}

WxMessageWindow::~WxMessageWindow() {
    Close();
    // A nonzero depth means the destructor is running inside some Ticker's Notify. Without an app
    // object, the tickers simply die with the map.
    if (*tickDepth_ > 0 && wxTheApp != nullptr) {
        // Destroyed from one of its own ticks: the timer whose Notify runs
        // must outlive that call.
        auto* stopped = new std::vector<std::unique_ptr<Ticker>>();
        for (auto& [id, timer] : timers_) stopped->push_back(std::move(timer));
        // The moved tickers are deleted on a later event-loop turn, after the running Notify has
        // returned.
        wxTheApp->CallAfter([stopped] { delete stopped; });
    }
}

intptr_t WxMessageWindow::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return bus_->Send(BusMessage{message, wParam, lParam, {}, 0});
}

bool WxMessageWindow::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return bus_->Post(BusMessage{message, wParam, lParam, {}, 0});
}

bool WxMessageWindow::SetTimer(uintptr_t id, uint32_t intervalMs) {
    if (bus_->IsClosed()) return false;
    // operator[] inserts an empty slot for a new id. A ticker is made only once per id and is
    // reused afterwards, even after KillTimer.
    auto& timer = timers_[id];
    if (!timer) timer = std::make_unique<Ticker>(bus_, tickDepth_, id);
    // An interval of 0 is raised to 1 ms. Calling again for a running id restarts its ticker with
    // the new interval.
    return timer->Start(static_cast<int>(intervalMs == 0 ? 1 : intervalMs), wxTIMER_CONTINUOUS);
}

bool WxMessageWindow::KillTimer(uintptr_t id) {
    auto it = timers_.find(id);
    // Returns false for an unknown id or an already stopped timer. The ticker itself always stays
    // in the map.
    if (it == timers_.end() || !it->second->IsRunning()) return false;
    it->second->Stop();
    return true;
}

void WxMessageWindow::Close() {
    bus_->Close();
    for (auto& [id, timer] : timers_) timer->Stop();
}

bool WxMessageWindow::IsOwningThread() const { return bus_->IsOwningThread(); }

velmora::platform::MessageWindowFactory WxMessageWindow::Factory() {
    return [](Handler handler) -> std::unique_ptr<MessageWindow> {
        return std::make_unique<WxMessageWindow>(std::move(handler));
    };
}

}  // namespace velmora::ui
