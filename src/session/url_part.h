#pragma once
// A part of a transaction's URL that the record shows on its own: the path,
// the query and fragment. Split from the record's Url, the part is a place in
// that string (an offset and a length), so the record keeps the URL's bytes
// once; a text set on its own is kept as a copy of its own. Either way it
// reads as a text (std::string_view).
//
// A place is read in the string it was taken from as that string is now:
// whoever changes that string re-splits or gives the part a text of its own
// first (HttpTransaction::SetUrl does both). Reading takes no lock.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velmora::session {

class UrlPart {
public:
    UrlPart() = default;
    // A copy holds the text as its own: a place belongs to its record.
    UrlPart(const UrlPart& other) { Keep(other.View()); }
    UrlPart& operator=(const UrlPart& other) {
        if (this != &other) {
            UrlPart copy(other);
            Swap(copy);
        }
        return *this;
    }
    template <class Text>
        requires(std::is_convertible_v<const Text&, std::string_view> &&
                 !std::is_same_v<std::remove_cvref_t<Text>, UrlPart>)
    UrlPart& operator=(const Text& text) {
        UrlPart made;
        made.Keep(std::string_view(text));
        Swap(made);
        return *this;
    }
    ~UrlPart() { Free(); }

    // Reads `length` bytes of `source` from `offset` (within source).
    void Place(const std::string& source, size_t offset, size_t length) {
        Free();
        pointer_ = &source;
        offset_ = static_cast<uint32_t>(offset);
        length_ = static_cast<uint32_t>(length);
    }
    // Whether the part reads a place of `source` (not a text of its own).
    bool IsPlaceIn(const std::string& source) const { return offset_ != kOwnText && pointer_ == &source; }
    // Turns a place into a text of its own, with the same bytes.
    void KeepOwnCopy() {
        if (offset_ != kOwnText) Keep(View());
    }

    std::string_view View() const {
        if (offset_ == kOwnText) return {static_cast<const char*>(pointer_), length_};
        // Cut to the string as it is now.
        const std::string_view whole(*static_cast<const std::string*>(pointer_));
        if (offset_ >= whole.size()) return {};
        return whole.substr(offset_, length_);
    }
    operator std::string_view() const { return View(); }  // NOLINT: reads as the text
    std::string str() const { return std::string(View()); }
    explicit operator std::string() const { return str(); }

    size_t size() const { return View().size(); }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    const char* data() const { return View().data(); }
    std::string_view::const_iterator begin() const { return View().begin(); }
    std::string_view::const_iterator end() const { return View().end(); }
    char operator[](size_t at) const { return View()[at]; }
    void clear() { *this = std::string_view(); }

    friend bool operator==(const UrlPart& a, const UrlPart& b) { return a.View() == b.View(); }
    friend bool operator==(const UrlPart& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const UrlPart& a, const std::string& b) { return a.View() == b; }
    friend bool operator==(const UrlPart& a, const char* b) { return a.View() == b; }
    friend std::string operator+(const std::string& a, const UrlPart& b) { return a + std::string(b.View()); }
    friend std::string operator+(std::string&& a, const UrlPart& b) { return std::move(a.append(b.View())); }
    friend std::string operator+(const UrlPart& a, std::string_view b) { return a.str().append(b); }
    friend std::ostream& operator<<(std::ostream& out, const UrlPart& part) { return out << part.View(); }

private:
    static constexpr uint32_t kOwnText = UINT32_MAX;

    // A text of its own: `length_` bytes from malloc (null when empty).
    void Keep(std::string_view text) {
        if (text.size() >= kOwnText) throw std::length_error("UrlPart: text too long");
        char* copy = nullptr;
        if (!text.empty()) {
            copy = static_cast<char*>(std::malloc(text.size()));
            if (copy == nullptr) throw std::bad_alloc();
            std::memcpy(copy, text.data(), text.size());
        }
        Free();
        pointer_ = copy;
        offset_ = kOwnText;
        length_ = static_cast<uint32_t>(text.size());
    }
    void Free() {
        if (offset_ == kOwnText) std::free(const_cast<void*>(pointer_));
        pointer_ = nullptr;
        offset_ = kOwnText;
        length_ = 0;
    }
    void Swap(UrlPart& other) {
        std::swap(pointer_, other.pointer_);
        std::swap(offset_, other.offset_);
        std::swap(length_, other.length_);
    }

    // A place: the std::string it is in; a text of its own: its bytes
    // (from malloc; null when empty).
    const void* pointer_ = nullptr;
    uint32_t offset_ = kOwnText;
    uint32_t length_ = 0;
};

}  // namespace velmora::session
