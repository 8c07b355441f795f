#pragma once
// The value picker: the popup a facet button of the filter strip opens. In
// list mode it lists the facet's values under a search edit, in chip mode the
// facet's own grouped list as chips under captions. A choice goes into the
// grid's value map, the rules are published to the engine, and the popup asks
// the main window to close it (WM_VALUE_PICKER_CLOSED with its serial); it
// asks the same when it is dismissed (a click outside, or it loses the
// focus) and on Esc. The strip that opened it destroys it on that notice.
//
// A transient popup holding controls, so that the search edit takes typed
// keys under GTK. Its logic lives in grid/core/value_picker.h.
#include <wx/font.h>
#include <wx/popupwin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "grid/core/value_picker.h"
#include "widgets/themed_dialog.h"

class wxScrollEvent;

namespace velmora::ui {

class CEditWithIcon;
class CFilterChipButton;
class CFilterPickerListBox;
class CGrid;
class CThemedScrollBar;
class CThemedStatic;
class VMsgEvent;

class CFilterFieldsDlg : public CThemedDialog<wxPopupTransientWindow> {
public:
    static constexpr int kListId = 1175;
    static constexpr int kEditId = 1200;
    static constexpr int kScrollBarId = 1;
    // The popup's own size before the strip sizes it.
    static constexpr int kDefaultWidth = 300;
    static constexpr int kDefaultHeight = 340;

    // `grid` is the grid whose value map the popup writes (not owned; may be
    // null: the popup then offers nothing and writes nothing).
    explicit CFilterFieldsDlg(CGrid* grid);
    ~CFilterFieldsDlg() override;

    // Creates the window (hidden, the default size) with its edit, list and
    // scroll bar, and takes a new serial.
    bool Create(wxWindow* parent);

    // Takes the request, builds the entries and the list or the chips, shows
    // the popup where it was placed and gives the focus to the edit or the
    // current chip.
    void Fill(const PickerFillRequest& request);

    // Asks the main window to close the popup (nothing without a window).
    void RequestClose();

    uint64_t Serial() const { return serial_; }
    bool IsChipMode() const { return kind_ == FacetValueKind::FixedChips; }
    const std::string& CurrentValue() const { return currentValue_; }
    const std::vector<PickerEntry>& Entries() const { return entries_; }
    CFilterPickerListBox* List() const { return list_; }
    CEditWithIcon* SearchEdit() const { return edit_; }
    CThemedScrollBar* ScrollBar() const { return scrollBar_; }
    int ChipCount() const { return static_cast<int>(chips_.size()); }
    CFilterChipButton* Chip(int index) const;
    // The caption of group `index`; null for a group without one.
    CThemedStatic* GroupCaption(int index) const;
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    const wxFont& GetCaptionFont();

    // Paints the popup's own background and frame over its client area.
    void DrawTo(wxDC& dc) const;

    COLORREF GetBackColor() const override;
    void OnThemeChanged() override;

protected:
    // The loss of activation.
    void OnDismiss() override;

private:
    struct ChipWindow {
        CFilterChipButton* button;
        std::string value;
    };
    struct GroupWindow {
        CThemedStatic* caption;
        std::vector<int> chips;
    };

    void RefillList();
    void BuildChips();
    void UpdateChipChecks();
    void DestroyChips();
    void LayoutControls();
    void SyncScrollBar();
    void ApplyListSelection();
    void OnChipClicked(int index);
    void Publish();

    void OnCharHook(wxKeyEvent& event);
    void OnSearchChanged(wxCommandEvent& event);
    void OnListMessage(VMsgEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnChipButton(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);

    CGrid* grid_;
    uint64_t serial_ = 0;
    int column_ = -1;
    std::string noneFoundText_;
    std::string currentValue_;
    FacetValueKind kind_ = FacetValueKind::ColumnValues;
    int grouped_ = 0;
    std::vector<PickerEntry> givenEntries_;
    std::vector<PickerEntry> entries_;
    CFilterPickerListBox* list_ = nullptr;
    CEditWithIcon* edit_ = nullptr;
    CThemedScrollBar* scrollBar_ = nullptr;
    std::vector<ChipWindow> chips_;
    std::vector<GroupWindow> groups_;
    ChipPlan plan_;  // what the chips and captions were made from
    wxFont captionFont_;
};

}  // namespace velmora::ui
