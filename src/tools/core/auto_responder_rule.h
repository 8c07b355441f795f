#pragma once
// The auto-responder rule editor without its window: the form it shows, how a
// rule becomes the form and the form a rule again, the checks at OK and the
// save into the store's auto-responder list.
//
// An auto-responder rule is a UrlRule whose App holds the response head (the
// status line, then the header lines), Method the response body and IpAddr the
// file whose contents stand in for the body.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "rules/rule_records.h"
#include "tools/core/rule_edit_index.h"

namespace velmora::rules {
class RulesStore;
}

namespace velmora::tools {

struct AutoResponderForm {
    std::string name;
    int urlMatch = 0;
    std::string url;
    std::string status;   // code and reason, such as "404 Not Found"
    std::string headers;  // the head's lines after the status line
    std::string body;
    std::string bodyFile;

    bool operator==(const AutoResponderForm&) const = default;
};

// The form of `rule`: the status line's code and reason joined by one blank
// (the code alone without a reason), the lines after it as they are.
AutoResponderForm FormFromRule(const rules::UrlRule& rule);

// Whether the editor shows `rule` on its body tab: when it has a body.
bool ShowsBodyTab(const rules::UrlRule& rule);

struct StatusCode {
    std::string code;
    std::string reason;
};

// The status text's first word as the code and the rest after its blanks as
// the reason; none unless the code is three digits from 100 to 999.
std::optional<StatusCode> ParseStatusText(std::string_view status);

// "HTTP/1.1 " + code + " " + reason (the blank also without a reason), then
// CR LF and `headers` when there are any.
std::string BuildResponseHead(const StatusCode& status, std::string_view headers);

enum class FormProblem { None, EmptyName, EmptyUrl, BadStatus };

// What the user is told of a problem.
std::string_view FormProblemMessage(FormProblem problem);

struct CheckedForm {
    FormProblem problem = FormProblem::None;
    std::string responseHead;  // when there is no problem
};

// Checks the name, then the URL, then the status.
CheckedForm CheckForm(const AutoResponderForm& form);

// Writes the checked form into the store's auto-responder list: over the rule
// `index` targets there, or as a new rule with the list's next id. The
// index then tracks the rule as saved. The rule's index in the list.
int SaveAutoResponderRule(rules::RulesStore& store, ui::RuleEditIndex<rules::UrlRule>& index,
                          const AutoResponderForm& form, const std::string& responseHead);

}  // namespace velmora::tools
