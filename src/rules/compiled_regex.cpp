#include "rules/compiled_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace velmora::rules {

namespace {

// Grammar and matching options: ignore case, the bytes as they are (never
// UTF), ECMAScript's \u \x escapes, empty classes and unset back-references,
// '$' only at the end. Every item gets an automatic callout, through which a
// search keeps to its work budget.
constexpr uint32_t kCompileOptions = PCRE2_CASELESS | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP |
                                     PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                                     PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY |
                                     PCRE2_AUTO_CALLOUT;

// The work one search may do. PCRE2's own match limit restarts at every start
// position, so on its own it lets a pattern that stays under it at each
// position run for minutes over a large text; the budget below covers the
// whole search instead (PCRE2's default limit still applies at each
// position). It is counted in bytes scanned, read off the subject
// position at each item's callout, and in items tried, each costing about as
// much time as scanning kItemCost bytes. The base is about a millisecond's
// worth: a search runs for every new transaction and every rule on the UI
// thread, so a pattern that backtracks without end over a request head must
// give up about that soon. Larger texts get a little more, enough for an
// ordinary pattern to read them once.
constexpr uint64_t kItemCost = kRegexItemWork;
constexpr uint64_t kBaseWorkBudget = uint64_t{1} << 20;
constexpr uint64_t kWorkBudgetPerByte = 4 * kItemCost;
// The interpreter keeps its backtracking frames on the heap (KiB); the JIT
// code runs on a stack of its own.
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 8 * 1024 * 1024;
// Distinct patterns kept by FindOrCompileRegex.
constexpr size_t kCacheCapacity = 64;

struct WorkBudget {
    uint64_t remaining;
    size_t lastPosition;
};

// Called before every pattern item: charges the item and the distance the
// subject position moved since the last call (forward over what an item
// scanned, or back where a new attempt or a look-behind starts).
int ChargeWork(pcre2_callout_block* block, void* data) {
    auto* budget = static_cast<WorkBudget*>(data);
    const size_t position = block->current_position;
    const uint64_t moved = position > budget->lastPosition ? position - budget->lastPosition
                                                           : budget->lastPosition - position;
    budget->lastPosition = position;
    const uint64_t cost = kItemCost + moved;
    if (cost > budget->remaining) return PCRE2_ERROR_MATCHLIMIT;
    budget->remaining -= cost;
    return 0;
}

// What one thread needs to run searches: the match context with the limits,
// the JIT stack and the match data. Never shared between threads.
class SearchState {
public:
    SearchState()
        : context_(pcre2_match_context_create(nullptr)),
          jitStack_(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr)),
          matchData_(pcre2_match_data_create(1, nullptr)) {
        if (context_ == nullptr) return;
        pcre2_set_heap_limit(context_, kHeapLimitKiB);
        // Without a stack of its own the JIT code runs on a small default one:
        // the same results, only deep patterns reach its limit sooner.
        if (jitStack_ != nullptr) pcre2_jit_stack_assign(context_, nullptr, jitStack_);
    }
    ~SearchState() {
        pcre2_match_data_free(groupData_);
        pcre2_match_data_free(matchData_);
        pcre2_jit_stack_free(jitStack_);
        pcre2_match_context_free(context_);
    }
    SearchState(const SearchState&) = delete;
    SearchState& operator=(const SearchState&) = delete;

    bool Ready() const { return context_ != nullptr && matchData_ != nullptr; }

    // pcre2_match's result for one search of the whole text.
    int Match(const pcre2_code* code, std::string_view text) {
        WorkBudget budget{kBaseWorkBudget + kWorkBudgetPerByte * text.size(), 0};
        return Match(code, text, 0, budget, matchData_);
    }

    // pcre2_match's result for a search from `offset`, charged to `budget`,
    // into `matchData`.
    int Match(const pcre2_code* code, std::string_view text, size_t offset, WorkBudget& budget,
              pcre2_match_data* matchData) {
        pcre2_set_callout(context_, ChargeWork, &budget);
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data());
        return pcre2_match(code, subject, text.size(), offset, 0, matchData, context_);
    }

    // Match data with room for every group of `code`; null without memory.
    pcre2_match_data* GroupData(const pcre2_code* code) {
        uint32_t groups = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
        if (groupData_ == nullptr || pcre2_get_ovector_count(groupData_) < groups + 1) {
            pcre2_match_data_free(groupData_);
            groupData_ = pcre2_match_data_create(groups + 1, nullptr);
        }
        return groupData_;
    }

private:
    pcre2_match_context* context_;
    pcre2_jit_stack* jitStack_;
    pcre2_match_data* matchData_;
    pcre2_match_data* groupData_ = nullptr;
};

// A pcre2_match result as the wrapper's outcome.
RegexSearchResult OutcomeOf(int result) {
    // 0 means the match data had no room for the groups: still a match.
    if (result >= 0) return RegexSearchResult::Match;
    if (result == PCRE2_ERROR_NOMATCH || result == PCRE2_ERROR_PARTIAL) return RegexSearchResult::NoMatch;
    // The work budget, PCRE2's match, depth and heap limits, a JIT stack that
    // ran out, or no memory: the search gave up before it knew.
    return RegexSearchResult::LimitReached;
}

SearchState& ThreadSearchState() {
    thread_local SearchState state;
    return state;
}

}  // namespace

struct CompiledRegex::Impl {
    pcre2_code* code = nullptr;
    ~Impl() { pcre2_code_free(code); }
};

CompiledRegex::CompiledRegex(std::string_view pattern) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (context == nullptr) return;
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    const auto* text = reinterpret_cast<PCRE2_SPTR>(pattern.empty() ? "" : pattern.data());
    pcre2_code* code =
        pcre2_compile(text, pattern.size(), kCompileOptions, &error, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) return;
    // Where JIT is unavailable the interpreter runs the same pattern.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    auto impl = std::make_shared<Impl>();
    impl->code = code;
    impl_ = std::move(impl);
}

RegexSearchResult CompiledRegex::Find(std::string_view text) const {
    if (!impl_) return RegexSearchResult::NoMatch;
    SearchState& state = ThreadSearchState();
    if (!state.Ready()) return RegexSearchResult::NoMatch;
    return OutcomeOf(state.Match(impl_->code, text));
}

RegexSearchResult CompiledRegex::FindAt(std::string_view text, size_t offset, RegexWorkBudget& budget,
                                        RegexMatch& match) const {
    match.groups.clear();
    if (!impl_ || offset > text.size()) return RegexSearchResult::NoMatch;
    if (!budget.Charge(kRegexSearchWork)) return RegexSearchResult::LimitReached;
    SearchState& state = ThreadSearchState();
    pcre2_match_data* data = state.Ready() ? state.GroupData(impl_->code) : nullptr;
    if (data == nullptr) return RegexSearchResult::LimitReached;
    WorkBudget work{budget.Remaining(), offset};
    const int result = state.Match(impl_->code, text, offset, work, data);
    const RegexSearchResult outcome = OutcomeOf(result);
    if (outcome == RegexSearchResult::LimitReached) {
        budget.Exhaust();
        return outcome;
    }
    budget.Charge(budget.Remaining() - work.remaining);
    if (outcome != RegexSearchResult::Match) return outcome;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const uint32_t pairs = pcre2_get_ovector_count(data);
    uint32_t groups = 0;
    pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    match.groups.reserve(groups + 1);
    for (uint32_t i = 0; i <= groups; ++i) {
        // Pairs past the result's count, and groups that took no part, are unset.
        const bool set = i < pairs && static_cast<int>(i) < result && ovector[2 * i] != PCRE2_UNSET;
        match.groups.emplace_back(set ? ovector[2 * i] : RegexMatch::kUnset,
                                  set ? ovector[2 * i + 1] : RegexMatch::kUnset);
    }
    return outcome;
}

bool CompiledRegex::Search(std::string_view text) const { return Find(text) == RegexSearchResult::Match; }

namespace {

struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

class RegexCache {
public:
    CompiledRegex Get(std::string_view pattern) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++clock_;
        if (auto found = entries_.find(pattern); found != entries_.end()) {
            found->second.lastUse = clock_;
            return found->second.regex;
        }
        if (entries_.size() >= kCacheCapacity) EvictLeastRecent();
        // Compiled under the lock: a miss costs microseconds, and two threads
        // asking for the same new pattern compile it once.
        CompiledRegex regex(pattern);
        entries_.emplace(std::string(pattern), Entry{regex, clock_});
        return regex;
    }

private:
    struct Entry {
        CompiledRegex regex;
        uint64_t lastUse;
    };

    void EvictLeastRecent() {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        entries_.erase(oldest);
    }

    std::mutex mutex_;
    uint64_t clock_ = 0;
    std::unordered_map<std::string, Entry, TransparentHash, std::equal_to<>> entries_;
};

}  // namespace

CompiledRegex FindOrCompileRegex(std::string_view pattern) {
    static RegexCache cache;
    return cache.Get(pattern);
}

}  // namespace velmora::rules
