// The main window's side of the sessions grids' filter strips.
#include "shell/main_frame.h"
#include "widgets/vmsg.h"

namespace velmora::ui {

// The strip whose picker posted the request closes it; the outbound grid
// hears of it first, then the inbound one.
intptr_t CMainFrame::OnValuePickerClosed(VMsgEvent& event) {
    const uint64_t serial = static_cast<uint64_t>(event.GetWParam());
    for (CGridControl* grid : {outboundGrid_.get(), inboundGrid_.get()})
        if (grid != nullptr) grid->OnValuePickerClosed(serial);
    return 0;
}

}  // namespace velmora::ui
