// The auto-responder rule editor's form: a stored rule shown and saved back,
// the checks at OK in their order, and the save into the store's list.
#include "tools/core/auto_responder_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/rules_store.h"

using namespace velmora::tools;
using velmora::rules::RulesStore;
using velmora::rules::UrlRule;

namespace {

// The rule keeps the response head in App, the body in Method and the body file in IpAddr, as the
// form checks below show.
UrlRule Reply(std::string head, std::string body = {}, std::string file = {}) {
    UrlRule rule;
    rule.Name = "reply";
    rule.Url = "http://example.com/";
    rule.UrlMatch = 2;
    rule.App = std::move(head);
    rule.Method = std::move(body);
    rule.IpAddr = std::move(file);
    return rule;
}

TEST(AutoResponderForm, AStoredHeadIsShownAndSavedBack) {
    // The saved head always begins with "HTTP/1.1", so the 1.0 head comes back as 1.1. A bare "\n"
    // between head and headers is saved as "\r\n", with a space after a status that has no reason.
    // Extra spaces before the code are dropped, while spaces inside the reason stay. An empty head
    // gives an empty status, which the check rejects.
    const struct Case {
        const char* head;
        const char* status;
        const char* headers;
        const char* saved;
    } cases[] = {
        {"HTTP/1.1 404 Not Found", "404 Not Found", "", "HTTP/1.1 404 Not Found"},
        {"HTTP/1.0 302 Found\r\nLocation: /x\r\n", "302 Found", "Location: /x\r\n",
         "HTTP/1.1 302 Found\r\nLocation: /x\r\n"},
        {"HTTP/1.1 200\nA: 1", "200", "A: 1", "HTTP/1.1 200 \r\nA: 1"},
        {"HTTP/1.1  500   Server  Error ", "500 Server  Error ", "", "HTTP/1.1 500 Server  Error "},
        {"", "", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const UrlRule rule = Reply(c.head, "body", "/file");
        const AutoResponderForm form = FormFromRule(rule);
        EXPECT_EQ(form.status, c.status);
        EXPECT_EQ(form.headers, c.headers);
        EXPECT_EQ(form.name, rule.Name);
        EXPECT_EQ(form.urlMatch, 2);
        EXPECT_EQ(form.url, rule.Url);
        EXPECT_EQ(form.body, "body");
        EXPECT_EQ(form.bodyFile, "/file");
        const CheckedForm checked = CheckForm(form);
        // nullptr marks the case whose status fails the check, so no head is saved for it.
        if (c.saved == nullptr) {
            EXPECT_EQ(checked.problem, FormProblem::BadStatus);
        } else {
            EXPECT_EQ(checked.problem, FormProblem::None);
            EXPECT_EQ(checked.responseHead, c.saved);
        }
    }
    // With an empty body the body tab stays hidden, even though a body file is set; any body text
    // shows the tab.
    EXPECT_FALSE(ShowsBodyTab(Reply("HTTP/1.1 200 OK", "", "/file")));
    EXPECT_TRUE(ShowsBodyTab(Reply("HTTP/1.1 200 OK", "x")));
}

TEST(AutoResponderForm, TheStatusMustBeginWithACodeFrom100To999) {
    // A status is accepted only if it starts with exactly three digits from 100 to 999, followed
    // by a space or the end. Leading spaces and the spaces before the reason are dropped. Two or
    // four digits, a letter among the digits, a leading 0, or a tab after the code are refused.
    const struct Case {
        const char* status;
        bool accepted;
        const char* code = "";
        const char* reason = "";
    } cases[] = {
        {"20", false},
        {"200", true, "200", ""},
        {"2000 OK", false},
        {"100 Continue", true, "100", "Continue"},
        {"999 x", true, "999", "x"},
        {"099 Low", false},
        {"20x OK", false},
        {"2 00", false},
        {"  404   Not Found", true, "404", "Not Found"},
        {"404\tNot Found", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::optional<StatusCode> status = ParseStatusText(c.status);
        ASSERT_EQ(status.has_value(), c.accepted);
        if (!status) continue;
        EXPECT_EQ(status->code, c.code);
        EXPECT_EQ(status->reason, c.reason);
    }
}

TEST(AutoResponderForm, NameThenUrlThenStatusAreChecked) {
    AutoResponderForm form;
    // The status is bad from the start, yet the empty name is reported first, then the empty URL,
    // and only then the status.
    form.status = "abc";
    const auto problem = [&] { return CheckForm(form).problem; };
    EXPECT_EQ(problem(), FormProblem::EmptyName);
    form.name = "n";
    EXPECT_EQ(problem(), FormProblem::EmptyUrl);
    form.url = "u";
    EXPECT_EQ(problem(), FormProblem::BadStatus);
    form.status = "204";
    EXPECT_EQ(problem(), FormProblem::None);
    // Each problem has a non-empty message to show.
    for (FormProblem each : {FormProblem::EmptyName, FormProblem::EmptyUrl, FormProblem::BadStatus})
        EXPECT_FALSE(FormProblemMessage(each).empty());
}

TEST(AutoResponderForm, ASaveAppendsANumberedRuleThenOverwritesIt) {
    RulesStore store;
    // One rule is already stored, so a new rule goes to position 1, and the id counter starts at
    // 7.
    store.AutoResponderRules = {Reply("HTTP/1.1 200 OK")};
    store.NextAutoResponderId = 7;
    velmora::ui::RuleEditIndex<UrlRule> index;
    AutoResponderForm form = FormFromRule(Reply("HTTP/1.1 201 Created"));
    form.name = "new";
    form.bodyFile = "/reply.bin";

    // The index points at no rule yet, so the save appends the rule, gives it id 7, enables it and
    // raises the counter to 8. The result, 1, is the position the saved rule then holds.
    EXPECT_EQ(SaveAutoResponderRule(store, index, form, "HTTP/1.1 201 Created"), 1);
    ASSERT_EQ(store.AutoResponderRules.size(), 2u);
    EXPECT_EQ(store.NextAutoResponderId, 8);
    const UrlRule& saved = store.AutoResponderRules[1];
    EXPECT_EQ(saved.Id, 7);
    EXPECT_EQ(saved.Enabled, 1);
    EXPECT_EQ(saved.Name, "new");
    EXPECT_EQ(saved.UrlMatch, 2);
    EXPECT_EQ(saved.App, "HTTP/1.1 201 Created");
    EXPECT_EQ(saved.IpAddr, "/reply.bin");

    // The second save overwrites; a body drops the file.
    store.AutoResponderRules[1].Enabled = 0;
    form.body = "hello";
    EXPECT_EQ(SaveAutoResponderRule(store, index, form, "HTTP/1.1 200 "), 1);
    ASSERT_EQ(store.AutoResponderRules.size(), 2u);
    EXPECT_EQ(store.NextAutoResponderId, 8);
    // saved still refers to position 1, since the list kept its size. The rule was overwritten in
    // place, kept its id and its Enabled value of 0, and the counter did not move.
    EXPECT_EQ(saved.Id, 7);
    EXPECT_EQ(saved.Enabled, 0);
    EXPECT_EQ(saved.App, "HTTP/1.1 200 ");
    EXPECT_EQ(saved.Method, "hello");
    EXPECT_EQ(saved.IpAddr, "");

    // A rule deleted under the editor: the save makes a new one.
    store.AutoResponderRules.erase(store.AutoResponderRules.begin());
    // Erasing the first rule moves rule 7 to position 0 and leaves one rule. The save then appends
    // a new rule at position 1 with the next id, 8.
    EXPECT_EQ(SaveAutoResponderRule(store, index, form, "HTTP/1.1 200 "), 1);
    EXPECT_EQ(store.AutoResponderRules.size(), 2u);
    EXPECT_EQ(store.AutoResponderRules[1].Id, 8);
}

}  // namespace
