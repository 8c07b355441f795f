#include "widgets/vmsg.h"

#include <wx/app.h>

#include <thread>

namespace velmora::ui {
using namespace velmora::platform;


wxDEFINE_EVENT(wxEVT_VMSG, VMsgEvent);

VMsgEvent::VMsgEvent(uint32_t number, uintptr_t wParam, intptr_t lParam)
    : wxEvent(static_cast<int>(number), wxEVT_VMSG), number_(number), wParam_(wParam), lParam_(lParam) {}

std::shared_ptr<MessageBus> MakeWxMessageBus(MessageBus::Handler handler) {
    // The wake function needs the bus it wakes; it is set before the bus is
    // handed out, so no thread can wake it earlier.
    auto self = std::make_shared<std::weak_ptr<MessageBus>>();
    auto bus = std::make_shared<MessageBus>(std::this_thread::get_id(), std::move(handler), [self] {
        if (wxTheApp == nullptr) return;
        std::weak_ptr<MessageBus> weak = *self;
        wxTheApp->CallAfter([weak] {
            if (auto bus = weak.lock()) bus->DispatchPending();
        });
    });
    *self = bus;
    return bus;
}

std::shared_ptr<MessageBus> MakeVMsgBus(wxEvtHandler* target) {
    return MakeWxMessageBus([target](BusMessage& message) {
        VMsgEvent event(message.number, message.wParam, message.lParam);
        event.SetPayload(std::move(message.payload));
        target->ProcessEvent(event);
        message.result = event.GetResult();
    });
}

}  // namespace velmora::ui
