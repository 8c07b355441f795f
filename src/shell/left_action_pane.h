#pragma once
// The narrow bar at the left edge of the main window (pane LeftActionPane):
// thirteen icon buttons in three groups with two dividers and a bottom pair.
// A command button sends its command to the main window; a popup button
// drops a menu of commands at its top-right corner and sends the one chosen.
// The layout, the tables and the texts are shell/core/left_action_pane.h's.
#include <wx/window.h>
#include <wx/weakref.h>  // after the window header, which it needs

#include <array>
#include <functional>

#include "panes/pane_base.h"
#include "shell/core/left_action_pane.h"

namespace velmora::ui {

class CSvgIconButton;

// One horizontal line on the bar's background between two groups.
class CLeftPaneGroupDivider : public wxWindow {
public:
    explicit CLeftPaneGroupDivider(wxWindow* parent);

private:
    void OnPaint(wxPaintEvent& event);
};

class CLeftActionPane : public wxWindow, private ILeftPaneControls {
public:
    // Runs a main-window command at once.
    using CommandSender = std::function<void(int command)>;
    // Makes the button of a control id in the bar; null when it cannot.
    using ButtonFactory = std::function<CSvgIconButton*(wxWindow* parent, int controlId)>;

    // Whether a command of the popups is enabled now; empty: all are.
    using CommandEnabled = std::function<bool(int command)>;

    explicit CLeftActionPane(CommandSender send, ButtonFactory makeButton = {}, CommandEnabled isEnabled = {});

    // Makes the window with its buttons and dividers and lays them out;
    // false when any of them could not be made (the window then exists
    // and is left for the caller to destroy).
    bool Create(wxWindow* parent, wxWindowID id, const wxString& name);

    // The button of a table row; row 0's for an index outside 1 to 12.
    CSvgIconButton* ButtonForIndex(int index) const;
    CLeftPaneGroupDivider* Divider(int which) const { return dividers_[which]; }
    // The height the bar needs for all its buttons.
    int GetMinimumHeight() const;
    // Renders every button's icons for the current theme again and repaints
    // the bar, the dividers and the buttons.
    void RenderForTheme();

private:
    // ILeftPaneControls.
    bool AllExist() const override;
    PaneRect RectOf(int slot) const override;
    void Move(int slot, const PaneRect& rect) override;
    wxWindow* SlotWindow(int slot) const;

    void LayOut();
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnButton(wxCommandEvent& event);
    void DropPopup(const LeftPaneButton& row, CSvgIconButton& button);

    CommandSender send_;
    ButtonFactory makeButton_;
    CommandEnabled isEnabled_;
    std::array<CSvgIconButton*, kLeftPaneButtonCount> buttons_{};
    std::array<CLeftPaneGroupDivider*, 2> dividers_{};
};

// The docking layer's content of pane LeftActionPane: makes the bar in the
// pane's holder. The bar takes no rows.
class CLeftActionPaneContent : public CPaneBase {
public:
    CLeftActionPaneContent(CLeftActionPane::CommandSender send, CLeftActionPane::ButtonFactory makeButton,
                           CLeftActionPane::CommandEnabled isEnabled = {});

    bool CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) override;
    void DestroyPane() override;
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override {}
    void ShowRecord(const GridRowEntry* row, bool outbound) override {}

    CLeftActionPane* Window() const { return window_.get(); }

private:
    CLeftActionPane::CommandSender send_;
    CLeftActionPane::ButtonFactory makeButton_;
    CLeftActionPane::CommandEnabled isEnabled_;
    wxWeakRef<CLeftActionPane> window_;  // the holder destroys it with itself
};

}  // namespace velmora::ui
