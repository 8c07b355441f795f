/*
 * Converts between an auto-responder UrlRule and its editor form, checks the form and writes it
 * back to the store. For the form, a rule's App is split into the status line and the header
 * lines. On save, the checked status and the headers are joined into a new head. The body goes to
 * Method, and the body file goes to IpAddr only when there is no body. CheckForm comes first,
 * because SaveAutoResponderRule takes the response head it builds.
 */
#include "tools/core/auto_responder_rule.h"

#include "rules/head_split.h"
#include "rules/rules_store.h"
#include "tools/core/rule_editor.h"

namespace velmora::tools {

AutoResponderForm FormFromRule(const rules::UrlRule& rule) {
    AutoResponderForm form;
    form.name = rule.Name;
    form.urlMatch = rule.UrlMatch;
    form.url = rule.Url;
    // The head's first line is the status line; the lines after it become the headers field
    // unchanged.
    auto [statusLine, headers] = rules::SplitFirstLine(rule.App);
    const auto [code, reason] = rules::SplitStatusCodeAndReason(statusLine);
    form.status = rules::JoinWithSpace(code, reason);
    form.headers = std::move(headers);
    form.body = rule.Method;
    form.bodyFile = rule.IpAddr;
    return form;
}

bool ShowsBodyTab(const rules::UrlRule& rule) { return !rule.Method.empty(); }

std::optional<StatusCode> ParseStatusText(std::string_view status) {
    auto [code, reason] = rules::SplitFirstWord(status);
    // The first digit must be 1 to 9 and the other two 0 to 9. For example, "404" passes, while
    // "099", "40" and "4041" return none.
    const auto digit = [](char c, char lowest) { return c >= lowest && c <= '9'; };
    if (code.size() != 3 || !digit(code[0], '1') || !digit(code[1], '0') || !digit(code[2], '0'))
        return std::nullopt;
    return StatusCode{std::move(code), std::move(reason)};
}

std::string BuildResponseHead(const StatusCode& status, std::string_view headers) {
    std::string head = "HTTP/1.1 ";
    head += status.code;
    head += ' ';
    head += status.reason;
    // A head without headers ends after the reason, with no trailing CR LF.
    if (!headers.empty()) {
        head += "\r\n";
        head += headers;
    }
    return head;
}

std::string_view FormProblemMessage(FormProblem problem) {
    switch (problem) {
        case FormProblem::EmptyName:
            return ui::kRuleNameRequired;
        case FormProblem::EmptyUrl:
            return "Please enter the URL the rule answers.";
        case FormProblem::BadStatus:
            return "The status must begin with a three-digit code from 100 to 999, such as 404 Not Found.";
        case FormProblem::None:
            break;
    }
    // None, and any value outside the enum, gives an empty message.
    return {};
}

CheckedForm CheckForm(const AutoResponderForm& form) {
    CheckedForm checked;
    // The checks stop at the first problem; only a form passing all three gets a response head.
    if (form.name.empty()) {
        checked.problem = FormProblem::EmptyName;
    } else if (form.url.empty()) {
        checked.problem = FormProblem::EmptyUrl;
    } else if (const std::optional<StatusCode> status = ParseStatusText(form.status)) {
        checked.responseHead = BuildResponseHead(*status, form.headers);
    } else {
        checked.problem = FormProblem::BadStatus;
    }
    return checked;
}

int SaveAutoResponderRule(rules::RulesStore& store, ui::RuleEditIndex<rules::UrlRule>& index,
                          const AutoResponderForm& form, const std::string& responseHead) {
    std::vector<rules::UrlRule>& list = store.AutoResponderRules;
    int target = index.TargetIn(list);
    // A negative target means the index names no rule in the list. A rule with the next id is then
    // appended, and the id counter advances only in this case.
    if (target < 0) {
        rules::UrlRule rule;
        rule.Id = store.NextAutoResponderId++;
        list.push_back(std::move(rule));
        target = static_cast<int>(list.size()) - 1;
    }
    rules::UrlRule& rule = list[static_cast<size_t>(target)];
    rule.Name = form.name;
    rule.UrlMatch = form.urlMatch;
    rule.Url = form.url;
    rule.App = responseHead;
    // A body and a body file exclude each other.
    rule.Method = form.body;
    // A body file is kept only when the body is empty. For example, body "ok" with file "a.txt"
    // saves no file.
    rule.IpAddr = form.body.empty() ? form.bodyFile : std::string();
    // After this call the index tracks the rule as saved at this position.
    index.Track(target, rule);
    return target;
}

}  // namespace velmora::tools
