/*
 * Holds the main window's shortcut table and turns its entries into the text that menus and
 * tooltips show. GetShortcutText scans a table for the first entry of a command and hands it to
 * FormatAccelerator. FormatAccelerator names the key itself for letters, digits and function keys
 * and asks KeyName for any other key, then puts the modifiers in front. Since only the first entry
 * of a command is ever shown, the order of the table decides which shortcut appears.
 */
#include "shell/core/main_accelerators.h"

#include <iterator>

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"

namespace velmora::ui {

namespace {

// The order counts: cmd::ToggleCapture has two entries, and F12, listed first, is the one shown;
// Ctrl+E works but is never displayed.
constexpr Accelerator kMainAccelerators[] = {
    {0, key::F(12), cmd::ToggleCapture},
    {kAccelControl, 'E', cmd::ToggleCapture},
    {kAccelControl | kAccelShift, key::Delete, cmd::ClearSessions},
    {kAccelControl, 'S', cmd::SaveSessions},
    {kAccelControl, 'O', cmd::OpenSessions},
    {kAccelControl | kAccelShift, 'S', cmd::ExportSpreadsheet},
    {kAccelControl | kAccelShift, 'C', cmd::ShowComposer},
    {kAccelControl | kAccelShift, 'F', cmd::ShowFilterList2},
    {kAccelControl | kAccelShift, 'H', cmd::ShowHighlightingList},
    {kAccelControl | kAccelShift, 'R', cmd::ShowAutoResponderList},
    {kAccelControl | kAccelShift, 'M', cmd::ShowModifierList},
    {kAccelControl | kAccelShift, 'T', cmd::ShowTimeline},
    {kAccelControl | kAccelShift, 'A', cmd::ShowSummary},
    {kAccelControl | kAccelShift, 'V', cmd::ShowConverter},
    {kAccelControl | kAccelAlt, 'R', cmd::ResetLayoutAndTheme},
    {0, key::F1, cmd::About},
};

}  // namespace

std::span<const Accelerator> MainAccelerators() { return kMainAccelerators; }

std::string KeyName(int code) {
    // The ten numpad digits are a range rather than cases, so they are caught before the switch:
    // code 0x65 gives "Num 5".
    if (code >= key::Numpad0 && code <= key::Numpad0 + 9) return "Num " + std::to_string(code - key::Numpad0);
    switch (code) {
        case key::Backspace: return "Backspace";
        case key::Tab: return "Tab";
        case key::Enter: return "Enter";
        case key::Escape: return "Esc";
        case key::Space: return "Space";
        case key::PageUp: return "Page Up";
        case key::PageDown: return "Page Down";
        case key::End: return "End";
        case key::Home: return "Home";
        case key::Left: return "Left";
        case key::Up: return "Up";
        case key::Right: return "Right";
        case key::Down: return "Down";
        case key::Insert: return "Insert";
        case key::Delete: return "Delete";
        case key::Multiply: return "Num *";
        case key::Add: return "Num +";
        case key::Subtract: return "Num -";
        case key::Decimal: return "Num .";
        case key::Divide: return "Num /";
        default: return {};
    }
}

std::string FormatAccelerator(const Accelerator& accelerator) {
    std::string keyText;
    const int code = accelerator.key;
    // Letters and digits have virtual-key numbers equal to their upper-case characters. A function
    // key is counted from F1: key::F(12) is 0x7B, and 0x7B - 0x70 + 1 gives "F12".
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) keyText = std::string(1, char(code));
    else if (code >= key::F(1) && code <= key::F(24)) keyText = "F" + std::to_string(code - key::F1 + 1);
    else keyText = KeyName(code);
    // An unnamed key gives empty text even when modifiers are set, so no bare "Ctrl+" is ever
    // returned.
    if (keyText.empty()) return {};
    std::string text;
    // The prefix order is fixed whatever the flag bits: modifiers 0x5 with 'R' gives "Ctrl+Alt+R".
    if (accelerator.modifiers & kAccelControl) text += "Ctrl+";
    if (accelerator.modifiers & kAccelShift) text += "Shift+";
    if (accelerator.modifiers & kAccelAlt) text += "Alt+";
    return text + keyText;
}

// A linear scan that stops at the first match; a command with no entry gives empty text.
std::string GetShortcutText(std::span<const Accelerator> table, int command) {
    for (const Accelerator& entry : table)
        if (entry.command == command) return FormatAccelerator(entry);
    return {};
}

std::string GetShortcutText(int command) { return GetShortcutText(MainAccelerators(), command); }

}  // namespace velmora::ui
