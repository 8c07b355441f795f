#include "rules/rules_store.h"

namespace velmora::rules {

RulesStore::RulesStore() {
    CurrentRequest.Method = "GET";
    CurrentRequest.Url = "http://";
}

RulesStore& RulesStore::Instance() {
    static RulesStore store;
    return store;
}

}  // namespace velmora::rules
