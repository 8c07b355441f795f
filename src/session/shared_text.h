#pragma once
// A text that many records carry with the same value: process names, users,
// addresses, hosts, methods, status lines, content types, protocol words. Each
// distinct value is kept once, in a process-wide table, and every field that
// holds it points to that copy, so a record pays one pointer for it. A value
// leaves the table when the last field holding it lets go.
//
// The field reads as a const std::string (through Get(), the conversions and
// the string's const members) and is written by assignment, append and
// clear; each write looks the new value up in the table. Reading takes no
// lock, so records may be read from several threads at once; writes and
// copies lock the table.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "session/container_reads.h"

namespace velmora::session {

class SharedText : public ReadsAsContainer<SharedText, std::string> {
public:
    SharedText() = default;
    SharedText(std::string_view text) : entry_(Acquire(text)) {}  // NOLINT: reads as the text
    SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT
    SharedText(const char* text) : SharedText(std::string_view(text)) {}  // NOLINT
    SharedText(const SharedText& other) : entry_(Share(other.entry_)) {}
    SharedText(SharedText&& other) noexcept : entry_(other.entry_) { other.entry_ = nullptr; }
    SharedText& operator=(const SharedText& other) {
        if (entry_ != other.entry_) Replace(Share(other.entry_));
        return *this;
    }
    SharedText& operator=(SharedText&& other) noexcept {
        if (this != &other) {
            Release(entry_);
            entry_ = other.entry_;
            other.entry_ = nullptr;
        }
        return *this;
    }
    template <class Value>
        requires(std::is_convertible_v<const Value&, std::string_view> &&
                 !std::is_same_v<std::remove_cvref_t<Value>, SharedText>)
    SharedText& operator=(const Value& value) {
        Replace(Acquire(std::string_view(value)));
        return *this;
    }
    ~SharedText() { Release(entry_); }

    // The text; an empty string for none.
    const std::string& Get() const;

    void clear() { Replace(nullptr); }
    template <class... Args>
    SharedText& assign(Args&&... args) {
        std::string made;
        made.assign(std::forward<Args>(args)...);
        return *this = made;
    }
    template <class... Args>
    SharedText& append(Args&&... args) {
        std::string made = Get();
        made.append(std::forward<Args>(args)...);
        return *this = made;
    }
    template <class Value>
    SharedText& operator+=(const Value& value) {
        std::string made = Get();
        made += value;
        return *this = made;
    }

    // Whether two fields hold the one kept copy (tests of the table).
    bool SharesWith(const SharedText& other) const { return entry_ != nullptr && entry_ == other.entry_; }
    // How many distinct values the table holds (tests of the table).
    static size_t TableSize();

    struct Entry;

private:
    static const Entry* Acquire(std::string_view text);
    static const Entry* Share(const Entry* entry);
    static void Release(const Entry* entry);
    void Replace(const Entry* entry) {
        Release(entry_);
        entry_ = entry;
    }

    const Entry* entry_ = nullptr;
};

}  // namespace velmora::session
