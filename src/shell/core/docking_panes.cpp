/*
 * Builds and rearranges the main window's docking panes through calls on an IDockHost and an
 * IDockingFrame. Creation adds every pane of DockingPaneTable and snapshots the result as
 * defaultLayout_. It then restores the saved layout, or falls back to the bottom preset.
 * ApplyLayoutPreset rolls the host back to that snapshot, applies a preset that attaches, docks,
 * closes and shows panes in a fixed order, and can put back earlier pane states and grid
 * selections. Grouped edits run inside DockChangeBatch scopes, and LayoutClientArea is called only
 * after the outer scope has closed.
 */
#include "shell/core/docking_panes.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

#include "grid/core/grid_row_entry.h"
#include "shell/core/dock_layout_store.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

using P = PaneId;

// Both presets gather the analysis panes behind the structure pane, in this order.
constexpr std::initializer_list<PaneId> kStructureTabs = {P::Timeline,        P::TopDomains, P::LargestRequests,
                                                         P::LongestRequests, P::TopContentTypes, P::Summary,
                                                         P::MessagesEvents,  P::Converter};

// One AttachAsTab per pane, in list order, all onto the same target.
void AttachAllAsTabs(IDockHost& host, PaneId target, std::initializer_list<PaneId> panes) {
    for (PaneId pane : panes) host.AttachAsTab(pane, target);
}

void CloseAll(IDockHost& host, std::initializer_list<PaneId> panes) {
    for (PaneId pane : panes) host.Close(pane);
}

}  // namespace

// Keeps first occurrences only: for {7, 3, 7, kConnectionRowId, 3} the result is {7, 3}; an empty
// span gives an empty vector.
std::vector<uint32_t> CollectSelectedIds(std::span<const uint32_t> selectedRowIds) {
    std::vector<uint32_t> ids;
    std::unordered_set<uint32_t> seen;
    for (uint32_t id : selectedRowIds)
        if (id != kConnectionRowId && seen.insert(id).second) ids.push_back(id);
    return ids;
}

void DockingPanes::CreateDockingPanes(const velmora::platform::Profile& profile) {
    CreateDockingPanes(ReadNormalLayout(profile));
}

void DockingPanes::CreateDockingPanes(const std::optional<DockLayout>& savedLayout) {
    {
        // This scope ends the first batch before CaptureLayout, so the snapshot is taken after
        // every AddPane of the table.
        DockChangeBatch batch(host_);
        for (const DockPaneSpec& spec : DockingPaneTable()) {
            host_.AddPane(spec);
            // Limits are set as soon as the left action pane exists, before the panes that follow
            // it in the table are added.
            if (spec.id == PaneId::LeftActionPane) SetLeftPaneLimits();
        }
    }
    // defaultLayout_ is assigned here only in this file; PanesCreated, and so SaveNormalLayout,
    // depend on it being set.
    defaultLayout_ = host_.CaptureLayout();
    {
        DockChangeBatch batch(host_);
        // A saved layout that the host cannot restore falls back to the bottom preset, the same as
        // having none.
        if (savedLayout && host_.RestoreLayout(*savedLayout)) {
            PinLeftPane();
            // The rule editors are closed after a restore, so a saved layout never shows them at
            // start.
            for (PaneId editor : kRuleEditorPaneIds) host_.Close(editor);
        } else {
            ApplyLayoutBottom();
        }
    }
    frame_.LayoutClientArea();
}

bool DockingPanes::SaveNormalLayout(velmora::platform::Profile& profile) const {
    // Without the creation snapshot nothing is captured or written.
    if (!PanesCreated()) return false;
    return WriteNormalLayout(profile, host_.CaptureLayout());
}

void DockingPanes::SetLeftPaneLimits() {
    host_.SetPaneLimits(PaneId::LeftActionPane, LeftPaneLimits(frame_.LeftPaneMinHeight()));
}

void DockingPanes::PinLeftPane() {
    if (!host_.HasPane(PaneId::LeftActionPane)) return;
    SetLeftPaneLimits();
    // Limits come first, then the pane is docked at the far left edge and shown.
    host_.DockAtEdge(PaneId::LeftActionPane, DockSide::Left);
    host_.Show(PaneId::LeftActionPane);
}

void DockingPanes::FixLeftPaneWidth() {
    if (!host_.HasPane(PaneId::LeftActionPane)) return;
    {
        // Pinning runs in its own batch, and the client area is laid out only after that batch
        // ends.
        DockChangeBatch batch(host_);
        PinLeftPane();
    }
    frame_.LayoutClientArea();
}

void DockingPanes::ReopenPane(int paneId) {
    std::optional<PaneId> id = PaneIdFromInt(paneId);
    // Unknown ints, non-tool panes and panes the host lacks return before any batch is opened.
    if (!id || !IsToolPaneId(*id) || !host_.HasPane(*id)) return;
    DockChangeBatch batch(host_);
    // A pane that is already open skips placement and is only shown.
    if (host_.IsClosed(*id) || host_.IsAutoHidden(*id)) {
        std::vector<PaneId> order = host_.PanesInOrder();
        // Skips the pane itself and every closed or auto-hidden tool pane: with order {A, B, C}, A
        // closed and B open, reopening C makes it a tab of B.
        auto open = std::find_if(order.begin(), order.end(), [this, id](PaneId other) {
            return other != *id && IsToolPaneId(other) && !host_.IsClosed(other) && !host_.IsAutoHidden(other);
        });
        if (open != order.end()) {
            host_.AttachAsTab(*id, *open);
            host_.Show(*id);
            // Returning here skips the trailing Show, which has just run.
            return;
        }
        // With no visible tool pane left, the pane opens a new dock at the right edge.
        host_.DockAtEdge(*id, DockSide::Right);
    }
    host_.Show(*id);
}

void DockingPanes::ApplyLayoutBottom() {
    DockChangeBatch batch(host_);
    // Bottom preset: the filter, composer, responder, modifier and redirector panes and their rule
    // editors become tabs of Highlighting, and the response view docks right of the request view.
    AttachAllAsTabs(host_, P::Highlighting,
                    {P::HighlightingRule, P::Filter, P::FilterRule, P::Composer, P::AutoResponder,
                     P::AutoResponderRule, P::Modifier, P::ModifierRule, P::TcpRedirector, P::TcpRedirectorRule});
    host_.DockBeside(P::ResponseView, P::RequestView, DockSide::Right);
    AttachAllAsTabs(host_, P::Structure, kStructureTabs);
    // Both groups are then closed whole, heads included, leaving the two views to be shown and the
    // left pane to be pinned.
    CloseAll(host_, {P::Structure, P::Timeline, P::LargestRequests, P::LongestRequests, P::TopContentTypes,
                     P::TopDomains, P::Summary, P::MessagesEvents, P::Converter, P::Highlighting,
                     P::HighlightingRule, P::Filter, P::FilterRule, P::Composer, P::AutoResponder,
                     P::AutoResponderRule, P::Modifier, P::ModifierRule, P::TcpRedirector, P::TcpRedirectorRule});
    host_.Show(P::RequestView);
    host_.Show(P::ResponseView);
    PinLeftPane();
}

void DockingPanes::ApplyLayoutRight() {
    DockChangeBatch batch(host_);
    // The highlighting rule editor stays out of the group in this preset.
    AttachAllAsTabs(host_, P::Highlighting,
                    {P::Filter, P::FilterRule, P::Composer, P::AutoResponder, P::AutoResponderRule, P::Modifier,
                     P::ModifierRule, P::TcpRedirector, P::TcpRedirectorRule});
    // Right preset: the request view opens a dock at the right edge and the response view docks
    // below it.
    host_.DockAtEdge(P::RequestView, DockSide::Right);
    host_.DockBeside(P::ResponseView, P::RequestView, DockSide::Bottom);
    AttachAllAsTabs(host_, P::Structure, kStructureTabs);
    CloseAll(host_, {P::Highlighting, P::HighlightingRule, P::Filter, P::FilterRule, P::Composer,
                     P::AutoResponder, P::AutoResponderRule, P::Modifier, P::ModifierRule, P::TcpRedirector,
                     P::TcpRedirectorRule});
    // Unlike the bottom preset, the Structure group stays open here; BringToFront then puts
    // Structure ahead of its analysis tabs.
    for (PaneId pane : {P::RequestView, P::ResponseView, P::Timeline, P::Structure, P::LargestRequests,
                        P::LongestRequests, P::TopContentTypes, P::TopDomains, P::Summary, P::MessagesEvents,
                        P::Converter})
        host_.Show(pane);
    host_.BringToFront(P::Structure);
    PinLeftPane();
}

void DockingPanes::ApplyLayoutPreset(int layout, bool keepPanes) {
    std::vector<PaneStateRecord> states;
    std::vector<uint32_t> outboundIds, inboundIds;
    // States and selections are read before the rollback below replaces the arrangement they
    // describe.
    if (keepPanes) {
        states = CollectPaneStates();
        outboundIds = CollectSelectedIds(frame_.SelectedRowIds(SessionGrid::Outbound));
        inboundIds = CollectSelectedIds(frame_.SelectedRowIds(SessionGrid::Inbound));
    }
    frame_.StoreLayoutPreset(layout);
    {
        DockChangeBatch batch(host_);
        // Rolling back to the creation snapshot makes each preset start from the same arrangement,
        // whatever the user changed; before creation there is no snapshot and the preset works on
        // the current arrangement.
        if (defaultLayout_) host_.RestoreLayout(*defaultLayout_);
        // Layout values other than 0 and 1 apply no preset and leave the creation arrangement.
        if (layout == 0) ApplyLayoutBottom();
        else if (layout == 1) ApplyLayoutRight();
        // The kept states are applied after the preset, so they win over its open and closed
        // choices.
        if (keepPanes) RestorePaneStates(states);
        frame_.ApplyViewTabPositions(layout);
        frame_.ResetGridColumns();
        if (keepPanes) {
            frame_.SelectTransactions(SessionGrid::Outbound, outboundIds);
            frame_.SelectTransactions(SessionGrid::Inbound, inboundIds);
            frame_.ArmRefreshTimers(true);
        }
    }
    frame_.LayoutClientArea();
    frame_.RedrawNow();
}

std::vector<PaneStateRecord> DockingPanes::CollectPaneStates() const {
    std::vector<PaneStateRecord> records;
    records.reserve(kPaneStateIds.size());
    for (PaneId id : kPaneStateIds) {
        // A pane the host lacks is recorded as closed, and autoHidden can be true only for an open
        // pane.
        bool open = host_.HasPane(id) && !host_.IsClosed(id);
        records.push_back({id, open, open && host_.IsAutoHidden(id)});
    }
    return records;
}

void DockingPanes::RestorePaneStates(std::span<const PaneStateRecord> records) {
    // Three passes: first the closes, then plain reopens, then auto-hides, so an auto-hidden pane
    // is reopened and placed before it is pinned away.
    DockChangeBatch batch(host_);
    for (const PaneStateRecord& record : records)
        if (!record.open && host_.HasPane(record.id)) host_.Close(record.id);

    for (const PaneStateRecord& record : records) {
        if (!record.open || record.autoHidden || !host_.HasPane(record.id)) continue;
        // ReopenPane opens its own batch nested inside this one.
        if (host_.IsClosed(record.id) || host_.IsAutoHidden(record.id)) ReopenPane(ToInt(record.id));
    }

    for (const PaneStateRecord& record : records) {
        if (!record.open || !record.autoHidden || !host_.HasPane(record.id)) continue;
        if (host_.IsClosed(record.id)) ReopenPane(ToInt(record.id));
        // A pane already auto-hidden is left as it is; AutoHide is called only on a visible pane.
        if (host_.IsAutoHidden(record.id)) continue;
        host_.AutoHide(record.id);
        bool view = record.id == PaneId::RequestView || record.id == PaneId::ResponseView;
        // The frame is told about a hidden request or response view only when AutoHide took
        // effect, the same call ReactToDockEvent makes for an auto-hide by the user.
        if (view && host_.IsAutoHidden(record.id)) frame_.OnViewPaneHidden(record.id);
    }
}

}  // namespace velmora::ui
