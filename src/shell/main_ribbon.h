#pragma once
// The main window's ribbon: the bar with the pages of the ribbon table
// (shell/core/ribbon_layout.h), the capture toggle and the clear button beside
// its tabs, and the command images they draw (shell/core/ribbon_images.h).
// Every button raises its command id as a wxEVT_MENU at the main window, from
// the event loop.
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "shell/core/ribbon_images.h"
#include "widgets/core/theme.h"

class wxMenu;
class wxObject;
class wxPanel;

namespace velmora::ui {

class CThemedButton;

// The ribbon bar whose right click shows nothing: context-menu events and its
// tab right-click events end here.
class CNoContextRibbonBar : public wxRibbonBar {
public:
    CNoContextRibbonBar(wxWindow* parent, wxWindowID id);
};

// A ribbon button bar that remembers the enable state and the large icon it
// was given for each button (the toolkit keeps both out of reach).
class CRibbonButtonBar : public wxRibbonButtonBar {
public:
    explicit CRibbonButtonBar(wxWindow* parent) : wxRibbonButtonBar(parent) {}
    void EnableButton(int id, bool enable = true) override;
    void ToggleButton(int id, bool checked) override;
    void SetButtonIcon(int id, const wxBitmap& bitmap, const wxBitmap& small = wxNullBitmap,
                       const wxBitmap& disabled = wxNullBitmap, const wxBitmap& smallDisabled = wxNullBitmap) override;
    bool IsButtonEnabled(int id) const;
    // The state last given to a check button; false before any.
    bool IsButtonChecked(int id) const;
    const wxBitmap& ButtonIcon(int id) const;

private:
    std::map<int, bool> enabled_;
    std::map<int, bool> checked_;
    std::map<int, wxBitmap> icons_;
};

// The enable state the main window gives a command; none when it says
// nothing of it (the button or item keeps its state).
using CommandEnabledQuery = std::function<std::optional<bool>(int command)>;
// Whether the main window shows a command checked; none when it says nothing.
using CommandCheckedQuery = std::function<std::optional<bool>(int command)>;

class CMainRibbon {
public:
    // `place` holds the ribbon; commands go to `commandTarget`.
    CMainRibbon(wxWindow* place, wxWindow* commandTarget);

    // Where the buttons and menu items take their enable states from.
    void SetCommandStates(CommandEnabledQuery query) { commandStates_ = std::move(query); }
    // Where the check buttons take their checks from.
    void SetCommandChecks(CommandCheckedQuery query) { commandChecks_ = std::move(query); }
    // Gives every button, on every page, and the two buttons beside the tabs
    // the state the window gives its command now, and every check button its
    // check; a button is redrawn only when its state changes. The window
    // calls this once per idle pass.
    void ShowCommandStates();

    // Builds the bar, its pages and the two buttons beside the tabs from the
    // images loaded last.
    bool CreateRibbon();
    // Fills the images for `theme` and gives them to every button.
    void LoadRibbonImages(ThemeId theme);
    // The capture toggle: icon 302 and the start caption while stopped, 303
    // and the stop caption while capture runs.
    void ShowCaptureState(bool stopped);

    CNoContextRibbonBar* Bar() const { return m_ribbonBar; }
    CThemedButton* CaptureToggle() const { return m_captureToggle; }
    CThemedButton* ClearButton() const { return clearButton_; }
    wxPanel* TabRowPanel() const { return tabRow_; }
    const CommandImageList& Images() const { return images_; }
    int CaptureIconId() const { return captureIconId_; }
    // The button bar holding `command`; null when it is not on a page.
    CRibbonButtonBar* ButtonBarOf(int command) const;
    // The drop-down menu of the button with `command` (ribbon_layout.h), its
    // items enabled as the main window answers for their commands; null for a
    // plain button. Menu ids stop at 32767: the items carry ids from
    // kFirstMenuItemId in the menu's order, not their commands.
    std::unique_ptr<wxMenu> MakeMenu(int command) const;
    // The command of the menu item `itemId` of the menu of `command`; nothing
    // for an id that is no item of it (the menu dismissed).
    std::optional<int> MenuItemCommand(int command, int itemId) const;
    // Raises the command of the menu item `itemId` chosen from the menu of
    // `command`; nothing for an id that is no item of it (the menu dismissed).
    void RaiseMenuItem(int command, int itemId);
    static constexpr int kFirstMenuItemId = 1;
    int ImageLoads() const { return imageLoads_; }

private:
    void RaiseCommand(int id);
    bool IsCheckButton(int command) const;
    // Drops the menu of a button below it through the popup-menu seam (so
    // tests and unattended runs answer it); the chosen item's command is raised.
    void DropMenu(wxRibbonButtonBar* bar, int command);
    // The enable state the main window gives `command`; none when it says nothing.
    std::optional<bool> CommandEnabled(int command) const;
    void ApplyImages();
    void PlaceTabRow();
    // The image of `id` at `size` as a bitmap, or its disabled copy.
    wxBitmap Icon(int id, int size, bool disabled) const;

    wxWindow* place_;
    wxWindow* commandTarget_;
    CommandEnabledQuery commandStates_;
    CommandCheckedQuery commandChecks_;
    CommandImageList images_;
    CNoContextRibbonBar* m_ribbonBar = nullptr;
    wxPanel* tabRow_ = nullptr;
    CThemedButton* m_captureToggle = nullptr;
    CThemedButton* clearButton_ = nullptr;
    std::map<int, CRibbonButtonBar*> buttonBars_;
    std::set<int> checkButtons_;
    int captureIconId_ = kCaptureStopImageId;
    int imageLoads_ = 0;
};

}  // namespace velmora::ui
