/*
 * Tests the pure layout and state helpers behind the grid's filter strip, with no window involved.
 * Facet buttons are laid out from the left, and the right edge of the facet row then limits where
 * the search edit, find button and hidden-count chip may go, counted back from the client's right
 * edge. Facet descriptors, looked up by control id, turn a report model's per-column value filters
 * into button captions, tooltips, popup sizes and picker fill requests. Picker-close decisions are
 * checked against the id of the picker that is open.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "grid/core/filter_strip.h"
#include "grid/core/session_grid_columns.h"
#include "report_fixture.h"

using namespace gridtest;

namespace {

TEST(FilterStripLayout, FacetButtonsFromTheLeftSkippingThoseWithoutWindows) {
    // Each slot carries whether its button has a window, the button's current rect and the width
    // it needs.
    const std::vector<FacetButtonSlot> slots{{true, {5, 4, 80, 22}, 100}, {false, {1, 2, 3, 4}, 70}, {true, {300, 9, 50, 9}, 60}};
    // Windowed slots are packed from x 0 with a 10 gap: 0 + 100 + 10 gives 110 for the third. They
    // take top 4 and height 22, the same as the first placed rect. A slot without a window keeps
    // its rect untouched.
    EXPECT_EQ(PlaceFacetButtons(slots), (std::vector<ViewRect>{{0, 4, 100, 22}, {1, 2, 3, 4}, {110, 4, 60, 22}}));
    // The right edge comes from the last windowed slot's rect as passed in, not as placed: 300 +
    // 50 = 350.
    EXPECT_EQ(GetFacetButtonsRight(slots), 350);
    const std::vector<FacetButtonSlot> none{{false, {5, 4, 80, 22}, 100}};
    // With no windowed slot there is nothing to place, and the right edge reads 0.
    EXPECT_EQ(PlaceFacetButtons(none), std::nullopt);
    EXPECT_EQ(GetFacetButtonsRight(none), 0);
}

// The edit keeps its 200 width and its top and height, and sits 2 in from the right: 800 - 200 - 2
// = 598. Find sits 8 to its left at its needed width, with 64 at least: 598 - 8 - 90 = 500. The
// chip anchor is the leftmost control's x. The edit never starts before facets + 8, even past the
// right edge (300 + 8 = 308). Find is held at x 2, which pushes the edit to 2 + 90 + 8 = 100. An
// edit wider than the strip is clamped to x 0.
TEST(FilterStripLayout, SearchControlsFromTheRightEdge) {
    const struct {
        const char* name;
        int clientWidth;
        bool findShown;
        int findNeeded;
        int facetsRight;
        ViewRect edit;
        ViewRect find;
        int anchor;
    } cases[] = {
        {"wide", 800, true, 90, 300, {598, 3, 200, 24}, {500, 3, 90, 24}, 500},
        {"narrow: 8 after the facets, past the right edge", 400, true, 90, 300, {308, 3, 200, 24}, {210, 3, 90, 24}, 210},
        {"find hidden", 400, false, 90, 100, {198, 3, 200, 24}, {}, 198},
        {"short find caption", 800, true, 30, 0, {598, 3, 200, 24}, {526, 3, 64, 24}, 526},
        {"find held at the margin", 250, true, 90, 0, {100, 3, 200, 24}, {2, 3, 90, 24}, 2},
        {"edit wider than the strip", 100, false, 0, 0, {0, 3, 200, 24}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchControlsPlacement placed = PlaceSearchControls(
            {.client = {0, 0, c.clientWidth, 30}, .edit = {17, 3, 200, 24}, .findShown = c.findShown,
             .findNeededWidth = c.findNeeded, .facetButtonsRight = c.facetsRight});
        EXPECT_EQ(placed.edit, c.edit);
        EXPECT_EQ(placed.find, c.find);
        EXPECT_EQ(placed.chipAnchor, c.anchor);
    }
}

// The chip needs its rule flag, is 66 wide and ends 8 before the anchor: 500 - 8 - 66 = 426. It
// must also start at least 8 after the facets, so anchor 381 gives 307 < 308 and no chip.
TEST(FilterStripLayout, CountChipNeedsRulesAndRoomAfterTheFacets) {
    EXPECT_EQ(PlaceCountChip(false, 20, 3, 27, 500, 300), std::nullopt);
    EXPECT_EQ(PlaceCountChip(true, 20, 3, 27, 500, 300), (ViewRect{426, 3, 66, 24}));
    EXPECT_EQ(PlaceCountChip(true, 20, 3, 27, 382, 300), (ViewRect{308, 3, 66, 24}));  // exactly 8 after
    EXPECT_EQ(PlaceCountChip(true, 20, 3, 27, 381, 300), std::nullopt);
}

// Set reports whether the (any rule, hidden count) pair differs from the last one, and the start
// pair counts as (false, 0). The chip shows only when a rule is active and the hidden count is
// above 0. The caption is the bare count, and the tooltip contains it.
TEST(FilterStripCount, PairsThatShowHideOrChangeNothing) {
    FilteredCountState state;
    const struct {
        bool any;
        int hidden;
        bool changed;
        bool shown;
    } steps[] = {
        {false, 0, false, false},  // the start pair
        {false, 5, true, false},
        {true, 0, true, false},
        {true, 7, true, true},
        {true, 7, false, true},
        {false, 7, true, false},
        {true, 7, true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.any) + "," + std::to_string(s.hidden));
        EXPECT_EQ(state.Set(s.any, s.hidden), s.changed);
        EXPECT_EQ(state.IsChipShown(), s.shown);
    }
    EXPECT_EQ(state.Caption(), "7");
    EXPECT_NE(state.Tooltip().find("7 "), std::string::npos);
}

// Three columns with item indexes 0 to 2, captioned as the application, domain and type category
// facets expect, so that lookups by caption find them.
class FacetReport : public ::testing::Test {
protected:
    void SetUp() override {
        report_.model.AddColumn(0, std::string(kApplicationCaption), 100);
        report_.model.AddColumn(1, std::string(kDomainCaption), 100);
        report_.model.AddColumn(2, std::string(kTypeCategoryCaption), 100);
    }
    // Dereferences the lookup, so every control id the tests pass must have a facet.
    const FacetDescriptor& Facet(int controlId) { return *FindFacetByControl(controlId); }
    TestReport report_;
};

// With no value filter the button is inactive and shows the facet's all-values caption. The
// tooltip flag chooses between the descriptor's tooltip and that caption.
TEST_F(FacetReport, ButtonCaptionAndTooltip) {
    const FacetDescriptor& domain = Facet(kDomainFacetControl);
    FacetButtonView view = ChooseFacetButtonCaption(&report_.model, domain);
    EXPECT_FALSE(view.active);
    EXPECT_EQ(view.caption, domain.allValuesCaption);
    ChooseFacetButtonTooltip(view, domain, true);
    EXPECT_EQ(view.tooltip, domain.tooltip);
    ChooseFacetButtonTooltip(view, domain, false);
    EXPECT_EQ(view.tooltip, domain.allValuesCaption);

    // An active filter becomes the caption and also the tooltip, whichever flag is passed.
    report_.model.ColumnValueFilters[1] = "example.org";
    view = ChooseFacetButtonCaption(&report_.model, domain);
    ChooseFacetButtonTooltip(view, domain, true);
    EXPECT_EQ(view, (FacetButtonView{true, "example.org", "example.org"}));

    report_.model.ColumnValueFilters[2] = "json";
    view = ChooseFacetButtonCaption(&report_.model, Facet(kTypeFacetControl));
    EXPECT_EQ(view.caption, "JSON");  // the list's text for the stored value
    // A null model gives an inactive view instead of a crash.
    EXPECT_FALSE(ChooseFacetButtonCaption(nullptr, domain).active);
}

// For the column-values list, width and height grow to at least 225 by 238 for these sizes, unless
// the wider button (260) or the descriptor's larger minimums (240 by 300) win. Fixed chips keep
// the descriptor's height and take the larger of its minimum width and the button width.
TEST_F(FacetReport, PopupSizeAndFillRequestPerKind) {
    FacetDescriptor list = Facet(kDomainFacetControl);
    list.popupMinWidth = 200;
    list.popupHeight = 150;
    EXPECT_EQ(FacetPopupSize(list, 100, 300, 340), (PopupSize{225, 238}));
    EXPECT_EQ(FacetPopupSize(list, 260, 300, 340), (PopupSize{260, 238}));
    list.popupMinWidth = 240;
    list.popupHeight = 300;
    EXPECT_EQ(FacetPopupSize(list, 100, 300, 340), (PopupSize{240, 300}));
    FacetDescriptor chips = Facet(kTypeFacetControl);
    chips.popupMinWidth = 200;
    chips.popupHeight = 150;
    EXPECT_EQ(FacetPopupSize(chips, 100, 300, 340), (PopupSize{200, 150}));
    EXPECT_EQ(FacetPopupSize(chips, 250, 300, 340), (PopupSize{250, 150}));

    // Column values carry no entries and are not grouped. Fixed kinds carry the type category
    // groups, and grouped follows the descriptor: 1 for chips, 0 for the flat copy.
    const PickerFillRequest domain = MakeFacetFillRequest(Facet(kDomainFacetControl), 1);
    EXPECT_EQ(domain.column, 1);
    EXPECT_EQ(domain.searchCue, Facet(kDomainFacetControl).searchCue);
    EXPECT_EQ(domain.noneFoundText, Facet(kDomainFacetControl).noneFoundText);
    EXPECT_EQ(domain.kind, FacetValueKind::ColumnValues);
    EXPECT_EQ(domain.grouped, 0);
    EXPECT_TRUE(domain.entries.empty());
    const PickerFillRequest type = MakeFacetFillRequest(Facet(kTypeFacetControl), 2);
    EXPECT_EQ(type.kind, FacetValueKind::FixedChips);
    EXPECT_EQ(type.grouped, 1);
    EXPECT_EQ(type.entries, GetTypeCategoryGroups());
    FacetDescriptor fixed = Facet(kTypeFacetControl);
    fixed.kind = FacetValueKind::FixedList;
    fixed.grouped = false;
    const PickerFillRequest flat = MakeFacetFillRequest(fixed, 2);
    EXPECT_EQ(flat.kind, FacetValueKind::FixedList);
    EXPECT_EQ(flat.grouped, 0);
    EXPECT_EQ(flat.entries, GetTypeCategoryGroups());
}

// A filter on another facet's column (the application's, index 0) does not make the domain facet
// active, so clearing it reports false. A true result erases only the domain's own entry.
TEST_F(FacetReport, ClearingErasesOnlyAnActiveFacet) {
    const FacetDescriptor& domain = Facet(kDomainFacetControl);
    report_.model.ColumnValueFilters[0] = "app";
    EXPECT_FALSE(ClearFacetValue(&report_.model, domain));
    EXPECT_FALSE(ClearFacetValue(nullptr, domain));
    report_.model.ColumnValueFilters[1] = "example.org";
    EXPECT_TRUE(ClearFacetValue(&report_.model, domain));
    EXPECT_EQ(report_.model.ColumnValueFilters, (ColumnValueFilterMap{{0, "app"}}));
}

// The picker closes only when the requested id equals the open one, and two zeros also match.
// Every case asks for a repopulate.
TEST(FilterStripPicker, CloseRequestsForTheOpenPickerOnly) {
    const struct {
        uint64_t open;
        uint64_t requested;
        bool close;
    } cases[] = {{5, 5, true}, {5, 6, false}, {5, 0, false}, {0, 7, false}, {0, 0, true}};
    for (const auto& c : cases) {
        const PickerClosedAction action = DecidePickerClosed(c.open, c.requested);
        EXPECT_EQ(action.closePicker, c.close) << c.open << " " << c.requested;
        EXPECT_TRUE(action.repopulate);
    }
}

}  // namespace
