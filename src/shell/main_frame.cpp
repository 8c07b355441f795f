#include "shell/main_frame.h"

#include <gtk/gtk.h>
#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "grid/filter_strip.h"
#include "grid/core/grid_commands.h"
#include "link/engine_command.h"
#include "link/ipc_client.h"
#include "platform/diag_log.h"
#include "platform/profile.h"
#include "rules/regex_limit_notice.h"
#include "rules/data_folder.h"
#include "rules/rules_store.h"
#include "shell/core/docking_panes.h"
#include "shell/core/layout_preset.h"
#include "shell/core/update_check.h"
#include "shell/first_run_dialog.h"
#include "shell/main_frame_capture.h"
#include "shell/main_frame_rules_file.h"
#include "shell/main_frame_online_services.h"
#include "shell/main_frame_session_commands.h"
#include "shell/main_ribbon.h"
#include "shell/tab_group_layer.h"
#include "shell/wx_message_window.h"
#include "views/core/syntax_view_logic.h"
#include "views/http_view_pane.h"
#include "widgets/core/dpi.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/message_box.h"
#include "widgets/themed_tab_art.h"
#include "widgets/vmsg.h"
#include "widgets/wx_color.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::rules;
using namespace velmora::session;


namespace {

constexpr char kPlacementSection[] = "Layout\\CMainFrame";
constexpr char kPlacementValue[] = "WindowPlacement";
constexpr int kStatusPadding = 4;            // each side of a pane's text
constexpr auto kClosingNoticeWait = std::chrono::milliseconds(500);
constexpr unsigned kErrorIcon = 16;

const wxString kOutboundCaption = "Outbound requests";
const wxString kInboundCaption = "Inbound requests";
const wxString kDriverFailedText =
    "The network driver failed to start.\nPlease reinstall the program.";

PlacementRect ToPlacementRect(const wxRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
wxRect ToWxRect(const PlacementRect& r) { return wxRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

CMainFrame::CMainFrame(bool firstRun, velmora::platform::Profile& profile, IPCControllerClient& client)
    : firstRun_(firstRun),
      profile_(profile),
      client_(client),
      reader_(WxMessageWindow::Factory(), client),
      usage_(profile, [] { return IsCaCertificatePresent(); }),
      scheduler_(*this, *this, *this, this),
      store_(scheduler_, *this, usage_, profile),
      capture_(std::make_unique<CMainFrameCapture>(*this)),
      sessionCommands_(std::make_unique<CMainFrameSessionCommands>(*this)),
      ruleChanges_(std::make_unique<RuleChanges>(store_, scheduler_, capture_->Control(), capture_->Window())),
      rulesFile_(std::make_unique<CMainFrameRulesFile>(*this)),
      online_(std::make_unique<CMainFrameOnlineServices>(*this)) {
    // GTK sets the locale too; numbers the program reads back ignore it.
    std::setlocale(LC_ALL, "");
}

// The text views send these numbers without knowing the main window.
static_assert(kHexViewChangedMessage == WM_HEXVIEW_CHANGED);
static_assert(syntax_cmd::Find == cmd::Find && syntax_cmd::FindNext == cmd::FindNext);

CMainFrame::~CMainFrame() {
    rules::SetRegexLimitListener({});
    OnDestroy();
    // The child windows go before the members that drive them (the grids).
    DestroyChildren();
}

bool CMainFrame::CreateMainWindow() {
    if (!wxFrame::Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1280, 800))) {
        delete this;  // no window: nothing else would delete the object
        return false;
    }
    bus_ = MakeVMsgBus(this);
    SetMainWindowSender([this](uint32_t number, uintptr_t wParam, intptr_t lParam) {
        return SendVMsg(number, wParam, lParam);
    });
    SetMainWindowPoster([this](uint32_t number, uintptr_t wParam, intptr_t lParam) {
        return PostVMsg(number, wParam, lParam);
    });
    SetMainWindowTimerRestarter([this](int timer, int milliseconds) {
        scheduler_.StopTimer(static_cast<MainFrameTimer>(timer));
        scheduler_.StartTimer(static_cast<MainFrameTimer>(timer), milliseconds);
    });
    Bind(wxEVT_VMSG, &CMainFrame::OnVMsg, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this);
    // A rule named for a regular expression that gave up: the notice shows
    // from the event loop, whichever thread searched.
    rules::SetRegexLimitListener([this](const std::string& text) {
        CallAfter([this, text] { ShowRuleNotice(text); });
    });
    Bind(wxEVT_GRID_NOTIFY, &CMainFrame::OnGridNotify, this);
    Bind(wxEVT_TEXT, &CMainFrame::OnQuickFilterText, this, CFiltersDlg::kEditId);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_MOVE, &CMainFrame::OnMove, this);
    created_ = OnCreate();
    if (!created_) {
        OnDestroy();
        Destroy();
        return false;
    }
    return true;
}

bool CMainFrame::OnCreate() {
    if (!BuildStatusBar()) return false;

    // The ribbon's place on top, the docking host under it.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    ribbonPlace_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
    dockHost_ = new wxPanel(this, wxID_ANY);
    sizer->Add(ribbonPlace_, 0, wxEXPAND);
    sizer->Add(dockHost_, 1, wxEXPAND);
    SetSizer(sizer);
    ribbon_ = std::make_unique<CMainRibbon>(ribbonPlace_, this);
    LoadRibbonImages();
    if (!CreateRibbon()) return false;
    layer_ = std::make_unique<CTabGroupLayer>(dockHost_, *this);

    CreateCentrePanel();
    if (!firstRun_ && !CreateMessageBars()) return false;
    if (!CreateSessionTabs()) return false;
    layer_->Manager().AddPane(centre_, wxAuiPaneInfo().Name("sessions").CenterPane().PaneBorder(false));
    toolPanes_.Register(*layer_, [this](PaneId id, CPaneBase&) {
        AttachHitCounts(id);
        AttachStructurePane(id);
        AttachComposer(id);
    });
    RegisterViewPanes();
    RegisterSummaryPane();
    RegisterMessagesPane();
    RegisterLeftActionPane();
    dockingPanes_ = std::make_unique<DockingPanes>(*layer_, *this);
    dockingPanes_->CreateDockingPanes(profile_);

    InstallAccelerators();
    UpdateStatusBar();
    SetTheme(GetTheme());

    if (!StartEngineLink()) {
        ShowMessageBox(kDriverFailedText, this, false, kErrorIcon);
        return false;
    }
    RestorePlacement();
    ClearSessions();

    EngineCommand::SendCode(kEngineCommandUiStarted, client_);
    EngineCommand::SendCode(kEngineCommandUiReady, client_);
    SendUserNameToEngine(client_);

    SetCaptureStopped(firstRun_);
    scheduler_.SetFirstRun(firstRun_);
    scheduler_.ArmStartTimer();
    SetTitle("Corvantis");
    return true;
}

// The engine link: the reader's threads on the client's channels, the client
// itself and the engine's UI-alive lock; transaction messages queued.
bool CMainFrame::StartEngineLink() { return reader_.Start(this, HttpReader::kQueuedMode); }

void CMainFrame::WriteRowsAtClose() const {
    const char* path = std::getenv("VELMORA_ROWS_AT_CLOSE");
    if (path == nullptr || *path == '\0') return;
    int rows = 0;
    for (const CGridControl* grid : {outboundGrid_.get(), inboundGrid_.get()})
        if (grid != nullptr) rows += grid->GetRowCount();
    if (FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%d\n", rows);
        std::fclose(file);
    }
}

void CMainFrame::OnDestroy() {
    if (shutDown_) return;
    shutDown_ = true;
    if (created_) WriteRowsAtClose();
    if (client_.IsStarted()) {
        EngineCommand::SendCode(kEngineCommandUiClosing, client_);
        std::this_thread::sleep_for(kClosingNoticeWait);
    }
    // The layouts and the placement reach the file in one write.
    ProfileWriteBatch profileBatch(profile_);
    if (dockingPanes_) dockingPanes_->SaveNormalLayout(profile_);
    if (created_) StorePlacement();
    // Also puts the ribbon's capture button back to its start state.
    store_.SetCaptureStopped(true);
    if (sessionTabs_ != nullptr) ClearSessions();
    scheduler_.StopAllTimers();
    // The compare files hold captured traffic: they go with the window.
    compareFolder_.Remove();
    if (wxWindow* toast = toast_.get()) toast->Destroy();
    for (CGridControl* grid : {outboundGrid_.get(), inboundGrid_.get()})
        if (grid != nullptr) grid->SaveGridState();
    // Senders waiting on the frame or on the reader's window are released
    // before the client joins its threads.
    if (bus_) bus_->Close();
    SetMainWindowSender({});
    SetMainWindowPoster({});
    SetMainWindowTimerRestarter({});
    onlineServices_.CancelAndJoin();
    reader_.Stop();
    client_.Stop();
    reader_.DestroyWindow();
    dockingPanes_.reset();
    if (layer_) {
        layer_->Manager().DetachPane(centre_);
        layer_.reset();
    }
}

void CMainFrame::OnClose(wxCloseEvent&) {
    OnDestroy();
    Destroy();
}

intptr_t CMainFrame::SendVMsg(uint32_t number, uintptr_t wParam, intptr_t lParam) {
    return bus_ ? bus_->Send(BusMessage{number, wParam, lParam, {}, 0}) : 0;
}

bool CMainFrame::PostVMsg(uint32_t number, uintptr_t wParam, intptr_t lParam) {
    return bus_ && bus_->Post(BusMessage{number, wParam, lParam, {}, 0});
}

const std::map<uint32_t, CMainFrame::MessageHandler>& CMainFrame::MessageMap() {
    static const std::map<uint32_t, MessageHandler> map = {
        {WM_FIX_LEFT_PANE, &CMainFrame::OnFixLeftPane},
        {WM_SELECT_TRANSACTION, &CMainFrame::OnSelectTransaction},
        {WM_VALUE_PICKER_CLOSED, &CMainFrame::OnValuePickerClosed},
        {WM_RULES_CHANGED, &CMainFrame::OnRulesChanged},
        {WM_FILTER_RULES_CHANGED, &CMainFrame::OnFilterRulesChanged},
        {WM_AUTORESPONDER_RULES_CHANGED, &CMainFrame::OnAutoResponderRulesChanged},
        {WM_MODIFIER_RULES_CHANGED, &CMainFrame::OnModifierRulesChanged},
        {WM_HEXVIEW_CHANGED, &CMainFrame::OnHexViewChanged},
        {WM_REFRESH_CHART_PANE, &CMainFrame::OnRefreshChartPane},
        {WM_COPYDATA, &CMainFrame::OnCopyData},
        {WM_UPDATE_AVAILABLE, &CMainFrame::OnUpdateAvailable},
        {WM_COMPOSER_REQUEST_SENT, &CMainFrame::OnComposerRequestSent},
        {WM_OPEN_RULE_EDITOR, &CMainFrame::OnOpenRuleEditor},
        {WM_RULE_EDITOR_DONE, &CMainFrame::OnRuleEditorDone},
    };
    return map;
}

void CMainFrame::OnVMsg(VMsgEvent& event) {
    event.SetResult(0);
    if (shutDown_) return;
    const auto it = MessageMap().find(event.GetNumber());
    if (it != MessageMap().end()) event.SetResult((this->*(it->second))(event));
}

intptr_t CMainFrame::OnFixLeftPane(VMsgEvent&) {
    if (dockingPanes_) dockingPanes_->FixLeftPaneWidth();
    return 0;
}

void CMainFrame::OnTimer(wxTimerEvent& event) {
    if (shutDown_) return;
    scheduler_.OnTimer(static_cast<MainFrameTimer>(event.GetId()));
}

void CMainFrame::SetTimer(MainFrameTimer id, int milliseconds) {
    auto& timer = timers_[static_cast<int>(id)];
    if (!timer) timer = std::make_unique<wxTimer>(this, static_cast<int>(id));
    timer->StartOnce(milliseconds);
}

void CMainFrame::KillTimer(MainFrameTimer id) {
    if (auto timer = timers_.find(static_cast<int>(id)); timer != timers_.end()) timer->second->Stop();
}

// ---- the start sequence's steps ----

void CMainFrame::RelayoutForStart() {
    ++startTimerFires_;
    LayoutClientArea();
    if (layer_) layer_->RelayoutAndRedraw();
    RedrawNow();
}

void CMainFrame::StartDailyUpdateCheck() { CheckForUpdates(false); }

void CMainFrame::CheckForUpdates(bool force) {
    UpdateCheckArgs args;
    args.mainWindow = bus_;
    args.profile = &profile_;
    args.force = force;
    velmora::ui::CheckForUpdates(std::move(args), onlineServices_);
}

// ---- the sessions tab ----

void CMainFrame::CreateCentrePanel() {
    centre_ = new wxPanel(dockHost_, wxID_ANY);
    messageBarSlot_ = new wxPanel(centre_, wxID_ANY);
    messageBarSlot_->SetSizer(new wxBoxSizer(wxVERTICAL));
    messageBarSlot_->Hide();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(messageBarSlot_, 0, wxEXPAND);
    centre_->SetSizer(sizer);
}

bool CMainFrame::CreateSessionTabs() {
    sessionTabs_ = new wxAuiNotebook(centre_, kSessionTabsId, wxDefaultPosition, wxDefaultSize,
                                     wxAUI_NB_BOTTOM | wxAUI_NB_TAB_FIXED_WIDTH);
    InstallThemedTabPaintManager(sessionTabs_);
    centre_->GetSizer()->Add(sessionTabs_, 1, wxEXPAND);

    const auto makeGrid = [this](GridKind kind, int id) -> std::unique_ptr<CGridControl> {
        auto grid = MakeGridControl(kind);
        if (!grid) return grid;
        grid->SetProfile(&profile_);
        grid->SetLayoutPresetSource(&GetLayoutPreset);
        if (!grid->CreateGridWindow(sessionTabs_, this, id)) grid.reset();
        return grid;
    };
    outboundGrid_ = makeGrid(GridKind::Stream, kOutboundGridId);
    inboundGrid_ = makeGrid(GridKind::Server, kInboundGridId);
    outboundOps_.grid = outboundGrid_.get();
    inboundOps_.grid = inboundGrid_.get();
    const auto pageOf = [this](CGridControl* grid) -> wxWindow* {
        return grid != nullptr ? grid->GetWindow() : new wxPanel(sessionTabs_);
    };
    sessionTabs_->AddPage(pageOf(outboundGrid_.get()), kOutboundCaption, true);
    sessionTabs_->SetPageToolTip(0, "HTTP requests of browsers and applications");
    sessionTabs_->AddPage(pageOf(inboundGrid_.get()), kInboundCaption, false);
    sessionTabs_->SetPageToolTip(1, "HTTP requests that locally running web servers receive");
    sessionTabs_->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CMainFrame::OnSessionTabChanged, this);

    sessionTabs_->SetSelection(0);
    tabStripVisible_ = true;  // so that hiding below takes effect
    SetTabStripVisible(false);
    return true;
}

void CMainFrame::SetTabStripVisible(bool visible) {
    if (!visible && sessionTabs_ != nullptr && sessionTabs_->GetSelection() != 0) sessionTabs_->SetSelection(0);
    if (visible == tabStripVisible_) return;
    tabStripVisible_ = visible;
    if (sessionTabs_ != nullptr) {
        sessionTabs_->SetTabCtrlHeight(visible ? -1 : 0);
        sessionTabs_->Refresh();
    }
}

CGridControl* CMainFrame::GetActiveGrid() const {
    if (sessionTabs_ == nullptr) return nullptr;
    switch (sessionTabs_->GetSelection()) {
        case 0: return outboundGrid_.get();
        case 1: return inboundGrid_.get();
        default: return nullptr;
    }
}

void CMainFrame::OnSessionTabChanged(wxAuiNotebookEvent& event) {
    event.Skip();
    if (shutDown_) return;
    if (CGridControl* grid = GetActiveGrid(); grid != nullptr && grid->GetWindow() != nullptr)
        grid->GetWindow()->SetFocus();
    ShowStructureDirection();
    ArmRefreshTimers(true);
    ArmRefreshTimers(false);
}

void CMainFrame::ClearSessions() { capture_->Control().ClearSessions(); }

// ---- the status bar ----

namespace {

// The bar's counters change with the traffic, at every status refresh. The
// toolkit's bar paints a changed field at once: it waits for the display
// server to finish everything drawn so far, then paints every invalid part
// of the window (the sessions grid's new rows too) inside the caller, which
// held the engine reader's next pass back by the length of a whole frame
// several times a second. A changed field here is invalidated only and
// painted in the window's next frame, with the rows it counts.
class CountersStatusBar : public wxStatusBar {
public:
    using wxStatusBar::wxStatusBar;

protected:
    void DoUpdateStatusText(int number) override {
        wxRect rect;
        if (GetFieldRect(number, rect)) RefreshRect(rect);
    }
};

}  // namespace

bool CMainFrame::BuildStatusBar() {
    // wx ids stop at 32767: the standard status-bar id cannot be a window id.
    statusBar_ = new CountersStatusBar(this, wxID_ANY, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE);
    statusBar_->SetFieldsCount(static_cast<int>(statusTexts_.size()));
    std::array<int, 7> styles;
    styles.fill(wxSB_FLAT);
    statusBar_->SetStatusStyles(static_cast<int>(styles.size()), styles.data());
    statusWidths_.fill(0);
    statusWidths_[0] = -1;
    statusBar_->SetStatusWidths(static_cast<int>(statusWidths_.size()), statusWidths_.data());
    SetStatusBar(statusBar_);
    return true;
}

int CMainFrame::StatusIndex(int id) const {
    for (size_t i = 0; i < std::size(kStatusPaneIds); ++i)
        if (kStatusPaneIds[i] == id) return static_cast<int>(i);
    return -1;
}

void CMainFrame::ShowStatusPane(int index, const wxString& text) {
    int width = text.empty() || index == 0 ? (index == 0 ? -1 : 0)
                                           : statusBar_->GetTextExtent(text).x + 2 * ScaleForScreen(kStatusPadding);
    // The size grip is drawn over the bar's right end, a square as high as
    // the bar: the last pane leaves room for it after its text.
    if (width > 0 && index == static_cast<int>(statusWidths_.size()) - 1 && statusBar_->HasFlag(wxSTB_SIZEGRIP))
        width += statusBar_->GetClientSize().y;
    // Text before a pane narrows, width before it widens: a pane is never
    // drawn with text that does not fit its width.
    const auto applyWidth = [&] {
        if (width == statusWidths_[index]) return;
        statusWidths_[index] = width;
        statusBar_->SetStatusWidths(static_cast<int>(statusWidths_.size()), statusWidths_.data());
    };
    if (width != 0) applyWidth();
    if (text != statusTexts_[index]) {
        statusTexts_[index] = text;
        statusBar_->SetStatusText(text, index);
        ++statusTextWrites_;
    }
    if (width == 0) applyWidth();
}

void CMainFrame::SetStatusPaneText(int id, const wxString& text) {
    const int index = StatusIndex(id);
    if (statusBar_ == nullptr || index < 0) return;
    ShowStatusPane(index, text);
}

void CMainFrame::SetStatusRequestCount(int count) {
    SetStatusPaneText(kStatusRequestCountPane, count == 0 ? wxString() : wxString::Format("%d requests", count));
}

void CMainFrame::SetStatusPaneNumber(double value, int id, const wxString& format) {
    SetStatusPaneText(id, value == 0.0 ? wxString() : wxString::Format(format, value));
}

wxString CMainFrame::StatusPaneText(int id) const {
    const int index = StatusIndex(id);
    return index < 0 ? wxString() : statusTexts_[index];
}

bool CMainFrame::IsStatusPaneShown(int id) const {
    const int index = StatusIndex(id);
    return index >= 0 && statusWidths_[index] != 0;
}

EnabledToolRules CMainFrame::EnabledRules() const {
    const auto anyEnabled = [](const auto& rules) {
        return std::any_of(rules.begin(), rules.end(), [](const auto& rule) { return rule.Enabled != 0; });
    };
    const RulesStore& store = RulesStore::Instance();
    return {anyEnabled(store.AutoResponderRules), anyEnabled(store.HttpModifierRules),
            anyEnabled(store.TcpRedirectRules), anyEnabled(store.HttpFilterRules)};
}

void CMainFrame::UpdateStatusBar() {
    if (statusBar_ == nullptr) return;
    const EnabledToolRules rules = EnabledRules();
    SetStatusPaneText(kStatusAutoResponderPane, rules.autoResponder ? "Auto-responder is on" : "");
    SetStatusPaneText(kStatusModifierPane, rules.modifier ? "HTTP modifier is on" : "");
    SetStatusPaneText(kStatusRedirectorPane, rules.redirector ? "TCP/IP redirector is on" : "");
    if (outboundGrid_ != nullptr && outboundGrid_->HasFilterStrip())
        outboundGrid_->SetFilteredCount(rules.httpFilter, store_.FilteredOutbound() + store_.FilteredInbound());
    SetStatusRequestCount(static_cast<int>(store_.Count()));
    const CaptureTotals& totals = store_.Totals();
    SetStatusPaneNumber(static_cast<double>(totals.BytesSent + totals.BytesReceived) / 1024.0, kStatusTrafficPane,
                        "%.1f Kb");
    SetStatusPaneNumber(static_cast<double>(totals.LatestEnd - totals.EarliestStart) / 1000.0, kStatusDurationPane,
                        "%.1f sec");
}

// ---- placement and size ----

void CMainFrame::RestorePlacement() {
    const auto bytes = profile_.GetBinary(kPlacementSection, kPlacementValue);
    const auto placement = bytes ? DecodePlacement(*bytes) : std::nullopt;
    if (bytes && !placement) {
        LogDiagnostic("The profile value %s\\%s is no window placement; the default size is used", kPlacementSection,
                      kPlacementValue);
    }
    if (!placement) {
        const wxRect r = GetRect();
        SetSize(r.x, r.y, r.width + 5, r.height + 5);
        Refresh();
        TrackNormalRect();
        return;
    }
    std::vector<PlacementRect> displays;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        displays.push_back(ToPlacementRect(wxDisplay(i).GetClientArea()));
    normalRect_ = MoveOntoDisplays(placement->normal, displays);
    SetSize(ToWxRect(normalRect_));
    if (placement->showCmd == kShowMaximized) {
        Maximize(true);
        return;
    }
    // A window manager may place a new window by its own rule whatever
    // position the program asked for (openbox does when the toolkit shows the
    // window only after it has learnt the decorations' size); the window is
    // moved back once it is on the screen.
    restoredRect_ = normalRect_;
    // The map event comes once the window manager has placed the window; the
    // widget goes with the frame, so the handler never outlives it.
    const auto mapped = +[](GtkWidget* widget, GdkEvent*, CMainFrame* frame) -> gboolean {
        g_signal_handler_disconnect(widget, frame->placementMapHandler_);
        frame->placementMapHandler_ = 0;
        frame->CallAfter(&CMainFrame::KeepRestoredPlacement);
        return FALSE;
    };
    if (placementMapHandler_ == 0)
        placementMapHandler_ = g_signal_connect(GetHandle(), "map-event", G_CALLBACK(mapped), this);
}

void CMainFrame::KeepRestoredPlacement() {
    if (!restoredRect_) return;
    const wxRect wanted = ToWxRect(*restoredRect_);
    restoredRect_.reset();
    if (shutDown_ || IsMaximized() || IsIconized()) return;
    // Where the frame is, asked of the X server: the toolkit's own idea may
    // still be the position it asked for.
    GdkWindow* window = gtk_widget_get_window(GetHandle());
    if (window == nullptr) return;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    // The toolkit passes a move of a mapped window straight to the window
    // manager, which keeps a move the program asks for after the mapping.
    if (frame.x != wanted.x || frame.y != wanted.y) gtk_window_move(GTK_WINDOW(GetHandle()), wanted.x, wanted.y);
    if (GetSize() != wanted.GetSize()) SetSize(wanted.GetSize());
}

std::optional<WindowPlacement> CMainFrame::CurrentPlacementToStore() const {
    return PlacementToStore(IsIconized(), IsMaximized(), normalRect_);
}

void CMainFrame::StorePlacement() {
    if (const auto placement = CurrentPlacementToStore())
        profile_.WriteBinary(kPlacementSection, kPlacementValue, EncodePlacement(*placement));
}

void CMainFrame::TrackNormalRect() {
    if (!IsMaximized() && !IsIconized()) normalRect_ = ToPlacementRect(GetRect());
}

void CMainFrame::OnSize(wxSizeEvent& event) {
    event.Skip();
    TrackNormalRect();
    if (!shutDown_) UpdateMinSize();
}

void CMainFrame::OnMove(wxMoveEvent& event) {
    event.Skip();
    TrackNormalRect();
}

int CMainFrame::GetMinFrameHeight() const {
    std::optional<int> paneHeight;
    // A left pane without content has no buttons to fit: only the decorations count.
    // Nor does a pane not laid out to its height yet: what surrounds it would
    // read too large and the frame would grow.
    if (layer_ != nullptr && LeftPaneMinHeight() > 0)
        if (wxWindow* pane = layer_->Holder(PaneId::LeftActionPane); pane && pane->GetSize().y >= LeftPaneMinHeight())
            paneHeight = pane->GetSize().y;
    return ui::GetMinFrameHeight(LeftPaneMinHeight(), paneHeight, GetSize().y, GetSize().y - GetClientSize().y);
}

void CMainFrame::UpdateMinSize() {
    const wxSize wanted(MinFrameWidth(kLogicalDpi), GetMinFrameHeight());
    if (wanted != GetMinSize()) SetMinSize(wanted);
}

// ---- IDockingFrame ----

void CMainFrame::RelayoutAndRedraw() {
    LayoutClientArea();
    scheduler_.RunDeferredWork();
    if (layer_) layer_->RelayoutAndRedraw();
}
void CMainFrame::PostFixLeftPane() { PostVMsg(WM_FIX_LEFT_PANE); }
void CMainFrame::ArmRefreshTimers(bool force) { scheduler_.ArmRefreshTimers(force); }
void CMainFrame::EnterSizing() { scheduler_.EnterSizing(); }
void CMainFrame::ExitSizing() { scheduler_.ExitSizing(); }
void CMainFrame::LayoutClientArea() {
    if (centre_ != nullptr) centre_->Layout();
    // The left pane may have changed its height.
    if (!shutDown_) UpdateMinSize();
}
void CMainFrame::RedrawNow() {
    Refresh();
    Update();
}
std::vector<uint32_t> CMainFrame::SelectedRowIds(SessionGrid which) const {
    std::vector<uint32_t> ids;
    const CGridControl* grid = which == SessionGrid::Outbound ? outboundGrid_.get() : inboundGrid_.get();
    if (grid == nullptr) return ids;
    std::vector<GridRowEntry> rows;
    grid->GetSelectedTransactions(rows);
    for (const auto& row : rows) ids.push_back(row.transactionId);
    return ids;
}
// Through the process's cache when there is one, so that what reads the
// preset afterwards (the view panes' tab strips) sees the new one.
void CMainFrame::StoreLayoutPreset(int layout) {
    if (LayoutPresetCache* cache = CurrentLayoutPresetCache()) cache->Store(layout);
    else profile_.WriteInt("", kLayoutPresetProfileValue, layout);
}
void CMainFrame::ApplyViewTabPositions(int) {
    for (PaneId id : {PaneId::RequestView, PaneId::ResponseView})
        if (CPaneHttpView* view = ViewPane(id)) view->ApplyTabPosition();
}
void CMainFrame::ResetGridColumns() {
    for (CGridControl* grid : {outboundGrid_.get(), inboundGrid_.get()})
        if (grid != nullptr) grid->ResetColumns();
}
void CMainFrame::SelectTransactions(SessionGrid which, const std::vector<uint32_t>& ids) {
    CGridControl* grid = which == SessionGrid::Outbound ? outboundGrid_.get() : inboundGrid_.get();
    if (grid != nullptr) grid->SelectTransactions(ids);
}

bool CMainFrame::CreateMainWindow(bool firstRun) {
    firstRun_ = firstRun;
    return CreateMainWindow();
}

void CMainFrame::HideMainWindow() { Hide(); }

void CMainFrame::ShowMainWindow() {
    Show(true);
    Update();
}

}  // namespace velmora::ui
