/*
 * Checks the value picker's helpers, each a plain function from given inputs to a result:
 * CollectValues and AddPickerValue gather a column's distinct values from the model, BuildEntries
 * copies fixed lists, RefillPickerList filters a list by search text and picks the selection and
 * top item, and StepSelection, StepWheel and OnVScroll move through it. The chip helpers plan, lay
 * out and size the chip popup, and the remaining tests cover control layout, storing a chosen
 * value into the model's column filters, and the colours, fonts and spacing items are drawn with.
 * Most cases carry expected numbers worked out from the inputs beside them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/core/picker_list.h"
#include "grid/core/value_picker.h"
#include "report_fixture.h"

namespace {

using namespace gridtest;

// Only the texts, so whole lists compare as strings and a failure prints them.
std::vector<std::string> Texts(const std::vector<PickerEntry>& entries) {
    std::vector<std::string> texts;
    for (const PickerEntry& entry : entries) texts.push_back(entry.Text);
    return texts;
}

// A selectable value entry that is no group caption; without a value the text doubles as it.
PickerEntry V(std::string text, std::string value = {}) {
    if (value.empty()) value = text;
    return {std::move(text), std::move(value), 1, 0};
}
// A group caption: no value, not selectable.
PickerEntry G(std::string caption) { return {std::move(caption), {}, 0, 1}; }

enum Item { kName = 0, kDomain = 1 };

class DomainReport : public TestReport {
public:
    DomainReport() {
        model.AddColumn(kName, "Name", 40);
        model.AddColumn(kDomain, "Domain", 40);
    }
};

// Across the Domain cells, "A.com", "a.com" and " a.COM " collapse into the first form met, blank
// cells and "[empty]" give one "[Empty]", the text from ';' on is dropped, and the child record's
// "child.net" is left out.
TEST(PickerValues, DistinctTrimmedCellTextsOfTopLevelRecordsSorted) {
    DomainReport report;
    report.Add({T("1"), T("A.com")});
    report.Add({T("2"), T("a.com")});
    report.Add({T("3"), T(" a.COM ")});
    report.Add({T("4"), T("")});
    report.Add({T("5"), T(" \t")});
    ReportRecord* connection = report.Add({T("6"), T("b.org; charset=x")});
    report.Add({T("7"), T("child.net")}, connection);
    report.Add({T("8"), T("[empty]")});
    report.Add({T("9"), T("_under.com")});
    report.Add({T("10"), T("Zeta.com")});
    // A row the word filter hides is still offered.
    report.model.SetFilterText("zzz");
    report.model.Populate();
    ASSERT_EQ(report.model.GetRowCount(), 0);

    const std::vector<PickerEntry> values = CollectValues(&report.model, kDomain);
    // Letters fold to lower case, so '[' and '_' sort before them.
    EXPECT_EQ(Texts(values), (std::vector<std::string>{"[Empty]", "_under.com", "A.com", "b.org", "Zeta.com"}));
    for (const PickerEntry& entry : values) {
        EXPECT_EQ(entry.Value, entry.Text);
        EXPECT_EQ(entry.Selectable, 1);
        EXPECT_EQ(entry.IsGroup, 0);
    }

    // The current value comes first, so its form wins; one that no row has is offered too.
    report.model.ColumnValueFilters[kDomain] = "A.COM";
    EXPECT_EQ(Texts(CollectValues(&report.model, kDomain)),
              (std::vector<std::string>{"[Empty]", "_under.com", "A.COM", "b.org", "Zeta.com"}));
    // A stored value no row has still gets an entry, sorted in among the rest.
    report.model.ColumnValueFilters[kDomain] = "gone.example";
    EXPECT_EQ(Texts(CollectValues(&report.model, kDomain)),
              (std::vector<std::string>{"[Empty]", "_under.com", "A.com", "b.org", "gone.example", "Zeta.com"}));
    // A column the report lacks offers the current value alone.
    report.model.ColumnValueFilters[7] = "only";
    EXPECT_EQ(Texts(CollectValues(&report.model, 7)), (std::vector<std::string>{"only"}));
    // Item -1 and a missing model give no entries, not even a current value.
    EXPECT_TRUE(CollectValues(&report.model, -1).empty());
    EXPECT_TRUE(CollectValues(nullptr, kDomain).empty());
}

// Leading blanks are cut and trailing ones kept, so "  Alpha " with value "  alpha " is stored as
// "Alpha " and "alpha "; "ALPHA " differs only in case and is dropped, an empty text with a blank
// value becomes "[Empty]", and the last call, whose value "[EMPTY]" matches that entry but for
// case, adds nothing.
TEST(PickerValues, AddValueTrimsInFrontAndSkipsDuplicates) {
    std::vector<PickerEntry> entries;
    AddPickerValue(entries, "  Alpha ", "  alpha ");
    AddPickerValue(entries, "ALPHA ", "ALPHA ");
    AddPickerValue(entries, "", " ");
    AddPickerValue(entries, "x", "[EMPTY]");
    EXPECT_EQ(entries, (std::vector<PickerEntry>{V("Alpha ", "alpha "), V("[Empty]")}));

    // Many values, met again in capitals after the table has grown.
    DomainReport report;
    // Each of the 1000 names appears three times in lower case, then once more in capitals after
    // them.
    for (int i = 0; i < 3000; ++i) report.Add({T("x"), T("host" + std::to_string(i % 1000) + ".example")});
    for (int i = 0; i < 1000; ++i) report.Add({T("x"), T("HOST" + std::to_string(i) + ".EXAMPLE")});
    const std::vector<PickerEntry> values = CollectValues(&report.model, kDomain);
    ASSERT_EQ(values.size(), 1000u);
    // The form met first, in lower case, is the one kept for each name.
    for (const PickerEntry& entry : values) EXPECT_EQ(entry.Value.substr(0, 4), "host");
}

// An ungrouped FixedList sorts ignoring case with captions among the values, so "Group" lands
// after "gamma"; with grouped set, or for FixedChips, the given list comes back unchanged.
TEST(PickerValues, FixedKindsCopyTheGivenListSortedUnlessGrouped) {
    const std::vector<PickerEntry> given{G("Group"), V("beta"), V("Alpha"), V("gamma")};
    PickerFillRequest request;
    request.entries = given;
    request.kind = FacetValueKind::FixedList;
    EXPECT_EQ(Texts(BuildEntries(nullptr, request)), (std::vector<std::string>{"Alpha", "beta", "gamma", "Group"}));
    request.grouped = 1;
    EXPECT_EQ(BuildEntries(nullptr, request), given);
    request.grouped = 0;
    request.kind = FacetValueKind::FixedChips;
    EXPECT_EQ(BuildEntries(nullptr, request), given);
    // Equal texts keep their order.
    request.kind = FacetValueKind::FixedList;
    // "b", "B" and "b" tie ignoring case, so their values 1, 2 and 3 stay in given order after
    // "a".
    request.entries = {V("b", "1"), V("B", "2"), V("a"), V("b", "3")};
    std::vector<std::string> values;
    for (const PickerEntry& entry : BuildEntries(nullptr, request)) values.push_back(entry.Value);
    EXPECT_EQ(values, (std::vector<std::string>{"a", "1", "2", "3"}));
}

// One RefillPickerList call and what it must show: each item's text and flags, the selected index
// (-1 for none) and the top item.
struct RefillCase {
    const char* name;
    bool grouped;
    const char* search;
    const char* current;
    std::vector<std::pair<std::string, int>> items;  // text, flags
    int selected;
    int top;
};

// Flags here are raw numbers: a group caption shows 2, a value inside a group 9, a value outside
// one 1, the unselectable entry 0 and the "(none)" row 4. Leading blanks of the search are dropped
// and matching ignores case; a caption is shown only when one of its members matches, and the note
// replaces an empty result.
TEST(PickerRefill, ShownItemsFlagsSelectionAndTopItem) {
    const std::vector<PickerEntry> grouped{V("Loose"), G("Data"), V("JSON", "json"), V("XML", "xml"),
                                           G("Streams"), V("WS", "websocket"), V("SSE", "sse"), V("gRPC", "grpc")};
    const std::vector<PickerEntry> flat{V("alpha.com"), V("beta.com"), {"fixed", "f", 0, 0}, V("gamma.org"),
                                        V("delta.org"), V("eps.org")};
    const RefillCase cases[] = {
        {"grouped, no search", true, "", "",
         {{"Loose", 1}, {"Data", 2}, {"JSON", 9}, {"XML", 9}, {"Streams", 2}, {"WS", 9}, {"SSE", 9}, {"gRPC", 9}},
         -1, 0},
        {"grouped, search", true, "  S", "",
         {{"Loose", 1}, {"Data", 2}, {"JSON", 9}, {"Streams", 2}, {"WS", 9}, {"SSE", 9}}, -1, 0},
        {"grouped, search in one group", true, "x", "",
         {{"Data", 2}, {"XML", 9}}, -1, 0},
        {"grouped, a caption's own text does not match", true, "data", "", {{"(none)", 4}}, -1, 0},
        {"grouped, current value", true, "", "GRPC",
         {{"Loose", 1}, {"Data", 2}, {"JSON", 9}, {"XML", 9}, {"Streams", 2}, {"WS", 9}, {"SSE", 9}, {"gRPC", 9}},
         7, 5},
        {"flat, search", false, ".ORG", "",
         {{"gamma.org", 1}, {"delta.org", 1}, {"eps.org", 1}}, -1, 0},
        {"flat, unselectable entry kept", false, "fix", "", {{"fixed", 0}}, -1, 0},
        {"flat, current near the top", false, "", "beta.com",
         {{"alpha.com", 1}, {"beta.com", 1}, {"fixed", 0}, {"gamma.org", 1}, {"delta.org", 1}, {"eps.org", 1}}, 1, 0},
        {"flat, current not shown", false, "org", "alpha.com",
         {{"gamma.org", 1}, {"delta.org", 1}, {"eps.org", 1}}, -1, 0},
        {"flat, nothing matches", false, "nothing", "alpha.com", {{"(none)", 4}}, -1, 0},
        {"flat, current names an unselectable entry", false, "", "f",
         {{"alpha.com", 1}, {"beta.com", 1}, {"fixed", 0}, {"gamma.org", 1}, {"delta.org", 1}, {"eps.org", 1}}, -1, 0},
    };
    for (const RefillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PickerRefill refill =
            RefillPickerList(c.grouped ? grouped : flat, c.grouped, c.search, c.current, "(none)");
        std::vector<std::pair<std::string, int>> items;
        for (const PickerListItem& item : refill.items) items.emplace_back(item.entry.Text, item.flags);
        EXPECT_EQ(items, c.items);
        // The current value picks its entry ignoring case ("GRPC" selects gRPC at 7, shown from
        // item 5), and selects nothing when filtered out of view or when it names an unselectable
        // entry.
        EXPECT_EQ(refill.selected, c.selected);
        EXPECT_EQ(refill.topItem, c.top);
    }
    // An empty list gives just the note, with an empty value and neither flag set.
    const PickerRefill none = RefillPickerList({}, false, "", "", "No domains found");
    ASSERT_EQ(none.items.size(), 1u);
    EXPECT_EQ(none.items[0].entry, (PickerEntry{"No domains found", "", 0, 0}));
}

// Positions 0, 3 and 7 are captions and 5 a zero-flag entry, so steps skip them: from 2 forward
// lands on 4, from 4 forward on 6. With nothing selected, or an index out of range like 99,
// stepping starts at the first or last value; it stops rather than wraps at either end, and a list
// with no values gives nothing.
TEST(PickerList, StepSelectionSkipsWhatCannotBeChosen) {
    const int C = kPickerGroupCaption, S = kPickerSelectable | kPickerGroupMember, N = kPickerNote;
    const std::vector<int> list{C, S, S, C, S, 0, S, C};  // values at 1, 2, 4, 6
    struct Case {
        std::vector<int> flags;
        int selected, step;
        std::optional<int> expected;
    };
    const std::vector<int> many{C, S, S, S, S, S, S, S, S, S};
    const Case cases[] = {
        {list, -1, +1, 1}, {list, -1, -1, 6}, {list, 2, +1, 4},  {list, 4, -1, 2},
        {list, 4, +1, 6},  {list, 6, +1, {}}, {list, 1, -1, {}}, {list, 99, +1, 1},
        {many, 8, +1, 9},  {{C, N}, -1, +1, {}}, {{C, N}, -1, -1, {}}, {{}, -1, +1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " " << c.step);
        const auto step = StepSelection(c.flags, c.selected, c.step);
        ASSERT_EQ(step.has_value(), c.expected.has_value());
        if (!step) continue;
        EXPECT_EQ(step->selected, *c.expected);
        // The top item keeps three items above the selection where it can: selecting 9 sets top 6,
        // selecting 1 sets 0.
        EXPECT_EQ(step->topItem, std::max(0, *c.expected - 3));
    }
}

// StepWheel takes the count, visible count, top item, rotation, a notch of 120 and lines per
// notch; a negative or zero rotation scrolls down. A part notch moves a whole step (-60 moves 3),
// and the top stays within 0 to count - visible, so 14 plus 9 is cut to 15; a list that fits never
// moves, and one already at its start still notifies.
TEST(PickerList, WheelMovesTheTopItemByWholeItems) {
    struct Case {
        const char* name;
        int count, visible, top, rotation, lines;
        PickerWheel expected;
    };
    const Case cases[] = {
        {"fits", 5, 5, 0, -120, 3, {false, false, 0}},
        {"fits exactly with room", 3, 8, 0, 120, 3, {false, false, 0}},
        {"down", 20, 5, 0, -120, 3, {true, true, 3}},
        {"zero rotation goes down", 20, 5, 0, 0, 3, {true, true, 3}},
        {"up", 20, 5, 6, 120, 3, {true, true, 3}},
        {"two notches", 20, 5, 0, -240, 3, {true, true, 6}},
        {"part of a notch", 20, 5, 0, -60, 3, {true, true, 3}},
        {"clamped at the end", 20, 5, 14, -360, 3, {true, true, 15}},
        {"clamped at the start", 20, 5, 1, 120, 3, {true, true, 0}},
        {"at the start already: told anyway", 20, 5, 0, 120, 3, {false, true, 0}},
        {"page mode", 20, 5, 0, -120, WheelLinesPerAction(3, true, 5), {true, true, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PickerWheel wheel = StepWheel(c.count, c.visible, c.top, c.rotation, 120, c.lines);
        EXPECT_EQ(wheel.moved, c.expected.moved);
        EXPECT_EQ(wheel.notify, c.expected.notify);
        EXPECT_EQ(wheel.topItem, c.expected.topItem);
    }
    // A setting of 0 or below falls back to 3 lines; page mode uses the visible count instead of
    // the setting.
    EXPECT_EQ(WheelLinesPerAction(0, false, 5), 3);
    EXPECT_EQ(WheelLinesPerAction(-1, false, 5), 3);
    EXPECT_EQ(WheelLinesPerAction(7, false, 5), 7);
    EXPECT_EQ(WheelLinesPerAction(7, true, 4), 4);
}

// Chips take ids from 5000 and captions from 5100, in order; the unselectable "x" makes no chip
// and captions are upper-cased. A value before any caption and an empty caption each open a group
// with caption id 0 that uses up no id, so "Streams" gets 5101, and a caption with no values still
// gets its group.
TEST(PickerChips, IdsGroupsAndChecks) {
    const std::vector<PickerEntry> entries{V("Loose", "loose"), G("Data formats"), V("JSON", "json"), {"x", "x", 0, 0},
                                           G(""), V("Web", "web"), G("Streams"), G("Empty group")};
    const ChipPlan plan = BuildChips(entries);
    ASSERT_EQ(plan.chips.size(), 3u);
    EXPECT_EQ(plan.chips[0].id, 5000);
    EXPECT_EQ(plan.chips[1].id, 5001);
    EXPECT_EQ(plan.chips[2].id, 5002);
    EXPECT_EQ(plan.chips[1].caption, "JSON");
    EXPECT_EQ(plan.chips[1].value, "json");
    ASSERT_EQ(plan.groups.size(), 5u);
    EXPECT_EQ(plan.groups[0].captionId, 0);  // the value before any caption
    EXPECT_EQ(plan.groups[0].chips, (std::vector<int>{0}));
    EXPECT_EQ(plan.groups[1].captionId, 5100);
    EXPECT_EQ(plan.groups[1].caption, "DATA FORMATS");
    EXPECT_EQ(plan.groups[1].chips, (std::vector<int>{1}));
    EXPECT_EQ(plan.groups[2].captionId, 0);  // an empty caption makes none
    EXPECT_EQ(plan.groups[2].chips, (std::vector<int>{2}));
    EXPECT_EQ(plan.groups[3].captionId, 5101);
    EXPECT_EQ(plan.groups[4].captionId, 5102);
    EXPECT_TRUE(plan.groups[4].chips.empty());

    // "JSON" checks and focuses chip 1 (caption "JSON", value "json") alone.
    EXPECT_EQ(UpdateChipChecks(plan, "JSON"), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(ChipFocusIndex(plan, "JSON"), 1);
    // A stored value that names no chip: none checked, the first focused.
    const std::string current = ChipModeCurrentValue(entries, "html");
    EXPECT_EQ(current, "");
    EXPECT_EQ(UpdateChipChecks(plan, current), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(ChipFocusIndex(plan, current), 0);
    // "WEB" comes back as given, though the chip's value is "web".
    EXPECT_EQ(ChipModeCurrentValue(entries, "WEB"), "WEB");
    EXPECT_EQ(ChipModeCurrentValue(entries, "x"), "");  // not selectable
    // With no chips there is nothing to focus, so -1.
    EXPECT_EQ(ChipFocusIndex(BuildChips({G("only")}), ""), -1);

    // Building stops at the hundredth chip; captions stop at 5199.
    std::vector<PickerEntry> many;
    for (int i = 0; i < 150; ++i) {
        many.push_back(G("g" + std::to_string(i)));
        many.push_back(V("v" + std::to_string(i)));
    }
    const ChipPlan full = BuildChips(many);
    ASSERT_EQ(full.chips.size(), 100u);
    EXPECT_EQ(full.chips.back().id, 5099);
    EXPECT_EQ(full.groups.size(), 101u);  // the group whose chip did not fit is still closed
    EXPECT_EQ(full.groups[99].captionId, 5199);
    // Group "g100" would take caption id 5200, past the last, so it gets 0.
    EXPECT_EQ(full.groups[100].captionId, 0);
}

// Each chip is its text width plus 20 (40 gives 60, 60 gives 80, 50 gives 70) and 20 high, with 5
// between chips, 25 from row to row and 10 of margin on each side.
TEST(PickerChips, LayoutWrapsRowsAndCapsWidths) {
    const ChipPlan plan = BuildChips({G("First"), V("a"), V("b"), V("c"), G(""), V("long")});
    // Area 0..200: content from 10 to 190.
    const PickerChipLayout layout = LayoutChips({0, 0, 200, 300}, plan, 14, {40, 60, 50, 500});
    ASSERT_EQ(layout.captions.size(), 2u);
    EXPECT_EQ(layout.captions[0], (ViewRect{10, 10, 180, 14}));
    EXPECT_TRUE(layout.captions[1].IsEmpty());
    // y after the caption: 10 + 14 + 4 = 28; the row's bottom 48.
    EXPECT_EQ(layout.chips[0], (ViewRect{10, 28, 60, 20}));
    EXPECT_EQ(layout.chips[1], (ViewRect{75, 28, 80, 20}));
    EXPECT_EQ(layout.chips[2], (ViewRect{10, 53, 70, 20}));  // 160 + 70 > 190: a new row 25 lower
    // The next group 10 below the last row (73): its chip capped to the row's width.
    EXPECT_EQ(layout.chips[3], (ViewRect{10, 83, 180, 20}));
    // Too narrow an area: widths never negative.
    const PickerChipLayout narrow = LayoutChips({0, 0, 10, 100}, plan, 14, {40, 60, 50, 500});
    EXPECT_EQ(narrow.chips[0].width, 0);
    EXPECT_EQ(narrow.captions[0].width, 0);
}

// The popup's height follows its lowest chip, whatever the facet's own height:
// the Type groups at a wide font wrap "General" to two rows and still end inside.
TEST(PickerChips, PopupHeightReachesTheLowestChip) {
    const ChipPlan plan = BuildChips({G("First"), V("a"), V("b"), V("c"), G(""), V("long")});
    EXPECT_EQ(ChipPopupHeight(LayoutChips({0, 0, 200, 300}, plan, 14, {40, 60, 50, 500})), 83 + 20 + 10 + 1);
    EXPECT_EQ(ChipPopupHeight(LayoutChips({0, 0, 200, 300}, BuildChips({G("Only")}), 14, {})), 10 + 14 + 10 + 1);

    // The built-in type groups at an 18-unit font with the given widths wrap to more than 148
    // high, and the last chip still sets the popup's bottom.
    const ChipPlan type = BuildChips(GetTypeCategoryGroups());
    ASSERT_EQ(type.groups.size(), 3u);
    const std::vector<int> wide{38, 30, 80, 28, 36, 54, 104, 24, 26, 36};  // the captions at 150 %
    const PickerChipLayout layout = LayoutChips({1, 1, 238, 500}, type, 18, wide);
    const int height = ChipPopupHeight(layout);
    EXPECT_GT(height, 148);
    for (const ViewRect& chip : layout.chips) EXPECT_LE(chip.Bottom() + 10 + 1, height);
    EXPECT_EQ(layout.chips.back().Bottom() + 10 + 1, height);
}

// With a 1-unit frame, the edit box spans 238 of 240 at the top, the list starts at 1 + 24 + 1 =
// 26 and is 150 - 26 - 1 = 123 high, and a 12-wide scroll bar takes 12 + 1 off the list's width
// (225) and sits at x = 227.
TEST(PickerLayout, ControlsAndScrollBar) {
    PickerControlsLayout layout = LayoutControls(240, 150, 24, true, 12);
    EXPECT_EQ(layout.edit, (ViewRect{1, 1, 238, 24}));
    EXPECT_EQ(layout.list, (ViewRect{1, 26, 225, 123}));
    EXPECT_EQ(layout.scrollBar, (ViewRect{227, 26, 12, 123}));
    layout = LayoutControls(240, 150, 24, false, 12);
    EXPECT_EQ(layout.list, (ViewRect{1, 26, 238, 123}));
    EXPECT_TRUE(layout.scrollBar.IsEmpty());
    // Too small an area clamps widths and heights to 0.
    layout = LayoutControls(1, 10, 24, true, 12);
    EXPECT_EQ(layout.edit.width, 0);
    EXPECT_EQ(layout.list.width, 0);
    EXPECT_EQ(layout.list.height, 0);

    // Whole items only, at least one: 99 / 20 gives 4 and 10 / 20 gives 1; a zero item height
    // gives the same 5 as 20 does here.
    EXPECT_EQ(GetVisibleItemCount(100, 20), 5);
    EXPECT_EQ(GetVisibleItemCount(99, 20), 4);
    EXPECT_EQ(GetVisibleItemCount(100, 0), 5);
    EXPECT_EQ(GetVisibleItemCount(10, 20), 1);
    // 15 gives 23, that is 15 + 8, while 8 gives 20 rather than 16.
    EXPECT_EQ(MeasurePickerItem(15), 23);
    EXPECT_EQ(MeasurePickerItem(8), 20);
}

// SyncScrollBar keeps the top within the last full page (18 of 20 with 5 shown becomes 15, -2
// becomes 0), sets the range from 0 to count - 1 (0 when empty) and enables the bar only when the
// list does not fit.
TEST(PickerLayout, ScrollBarStateAndNotifications) {
    struct SyncCase {
        int count, visible, top;
        PickerScrollState state;
    };
    const SyncCase syncs[] = {
        {20, 5, 3, {3, 0, 19, 5, 3, true}},
        {20, 5, 18, {15, 0, 19, 5, 15, true}},  // lowered to the last full page
        {5, 5, 2, {0, 0, 4, 5, 0, false}},
        {0, 5, 0, {0, 0, 0, 5, 0, false}},
        {6, 5, -2, {0, 0, 5, 5, 0, true}},
    };
    for (const SyncCase& c : syncs) EXPECT_EQ(SyncScrollBar(c.count, c.visible, c.top), c.state) << c.count << c.top;

    const PickerScrollState bar = SyncScrollBar(20, 5, 6);
    struct ScrollCase {
        PickerScrollCode code;
        int track;
        int top;
    };
    const ScrollCase scrolls[] = {
        {PickerScrollCode::LineUp, 0, 5},        {PickerScrollCode::LineDown, 0, 7},
        {PickerScrollCode::PageUp, 0, 2},        {PickerScrollCode::PageDown, 0, 10},
        {PickerScrollCode::ThumbTrack, 11, 11},  {PickerScrollCode::ThumbPosition, 40, 15},
        {PickerScrollCode::Top, 0, 0},           {PickerScrollCode::Bottom, 0, 15},
        {PickerScrollCode::EndScroll, 3, 6},     {PickerScrollCode::ThumbTrack, -4, 0},
    };
    // From top 6 with 5 shown: lines move by 1, pages by 4 (one less than the visible count),
    // thumb codes take the track position clamped to 0 through 15, Top and Bottom jump to the
    // ends, and EndScroll keeps the top.
    for (const ScrollCase& c : scrolls)
        EXPECT_EQ(OnVScroll(c.code, c.track, bar, 20, 5), c.top) << static_cast<int>(c.code);
    EXPECT_EQ(OnVScroll(PickerScrollCode::PageDown, 0, SyncScrollBar(20, 1, 0), 20, 1), 1);  // page step at least 1
}

// "[Empty]" is stored like any other value, while an empty string erases the column's entry; the
// Name column's filter is untouched, and the call with no model only has to return.
TEST(PickerChoice, ErasesTheEntryAndStoresANonEmptyValue) {
    DomainReport report;
    report.model.ColumnValueFilters[kDomain] = "old";
    report.model.ColumnValueFilters[kName] = "keep";
    ApplyPickerValue(&report.model, kDomain, "[Empty]");
    EXPECT_EQ(report.model.ColumnValueFilters, (ColumnValueFilterMap{{kName, "keep"}, {kDomain, "[Empty]"}}));
    ApplyPickerValue(&report.model, kDomain, "");
    EXPECT_EQ(report.model.ColumnValueFilters, (ColumnValueFilterMap{{kName, "keep"}}));
    ApplyPickerValue(nullptr, kDomain, "x");
}

// The back turns to the hover colour when hovered and to the highlight when selected, the
// highlight winning; values sit at 8 and group members at 18; captions are bold in the muted
// colour and, like the note, ignore selection and hover; values and captions after the first item
// get a separator, members never do.
TEST(PickerList, ItemStyleByKindAndState) {
    const StyleColorLookup palette = ReportStyleColors(ThemeId::Light);
    // Light report palette: back F0F0F0, text 0C0C0C, hover E0E0E0, highlight F7D9BF, muted 8B4513 (0xBBGGRR).
    const int value = kPickerSelectable, member = kPickerSelectable | kPickerGroupMember;
    struct Case {
        const char* name;
        int flags, index;
        bool selected, hovered;
        PickerItemStyle style;
    };
    const Case cases[] = {
        {"first value", value, 0, false, false, {0xF0F0F0, 0x0C0C0C, false, 8, false, 0xF0F0F0}},
        {"value", value, 3, false, false, {0xF0F0F0, 0x0C0C0C, false, 8, true, 0xF0F0F0}},
        {"hovered value", value, 3, false, true, {0xE0E0E0, 0x0C0C0C, false, 8, true, 0xF0F0F0}},
        {"selected value", value, 3, true, true, {0xF7D9BF, 0x0C0C0C, false, 8, true, 0xF0F0F0}},
        {"member", member, 3, false, false, {0xF0F0F0, 0x0C0C0C, false, 18, false, 0xF0F0F0}},
        {"first caption", kPickerGroupCaption, 0, true, true, {0xF0F0F0, 0x8B4513, true, 8, false, 0xF0F0F0}},
        {"caption", kPickerGroupCaption, 4, false, true, {0xF0F0F0, 0x8B4513, true, 8, true, 0xF0F0F0}},
        {"note", kPickerNote, 0, true, true, {0xF0F0F0, 0x8B4513, false, 8, false, 0xF0F0F0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PickerItemStyle style = ChoosePickerItemStyle(palette, ThemeId::Light, c.flags, c.index, c.selected,
                                                            c.hovered);
        EXPECT_EQ(style.back, c.style.back);
        EXPECT_EQ(style.text, c.style.text);
        EXPECT_EQ(style.bold, c.style.bold);
        EXPECT_EQ(style.textLeft, c.style.textLeft);
        EXPECT_EQ(style.separator, c.style.separator);
        EXPECT_EQ(style.separatorColor, c.style.separatorColor);
    }
    // Without the palette's keys: the theme's muted colour for captions.
    const PickerItemStyle fallback = ChoosePickerItemStyle({}, ThemeId::Dark, kPickerGroupCaption, 1, false, false);
    EXPECT_EQ(fallback.text, GetThemeMutedTextColor(ThemeId::Dark));
    EXPECT_EQ(fallback.back, 0x252525u);
}

}  // namespace

// The caption colour in numbers: (0 × 55 + 255 × 45) / 100 = 114 for the first channel, 100 × 55 /
// 100 = 55 for the second and (255 × 55 + 10 × 45) / 100 = 144 for the third, each rounded down.
TEST(PickerLook, CaptionFontFrameAndCaptionColour) {
    // The caption font's height: two units smaller in magnitude either way.
    const struct {
        int height;
        int expected;
    } heights[] = {{-13, -11}, {-2, 0}, {-1, 1}, {0, 0}, {1, 1}, {2, 0}, {16, 14}};
    // Magnitudes of 2 or less give 0, except ±1, which both give 1.
    for (const auto& c : heights) EXPECT_EQ(PickerCaptionFontHeight(c.height), c.expected) << c.height;

    EXPECT_EQ(PickerFrameColor(ThemeId::Light), MakeColorRef(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(PickerFrameColor(ThemeId::Dark), MakeColorRef(0x58, 0x58, 0x58));

    // 55 parts text to 45 parts background per channel, integer arithmetic.
    EXPECT_EQ(PickerCaptionTextColor(MakeColorRef(0, 100, 255), MakeColorRef(255, 0, 10)),
              MakeColorRef(114, 55, 144));
}
