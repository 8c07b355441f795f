#pragma once
// The logic of the filter bar above a sessions grid, free of any toolkit:
// where the facet buttons, the word-filter edit, the advanced-find button and
// the count chip go; the count chip's state; what a facet button shows; the
// value picker a facet opens (its size and fill request); clearing a facet;
// and what the strip does with a picker's close request. UI thread only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "grid/core/facets.h"
#include "grid/core/report_view_geometry.h"
#include "grid/core/value_picker.h"
#include "widgets/core/popup_menu_seam.h"

namespace velmora::ui {

class ReportModel;

// Gaps of the bar, in pixels.
inline constexpr int kFacetButtonGap = 10;
inline constexpr int kSearchControlsGap = 8;
inline constexpr int kFindButtonMinWidth = 64;

// A facet button as the layout sees it: no window, or its rectangle in the
// bar's client coordinates and the width it needs.
struct FacetButtonSlot {
    bool hasWindow = false;
    ViewRect rect;
    int neededWidth = 0;
};

// The facet buttons from x 0, each as wide as it needs, 10 pixels apart, with
// the top and height of the first button that has a window; buttons without
// windows keep their slot's rectangle. None when no button has a window.
std::optional<std::vector<ViewRect>> PlaceFacetButtons(std::span<const FacetButtonSlot> buttons);

// The right edge of the rightmost facet button that has a window; 0 for none.
int GetFacetButtonsRight(std::span<const FacetButtonSlot> buttons);

struct SearchControlsInput {
    ViewRect client;            // the bar's client rectangle
    ViewRect edit;              // where the edit is now (its width, top and bottom stay)
    bool findShown = false;     // the advanced-find button has a window and is visible
    int findNeededWidth = 0;    // what the find button needs for its caption
    int facetButtonsRight = 0;  // GetFacetButtonsRight
};

struct SearchControlsPlacement {
    ViewRect edit;
    ViewRect find;        // empty while the find button is hidden
    int chipAnchor = 0;   // the count chip ends left of this: the find button's left, else the edit's
};

// The edit at the right edge inside a 2-pixel margin, the find button 8
// pixels left of it (at least 64 wide, never left of the margin); the edit
// starts at least 8 pixels after the facet buttons, keeping its width even
// when that takes it past the right edge.
SearchControlsPlacement PlaceSearchControls(const SearchControlsInput& input);

// The count chip: shown while filter rules hid sessions and it starts at
// least 8 pixels after the facet buttons; its caption + 46 wide, ending 8
// pixels left of `anchor`. None when it is hidden.
std::optional<ViewRect> PlaceCountChip(bool filterRuleActive, int captionWidth, int top, int bottom, int anchor,
                                       int facetButtonsRight);

// The pair the count chip shows: sessions hidden by enabled HTTP filter rules.
class FilteredCountState {
public:
    // Takes the pair; false when it equals the stored one (nothing changes).
    bool Set(bool anyFilterRuleEnabled, int hiddenCount);
    bool IsChipShown() const { return active_; }
    int HiddenCount() const { return hiddenCount_; }
    // The chip's caption and tooltip for the stored count.
    std::string Caption() const;
    std::string Tooltip() const;

private:
    bool active_ = false;
    int hiddenCount_ = 0;
};

// What a facet button shows.
struct FacetButtonView {
    bool active = false;
    std::string caption;
    std::string tooltip;
    friend bool operator==(const FacetButtonView&, const FacetButtonView&) = default;
};

// The caption: the facet's value while it is active, else its all-values caption.
FacetButtonView ChooseFacetButtonCaption(const ReportModel* model, const FacetDescriptor& facet);
// The tooltip: the caption while the facet is active or the caption does not
// fit the button, else the facet's own tooltip.
void ChooseFacetButtonTooltip(FacetButtonView& view, const FacetDescriptor& facet, bool captionFits);

struct PopupSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PopupSize&, const PopupSize&) = default;
};

// The size of a facet's popup: chips take the larger of the button's and the
// facet's width and the facet's height; lists also at least 3/4 of the
// popup's own width and 7/10 of its own height.
PopupSize FacetPopupSize(const FacetDescriptor& facet, int buttonWidth, int popupWidth, int popupHeight);

// What the picker of a facet is filled with for its column.
PickerFillRequest MakeFacetFillRequest(const FacetDescriptor& facet, int column);

// Erases the facet's value; false (nothing done) without a model or while the
// facet is not active. The caller then publishes the rules and repopulates.
bool ClearFacetValue(ReportModel* model, const FacetDescriptor& facet);

// What the strip does with a picker's close request.
struct PickerClosedAction {
    bool closePicker = false;  // its own picker (or none open and serial 0): forget the facet, destroy, lay out
    bool repopulate = true;    // always
};

// `openSerial` is the strip's open picker (0: none), `requested` the
// request's serial (0 stands for no picker).
PickerClosedAction DecidePickerClosed(uint64_t openSerial, uint64_t requested);

// The menu of the bar's menu button: the two rule lists and the find window,
// each raised at the grid's owner. The count chip raises the filter list's
// command, and the find button the find window's.
std::vector<PopupMenuItem> FilterStripMenu();

}  // namespace velmora::ui
