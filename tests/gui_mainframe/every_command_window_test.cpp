// Every button of the ribbon (its drop-down items too), of the tab row and of
// the left action pane, clicked once on a desktop (openbox manages the test's
// display; the pointer is real input) while velmora-engine has fed the
// window: each click must have its command's effect — a pane with controls of
// its own, a box or file dialog, a program started, the clipboard, a state of
// the window. A dead button, or a pane that shows nothing, fails the test.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/core/grid_commands.h"
#include "grid/core/report_model.h"
#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"
#include "panes/pane_base_dlg.h"
#include "session/body_text.h"
#include "session/http_transaction.h"
#include "shell/core/help_links.h"
#include "shell/core/layout_preset.h"
#include "shell/core/left_action_pane.h"
#include "shell/core/quick_rules.h"
#include "shell/core/ribbon_layout.h"
#include "shell/core/shared_logs.h"
#include "shell/core/update_check.h"
#include "shell/left_action_pane.h"
#include "shell/main_ribbon.h"
#include "shell/tab_group_layer.h"
#include "support/gui/desktop_session.h"
#include "support/private_desktop.h"
#include "widgets/active_find_window.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/shell_services.h"
#include "widgets/themed_button.h"

using velmora::session::GetContentText;
using velmora::session::HttpTransaction;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A namespace of its own: the folder's files are compiled in batches.
namespace every_command {

// What a click must bring about.
enum class Effect {
    Pane,        // the pane shows, with controls of its own
    Box,         // a box or dialog of the kind named
    Launch,      // a program started (a page or a document opened)
    Clipboard,   // the clipboard changed
    Theme,       // the theme named
    Layout,      // the layout preset named
    ResetLook,   // the first layout preset
    Capture,     // capture stopped or resumed
    Clear,       // the sessions gone
    Remove,      // the selected session gone
    SelectAll,   // every row selected
    Find,        // the sessions' find window shown
    Bookmark,    // the selected session bookmarked or not
    NextMark,    // the bookmarked session selected
    ClearMarks,  // no session bookmarked
    Profile,     // a value of the profile written
    AppCommand,  // the application object's command (About)
    Grouping,    // the active grid's rows grouped by connection, or no longer
};

struct Expected {
    Effect effect;
    PaneId pane = PaneId::Structure;
    std::optional<ModalKind> box;  // none: a box of any kind
    bool confirmFirst = false;     // a question comes first; it is answered OK
    int value = 0;                // Theme, Layout
    const char* section = "";     // Profile
    const char* name = nullptr;   // Profile
};

Expected PaneOf(PaneId pane) { return {Effect::Pane, pane, std::nullopt}; }
Expected BoxOf(std::optional<ModalKind> kind) { return {Effect::Box, PaneId::Structure, kind}; }
// A question whether to drop the sessions (or rules) comes first.
Expected AfterQuestion(ModalKind kind) { return {Effect::Box, PaneId::Structure, kind, true}; }
Expected Just(Effect effect, int value = 0) { return {effect, PaneId::Structure, std::nullopt, false, value}; }
Expected ProfileValue(const char* section, const char* name) {
    return {Effect::Profile, PaneId::Structure, std::nullopt, false, 0, section, name};
}

// The effect of every command a button or a drop-down item raises.
const std::map<int, Expected>& ExpectedEffects() {
    static const std::map<int, Expected> effects = {
        {cmd::ShowComposer, PaneOf(PaneId::Composer)},
        {cmd::SendToComposer, PaneOf(PaneId::Composer)},
        {cmd::ShowConverter, PaneOf(PaneId::Converter)},
        {cmd::ShowFilterList2, PaneOf(PaneId::Filter)},
        {cmd::ShowHighlightingList, PaneOf(PaneId::Highlighting)},
        {cmd::ShowAutoResponderList, PaneOf(PaneId::AutoResponder)},
        {cmd::ShowModifierList, PaneOf(PaneId::Modifier)},
        {cmd::ShowRedirectorList, PaneOf(PaneId::TcpRedirector)},
        {quick::FilterNewRule, PaneOf(PaneId::FilterRule)},
        {quick::HighlightNewRule, PaneOf(PaneId::HighlightingRule)},
        {quick::ReplyNewRule, PaneOf(PaneId::AutoResponderRule)},
        {quick::ModifierNewRule, PaneOf(PaneId::ModifierRule)},
        {quick::RedirectNewRule, PaneOf(PaneId::TcpRedirectorRule)},
        {cmd::ShowSummary, PaneOf(PaneId::Summary)},
        {cmd::ShowStructure, PaneOf(PaneId::Structure)},
        {cmd::ShowRequestView, PaneOf(PaneId::RequestView)},
        {cmd::ShowResponseView, PaneOf(PaneId::ResponseView)},
        {cmd::ShowTimeline, PaneOf(PaneId::Timeline)},
        {cmd::ShowDomains, PaneOf(PaneId::TopDomains)},
        {cmd::ShowContentTypes, PaneOf(PaneId::TopContentTypes)},
        {cmd::ShowLongest, PaneOf(PaneId::LongestRequests)},
        {cmd::ShowLargest, PaneOf(PaneId::LargestRequests)},

        {cmd::OpenSessions, AfterQuestion(ModalKind::OpenFile)},
        {cmd::SaveSessions, BoxOf(ModalKind::SaveFile)},
        {cmd::ImportLogFolder, AfterQuestion(ModalKind::FolderPicker)},
        {cmd::ExportSpreadsheet, Just(Effect::Launch)},  // written to a private file and opened
        {cmd::ExportJson, BoxOf(ModalKind::SaveFile)},
        {cmd::ExportXml, BoxOf(ModalKind::SaveFile)},
        {cmd::ExportTsv, BoxOf(ModalKind::SaveFile)},
        {cmd::SaveRequestBody, BoxOf(ModalKind::SaveFile)},
        {cmd::SaveResponseBody, BoxOf(ModalKind::SaveFile)},
        {cmd::ExportRules, BoxOf(ModalKind::SaveFile)},
        {cmd::ImportRules, AfterQuestion(ModalKind::OpenFile)},
        {cmd::ResetRules, BoxOf(ModalKind::ProgramBox)},
        {cmd::InstallRootCertificate, BoxOf(std::nullopt)},
        {cmd::MissedFeatures, BoxOf(ModalKind::Dialog)},
        {cmd::PresentationOffer, BoxOf(ModalKind::Dialog)},
        {cmd::ShareLogs, BoxOf(ModalKind::Dialog)},             // the consent
        {cmd::OpenSharedLogs, AfterQuestion(ModalKind::Dialog)},  // the id form

        {cmd::WebSite, Just(Effect::Launch)},
        {cmd::HelpOverview, Just(Effect::Launch)},
        {cmd::HelpGettingStarted, Just(Effect::Launch)},
        {cmd::HelpFaq, Just(Effect::Launch)},
        {cmd::HelpManual, Just(Effect::Launch)},
        {cmd::HelpApi, Just(Effect::Launch)},
        {cmd::Support, Just(Effect::Launch)},
        {cmd::FeedbackPage, Just(Effect::Launch)},
        {cmd::Contact, Just(Effect::Launch)},
        {cmd::TakeSurvey, Just(Effect::Launch)},

        {cmd::CopyRows, Just(Effect::Clipboard)},
        {cmd::CopyUrls, Just(Effect::Clipboard)},
        {cmd::CopyDomains, Just(Effect::Clipboard)},
        {cmd::CopyContentTypes, Just(Effect::Clipboard)},
        {cmd::CopyIpAddresses, Just(Effect::Clipboard)},
        {cmd::CopyHeads, Just(Effect::Clipboard)},
        {cmd::CopyRequestBody, Just(Effect::Clipboard)},
        {cmd::CopyResponseBody, Just(Effect::Clipboard)},

        {cmd::ThemeDark, Just(Effect::Theme, static_cast<int>(ThemeId::Dark))},
        {cmd::ThemeLight, Just(Effect::Theme, static_cast<int>(ThemeId::Light))},
        {cmd::LayoutBottom, Just(Effect::Layout, 0)},
        {cmd::LayoutRight, Just(Effect::Layout, 1)},
        {cmd::ResetLayoutAndTheme, Just(Effect::ResetLook)},
        {cmd::ToggleCapture, Just(Effect::Capture)},
        {cmd::ClearSessions, Just(Effect::Clear)},
        {cmd::RemoveSelected, Just(Effect::Remove)},
        {cmd::SelectAll, Just(Effect::SelectAll)},
        {cmd::Find, Just(Effect::Find)},
        {cmd::ToggleBookmark, Just(Effect::Bookmark)},
        {cmd::NextBookmark, Just(Effect::NextMark)},
        {cmd::ClearBookmarks, Just(Effect::ClearMarks)},
        {cmd::DismissMissedFeatures, ProfileValue("", kAskMissedFeaturesValue)},
        {cmd::DismissSurvey, ProfileValue("", kSurveyShownValue)},
        {cmd::CheckForUpdates, ProfileValue(kUpdateSection, kUpdateDayValue)},
        {cmd::About, Just(Effect::AppCommand)},
        {cmd::GroupByConnection, Just(Effect::Grouping)},
    };
    return effects;
}

// One click: on a ribbon button (with the item chosen from its drop-down), a
// button of the tab row, or a button of the left pane (with the item chosen
// from its popup).
struct Click {
    enum class Where { Ribbon, TabRow, LeftPane } where;
    int page = 0;     // the ribbon page
    int button = 0;   // the ribbon button's command, or the left pane's row
    int command = 0;  // what the click (or the chosen item) raises
    std::string Name() const {
        const char* place = where == Where::Ribbon ? "ribbon" : where == Where::TabRow ? "tab row" : "left pane";
        return std::string(place) + " button " + std::to_string(button) + " -> command " + std::to_string(command);
    }
};

void CollectPopupCommands(const std::vector<PopupMenuItem>& items, std::vector<int>& out) {
    for (const PopupMenuItem& item : items) {
        if (item.kind == PopupMenuItem::Kind::Command) out.push_back(item.id);
        CollectPopupCommands(item.children, out);
    }
}

// Every click a user can make, in the order of the bars; clearing the
// sessions comes last, so that the clicks before it have sessions to act on.
std::vector<Click> EveryClick() {
    std::vector<Click> clicks;
    int page = 0;
    for (const RibbonPageSpec& spec : RibbonPages()) {
        for (const RibbonPanelSpec& panel : spec.panels)
            for (const RibbonButtonSpec& button : panel.buttons) {
                if (button.menu.empty()) clicks.push_back({Click::Where::Ribbon, page, button.command, button.command});
                for (const RibbonMenuItemSpec& item : button.menu)
                    clicks.push_back({Click::Where::Ribbon, page, button.command, item.command});
            }
        ++page;
    }
    for (const LeftPaneButton& row : kLeftPaneButtons) {
        if (row.popup == LeftPanePopup::None) {
            clicks.push_back({Click::Where::LeftPane, 0, row.row, row.command});
            continue;
        }
        std::vector<int> commands;
        CollectPopupCommands(LeftPanePopupItems(row.popup, ThemeId::Light), commands);
        for (int command : commands) clicks.push_back({Click::Where::LeftPane, 0, row.row, command});
    }
    clicks.push_back({Click::Where::TabRow, 0, cmd::ToggleCapture, cmd::ToggleCapture});
    clicks.push_back({Click::Where::TabRow, 0, cmd::ClearSessions, cmd::ClearSessions});
    return clicks;
}

class EveryCommandWindow : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        unsetenv("VELMORA_UNATTENDED");
        MainFrameWithStandInProcess::SetUp();
        ASSERT_TRUE(wm_.Managing()) << wm_.Failure();
        SetCurrentThemeCache(&themeCache_);
        SetCurrentLayoutPresetCache(&layoutPresets_);
        Start({"--count", "400", "--rate", "40", "--seed", "103", "--sizes", "small", "--inbound", "0",
               "--protocols", Protocols()});
        ASSERT_FALSE(HasFatalFailure());
        frame_->Raise();
        ribbon_ = frame_->Ribbon();
        ASSERT_NE(ribbon_, nullptr);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Grid()->GetRowCount() >= 60; }, seconds(120)))
            << "rows: " << Grid()->GetRowCount();
        wxTheApp->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++aboutRequests_; }, cmd::About);
    }
    void TearDown() override {
        std::vector<wxWindow*> open(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        for (wxWindow* window : open)
            if (window != frame_) window->Close(true);
        MainFrameWithStandInProcess::TearDown();
        SetCurrentLayoutPresetCache(nullptr);
        SetCurrentThemeCache(nullptr);
    }

    // The stand-in's protocol mix.
    virtual std::string Protocols() const { return "http1=100"; }
    CGridControl* Grid() const { return frame_->OutboundGrid(); }
    CTabGroupLayer& Layer() const { return *frame_->DockLayer(); }
    bool IsOnScreen(PaneId id) const {
        wxWindow* window = Layer().ContentWindow(id);
        return window != nullptr && window->IsShownOnScreen();
    }
    static void Settle(milliseconds time) { testsupport::PumpEventsUntil([] { return false; }, time); }
    void RunCommand(int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame_);
        frame_->ProcessWindowEvent(command);
        testsupport::PumpPendingEvents();
    }

    // A shown session with a text body on both sides, selected by a click on
    // its row (so that the clicked cell is one of its cells too).
    testing::AssertionResult SelectSessionWithBodies() {
        if (frame_->IsCaptureStopped()) RunCommand(cmd::ToggleCapture);
        const ReportModel& model = *Grid()->GetReportModel();
        uint32_t chosen = 0;
        testsupport::PumpEventsUntil(
            [&] {
                for (int i = model.GetRowCount() - 1; i >= 0 && chosen == 0; --i) {
                    const GridRowEntry* entry = Grid()->GetRowEntry(model.GetRowRecord(i));
                    if (entry == nullptr || entry->transaction == nullptr) continue;
                    const HttpTransaction& t = *entry->transaction;
                    if (GetContentText(t.Request).empty() || GetContentText(t.Response).empty()) continue;
                    chosen = entry->transactionId;
                }
                return chosen != 0;
            },
            seconds(60));
        if (chosen == 0) return testing::AssertionFailure() << "no session with both bodies arrived";
        if (auto clicked = ClickRow(chosen); !clicked) return clicked;
        selected_ = chosen;
        return testing::AssertionSuccess();
    }
    // A click on the row of session `id`, which then is the selection.
    // Traffic keeps arriving meanwhile and the grid may scroll or re-sort
    // between the aim and the press: the click is made only while the row
    // under the pointer is the session's, and aimed again only when the press
    // selected another session. A press that selected nothing fails: the grid
    // dropped the click.
    testing::AssertionResult ClickRow(uint32_t id) {
        const ReportModel& model = *Grid()->GetReportModel();
        auto rowOf = [&] { return model.GetRowIndex(static_cast<const ReportRecord*>(Grid()->FindRecord(id))); };
        auto& report = *Grid()->GetReport();
        const std::vector<uint32_t> aimed{id};
        int row = -1;
        for (int attempt = 0; attempt < 5; ++attempt) {
            row = rowOf();
            if (row < 0) return testing::AssertionFailure() << "session " << id << " has no row";
            report.ScrollToRow(std::max(0, row - 2));
            Settle(milliseconds(100));
            row = rowOf();
            const ViewRect rect = report.GetGeometry().RowRect(row);
            const wxPoint aim(120, rect.y + rect.height / 2);
            MoveTo(report.ClientToScreen(aim));
            testsupport::PumpPendingEvents();
            if (rowOf() != row || report.GetGeometry().RowAtY(aim.y) != row) continue;
            const std::vector<uint32_t> before = SelectedIds();
            sim_.MouseClick();
            testsupport::PumpEventsUntil([&] { return SelectedIds() == aimed || SelectedIds() != before; },
                                         seconds(20));
            const std::vector<uint32_t> after = SelectedIds();
            if (after == aimed) return testing::AssertionSuccess();
            // Another session selected, or the one selected before when the
            // press landed on its row after all: the row moved under the press.
            const int pressed = report.GetGeometry().RowAtY(aim.y);
            const auto* entry = pressed >= 0 && pressed < model.GetRowCount()
                                    ? Grid()->GetRowEntry(model.GetRowRecord(pressed))
                                    : nullptr;
            const bool anotherSelected =
                after.size() == 1 && (after != before || (entry != nullptr && entry->transactionId == after[0]));
            if (!anotherSelected)
                return testing::AssertionFailure()
                       << "the press on row " << row << " (session " << id << ") selected nothing";
        }
        return testing::AssertionFailure() << "the click on row " << row << " did not select session " << id
                                            << ": each press landed on another session's row";
    }
    std::vector<uint32_t> SelectedIds() const { return ::SelectedIds(*Grid()); }
    const HttpTransaction* Selected() const { return frame_->Store().FindTransaction(selected_); }

    void MoveTo(const wxPoint& point) { testsupport::MovePointerTo(sim_, point); }
    testing::AssertionResult ClickAt(wxWindow* window, const wxRect& clientRect) {
        if (window == nullptr || !window->IsShownOnScreen()) return testing::AssertionFailure() << "not on screen";
        MoveTo(window->ClientToScreen(clientRect.GetPosition() + clientRect.GetSize() / 2));
        sim_.MouseClick();
        testsupport::PumpPendingEvents();
        return testing::AssertionSuccess();
    }

    // The click itself: the ribbon's page first, the item of a drop-down
    // chosen through the popup seam once its menu drops.
    testing::AssertionResult Press(const Click& click) {
        const size_t menusBefore = menus_.Requests().size();
        bool dropsMenu = false;
        switch (click.where) {
            case Click::Where::Ribbon: {
                ribbon_->Bar()->SetActivePage(click.page);
                CRibbonButtonBar* bar = ribbon_->ButtonBarOf(click.button);
                if (bar == nullptr) return testing::AssertionFailure() << "no bar holds the button";
                if (!testsupport::PumpEventsUntil([&] { return bar->IsShownOnScreen() && bar->IsButtonEnabled(click.button); },
                                                  seconds(20)))
                    return testing::AssertionFailure() << "the button stayed disabled or hidden";
                dropsMenu = !RibbonMenuOf(click.button).empty();
                if (dropsMenu) menus_.Choose(click.command);
                // The bar lays a page out after it shows it: the click waits
                // until the bar itself says the pointer is over the button.
                const auto hovered = [&] {
                    wxRibbonButtonBarButtonBase* item = bar->GetHoveredItem();
                    return item != nullptr && bar->GetItemId(item) == click.button;
                };
                const auto deadline = std::chrono::steady_clock::now() + seconds(30);
                while (!hovered()) {
                    if (std::chrono::steady_clock::now() >= deadline)
                        return testing::AssertionFailure() << "the pointer never got onto the button";
                    const wxRect rect = bar->GetItemRect(click.button);
                    if (rect.IsEmpty()) return testing::AssertionFailure() << "the button has no place on its bar";
                    const wxPoint centre = bar->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2);
                    // A pointer already there moves off first, so the bar
                    // sees a motion.
                    if (wxGetMousePosition() == centre) MoveTo(centre + wxPoint(0, 2));
                    MoveTo(centre);
                    testsupport::PumpEventsUntil(hovered, milliseconds(250));
                }
                sim_.MouseClick();
                testsupport::PumpPendingEvents();
                break;
            }
            case Click::Where::TabRow: {
                CThemedButton* button =
                    click.button == cmd::ToggleCapture ? ribbon_->CaptureToggle() : ribbon_->ClearButton();
                if (!testsupport::PumpEventsUntil([&] { return button->IsEnabled(); }, seconds(20)))
                    return testing::AssertionFailure() << "the button stayed disabled";
                const auto deadline = std::chrono::steady_clock::now() + seconds(30);
                while (!button->IsHot()) {
                    if (std::chrono::steady_clock::now() >= deadline)
                        return testing::AssertionFailure() << "the pointer never got onto the button";
                    MoveTo(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
                    testsupport::PumpEventsUntil([button] { return button->IsHot(); }, milliseconds(250));
                }
                sim_.MouseClick();
                break;
            }
            case Click::Where::LeftPane: {
                CLeftActionPane* pane = frame_->LeftActionPane();
                if (pane == nullptr) return testing::AssertionFailure() << "no left pane";
                wxWindow* button = reinterpret_cast<wxWindow*>(pane->ButtonForIndex(click.button));
                const LeftPaneButton& row = LeftPaneButtonForIndex(click.button);
                dropsMenu = row.popup != LeftPanePopup::None;
                if (dropsMenu) menus_.Choose(click.command);
                if (auto clicked = ClickAt(button, wxRect(wxPoint(0, 0), button->GetClientSize())); !clicked)
                    return clicked;
                break;
            }
        }
        if (dropsMenu &&
            !testsupport::PumpEventsUntil([&] { return menus_.Requests().size() > menusBefore; }, seconds(20)))
            return testing::AssertionFailure() << "the click dropped no menu";
        return testing::AssertionSuccess();
    }

    // The pane dialog in or under `window`; null when there is none.
    static const CPaneBaseDlg* FindPaneDialog(const wxWindow* window) {
        if (const auto* dialog = dynamic_cast<const CPaneBaseDlg*>(window)) return dialog;
        for (const wxWindow* child : window->GetChildren())
            if (const CPaneBaseDlg* found = FindPaneDialog(child)) return found;
        return nullptr;
    }
    // Every shown window inside `window`.
    static int ShownDescendants(const wxWindow* window) {
        int count = 0;
        for (const wxWindow* child : window->GetChildren())
            if (child->IsShown()) count += 1 + ShownDescendants(child);
        return count;
    }

    // Brings the window into the state in which the click has an effect to
    // see, and returns the check of that effect.
    std::function<testing::AssertionResult()> Prepare(int command, const Expected& expected) {
        using testing::AssertionFailure;
        using testing::AssertionSuccess;
        switch (expected.effect) {
            case Effect::Pane: {
                const PaneId pane = expected.pane;
                if (IsOnScreen(pane)) {
                    Layer().Close(pane);
                    testsupport::PumpEventsUntil([&] { return !IsOnScreen(pane); }, seconds(20));
                }
                return [this, pane]() -> testing::AssertionResult {
                    if (!IsOnScreen(pane)) return AssertionFailure() << "pane " << ToInt(pane) << " not shown";
                    // A pane dialog must hold controls; a pane that is one
                    // control of its own (the summary) draws itself.
                    const CPaneBaseDlg* dialog = FindPaneDialog(Layer().ContentWindow(pane));
                    if (dialog != nullptr && ShownDescendants(dialog) < 1)
                        return AssertionFailure() << "pane " << ToInt(pane) << " shows no control";
                    return AssertionSuccess();
                };
            }
            case Effect::Box: {
                const size_t before = boxes_.Requests().size();
                const std::optional<ModalKind> kind = expected.box;
                if (expected.confirmFirst) boxes_.Answer(IDOK);
                return [this, before, kind]() -> testing::AssertionResult {
                    for (size_t i = before; i < boxes_.Requests().size(); ++i)
                        if (!kind || boxes_.Requests()[i].kind == *kind) return AssertionSuccess();
                    return AssertionFailure() << "no box of kind " << (kind ? static_cast<int>(*kind) : -1) << " among "
                                              << boxes_.Requests().size() - before;
                };
            }
            case Effect::Launch: {
                const size_t before = desktop_.launcher.launched.size();
                return [this, before]() -> testing::AssertionResult {
                    if (desktop_.launcher.launched.size() > before) return AssertionSuccess();
                    return AssertionFailure() << "nothing started";
                };
            }
            case Effect::Clipboard: {
                CopyTextToClipboard("mark");
                return []() -> testing::AssertionResult {
                    const std::optional<wxString> text = testsupport::ClipboardText();
                    if (!text.has_value() || *text != "mark") return AssertionSuccess();
                    return AssertionFailure() << "the clipboard kept its text";
                };
            }
            case Effect::Theme: {
                const auto wanted = static_cast<ThemeId>(expected.value);
                RunCommand(wanted == ThemeId::Dark ? cmd::ThemeLight : cmd::ThemeDark);
                return [wanted]() -> testing::AssertionResult {
                    if (GetTheme() == wanted) return AssertionSuccess();
                    return AssertionFailure() << "the theme did not change";
                };
            }
            case Effect::Layout: {
                const int wanted = expected.value;
                RunCommand(wanted == 0 ? cmd::LayoutRight : cmd::LayoutBottom);
                testsupport::PumpEventsUntil([&] { return GetLayoutPreset() != wanted; }, seconds(20));
                return [wanted]() -> testing::AssertionResult {
                    if (GetLayoutPreset() == wanted) return AssertionSuccess();
                    return AssertionFailure() << "the layout preset stayed " << GetLayoutPreset();
                };
            }
            case Effect::ResetLook: {
                RunCommand(cmd::LayoutRight);
                testsupport::PumpEventsUntil([&] { return GetLayoutPreset() == 1; }, seconds(20));
                return []() -> testing::AssertionResult {
                    if (GetLayoutPreset() == 0) return AssertionSuccess();
                    return AssertionFailure() << "the layout preset stayed " << GetLayoutPreset();
                };
            }
            case Effect::Capture: {
                const bool stopped = frame_->IsCaptureStopped();
                return [this, stopped]() -> testing::AssertionResult {
                    if (frame_->IsCaptureStopped() != stopped) return AssertionSuccess();
                    return AssertionFailure() << "capture stayed " << (stopped ? "stopped" : "on");
                };
            }
            case Effect::Clear: {
                const size_t before = frame_->Store().Count();
                return [this, before]() -> testing::AssertionResult {
                    if (before > 0 && frame_->Store().Count() < before && Selected() == nullptr)
                        return AssertionSuccess();
                    return AssertionFailure() << "the store kept " << frame_->Store().Count() << " of " << before;
                };
            }
            case Effect::Remove:
                return [this]() -> testing::AssertionResult {
                    if (Selected() == nullptr) return AssertionSuccess();
                    return AssertionFailure() << "the selected session stayed";
                };
            case Effect::SelectAll: {
                const int rows = Grid()->GetRowCount();
                return [this, rows]() -> testing::AssertionResult {
                    if (rows > 1 && static_cast<int>(SelectedIds().size()) >= rows) return AssertionSuccess();
                    return AssertionFailure() << SelectedIds().size() << " of " << rows << " rows selected";
                };
            }
            case Effect::Find:
                return []() -> testing::AssertionResult {
                    const wxWindow* find = ActiveFindWindow();
                    if (find != nullptr && find->IsShownOnScreen()) return AssertionSuccess();
                    return AssertionFailure() << "no find window";
                };
            case Effect::Bookmark: {
                const int32_t before = Selected()->IsBookmarked;
                return [this, before]() -> testing::AssertionResult {
                    if (Selected() != nullptr && Selected()->IsBookmarked != before) return AssertionSuccess();
                    return AssertionFailure() << "the bookmark stayed " << before;
                };
            }
            case Effect::NextMark: {
                // The selected session the only one bookmarked (the traffic
                // still comes in, so the bookmark click before chose another
                // session), then another one selected.
                const uint32_t marked = selected_;
                RunCommand(cmd::ClearBookmarks);
                RunCommand(cmd::ToggleBookmark);
                const std::vector<uint32_t> all = [&] {
                    std::vector<GridRowEntry> rows;
                    Grid()->GetAllTransactions(rows);
                    std::vector<uint32_t> ids;
                    for (const GridRowEntry& row : rows) ids.push_back(row.transactionId);
                    return ids;
                }();
                for (uint32_t id : all)
                    if (id != marked) {
                        EXPECT_TRUE(ClickRow(id));
                        break;
                    }
                return [this, marked]() -> testing::AssertionResult {
                    if (SelectedIds() == std::vector<uint32_t>{marked}) return AssertionSuccess();
                    return AssertionFailure() << "the bookmarked session " << marked << " was not selected";
                };
            }
            case Effect::ClearMarks: {
                if (Selected()->IsBookmarked == 0) RunCommand(cmd::ToggleBookmark);
                return [this]() -> testing::AssertionResult {
                    for (const auto& record : frame_->Store().Transactions())
                        if (record->IsBookmarked != 0) return AssertionFailure() << record->Id << " stayed marked";
                    return AssertionSuccess();
                };
            }
            case Effect::Profile: {
                const std::string section = expected.section, name = expected.name;
                profile_.DeleteValue(section, name);
                return [this, section, name]() -> testing::AssertionResult {
                    if (profile_.GetInt(section, name, -1) != -1) return AssertionSuccess();
                    return AssertionFailure() << "the profile value " << section << "\\" << name << " stayed unwritten";
                };
            }
            case Effect::Grouping: {
                const bool grouped = Grid()->GetConnectionTreeMode();
                return [this, grouped]() -> testing::AssertionResult {
                    if (Grid()->GetConnectionTreeMode() != grouped) return AssertionSuccess();
                    return AssertionFailure() << "the grouping stayed " << grouped;
                };
            }
            case Effect::AppCommand: {
                const int before = aboutRequests_;
                return [this, before]() -> testing::AssertionResult {
                    if (aboutRequests_ > before) return AssertionSuccess();
                    return AssertionFailure() << "the application object got no command";
                };
            }
        }
        return [] { return testing::AssertionFailure() << "unknown effect"; };
    }

    // Closes what the click opened.
    void CloseWhatOpened(const Expected& expected) {
        if (expected.effect == Effect::Pane) {
            Layer().Close(expected.pane);
            testsupport::PumpEventsUntil([&] { return !IsOnScreen(expected.pane); }, seconds(20));
        }
        if (expected.effect == Effect::Find)
            if (wxWindow* find = ActiveFindWindow()) find->Close(true);
        if (expected.effect == Effect::Grouping && Grid()->GetConnectionTreeMode()) RunCommand(cmd::GroupByConnection);
        Settle(milliseconds(50));
    }

    void ClickAll(const std::vector<Click>& clicks);

    testsupport::WindowManager wm_;
    testsupport::PrivateDesktop desktop_{env_};
    LayoutPresetCache layoutPresets_{profile_};
    ScriptedModalPresenter boxes_;
    ScopedModalOverride modalSeam_{boxes_};
    ScriptedPopupMenuPresenter menus_;
    ScopedPopupMenuOverride menuSeam_{menus_};
    wxUIActionSimulator sim_;
    CMainRibbon* ribbon_ = nullptr;
    uint32_t selected_ = 0;
    int aboutRequests_ = 0;
};

// Clicks each of `clicks` in turn and checks its effect.
void EveryCommandWindow::ClickAll(const std::vector<Click>& clicks) {
    ASSERT_FALSE(clicks.empty());
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.Name());
        const auto found = ExpectedEffects().find(click.command);
        ASSERT_NE(found, ExpectedEffects().end()) << "no effect is named for command " << click.command;
        ASSERT_TRUE(SelectSessionWithBodies());
        const std::function<testing::AssertionResult()> check = Prepare(click.command, found->second);
        ASSERT_TRUE(Press(click));
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return bool(check()); }, seconds(30))) << check().message();
        CloseWhatOpened(found->second);
    }
}

std::vector<Click> ClicksWhere(const std::function<bool(const Click&)>& wanted) {
    std::vector<Click> chosen;
    for (const Click& click : EveryClick())
        if (wanted(click)) chosen.push_back(click);
    return chosen;
}

TEST_F(EveryCommandWindow, EveryButtonAndItemOfTheRibbonsFirstPageHasItsEffect) {
    ClickAll(ClicksWhere([](const Click& c) { return c.where == Click::Where::Ribbon && c.page == 0; }));
}

TEST_F(EveryCommandWindow, EveryButtonAndItemOfTheOtherRibbonPagesAndTheTabRowHasItsEffect) {
    ClickAll(ClicksWhere([](const Click& c) {
        return (c.where == Click::Where::Ribbon && c.page != 0) || c.where == Click::Where::TabRow;
    }));
}

TEST_F(EveryCommandWindow, EveryButtonAndPopupItemOfTheLeftPaneHasItsEffect) {
    ClickAll(ClicksWhere([](const Click& c) { return c.where == Click::Where::LeftPane; }));
}

// The ribbon page that holds the button of `command`; -1 for none.
int RibbonPageOf(int command) {
    int page = 0;
    for (const RibbonPageSpec& spec : RibbonPages()) {
        for (const RibbonPanelSpec& panel : spec.panels)
            for (const RibbonButtonSpec& button : panel.buttons)
                if (button.command == command) return page;
        ++page;
    }
    return -1;
}

Click RibbonClick(int command) { return {Click::Where::Ribbon, RibbonPageOf(command), command, command}; }

// Log sharing from the Help page: the two small buttons beside Feedback open
// the consent to share the sessions and, after the question whether to drop
// the sessions shown, the form that asks for a share id.
TEST_F(EveryCommandWindow, TheHelpPageOpensTheShareLogsDialogAndTheSharedLogsForm) {
    ASSERT_EQ(RibbonPageOf(cmd::ShareLogs), RibbonPageOf(cmd::FeedbackPage));
    ASSERT_EQ(RibbonPageOf(cmd::OpenSharedLogs), RibbonPageOf(cmd::FeedbackPage));
    const auto opened = [&](size_t from, const char* dialog) {
        for (size_t i = from; i < boxes_.Requests().size(); ++i)
            if (boxes_.Requests()[i].text == dialog) return true;
        return false;
    };

    // Capture paused: the sessions to share stay as many.
    if (!frame_->IsCaptureStopped()) RunCommand(cmd::ToggleCapture);
    Settle(milliseconds(200));
    size_t before = boxes_.Requests().size();
    ASSERT_TRUE(Press(RibbonClick(cmd::ShareLogs)));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return opened(before, kShareLogsDialog); }, seconds(30)));
    // The consent names the sessions to be shared.
    const ModalRequest& consent = boxes_.Requests().back();
    ASSERT_FALSE(consent.texts.empty());
    EXPECT_NE(consent.texts[0].find(" " + std::to_string(frame_->Store().Count()) + " sessions"), std::string::npos)
        << consent.texts[0];
    // Small buttons: each lower than the large Feedback button beside them.
    CRibbonButtonBar* bar = ribbon_->ButtonBarOf(cmd::ShareLogs);
    ASSERT_EQ(bar, ribbon_->ButtonBarOf(cmd::FeedbackPage));
    EXPECT_LT(2 * bar->GetItemRect(cmd::ShareLogs).height, bar->GetItemRect(cmd::FeedbackPage).height + 8);
    EXPECT_EQ(bar->GetItemRect(cmd::ShareLogs).x, bar->GetItemRect(cmd::OpenSharedLogs).x);

    before = boxes_.Requests().size();
    boxes_.Answer(IDOK);  // drop the sessions shown
    ASSERT_TRUE(Press(RibbonClick(cmd::OpenSharedLogs)));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return opened(before, kShareLogsImportDialog); }, seconds(30)));
    EXPECT_EQ(boxes_.Requests()[before].kind, ModalKind::ProgramBox);
    // The form was dismissed: the sessions stay.
    EXPECT_GT(frame_->Store().Count(), 0u);

    // Without sessions there is nothing to share; shared logs can still be opened.
    EXPECT_TRUE(bar->IsButtonEnabled(cmd::ShareLogs));
    RunCommand(cmd::ClearSessions);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !bar->IsButtonEnabled(cmd::ShareLogs); }, seconds(20)))
        << frame_->Store().Count() << " sessions stayed";
    EXPECT_TRUE(bar->IsButtonEnabled(cmd::OpenSharedLogs));
}

// The same window fed HTTP/2 sessions too, which group under their connections.
class EveryCommandWindowWithConnections : public EveryCommandWindow {
protected:
    std::string Protocols() const override { return "http1=50,http2=50"; }
};

// Grouping by connection from the View page: each click switches the active
// grid's rows, and the button's check follows the grid.
TEST_F(EveryCommandWindowWithConnections, TheViewPageSwitchesGroupingByConnectionOnAndOff) {
    CRibbonButtonBar* bar = ribbon_->ButtonBarOf(cmd::GroupByConnection);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(RibbonPageOf(cmd::GroupByConnection), RibbonPageOf(cmd::ShowTimeline));
    ASSERT_FALSE(Grid()->GetConnectionTreeMode());
    // A connection's row holds the rows of its sessions.
    const auto hasConnectionRows = [&] {
        const ReportModel& model = *Grid()->GetReportModel();
        const std::vector<ReportRecord*>& top = model.GetChildren(nullptr);
        return std::any_of(top.begin(), top.end(),
                           [&](const ReportRecord* record) { return model.GetChildCount(record) > 0; });
    };
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !bar->IsButtonChecked(cmd::GroupByConnection); }, seconds(10)));
    EXPECT_FALSE(hasConnectionRows());
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(Press(RibbonClick(cmd::GroupByConnection)));
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return Grid()->GetConnectionTreeMode() == on; }, seconds(20)));
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return bar->IsButtonChecked(cmd::GroupByConnection) == on; },
                                                 seconds(20)));
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return hasConnectionRows() == on; }, seconds(20)));
        // The check stays with the grid through later idle passes.
        Settle(milliseconds(300));
        EXPECT_EQ(bar->IsButtonChecked(cmd::GroupByConnection), on);
    }
}

// Every id a bar raises is one of the commands above.
TEST(EveryCommand, EachClickOfTheBarsNamesItsEffect) {
    const std::vector<Click> clicks = EveryClick();
    EXPECT_GT(clicks.size(), 100u);
    for (const Click& click : clicks) EXPECT_TRUE(ExpectedEffects().contains(click.command)) << click.Name();
}

}  // namespace
