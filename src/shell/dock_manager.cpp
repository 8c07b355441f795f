#include "shell/dock_manager.h"

#include <wx/aui/dockart.h>
#include <wx/aui/floatpane.h>

#include <algorithm>

#include "widgets/idle_events.h"

namespace velmora::ui {

wxBEGIN_EVENT_TABLE(CDockManager, wxAuiManager)
    EVT_SIZE(CDockManager::OnManagedWindowSize)
    EVT_AUI_PANE_BUTTON(CDockManager::OnPaneButtonEvent)
    EVT_AUI_PANE_CLOSE(CDockManager::OnPaneCloseEvent)
    EVT_LEFT_DOWN(CDockManager::OnMouseLeftDown)
    EVT_LEFT_UP(CDockManager::OnMouseLeftUp)
    EVT_MOUSE_CAPTURE_LOST(CDockManager::OnMouseCaptureLostEvent)
wxEND_EVENT_TABLE()

int AuiDirection(DockSide side) {
    switch (side) {
        case DockSide::Left:
            return wxAUI_DOCK_LEFT;
        case DockSide::Right:
            return wxAUI_DOCK_RIGHT;
        case DockSide::Top:
            return wxAUI_DOCK_TOP;
        case DockSide::Bottom:
            return wxAUI_DOCK_BOTTOM;
    }
    return wxAUI_DOCK_RIGHT;
}

std::optional<DockSide> DockSideOfAuiDirection(int direction) {
    switch (direction) {
        case wxAUI_DOCK_LEFT:
            return DockSide::Left;
        case wxAUI_DOCK_RIGHT:
            return DockSide::Right;
        case wxAUI_DOCK_TOP:
            return DockSide::Top;
        case wxAUI_DOCK_BOTTOM:
            return DockSide::Bottom;
        default:
            return std::nullopt;
    }
}

namespace {

bool IsHorizontalDirection(int direction) {
    return direction == wxAUI_DOCK_TOP || direction == wxAUI_DOCK_BOTTOM;
}

// Makes room for a new row `row` at (direction, layer): every other docked
// pane from that row outwards moves one row further in.
void InsertDockRow(wxAuiPaneInfoArray& panes, const wxAuiPaneInfo& except, int direction, int layer,
                   int row) {
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        wxAuiPaneInfo& p = panes.Item(i);
        if (&p != &except && !p.IsFloating() && p.dock_direction == direction && p.dock_layer == layer &&
            p.dock_row >= row)
            ++p.dock_row;
    }
}

// Makes room for position `pos` in a row.
void InsertDockPosition(wxAuiPaneInfoArray& panes, const wxAuiPaneInfo& except, int direction, int layer,
                        int row, int pos) {
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        wxAuiPaneInfo& p = panes.Item(i);
        if (&p != &except && !p.IsFloating() && p.dock_direction == direction && p.dock_layer == layer &&
            p.dock_row == row && p.dock_pos >= pos)
            ++p.dock_pos;
    }
}

}  // namespace

CDockManager::CDockManager(wxWindow* managedWindow, IDockManagerClient& client)
    : wxAuiManager(managedWindow, wxAUI_MGR_DEFAULT), client_(client) {}

CDockManager::~CDockManager() = default;

bool CDockManager::IsManagedPane(const wxAuiPaneInfo& info) const {
    for (size_t i = 0; i < m_panes.GetCount(); ++i)
        if (&m_panes.Item(i) == &info) return true;
    return false;
}

std::optional<DockMove> CDockManager::DescribeDrop(const wxAuiPaneInfo& target,
                                                   const wxAuiPaneInfo& newPos) const {
    std::optional<PaneId> pane = client_.PaneOf(target);
    if (!pane) return std::nullopt;
    if (newPos.IsFloating()) return DockMove{DockAction::Float, *pane};
    std::optional<DockSide> side = DockSideOfAuiDirection(newPos.dock_direction);
    if (!side) return std::nullopt;
    // A drop lands in a dock that is there (beside the panes it holds) or
    // opens a new one: at the frame's edge or next to the centre.
    for (size_t i = 0; i < m_docks.GetCount(); ++i) {
        const wxAuiDockInfo& dock = m_docks.Item(i);
        if (dock.dock_direction != newPos.dock_direction || dock.dock_layer != newPos.dock_layer ||
            dock.dock_row != newPos.dock_row)
            continue;
        bool holdsLeftPane = false;
        bool holdsOthers = false;
        for (size_t j = 0; j < dock.panes.GetCount(); ++j) {
            const wxAuiPaneInfo* member = dock.panes.Item(j);
            if (member->window == target.window) continue;
            holdsOthers = true;
            if (client_.PaneOf(*member) == PaneId::LeftActionPane) holdsLeftPane = true;
        }
        if (holdsOthers) return DockMove{DockAction::DockBeside, *pane, *side, holdsLeftPane};
    }
    return DockMove{DockAction::DockAtEdge, *pane, *side};
}

bool CDockManager::ProcessDockResult(wxAuiPaneInfo& target, const wxAuiPaneInfo& newPos) {
    std::optional<DockMove> move = DescribeDrop(target, newPos);
    if (client_.PaneOf(target)) {
        if (!move || IsDockMoveRefused(*move)) return false;
    }
    const bool real = IsManagedPane(target);
    if (!wxAuiManager::ProcessDockResult(target, newPos)) return false;
    if (real && move) ReportLater(newPos.IsFloating() ? DockEvent::Floated : DockEvent::Docked, move->pane);
    return true;
}

wxAuiFloatingFrame* CDockManager::CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) {
    if (std::optional<PaneId> id = client_.PaneOf(pane)) ReportLater(DockEvent::Floated, *id);
    wxAuiFloatingFrame* frame = wxAuiManager::CreateFloatingFrame(parent, pane);
    // Its idle handler ends a move of the frame once the button is up.
    if (frame != nullptr) AskForIdleEvents(*frame);
    return frame;
}

void CDockManager::ReportLater(DockEvent event, PaneId pane) {
    if (IsQuiet()) return;
    // wxAUI is still in the middle of the move; the client hears of it after.
    CallAfter([this, event, pane] { client_.OnUserDockEvent(event, pane); });
}

int CDockManager::NextDockPosition(int direction, int layer, int row) const {
    int next = 0;
    for (size_t i = 0; i < m_panes.GetCount(); ++i) {
        const wxAuiPaneInfo& p = m_panes.Item(i);
        if (!p.IsFloating() && p.dock_direction == direction && p.dock_layer == layer && p.dock_row == row)
            next = std::max(next, p.dock_pos + 1);
    }
    return next;
}

void CDockManager::PlaceAtEdge(wxAuiPaneInfo& pane, DockSide side) {
    const int direction = AuiDirection(side);
    int layer = 0;
    for (size_t i = 0; i < m_panes.GetCount(); ++i) {
        const wxAuiPaneInfo& p = m_panes.Item(i);
        if (&p == &pane || p.IsFloating() || p.dock_direction != direction) continue;
        if (client_.PaneOf(p) == PaneId::LeftActionPane) continue;
        layer = std::max(layer, p.dock_layer);
    }
    layer = std::min(layer, kLeftPaneLayer - 1);
    InsertDockRow(m_panes, pane, direction, layer, 0);
    pane.Dock().Direction(direction).Layer(layer).Row(0).Position(0);
}

void CDockManager::PlaceBeside(wxAuiPaneInfo& pane, const wxAuiPaneInfo& neighbourInfo, DockSide side) {
    const wxAuiPaneInfo neighbour = neighbourInfo;  // the shifts below may move it
    const int direction = neighbour.dock_direction;
    if (!DockSideOfAuiDirection(direction)) {  // the centre has no rows: go to the frame's edge
        PlaceAtEdge(pane, side);
        return;
    }
    const bool horizontal = IsHorizontalDirection(direction);
    const bool alongRow = horizontal ? (side == DockSide::Left || side == DockSide::Right)
                                     : (side == DockSide::Top || side == DockSide::Bottom);
    if (alongRow) {
        const bool after = side == DockSide::Right || side == DockSide::Bottom;
        const int pos = neighbour.dock_pos + (after ? 1 : 0);
        InsertDockPosition(m_panes, pane, direction, neighbour.dock_layer, neighbour.dock_row, pos);
        pane.Dock()
            .Direction(direction)
            .Layer(neighbour.dock_layer)
            .Row(neighbour.dock_row)
            .Position(pos);
        pane.dock_proportion = neighbour.dock_proportion;
        return;
    }
    // Row 0 is the outermost row of a side; a new row towards the frame's
    // edge takes the neighbour's number, one towards the centre the next.
    const bool outwards = AuiDirection(side) == direction;
    const int row = neighbour.dock_row + (outwards ? 0 : 1);
    InsertDockRow(m_panes, pane, direction, neighbour.dock_layer, row);
    pane.Dock().Direction(direction).Layer(neighbour.dock_layer).Row(row).Position(0);
}

void CDockManager::PlaceAtLeftPaneDock(wxAuiPaneInfo& pane) {
    pane.Dock().Left().Layer(kLeftPaneLayer).Row(0).Position(0);
    // Forget the dock's measured size so that the next update takes the
    // pane's own width again.
    for (size_t i = 0; i < m_docks.GetCount(); ++i) {
        wxAuiDockInfo& dock = m_docks.Item(i);
        if (dock.dock_direction == wxAUI_DOCK_LEFT && dock.dock_layer == kLeftPaneLayer && dock.dock_row == 0)
            dock.size = 0;
    }
}

// wxAUI measures a side dock once, when it first holds a shown pane, and
// keeps that size (also in saved layouts); it never lets a dock grow beyond a
// third of the managed window, nor shrink below ten pixels. A dock first
// measured while the managed window was still a few pixels high (the window's
// first layout can run before the frame has its size) keeps those ten pixels
// for good: its panes show their captions and nothing else.
bool CDockManager::ForgetCrampedDockSizes() {
    // The least room for a pane's content below its caption: a tab strip.
    constexpr int kLeastContent = 24;
    wxWindow* managed = GetManagedWindow();
    if (managed == nullptr || GetArtProvider() == nullptr) return false;
    const wxSize client = managed->GetClientSize();
    const int caption = GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
    const int border = GetArtProvider()->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    bool forgot = false;
    for (size_t i = 0; i < m_docks.GetCount(); ++i) {
        wxAuiDockInfo& dock = m_docks.Item(i);
        if (dock.size <= 0 || dock.fixed || dock.toolbar || dock.panes.IsEmpty() ||
            dock.dock_direction == wxAUI_DOCK_CENTER)
            continue;
        const bool horizontal = IsHorizontalDirection(dock.dock_direction);
        const int cramped = (horizontal ? caption : 0) + 2 * border + kLeastContent;
        const int room = (horizontal ? client.y : client.x) / 3;
        if (dock.size < cramped && room > dock.size) {
            dock.size = 0;
            forgot = true;
        }
    }
    return forgot;
}

void CDockManager::OnManagedWindowSize(wxSizeEvent& event) {
    if (ForgetCrampedDockSizes()) Update();
    event.Skip();  // wxAUI's own handler lays the docks out
}

void CDockManager::OnPaneButtonEvent(wxAuiManagerEvent& event) {
    const int button = event.GetButton();
    std::optional<PaneId> pane = event.GetPane() ? client_.PaneOf(*event.GetPane()) : std::nullopt;
    if (pane && (button == wxAUI_BUTTON_CLOSE || button == wxAUI_BUTTON_PIN)) {
        client_.OnCaptionButton(*pane, button);
        return;
    }
    event.Skip();
}

void CDockManager::OnPaneCloseEvent(wxAuiManagerEvent& event) {
    // Only a floating window's own close button gets here (the caption's goes
    // through OnPaneButtonEvent): the layer closes the pane its own way.
    std::optional<PaneId> pane = event.GetPane() ? client_.PaneOf(*event.GetPane()) : std::nullopt;
    // (wxAuiManagerEvent::CanVeto answers only after a veto; the flag tells.)
    if (!pane || !event.canveto_flag) {
        event.Skip();
        return;
    }
    event.Veto();
    CallAfter([this, id = *pane] { client_.OnCaptionButton(id, wxAUI_BUTTON_CLOSE); });
}

bool CDockManager::StartsSashDrag(const wxMouseEvent& event) {
    // The conditions on which wxAUI starts resizing a dock or a pane.
    wxAuiDockUIPart* part = HitTest(event.GetX(), event.GetY());
    if (!part || (part->type != wxAuiDockUIPart::typeDockSizer && part->type != wxAuiDockUIPart::typePaneSizer))
        return false;
    if (part->type == wxAuiDockUIPart::typeDockSizer && part->dock && part->dock->panes.GetCount() == 1 &&
        part->dock->panes.Item(0)->IsFixed())
        return false;
    if (part->pane && part->pane->IsFixed()) return false;
    if (part->pane) sashPane_ = client_.PaneOf(*part->pane);
    else if (part->dock && part->dock->panes.GetCount() > 0) sashPane_ = client_.PaneOf(*part->dock->panes.Item(0));
    return sashPane_.has_value();
}

// The mouse handlers only watch: wxAUI's own handlers run after them.
void CDockManager::OnMouseLeftDown(wxMouseEvent& event) {
    event.Skip();
    if (sashPane_ || IsQuiet() || !StartsSashDrag(event)) return;
    client_.OnUserDockEvent(DockEvent::SashDragStarted, *sashPane_);
}

void CDockManager::OnMouseLeftUp(wxMouseEvent& event) {
    event.Skip();
    EndSashDrag();
}

void CDockManager::OnMouseCaptureLostEvent(wxMouseCaptureLostEvent& event) {
    event.Skip();
    EndSashDrag();
}

void CDockManager::EndSashDrag() {
    if (!sashPane_) return;
    const PaneId pane = *sashPane_;
    sashPane_.reset();
    // Reported once wxAUI has given the docks their new sizes.
    CallAfter([this, pane] { client_.OnUserDockEvent(DockEvent::SashDragEnded, pane); });
}

}  // namespace velmora::ui
