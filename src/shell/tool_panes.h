#pragma once
// The main window's eighteen tool and rule pane hosts. Each host object, with
// its dialog object, is made with the main window and has no window; the
// first display of its pane hands the object to the docking layer, which
// makes its window and gives it to wx, so from then on wx deletes it with its
// holder. Hosts never shown are deleted with this object. Should a host's
// window be lost, the next display of its pane makes a new host.
#include <type_traits>  // before wx/weakref.h, which needs it and does not include it

#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "panes/core/pane_ids.h"
#include "panes/pane_content.h"
#include "panes/tool_pane_host.h"
#include "shell/structure_dlg.h"
#include "tools/tool_pane_dialogs.h"

namespace velmora::ui {

class CTabGroupLayer;

// One pane's host, whichever dialog it holds.
class ToolPaneSlotBase {
public:
    ToolPaneSlotBase(PaneId id, std::function<std::unique_ptr<CToolPaneHost>()> makeHost);
    PaneId Id() const { return id_; }
    // The host: the object not yet shown, or the one wx now owns; null only
    // while a lost host has not been made again.
    CToolPaneHost* Get() const { return unshown_ ? unshown_.get() : shown_.get(); }
    // The pane's content for the layer: the host kept so far, or a new one
    // when the last one's window was lost; null while the host handed over
    // before still lives.
    std::unique_ptr<CPaneBase> HandOver();

private:
    PaneId id_;
    std::function<std::unique_ptr<CToolPaneHost>()> makeHost_;
    std::unique_ptr<CToolPaneHost> unshown_;
    wxWeakRef<CToolPaneHost> shown_;
};

template <class Dlg>
class ToolPaneSlot : public ToolPaneSlotBase {
public:
    using Host = CPaneToolsBase<Dlg>;
    // The host's dialog is built with `dialogArgs` (the main window and the
    // application, for the program's own dialogs).
    template <class... Args>
    explicit ToolPaneSlot(PaneId id, Args... dialogArgs)
        : ToolPaneSlotBase(id, [=] { return std::make_unique<Host>(dialogArgs...); }) {}
    Host* Get() const { return static_cast<Host*>(ToolPaneSlotBase::Get()); }
};

// What else happens once a pane's content window is in its pane.
using PaneAttachStep = std::function<void(PaneId, CPaneBase&)>;

// The layer makes the slot's host the pane's content; once its window is in
// the pane, the dialog's OnThemeChanged runs, then `attached` (may be empty).
// The slot must outlive the layer.
void RegisterToolPane(CTabGroupLayer& layer, ToolPaneSlotBase& slot, PaneAttachStep attached = {});

class ToolPanes {
public:
    // Every dialog is made with the main window and the application; the
    // charts also with `lookup`, which finds a session by its id; the
    // highlighting rule editor's regex tester reads the session `selected` gives.
    ToolPanes(wxWindow* mainWindow, IPaneApplication& application, TransactionLookup lookup,
              SelectedTransactionLookup selected = {});
    ToolPanes(const ToolPanes&) = delete;
    ToolPanes& operator=(const ToolPanes&) = delete;

    // Every pane's content factory, for the panes' next displays.
    void Register(CTabGroupLayer& layer, PaneAttachStep attached = {});

    // The host of the pane whose dialog class is Dlg, and its dialog; null
    // only while a lost host has not been made again.
    template <class Dlg>
    CPaneToolsBase<Dlg>* Host() const {
        return std::get<ToolPaneSlot<Dlg>>(slots_).Get();
    }
    template <class Dlg>
    Dlg* Dialog() const {
        CPaneToolsBase<Dlg>* host = Host<Dlg>();
        return host ? host->Dialog() : nullptr;
    }

    // Every host in PaneId order (null for a lost one), with its PaneId.
    std::vector<std::pair<PaneId, CToolPaneHost*>> Hosts() const;

private:
    std::tuple<ToolPaneSlot<CStructureDlg>, ToolPaneSlot<CChartTimelineDlg>, ToolPaneSlot<CChartSizesDlg>,
               ToolPaneSlot<CChartDurationsDlg>, ToolPaneSlot<CChartTypesDlg>, ToolPaneSlot<CChartDomainsDlg>,
               ToolPaneSlot<CHighlightingDlg>, ToolPaneSlot<CHighlightingRuleDlg>, ToolPaneSlot<CHttpFilterDlg>,
               ToolPaneSlot<CHttpFilterRuleDlg>, ToolPaneSlot<CHttpSubmitterDlg>, ToolPaneSlot<CURLConvertDlg>,
               ToolPaneSlot<CAutoResponderDlg>, ToolPaneSlot<CAutoResponderRuleDlg>, ToolPaneSlot<CHttpModifierDlg>,
               ToolPaneSlot<CHttpModifierRuleDlg>, ToolPaneSlot<CTcpRedirectorDlg>,
               ToolPaneSlot<CTcpRedirectorRuleDlg>>
        slots_;
};

}  // namespace velmora::ui
