/*
 * Places dock panes in a wxAUI-managed frame. Each pane has a holder panel, which is either its
 * own AUI pane or a page of a wxAuiNotebook that stands for a tab group. The abstract state_
 * (groups, visibility, front member) decides what is shown. Public calls open a DockChangeBatch,
 * edit state_ and the AUI pane infos, and leave the windows to Sync, which EndChanges runs when
 * the outermost change ends; Sync moves holders in and out of notebooks, shows or hides AUI panes
 * and makes content on demand through the registered factories. Caption button clicks and tab
 * changes come back through OnCaptionButton and OnTabChanged and are passed to ReactToDockEvent.
 */
#include "shell/tab_group_layer.h"

#include <wx/aui/dockart.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>

#include <algorithm>
#include <set>
#include <string>

#include "shell/core/aui_layout_names.h"
#include "widgets/themed_tab_art.h"
#include "widgets/wx_color.h"
#include "widgets/focus_keeper.h"

namespace velmora::ui {

namespace {

// A group's AUI name is this prefix followed by its first member's pane number, e.g. member 1005
// gives "group1005"; a pane of its own is named by the bare number.
constexpr char kGroupNamePrefix[] = "group";

wxString PaneName(PaneId id) { return wxString::Format("%d", ToInt(id)); }
// Named after members.front() rather than the selected member, so a group's name changes only when
// its first member changes, which RenameGroups follows.
wxString GroupName(PaneId firstMember) { return kGroupNamePrefix + PaneName(firstMember); }
// A string_view need not end in a terminator, so its length is passed.
wxString Text(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

// A group's strip with more tabs than room: arrows scroll it and a list
// button offers every tab, so each stays in reach.
constexpr long kTabOverflowStyles = wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON;

// The strip's drawing, which also lays its tabs and arrows out; the toolkit
// keeps it to the strip's own paint handler.
struct StripLayout : wxAuiTabCtrl {
    // A pointer to member taken inside a derived struct; it lets ShowSelectedTab run a strip's
    // drawing on any wxAuiTabCtrl.
    static constexpr auto Draw = &StripLayout::Render;
};

// Scrolls the strip so that the selected tab is drawn; runs again after each
// resize. The strip learns which tabs fit, and whether it needs its arrows,
// only when it draws itself, which the toolkit may not have done yet at the
// new width or tab count (it then takes every tab for shown): it is laid out
// off screen first.
void ShowSelectedTab(wxAuiNotebook* notebook) {
    const int page = notebook->GetSelection();
    // No selection means the notebook has no pages and there is nothing to scroll.
    if (page == wxNOT_FOUND) return;
    wxAuiTabCtrl* strip = nullptr;
    int index = 0;
    if (!notebook->FindTab(notebook->GetPage(static_cast<size_t>(page)), &strip, &index) || strip == nullptr) return;
    // A 1×1 memory DC takes the off-screen drawing; only the layout it leaves in the strip is
    // wanted.
    wxBitmap scratch(1, 1);
    wxMemoryDC layout(scratch);
    (strip->*StripLayout::Draw)(&layout, strip);
    const size_t offset = strip->GetTabOffset();
    strip->MakeTabVisible(index, strip);
    // The strip is repainted only when MakeTabVisible actually moved its offset.
    if (strip->GetTabOffset() != offset) strip->Refresh();
}

struct CaptionColors {
    COLORREF start, end, text;
};

// Caption gradients, top to bottom, and caption text.
CaptionColors CaptionColorsFor(ThemeId theme) {
    // The dark theme has its own set; every other theme uses the second one.
    if (theme == ThemeId::Dark) return {0x37291F, 0x271811, 0xEBE7E5};
    return {0x554133, 0x3B291E, 0xFFFFFF};
}

}  // namespace

CTabGroupLayer::CTabGroupLayer(wxWindow* frame, IDockingFrame& dockingFrame)
    : frame_(frame),
      dockingFrame_(dockingFrame),
      manager_(std::make_unique<CDockManager>(frame, static_cast<IDockManagerClient&>(*this))) {}

CTabGroupLayer::~CTabGroupLayer() {
    // The notebooks outlive the layer (the frame destroys them); they must
    // not call back into it.
    for (wxAuiNotebook* notebook : groupWindows_)
        notebook->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CTabGroupLayer::OnTabChanged, this);
    // If the layer goes away inside an open change, the freeze taken by BeginChanges is undone
    // here.
    if (depth_ > 0) frame_->Thaw();
    // The quiet scope holds the manager, so it ends while the manager is still initialised.
    quiet_.reset();
    manager_->UnInit();
}

void CTabGroupLayer::RegisterPaneContent(PaneId id, PaneContentFactory factory) {
    // Replaces any earlier factory for the id; it is used the next time EnsureContent has to make
    // the content.
    factories_[id] = std::move(factory);
}

// A linear search over slots_, which keep their order of creation, the same order PanesInOrder
// reports.
CTabGroupLayer::Slot* CTabGroupLayer::Find(PaneId id) const {
    for (const auto& slot : slots_)
        if (slot->Id() == id) return slot.get();
    return nullptr;
}

CTabGroupLayer::Slot* CTabGroupLayer::SlotOfHolder(const wxWindow* window) const {
    for (const auto& slot : slots_)
        if (slot->holder == window) return slot.get();
    return nullptr;
}

wxPanel* CTabGroupLayer::Holder(PaneId id) const {
    Slot* slot = Find(id);
    return slot ? slot->holder : nullptr;
}

wxWindow* CTabGroupLayer::ContentWindow(PaneId id) const {
    Slot* slot = Find(id);
    return slot ? slot->contentWindow.get() : nullptr;
}

CPaneBase* CTabGroupLayer::Content(PaneId id) const {
    Slot* slot = Find(id);
    // The content object is reported only while its window exists.
    return slot && slot->contentWindow ? slot->content : nullptr;
}

wxAuiNotebook* CTabGroupLayer::TabGroupOf(PaneId id) const {
    Slot* slot = Find(id);
    return slot ? slot->group : nullptr;
}

wxAuiPaneInfo& CTabGroupLayer::AuiPaneOf(PaneId id) {
    Slot* slot = Find(id);
    // An unknown id is looked up under an empty name, which wxAUI answers with its invalid pane
    // info, so callers check IsOk.
    return slot ? manager_->GetPane(AuiWindowOf(*slot)) : manager_->GetPane(wxString());
}

wxString CTabGroupLayer::CaptionOf(const Slot& slot) {
    // A title set through SetPaneTitle takes precedence; an empty one falls back to the spec's.
    return slot.title.empty() ? Text(slot.spec->title) : slot.title;
}

wxString CTabGroupLayer::TabCaptionOf(const Slot& slot) {
    return slot.title.empty() ? Text(PaneTabTitle(*slot.spec)) : slot.title;
}

void CTabGroupLayer::SetPaneTitle(PaneId id, const wxString& title) {
    Slot* slot = Find(id);
    // An unknown pane, or an unchanged title, leaves everything untouched.
    if (slot == nullptr || slot->title == title) return;
    slot->title = title;
    bool changed = false;
    if (slot->group != nullptr) {
        const int page = slot->group->GetPageIndex(slot->holder);
        if (page != wxNOT_FOUND) {
            slot->group->SetPageText(static_cast<size_t>(page), TabCaptionOf(*slot));
            // A group's caption shows its selected member, so only that member's title reaches the
            // caption; the other members change only their tab text.
            if (slot->group->GetSelection() == page) {
                wxAuiPaneInfo& info = manager_->GetPane(slot->group);
                if (info.IsOk()) info.Caption(CaptionOf(*slot));
                changed = true;
            }
        }
    } else if (wxAuiPaneInfo& info = manager_->GetPane(slot->holder); info.IsOk()) {
        info.Caption(CaptionOf(*slot));
        changed = true;
    }
    // A relayout is needed only when a caption changed.
    if (changed) manager_->Update();
}

wxString CTabGroupLayer::PaneTitle(PaneId id) const {
    const Slot* slot = Find(id);
    if (slot == nullptr) return {};
    if (slot->group != nullptr) {
        const int page = slot->group->GetPageIndex(slot->holder);
        // A member that is not selected reports its tab text; the selected one, or a holder
        // missing from the notebook, reports the group's caption.
        if (page != wxNOT_FOUND && slot->group->GetSelection() != page)
            return slot->group->GetPageText(static_cast<size_t>(page));
        const wxAuiPaneInfo& info = manager_->GetPane(slot->group);
        return info.IsOk() ? info.caption : wxString();
    }
    const wxAuiPaneInfo& info = manager_->GetPane(slot->holder);
    return info.IsOk() ? info.caption : wxString();
}

std::vector<PaneId> CTabGroupLayer::PanesInOrder() const {
    std::vector<PaneId> order;
    for (const auto& slot : slots_) order.push_back(slot->Id());
    return order;
}

bool CTabGroupLayer::IsDisplayed(const Slot& slot) const {
    // Both are required, so a pane the state counts as visible stays off screen until Show,
    // BringToFront or RestoreLayout marks it as shown.
    return slot.everShown && state_.IsVisible(slot.Id());
}

// ---------------------------------------------------------------------------
// AUI panes and group windows

void CTabGroupLayer::ApplyPaneOptions(wxAuiPaneInfo& info, const Slot& slot) const {
    const DockPaneSpec& spec = *slot.spec;
    // DestroyOnClose(false): closing only hides the pane, and the holder stays for reopening.
    info.Caption(CaptionOf(slot)).DestroyOnClose(false).MaximizeButton(false).Gripper(false);
    if (spec.id == PaneId::LeftActionPane) {
        // A fixed bar: no caption or buttons, cannot float, move or be resized.
        info.CaptionVisible(false).CloseButton(false).PinButton(false).Floatable(false).Movable(false);
        info.Fixed().PaneBorder(false);
        if (slot.limits) {
            // With limits, the best width is the minimum width and the best height is at least the
            // minimum height.
            info.MinSize(slot.limits->minWidth, slot.limits->minHeight)
                .MaxSize(slot.limits->maxWidth, slot.limits->maxHeight)
                .BestSize(slot.limits->minWidth, std::max(info.best_size.y, slot.limits->minHeight));
        }
        return;
    }
    info.CaptionVisible(true).CloseButton(true).PinButton(true).Floatable(true).Movable(true).Dockable(true);
    info.Resizable(true).PaneBorder(true);
    // A minimum size is set only when the spec gives one.
    if (spec.minTrackWidth > 0 || spec.minTrackHeight > 0) info.MinSize(spec.minTrackWidth, spec.minTrackHeight);
}

void CTabGroupLayer::ApplyGroupOptions(wxAuiPaneInfo& info, const DockTabGroup& group) const {
    const DockPaneSpec& front = DockPaneSpecOf(group.front);
    const Slot* frontSlot = Find(group.front);
    info.Name(GroupName(group.members.front()))
        .Caption(frontSlot != nullptr ? CaptionOf(*frontSlot) : Text(front.title))
        .DestroyOnClose(false);
    info.CaptionVisible(true).CloseButton(true).PinButton(true).MaximizeButton(false).Gripper(false);
    info.Floatable(true).Movable(true).Dockable(true).Resizable(true).PaneBorder(true);
    // The group's minimum is the per-dimension maximum over its members, e.g. 200×0 and 150×120
    // give 200×120; when no member has one it stays wxDefaultSize.
    wxSize minSize = wxDefaultSize;
    for (PaneId member : group.members) {
        const DockPaneSpec& spec = DockPaneSpecOf(member);
        if (spec.minTrackWidth > 0 || spec.minTrackHeight > 0)
            minSize.IncTo(wxSize(spec.minTrackWidth, spec.minTrackHeight));
    }
    info.MinSize(minSize);
}

wxAuiPaneInfo CTabGroupLayer::OwnPaneInfo(const Slot& slot) const {
    const DockPaneSpec& spec = *slot.spec;
    wxAuiPaneInfo info;
    info.Name(PaneName(spec.id))
        .Direction(AuiDirection(spec.side))
        .BestSize(spec.width, spec.height)
        .FloatingSize(spec.width, spec.height)
        .Hide();
    ApplyPaneOptions(info, slot);
    return info;
}

void CTabGroupLayer::AddOwnPane(Slot& slot, const wxAuiPaneInfo* place) {
    // A holder that is already an AUI pane is left as it is.
    if (manager_->GetPane(slot.holder).IsOk()) return;
    // The holder may still be a notebook's child, and an AUI pane of its own must be a child of
    // the frame.
    if (slot.holder->GetParent() != frame_) slot.holder->Reparent(frame_);
    wxAuiPaneInfo info = OwnPaneInfo(slot);
    if (place) {
        // Given a place, the pane takes over its direction, layer, row, position and proportion,
        // e.g. the spot of the group it left.
        info.Direction(place->dock_direction).Layer(place->dock_layer).Row(place->dock_row);
        info.Position(place->dock_pos);
        info.dock_proportion = place->dock_proportion;
    }
    manager_->AddPane(slot.holder, info);
}

void CTabGroupLayer::DetachOwnPane(Slot& slot) {
    if (!manager_->GetPane(slot.holder).IsOk()) return;
    manager_->DetachPane(slot.holder);  // also takes it out of a floating window
    slot.holder->Hide();
    // Floating or grouped, the holder comes back to the frame hidden.
    if (slot.holder->GetParent() != frame_) slot.holder->Reparent(frame_);
}

void CTabGroupLayer::ThemeTabs(wxAuiNotebook* notebook) const {
    InstallThemedTabPaintManager(notebook);
    // The scroll and list buttons are added when either is missing; other style bits are kept.
    if (const long style = notebook->GetWindowStyleFlag(); (style & kTabOverflowStyles) != kTabOverflowStyles)
        notebook->SetWindowStyleFlag(style | kTabOverflowStyles);
    // Before any theme is applied, only the paint manager and the styles are set.
    if (!theme_) return;
    if (auto* art = dynamic_cast<CThemedTabArt*>(notebook->GetArtProvider()))
        if (const auto colors = TabColorSetFor(*theme_)) art->SetColorSet(*colors);
    notebook->Refresh();
}

wxAuiNotebook* CTabGroupLayer::CreateGroupWindow(const wxAuiPaneInfo& place) {
    // Tabs go at the bottom, and the notebook starts at the place's best size.
    auto* notebook = new wxAuiNotebook(frame_, wxID_ANY, wxDefaultPosition, place.best_size, wxAUI_NB_BOTTOM);
    notebook->Hide();
    ThemeTabs(notebook);
    notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CTabGroupLayer::OnTabChanged, this);
    // Once the strip has its new width (and has been drawn at it).
    notebook->Bind(wxEVT_SIZE, [notebook](wxSizeEvent& event) {
        event.Skip();
        notebook->CallAfter([notebook] { ShowSelectedTab(notebook); });
    });
    wxAuiPaneInfo info = place;
    // The copied info is unbound from its old window and frame, so AddPane binds it to the new
    // notebook; it stays hidden until Sync.
    info.window = nullptr;
    info.frame = nullptr;
    info.Hide();
    manager_->AddPane(notebook, info);
    // groupWindows_ lists every notebook for theming, unbinding and RestoreLayout's check of which
    // AUI panes are its own.
    groupWindows_.push_back(notebook);
    return notebook;
}

void CTabGroupLayer::RemoveFromGroupWindow(Slot& slot) {
    wxAuiNotebook* notebook = slot.group;
    if (!notebook) return;
    const ScopedFocusKeeper keepFocus(frame_);
    int index = notebook->GetPageIndex(slot.holder);
    // RemovePage takes the holder out without deleting it.
    if (index != wxNOT_FOUND) notebook->RemovePage(static_cast<size_t>(index));
    slot.holder->Hide();
    if (slot.holder->GetParent() != frame_) slot.holder->Reparent(frame_);
    // The slot is now in no group, and the caller decides where its holder goes.
    slot.group = nullptr;
}

void CTabGroupLayer::DropGroupWindowIfEmpty(wxAuiNotebook* notebook) {
    if (!notebook) return;
    // A notebook that still has a member stays.
    for (const auto& slot : slots_)
        if (slot->group == notebook) return;
    const ScopedFocusKeeper keepFocus(frame_);
    while (notebook->GetPageCount() > 0) notebook->RemovePage(notebook->GetPageCount() - 1);
    notebook->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CTabGroupLayer::OnTabChanged, this);
    manager_->DetachPane(notebook);
    // The notebook must be in groupWindows_; every notebook made by CreateGroupWindow is.
    groupWindows_.erase(std::find(groupWindows_.begin(), groupWindows_.end(), notebook));
    notebook->Destroy();
}

void CTabGroupLayer::RenameGroups() {
    for (const DockTabGroup& group : state_.Groups()) {
        Slot* first = Find(group.members.front());
        if (!first || !first->group) continue;
        // This keeps each group's AUI name as the prefix plus its current first member, the name
        // RestoreLayout expects in a perspective.
        manager_->GetPane(first->group).Name(GroupName(group.members.front()));
    }
}

void CTabGroupLayer::StandAlone(Slot& slot) {
    if (!slot.group) return;
    // Copied before anything changes, because the group's pane info may go away with the notebook.
    const wxAuiPaneInfo place = manager_->GetPane(slot.group);
    wxAuiNotebook* notebook = slot.group;
    // The state comes first, then the holder leaves the notebook, takes the group's place as a
    // pane of its own, and the notebook goes if it is left empty.
    state_.Detach(slot.Id());
    RemoveFromGroupWindow(slot);
    AddOwnPane(slot, &place);
    DropGroupWindowIfEmpty(notebook);
    RenameGroups();
}

// ---------------------------------------------------------------------------
// IDockHost

void CTabGroupLayer::AddPane(const DockPaneSpec& spec) {
    // A second add for the same id is ignored.
    if (Find(spec.id)) return;
    DockChangeBatch batch(*this);
    auto slot = std::make_unique<Slot>();
    // The stored spec is the one DockPaneSpecOf returns for the id, not the caller's reference.
    slot->spec = &DockPaneSpecOf(spec.id);
    slot->holder = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxSize(spec.width, spec.height),
                               wxTAB_TRAVERSAL | wxNO_BORDER | wxCLIP_CHILDREN);
    // EnsureContent later adds the content window to this sizer.
    slot->holder->SetSizer(new wxBoxSizer(wxVERTICAL));
    slot->holder->Hide();
    if (theme_) slot->holder->SetBackgroundColour(ToWxColour(GetThemeBackColor(*theme_)));
    state_.AddPane(spec.id);

    wxAuiPaneInfo info = OwnPaneInfo(*slot);
    if (spec.id == PaneId::LeftActionPane) {
        manager_->PlaceAtLeftPaneDock(info);
    } else {
        // Panes of one side stack in one row, in the order they are made.
        const int direction = AuiDirection(spec.side);
        // NextDockPosition gives the next position in layer 0, row 0 on that side.
        info.Layer(0).Row(0).Position(manager_->NextDockPosition(direction, 0, 0));
    }
    manager_->AddPane(slot->holder, info);
    slots_.push_back(std::move(slot));
}

void CTabGroupLayer::SetPaneLimits(PaneId pane, const PaneLimits& limits) {
    Slot* slot = Find(pane);
    if (!slot) return;
    DockChangeBatch batch(*this);
    // Stored first because ApplyPaneOptions reads the limits; they are applied only while the
    // holder is its own AUI pane.
    slot->limits = limits;
    wxAuiPaneInfo& info = manager_->GetPane(slot->holder);
    if (info.IsOk()) ApplyPaneOptions(info, *slot);
}

void CTabGroupLayer::AttachAsTab(PaneId pane, PaneId target) {
    Slot* moving = Find(pane);
    Slot* host = Find(target);
    if (!moving || !host || moving == host) return;
    DockChangeBatch batch(*this);
    wxAuiNotebook* oldGroup = moving->group;
    const bool targetAlone = host->group == nullptr;
    // The target's place is read before the state or the windows change.
    const wxAuiPaneInfo targetPlace = manager_->GetPane(AuiWindowOf(*host));
    // Nothing changes when the state refuses the move.
    if (!state_.AttachAsTab(pane, target)) return;  // refused, or already there

    if (targetAlone) {
        // The target's place becomes the group's.
        DetachOwnPane(*host);
        host->group = CreateGroupWindow(targetPlace);
    }
    // A pane already in the host's notebook needs no window moves; the state change is enough, and
    // Sync applies it.
    if (oldGroup != host->group) {
        if (oldGroup) RemoveFromGroupWindow(*moving);
        else DetachOwnPane(*moving);
        moving->group = host->group;
        // The old notebook goes if it has lost its last member.
        DropGroupWindowIfEmpty(oldGroup);
    }
    RenameGroups();
    // Group options are rebuilt, so the minimum size now includes the newcomer.
    ApplyGroupOptions(manager_->GetPane(host->group), *state_.GroupOf(target));
}

void CTabGroupLayer::DockAtEdge(PaneId pane, DockSide side) {
    Slot* slot = Find(pane);
    if (!slot) return;
    DockChangeBatch batch(*this);
    // The pane leaves any group first, so its holder is an AUI pane of its own before it is
    // placed.
    StandAlone(*slot);
    wxAuiPaneInfo& info = manager_->GetPane(slot->holder);
    if (pane == PaneId::LeftActionPane) {
        ApplyPaneOptions(info, *slot);
        manager_->PlaceAtLeftPaneDock(info);
        // At the end of the batch, Sync places the left action pane at the left dock once more.
        pinLeftDock_ = true;
        return;
    }
    manager_->PlaceAtEdge(info, side);
}

void CTabGroupLayer::DockBeside(PaneId pane, PaneId neighbour, DockSide side) {
    Slot* slot = Find(pane);
    Slot* next = Find(neighbour);
    if (!slot || !next || slot == next) return;
    DockChangeBatch batch(*this);
    StandAlone(*slot);
    // The neighbour's AUI window is its notebook when it is grouped and its holder otherwise.
    const wxAuiPaneInfo& neighbourInfo = manager_->GetPane(AuiWindowOf(*next));
    manager_->PlaceBeside(manager_->GetPane(slot->holder), neighbourInfo, side);
}

void CTabGroupLayer::Show(PaneId pane) {
    Slot* slot = Find(pane);
    if (!slot) return;
    DockChangeBatch batch(*this);
    state_.Show(pane);
    // Marked so that IsDisplayed can now be true for it.
    slot->everShown = true;
}

void CTabGroupLayer::BringToFront(PaneId pane) {
    Slot* slot = Find(pane);
    // Only a visible pane can be brought to the front.
    if (!slot || !state_.IsVisible(pane)) return;
    DockChangeBatch batch(*this);
    state_.BringToFront(pane);
    slot->everShown = true;
}

void CTabGroupLayer::Close(PaneId pane) {
    if (!Find(pane)) return;
    DockChangeBatch batch(*this);
    // Close and AutoHide change only the state; the windows follow when the batch ends.
    state_.Close(pane);
}

void CTabGroupLayer::AutoHide(PaneId pane) {
    if (!Find(pane)) return;
    DockChangeBatch batch(*this);
    state_.AutoHide(pane);
}

DockLayout CTabGroupLayer::CaptureLayout() const {
    // A layout is the perspective string plus a copy of the state.
    return {manager_->SavePerspective().utf8_string(), state_};
}

bool CTabGroupLayer::RestoreLayout(const DockLayout& layout) {
    // All of it fits, or nothing is touched: the same panes, and a perspective
    // that places exactly the AUI panes the layout's groups give (and the
    // manager's other panes).
    const std::vector<DockPaneMarks>& marks = layout.layer.Panes();
    // A layout with a different pane count is refused before anything changes.
    if (marks.size() != slots_.size()) return false;
    std::set<std::string> expected;
    for (const DockPaneMarks& m : marks) {
        if (!Find(m.id)) return false;
        // A grouped pane has no AUI pane of its own, so its group's name is expected instead.
        if (!layout.layer.GroupOf(m.id)) expected.insert(PaneName(m.id).utf8_string());
    }
    for (const DockTabGroup& group : layout.layer.Groups())
        expected.insert(GroupName(group.members.front()).utf8_string());
    const wxAuiPaneInfoArray& all = manager_->GetAllPanes();
    for (size_t i = 0; i < all.GetCount(); ++i) {
        wxWindow* window = all.Item(i).window;
        bool ours = SlotOfHolder(window) ||
                    std::find(groupWindows_.begin(), groupWindows_.end(), window) != groupWindows_.end();
        // The manager's other panes must also appear in the perspective under their own names.
        if (!ours) expected.insert(all.Item(i).name.utf8_string());
    }
    std::optional<std::vector<std::string>> names = PerspectivePaneNames(layout.perspective);
    if (!names) return false;
    std::set<std::string> named(names->begin(), names->end());
    // Duplicate names in the perspective, or any difference from the expected set, refuse the
    // layout.
    if (named.size() != names->size() || named != expected) return false;

    DockChangeBatch batch(*this);
    // Every holder leaves its notebook first, which empties all notebooks; a copy of the list is
    // walked because dropping a notebook erases it.
    for (const auto& slot : slots_) RemoveFromGroupWindow(*slot);
    for (wxAuiNotebook* notebook : std::vector<wxAuiNotebook*>(groupWindows_)) DropGroupWindowIfEmpty(notebook);
    state_ = layout.layer;
    for (const auto& slot : slots_)
        if (!state_.GroupOf(slot->Id())) AddOwnPane(*slot, nullptr);
    for (const DockTabGroup& group : state_.Groups()) {
        wxAuiPaneInfo place;
        // A provisional place for the notebook; the perspective loaded below sets its real
        // position.
        place.Right().BestSize(DockPaneSpecOf(group.front).width, DockPaneSpecOf(group.front).height);
        ApplyGroupOptions(place, group);
        wxAuiNotebook* notebook = CreateGroupWindow(place);
        for (PaneId member : group.members) {
            Slot& slot = *Find(member);
            DetachOwnPane(slot);
            slot.group = notebook;
        }
    }
    // Loaded with update false; the manager updates when the batch ends.
    manager_->LoadPerspective(wxString::FromUTF8(layout.perspective), false);
    // The perspective brings its own captions and options; ours hold.
    for (const auto& slot : slots_) {
        // Every pane counts as shown, so what appears follows the restored state alone.
        slot->everShown = true;
        if (!slot->group) ApplyPaneOptions(manager_->GetPane(slot->holder), *slot);
    }
    for (const DockTabGroup& group : state_.Groups())
        ApplyGroupOptions(manager_->GetPane(Find(group.front)->group), group);
    return true;
}

void CTabGroupLayer::BeginChanges() {
    // A change made while Sync is running (from a content's extra work) asks for another pass.
    if (syncing_) resync_ = true;  // a change made from a content's extra work
    if (depth_++ > 0) return;
    // The quiet scope and the freeze are taken only by the outermost change.
    quiet_.emplace(*manager_);
    frame_->Freeze();
}

void CTabGroupLayer::EndChanges() {
    // An EndChanges without a matching BeginChanges is ignored.
    if (depth_ == 0) return;
    if (depth_ > 1) {
        --depth_;
        return;
    }
    // The batch stays open while the windows follow the state, so that what
    // a new content does to the panes joins it.
    constexpr int kMaxPasses = 4;
    syncing_ = true;
    // Sync runs again while the previous pass caused more changes, at most four times.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        resync_ = false;
        Sync();
        if (!resync_) break;
    }
    syncing_ = false;
    manager_->ForgetCrampedDockSizes();  // e.g. a restored layout saved with such a dock
    manager_->Update();
    // Changes begun and ended during Sync have already balanced out, so the count goes back to
    // zero.
    depth_ = 0;
    quiet_.reset();
    frame_->Thaw();
}

// ---------------------------------------------------------------------------
// Bringing the windows in line with the state

void CTabGroupLayer::SyncGroup(const DockTabGroup& group) {
    const ScopedFocusKeeper keepFocus(frame_);
    Slot* first = Find(group.members.front());
    wxAuiNotebook* notebook = first ? first->group : nullptr;
    if (!notebook) return;
    std::vector<Slot*> pages;
    for (PaneId member : group.members) {
        Slot* slot = Find(member);
        if (slot && IsDisplayed(*slot)) pages.push_back(slot);
    }
    // The notebook is rebuilt only when the displayed pages or their order differ; a rebuild
    // removes every page and then adds the displayed ones in member order.
    bool samePages = notebook->GetPageCount() == pages.size();
    for (size_t i = 0; samePages && i < pages.size(); ++i) samePages = notebook->GetPage(i) == pages[i]->holder;
    if (!samePages) {
        while (notebook->GetPageCount() > 0) {
            wxWindow* page = notebook->GetPage(notebook->GetPageCount() - 1);
            notebook->RemovePage(notebook->GetPageCount() - 1);
            page->Hide();
        }
        for (Slot* slot : pages) {
            // A holder is moved under the notebook before AddPage.
            if (slot->holder->GetParent() != notebook) slot->holder->Reparent(notebook);
            notebook->AddPage(slot->holder, TabCaptionOf(*slot), false);
        }
    }
    // Members that are not shown wait, hidden, in the frame.
    for (PaneId member : group.members) {
        Slot* slot = Find(member);
        if (!slot || IsDisplayed(*slot)) continue;
        slot->holder->Hide();
        if (slot->holder->GetParent() != frame_) slot->holder->Reparent(frame_);
    }
    PaneId front = group.front;
    auto at = std::find_if(pages.begin(), pages.end(), [front](Slot* s) { return s->Id() == front; });
    // When the front member is not displayed, the first displayed page is selected.
    if (at == pages.end() && !pages.empty()) at = pages.begin();
    wxAuiPaneInfo& info = manager_->GetPane(notebook);
    if (at != pages.end()) {
        // ChangeSelection sends no page-changed event, so OnTabChanged does not respond to this.
        notebook->ChangeSelection(static_cast<size_t>(at - pages.begin()));
        ShowSelectedTab(notebook);
        info.Caption(CaptionOf(**at));
    }
    // The group's AUI pane is hidden when none of its members is displayed.
    info.Show(!pages.empty());
}

void CTabGroupLayer::Sync() {
    for (const DockTabGroup& group : state_.Groups()) SyncGroup(group);
    for (const auto& slot : slots_) {
        if (slot->group) continue;
        wxAuiPaneInfo& info = manager_->GetPane(slot->holder);
        if (info.IsOk()) info.Show(IsDisplayed(*slot));
    }
    for (const auto& slot : slots_) {
        if (!IsDisplayed(*slot)) continue;
        const DockTabGroup* group = state_.GroupOf(slot->Id());
        // In a group only the front member gets its content now; the others get theirs once they
        // come to the front.
        if (!group || group->front == slot->Id()) EnsureContent(*slot);
    }
    if (pinLeftDock_) {
        pinLeftDock_ = false;
        if (Slot* left = Find(PaneId::LeftActionPane)) {
            wxAuiPaneInfo& info = manager_->GetPane(left->holder);
            if (info.IsOk()) manager_->PlaceAtLeftPaneDock(info);
        }
    }
}

void CTabGroupLayer::EnsureContent(Slot& slot) {
    // A slot whose content window exists is left as it is.
    if (slot.contentWindow) return;
    const DockPaneSpec& spec = *slot.spec;
    auto registered = factories_.find(spec.id);
    const PaneContentFactory factory =
        registered != factories_.end() && registered->second.make ? registered->second : EmptyPaneContent(spec.id);

    // A summary or messages pane, and the left action pane's maker, are made
    // anew each time; another pane that is not its own window keeps its object
    // and only makes its window again.
    std::unique_ptr<CPaneBase> fresh;
    CPaneBase* pane = nullptr;
    if (slot.ownedContent && spec.content != PaneContent::HeapPane && spec.content != PaneContent::LeftActionPane) {
        pane = slot.ownedContent.get();
    } else {
        slot.ownedContent.reset();
        fresh = factory.make();
        if (!fresh) return;
        pane = fresh.get();
    }
    // If creation fails the slot stays without content, and the next Sync tries again.
    if (!pane->CreatePane(slot.holder, Text(spec.windowName), ToInt(spec.id))) return;

    wxWindow* window = dynamic_cast<wxWindow*>(pane);
    // When the pane object is not itself the window placed in the holder, the holder's child
    // carrying the pane's id is used; with several such children the last one wins.
    if (!window || window->GetParent() != slot.holder) {
        window = nullptr;
        for (wxWindow* child : slot.holder->GetChildren())
            if (child->GetId() == ToInt(spec.id)) window = child;
    }
    if (!window) return;
    if (fresh) {
        // Otherwise ownedContent keeps the object, so a later EnsureContent can reuse it.
        if (dynamic_cast<wxWindow*>(fresh.get()) == window) fresh.release();  // the window owns itself
        else slot.ownedContent = std::move(fresh);
    }
    slot.content = pane;
    slot.contentWindow = window;
    slot.holder->GetSizer()->Add(window, 1, wxEXPAND);
    slot.holder->Layout();
    // The attached callback runs only once the window sits in the holder's sizer.
    if (factory.attached) factory.attached(*pane);
}

// ---------------------------------------------------------------------------
// The user's doing

std::optional<PaneId> CTabGroupLayer::PaneOf(const wxAuiPaneInfo& info) const {
    if (!info.window) return std::nullopt;
    // A holder maps to its own pane, and a notebook maps to its group's front member.
    if (Slot* slot = SlotOfHolder(info.window)) return slot->Id();
    for (const auto& slot : slots_) {
        if (slot->group != info.window) continue;
        if (const DockTabGroup* group = state_.GroupOf(slot->Id())) return group->front;
    }
    return std::nullopt;
}

void CTabGroupLayer::OnCaptionButton(PaneId pane, int button) {
    // The pin button means auto-hide; any other button means close.
    const DockAction action = button == wxAUI_BUTTON_PIN ? DockAction::AutoHide : DockAction::Close;
    // A move that is refused does nothing at all.
    if (IsDockMoveRefused({action, pane})) return;
    if (action == DockAction::AutoHide) {
        AutoHide(pane);
        ReactToDockEvent(DockEvent::AutoHidden, pane, dockingFrame_);
    } else {
        Close(pane);
        ReactToDockEvent(DockEvent::Closed, pane, dockingFrame_);
    }
}

void CTabGroupLayer::OnUserDockEvent(DockEvent event, PaneId pane) {
    ReactToDockEvent(event, pane, dockingFrame_);
}

void CTabGroupLayer::OnTabChanged(wxAuiNotebookEvent& event) {
    // Not passed on: the frame's own tab controls must not take a group's
    // tab change for theirs.
    if (manager_->IsQuiet()) return;
    auto* notebook = dynamic_cast<wxAuiNotebook*>(event.GetEventObject());
    const int selection = event.GetSelection();
    // Events without a notebook, or with a selection out of range, are dropped.
    if (!notebook || selection < 0 || static_cast<size_t>(selection) >= notebook->GetPageCount()) return;
    Slot* slot = SlotOfHolder(notebook->GetPage(static_cast<size_t>(selection)));
    if (!slot) return;
    BringToFront(slot->Id());
    ReactToDockEvent(DockEvent::BroughtToFront, slot->Id(), dockingFrame_);
}

// ---------------------------------------------------------------------------

void CTabGroupLayer::ApplyDockTheme(ThemeId theme) {
    // A theme without a tab colour set is ignored entirely, and theme_ keeps its old value.
    if (!TabColorSetFor(theme)) return;
    theme_ = theme;
    const wxColour back = ToWxColour(GetThemeBackColor(theme));
    const CaptionColors caption = CaptionColorsFor(theme);
    wxAuiDockArt* art = manager_->GetArtProvider();
    art->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, wxAUI_GRADIENT_VERTICAL);
    art->SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, back);
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, back);
    art->SetColour(wxAUI_DOCKART_GRIPPER_COLOUR, back);
    // wxAUI draws an inactive caption from its colour down to its gradient
    // colour and an active one the other way round.
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, ToWxColour(caption.start));
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, ToWxColour(caption.end));
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, ToWxColour(caption.end));
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, ToWxColour(caption.start));
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, ToWxColour(caption.text));
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, ToWxColour(caption.text));
    for (wxAuiNotebook* notebook : groupWindows_) ThemeTabs(notebook);
    for (const auto& slot : slots_) {
        slot->holder->SetBackgroundColour(back);
        // Empty placeholder panes are told about the new theme, so they repaint in its colours.
        if (auto* empty = dynamic_cast<CEmptyPane*>(Content(slot->Id()))) empty->OnThemeChanged();
    }
    // Outside a batch the manager updates here; inside one, EndChanges does it.
    if (depth_ == 0) {
        CDockManager::QuietScope quiet(*manager_);
        manager_->Update();
    }
    frame_->Refresh();
}

void CTabGroupLayer::RelayoutAndRedraw() {
    // The client area is laid out first, then the manager updates, and the frame is repainted at
    // once.
    dockingFrame_.LayoutClientArea();
    if (depth_ == 0) {
        CDockManager::QuietScope quiet(*manager_);
        manager_->Update();
    }
    frame_->Refresh(true);
    frame_->Update();
}

}  // namespace velmora::ui
