/*
 * Copying, moving and assigning PreviewString: every copy goes through Assign, which keeps texts
 * of up to kInPlaceBytes in inPlace_ and longer ones in a heap block the string owns. A move takes
 * over the source's heap block, or copies its in-place bytes, and leaves the source empty.
 */
#include "views/core/preview_string.h"

#include <cstring>
#include <ostream>
#include <utility>

namespace velmora::ui {

PreviewString::PreviewString(PreviewString&& other) noexcept
    : heap_(std::exchange(other.heap_, nullptr)), size_(std::exchange(other.size_, 0)) {
    // With no heap block the text is in the source's inPlace_, so its bytes must be copied; the
    // source keeps them but its size is now 0.
    if (heap_ == nullptr) std::memcpy(inPlace_, other.inPlace_, size_);
}

PreviewString& PreviewString::operator=(const PreviewString& other) {
    if (this != &other) Assign(other.View());
    return *this;
}

PreviewString& PreviewString::operator=(PreviewString&& other) noexcept {
    if (this == &other) return *this;
    // The old block is freed before the new one is taken over, so it is not lost.
    delete[] heap_;
    heap_ = std::exchange(other.heap_, nullptr);
    size_ = std::exchange(other.size_, 0);
    if (heap_ == nullptr) std::memcpy(inPlace_, other.inPlace_, size_);
    return *this;
}

PreviewString& PreviewString::operator=(std::string_view text) {
    Assign(text);
    return *this;
}

void PreviewString::clear() {
    // Resetting to null makes data() read inPlace_ again, so the emptied string never points at
    // freed memory.
    delete[] std::exchange(heap_, nullptr);
    size_ = 0;
}

void PreviewString::Assign(std::string_view text) {
    if (text.size() <= kInPlaceBytes) {
        // memmove: the text may be a part of this one's own bytes.
        if (!text.empty()) std::memmove(inPlace_, text.data(), text.size());
        // The heap block is freed only after the move, because `text` may point into it.
        delete[] std::exchange(heap_, nullptr);
    } else {
        char* copy = new char[text.size()];
        std::memcpy(copy, text.data(), text.size());
        // The new block is filled before the old one is freed, for the same reason.
        delete[] std::exchange(heap_, copy);
    }
    size_ = text.size();
}

std::ostream& operator<<(std::ostream& out, const PreviewString& text) { return out << text.View(); }

}  // namespace velmora::ui
