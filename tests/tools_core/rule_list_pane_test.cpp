/*
 * Exercises the rule-list pane's window-free parts: header and grid geometry by DPI and scroll-bar
 * metric, per-channel colour blending and the row tints built on it, row-button visibility and
 * placement, the RuleListCells source that feeds a ReportModel, and the click handlers that call
 * into a RuleListSlots list and return RuleListEffects. Most tests walk a table of cases under
 * SCOPED_TRACE, so a failing expectation names its case. The cells tests add rows through
 * RuleListCells and call Populate on the model after each change to rows or filter before reading
 * rows back. The click tests give each handler a fresh RecordingList and compare both the returned
 * effects and the logged calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/core/report_model.h"
#include "tools/core/rule_list_pane.h"
#include "tools/core/rules_grid_state.h"

using namespace velmora::ui;

namespace {

// ---- Layout ----------------------------------------------------------------------

TEST(RuleListLayout, HeaderHeight) {
    struct Case {
        bool header;
        int dpi;
        int height;
    };
    // Without a header the height is 0 at every DPI. With one, the expected values match 27 scaled
    // by dpi/96 and rounded: 27*144/96 = 40.5 gives 41, and 27*120/96 = 33.75 gives 34.
    const Case cases[] = {{false, 96, 0}, {true, 96, 27}, {false, 144, 0}, {true, 144, 41}, {true, 120, 34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + (c.header ? " with header" : " without"));
        EXPECT_EQ(RuleListHeaderHeight(c.header, c.dpi), c.height);
    }
}

TEST(RuleListLayout, HeaderControlsAndTheirClampsInANarrowPane) {
    struct Case {
        const char* name;
        ViewRect header;
        bool reset;
        int dpi;
        ViewRect exportButton, resetButton, filterBox;
    };
    // At 96 DPI the buttons are 23 square with a 4-pixel gap. Export sits at 300-4-23 = 273 and
    // reset at 273-4-23 = 246. The filter box runs from the 4-pixel left margin to 4 short of
    // reset, so it is 246-4-4 = 238 wide, or 273-4-4 = 265 wide without reset. At 144 DPI the
    // sizes become 35 and 6: 300-6-35 = 259, 259-6-35 = 218, and the box is 218-6-6 = 206 wide.
    const Case cases[] = {
        {"wide, both buttons", {0, 0, 300, 27}, true, 96, {273, 0, 23, 23}, {246, 0, 23, 23}, {4, 0, 238, 23}},
        {"wide, export only", {0, 0, 300, 27}, false, 96, {273, 0, 23, 23}, {}, {4, 0, 265, 23}},
        {"offset header", {10, 5, 300, 27}, true, 96, {283, 5, 23, 23}, {256, 5, 23, 23}, {14, 5, 238, 23}},
        // Export at the right until it meets the margin; reset and the box clamp to the margin.
        {"just room for both", {0, 0, 58, 27}, true, 96, {31, 0, 23, 23}, {4, 0, 23, 23}, {4, 0, 0, 23}},
        {"narrower than two buttons", {0, 0, 40, 27}, true, 96, {13, 0, 23, 23}, {4, 0, 23, 23}, {4, 0, 0, 23}},
        {"narrower than one button", {0, 0, 20, 27}, true, 96, {4, 0, 23, 23}, {4, 0, 23, 23}, {4, 0, 0, 23}},
        {"no width", {0, 0, 0, 27}, false, 96, {4, 0, 23, 23}, {}, {4, 0, 0, 23}},
        {"144 DPI", {0, 0, 300, 41}, true, 144, {259, 0, 35, 35}, {218, 0, 35, 35}, {6, 0, 206, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first argument is the header rectangle. In the narrow cases the same subtraction
        // drops below the margin. At width 40, reset would land at 13-27 = -14 and is held at 4.
        // At width 20, export's 20-27 = -7 is held at 4 as well. The box width never goes below 0.
        const RuleListHeaderLayout layout = LayoutRuleListHeader(c.header, c.reset, c.dpi);
        EXPECT_EQ(layout.exportButton, c.exportButton);
        EXPECT_EQ(layout.resetButton, c.resetButton);
        EXPECT_EQ(layout.filterBox, c.filterBox);
    }
}

TEST(RuleListLayout, GridAndBar) {
    struct Case {
        const char* name;
        ViewRect area;
        int header;
        bool bar;
        int metric;
        ViewRect grid, barRect;
    };
    // The bar width matches max(10, metric - 4) in every case: 16 gives 12, 15 gives 11, and 14 or
    // 13 give 10. The bar sits one pixel right of the grid, so the grid loses bar + 1: 200-12-1 =
    // 187, with the bar at x 188. The grid starts below the header, and its height is held at 0 or
    // more: 100-27 = 73, while 20-27 gives 0. At width 8, 8-12-1 = -5 gives a grid 0 wide, and the
    // bar keeps its full 12 from x 1.
    const Case cases[] = {
        {"no header, no bar", {0, 0, 200, 100}, 0, false, 16, {0, 0, 200, 100}, {}},
        {"header, no bar", {0, 0, 200, 100}, 27, false, 16, {0, 27, 200, 73}, {}},
        {"header and bar", {0, 0, 200, 100}, 27, true, 16, {0, 27, 187, 73}, {188, 27, 12, 73}},
        {"metric 14: the floor", {0, 0, 200, 100}, 27, true, 14, {0, 27, 189, 73}, {190, 27, 10, 73}},
        {"metric 13: still the floor", {0, 0, 200, 100}, 27, true, 13, {0, 27, 189, 73}, {190, 27, 10, 73}},
        {"metric 15: one above", {0, 0, 200, 100}, 27, true, 15, {0, 27, 188, 73}, {189, 27, 11, 73}},
        {"header taller than the pane", {0, 0, 200, 20}, 27, false, 16, {0, 27, 200, 0}, {}},
        {"narrower than the bar", {0, 0, 8, 100}, 0, true, 16, {0, 0, 0, 100}, {1, 0, 12, 100}},
        {"offset area", {5, 7, 100, 50}, 27, true, 16, {5, 34, 87, 23}, {93, 34, 12, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RuleListGridLayout layout = LayoutRuleListGrid(c.area, c.header, c.bar, c.metric);
        EXPECT_EQ(layout.grid, c.grid);
        EXPECT_EQ(layout.bar, c.barRect);
    }
    // Zero and negative metrics fall to the 10-pixel floor. 30 gives 30-4 = 26.
    EXPECT_EQ(RuleListBarWidth(0), 10);
    EXPECT_EQ(RuleListBarWidth(-5), 10);
    EXPECT_EQ(RuleListBarWidth(30), 26);
}

// ---- Colours ----------------------------------------------------------------------

TEST(RuleListColours, BlendPerChannelWithIntegerDivision) {
    struct Case {
        COLORREF back, toward;
        int percent;
        COLORREF result;
    };
    // Each channel mixes back*(100-p) with toward*p over 100, truncated. The percent is held to
    // 0..100, so -20 acts as 0 and 250 acts as 100. In the single-channel cases, 99*50/100 = 49.5
    // truncates to 49.
    const Case cases[] = {
        {MakeColorRef(200, 100, 0), MakeColorRef(0, 0, 255), 0, MakeColorRef(200, 100, 0)},
        {MakeColorRef(200, 100, 0), MakeColorRef(0, 0, 255), 100, MakeColorRef(0, 0, 255)},
        {MakeColorRef(200, 100, 0), MakeColorRef(0, 0, 255), -20, MakeColorRef(200, 100, 0)},
        {MakeColorRef(200, 100, 0), MakeColorRef(0, 0, 255), 250, MakeColorRef(0, 0, 255)},
        // 255*88/100 = 224.4, 10*88/100 + 0 = 8.8, 0*88 + 255*12 = 30.6: each cut down.
        {MakeColorRef(255, 10, 0), MakeColorRef(0, 0, 255), 12, MakeColorRef(224, 8, 30)},
        // Red alone moves: the other channels must not leak into it.
        {MakeColorRef(0, 255, 255), MakeColorRef(99, 255, 255), 50, MakeColorRef(49, 255, 255)},
        {MakeColorRef(255, 0, 255), MakeColorRef(255, 99, 255), 50, MakeColorRef(255, 49, 255)},
        {MakeColorRef(255, 255, 0), MakeColorRef(255, 255, 99), 50, MakeColorRef(255, 255, 49)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(Blend(c.back, c.toward, c.percent), c.result);
    }
}

TEST(RuleListColours, RowBackgroundOverHotSelectedOtherAndNewRuleRows) {
    const COLORREF back = MakeColorRef(250, 250, 250);
    const COLORREF text = MakeColorRef(0, 0, 50);
    struct Case {
        ThemeId theme;
        bool newRule, hot, selected;
        std::optional<COLORREF> result;
    };
    // A hot row takes 12 percent of the text colour in light and 18 in dark. Selected alone takes
    // 9 and 12. Neither hot nor selected gives nullopt, so the row gets no fill of its own. The
    // new-rule row gets the plain back colour in both themes, even when hot or selected.
    const Case cases[] = {
        {ThemeId::Light, false, true, false, Blend(back, text, 12)},
        {ThemeId::Light, false, true, true, Blend(back, text, 12)},  // hot wins over selected
        {ThemeId::Light, false, false, true, Blend(back, text, 9)},
        {ThemeId::Light, false, false, false, std::nullopt},
        {ThemeId::Light, true, true, true, back},
        {ThemeId::Dark, false, true, false, Blend(back, text, 18)},
        {ThemeId::Dark, false, true, true, Blend(back, text, 18)},
        {ThemeId::Dark, false, false, true, Blend(back, text, 12)},
        {ThemeId::Dark, false, false, false, std::nullopt},
        {ThemeId::Dark, true, true, false, back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.theme == ThemeId::Dark ? "dark" : "light") << " new " << c.newRule
                                          << " hot " << c.hot << " selected " << c.selected);
        EXPECT_EQ(RuleRowBackground(c.theme, c.newRule, c.hot, c.selected, back, text), c.result);
    }
    // Row buttons get a stronger blend than a hot row in the same theme: 16 in light and 22 in
    // dark.
    EXPECT_EQ(RowButtonFill(ThemeId::Light, back, text), Blend(back, text, 16));
    EXPECT_EQ(RowButtonFill(ThemeId::Dark, back, text), Blend(back, text, 22));
    // The three tints differ, so a sampled pixel tells them apart.
    EXPECT_NE(Blend(back, text, 12), Blend(back, text, 9));
    EXPECT_NE(Blend(back, text, 16), Blend(back, text, 12));
}

TEST(RuleListColours, RowButtonsShownAndPlaced) {
    // Add is shown whatever the two flags say. Edit and Delete appear only when at least one flag
    // is set.
    for (RowButton kind : {RowButton::Add, RowButton::Edit, RowButton::Delete}) {
        const bool add = kind == RowButton::Add;
        EXPECT_EQ(IsRowButtonShown(kind, false, false), add);
        EXPECT_TRUE(IsRowButtonShown(kind, true, false));
        EXPECT_TRUE(IsRowButtonShown(kind, false, true));
    }
    // One button centred; two side by side, centred as a pair; none past the cell.
    EXPECT_EQ(PlaceRowButtons({100, 20, 36, 20}, 1, 16), (std::vector<ViewRect>{{110, 22, 16, 16}}));
    // One 16-pixel button in a 36-wide cell starts at 100+(36-16)/2 = 110 and 20+(20-16)/2 = 22. A
    // pair is 32 wide, so it starts at 100+(36-32)/2 = 102, with the second button at 118.
    EXPECT_EQ(PlaceRowButtons({100, 20, 36, 20}, 2, 16), (std::vector<ViewRect>{{102, 22, 16, 16}, {118, 22, 16, 16}}));
    // A 20-wide cell cannot hold the 32-pixel pair. The first button is held at the cell's left
    // edge, 100. The second would end past 120, so it comes back as an empty rect; the vector
    // still has one entry per requested button.
    EXPECT_EQ(PlaceRowButtons({100, 20, 20, 20}, 2, 16), (std::vector<ViewRect>{{100, 22, 16, 16}, {}}));
    // A count of zero yields no rects at all.
    EXPECT_TRUE(PlaceRowButtons({100, 20, 36, 20}, 0, 16).empty());
}

// ---- Rows and cells ----------------------------------------------------------------

class RuleListCellsTest : public ::testing::Test {
protected:
    // Rebuilds the model from scratch: columns for the chosen hit mode, then the new-rule row,
    // then one rule row per name. Even indexes are ticked, and hit counts are 0, 10, 20… when hits
    // are on. Populate then builds the visible rows.
    void Fill(bool hits, const std::vector<std::string>& names) {
        cells_.CreateColumns(hits);
        cells_.Clear();
        cells_.AddNewRuleRow();
        for (size_t i = 0; i < names.size(); ++i)
            cells_.AddRuleRow(names[i], i % 2 == 0, hits ? std::optional<double>(double(i * 10)) : std::nullopt);
        model_.Populate();
    }
    // Reads item 1, the name, of each visible row in row order, so rows hidden by the filter are
    // absent.
    std::vector<std::string> ShownNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < model_.GetRowCount(); ++i) names.push_back(model_.GetCaption(*model_.GetRowRecord(i), 1));
        return names;
    }
    std::vector<int> ButtonIds(const ReportRecord* record, int item) const {
        std::vector<ItemButton> buttons;
        model_.GetItemButtons(*record, item, buttons);
        std::vector<int> ids;
        // Negating check-box ids lets one int vector tell a check box apart from a push button
        // with the same id.
        for (const ItemButton& b : buttons) ids.push_back(b.look == ItemButtonLook::CheckBox ? -b.id : b.id);
        return ids;
    }

    // model_ is declared before cells_, so it is constructed first; cells_ holds a reference to it
    // from its initializer.
    ReportModel model_;
    RuleListCells cells_{model_};
    // Tests call this before Fill so that the model reads its cells from cells_.
    void SetUpSource() { model_.SetCellSource(&cells_); }
};

TEST_F(RuleListCellsTest, ColumnsCellsAndButtons) {
    SetUpSource();
    struct Case {
        bool hits;
        std::vector<int> items;
        std::vector<int> widths;
    };
    // Without hits the columns are check box 18, name 100 and buttons 36. With hits, a 55-wide hit
    // column is inserted at item 2 and the buttons move to item 3.
    for (const Case& c : {Case{false, {0, 1, 2}, {18, 100, 36}}, Case{true, {0, 1, 2, 3}, {18, 100, 55, 36}}}) {
        SCOPED_TRACE(c.hits ? "with hits" : "without hits");
        Fill(c.hits, {"alpha", "beta"});
        ASSERT_EQ(model_.GetColumnCount(), static_cast<int>(c.items.size()));
        for (int i = 0; i < model_.GetColumnCount(); ++i) {
            EXPECT_EQ(model_.GetColumn(i)->GetItemIndex(), c.items[i]);
            EXPECT_EQ(model_.GetColumn(i)->GetWidth(), c.widths[i]);
            EXPECT_FALSE(model_.GetColumn(i)->IsSortable());
        }
        EXPECT_TRUE(model_.GetSortOrder().empty());
        EXPECT_FALSE(model_.GetColumn(0)->IsAutoSize());
        EXPECT_FALSE(model_.GetColumn(model_.GetColumnCount() - 1)->IsAutoSize());
        EXPECT_EQ(cells_.HasHitColumn(), c.hits);

        // This is the last item index: 2 without the hit column, 3 with it.
        const int buttons = cells_.ButtonsItem();
        const ReportRecord* add = cells_.NewRuleRow();
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(ButtonIds(add, 0).empty());
        // The new-rule row has a single button, id 1, in the buttons item and no check box in item
        // 0. That is why IsRuleRow rejects it.
        EXPECT_EQ(ButtonIds(add, buttons), (std::vector<int>{1}));
        EXPECT_EQ(model_.GetCaption(*add, 1), "");
        EXPECT_FALSE(IsRuleRow(model_, add));

        const ReportRecord* alpha = cells_.RecordAt(0);
        const ReportRecord* beta = cells_.RecordAt(1);
        EXPECT_TRUE(IsRuleRow(model_, alpha));
        // The negative id is ButtonIds marking a check-box look.
        EXPECT_EQ(ButtonIds(alpha, 0), (std::vector<int>{-kRuleCheckBoxId}));
        // Rule rows carry two push buttons, ids 2 and 3, with icons 1 and 2, each kRowButtonSize
        // wide.
        EXPECT_EQ(ButtonIds(alpha, buttons), (std::vector<int>{2, 3}));
        std::vector<ItemButton> edit;
        model_.GetItemButtons(*alpha, buttons, edit);
        EXPECT_EQ(edit[0].icon, 1);
        EXPECT_EQ(edit[1].icon, 2);
        EXPECT_EQ(edit[0].width, kRowButtonSize);
        // alpha was added at index 0, so it is ticked. beta at index 1 is not, and its hit count
        // is 1*10 = 10.
        EXPECT_TRUE(cells_.IsChecked(0));
        EXPECT_FALSE(cells_.IsChecked(1));
        EXPECT_EQ(model_.GetCaption(*beta, 1), "beta");
        if (c.hits) {
            EXPECT_EQ(model_.GetCellClass(*beta, 2), CellClass::Number);
            EXPECT_EQ(model_.GetCaption(*beta, 2), "10");
            EXPECT_EQ(model_.GetNumber(*beta, 2), 10.0);
        }
        // An item past the buttons column has no cell class.
        EXPECT_EQ(model_.GetCellClass(*beta, buttons + 1), CellClass::None);
    }
}

// Names that differ only in control bytes stay apart in the list.
TEST_F(RuleListCellsTest, ControlBytesInNamesAreShownEscaped) {
    SetUpSource();
    // Each control byte becomes \x plus two hex digits, tab included, so names differing only in
    // such a byte give distinct captions.
    Fill(false, {"rule\x01", "rule\x02", "tab\there"});
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"rule\\x01", "rule\\x02", "tab\\x09here"}));
}

TEST_F(RuleListCellsTest, RowIndexIsInsertionOrderAndSurvivesRemovalAndFilter) {
    SetUpSource();
    Fill(true, {"one", "two", "three", "four"});
    ReportRecord* three = cells_.RecordAt(2);
    // IndexOf counts rule rows from 0 in insertion order. The pinned new-rule row and null both
    // give -1.
    EXPECT_EQ(cells_.IndexOf(three), 2);
    EXPECT_EQ(cells_.IndexOf(cells_.NewRuleRow()), -1);
    EXPECT_EQ(cells_.IndexOf(nullptr), -1);

    // The filter hides rows, never renumbers them; the new-rule row stays.
    model_.SetFilterText("three");
    // After each filter change, Populate rebuilds the visible rows. The new-rule row stays among
    // the header pins even when no rule matches.
    model_.Populate();
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"three"}));
    EXPECT_EQ(model_.GetPinnedRecords(RecordPin::Header).size(), 1u);
    EXPECT_EQ(cells_.IndexOf(three), 2);
    model_.SetFilterText("no such name");
    model_.Populate();
    EXPECT_TRUE(ShownNames().empty());
    model_.SetFilterText("");
    model_.Populate();
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"one", "two", "three", "four"}));

    // Removing a row moves the rows behind it down by one.
    ASSERT_TRUE(cells_.RemoveRuleRow(1));
    // Once index 1 is gone, "three" moves from 2 to 1. Indexes 3 and -1 are then outside the three
    // remaining rows, so RemoveRuleRow returns false and removes nothing.
    model_.Populate();
    EXPECT_EQ(cells_.IndexOf(three), 1);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"one", "three", "four"}));
    EXPECT_FALSE(cells_.RemoveRuleRow(3));
    EXPECT_FALSE(cells_.RemoveRuleRow(-1));
    EXPECT_EQ(cells_.RuleRowCount(), 3);

    // SetHits(1, 42) reaches the record now at index 1, "three". Its hit caption reads back at
    // once, with no Populate in between.
    cells_.SetHits(1, 42);
    EXPECT_EQ(model_.GetCaption(*three, 2), "42");
    cells_.SetHits(7, 1);  // past the end: nothing
    // IsChecked answers false for an index outside the rows, as 9 shows.
    cells_.SetChecked(1, false);
    EXPECT_FALSE(cells_.IsChecked(1));
    EXPECT_FALSE(cells_.IsChecked(9));
}

// ---- Clicks ---------------------------------------------------------------------------

// A list of `enabled` flags that records what the clicks asked of it.
class RecordingList final : public RuleListSlots {
public:
    // The list's length is the enabled vector's size, so a delete shrinks it.
    int RuleCount() const override { return static_cast<int>(enabled.size()); }
    void SetRuleEnabled(int index, bool on, bool& sendUserName) override {
        calls.push_back("enable " + std::to_string(index) + (on ? " on" : " off"));
        // at() throws on a bad index. The out-of-range test expects no call to reach this slot at
        // all.
        enabled.at(index) = on;
        // Every slot reports setsUserName back, so each case decides whether a user name is asked
        // for.
        sendUserName = setsUserName;
    }
    bool OpenRuleEditor(int index, bool& sendUserName) override {
        calls.push_back("edit " + std::to_string(index));
        sendUserName = setsUserName;
        return editPublishes;
    }
    bool DeleteRule(int index, bool& sendUserName) override {
        calls.push_back("delete " + std::to_string(index));
        enabled.erase(enabled.begin() + index);
        sendUserName = setsUserName;
        return true;
    }
    void NewRule() override { calls.push_back("new"); }

    // Three rules by default, so only indexes 0..2 are in range.
    std::vector<bool> enabled = {true, false, true};
    bool setsUserName = false;
    bool editPublishes = false;
    std::vector<std::string> calls;
};

TEST(RuleListClicks, EffectsOfEachClick) {
    struct Case {
        const char* name;
        bool setsUserName;
        bool editPublishes;
        // A captureless lambda converts to this function pointer, which lets each case sit in the
        // aggregate table.
        RuleListEffects (*act)(RecordingList&);
        std::vector<std::string> calls;
        RuleListEffects effects;
    };
    // Ticking gives {true, the slot's user-name flag, false}. A double click gives true flags only
    // when the editor publishes, so a user-name request without publishing is dropped. The Add
    // button makes no indexed call and gives {false, false, true}. Delete gives {true, user name,
    // true}. RowButton(7) calls nothing and returns all false.
    const Case cases[] = {
        {"check box, no user name", false, false, [](RecordingList& l) { return ClickRuleCheckBox(l, 1, true); },
         {"enable 1 on"}, {true, false, false}},
        {"check box, user name", true, false, [](RecordingList& l) { return ClickRuleCheckBox(l, 0, false); },
         {"enable 0 off"}, {true, true, false}},
        {"double click, editor asks nothing", true, false, [](RecordingList& l) { return DoubleClickRule(l, 2); },
         {"edit 2"}, {false, false, false}},
        {"double click, editor publishes", true, true, [](RecordingList& l) { return DoubleClickRule(l, 2); },
         {"edit 2"}, {true, true, false}},
        {"add button", false, false, [](RecordingList& l) { return PressRowButton(l, RowButton::Add, -1); },
         {"new"}, {false, false, true}},
        {"edit button", false, false, [](RecordingList& l) { return PressRowButton(l, RowButton::Edit, 1); },
         {"edit 1"}, {false, false, true}},
        {"delete button", true, false, [](RecordingList& l) { return PressRowButton(l, RowButton::Delete, 1); },
         {"delete 1"}, {true, true, true}},
        {"delete button, no user name", false, false,
         [](RecordingList& l) { return PressRowButton(l, RowButton::Delete, 0); }, {"delete 0"}, {true, false, true}},
        {"unknown button", true, true, [](RecordingList& l) { return PressRowButton(l, RowButton(7), 0); }, {},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingList list;
        list.setsUserName = c.setsUserName;
        list.editPublishes = c.editPublishes;
        // A fresh list per case keeps one case's delete from shifting the next case's indexes.
        EXPECT_EQ(c.act(list), c.effects);
        EXPECT_EQ(list.calls, c.calls);
    }
}

TEST(RuleListClicks, AnIndexOutsideTheListDoesNothing) {
    // The rows were built for more rules than the list now holds.
    for (int index : {3, 4, -1}) {
        SCOPED_TRACE(index);
        RecordingList list;
        list.setsUserName = true;
        list.editPublishes = true;
        const RuleListEffects none;
        EXPECT_EQ(ClickRuleCheckBox(list, index, true), none);
        EXPECT_EQ(DoubleClickRule(list, index), none);
        EXPECT_EQ(PressRowButton(list, RowButton::Edit, index), none);
        EXPECT_EQ(PressRowButton(list, RowButton::Delete, index), none);
        EXPECT_TRUE(list.calls.empty());
        EXPECT_EQ(list.enabled, (std::vector<bool>{true, false, true}));
    }
}

}  // namespace
