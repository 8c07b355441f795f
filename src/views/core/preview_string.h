#pragma once
// The one-line preview a stream message's row shows, held in place: a live
// stream makes thousands of previews a second, and as heap strings each was
// a block the allocator had to find (the largest cost of a list refresh) on
// memory touched for the first time. Every preview MakePreviewText makes
// fits in the item itself; a longer text, which no builder makes, goes to
// the heap. Bytes as received, like the other texts of an item.
#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace velmora::ui {

// A preview holds at most this many bytes before its "...".
inline constexpr size_t kPreviewBytes = 160;

class PreviewString {
public:
    // The longest text held without a heap block: a cut preview and its "...".
    static constexpr size_t kInPlaceBytes = kPreviewBytes + 3;

    PreviewString() noexcept {}  // NOLINT: the bytes past size() are never read
    PreviewString(std::string_view text) { Assign(text); }  // NOLINT: a text converts
    PreviewString(const char* text) : PreviewString(std::string_view(text)) {}  // NOLINT
    PreviewString(const PreviewString& other) { Assign(other.View()); }
    PreviewString(PreviewString&& other) noexcept;
    ~PreviewString() { delete[] heap_; }
    PreviewString& operator=(const PreviewString& other);
    PreviewString& operator=(PreviewString&& other) noexcept;
    PreviewString& operator=(std::string_view text);
    PreviewString& operator=(const char* text) { return *this = std::string_view(text); }

    std::string_view View() const { return {data(), size_}; }
    operator std::string_view() const { return View(); }  // NOLINT: reads as a text
    const char* data() const { return heap_ != nullptr ? heap_ : inPlace_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear();
    // Whether the text took a heap block.
    bool OnHeap() const { return heap_ != nullptr; }

    friend bool operator==(const PreviewString& a, const PreviewString& b) { return a.View() == b.View(); }
    friend bool operator==(const PreviewString& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const PreviewString& a, const char* b) { return a.View() == std::string_view(b); }
    friend std::ostream& operator<<(std::ostream& out, const PreviewString& text);

private:
    // Copies `text` in, the old text's heap block given back; `text` may
    // lie in this string.
    void Assign(std::string_view text);

    char* heap_ = nullptr;  // the text when longer than kInPlaceBytes
    size_t size_ = 0;
    char inPlace_[kInPlaceBytes];
};

}  // namespace velmora::ui
