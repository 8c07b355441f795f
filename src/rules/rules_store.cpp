#include "rules/rules_store.h"

RulesStore::RulesStore() {
    CurrentRequest.Method = "GET";
    CurrentRequest.Url = "http://";
}

RulesStore& RulesStore::Instance() {
    static RulesStore store;
    return store;
}
