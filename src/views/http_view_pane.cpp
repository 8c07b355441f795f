/*
 * Builds and drives one side's HTTP view pane: a panel holding a themed tab notebook whose pages
 * are made once and then moved in and out of the strip. The pane's logic object decides which tabs
 * the strip shows, which one is selected and what each tab shows. The pane carries out its
 * requests through ApplyTabPlan, FillTab, ClearImage and StartTabTimer, and passes tab changes and
 * timer ticks back to it. A one-shot timer defers refilling tabs and reads the selected rows only
 * when it fires. applyingPlan_ keeps the pane's own strip changes from reaching the logic as user
 * choices, and unselected_ hides the strip's selection until the first plan or user choice.
 */
#include "views/http_view_pane.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "panes/core/main_ids.h"
#include "panes/pane_window.h"
#include "session/http_transaction.h"
#include "views/image_decoding.h"
#include "views/image_viewer.h"
#include "views/property_grid_control.h"
#include "views/syntax_edit_control.h"
#include "views/web_control_dlg.h"
#include "views/xml_json_viewer.h"
#include "widgets/themed_tab_art.h"
#include "widgets/focus_keeper.h"

namespace velmora::ui {
namespace tab = http_view_tab;

namespace {

// These are the bits of the two strip placements, masked so one placement can replace the other
// without touching other style bits.
constexpr long kTabPositions = wxAUI_NB_TOP | wxAUI_NB_BOTTOM;

std::string_view CaptionOf(int tabId) {
    for (const HttpViewTabRow& row : HttpViewTabTable)
        if (row.tabId == tabId) return row.caption;
    return {};
}

// The strip's place for a layout preset: 0 bottom, 1 top, none for the rest.
std::optional<long> TabPositionOf(int preset) {
    // Preset 0 puts the tabs at the bottom and preset 1 at the top. Other presets give none, so a
    // new strip takes the top and an existing strip keeps its place.
    if (preset == 0) return wxAUI_NB_BOTTOM;
    if (preset == 1) return wxAUI_NB_TOP;
    return std::nullopt;
}

}  // namespace

// ---- the tab strip ----

bool CHttpViewTabControl::Create(wxWindow* parent, wxWindowID id, long tabPosition) {
    // Scroll buttons are always added to the requested placement.
    if (!wxAuiNotebook::Create(parent, id, wxDefaultPosition, wxDefaultSize, tabPosition | wxAUI_NB_SCROLL_BUTTONS))
        return false;
    InstallThemedTabPaintManager(this);
    return true;
}

// The notebook gives the keys to every page it selects unless its tabs have
// them, and on GTK a child given the keys brings its top-level window to the
// front. A page selected while another window is active (a box over the main
// window, another program) must take neither: the strip is hidden across the
// change, so the page is not on screen when the notebook would focus it.
int CHttpViewTabControl::DoModifySelection(size_t n, bool events) {
    // Only a strip that is on screen in an inactive top-level window takes the hidden path; any
    // other change goes through the notebook as usual.
    if (!IsShownOnScreen() || !TopLevelIsInactive(this)) return wxAuiNotebook::DoModifySelection(n, events);
    const ScopedFocusKeeper keepFocus(this);
    Hide();
    const int previous = wxAuiNotebook::DoModifySelection(n, events);
    Show();
    return previous;
}

std::vector<int> CHttpViewTabControl::TabIds() const {
    std::vector<int> ids;
    // A page's window id is its tab id, since each tab window is created with its tab id.
    for (size_t i = 0; i < GetPageCount(); ++i) ids.push_back(GetPage(i)->GetId());
    return ids;
}

std::optional<int> CHttpViewTabControl::SelectedTabId() const {
    const int selected = GetSelection();
    if (selected == wxNOT_FOUND) return std::nullopt;
    return GetPage(static_cast<size_t>(selected))->GetId();
}

int CHttpViewTabControl::FindTabIndex(int tabId) const {
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->GetId() == tabId) return static_cast<int>(i);
    return -1;
}

void CHttpViewTabControl::SetTabPosition(long tabPosition) {
    const long style = GetWindowStyleFlag();
    // If the strip already has the requested placement nothing changes, which spares a resize and
    // a repaint.
    if ((style & kTabPositions) == tabPosition) return;
    SetWindowStyleFlag((style & ~kTabPositions) | tabPosition);
    // The tab frames take their new place when they are sized again.
    SendSizeEvent();
    Refresh();
}

// ---- the pane ----

CPaneHttpView::CPaneHttpView(ViewSide side, wxWindow* mainWindow, IPaneApplication& application,
                             std::function<std::vector<GridRowEntry>()> selectedRows)
    : CPaneBase(static_cast<int>(side)),
      logic_(side),
      mainWindow_(mainWindow),
      application_(application),
      selectedRows_(std::move(selectedRows)) {
    timer_.SetOwner(this, kTabTimerId);
    Bind(wxEVT_TIMER, &CPaneHttpView::OnTimer, this, kTabTimerId);
}

CPaneHttpView::~CPaneHttpView() {
    // The timer is stopped first so that no tick reaches a pane being destroyed.
    timer_.Stop();
    // A window that outlives the object sends it nothing more.
    if (wxPanel* window = window_.get()) {
        window->Unbind(wxEVT_MENU, &CPaneHttpView::OnSaveContent, this, kSaveContentCommand);
        if (strip_ != nullptr) strip_->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CPaneHttpView::OnTabChanged, this);
    }
}

bool CPaneHttpView::CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) {
    auto* window = new wxPanel();
    // On failure the panel has no parent to own it, so it is deleted here.
    if (!CreatePaneWindow(*window, parent, windowName, id)) {
        delete window;
        return false;
    }
    window_ = window;
    window->Bind(wxEVT_MENU, &CPaneHttpView::OnSaveContent, this, kSaveContentCommand);
    CreateTabs();
    logic_.Forget();
    ApplyTheme();
    return true;
}

void CPaneHttpView::CreateTabs() {
    // The members are cleared first, so a strip that fails to create leaves no stale pointers
    // behind.
    strip_ = nullptr;
    tabWindows_.clear();
    contentView_ = rawView_ = nullptr;
    auto* strip = new CHttpViewTabControl();
    // A layout preset without a placement gives a strip at the top.
    if (!strip->Create(window_, kHttpViewTabStripId, TabPositionOf(application_.LayoutPreset()).value_or(wxAUI_NB_TOP))) {
        delete strip;
        return;  // the pane stays empty
    }
    strip_ = strip;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(strip_, 1, wxEXPAND);
    window_->SetSizer(sizer);
    strip_->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CPaneHttpView::OnTabChanged, this);

    const auto addGrid = [this](int tabId, std::string_view nameCaption, std::string_view cue) {
        // A grid that fails to create is left out of tabWindows_, so TabWindow returns null for
        // its id and the later steps skip it.
        if (CPropertyGridControl* grid =
                CPropertyGridControl::Create(strip_, tabId, nameCaption, PropertyGridMode::ReadOnly)) {
            grid->EnableSearchBox(cue);
            tabWindows_[tabId] = grid;
        }
    };
    const auto addText = [this](int tabId) -> CSyntaxEditControl* {
        CSyntaxEditControl* view = CSyntaxEditControl::Create(strip_, tabId, true);
        if (view == nullptr) return nullptr;
        view->SetOwnerWindow(window_);
        view->OfferSave = true;
        tabWindows_[tabId] = view;
        return view;
    };

    addGrid(tab::kHeaders, "Header", "Search headers");
    contentView_ = addText(tab::kContent);
    rawView_ = addText(tab::kRaw);
    // The hex flags start from the views' own state, and OnHexViewChanged keeps them in step
    // afterwards.
    if (contentView_ != nullptr) contentHexView = contentView_->IsHexView();
    if (rawView_ != nullptr) rawHexView = rawView_->IsHexView();
    auto* html = new CWebControlDlg();
    if (html->Create(strip_, tab::kHtml)) tabWindows_[tab::kHtml] = html;  // else it destroyed itself
    addGrid(tab::kCookies, "Cookie", "Search cookies");
    for (int treeId : {tab::kXml, tab::kJson}) {
        auto* tree = new CXmlJsonViewer();
        // A tree that fails to create is destroyed here, while the HTML view destroys itself.
        if (tree->Create(strip_, treeId)) tabWindows_[treeId] = tree;
        else tree->Destroy();
    }
    auto* image = new CImageViewer(strip_, tab::kImage);
    // The image viewer is always registered, and it starts cleared.
    image->Clear();
    tabWindows_[tab::kImage] = image;
    // Request panes add form and query parameter tabs; response panes add a trailers tab.
    if (Side() == ViewSide::Request) {
        addGrid(tab::kFormParams, "Parameter", "Search parameters");
        addGrid(tab::kQueryParams, "Parameter", "Search parameters");
    } else {
        addGrid(tab::kTrailers, "Name", "Search fields");
    }
    // Every tab window starts out of the strip and hidden; the first four go
    // in. The notebook puts its first page on top by itself, but the strip
    // counts as having no selection until the first session is shown, so that
    // the last selected tab comes back on top when it applies.
    const ScopedFocusKeeper keepFocus(strip_);
    for (const auto& [tabId, window] : tabWindows_) window->Hide();
    applyingPlan_ = true;
    // With applyingPlan_ set, OnTabChanged ignores the page changes that these insertions fire.
    for (int tabId : {tab::kHeaders, tab::kContent, tab::kRaw, tab::kHtml}) InsertTab(tabId);
    const int kept = strip_->FindTabIndex(logic_.LastSelectedTab());
    // The logic's last selected tab is put on top only when it is among the four tabs just
    // inserted.
    if (kept >= 0) strip_->ChangeSelection(static_cast<size_t>(kept));
    applyingPlan_ = false;
    // With unselected_ set, SelectedTab reports no selection until a plan is applied or the user
    // picks a tab.
    unselected_ = true;
    window_->Layout();
}

void CPaneHttpView::InsertTab(int tabId) {
    wxWindow* window = TabWindow(tabId);
    if (window == nullptr) return;
    // Pages are added without selecting them. The caption comes from HttpViewTabTable and is empty
    // for an id it does not list.
    strip_->AddPage(window, wxString::FromUTF8(CaptionOf(tabId).data(), CaptionOf(tabId).size()), false);
}

void CPaneHttpView::DestroyPane() {
    timer_.Stop();
    logic_.Forget();
    // Destroying the panel also destroys its child windows, the strip and the tab windows, so
    // afterwards only the pointers are cleared.
    if (wxPanel* window = window_.get()) window->Destroy();
    window_ = nullptr;
    strip_ = nullptr;
    tabWindows_.clear();
    contentView_ = rawView_ = nullptr;
}

wxWindow* CPaneHttpView::TabWindow(int tabId) const {
    // Without a panel no tab window is returned, whatever the map still holds.
    if (!window_) return nullptr;
    const auto found = tabWindows_.find(tabId);
    return found != tabWindows_.end() ? found->second : nullptr;
}

CWebControlDlg* CPaneHttpView::HtmlView() const { return static_cast<CWebControlDlg*>(TabWindow(tab::kHtml)); }
CImageViewer* CPaneHttpView::ImageView() const { return static_cast<CImageViewer*>(TabWindow(tab::kImage)); }

void CPaneHttpView::ShowRecord(const GridRowEntry* row, bool outbound) {
    if (TabStrip() == nullptr) return;
    logic_.ShowRecord(row, outbound, *this, IsImageContentType);
}

void CPaneHttpView::ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) {
    if (TabStrip() == nullptr) return;
    logic_.ShowRecords(rows, outbound, *this);
}

void CPaneHttpView::ApplyTabPosition() {
    if (TabStrip() == nullptr) return;
    // Presets without a placement leave the strip where it is.
    if (const std::optional<long> position = TabPositionOf(application_.LayoutPreset())) strip_->SetTabPosition(*position);
}

void CPaneHttpView::OnPaneHidden() {
    timer_.Stop();
    // When the pane is hidden, any pending refill is stopped and the image is cleared.
    ClearImage();
}

void CPaneHttpView::ApplyTheme() {
    for (int gridId : {tab::kHeaders, tab::kCookies, tab::kQueryParams, tab::kFormParams, tab::kTrailers})
        if (auto* grid = static_cast<CPropertyGridControl*>(TabWindow(gridId))) grid->ApplyTheme();
    for (int treeId : {tab::kXml, tab::kJson})
        if (auto* tree = static_cast<CXmlJsonViewer*>(TabWindow(treeId))) tree->ApplyTheme();
    for (int textId : {tab::kContent, tab::kRaw})
        if (auto* text = static_cast<CSyntaxEditControl*>(TabWindow(textId))) text->ApplyTheme();
    if (CWebControlDlg* html = HtmlView()) html->OnThemeChanged();
    InstallThemedTabPaintManager(TabStrip());
}

// ---- what the logic asks of the window ----

std::vector<int> CPaneHttpView::StripTabs() const {
    return TabStrip() != nullptr ? strip_->TabIds() : std::vector<int>{};
}

std::optional<int> CPaneHttpView::SelectedTab() const {
    if (TabStrip() == nullptr || unselected_) return std::nullopt;
    return strip_->SelectedTabId();
}

void CPaneHttpView::ApplyTabPlan(const TabStripPlan& plan) {
    if (TabStrip() == nullptr) return;
    unselected_ = false;
    // A strip that stays as it is needs no redraw: a session shown again
    // costs no paint of the strip and its pages.
    const int selectIndex = plan.select ? strip_->FindTabIndex(*plan.select) : -1;
    if (plan.steps.empty() && (!plan.select || strip_->GetSelection() == selectIndex)) return;
    const ScopedFocusKeeper keepFocus(strip_);
    applyingPlan_ = true;
    strip_->Freeze();
    // Steps are applied in order, and each index is used on the strip as the earlier steps left
    // it.
    for (const TabStripStep& step : plan.steps) {
        if (step.kind == TabStripStep::Kind::Delete) {
            // RemovePage takes the page out of the strip without destroying it, and the window is
            // hidden so it does not show over the strip.
            strip_->RemovePage(static_cast<size_t>(step.index));
            if (wxWindow* window = TabWindow(step.tabId)) window->Hide();
        } else if (wxWindow* window = TabWindow(step.tabId)) {
            const std::string_view caption = CaptionOf(step.tabId);
            strip_->InsertPage(static_cast<size_t>(step.index), window,
                               wxString::FromUTF8(caption.data(), caption.size()), false);
        }
    }
    if (plan.select) {
        const int index = strip_->FindTabIndex(*plan.select);
        // ChangeSelection sends no page-changed event, and it runs only when the selection
        // actually differs.
        if (index >= 0 && strip_->GetSelection() != index) strip_->ChangeSelection(static_cast<size_t>(index));
    }
    // Thaw comes before Refresh and Update, which then repaint the strip at once.
    strip_->Thaw();
    applyingPlan_ = false;
    strip_->Refresh();
    strip_->Update();
}

void CPaneHttpView::FillTab(int tabId, const GridRowEntry* row) {
    // Each fill is recorded with its tab and the transaction id, which is 0 when there is no row
    // or no transaction.
    fills_.emplace_back(tabId, row != nullptr && row->transaction != nullptr ? row->transaction->Id : 0);
    switch (tabId) {
        case tab::kHeaders: ShowHeaders(row); break;
        case tab::kContent: ShowContent(row); break;
        case tab::kRaw: ShowRaw(row); break;
        case tab::kTrailers: ShowTrailers(row); break;
        case tab::kHtml: ShowHtml(row); break;
        case tab::kCookies: ShowCookies(row); break;
        case tab::kQueryParams: ShowQueryParams(row); break;
        case tab::kFormParams: ShowFormParams(row); break;
        case tab::kXml:
        case tab::kJson: ShowTree(tabId, row); break;
        case tab::kImage: ShowImage(row); break;
        default: break;
    }
}

void CPaneHttpView::ClearImage() {
    if (CImageViewer* image = ImageView()) image->Clear();
}

void CPaneHttpView::StartTabTimer() { timer_.StartOnce(kTabTimerMs); }

void CPaneHttpView::OnHexViewChanged() {
    if (contentView_ != nullptr) contentHexView = contentView_->IsHexView();
    if (rawView_ != nullptr) rawHexView = rawView_->IsHexView();
    // A hex view switch starts a refill after the timer delay, but only when the logic is not
    // showing several rows.
    if (TabStrip() != nullptr && !logic_.SeveralRows()) StartTabTimer();
}

// ---- events ----

void CPaneHttpView::OnTabChanged(wxAuiNotebookEvent& event) {
    event.Skip();
    // Page changes made by the pane itself are ignored, so only user choices reach the logic.
    if (applyingPlan_ || TabStrip() == nullptr) return;
    unselected_ = false;
    if (const std::optional<int> selected = strip_->SelectedTabId()) logic_.OnTabChanged(*selected, *this);
}

void CPaneHttpView::OnTimer(wxTimerEvent&) {
    const bool shown = window_ && window_->IsShownOnScreen();
    std::vector<GridRowEntry> rows;
    // The selected rows are fetched only when the pane is on screen.
    if (shown && selectedRows_) rows = selectedRows_();
    // The logic gets a row only when exactly one is selected; no selection or several rows give
    // null.
    logic_.OnTabTimer(rows.size() == 1 ? &rows.front() : nullptr, shown, *this, IsImageContentType);
}

void CPaneHttpView::OnSaveContent(wxCommandEvent&) {
    if (mainWindow_ == nullptr) return;
    // The save is forwarded to the main window as the request or response body save command,
    // matching the pane's side.
    wxCommandEvent save(wxEVT_MENU, Side() == ViewSide::Request ? cmd::SaveRequestBody : cmd::SaveResponseBody);
    save.SetEventObject(mainWindow_);
    mainWindow_->ProcessWindowEvent(save);
}

}  // namespace velmora::ui
