// The rules document: how many typical rules one settings packet carries, and
// what printing and reading the seeded store costs (it is done after every edit).
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdio>
#include <functional>

#include "rules/default_rules.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"

using namespace velmora::rules;
using namespace velmora::platform;
using namespace velmora::link;

namespace {

// Measures how much of the settings packet's XML limit typical rules use, and what printing and
// reading the seeded store cost. main first prints the capacity table. For each of four rule
// kinds, a builder is wrapped in an adder lambda. The size of one rule is how much the empty
// store's XML grows when it is added, and CountThatFit keeps appending rules until the text passes
// kMaxSettingsXmlBytes. Google Benchmark then times ToXmlString on the seeded store, and a
// tinyxml2 parse plus ReadXml of that text.
UrlRule TypicalFilterRule(int id) {
    UrlRule rule;
    rule.Id = id;
    rule.Name = "Background updater " + std::to_string(id);
    rule.App = "updater-service.exe";
    return rule;
}

UrlRule TypicalAutoResponderRule(int id) {
    UrlRule rule;
    rule.Id = id;
    rule.Name = "Mock users " + std::to_string(id);
    rule.UrlMatch = 2;
    rule.Url = "https://api.example.com/v1/users/";
    rule.App = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    rule.Method = "{\"users\": []}";
    return rule;
}

ModifierRule TypicalModifierRule(int id) {
    ModifierRule rule;
    rule.Id = id;
    rule.Name = "Add token " + std::to_string(id);
    rule.UrlMatch = 1;
    rule.Url = "api.example.com";
    rule.RequestHeaders = {{"Authorization", "Bearer abc123", "REPLACE"}};
    rule.ResponseHeaders = {{"Cache-Control", "", "REMOVE"}};
    return rule;
}

HighlightRule TypicalHighlightRule(int i) {
    HighlightRule rule;
    rule.Name = "Slow API " + std::to_string(i);
    rule.Column = 4;
    rule.Expression = 6;
    rule.Val1 = "2";
    return rule;
}

// How many rules `add` can append to `base` before the XML text exceeds the packet's limit.
int CountThatFit(const RulesStore& base, const std::function<void(RulesStore&, int)>& add) {
    // Works on a copy, so the caller's base store is never changed by the probing.
    RulesStore store = base;
    int count = 0;
    while (true) {
        // Ids start at 1 because count is still 0 on the first pass.
        add(store, count + 1);
        // The whole store is printed again after each append, so the search costs grow
        // quadratically. If the third rule is the one that pushes past the limit, the result is 2.
        // A base already over the limit gives 0.
        if (store.ToXmlString().size() > kMaxSettingsXmlBytes) return count;
        ++count;
    }
}

void PrintCapacity() {
    RulesStore empty;
    RulesStore seeded;
    SeedDefaultRules(seeded);
    std::printf("settings XML limit: %zu bytes\n", kMaxSettingsXmlBytes);
    std::printf("empty store: %zu bytes; seeded defaults (36 filter + 19 highlighting rules): %zu bytes\n",
                empty.ToXmlString().size(), seeded.ToXmlString().size());
    struct Kind {
        const char* name;
        std::function<void(RulesStore&, int)> add;
    };
    const Kind kinds[] = {
        {"filter rules", [](RulesStore& s, int i) { s.HttpFilterRules.push_back(TypicalFilterRule(i)); }},
        {"auto-responder rules",
         [](RulesStore& s, int i) { s.AutoResponderRules.push_back(TypicalAutoResponderRule(i)); }},
        {"modifier rules (two header changes)",
         [](RulesStore& s, int i) { s.HttpModifierRules.push_back(TypicalModifierRule(i)); }},
        {"highlighting rules", [](RulesStore& s, int i) { s.HighlightRules.push_back(TypicalHighlightRule(i)); }},
    };
    for (const Kind& kind : kinds) {
        const size_t oneRule = [&] {
            RulesStore one;
            kind.add(one, 1);
            // The size is a difference of whole documents, so it also counts any wrapper text the
            // first rule of a kind adds. It is printed with "~" for that reason.
            return one.ToXmlString().size() - empty.ToXmlString().size();
        }();
        std::printf("%-38s ~%zu bytes each: %d fit in an empty store, %d more beside the defaults\n",
                    kind.name, oneRule, CountThatFit(empty, kind.add), CountThatFit(seeded, kind.add));
    }
}

void BM_PrintSeededStore(benchmark::State& state) {
    RulesStore store;
    SeedDefaultRules(store);
    // DoNotOptimize keeps the returned string, so the printing is not dropped.
    for (auto _ : state) benchmark::DoNotOptimize(store.ToXmlString());
}
BENCHMARK(BM_PrintSeededStore);

void BM_ReadSeededStore(benchmark::State& state) {
    RulesStore store;
    SeedDefaultRules(store);
    // The text is printed once, outside the loop, so only the parse and the read are timed.
    const std::string xml = store.ToXmlString();
    for (auto _ : state) {
        // A fresh document and store each iteration mean every read starts empty.
        tinyxml2::XMLDocument document;
        document.Parse(xml.c_str(), xml.size());
        RulesStore read;
        benchmark::DoNotOptimize(read.ReadXml(document, 1));
    }
}
BENCHMARK(BM_ReadSeededStore);

}  // namespace

int main(int argc, char** argv) {
    // The table prints before the benchmark flags are read, so it appears on every run, whatever
    // filter is given.
    PrintCapacity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
