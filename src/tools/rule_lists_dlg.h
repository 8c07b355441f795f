#pragma once
// The five rule lists over the rules store's lists (RulesStore::Instance()),
// each filling the pane base's slots from its row of the lists' table
// (tools/core/rule_lists.h). The filter list keeps a hit map of its own for
// a count column of its own; the auto-responder and modifier lists show the
// base's.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "grid/handler_command.h"
#include "panes/core/main_ids.h"

#include "panes/core/hit_counts.h"
#include "rules/rule_records.h"
#include "rules/rules_store.h"
#include "tools/core/rule_lists.h"
#include "tools/rule_list_pane.h"
#include "widgets/core/main_window_messages.h"

namespace velmora::ui {

template <class Rule>
class CRuleListDlg : public CPaneBaseGridDlg {
public:
    using StoreList = std::vector<Rule> rules::RulesStore::*;

    CRuleListDlg(RuleListKind kind, StoreList list, wxWindow* mainWindow, IPaneApplication* application)
        : CPaneBaseGridDlg(mainWindow, application), traits_(TraitsOf(kind)), list_(list) {}

    std::string GetSettingsSection() const override { return traits_.settingsSection; }
    int RuleCount() const override { return static_cast<int>(List().size()); }
    const RuleListTraits& Traits() const { return traits_; }

protected:
    std::vector<Rule>& List() const { return rules::RulesStore::Instance().*list_; }

    bool HasAddButton() const override { return true; }
    bool ShowsHitCounts() const override { return traits_.baseHitColumn; }
    int GetRuleId(int index) const override { return ListRuleId(traits_, List(), index); }
    bool HasExtraHeaderButton() const override { return traits_.resetButton; }
    void NotifyRulesChanged() override {
        if (traits_.resetMessage != 0) SendToMainWindow(traits_.resetMessage, 0, 0);
    }
    std::string GetPaneTitle() const override { return traits_.title; }
    const void* RuleFromRow(const GridRowEntry*) const override { return nullptr; }
    void NewRule() override { SendCommandToHandler(MainWindow(), traits_.newRuleCommand); }
    bool OpenRuleEditor(int index, bool&) override {
        SendToMainWindow(WM_OPEN_RULE_EDITOR, static_cast<uintptr_t>(traits_.editor), index);
        return false;
    }
    bool DeleteRule(int index, bool& sendUserName) override {
        List().erase(List().begin() + index);
        RemoveRow(index, traits_.deleteNotify);
        if (traits_.deleteSendsUserName) sendUserName = true;
        return true;
    }
    void SetRuleEnabled(int index, bool enabled, bool& sendUserName) override {
        Rule& rule = List()[index];
        rule.Enabled = enabled ? 1 : 0;
        sendUserName = SendsUserNameOnToggle(traits_, enabled);
        PostRulesChanged(&rule, index, traits_.toggleNotify);
    }
    void FillRows() override {
        for (const Rule& rule : List()) AddRuleRow(&rule, rule.Name, rule.Enabled != 0);
    }

private:
    const RuleListTraits& traits_;
    StoreList list_;
};

// The HTTP filter list: its count column shows the main window's filter hits,
// kept in a map of its own keyed by the rule's Id.
class CHttpFilterDlg final : public CRuleListDlg<rules::UrlRule> {
public:
    CHttpFilterDlg(wxWindow* mainWindow, IPaneApplication* application)
        : CRuleListDlg(RuleListKind::HttpFilter, &rules::RulesStore::HttpFilterRules, mainWindow, application) {}

    // A copy unless it is the pane's own; shown once the window exists.
    void SetHitCounts(const HitCountMap& hits) override {
        if (&hits != &filterHits_) filterHits_ = hits;
        if (Grid() == nullptr) return;
        const int rows = std::min(Cells().RuleRowCount(), RuleCount());
        for (int i = 0; i < rows; ++i) SetRowHits(i, CountOf(List()[i].Id));
        RepopulateRows();
    }
    // The filter hits (the base's own map stays empty in this list).
    const HitCountMap& HitCounts() const { return filterHits_; }

protected:
    void CreateColumns() override { CreateDefaultColumns(true); }
    std::optional<double> AddHitCountCell(int index) const override {
        return index >= 0 && index < RuleCount() ? CountOf(List()[index].Id) : 0.0;
    }

private:
    double CountOf(int32_t id) const {
        const auto it = filterHits_.find(id);
        return it == filterHits_.end() ? 0.0 : static_cast<double>(it->second);
    }

    HitCountMap filterHits_;
};

class CAutoResponderDlg final : public CRuleListDlg<rules::UrlRule> {
public:
    CAutoResponderDlg(wxWindow* mainWindow, IPaneApplication* application)
        : CRuleListDlg(RuleListKind::AutoResponder, &rules::RulesStore::AutoResponderRules, mainWindow, application) {}
};

class CHttpModifierDlg final : public CRuleListDlg<rules::ModifierRule> {
public:
    CHttpModifierDlg(wxWindow* mainWindow, IPaneApplication* application)
        : CRuleListDlg(RuleListKind::Modifier, &rules::RulesStore::HttpModifierRules, mainWindow, application) {}
};

class CTcpRedirectorDlg final : public CRuleListDlg<rules::TcpRedirectRule> {
public:
    CTcpRedirectorDlg(wxWindow* mainWindow, IPaneApplication* application)
        : CRuleListDlg(RuleListKind::TcpRedirector, &rules::RulesStore::TcpRedirectRules, mainWindow, application) {}
};

class CHighlightingDlg final : public CRuleListDlg<rules::HighlightRule> {
public:
    CHighlightingDlg(wxWindow* mainWindow, IPaneApplication* application)
        : CRuleListDlg(RuleListKind::Highlighting, &rules::RulesStore::HighlightRules, mainWindow, application) {}
};

}  // namespace velmora::ui
