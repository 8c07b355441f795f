#pragma once
// The single-line search and filter box: a search icon at the left, a cue
// text while empty, and a round clear button at the right while it holds
// text. The box paints its background, frame, icon, cue and clear button
// itself and holds a frameless text entry between its margins (a GTK entry
// cannot be painted over from inside). The entry's text changes reach the
// owner as wxEVT_TEXT with the box's own id.
#include <wx/control.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <string>
#include <string_view>

#include "widgets/core/edit_with_icon_layout.h"
#include "widgets/core/edit_with_icon_state.h"

namespace velmora::ui {

class CEditWithIcon : public wxControl {
public:
    // The PNG icons of each theme.
    static constexpr int kSearchIconLight = 2012;
    static constexpr int kSearchIconDark = 2013;
    static constexpr int kClearIconLight = 2014;
    static constexpr int kClearIconDark = 2015;

    CEditWithIcon() = default;
    // Creates the box with an empty rectangle; the owner moves it into place.
    bool Create(wxWindow* parent, wxWindowID id);

    // The text drawn while the box is empty, focused or not (UTF-8).
    void SetCueText(std::string_view text);
    // The tooltip of the box (UTF-8); an empty text gives none.
    void SetToolTipText(std::string_view text);
    // Takes the colours and icons of the current theme (dark exactly when 2).
    void ApplyTheme();
    // Sets the tooltip again from the tooltip text.
    void UpdateToolTip();

    // The entry's value, selection, read-only and enabled state.
    wxString GetValue() const;
    void SetValue(const wxString& value);    // sends one change notice when the text changes
    void ChangeValue(const wxString& value); // sends none
    void SetSelection(long from, long to);
    void GetSelection(long* from, long* to) const;
    void SetEditable(bool editable);
    bool IsEditable() const;
    void SetFocus() override;
    bool SetFont(const wxFont& font) override;

    // Paints the box's own part (background, frame, icon, cue, clear button).
    void DrawTo(wxDC& dc) const;

    // For tests and owners that measure.
    const wxTextCtrl* GetEntry() const { return entry_; }
    bool IsClearButtonShown() const { return state_.IsClearButtonShown(); }
    bool IsHot() const { return mouseInBox_ || mouseInEntry_; }
    int GetLoadedSearchIcon() const { return loadedSearchIcon_; }
    int GetLoadedClearIcon() const { return loadedClearIcon_; }
    // Times an icon was read from the resources since creation.
    int GetIconLoads() const { return iconLoads_; }
    // The clear button's rectangle in the box's coordinates.
    wxRect GetClearButtonRect() const;
    wxRect GetCueRect() const;

protected:
    wxSize DoGetBestSize() const override;
    void DoEnable(bool enable) override;

private:
    EditDpi Dpi() const;
    wxSize ClientArea() const;     // inside the frame
    wxRect ToBox(const EditRect& rect) const;
    void ReloadIcons();
    void LayoutEntry();
    void Apply(const EditWithIconReaction& reaction);
    void NotifyTextChanged();
    void RepaintDecorations();
    bool InClearButton(const wxPoint& boxPoint) const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnEntryText(wxCommandEvent& event);
    void OnEntryFocus(wxFocusEvent& event);
    void OnEntryHover(wxMouseEvent& event);

    wxTextCtrl* entry_ = nullptr;
    EditWithIconState state_;
    CFilterEditTheme colors_{ThemeId::Light};
    wxImage searchIcon_;
    wxImage clearIcon_;
    int loadedSearchIcon_ = 0;
    int loadedClearIcon_ = 0;
    int iconLoads_ = 0;
    std::string cueText_;
    std::string toolTipText_;
    bool mouseInBox_ = false;
    bool mouseInEntry_ = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CEditWithIcon);
};

}  // namespace velmora::ui
