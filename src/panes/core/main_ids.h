#pragma once
// The main window's fixed numbers besides the pane ids (pane_ids.h): control
// ids, rule-tool ids, private window messages, timer ids and command ids, here
// below the panes that send them. The grids' own commands and messages are in
// grid/core/grid_commands.h. On wxWidgets the window ids and the wxEVT_VMSG
// ids are these numbers.
#include <cstdint>

namespace velmora::ui {

// Control ids of the main window's own children.
inline constexpr int kSessionTabsId = 1000;
inline constexpr int kOutboundGridId = 1001;
inline constexpr int kInboundGridId = 1002;
inline constexpr int kMessageBarId = 59398;
inline constexpr int kStatusBarId = 59393;

// The rule tools; each value is also the id of the tool's rule editor.
enum class RuleToolId : int {
    AutoResponder = 167,
    TcpRedirector = 169,
    HttpModifier = 171,
    HttpFilter = 175,
    Highlighting = 178,
};

// Private window messages.
inline constexpr uint32_t WM_RULES_CHANGED = 0x84D;
inline constexpr uint32_t WM_SELECT_TRANSACTION = 0x84E;
inline constexpr uint32_t WM_HEXVIEW_CHANGED = 0x84F;
// WM_VALUE_PICKER_CLOSED (0x850) comes with the grids' messages (grid_commands.h).
inline constexpr uint32_t WM_COMPOSER_REQUEST_SENT = 0x851;
inline constexpr uint32_t WM_OPEN_RULE_EDITOR = 0x856;
inline constexpr uint32_t WM_RULE_EDITOR_DONE = 0x857;
// WM_RULES_GRID_NOTIFY (0x858) comes with the rules grid (tools/core/rules_grid_state.h).
inline constexpr uint32_t WM_REFRESH_CHART_PANE = 0x859;
inline constexpr uint32_t WM_FILTER_RULES_CHANGED = 0x85B;
inline constexpr uint32_t WM_AUTORESPONDER_RULES_CHANGED = 0x85C;
inline constexpr uint32_t WM_MODIFIER_RULES_CHANGED = 0x85D;
inline constexpr uint32_t WM_UPDATE_AVAILABLE = 0x800B;
inline constexpr uint32_t WM_FIX_LEFT_PANE = 0x800E;
// A copied-data message (the update toast's text rides in the payload).
inline constexpr uint32_t WM_COPYDATA = 0x004A;
inline constexpr uintptr_t kCopyDataToastText = 1;  // its wParam (dwData)

// wParam values of WM_RULES_CHANGED.
inline constexpr uintptr_t kRulesChangedFilterRule = 1;
inline constexpr uintptr_t kRulesChangedHighlighting = 2;

// The main window's timers.
enum class MainFrameTimer : int {
    RefreshPanes = 1,
    FlushTransactions = 2,
    RefreshCharts = 3,
    StatusBar = 4,
    Startup = 6,
    RestoreSelection = 7,
};
inline constexpr int kStartTimerMs = 300;

// Status bar pane ids, in pane order.
inline constexpr int kStatusMessagePane = 0;
inline constexpr int kStatusAutoResponderPane = 32845;
inline constexpr int kStatusModifierPane = 32830;
inline constexpr int kStatusRedirectorPane = 32841;
inline constexpr int kStatusRequestCountPane = 23372;
inline constexpr int kStatusTrafficPane = 23375;
inline constexpr int kStatusDurationPane = 23371;
inline constexpr int kStatusPaneIds[] = {kStatusMessagePane,      kStatusAutoResponderPane, kStatusModifierPane,
                                         kStatusRedirectorPane,   kStatusRequestCountPane,  kStatusTrafficPane,
                                         kStatusDurationPane};

// Command ids.
namespace cmd {
// ShowFilterList, ShowHighlightingList and Find come with the grids' commands (grid_commands.h).
inline constexpr int ToggleCapture = 32833;
inline constexpr int ClearSessions = 32783;
inline constexpr int SaveSessions = 32837;
inline constexpr int OpenSessions = 32838;
inline constexpr int ImportLogFolder = 32869;
inline constexpr int ExportRules = 32895;
inline constexpr int ImportRules = 32896;
inline constexpr int ResetRules = 32897;
inline constexpr int CompareHeads = 33364;
inline constexpr int CompareTransactions = 33365;
inline constexpr int GroupByConnection = 33480;
inline constexpr int ThemeLight = 32806;
inline constexpr int ThemeUnchanged = 32807;
inline constexpr int ThemeDark = 32808;
inline constexpr int LayoutBottom = 32792;
inline constexpr int LayoutRight = 32793;
inline constexpr int ResetLayoutAndTheme = 32840;
inline constexpr int ShowStructure = 59395;
inline constexpr int ShowSummary = 59396;
inline constexpr int ShowRequestView = 32804;
inline constexpr int ShowResponseView = 32805;
inline constexpr int ShowTimeline = 32851;
inline constexpr int ShowLargest = 32900;
inline constexpr int ShowLongest = 32907;
inline constexpr int ShowContentTypes = 32901;
inline constexpr int ShowDomains = 32906;
inline constexpr int ShowFilterList2 = 33460;
inline constexpr int ShowConverter = 33354;
inline constexpr int ShowAutoResponderList = 32845;
inline constexpr int ShowModifierList = 32830;
inline constexpr int ShowRedirectorList = 32841;
inline constexpr int ShowComposer = 32829;
inline constexpr int SendToComposer = 32893;
inline constexpr int FindNext = 32795;
inline constexpr int SelectAll = 32809;
inline constexpr int ToggleBookmark = 33358;
inline constexpr int NextBookmark = 33359;
inline constexpr int ClearBookmarks = 33360;
inline constexpr int CopyCell = 32940;
inline constexpr int CopyRows = 32930;
inline constexpr int CopyUrls = 32926;
inline constexpr int CopyContentTypes = 32927;
inline constexpr int CopyDomains = 32928;
inline constexpr int CopyIpAddresses = 32929;
inline constexpr int CopyHeads = 32934;
inline constexpr int CopyRequestBody = 32935;
inline constexpr int CopyResponseBody = 32936;
inline constexpr int SaveRequestBody = 33428;
inline constexpr int SaveResponseBody = 33427;
inline constexpr int ExportMenu = 32777;  // the export button, whose menu holds the exports
inline constexpr int ExportSpreadsheet = 32784;
inline constexpr int ExportXml = 32785;
inline constexpr int ExportJson = 32786;
inline constexpr int ExportTsv = 32787;
inline constexpr int ExportBodies = 32790;
inline constexpr int ExportFolderTree = 32791;
inline constexpr int ShareLogs = 33425;
inline constexpr int OpenSharedLogs = 33426;
inline constexpr int InstallRootCertificate = 33376;
inline constexpr int InstallRootCertificateBar = 33434;
inline constexpr int JavaHelp = 33433;
inline constexpr int CheckForUpdates = 33380;
// Help documents, web pages and the prompts' answers.
inline constexpr int HelpOverview = 32855;
inline constexpr int HelpGettingStarted = 32856;
inline constexpr int HelpFaq = 32857;
inline constexpr int HelpManual = 32858;
inline constexpr int HelpApi = 32892;
inline constexpr int WebSite = 166;
inline constexpr int Support = 33371;
inline constexpr int FeedbackPage = 33372;
inline constexpr int Contact = 33374;
inline constexpr int MissedFeatures = 33322;
inline constexpr int DismissMissedFeatures = 33323;
inline constexpr int TakeSurvey = 33324;
inline constexpr int DismissSurvey = 33325;
inline constexpr int PresentationOffer = 33373;
// The ribbon's drop-down buttons of the two prompts: they carry only an enable state.
inline constexpr int FeedbackFormMenu = 33490;
inline constexpr int SurveyMenu = 33491;
inline constexpr int HelpDocumentsMenu = 33492;  // the ribbon's help button, whose menu holds the documents
inline constexpr int About = 57664;
}  // namespace cmd

}  // namespace velmora::ui
