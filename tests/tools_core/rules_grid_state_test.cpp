#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/core/report_view_geometry.h"
#include "grid/core/report_view_keys.h"
#include "rule_rows_fixture.h"

namespace {

// The new-rule record pinned above rules 0..4; no rule selected, no focus.
class RulesGridStateTest : public ::testing::Test {
protected:
    void SetUp() override { rows_.Fill(5); }

    ReportRecord* Focused() const { return model_.GetFocusedRecord(); }
    std::vector<ReportRecord*> Selected() const { return model_.GetSelectedRecords(); }

    ReportModel model_;
    RuleRows rows_{model_};
    RulesGridState state_{model_};
};

TEST_F(RulesGridStateTest, SelectRowTakesRuleRowsOnly) {
    ReportRecord* keyless = model_.AddRecord(nullptr);
    model_.Populate();
    ASSERT_GE(model_.GetRowIndex(keyless), 0);

    // Rule 3 is selected and focused before each case, unless the case says otherwise.
    struct Case {
        const char* name;
        bool startSelected;        // rule 3 selected and focused first
        bool focusElsewhere;       // then the focus moved to rule 1 (the new-rule row clicked, say)
        ReportRecord* row;
        int redraws;
        const void* selectedAfter;
        ReportRecord* focusedAfter;
    };
    const Case cases[] = {
        {"null", true, false, nullptr, 0, rows_.KeyOf(3), rows_.Row(3)},
        {"a row without a record key", true, false, keyless, 0, rows_.KeyOf(3), rows_.Row(3)},
        {"the new-rule row", true, false, rows_.newRule, 0, rows_.KeyOf(3), rows_.Row(3)},
        {"null, nothing selected", false, false, nullptr, 0, nullptr, nullptr},
        {"the new-rule row, nothing selected", false, false, rows_.newRule, 0, nullptr, nullptr},
        {"a rule row, nothing selected", false, false, rows_.Row(2), 1, rows_.KeyOf(2), rows_.Row(2)},
        {"another rule row", true, false, rows_.Row(0), 1, rows_.KeyOf(0), rows_.Row(0)},
        {"the selected and focused rule row", true, false, rows_.Row(3), 0, rows_.KeyOf(3), rows_.Row(3)},
        {"the selected rule row without the focus", true, true, rows_.Row(3), 1, rows_.KeyOf(3), rows_.Row(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesGridState state(model_);
        model_.SetFocusedRecord(nullptr);
        model_.ClearSelection();
        if (c.startSelected) ASSERT_EQ(state.SelectRow(rows_.Row(3)), 1);
        if (c.focusElsewhere) model_.SetFocusedRecord(rows_.Row(1));
        EXPECT_EQ(state.SelectRow(c.row), c.redraws);
        EXPECT_EQ(state.GetSelectedRule(), c.selectedAfter);
        EXPECT_EQ(Focused(), c.focusedAfter);
        // The focused rule row is the one row selected.
        if (c.focusedAfter) EXPECT_EQ(model_.GetSelectedRecords(), std::vector<ReportRecord*>{c.focusedAfter});
    }
}

TEST_F(RulesGridStateTest, RestoreSelectionInItsCases) {
    // Nothing selected: nothing to restore.
    model_.SetFocusedRecord(rows_.newRule);
    EXPECT_EQ(state_.RestoreSelection(), 0);
    EXPECT_EQ(Focused(), rows_.newRule);

    // Shown and focused: neither refocused nor redrawn.
    ASSERT_EQ(state_.SelectRow(rows_.Row(2)), 1);
    EXPECT_EQ(state_.RestoreSelection(), 0);
    EXPECT_EQ(Focused(), rows_.Row(2));

    // Shown without the focus (the new-rule row was clicked): the focus goes back.
    model_.SetFocusedRecord(rows_.newRule);
    model_.SelectRows({rows_.newRule});
    EXPECT_EQ(state_.RestoreSelection(), 1);
    EXPECT_EQ(Focused(), rows_.Row(2));
    EXPECT_EQ(Selected(), std::vector<ReportRecord*>{rows_.Row(2)});

    // A repopulate builds new rows: the rule is found again by its key.
    const void* rule2 = rows_.KeyOf(2);
    model_.SetFilterText("rule");
    model_.Populate();
    EXPECT_EQ(state_.FindSelectedRow(), model_.GetRowRecord(2));
    EXPECT_EQ(state_.GetSelectedRule(), rule2);

    // Hidden by the name filter: forgotten, and redrawn once.
    model_.SetFilterText("rule 4");
    model_.Populate();
    ASSERT_EQ(model_.GetRowCount(), 1);
    EXPECT_EQ(state_.FindSelectedRow(), nullptr);
    EXPECT_EQ(state_.RestoreSelection(), 1);
    EXPECT_EQ(state_.GetSelectedRule(), nullptr);
    EXPECT_EQ(state_.RestoreSelection(), 0);

    // Shown again later: it stays forgotten.
    model_.SetFilterText("");
    model_.Populate();
    EXPECT_EQ(state_.FindSelectedRow(), nullptr);
}

TEST_F(RulesGridStateTest, NavigationKeysFollowTheFocusTheViewMoved) {
    const ReportViewKey moves[] = {ReportViewKey::Up,       ReportViewKey::Down, ReportViewKey::PageUp,
                                   ReportViewKey::PageDown, ReportViewKey::Home, ReportViewKey::End};
    struct Landing {
        const char* name;
        ReportRecord* focus;  // where the view left the focus
        bool selectedBefore;  // rule 1 was the selected rule
        int redraws;
        const void* selectedAfter;
        ReportRecord* focusedAfter;
    };
    const Landing landings[] = {
        {"another rule row", rows_.Row(4), true, 1, rows_.KeyOf(4), rows_.Row(4)},
        {"the selected rule's row", rows_.Row(1), true, 0, rows_.KeyOf(1), rows_.Row(1)},
        {"a rule row, nothing selected", rows_.Row(0), false, 1, rows_.KeyOf(0), rows_.Row(0)},
        {"the new-rule row", rows_.newRule, true, 1, rows_.KeyOf(1), rows_.Row(1)},
        {"no row", nullptr, true, 1, rows_.KeyOf(1), rows_.Row(1)},
        {"the new-rule row, nothing selected", rows_.newRule, false, 0, nullptr, rows_.newRule},
        {"no row, nothing selected", nullptr, false, 0, nullptr, nullptr},
    };
    for (ReportViewKey key : moves) {
        for (const Landing& l : landings) {
            SCOPED_TRACE(std::string(l.name) + ", key " + std::to_string(static_cast<int>(key)));
            RulesGridState state(model_);
            if (l.selectedBefore) ASSERT_EQ(state.SelectRow(rows_.Row(1)), 1);
            model_.SetFocusedRecord(l.focus);
            EXPECT_EQ(state.FollowNavigationKey(key), l.redraws);
            EXPECT_EQ(state.GetSelectedRule(), l.selectedAfter);
            EXPECT_EQ(Focused(), l.focusedAfter);
        }
    }

    // Left and Right (and Space) never change the selected rule nor move the focus back.
    for (ReportViewKey key : {ReportViewKey::Left, ReportViewKey::Right, ReportViewKey::Space}) {
        for (ReportRecord* focus : {rows_.Row(4), rows_.newRule, static_cast<ReportRecord*>(nullptr)}) {
            RulesGridState state(model_);
            ASSERT_EQ(state.SelectRow(rows_.Row(1)), 1);
            model_.SetFocusedRecord(focus);
            EXPECT_EQ(state.FollowNavigationKey(key), 0);
            EXPECT_EQ(state.GetSelectedRule(), rows_.KeyOf(1));
            EXPECT_EQ(Focused(), focus);
        }
    }
}

// The view's own navigator moves the focus, the state follows, as the window does it.
TEST_F(RulesGridStateTest, FollowsTheViewsNavigator) {
    ReportViewGeometry geometry;
    geometry.SetRowHeight(10);
    geometry.SetClientSize(200, 30);  // three rows a page
    geometry.SetRowCount(model_.GetRowCount());
    ReportKeyNavigator navigator;
    auto press = [&](ReportViewKey key) {
        navigator.Apply(model_, geometry, key, false, false);
        return state_.FollowNavigationKey(key);
    };
    ASSERT_EQ(state_.SelectRow(rows_.Row(1)), 1);
    EXPECT_EQ(press(ReportViewKey::Down), 1);
    EXPECT_EQ(state_.GetSelectedRule(), rows_.KeyOf(2));
    EXPECT_EQ(press(ReportViewKey::End), 1);
    EXPECT_EQ(state_.GetSelectedRule(), rows_.KeyOf(4));
    EXPECT_EQ(press(ReportViewKey::Home), 1);
    EXPECT_EQ(state_.GetSelectedRule(), rows_.KeyOf(0));
    EXPECT_EQ(press(ReportViewKey::Up), 0);  // already at the top
    EXPECT_EQ(press(ReportViewKey::Right), 0);
    EXPECT_EQ(state_.GetSelectedRule(), rows_.KeyOf(0));
    EXPECT_EQ(Selected(), std::vector<ReportRecord*>{rows_.Row(0)});

    // The name filter leaves no row: a key finds nothing to focus.
    const void* rule0 = rows_.KeyOf(0);
    model_.SetFilterText("nothing has this");
    model_.Populate();
    geometry.SetRowCount(model_.GetRowCount());
    EXPECT_EQ(press(ReportViewKey::Down), 0);
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_EQ(state_.GetSelectedRule(), rule0);
}

TEST_F(RulesGridStateTest, ForgetSelectedRuleAfterARemovalAndAReload) {
    // The pane removed the selected rule's row.
    ASSERT_EQ(state_.SelectRow(rows_.Row(3)), 1);
    model_.RemoveRecord(rows_.Row(3));
    EXPECT_EQ(state_.FindSelectedRow(), nullptr);
    EXPECT_EQ(state_.ForgetSelectedRule(), 1);
    EXPECT_EQ(state_.GetSelectedRule(), nullptr);
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_TRUE(Selected().empty());

    // The pane reloads: every record made anew for the same rules. Without
    // the pane forgetting, the rule would be found again by its key.
    ASSERT_EQ(state_.SelectRow(rows_.Row(1)), 1);
    const void* rule = rows_.KeyOf(1);
    std::vector<void*> keys;
    for (int i = 0; i < model_.GetRowCount(); ++i) keys.push_back(rows_.Row(i)->GetKey());
    model_.RemoveAllRecords();
    model_.AddPinnedRecord(&rows_.source.newRuleKey, RecordPin::Header);
    for (void* key : keys) model_.AddRecord(key);
    model_.Populate();
    ASSERT_NE(state_.FindSelectedRow(), nullptr);
    EXPECT_EQ(state_.FindSelectedRow()->GetKey(), rule);
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_EQ(state_.ForgetSelectedRule(), 1);
    EXPECT_EQ(state_.FindSelectedRow(), nullptr);
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_TRUE(Selected().empty());
}

// The rule is freed and its record removed without the state hearing of it.
// Only the rules that still have records are read (the sanitizer build shows
// any read of the freed one); a record taking the freed record's place is
// not taken for it.
TEST_F(RulesGridStateTest, ARuleRemovedBehindTheGridsBackIsNeverRead) {
    ASSERT_EQ(state_.SelectRow(rows_.Row(2)), 1);
    ReportRecord* removed = rows_.Row(2);
    ReportRecord* later = rows_.AddRule("added later");  // allocated while the old rule lives
    model_.RemoveRecord(removed);
    rows_.rules.erase(rows_.rules.begin() + 2);
    ReportRecord* reused = rows_.AddRule("in the freed record's place");
    model_.Populate();
    ASSERT_EQ(model_.GetRowCount(), 6);

    EXPECT_EQ(state_.FindSelectedRow(), nullptr);
    model_.SetFocusedRecord(rows_.newRule);
    EXPECT_EQ(state_.FollowNavigationKey(ReportViewKey::Down), 0);
    EXPECT_EQ(Focused(), rows_.newRule);
    EXPECT_EQ(state_.RestoreSelection(), 1);  // forgotten
    EXPECT_EQ(state_.GetSelectedRule(), nullptr);
    EXPECT_EQ(state_.SelectRow(reused), 1);
    EXPECT_EQ(state_.SelectRow(later), 1);
    EXPECT_EQ(Focused(), later);
}

TEST(RuleCheckBox, MakesARowARuleRow) {
    const ItemButton box = MakeRuleCheckBox(true);
    EXPECT_EQ(box.look, ItemButtonLook::CheckBox);
    EXPECT_TRUE(box.checked);
    EXPECT_FALSE(MakeRuleCheckBox(false).checked);
    EXPECT_EQ(box.id, kRuleCheckBoxId);
    EXPECT_NE(box.id, 0);  // id 0 is no button for the view's mouse

    ReportModel model;
    RuleRows rows(model);
    rows.Fill(1);
    EXPECT_TRUE(IsRuleRow(model, rows.Row(0)));
    EXPECT_FALSE(IsRuleRow(model, rows.newRule));
    EXPECT_FALSE(IsRuleRow(model, nullptr));
    // A keyed record whose first cell has buttons but no check box is no rule row.
    class ButtonsOnly : public RuleRowSource {
        void GetItemButtons(const ReportRecord&, int, std::vector<ItemButton>& out) const override {
            out = {ItemButton{.id = 2, .caption = "Edit"}};
        }
    } buttonsOnly;
    model.SetCellSource(&buttonsOnly);
    EXPECT_FALSE(IsRuleRow(model, rows.Row(0)));
}

}  // namespace
