/*
 * Hands out process-wide picker serials from one relaxed atomic counter, starting at 1.
 */
#include "grid/core/value_picker_serial.h"

#include <atomic>

namespace velmora::ui {

uint64_t NextValuePickerSerial() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace velmora::ui
