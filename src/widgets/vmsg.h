#pragma once
// Window messages on wxWidgets: one event type, wxEVT_VMSG, carries a message
// (number, wParam, lParam, an owned byte payload) to a window and brings the
// handler's result back. The cross-thread part is the toolkit-free MessageBus;
// here it only learns how to wake the UI thread.
#include <wx/event.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/message_bus.h"

namespace velmora::ui {

class VMsgEvent : public wxEvent {
public:
    explicit VMsgEvent(uint32_t number = 0, uintptr_t wParam = 0, intptr_t lParam = 0);

    uint32_t GetNumber() const { return number_; }
    uintptr_t GetWParam() const { return wParam_; }
    intptr_t GetLParam() const { return lParam_; }
    const std::vector<uint8_t>& GetPayload() const { return payload_; }
    void SetPayload(std::vector<uint8_t> payload) { payload_ = std::move(payload); }
    intptr_t GetResult() const { return result_; }
    void SetResult(intptr_t result) { result_ = result; }

    wxEvent* Clone() const override { return new VMsgEvent(*this); }

private:
    uint32_t number_;
    uintptr_t wParam_;
    intptr_t lParam_;
    std::vector<uint8_t> payload_;
    intptr_t result_ = 0;
};

wxDECLARE_EVENT(wxEVT_VMSG, VMsgEvent);

// A bus owned by the calling thread, which must be the UI thread: its wake
// function queues an event on the application whose handler runs
// DispatchPending. Keep the bus by shared_ptr; threads may keep it too and get
// 0 at once after Close.
std::shared_ptr<velmora::platform::MessageBus> MakeWxMessageBus(
    velmora::platform::MessageBus::Handler handler);

// A bus whose messages become wxEVT_VMSG events (id = the message number)
// processed by `target`; the event's result becomes the message's result.
// Close the bus before `target` goes.
std::shared_ptr<velmora::platform::MessageBus> MakeVMsgBus(wxEvtHandler* target);

}  // namespace velmora::ui
