#pragma once
// The tab-group layer over the docking manager: the IDockHost of the main
// window's docking panes.
//
// Every pane has a holder panel that lives as long as the frame. A pane that
// stands alone is one AUI pane (named by its PaneId) holding its holder; a tab
// group is one AUI pane (named "group" and its first member's PaneId) holding
// a fixed-tab wxAuiNotebook, whose pages are the holders of the group's
// visible members. The group's caption is its front pane's title; its close
// and pin buttons close or auto-hide the front pane; a group with no visible
// member hides.
//
// A pane's content is made in its holder through CPaneBase::CreatePane (the
// registered factory, CEmptyPane by default) once the pane is displayed: shown
// by Show, a restored layout or the user's tab click, visible, and standing
// alone or in front of its group. Changes are applied to the windows when the
// outermost batch ends (each operation outside a batch is its own batch).
//
// Only what the user does raises DockEvents (through ReactToDockEvent on the
// frame): closing or pinning a caption, closing a floating window, tearing a
// pane off, dropping it in a dock, clicking a tab, dragging a sash. The
// layer's own operations raise none.
#include <wx/aui/auibook.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "panes/pane_content.h"
#include "shell/core/dock_host.h"
#include "shell/dock_manager.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

class CTabGroupLayer : public IDockHost, private IDockManagerClient {
public:
    // `frame` is the managed window (holders and groups are its children); it
    // must outlive the layer. `dockingFrame` answers the user's moves.
    CTabGroupLayer(wxWindow* frame, IDockingFrame& dockingFrame);
    ~CTabGroupLayer() override;
    CTabGroupLayer(const CTabGroupLayer&) = delete;
    CTabGroupLayer& operator=(const CTabGroupLayer&) = delete;

    CDockManager& Manager() { return *manager_; }

    // The factory and extra work of a pane's content, used from the next time
    // its window is made. Without one a pane gets a CEmptyPane.
    void RegisterPaneContent(PaneId id, PaneContentFactory factory);

    wxPanel* Holder(PaneId id) const;             // null for a missing pane
    wxWindow* ContentWindow(PaneId id) const;     // null until made, and once lost
    CPaneBase* Content(PaneId id) const;          // null while there is no content window
    wxAuiNotebook* TabGroupOf(PaneId id) const;   // null when the pane stands alone
    // The AUI pane of a pane: its own or its group's (IsOk false when missing).
    wxAuiPaneInfo& AuiPaneOf(PaneId id);
    // The caption a pane shows (its caption bar and its tab), kept through
    // every later docking change; empty gives back the pane's own title.
    void SetPaneTitle(PaneId id, const wxString& title);
    // The caption the pane's caption bar shows now, or its tab when another
    // member of its group is in front; empty for a missing pane.
    wxString PaneTitle(PaneId id) const;

    // The docking colours: the dock art's background, sash and caption
    // colours and the groups' tab art, for Light (0) or Dark (2); any other
    // value changes nothing. Also re-themes the holders and empty panes.
    void ApplyDockTheme(ThemeId theme);

    // Lays the frame out again after a docking change: the frame's client
    // area, the docking manager, and a redraw of the frame with its children.
    void RelayoutAndRedraw();

    // IDockHost.
    void AddPane(const DockPaneSpec& spec) override;
    void SetPaneLimits(PaneId pane, const PaneLimits& limits) override;
    void AttachAsTab(PaneId pane, PaneId target) override;
    void DockAtEdge(PaneId pane, DockSide side) override;
    void DockBeside(PaneId pane, PaneId neighbour, DockSide side) override;
    void Show(PaneId pane) override;
    void BringToFront(PaneId pane) override;
    void Close(PaneId pane) override;
    void AutoHide(PaneId pane) override;
    bool HasPane(PaneId pane) const override { return state_.Contains(pane); }
    bool IsClosed(PaneId pane) const override { return state_.IsClosed(pane); }
    bool IsAutoHidden(PaneId pane) const override { return state_.IsAutoHidden(pane); }
    std::vector<PaneId> PanesInOrder() const override;
    DockLayout CaptureLayout() const override;
    bool RestoreLayout(const DockLayout& layout) override;
    void BeginChanges() override;
    void EndChanges() override;

    const DockLayerState& State() const { return state_; }

private:
    struct Slot {
        const DockPaneSpec* spec = nullptr;
        wxPanel* holder = nullptr;
        wxAuiNotebook* group = nullptr;  // the notebook of its tab group; null when alone
        bool everShown = false;
        wxString title;  // set by the window; empty: the table's
        std::optional<PaneLimits> limits;
        std::unique_ptr<CPaneBase> ownedContent;  // a pane object that is not its own window
        CPaneBase* content = nullptr;             // valid while contentWindow lives
        wxWeakRef<wxWindow> contentWindow;
        PaneId Id() const { return spec->id; }
    };

    // IDockManagerClient.
    std::optional<PaneId> PaneOf(const wxAuiPaneInfo& info) const override;
    void OnCaptionButton(PaneId pane, int button) override;
    void OnUserDockEvent(DockEvent event, PaneId pane) override;

    Slot* Find(PaneId id) const;
    Slot* SlotOfHolder(const wxWindow* window) const;
    static wxString CaptionOf(const Slot& slot);
    static wxString TabCaptionOf(const Slot& slot);
    wxWindow* AuiWindowOf(const Slot& slot) const {
        return slot.group ? static_cast<wxWindow*>(slot.group) : slot.holder;
    }
    bool IsDisplayed(const Slot& slot) const;

    wxAuiPaneInfo OwnPaneInfo(const Slot& slot) const;
    void ApplyPaneOptions(wxAuiPaneInfo& info, const Slot& slot) const;
    void ApplyGroupOptions(wxAuiPaneInfo& info, const DockTabGroup& group) const;
    void AddOwnPane(Slot& slot, const wxAuiPaneInfo* place);
    void DetachOwnPane(Slot& slot);
    wxAuiNotebook* CreateGroupWindow(const wxAuiPaneInfo& place);
    void RemoveFromGroupWindow(Slot& slot);
    void DropGroupWindowIfEmpty(wxAuiNotebook* notebook);
    void RenameGroups();
    // The pane leaves its group, if any, and gets an AUI pane of its own.
    void StandAlone(Slot& slot);
    void ThemeTabs(wxAuiNotebook* notebook) const;

    void Sync();
    void SyncGroup(const DockTabGroup& group);
    void EnsureContent(Slot& slot);
    void OnTabChanged(wxAuiNotebookEvent& event);

    wxWindow* frame_;
    IDockingFrame& dockingFrame_;
    std::unique_ptr<CDockManager> manager_;
    DockLayerState state_;
    std::vector<std::unique_ptr<Slot>> slots_;  // in the order the panes were added
    std::vector<wxAuiNotebook*> groupWindows_;
    std::map<PaneId, PaneContentFactory> factories_;
    std::optional<ThemeId> theme_;
    int depth_ = 0;
    std::optional<CDockManager::QuietScope> quiet_;  // open while a batch is
    bool pinLeftDock_ = false;
    bool syncing_ = false;  // the outermost EndChanges is bringing the windows in line
    bool resync_ = false;   // the state changed meanwhile
};

}  // namespace velmora::ui
