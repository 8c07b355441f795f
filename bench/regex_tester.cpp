// The regular-expression tester evaluates at every keystroke on the UI
// thread, over whole bodies: one evaluation (the search and the replacement)
// over a 10 MB text body, with a pattern of nested quantifiers that backtracks
// without end (it must give up within its work budget of about a second, plus
// 10%), with a literal pattern (under 50 ms), and with a pattern that matches
// every word, so that the replacement runs a search per match (within the
// budget plus 10%). As in the dialog, each evaluation writes its replaced text
// into the room the last one left.
#include <cstdio>
#include <string>

#include "budget_steps.h"
#include "tools/core/regex_tester.h"

using namespace velmora::ui;

namespace {

constexpr size_t kBodyBytes = 10u << 20;

std::string MakeBody() {
    std::string body;
    body.reserve(kBodyBytes + 128);
    for (size_t i = 0; body.size() < kBodyBytes; ++i) {
        body += "{\"id\": " + std::to_string(i) + ", \"name\": \"item number " + std::to_string(i * 7919 % 100003) +
                "\", \"tags\": [\"alpha\", \"beta\"], \"active\": true}\n";
    }
    body += "!";
    return body;
}

const char* LineName(RegexSearchLine line) {
    switch (line) {
        case RegexSearchLine::Empty: return "empty";
        case RegexSearchLine::Found: return "found";
        case RegexSearchLine::NotFound: return "not found";
        case RegexSearchLine::Invalid: return "invalid (limit reached)";
    }
    return "?";
}

}  // namespace

int main() {
    const std::string body = MakeBody();
    const double budgetMs = 1000;  // kRegexTesterWorkBudget: about a second
    std::printf("regex tester: one evaluation (search and replacement) over a %.1f MB body, load %s\n",
                static_cast<double>(body.size()) / (1 << 20), bench::LoadAverageText().c_str());
    struct Step {
        const char* name;
        const char* pattern;
        const char* replacement;
        double budget;
    };
    const Step steps[] = {
        {"nested quantifiers (\\w+\\s?)*$", "(\\w+\\s?)*$", "[$&]", budgetMs * 1.1},
        {"literal \"item number 99999\"", "item number 99999", "<$&>", 50},
        {"every word \\w+ replaced by [$&]", "\\w+", "[$&]", budgetMs * 1.1},
    };
    for (const Step& step : steps) {
        RegexTesterResult result;
        bench::BudgetStep(
            step.name, step.budget, {}, [&] { EvaluateRegexTester(step.pattern, step.replacement, body, result); },
            [&] {
                return std::string("search ") + LineName(result.line) + ", replaced text " +
                       (result.replaced == kReplaceInvalidText ? std::string("invalid")
                                                               : std::to_string(result.replaced.size()) + " bytes");
            });
    }
    return 0;
}
