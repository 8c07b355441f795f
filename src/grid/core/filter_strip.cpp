/*
 * Places the filter strip's parts and derives its state. Facet buttons run left to right. The
 * search edit and find button are right-aligned but pushed past the buttons' right edge. The
 * hidden-count chip fits between the buttons and the leftmost search control. The rest gives the
 * facet buttons their caption, tooltip, popup size and picker fill request, clears a facet,
 * decides what a closed picker does, and lists the strip's context menu.
 */
#include "grid/core/filter_strip.h"

#include <algorithm>

#include "grid/core/grid_commands.h"
#include "grid/core/report_model.h"

namespace velmora::ui {

std::optional<std::vector<ViewRect>> PlaceFacetButtons(std::span<const FacetButtonSlot> buttons) {
    // No placement when no button has a window. Otherwise every windowed button takes the first
    // windowed button's y and height.
    const auto first = std::find_if(buttons.begin(), buttons.end(), [](const FacetButtonSlot& b) { return b.hasWindow; });
    if (first == buttons.end()) return std::nullopt;
    std::vector<ViewRect> placed;
    placed.reserve(buttons.size());
    int x = 0;
    for (const FacetButtonSlot& button : buttons) {
        // A windowless button keeps its rectangle and takes no room in the row.
        if (!button.hasWindow) {
            placed.push_back(button.rect);
            continue;
        }
        placed.push_back({x, first->rect.y, button.neededWidth, first->rect.height});
        // Example: widths 100 and 80 give x 0 to 100, then the next starts at 100 +
        // kFacetButtonGap.
        x = placed.back().Right() + kFacetButtonGap;
    }
    return placed;
}

// Zero when no button has a window.
int GetFacetButtonsRight(std::span<const FacetButtonSlot> buttons) {
    int right = 0;
    for (const FacetButtonSlot& button : buttons)
        if (button.hasWindow) right = std::max(right, button.rect.Right());
    return right;
}

SearchControlsPlacement PlaceSearchControls(const SearchControlsInput& input) {
    const int marginLeft = input.client.x + 2;
    const int marginRight = input.client.Right() - 2;
    const int width = input.edit.width;
    const int findWidth = std::max(input.findNeededWidth, kFindButtonMinWidth);
    // The edit is right-aligned 2 pixels inside the client and never left of x 0.
    int editLeft = std::max(marginRight - width, 0);
    int findLeft = 0;
    const auto placeFind = [&] {
        if (!input.findShown) return;
        // The find button sits left of the edit, but not left of the margin. When clamped to the
        // margin, the edit is pushed right to keep the gap.
        findLeft = std::max(editLeft - findWidth - kSearchControlsGap, marginLeft);
        if (editLeft < findLeft + findWidth + kSearchControlsGap) editLeft = findLeft + findWidth + kSearchControlsGap;
    };
    placeFind();
    // An edit that would come within the gap of the facet buttons moves past them, and the find
    // button is placed again against the new edit position.
    if (input.facetButtonsRight > 0 && editLeft < input.facetButtonsRight + kSearchControlsGap) {
        editLeft = input.facetButtonsRight + kSearchControlsGap;
        placeFind();
    }
    SearchControlsPlacement placement;
    placement.edit = {editLeft, input.edit.y, width, input.edit.height};
    if (input.findShown) placement.find = {findLeft, input.edit.y, findWidth, input.edit.height};
    // The count chip anchors to whichever search control is leftmost.
    placement.chipAnchor = input.findShown ? findLeft : editLeft;
    return placement;
}

std::optional<ViewRect> PlaceCountChip(bool filterRuleActive, int captionWidth, int top, int bottom, int anchor,
                                       int facetButtonsRight) {
    if (!filterRuleActive) return std::nullopt;
    // Example: anchor 500 and caption 30 give left 416 and width 76, ending at 492, 8 pixels
    // before the anchor. The chip is dropped when it would come within the gap of the buttons.
    const int left = anchor - captionWidth - 54;
    if (left < facetButtonsRight + kSearchControlsGap) return std::nullopt;
    return ViewRect{left, top, captionWidth + 46, bottom - top};
}

bool FilteredCountState::Set(bool anyFilterRuleEnabled, int hiddenCount) {
    const bool active = anyFilterRuleEnabled && hiddenCount > 0;
    // True only when the active flag or the count changed. The count is stored even when the state
    // is inactive.
    if (active == active_ && hiddenCount == hiddenCount_) return false;
    active_ = active;
    hiddenCount_ = hiddenCount;
    return true;
}

std::string FilteredCountState::Caption() const { return std::to_string(hiddenCount_); }

std::string FilteredCountState::Tooltip() const {
    return std::to_string(hiddenCount_) + " requests were hidden by your HTTP filter rules";
}

FacetButtonView ChooseFacetButtonCaption(const ReportModel* model, const FacetDescriptor& facet) {
    FacetButtonView view;
    view.active = IsFacetActive(model, facet);
    // An inactive facet shows its all-values caption.
    view.caption = view.active ? GetFacetCaption(model, facet) : std::string(facet.allValuesCaption);
    return view;
}

void ChooseFacetButtonTooltip(FacetButtonView& view, const FacetDescriptor& facet, bool captionFits) {
    // The caption itself is the tooltip when the facet is active or the caption is cut; otherwise
    // the facet's own tooltip is used.
    view.tooltip = view.active || !captionFits ? view.caption : std::string(facet.tooltip);
}

PopupSize FacetPopupSize(const FacetDescriptor& facet, int buttonWidth, int popupWidth, int popupHeight) {
    // Chips get the descriptor's fixed height. Lists grow with the popup: with width 800, height
    // 600, button 140 and minima 140 and 120, the size is 600 x 420.
    if (facet.kind == FacetValueKind::FixedChips)
        return {std::max(buttonWidth, facet.popupMinWidth), facet.popupHeight};
    return {std::max({buttonWidth, facet.popupMinWidth, popupWidth * 3 / 4}),
            std::max(facet.popupHeight, popupHeight * 7 / 10)};
}

PickerFillRequest MakeFacetFillRequest(const FacetDescriptor& facet, int column) {
    PickerFillRequest request;
    request.column = column;
    request.searchCue = facet.searchCue;
    request.noneFoundText = facet.noneFoundText;
    switch (facet.kind) {
    // Column facets get no entries here.
    case FacetValueKind::ColumnValues: break;
    case FacetValueKind::FixedChips:
        request.kind = FacetValueKind::FixedChips;
        // Chips are always grouped, whatever the descriptor's flag says.
        request.grouped = 1;
        request.entries = GetFacetValues(facet);
        break;
    default:
        request.kind = FacetValueKind::FixedList;
        request.grouped = facet.grouped ? 1 : 0;
        request.entries = GetFacetValues(facet);
        break;
    }
    return request;
}

bool ClearFacetValue(ReportModel* model, const FacetDescriptor& facet) {
    // Erasing the value-map entry is the whole clear. False when there is nothing to clear, so the
    // caller can skip work.
    if (model == nullptr || !IsFacetActive(model, facet)) return false;
    const int column = model->FindColumnByCaption(facet.filterColumn);
    model->ColumnValueFilters.erase(column);
    return true;
}

PickerClosedAction DecidePickerClosed(uint64_t openSerial, uint64_t requested) {
    // The picker is closed only when the serial matches the open one. A repopulate is always asked
    // for.
    return {.closePicker = openSerial == requested, .repopulate = true};
}

std::vector<PopupMenuItem> FilterStripMenu() {
    return {PopupMenuItem::Command(cmd::ShowFilterList, "HTTP Filter Rules"),
            PopupMenuItem::Command(cmd::ShowHighlightingList, "Highlighting Rules"), PopupMenuItem::Separator(),
            PopupMenuItem::Command(cmd::Find, "Find in Sessions")};
}

}  // namespace velmora::ui
