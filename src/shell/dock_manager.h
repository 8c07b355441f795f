#pragma once
// The docking manager of the main window: wxAUI's manager with the drop hook
// that refuses the docking moves the main window does not allow, the caption
// buttons and sash drags passed to its client, and the placement helpers of
// the tab-group layer.
#include <wx/aui/framemanager.h>

#include <optional>

#include "shell/core/dock_rules.h"

namespace velmora::ui {

// Whoever owns the panes of the manager (the tab-group layer).
class IDockManagerClient {
public:
    virtual ~IDockManagerClient() = default;
    // The pane an AUI pane stands for (for a tab group: its front pane);
    // none for an AUI pane that is not one of ours.
    virtual std::optional<PaneId> PaneOf(const wxAuiPaneInfo& info) const = 0;
    // The user pressed the close (wxAUI_BUTTON_CLOSE) or pin (wxAUI_BUTTON_PIN)
    // button of `pane`'s caption, or closed its floating window.
    virtual void OnCaptionButton(PaneId pane, int button) = 0;
    // A docking move or change the user made.
    virtual void OnUserDockEvent(DockEvent event, PaneId pane) = 0;
};

// The wxAUI direction of a side, and back (none for the centre).
int AuiDirection(DockSide side);
std::optional<DockSide> DockSideOfAuiDirection(int direction);

class CDockManager : public wxAuiManager {
public:
    // The left action pane's dock: outside every other dock of its side, so
    // that it runs along the whole left edge of the frame.
    static constexpr int kLeftPaneLayer = 20;

    CDockManager(wxWindow* managedWindow, IDockManagerClient& client);
    ~CDockManager() override;

    // The drop hook: called with the dragged pane (or a copy of it while the
    // drop hint is worked out) and the place a drop would give it. Refuses,
    // leaving `target` as it is, what IsDockMoveRefused refuses and any drop
    // into the centre; otherwise wxAUI's own checks apply. An accepted drop of
    // a real pane is reported to the client as Docked once wxAUI is done.
    bool ProcessDockResult(wxAuiPaneInfo& target, const wxAuiPaneInfo& newPos) override;
    // The docking move a drop of `target` at `newPos` stands for; none for a
    // drop into the centre and for panes that are not ours.
    std::optional<DockMove> DescribeDrop(const wxAuiPaneInfo& target, const wxAuiPaneInfo& newPos) const;

    // While a quiet scope is open, nothing the manager does is reported: the
    // layer's own operations raise no user events.
    class QuietScope {
    public:
        explicit QuietScope(CDockManager& manager) : manager_(manager) { ++manager_.quiet_; }
        ~QuietScope() { --manager_.quiet_; }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;

    private:
        CDockManager& manager_;
    };
    bool IsQuiet() const { return quiet_ > 0; }

    // Placement of one docked pane among the others (the pane array is changed,
    // nothing is laid out). At the frame's edge: a new outermost row of the
    // side's outermost layer in use (the left action pane's layer aside).
    void PlaceAtEdge(wxAuiPaneInfo& pane, DockSide side);
    // Next to `neighbour`'s place: in its row before or after it, or in a new
    // row on the given side of its row.
    void PlaceBeside(wxAuiPaneInfo& pane, const wxAuiPaneInfo& neighbour, DockSide side);
    // The left action pane's pinned place, with its dock measured again from
    // the pane's size at the next update.
    void PlaceAtLeftPaneDock(wxAuiPaneInfo& pane);
    // The next free position in a dock row.
    int NextDockPosition(int direction, int layer, int row) const;
    // Forgets the size of each side dock that holds panes but has no room for
    // more than their captions while the managed window has room for more, so
    // that the next update measures it from its panes again. True when one
    // was forgotten.
    bool ForgetCrampedDockSizes();

    // wxAUI's own floating frames, reported as Floated when the user tore a
    // pane off.
    wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;

private:
    bool IsManagedPane(const wxAuiPaneInfo& info) const;
    void ReportLater(DockEvent event, PaneId pane);
    // True, with sashPane_ set, when a left click at the event's place makes
    // wxAUI start dragging a sash.
    bool StartsSashDrag(const wxMouseEvent& event);

    void OnManagedWindowSize(wxSizeEvent& event);
    void OnPaneButtonEvent(wxAuiManagerEvent& event);
    void OnPaneCloseEvent(wxAuiManagerEvent& event);
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnMouseLeftUp(wxMouseEvent& event);
    void OnMouseCaptureLostEvent(wxMouseCaptureLostEvent& event);
    void EndSashDrag();

    IDockManagerClient& client_;
    int quiet_ = 0;
    std::optional<PaneId> sashPane_;  // set while the user drags a sash

    wxDECLARE_EVENT_TABLE();
};

}  // namespace velmora::ui
