#pragma once
// Value pickers of the filter strips are told apart by a serial number, one
// counter per process that never gives a number twice. A picker's request to
// be closed (WM_VALUE_PICKER_CLOSED) carries its serial: a window address
// would not do, since a new popup often gets the address of the one before,
// and a late request of an old picker would close the new one.
#include <cstdint>

namespace velmora::ui {

// The next serial number; never 0 (0 stands for no picker).
uint64_t NextValuePickerSerial();

// Whether a close request for `requested` concerns the strip's open picker.
constexpr bool IsCloseRequestFor(uint64_t openPicker, uint64_t requested) {
    return openPicker != 0 && openPicker == requested;
}

}  // namespace velmora::ui
