#pragma once
// A rule list's rows without a window: the new-rule record pinned above a few
// rule records, each keyed by a rule of its own, as the list pane builds them.
// Item 0 holds the check box (none on the new-rule row), item 1 the name.
#include <memory>
#include <string>
#include <vector>

#include "grid/core/report_model.h"
#include "tools/core/rules_grid_state.h"

using namespace velmora::ui;

struct TestRule {
    std::string name;
    bool enabled = true;
};

class RuleRowSource : public CellSource {
public:
    CellClass GetCellClass(const ReportRecord& record, int item) const override {
        if (record.GetKey() == nullptr) return CellClass::None;
        return item == 0 ? CellClass::Plain : CellClass::Text;
    }
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override {
        out.clear();
        if (item == 1 && IsRule(record)) out = Rule(record).name;
    }
    void GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const override {
        out.clear();
        if (item == 0 && IsRule(record)) out.push_back(MakeRuleCheckBox(Rule(record).enabled));
    }

    bool IsRule(const ReportRecord& record) const { return record.GetKey() != nullptr && record.GetKey() != &newRuleKey; }
    static const TestRule& Rule(const ReportRecord& record) { return *static_cast<const TestRule*>(record.GetKey()); }

    char newRuleKey = 0;  // the new-rule record's key: a record of its own, no rule
};

// Fills `model` (its columns already there or not) with the new-rule record
// and one record per rule.
class RuleRows {
public:
    explicit RuleRows(ReportModel& model) : model_(model) {
        model_.SetCellSource(&source);
        if (model_.GetColumnCount() == 0) {
            model_.AddColumn(0, "", 18);
            model_.AddColumn(1, "Name", 160);
        }
    }

    // Rules "rule 0" ... and the new-rule record; earlier records go first.
    void Fill(int count) {
        model_.RemoveAllRecords();
        rules.clear();
        newRule = model_.AddPinnedRecord(&source.newRuleKey, RecordPin::Header);
        for (int i = 0; i < count; ++i) AddRule("rule " + std::to_string(i));
        model_.Populate();
    }
    ReportRecord* AddRule(std::string name, bool enabled = true) {
        rules.push_back(std::make_unique<TestRule>(TestRule{std::move(name), enabled}));
        return model_.AddRecord(rules.back().get());
    }
    ReportRecord* Row(int index) const { return model_.GetRowRecord(index); }
    const void* KeyOf(int index) const { return Row(index)->GetKey(); }

    RuleRowSource source;
    std::vector<std::unique_ptr<TestRule>> rules;
    ReportRecord* newRule = nullptr;

private:
    ReportModel& model_;
};
