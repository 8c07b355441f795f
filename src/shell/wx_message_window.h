#pragma once
// The MessageWindow of the program: owned by the UI thread, its messages and
// timers (wxTimers with the window's ids) are handled there.
#include <map>
#include <memory>

#include "platform/message_bus.h"
#include "platform/message_window.h"

class wxTimer;

namespace velmora::ui {

class WxMessageWindow : public velmora::platform::MessageWindow {
public:
    // On the UI thread.
    explicit WxMessageWindow(Handler handler);
    ~WxMessageWindow() override;

    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool SetTimer(uintptr_t id, uint32_t intervalMs) override;
    bool KillTimer(uintptr_t id) override;
    void Close() override;
    bool IsOwningThread() const override;

    // A factory for code that takes one (the engine reader).
    static velmora::platform::MessageWindowFactory Factory();

private:
    class Ticker;

    std::shared_ptr<velmora::platform::MessageBus> bus_;
    // Stopped timers stay until the window goes: a handler may kill and set
    // again the timer whose tick it is handling.
    std::map<uintptr_t, std::unique_ptr<Ticker>> timers_;
    std::shared_ptr<int> tickDepth_ = std::make_shared<int>(0);  // tick handlers running now
};

}  // namespace velmora::ui
