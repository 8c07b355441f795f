// The main window's keyboard shortcuts: the table of shell/core/main_accelerators.h
// installed as the frame's accelerator table.
#include "shell/main_frame.h"

#include <wx/accel.h>

#include <vector>

#include "shell/core/main_accelerators.h"

namespace velmora::ui {

namespace {

// The toolkit's code of a virtual key; 0 when it has none.
int ToWxKeyCode(int code) {
    // Letters and digits pass through unchanged because the virtual key and the toolkit share the
    // character code for them; for example 'S' stays 'S'.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
    // Function keys keep their offset from F1: F5, four past key::F1, becomes WXK_F1 + 4. This
    // relies on both sets of codes running in order up to F24.
    if (code >= key::F(1) && code <= key::F(24)) return WXK_F1 + (code - key::F1);
    // The numpad digits map by offset in the same way: Numpad0 + 7 becomes WXK_NUMPAD0 + 7.
    if (code >= key::Numpad0 && code <= key::Numpad0 + 9) return WXK_NUMPAD0 + (code - key::Numpad0);
    switch (code) {
        case key::Backspace: return WXK_BACK;
        case key::Tab: return WXK_TAB;
        case key::Enter: return WXK_RETURN;
        case key::Escape: return WXK_ESCAPE;
        case key::Space: return WXK_SPACE;
        case key::PageUp: return WXK_PAGEUP;
        case key::PageDown: return WXK_PAGEDOWN;
        case key::End: return WXK_END;
        case key::Home: return WXK_HOME;
        case key::Left: return WXK_LEFT;
        case key::Up: return WXK_UP;
        case key::Right: return WXK_RIGHT;
        case key::Down: return WXK_DOWN;
        case key::Insert: return WXK_INSERT;
        case key::Delete: return WXK_DELETE;
        case key::Multiply: return WXK_NUMPAD_MULTIPLY;
        case key::Add: return WXK_NUMPAD_ADD;
        case key::Subtract: return WXK_NUMPAD_SUBTRACT;
        case key::Decimal: return WXK_NUMPAD_DECIMAL;
        case key::Divide: return WXK_NUMPAD_DIVIDE;
        // Any key without a mapping gives 0, which InstallAccelerators takes as the sign to leave
        // that shortcut out.
        default: return 0;
    }
}

}  // namespace

// Builds the table afresh from MainAccelerators and sets it on the frame, replacing whatever table
// was set before.
void CMainFrame::InstallAccelerators() {
    std::vector<wxAcceleratorEntry> entries;
    for (const Accelerator& accelerator : MainAccelerators()) {
        const int code = ToWxKeyCode(accelerator.key);
        if (code == 0) continue;
        // Each modifier bit adds its own toolkit flag; for example Control|Shift gives
        // wxACCEL_CTRL|wxACCEL_SHIFT, and no bits leave wxACCEL_NORMAL.
        int flags = wxACCEL_NORMAL;
        if (accelerator.modifiers & kAccelControl) flags |= wxACCEL_CTRL;
        if (accelerator.modifiers & kAccelShift) flags |= wxACCEL_SHIFT;
        if (accelerator.modifiers & kAccelAlt) flags |= wxACCEL_ALT;
        // The entry's id is the accelerator's command, so the shortcut reaches the same handler as
        // that command's id.
        entries.emplace_back(flags, code, accelerator.command);
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

}  // namespace velmora::ui
