#include "widgets/core/main_window_messages.h"

#include <utility>

namespace velmora::ui {

namespace {

MainWindowSender& Sender() {
    static MainWindowSender sender;
    return sender;
}

}  // namespace

void SetMainWindowSender(MainWindowSender sender) { Sender() = std::move(sender); }

intptr_t SendToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam, bool* delivered) {
    const MainWindowSender sender = Sender();  // a copy: the call may unregister it
    if (delivered) *delivered = static_cast<bool>(sender);
    return sender ? sender(number, wParam, lParam) : 0;
}

}  // namespace velmora::ui
