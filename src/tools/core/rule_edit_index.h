#pragma once
// Which rule of its list a rule editor writes back at OK. The editor keeps the
// index of the rule it shows and a copy of it as loaded or last saved; a rule
// deleted or replaced under an open editor would otherwise be overwritten by
// the edit of another one.
#include <cstddef>
#include <vector>

namespace velmora::ui {

// Two rules equal in every field but `Enabled` (the list's check box may flip
// it while the editor is open).
template <class Rule>
bool SameRuleButEnabled(const Rule& a, const Rule& b) {
    Rule other = b;
    other.Enabled = a.Enabled;
    return a == other;
}

template <class Rule>
class RuleEditIndex {
public:
    // The editor now shows the rule at `index` of its list, `rule` as stored
    // there (after LoadRule, EditRule or a save).
    void Track(int index, const Rule& rule) {
        index_ = index;
        saved_ = rule;
    }

    // The editor shows a rule that is not in the list yet.
    void Forget() { index_ = -1; }

    // An editor's EditRule: tracks the rule at `index` of `list` and hands a
    // copy of it to `show`. An index outside the list changes nothing and
    // shows nothing (false).
    template <class Show>
    bool TrackRuleAt(const std::vector<Rule>& list, int index, Show&& show) {
        if (index < 0 || static_cast<size_t>(index) >= list.size()) return false;
        const Rule rule = list[static_cast<size_t>(index)];
        Track(index, rule);
        show(rule);
        return true;
    }

    // An editor's LoadRule: `rule` is shown as a new one, not tied to the list.
    template <class Show>
    void ShowUntracked(const Rule& rule, Show&& show) {
        Forget();
        show(rule);
    }

    // The index OK writes to in `list`, or -1 for a new rule: also when the
    // index lies outside the list or the rule there is no longer the one loaded.
    int TargetIn(const std::vector<Rule>& list) const {
        if (index_ < 0 || static_cast<size_t>(index_) >= list.size()) return -1;
        return SameRuleButEnabled(list[static_cast<size_t>(index_)], saved_) ? index_ : -1;
    }

    int Index() const { return index_; }

private:
    int index_ = -1;
    Rule saved_{};
};

}  // namespace velmora::ui
