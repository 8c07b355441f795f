#pragma once
// A rule list for the tests of the rule-list pane base: the auto-responder
// list's answers over a store list the test hands in, counting what it does.
#include <string>
#include <vector>

#include "panes/core/main_ids.h"
#include "rules/rule_records.h"
#include "tools/rule_list_pane.h"
#include "widgets/core/main_window_messages.h"

namespace ruletest {

using namespace velmora::ui;
using velmora::rules::UrlRule;

constexpr int kRuleToolOfTheTestList = 167;

// A list over `rules`, filled as the auto-responder list fills its slots; it
// counts the publishes and user names it sends.
class TestRuleList final : public CPaneBaseGridDlg {
public:
    TestRuleList(wxWindow* mainWindow, IPaneApplication* application, std::vector<UrlRule>* rules, bool hits)
        : CPaneBaseGridDlg(mainWindow, application), rules_(rules), hits_(hits) {}

    std::string GetSettingsSection() const override { return "Settings\\TestRules"; }
    int RuleCount() const override { return static_cast<int>(rules_->size()); }

    void UseRules(std::vector<UrlRule>* rules) { rules_ = rules; }
    using CPaneBaseGridDlg::GetHeaderHeight;

    int publishes = 0;
    int userNames = 0;
    int newRules = 0;
    int resets = 0;
    std::vector<int> opened;

protected:
    bool HasAddButton() const override { return true; }
    bool ShowsHitCounts() const override { return hits_; }
    bool HasExtraHeaderButton() const override { return true; }
    int GetRuleId(int index) const override { return index >= 0 && index < RuleCount() ? (*rules_)[index].Id : 0; }
    void NotifyRulesChanged() override { ++resets; }
    std::string GetPaneTitle() const override { return "Test rules"; }
    const void* RuleFromRow(const GridRowEntry*) const override { return nullptr; }
    void NewRule() override { ++newRules; }
    bool OpenRuleEditor(int index, bool&) override {
        opened.push_back(index);
        SendToMainWindow(WM_OPEN_RULE_EDITOR, kRuleToolOfTheTestList, index);
        return false;
    }
    bool DeleteRule(int index, bool& sendUserName) override {
        rules_->erase(rules_->begin() + index);
        RemoveRow(index, 0);
        sendUserName = true;
        return true;
    }
    void SetRuleEnabled(int index, bool enabled, bool& sendUserName) override {
        (*rules_)[index].Enabled = enabled ? 1 : 0;
        sendUserName = enabled;
    }
    void FillRows() override {
        for (const UrlRule& rule : *rules_) AddRuleRow(&rule, rule.Name, rule.Enabled != 0);
    }
    // Counted, then sent as the base sends them (nothing while the process's client is stopped).
    void PublishRulesStore() override {
        ++publishes;
        CPaneBaseGridDlg::PublishRulesStore();
    }
    void SendUserName() override {
        ++userNames;
        CPaneBaseGridDlg::SendUserName();
    }

private:
    std::vector<UrlRule>* rules_;
    bool hits_;
};

inline UrlRule Rule(std::string name, int id, bool enabled = true) {
    UrlRule rule;
    rule.Name = std::move(name);
    rule.Id = id;
    rule.Enabled = enabled ? 1 : 0;
    return rule;
}

}  // namespace ruletest
