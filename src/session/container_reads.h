/*
 * Gives a field type the const face of a container through the curiously recurring template
 * pattern. Derived names itself as the first template argument and supplies Get(), and each member
 * here forwards to Get() through Read. The text-only members are constrained to std::string, so a
 * field over another container has no c_str, length, rfind, starts_with, ends_with or string_view
 * conversion. Comparisons and concatenations are friends found by argument-dependent lookup.
 */
#pragma once
// The reading side of a record field that stands for a container but keeps
// it elsewhere (LazyField, SharedText): the const members of the container,
// its comparisons and concatenations, all through the field's Get(), so that
// code reading the field compiles as if it were the container itself.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velmora::session {

// The base holds no data of its own, and each call reads the container anew. Iterators and
// references it hands out therefore stay valid only as long as the container behind Get() does.
template <class Derived, class Container>
class ReadsAsContainer {
public:
    using value_type = typename Container::value_type;
    using size_type = typename Container::size_type;
    using const_iterator = typename Container::const_iterator;
    using iterator = const_iterator;

    operator const Container&() const { return Read(); }  // NOLINT: reads as the container

    size_type size() const { return Read().size(); }
    bool empty() const { return Read().empty(); }
    const_iterator begin() const { return Read().begin(); }
    const_iterator end() const { return Read().end(); }
    const_iterator cbegin() const { return Read().begin(); }
    const_iterator cend() const { return Read().end(); }
    decltype(auto) data() const { return Read().data(); }
    decltype(auto) front() const { return Read().front(); }
    decltype(auto) back() const { return Read().back(); }
    template <class Key>
    decltype(auto) operator[](const Key& at) const { return Read()[at]; }
    template <class Key>
    decltype(auto) at(const Key& key) const { return Read().at(key); }
    // These accept any arguments the container's own find and count accept. For example, a
    // string's find with a start position passes through unchanged.
    template <class... Args>
    decltype(auto) find(Args&&... args) const { return Read().find(std::forward<Args>(args)...); }
    template <class... Args>
    decltype(auto) count(Args&&... args) const { return Read().count(std::forward<Args>(args)...); }
    template <class... Args>
    decltype(auto) compare(Args&&... args) const { return Read().compare(std::forward<Args>(args)...); }
    template <class... Args>
    decltype(auto) substr(Args&&... args) const { return Read().substr(std::forward<Args>(args)...); }

    // Texts.
    const char* c_str() const
        requires std::is_same_v<Container, std::string>
    { return Read().c_str(); }
    size_type length() const
        requires std::is_same_v<Container, std::string>
    { return Read().size(); }
    template <class... Args>
    decltype(auto) rfind(Args&&... args) const
        requires std::is_same_v<Container, std::string>
    { return Read().rfind(std::forward<Args>(args)...); }
    template <class Prefix>
    bool starts_with(const Prefix& prefix) const
        requires std::is_same_v<Container, std::string>
    { return Read().starts_with(prefix); }
    template <class Suffix>
    bool ends_with(const Suffix& suffix) const
        requires std::is_same_v<Container, std::string>
    { return Read().ends_with(suffix); }
    operator std::string_view() const  // NOLINT: reads as the text
        requires std::is_same_v<Container, std::string>
    { return Read(); }

    friend bool operator==(const Derived& a, const Derived& b) { return a.Get() == b.Get(); }
    // Leaving out any type derived from this base keeps a comparison of two fields on the overload
    // above instead of making it ambiguous. The requires clause drops the overload unless the
    // container itself compares with Other.
    template <class Other>
        requires(!std::is_base_of_v<ReadsAsContainer, std::remove_cvref_t<Other>> &&
                 requires(const Container& c, const Other& o) { c == o; })
    friend bool operator==(const Derived& a, const Other& b) {
        return a.Get() == b;
    }
    // Concatenation returns a new Container by value and leaves the field as it was. For example,
    // a field holding "ab" plus "c" gives the std::string "abc".
    template <class Other>
        requires(!std::is_base_of_v<ReadsAsContainer, std::remove_cvref_t<Other>> &&
                 requires(const Container& c, const Other& o) { c + o; })
    friend Container operator+(const Derived& a, const Other& b) {
        return a.Get() + b;
    }
    template <class Other>
        requires(!std::is_base_of_v<ReadsAsContainer, std::remove_cvref_t<Other>> &&
                 requires(const Container& c, const Other& o) { o + c; })
    friend Container operator+(const Other& a, const Derived& b) {
        return a + b.Get();
    }
    template <class Stream>
        requires std::is_same_v<Container, std::string>
    friend Stream& operator<<(Stream& out, const Derived& text) {
        out << text.Get();
        return out;
    }

private:
    // The downcast is valid only because Derived inherits this base and names itself as its first
    // argument.
    const Container& Read() const { return static_cast<const Derived&>(*this).Get(); }
};

}  // namespace velmora::session
