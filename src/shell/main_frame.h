#pragma once
// CMainFrame: the program's one top-level window. It owns the status bar, the
// docking host with the sessions tab (two sessions grids) in its centre, the
// message bus of its private messages and the link to the engine: the engine
// reader, whose events the frame receives as the reader's sink.
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "grid/grid_control.h"
#include "link/http_reader.h"
#include "link/http_reader_events.h"
#include "panes/core/main_ids.h"
#include "platform/message_bus.h"
#include "shell/core/app_startup.h"
#include "shell/core/command_states.h"
#include "shell/core/compare_files.h"
#include "shell/core/dock_host.h"
#include "shell/core/message_bars.h"
#include "shell/core/online_service_threads.h"
#include "shell/core/quick_rules.h"
#include "shell/core/refresh_scheduler.h"
#include "shell/core/rule_changes.h"
#include "shell/core/theme_sequence.h"
#include "shell/core/transaction_store.h"
#include "shell/core/usage_counters.h"
#include "shell/core/window_placement.h"
#include "shell/left_action_pane.h"
#include "shell/message_bar.h"
#include "shell/pane_application.h"
#include "shell/tool_panes.h"
#include "widgets/core/theme.h"
#include "widgets/message_box.h"

namespace velmora::platform {
class Profile;
}

class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxPanel;
class wxStatusBar;

namespace velmora::ui {

class CMainFrameCapture;
class CMainFrameRulesFile;
class CMainFrameOnlineServices;
class CMainFrameSessionCommands;
class CMainRibbon;
class CPaneBase;
class CPaneHttpView;
class CPaneMessagesEvents;
class CTabGroupLayer;
class CUpdateToast;
class DockingPanes;
class FirstRunDialogPresenter;
class IThemedWindow;
class VMsgEvent;

// The rule tools whose status-bar panes show while one of their rules is on,
// and whether an HTTP filter rule is on (for the filter strip's count).
struct EnabledToolRules {
    bool autoResponder = false;
    bool modifier = false;
    bool redirector = false;
    bool httpFilter = false;
};

class CMainFrame : public wxFrame,
                   public link::HttpReaderEvents,
                   public IDockingFrame,
                   public IMainWindow,
                   public IStoreNotices,
                   public IChartRuleValuesHost,
                   private ITimerHost,
                   private IGridSet,
                   private IRefreshWork,
                   private IDrainPause,
                   private IMessageBarHost,
                   private IThemeTargets {
public:
    CMainFrame(bool firstRun, velmora::platform::Profile& profile, link::IPCControllerClient& client);
    ~CMainFrame() override;

    // Creates the window (hidden). False when creation failed: the window has
    // then shut down and destroyed itself; do not touch it again.
    bool CreateMainWindow();

    // The application object's view of the main window.
    bool CreateMainWindow(bool firstRun) override;
    void HideMainWindow() override;
    // Layout preset 0 without keeping the open panes, the current theme
    // applied again, the refresh armed and the ribbon's first page in front
    // (the first run, and the reset command; main_frame_theme.cpp).
    void ResetLayoutAndTheme() override;
    void ShowMainWindow() override;

    // Shutdown, once: from the close handler, or from creation when it fails.
    void OnDestroy();

    // Starts the update check on an online-service thread when it is due
    // today, or at once when forced (shell/core/update_check.h).
    void CheckForUpdates(bool force);
    // The online services (main_frame_online_services.cpp): the root
    // certificate installed by the engine (always true), with the box and the
    // sample requests the first time (its boxes owned by `owner` when given,
    // else by the main window); feedback sent on an online-service thread
    // (false when it could not start); the log-sharing commands.
    bool InstallCaCertificate(wxWindow* owner = nullptr);
    bool SendFeedback(std::string description, std::string email);
    CMainFrameOnlineServices& OnlineServices() { return *online_; }
    // What shows the first-run dialog of the start timer (main_frame_first_run.cpp):
    // its primary action on the certificate page turns capture on and then
    // installs the certificate.
    ModalPresenter& FirstRunDialogs();
    bool IsShutDown() const { return shutDown_; }

    // The message bus of the frame's private messages; threads may keep it.
    std::shared_ptr<velmora::platform::MessageBus> Bus() const { return bus_; }
    intptr_t SendVMsg(uint32_t number, uintptr_t wParam = 0, intptr_t lParam = 0);
    bool PostVMsg(uint32_t number, uintptr_t wParam = 0, intptr_t lParam = 0);

    // The sessions tab.
    bool CreateSessionTabs();
    void SetTabStripVisible(bool visible) override;
    bool IsTabStripVisible() const override { return tabStripVisible_; }
    wxAuiNotebook* SessionTabs() const { return sessionTabs_; }
    CGridControl* GetActiveGrid() const;
    CGridControl* OutboundGrid() const { return outboundGrid_.get(); }
    CGridControl* InboundGrid() const { return inboundGrid_.get(); }
    void ClearSessions();
    // The capture commands: start and stop, clear, remove, session files and
    // the log-folder import (main_frame_capture.cpp).
    CMainFrameCapture& Capture() { return *capture_; }
    // The default base name of export files.
    const wxString& ExportBaseName() const { return exportBaseName_; }
    // The answers to the rule panes' notices (main_frame_rules.cpp).
    RuleChanges& Rules() { return *ruleChanges_; }
    // The rules file commands (main_frame_rules_file.cpp).
    CMainFrameRulesFile& RulesFile() { return *rulesFile_; }
    // After the rules were replaced: each rule list with a window reads its
    // list again, and every open rule editor closes without saving
    // (main_frame_notices.cpp).
    void RefreshRulePanes();
    link::IPCControllerClient& Client() { return client_; }
    // The two selected sessions in the comparison tool: their heads or their
    // bodies, each in a private file of this run's compare folder.
    void CompareSelection(CompareMode mode);
    const CompareFolder& CompareFiles() const { return compareFolder_; }
    // The update toast: a new one in place of any shown (update_toast.h).
    void ShowUpdateToast(const wxString& text);
    CUpdateToast* UpdateToast() const;
    // The rule list of the pane whose window was just made receives its
    // list's current hits; other panes nothing (the tool panes' attach step).
    void AttachHitCounts(PaneId pane);
    // The composer, once its window is made, asks the store whether capture
    // is stopped and publishes the rules through the window's link.
    void AttachComposer(PaneId pane);

    // The selection of the active grid, and its first row's transaction
    // (null when nothing is selected or the first row is a connection row).
    std::vector<GridRowEntry> GetSelectedRows() const;
    session::HttpTransaction* GetSelectedTransaction() const;

    // The feed of the panes: timer 1 gives the selection to the panes that
    // follow it, timer 3 every row to the charts.
    void RefreshViewPanes() override;
    void RefreshChartPanes() override;
    // The structure pane (main_frame_structure.cpp): its dialog, its grid
    // while the window exists, and whether it is on screen.
    CStructureDlg* StructureDialog() const { return toolPanes_.Dialog<CStructureDlg>(); }
    CGridStructure* StructureGridControl() const;
    bool IsStructurePaneShown() const;
    // The content of a pane, or null while it has none (the structure pane
    // and unknown ids always).
    CPaneBase* GetPaneById(int id) const;
    // The request (1011) or the response view (1012) while its window
    // exists; null for every other pane.
    CPaneHttpView* ViewPane(PaneId id) const;
    // The stream-messages pane (1032) while its window exists, else null.
    CPaneMessagesEvents* MessagesPane() const;
    // Before records are freed: the stream-messages pane's pending refresh
    // ends, and the pane is emptied when its stream is no longer stored.
    void ReleaseMessagesPane();
    // The stream-messages pane's caption for the row (none: null).
    void UpdateMessagesPaneTitle(const GridRowEntry* row);
    // The caption the messages pane shows now.
    wxString MessagesPaneTitle() const;
    // Opens, shows and activates a docking pane, then refreshes with force.
    void ShowToolPane(int paneId);
    // The refresh: timers, row queue and sizing pause.
    RefreshScheduler& Scheduler() { return scheduler_; }
    const RefreshScheduler& Scheduler() const { return scheduler_; }

    // The status bar.
    bool BuildStatusBar();
    void UpdateStatusBar() override;
    void SetStatusPaneText(int id, const wxString& text);
    void SetStatusRequestCount(int count);
    void SetStatusPaneNumber(double value, int id, const wxString& format);
    // The pane's current text and whether it shows (width > 0).
    wxString StatusPaneText(int id) const;
    bool IsStatusPaneShown(int id) const;
    // How many times a pane's text was written (tests: unchanged texts are not rewritten).
    int StatusTextWrites() const { return statusTextWrites_; }

    // Placement and size.
    int GetMinFrameHeight() const;
    void UpdateMinSize();
    const PlacementRect& NormalRect() const { return normalRect_; }
    std::optional<WindowPlacement> CurrentPlacementToStore() const;

    // Stores the theme and re-themes every part of the window in one pass
    // (shell/core/theme_sequence.h); the one way the window changes theme.
    void SetTheme(ThemeId theme);
    // The ribbon's colour scheme of the style; its name is kept.
    void ApplyRibbonStyle(const RibbonStyle& style);
    std::string_view RibbonStyleName() const { return ribbonStyleName_; }

    // The ribbon (main_frame_ribbon.cpp): made in the ribbon's place on top;
    // its images follow the theme.
    bool CreateRibbon();
    void LoadRibbonImages();
    CMainRibbon* Ribbon() const { return ribbon_.get(); }

    // The left action pane (main_frame_left_pane.cpp) while its window exists.
    CLeftActionPane* LeftActionPane() const;
    // Makes the pane's buttons from now on (tests: a button that cannot be made).
    void SetLeftPaneButtonFactory(CLeftActionPane::ButtonFactory factory) {
        leftPaneButtonFactory_ = std::move(factory);
    }
    // Whether a ribbon command has a handler, or is a menu button one of
    // whose items has one.
    bool HasRibbonCommand(int id) const;
    // Whether the window's dispatch reaches a handler of command `id`.
    bool HasCommandHandler(int id) const;
    // The enable state of command `id` now: its rule over the window's
    // state (shell/core/command_states.h), or, for a command without a
    // rule, whether the window handles it (main_frame_command_states.cpp).
    bool IsCommandEnabledNow(int id);
    // The state the rules read, taken with lookups once an idle pass.
    const CommandState& CurrentCommandState();
    // Shows a transaction in its grid: the tab of its direction (the strip
    // shown for an inbound one), the focus on that grid and its row focused
    // and scrolled into view when the grid has one (main_frame_panes.cpp).
    void SelectTransaction(const session::HttpTransaction& transaction);
    // Makes the window handle command `id` (wxEVT_MENU): its ribbon button and
    // menu items are enabled from then on.
    void AddCommandHandler(int id, std::function<void()> handler);
    // The one capture flag: the store's.
    bool IsCaptureStopped() const { return store_.IsCaptureStopped(); }
    void SetCaptureStopped(bool stopped) override { store_.SetCaptureStopped(stopped); }
    // The captured transactions.
    const TransactionStore& Store() const { return store_; }
    TransactionStore& Store() { return store_; }
    int StartTimerFires() const { return startTimerFires_; }
    const link::HttpReader& Reader() const { return reader_; }
    // The docking panes and the layer that carries them out; null until made.
    DockingPanes* Panes() const { return dockingPanes_.get(); }
    CTabGroupLayer* DockLayer() const { return layer_.get(); }
    // The tool and rule panes' hosts, and the dialog of the pane whose dialog
    // class is Dlg (null only while a lost host has not been made again).
    const ToolPanes& ToolPaneHosts() const { return toolPanes_; }
    template <class Dlg>
    Dlg* ToolDialog() const {
        return toolPanes_.Dialog<Dlg>();
    }
    // The body follow-up of timer 7: armed, and the records that received
    // response body data since it was armed.
    bool BodyFollowPending() const { return scheduler_.BodyFollowPending(); }
    const std::set<uint32_t>& BodyFollowIds() const { return scheduler_.BodyFollowIds(); }
    uint64_t BodyFollowArmCount() const { return scheduler_.BodyFollowArmCount(); }

    // HttpReaderEvents (main_frame_events.cpp).
    void OnTransactionFiltered(uint32_t value, uint32_t ruleId) override;
    void OnTransactionModified(uint32_t transactionId) override;
    void OnAutoResponderRuleHit(uint32_t ruleId) override;
    void OnModifierRuleHit(uint32_t ruleId) override;
    void OnDriverActive(uint32_t active) override;
    void OnConnectionInfo(const link::ConnectionInfoRecord& record) override;
    void OnRequestHeaders(const link::RequestHeadersRecord& record) override;
    bool OnRequestContent(const link::BodyChunkRecord& chunk) override;
    bool OnRequestContentOwned(link::BodyChunkRecord chunk) override;
    void OnResponseHeaders(const link::ResponseHeadersRecord& record) override;
    bool OnResponseContent(const link::BodyChunkRecord& chunk) override;
    bool OnResponseContentOwned(link::BodyChunkRecord chunk) override;
    const link::ChunkHeap* BodyChunkHeap() const override;
    void OnGrpcMessage(const link::GrpcMessageChunkRecord& record) override;
    void OnGrpcMessageOwned(link::GrpcMessageChunkRecord record) override;
    void OnWebSocketFrame(const link::WebSocketFrameChunkRecord& record) override;
    void OnWebSocketFrameOwned(link::WebSocketFrameChunkRecord record) override;
    void OnSseEventChunk(const link::SseEventChunkRecord& record) override;
    void OnSseEventChunkOwned(link::SseEventChunkRecord record) override;
    void OnSseSummary(const link::SseSummaryRecord& record) override;
    void OnSseFinalResponseState(const link::SseFinalStateRecord& record) override;

    // IDockingFrame.
    void RelayoutAndRedraw() override;
    void OnViewPaneHidden(PaneId pane) override;
    // Closing the composer's pane aborts its running send.
    void OnPaneClosed(PaneId pane) override;
    void PostFixLeftPane() override;
    void ArmRefreshTimers(bool force) override;
    void EnterSizing() override;
    void ExitSizing() override;
    int LeftPaneMinHeight() const override;
    void LayoutClientArea() override;
    void RedrawNow() override;
    std::vector<uint32_t> SelectedRowIds(SessionGrid grid) const override;
    void StoreLayoutPreset(int layout) override;
    void ApplyViewTabPositions(int layout) override;
    void ResetGridColumns() override;
    void SelectTransactions(SessionGrid grid, const std::vector<uint32_t>& ids) override;

    // IStoreNotices (main_frame_events.cpp).
    void SetGridEmptyText(SessionGrid grid, const std::string& text) override;
    int ActiveGridRowCount() const override;
    void HandOverHitCounts(HitCountList list, const HitCountMap& hits) override;
    void ShowJavaMessageBar() override;
    void ShowMemoryMessageBox(const std::string& text) override;
    void CloseMemoryMessageBox() override;
    void ShowCaptureState(bool stopped) override;
    // The message bars (main_frame_message_bars.cpp). Without the root
    // certificate the certificate bar replaces the current bar; false when it
    // cannot be made.
    bool CreateMessageBars() override;
    // A newer version is out: the update bar, only while no bar window exists.
    bool ShowUpdateMessageBar();
    // A rule whose regular expression gives up: its notice in the bar.
    void ShowRuleNotice(const std::string& text);
    // The current bar's window (hidden once closed); null: none.
    CThemedMessageBar* ShownMessageBar() const;
    // The current bar, again in the current theme's colours.
    void ApplyMessageBarTheme();
    // The text of the grid cell under the last right click (Copy Cell).
    bool HasClickedCellText() const { return hasClickedCellText_; }
    const wxString& ClickedCellText() const { return clickedCellText_; }
    // The memory box while it exists.
    CMessageBoxDlg* MemoryMessageBox() const { return memoryBox_.get(); }

    // Rules made from the selected session (main_frame_quick_rules.cpp): each
    // range handler builds the rule, shows its editor pane and loads the rule
    // there as a new one; the update handlers set the items' captions.
    void OnQuickFilterRule(int id);
    void OnQuickHighlightRule(int id);
    void OnQuickAutoResponderRule(int id);
    void OnQuickRedirectRule(int id);
    void OnQuickModifierRule(int id);
    void OnUpdateQuickFilterRule(wxUpdateUIEvent& event);
    void OnUpdateQuickHighlightRule(wxUpdateUIEvent& event);
    void OnUpdateQuickAutoResponderRule(wxUpdateUIEvent& event);
    void OnUpdateQuickRedirectRule(wxUpdateUIEvent& event);
    void OnUpdateQuickModifierRule(wxUpdateUIEvent& event);
    // The row menu's sub-menus of these commands, captioned for the selection.
    std::vector<PopupMenuItem> QuickRuleMenus() const;
    // A chart pane's row menu sets its values while it is open and clears
    // them afterwards; meanwhile the highlighting commands use them.
    void SetChartRuleValues(const ChartRuleValues& values) override;
    void ClearChartRuleValues() override;
    std::string GetChartRuleValue(int commandId) const;

private:
    using MessageHandler = intptr_t (CMainFrame::*)(VMsgEvent& event);

    bool OnCreate();
    // The request and response views' pane objects, handed to the docking
    // layer, which keeps them while their windows come and go.
    void RegisterViewPanes();
    // The summary pane, made anew each time its pane is shown.
    void RegisterSummaryPane();
    // The stream-messages pane, made anew each time it is shown.
    void RegisterMessagesPane();
    // The left action pane's content and the state of its menus' commands.
    void RegisterLeftActionPane();
    // The main accelerator table (main_frame_accelerators.cpp).
    void InstallAccelerators();
    bool StartEngineLink();
    void RestorePlacement();
    void StorePlacement();
    EnabledToolRules EnabledRules() const;
    int StatusIndex(int id) const;
    void ShowStatusPane(int index, const wxString& text);

    void OnVMsg(VMsgEvent& event);
    // The panes' private messages (main_frame_panes.cpp).
    intptr_t OnSelectTransaction(VMsgEvent& event);
    intptr_t OnHexViewChanged(VMsgEvent& event);
    intptr_t OnRefreshChartPane(VMsgEvent& event);
    // The commands that show a pane, and the grouping switch, join the ribbon's.
    void AddPaneCommands();
    // Groups the active grid's rows by connection, or stops grouping them.
    void ToggleConnectionTree();
    void OnUpdateConnectionTree(wxUpdateUIEvent& event);
    // The ribbon takes its commands' states from the window once per idle
    // pass (main_frame_command_states.cpp).
    void BindCommandStates();
    void OnIdleForCommandStates(wxIdleEvent& event);
    // The rows of both sessions grids as the window closes, written to the
    // file VELMORA_ROWS_AT_CLOSE names (for bench/whole_window.sh; nothing
    // without the variable).
    void WriteRowsAtClose() const;
    // The state the ribbon shows for command `id`: its rule's, or for the
    // ribbon's other commands whether the window handles them; none for
    // any other command.
    std::optional<bool> CommandEnabledState(int id);
    intptr_t OnFixLeftPane(VMsgEvent& event);
    // The window notices (main_frame_notices.cpp).
    intptr_t OnCopyData(VMsgEvent& event);
    intptr_t OnUpdateAvailable(VMsgEvent& event);
    intptr_t OnComposerRequestSent(VMsgEvent& event);
    intptr_t OnOpenRuleEditor(VMsgEvent& event);
    intptr_t OnRuleEditorDone(VMsgEvent& event);
    // The commands of the notices and the compare, and the help page on Java.
    std::map<int, std::function<void()>> NoticeCommands();
    // The help, web-link and prompt commands (main_frame_help.cpp).
    class HelpWindow;
    std::map<int, std::function<void()>> HelpCommands();
    // A right click in a grid's header: the column menu.
    void OnGridHeaderRClick(CGridControl& grid, const GridNotifyEvent& event);
    // The pane just made learns to rebuild its tree whenever it comes into view.
    void AttachStructurePane(PaneId pane);
    // The tree of the active tab's direction, while the pane is shown.
    void ShowStructureDirection();
    // Both sessions grids hear of a value picker's close request (main_frame_filters.cpp).
    intptr_t OnValuePickerClosed(VMsgEvent& event);
    // The rule panes' notices (main_frame_rules.cpp).
    intptr_t OnRulesChanged(VMsgEvent& event);
    intptr_t OnFilterRulesChanged(VMsgEvent& event);
    intptr_t OnAutoResponderRulesChanged(VMsgEvent& event);
    intptr_t OnModifierRulesChanged(VMsgEvent& event);
    // The list's pane as a hit-count list while its window exists; null otherwise.
    IHitCountList* HitCountListOf(HitCountList list) const;
    void OnTimer(wxTimerEvent& event);
    // The notices of the sessions grids.
    void OnGridNotify(GridNotifyEvent& event);
    // A change of a sessions grid's quick-filter text: "TmQfilt" once per run.
    void OnQuickFilterText(wxCommandEvent& event);
    // A right click in a grid: the row menu (main_frame_row_menu.cpp).
    void OnGridRClick(CGridControl& grid, const GridNotifyEvent& event);
    CGridControl* GridById(int controlId) const;

    // ITimerHost.
    void SetTimer(MainFrameTimer id, int milliseconds) override;
    void KillTimer(MainFrameTimer id) override;
    // IGridSet.
    ISessionGridOps* Grid(SessionGrid which) override;
    std::optional<SessionGrid> ActiveGrid() const override;
    // IRefreshWork (the rest is public above).
    void HandOverHitCounts(HitCountList list) override;
    IStructureGrid* VisibleStructureGrid() override;
    void ShowFirstRunDialog() override;
    bool HasMessageBars() const override;
    void RelayoutForStart() override;
    void StartDailyUpdateCheck() override;
    // IDrainPause.
    void PauseDrain() override { reader_.PauseDrain(); }
    void ResumeDrain() override { reader_.ResumeDrain(); }
    // IThemeTargets (main_frame_theme.cpp).
    bool IsFrameShown() const override { return IsShown(); }
    bool HasWindow(ThemeStep step) const override;
    void Apply(ThemeStep step, ThemeId theme) override;
    void ApplyToolDialog(PaneId dialog) override;
    // The themed window of a pane's content, while it exists.
    IThemedWindow* ThemedContent(PaneId id) const;
    // IMessageBarHost.
    bool ShowBar(MessageBarKind kind) override;
    void DestroyBar(MessageBarKind kind) override;
    bool IsCertificateInstalled() const;
    void OnMessageBarClosed();
    // The centre of the docking host: the message-bar slot over the sessions tab.
    void CreateCentrePanel();
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnSessionTabChanged(wxAuiNotebookEvent& event);
    void OnRibbonCommand(wxCommandEvent& event);
    std::vector<int> ribbonCommandIds_;  // sorted
    // The state of the current idle pass; taken again after the next idle
    // event, a selection change or a right click.
    std::optional<CommandState> commandState_;
    void TrackNormalRect();
    void AddQuickRuleCommands();
    // The chart values while they are valid; null otherwise.
    const ChartRuleValues* ValidChartRuleValues() const;
    template <class Dlg, class Rule>
    void OpenRuleEditor(PaneId pane, const Rule& rule);

    static const std::map<uint32_t, MessageHandler>& MessageMap();

    bool firstRun_;
    velmora::platform::Profile& profile_;
    // What the panes need of the application; handed to every pane made.
    CShellPaneApplication paneApplication_{profile_, usage_};
    link::IPCControllerClient& client_;
    link::HttpReader reader_;
    UsageCounters usage_;
    // A sessions grid as the refresh drives it.
    class SessionGridOps : public ISessionGridOps {
    public:
        SessionGridOps(const TransactionStore& store) : store_(store) {}
        CGridControl* grid = nullptr;
        void AddTransaction(session::HttpTransaction* t) override { grid->AddTransaction(t, store_.Totals()); }
        void UpdateTransaction(session::HttpTransaction* t, int32_t delta) override { grid->UpdateTransaction(t, delta); }
        void ApplyHighlighting(session::HttpTransaction* t) override { grid->ApplyHighlighting(t); }
        void RefreshIfVisible() override;
        void ScheduleRefresh(int ms) override { grid->ScheduleRefresh(ms); }
        void CancelScheduledRefresh() override { grid->CancelScheduledRefresh(); }
        int GetRowCount() const override { return grid->GetRowCount(); }
        void GetSelectedTransactions(std::vector<GridRowEntry>& out) const override {
            grid->GetSelectedTransactions(out);
        }
        void SelectFirstRow() override;

    private:
        const TransactionStore& store_;
        bool firstRowsMarked_ = false;  // the start-up mark of the first rows
    };
    RefreshScheduler scheduler_;
    TransactionStore store_;
    SessionGridOps outboundOps_{store_};
    SessionGridOps inboundOps_{store_};
    std::unique_ptr<CMainFrameCapture> capture_;
    std::unique_ptr<CMainFrameSessionCommands> sessionCommands_;
    std::unique_ptr<RuleChanges> ruleChanges_;
    std::unique_ptr<CMainFrameRulesFile> rulesFile_;
    CompareFolder compareFolder_;
    wxWeakRef<wxWindow> toast_;  // the update toast while it exists
    std::unique_ptr<CMainFrameOnlineServices> online_;
    std::unique_ptr<FirstRunDialogPresenter> firstRunDialogs_;
    // Set once the certificate was installed from this window; read before
    // the application's flag.
    bool caCertificateInstalled_ = false;
    wxWeakRef<CMessageBoxDlg> memoryBox_;

    std::shared_ptr<velmora::platform::MessageBus> bus_;
    // Cancelled and joined by OnDestroy once the bus is closed.
    OnlineServiceThreads onlineServices_;
    bool created_ = false;
    bool shutDown_ = false;

    wxString exportBaseName_ = "httpdata";

    wxPanel* ribbonPlace_ = nullptr;  // the ribbon's place on top
    std::unique_ptr<CMainRibbon> ribbon_;
    std::string_view ribbonStyleName_;
    std::map<int, std::function<void()>> ribbonCommands_;
    ChartRuleValues m_chartRuleValues;
    bool m_chartRuleValuesValid = false;
    wxPanel* dockHost_ = nullptr;     // the window wxAUI manages
    wxPanel* centre_ = nullptr;       // message-bar slot above the sessions tab
    wxPanel* messageBarSlot_ = nullptr;
    MessageBarSet messageBars_{*this};
    wxWeakRef<CThemedMessageBar> shownBar_;
    // The cell under the last right click in a grid.
    bool hasClickedCellText_ = false;
    wxString clickedCellText_;
    wxAuiNotebook* sessionTabs_ = nullptr;
    bool tabStripVisible_ = false;
    std::unique_ptr<CGridControl> outboundGrid_;
    std::unique_ptr<CGridControl> inboundGrid_;
    std::unique_ptr<CTabGroupLayer> layer_;
    std::unique_ptr<DockingPanes> dockingPanes_;
    CLeftActionPane::ButtonFactory leftPaneButtonFactory_;

    wxStatusBar* statusBar_ = nullptr;
    std::array<wxString, 7> statusTexts_;
    std::array<int, 7> statusWidths_{};
    int statusTextWrites_ = 0;

    std::map<int, std::unique_ptr<wxTimer>> timers_;
    int startTimerFires_ = 0;

    PlacementRect normalRect_;

    // Made with the frame; each host is handed to the docking layer when its
    // pane is first displayed (see tool_panes.h).
    ToolPanes toolPanes_{
        this, paneApplication_,
        [this](uint32_t id) -> const session::HttpTransaction* { return store_.FindTransaction(id); },
        [this] { return GetSelectedTransaction(); }};
};

}  // namespace velmora::ui
