#pragma once
// The main window's keyboard shortcuts: one table of (modifiers, key,
// command), which the main window installs as its accelerator table and
// whose texts tooltips and menus show.
#include <cstdint>
#include <span>
#include <string>

namespace velmora::ui {

// Modifier flags of an accelerator.
inline constexpr uint8_t kAccelControl = 0x1;
inline constexpr uint8_t kAccelShift = 0x2;
inline constexpr uint8_t kAccelAlt = 0x4;

// Keys by their virtual-key numbers: 'A' to 'Z' and '0' to '9' are the
// characters themselves, the function keys F1 to F24 run from kKeyF1.
namespace key {
inline constexpr int Backspace = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Enter = 0x0D;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int PageUp = 0x21;
inline constexpr int PageDown = 0x22;
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Numpad0 = 0x60;  // to Numpad9 = 0x69
inline constexpr int Multiply = 0x6A;
inline constexpr int Add = 0x6B;
inline constexpr int Subtract = 0x6D;
inline constexpr int Decimal = 0x6E;
inline constexpr int Divide = 0x6F;
inline constexpr int F1 = 0x70;  // to F24 = 0x87
inline constexpr int F(int n) { return F1 + n - 1; }
}  // namespace key

struct Accelerator {
    uint8_t modifiers = 0;  // kAccel* flags
    int key = 0;            // a virtual-key number (namespace key)
    int command = 0;
};

// The main window's table; a command may have several entries, the first
// one is the one shown.
std::span<const Accelerator> MainAccelerators();

// The name of a key other than a letter, a digit or a function key
// ("Delete", "Page Up", "Num 5", ...); empty when it has none.
std::string KeyName(int key);

// "Ctrl+", "Shift+", "Alt+" in this order, then the key: a letter or digit
// as itself, a function key as "F<n>", any other key by KeyName. Empty when
// the key has no name.
std::string FormatAccelerator(const Accelerator& accelerator);

// The text of the first entry of `command` in `table`; empty without one.
std::string GetShortcutText(std::span<const Accelerator> table, int command);
// The same over the main window's table.
std::string GetShortcutText(int command);

}  // namespace velmora::ui
