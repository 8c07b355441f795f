#pragma once
// The process's rules store for one test: taken as it is (or emptied) when the
// object is made and put back as it was when the object goes, whatever the
// test and its windows changed in between. A fixture holds one as a member.
#include "rules/rules_store.h"

namespace testsupport {

class ScopedRulesStore {
public:
    enum class Start { AsItIs, Empty };

    explicit ScopedRulesStore(Start start = Start::AsItIs) : saved_(velmora::rules::RulesStore::Instance()) {
        if (start == Start::Empty) velmora::rules::RulesStore::Instance() = velmora::rules::RulesStore();
    }
    ~ScopedRulesStore() { velmora::rules::RulesStore::Instance() = saved_; }
    ScopedRulesStore(const ScopedRulesStore&) = delete;
    ScopedRulesStore& operator=(const ScopedRulesStore&) = delete;

private:
    velmora::rules::RulesStore saved_;
};

}  // namespace testsupport
