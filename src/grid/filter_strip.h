#pragma once
// The filter bar above each sessions grid and the strip that hosts it in the
// report's top band. The bar shows the Application, Domain and Type facets
// from the left, the word-filter edit at the right edge, the advanced-find
// button left of it and, while enabled HTTP filter rules hid sessions, the
// count chip left of that; a menu button follows the facets. Facet state lives
// only in the grid's value map; every change of it is published to the engine.
// The strip paints the report's band colour around the bar (5 pixels) and
// destroys a facet's value picker when the picker's close request comes.
// The placement rules and decisions live in grid/core/filter_strip.h.
#include <wx/panel.h>
#include <wx/window.h>

#include <array>
#include <cstdint>

#include "grid/core/filter_strip.h"
#include "widgets/themed_dialog.h"

namespace velmora::ui {

class CEditWithIcon;
class CFilterFieldsDlg;
class CFilterStripButton;
class CGrid;
class VMsgEvent;

class CFiltersDlg : public CThemedDialog<wxPanel> {
public:
    static constexpr int kMenuButtonId = 1175;
    static constexpr int kFindButtonId = 1019;
    // The count chip's command id; wx window ids stay below 32767.
    static constexpr int kCountChipId = 1021;
    static constexpr int kEditId = 1079;
    static constexpr int kMenuIconId = 191;
    static constexpr int kEditWidth = 220;

    // `grid` is the report the bar filters (not owned; null: facets do nothing).
    explicit CFiltersDlg(CGrid* grid);
    ~CFiltersDlg() override;

    // Creates the bar and its controls in `parent`, brings the buttons in
    // line with the value map and lays them out.
    bool Create(wxWindow* parent);

    // Gives the bar and its controls `font` (the buttons' heights follow it).
    void ApplyFont(const wxFont& font);
    // The height the bar needs for its buttons.
    int GetPreferredHeight() const;

    void UpdateLayout();
    void PlaceSearchControls();
    void SetFilteredCount(bool anyFilterRuleEnabled, int hiddenCount);
    void OpenFacetPicker(int controlId);
    void ClearFacet(const FacetDescriptor& facet);
    // A picker's close request: the own picker is closed and the facet
    // forgotten; true when it was the own one (serial 0 with none open counts).
    bool ClosePickerFor(uint64_t serial);

    int OpenFacetId() const { return openFacetId_; }
    CFilterFieldsDlg* Picker() const { return picker_; }
    CFilterStripButton* FacetButton(int index) const { return facetButtons_[index]; }
    CFilterStripButton* MenuButton() const { return menuButton_; }
    CFilterStripButton* FindButton() const { return findButton_; }
    CFilterStripButton* CountChip() const { return countChip_; }
    CEditWithIcon* SearchEdit() const { return edit_; }

    COLORREF GetTextColor() const override;
    COLORREF GetBackColor() const override;
    void OnThemeChanged() override;

private:
    void RefreshFacetButton(const FacetDescriptor& facet, CFilterStripButton* button);
    // ValidateFacetValue for every facet; publishes and repopulates when one changed the map.
    void ValidateFacets();
    void PublishAndRepopulate();
    void PlaceCountChip(int top, int bottom, int anchor);
    std::array<FacetButtonSlot, 3> FacetSlots() const;
    void DestroyPicker();

    void OnButton(wxCommandEvent& event);
    void OnFacetPress(wxMouseEvent& event);
    void OnChildNotify(VMsgEvent& event);
    void OnSearchChanged(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMenuButton();

    CGrid* grid_;
    std::array<CFilterStripButton*, 3> facetButtons_{};
    CFilterStripButton* menuButton_ = nullptr;
    CFilterStripButton* findButton_ = nullptr;
    CFilterStripButton* countChip_ = nullptr;
    CEditWithIcon* edit_ = nullptr;
    FilteredCountState count_;
    int openFacetId_ = 0;
    CFilterFieldsDlg* picker_ = nullptr;
    // A press on the facet button whose picker was open: its click only closes the picker.
    int pressClosesFacet_ = 0;
};

class CGridQuickFilter : public wxWindow {
public:
    static constexpr int kBarMargin = 5;

    CGridQuickFilter() = default;
    // Creates the strip in `report` and its bar; the grid then lays it out
    // through OnPickerClosed(0).
    bool Create(CGrid* report);

    CFiltersDlg* Bar() const { return bar_; }
    // The height of the band the strip needs.
    int GetPreferredHeight() const;
    // Takes the report's text font for the strip and the bar.
    void AttachPaintManager();
    // A picker's close request: the bar whose picker it was closes it; the
    // grid is repopulated in every case.
    void OnPickerClosed(uint64_t serial);

    void DrawTo(wxDC& dc) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    CGrid* grid_ = nullptr;
    CFiltersDlg* bar_ = nullptr;
};

}  // namespace velmora::ui
