#pragma once
// A field that most records leave empty: the gRPC texts and messages, the
// Server-Sent Events, the comment. It costs one pointer until the first
// write makes its container, and is read as that container (an empty one
// while none was made), so that a record pays for what it holds.
//
// Reading never makes the container: the const members and the conversion
// read through Get(). Writing goes through the mutating members below or,
// for anything else, Edit(). Assigning or clearing to empty frees the
// container again.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "session/container_reads.h"

namespace velmora::session {

template <class Container>
class LazyField : public ReadsAsContainer<LazyField<Container>, Container> {
public:
    using typename ReadsAsContainer<LazyField<Container>, Container>::size_type;

    LazyField() = default;
    LazyField(const Container& value) { Set(value); }  // NOLINT: reads as the container
    LazyField(Container&& value) { Set(std::move(value)); }  // NOLINT
    LazyField(const LazyField& other) { Set(other.Get()); }
    LazyField(LazyField&&) noexcept = default;
    LazyField& operator=(const LazyField& other) {
        if (this != &other) Set(other.Get());
        return *this;
    }
    LazyField& operator=(LazyField&&) noexcept = default;
    ~LazyField() = default;

    template <class Value>
        requires std::is_assignable_v<Container&, Value&&>
    LazyField& operator=(Value&& value) {
        if (held_) {
            *held_ = std::forward<Value>(value);
            if (held_->empty()) held_.reset();
        } else {
            Container made;
            made = std::forward<Value>(value);
            Set(std::move(made));
        }
        return *this;
    }

    // The container, or an empty one while none was made.
    const Container& Get() const { return held_ ? *held_ : Empty(); }
    // The container to change, made when there is none.
    Container& Edit() {
        if (!held_) held_ = std::make_unique<Container>();
        return *held_;
    }
    // Whether a container is made (tests of what a record costs).
    bool IsMade() const { return held_ != nullptr; }

    void clear() { held_.reset(); }
    void reserve(size_type n) {
        if (n != 0) Edit().reserve(n);
    }
    template <class... Args>
    void resize(Args&&... args) {
        Edit().resize(std::forward<Args>(args)...);
        if (held_->empty()) held_.reset();
    }
    template <class... Args>
    decltype(auto) push_back(Args&&... args) { return Edit().push_back(std::forward<Args>(args)...); }
    template <class... Args>
    decltype(auto) emplace_back(Args&&... args) { return Edit().emplace_back(std::forward<Args>(args)...); }
    template <class... Args>
    LazyField& append(Args&&... args) {
        Edit().append(std::forward<Args>(args)...);
        if (held_->empty()) held_.reset();
        return *this;
    }
    template <class... Args>
    LazyField& assign(Args&&... args) {
        Edit().assign(std::forward<Args>(args)...);
        if (held_->empty()) held_.reset();
        return *this;
    }
    template <class Value>
    LazyField& operator+=(Value&& value) {
        Edit() += std::forward<Value>(value);
        if (held_->empty()) held_.reset();
        return *this;
    }

private:
    static const Container& Empty() {
        static const Container empty;
        return empty;
    }
    template <class Value>
    void Set(Value&& value) {
        if (value.empty()) {
            held_.reset();
        } else if (held_) {
            *held_ = std::forward<Value>(value);
        } else {
            held_ = std::make_unique<Container>(std::forward<Value>(value));
        }
    }

    std::unique_ptr<Container> held_;
};

// A text most records leave empty.
using LazyText = LazyField<std::string>;

}  // namespace velmora::session
