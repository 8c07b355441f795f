#pragma once
// Remembers whether a list of records is in ascending order of a key (equal
// keys allowed), so that a search for "the first record whose key is not
// below k" can be a binary search instead of a walk from the front, with the
// same result.
//
// The memo is tied to the list's storage, its length and its first and last
// keys, and looks at the whole list again whenever one of them differs: a
// list that is appended to, cleared, assigned or refilled by other code is
// always judged afresh. The owner calls Remember after each of its own
// changes so that those cost nothing. Code that rewrites keys inside a list
// in place, keeping its storage, length and end keys, must call Forget.
#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::session {

template <class Record, auto KeyField>
class AscendingListMemo {
    using Key = std::remove_cvref_t<decltype(std::declval<const Record&>().*KeyField)>;

public:
    // Index of the first record whose key is not below `key` (the list's
    // length when there is none), as a walk from the front finds it. In
    // ascending order: the end when the last key is below, else a binary
    // search.
    size_t FirstNotBelow(const std::vector<Record>& list, Key key) {
        if (IsAscending(list)) {
            if (list.empty() || list.back().*KeyField < key) return list.size();
            return static_cast<size_t>(std::lower_bound(list.begin(), list.end(), key,
                                                        [](const Record& r, Key k) { return r.*KeyField < k; }) -
                                       list.begin());
        }
        const auto at = std::find_if(list.begin(), list.end(), [key](const Record& r) { return !(r.*KeyField < key); });
        return static_cast<size_t>(at - list.begin());
    }

    // Index of the first record with `key` (the list's length when there is
    // none), as a walk from the front finds it.
    size_t FindFirst(const std::vector<Record>& list, Key key) {
        if (IsAscending(list)) {
            const size_t n = list.size();
            // The common case of records arriving in order: the last one, when
            // no earlier record shares its key.
            if (n != 0 && list[n - 1].*KeyField == key && (n == 1 || list[n - 2].*KeyField < key)) return n - 1;
            const size_t at = FirstNotBelow(list, key);
            return at < n && list[at].*KeyField == key ? at : n;
        }
        const auto at = std::find_if(list.begin(), list.end(), [key](const Record& r) { return r.*KeyField == key; });
        return static_cast<size_t>(at - list.begin());
    }

    bool IsAscending(const std::vector<Record>& list) {
        if (!Matches(list)) {
            const bool ascending = std::is_sorted(list.begin(), list.end(), [](const Record& a, const Record& b) {
                return a.*KeyField < b.*KeyField;
            });
            Remember(list, ascending);
        }
        return ascending_;
    }

    // The list as it is now, and whether it is in ascending order.
    void Remember(const std::vector<Record>& list, bool ascending) {
        data_ = list.data();
        size_ = list.size();
        if (!list.empty()) {
            firstKey_ = list.front().*KeyField;
            lastKey_ = list.back().*KeyField;
        }
        ascending_ = ascending;
        known_ = true;
    }

    void Forget() { known_ = false; }

private:
    bool Matches(const std::vector<Record>& list) const {
        if (!known_ || list.data() != data_ || list.size() != size_) return false;
        return list.empty() || (list.front().*KeyField == firstKey_ && list.back().*KeyField == lastKey_);
    }

    const Record* data_ = nullptr;
    size_t size_ = 0;
    Key firstKey_{};
    Key lastKey_{};
    bool ascending_ = false;
    bool known_ = false;
};

}  // namespace velmora::session
