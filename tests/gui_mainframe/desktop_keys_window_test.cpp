// The keys and tooltips of the tool panes and boxes on a desktop: openbox
// manages the test's display, the keys and the pointer are real input through
// the X server, and velmora-engine feeds the window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/core/report_model.h"
#include "widgets/pointer_tooltip.h"
#include "panes/core/pane_ids.h"
#include "shell/about_dialog.h"
#include "shell/left_action_pane.h"
#include "shell/svg_icon_button.h"
#include "support/gui/desktop_session.h"
#include "support/streaming_http_server.h"
#include "widgets/action_button.h"
#include "tools/data_converter_dlg.h"
#include "tools/http_submitter_dlg.h"
#include "tools/regex_tester_dlg.h"
#include "tools/tool_pane_dialogs.h"
#include "views/syntax_edit_control.h"
#include "widgets/message_box.h"
#include "widgets/themed_button.h"
#include "widgets/toolkit_modal.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The toolkit's tooltip windows that are on the screen now.
int ShownToolkitTips() {
    int shown = 0;
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at != nullptr; at = at->next) {
        auto* widget = static_cast<GtkWidget*>(at->data);
        if (std::string(G_OBJECT_TYPE_NAME(widget)) == "GtkTooltipWindow" && gtk_widget_get_mapped(widget)) ++shown;
    }
    g_list_free(windows);
    return shown;
}

// The program's box that is up, if any.
CMessageBoxDlg* ShownMessageBox() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* box = dynamic_cast<CMessageBoxDlg*>(window); box != nullptr && box->IsShownOnScreen()) return box;
    return nullptr;
}

class DesktopKeys : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        ASSERT_TRUE(wm_.Managing()) << wm_.Failure();
        TrackModalDialogs();
    }
    void StartWindow(const std::vector<std::string>& arguments = {"--count", "20", "--rate", "0", "--seed", "86",
                                                                   "--sizes", "small"}) {
        Start(arguments);
        ASSERT_FALSE(HasFatalFailure());
        frame_->Raise();
        ASSERT_TRUE(testsupport::WaitForFocusIn(frame_)) << testsupport::FocusState();
    }
    // Shows the tool pane `id` and waits until `dialog` is on the screen.
    void ShowPane(PaneId id, const std::function<wxWindow*()>& dialog) {
        frame_->ShowToolPane(ToInt(id));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return dialog() != nullptr && dialog()->IsShownOnScreen(); }, seconds(20)));
        testsupport::PumpEventsUntil([] { return false; }, milliseconds(200));  // laid out
    }
    // Rests the pointer on the middle of `button` until its tip appears; the
    // middle is taken anew at each try, as the left pane can still be laid out
    // when the window has just come up, and a motion lost before the button
    // takes the pointer is made again. `centre` is where the pointer rests.
    bool RestOnUntilTipShows(CSvgIconButton* button, wxPoint& centre) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const wxRect rect = button->GetScreenRect();
            centre = rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
            testsupport::MovePointerTo(sim_, centre + wxPoint(attempt % 2, 0));
            if (testsupport::PumpEventsUntil([&] { return button->IsHot() && ShownToolkitTips() > 0; }, seconds(3)))
                return true;
        }
        return false;
    }
    // What a missing tip's failure shows of the button.
    static std::string TipState(CSvgIconButton* button) {
        const wxRect rect = button->GetScreenRect();
        const wxPoint pointer = wxGetMousePosition();
        return "no tip over the button at " + std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
               std::to_string(rect.width) + "x" + std::to_string(rect.height) + "; pointer at " +
               std::to_string(pointer.x) + "," + std::to_string(pointer.y) + (button->IsHot() ? ", hot" : ", not hot") +
               (gtk_widget_get_has_tooltip(button->GetHandle()) ? ", has a tip" : ", has no tip") +
               ", tips shown " + std::to_string(ShownToolkitTips());
    }
    void ClickOn(wxWindow* window) {
        const wxRect rect = window->GetScreenRect();
        testsupport::MovePointerTo(sim_, rect.GetPosition() + wxPoint(std::min(rect.width / 2, 40), rect.height / 2));
        sim_.MouseClick();
        testsupport::PumpPendingEvents();
    }
    // A key with real input; waits until the toolkit has dealt with it.
    void Key(int code, int modifiers = wxMOD_NONE) {
        sim_.Char(code, modifiers);
        testsupport::PumpEventsUntil([] { return false; }, milliseconds(60));
    }
    void Type(const std::string& text) {
        for (char c : text) Key(c);
    }
    // Waits until the focus lies inside `window`.
    bool FocusSettlesIn(const wxWindow* window) {
        return testsupport::PumpEventsUntil([&] { return testsupport::IsWithin(testsupport::FocusedWindow(), window); },
                                            seconds(10));
    }
    static std::string NameOf(const wxWindow* window) {
        const wxRect rect = window->GetScreenRect();
        return std::string(wxString(window->GetClassInfo()->GetClassName()).utf8_str()) + "@" +
               std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
               std::to_string(rect.height);
    }
    static std::string FocusName() {
        if (const wxWindow* focus = testsupport::FocusedWindow()) return "focus: " + NameOf(focus);
        const wxWindow* focus = testsupport::FocusedWindow();
        if (focus == nullptr) return "focus: none";
        std::string chain;
        for (const wxWindow* w = focus; w != nullptr && !w->IsTopLevel(); w = w->GetParent())
            chain += std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) + " < ";
        return "focus: " + chain;
    }

    // Shows the program's box over the window and, from inside its loop,
    // once it is up with the keys, does `act` (which ends it, as the user
    // would); a box still up a minute later is ended with Cancel. The box's
    // result, or -1 when it never had the keys.
    int RunBox(bool withCancel, const std::function<void(CMessageBoxDlg&)>& act) {
        bool acted = false;
        wxTimer driver;
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            CMessageBoxDlg* box = ShownMessageBox();
            if (acted || box == nullptr) return;
            acted = true;
            driver.Stop();
            if (!FocusSettlesIn(box)) {
                ADD_FAILURE() << "the box never had the keys; " << FocusName() << "\n" << testsupport::FocusState();
                acted = false;
                box->EndModal(wxID_CANCEL);
                return;
            }
            act(*box);
        });
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { EndInnermostModalDialog(); });
        driver.Start(50);
        watchdog.StartOnce(60000);
        const int result = ShowMessageBox("A box.", frame_, withCancel, MB_ICONINFORMATION);
        return acted ? result : -1;
    }

    testsupport::WindowManager wm_;
    wxUIActionSimulator sim_;
};

// In a docked rule editor a click in the first field, then Tab, walks the
// fields top-down and comes back to the first, never leaving the pane;
// Shift+Tab walks back. What is typed lands in the field Tab reached.
TEST_F(DesktopKeys, TabAndShiftTabWalkTheFieldsOfADockedRuleEditor) {
    StartWindow();
    const struct {
        const char* name;
        PaneId pane;
        std::function<wxWindow*()> dialog;
        std::function<wxTextCtrl*()> first;
        std::function<wxTextCtrl*()> second;
    } editors[] = {
        {"TCP redirector", PaneId::TcpRedirectorRule,
         [&] { return frame_->ToolPaneHosts().Dialog<CTcpRedirectorRuleDlg>(); },
         [&] { return frame_->ToolPaneHosts().Dialog<CTcpRedirectorRuleDlg>()->NameField(); },
         [&] { return frame_->ToolPaneHosts().Dialog<CTcpRedirectorRuleDlg>()->FromField(); }},
        {"HTTP filter", PaneId::FilterRule, [&] { return frame_->ToolPaneHosts().Dialog<CHttpFilterRuleDlg>(); },
         [&] { return frame_->ToolPaneHosts().Dialog<CHttpFilterRuleDlg>()->NameField(); }, nullptr},
    };
    for (const auto& editor : editors) {
        SCOPED_TRACE(editor.name);
        ShowPane(editor.pane, editor.dialog);
        ASSERT_FALSE(HasFatalFailure());
        wxWindow* dialog = editor.dialog();
        wxTextCtrl* first = editor.first();
        first->ChangeValue("");
        ClickOn(first);
        ASSERT_TRUE(FocusSettlesIn(first)) << FocusName();
        Type("ab");
        Key(WXK_TAB);
        // Every Tab lands on a field of the pane below or beside the last
        // one, until it comes back to the first field.
        std::vector<const wxWindow*> walked;
        int lastTop = first->GetScreenRect().y;
        for (int press = 0; press < 30 && !testsupport::IsWithin(testsupport::FocusedWindow(), first); ++press) {
            const wxWindow* focus = testsupport::FocusedWindow();
            ASSERT_TRUE(testsupport::IsWithin(focus, dialog)) << "Tab " << press + 1 << " left the pane; " << FocusName();
            ASSERT_TRUE(std::find(walked.begin(), walked.end(), focus) == walked.end()) << FocusName();
            EXPECT_GE(focus->GetScreenRect().y + focus->GetScreenRect().height / 2, lastTop) << FocusName();
            lastTop = focus->GetScreenRect().y;
            if (walked.empty() && editor.second) {
                // What is typed after the first Tab lands in the second field.
                EXPECT_TRUE(testsupport::IsWithin(focus, editor.second())) << FocusName();
                editor.second()->ChangeValue("");
                Type("cd");
                EXPECT_EQ(editor.second()->GetValue(), "cd");
            }
            walked.push_back(focus);
            Key(WXK_TAB);
        }
        ASSERT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), first)) << FocusName();
        EXPECT_GE(walked.size(), 2u);
        EXPECT_EQ(first->GetValue(), "ab");
        // Shift+Tab walks the same fields backwards.
        std::string names;
        for (const wxWindow* field : walked) names += NameOf(field) + " | ";
        for (auto at = walked.rbegin(); at != walked.rend(); ++at) {
            Key(WXK_TAB, wxMOD_SHIFT);
            EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), *at))
                << FocusName() << "\nwanted " << NameOf(*at) << "\nwalked: " << names;
        }
        Key(WXK_TAB, wxMOD_SHIFT);
        EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), first)) << FocusName();
    }
}

// The composer: Tab leaves the one-line URL field for the next field and
// Shift+Tab comes back; in the multi-line head editor Tab types a tab and
// Ctrl+Tab leaves it for another field of the pane.
TEST_F(DesktopKeys, TheComposerMovesWithTabAndItsEditorsLeaveWithCtrlTab) {
    StartWindow();
    const auto composer = [&] { return frame_->ToolPaneHosts().Dialog<CHttpSubmitterDlg>(); };
    ShowPane(PaneId::Composer, composer);
    ASSERT_FALSE(HasFatalFailure());
    CHttpSubmitterDlg* dialog = composer();
    ClickOn(dialog->UrlEditor());
    ASSERT_TRUE(FocusSettlesIn(dialog->UrlEditor())) << FocusName();
    Key(WXK_TAB);
    const wxWindow* next = testsupport::FocusedWindow();
    EXPECT_TRUE(testsupport::IsWithin(next, dialog)) << FocusName();
    EXPECT_FALSE(testsupport::IsWithin(next, dialog->UrlEditor())) << FocusName();
    Key(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), dialog->UrlEditor())) << FocusName();

    ASSERT_TRUE(dialog->HasEditors());
    CSyntaxEditControl* head = dialog->HeadEditor();
    ASSERT_TRUE(head->IsShownOnScreen());
    ClickOn(head);
    ASSERT_TRUE(FocusSettlesIn(head)) << FocusName();
    const std::string before = head->GetText();
    Key(WXK_TAB);
    EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), head)) << FocusName();
    EXPECT_EQ(head->GetText().size(), before.size() + 1) << "Tab types a tab in the head editor";
    Key(WXK_TAB, wxMOD_CONTROL);
    EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), dialog)) << FocusName();
    EXPECT_FALSE(testsupport::IsWithin(testsupport::FocusedWindow(), head)) << FocusName();
    Key(WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), head)) << FocusName();
}

// A click on Send hands the keys to Cancel, which takes Send's place: Escape
// then ends the send at once, and the keys go back to Send.
TEST_F(DesktopKeys, EscapeAfterAClickOnSendCancelsTheSend) {
    StartWindow();
    const auto composer = [&] { return frame_->ToolPaneHosts().Dialog<CHttpSubmitterDlg>(); };
    ShowPane(PaneId::Composer, composer);
    ASSERT_FALSE(HasFatalFailure());
    CHttpSubmitterDlg* dialog = composer();
    testsupport::StreamingHttpServer trickle(std::chrono::milliseconds(300));
    dialog->SetComposerTexts({"GET", trickle.Url(), "", ""});
    ClickOn(dialog->SendButton());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return dialog->IsSending(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(FocusSettlesIn(dialog->CancelButton())) << FocusName();
    Key(WXK_ESCAPE);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !dialog->IsSending(); }, std::chrono::seconds(20)));
    EXPECT_EQ(dialog->StatusText(), "The send was cancelled.");
    EXPECT_TRUE(dialog->SendButton()->IsEnabled());
    EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), dialog->SendButton())) << FocusName();
}

// The converter: Ctrl+Tab leaves its input editor for the Encode button,
// Tab walks the buttons and Shift+Tab comes back, inside the pane.
TEST_F(DesktopKeys, TheConverterMovesWithTabBetweenItsEditorsAndButtons) {
    StartWindow();
    const auto converter = [&] { return frame_->ToolPaneHosts().Dialog<CURLConvertDlg>(); };
    ShowPane(PaneId::Converter, converter);
    ASSERT_FALSE(HasFatalFailure());
    CURLConvertDlg* dialog = converter();
    ClickOn(dialog->InputView());
    ASSERT_TRUE(FocusSettlesIn(dialog->InputView())) << FocusName();
    Key(WXK_TAB, wxMOD_CONTROL);
    const wxWindow* afterInput = testsupport::FocusedWindow();
    EXPECT_TRUE(testsupport::IsWithin(afterInput, dialog)) << FocusName();
    EXPECT_FALSE(testsupport::IsWithin(afterInput, dialog->InputView())) << FocusName();
    // Tab walks on from there to each button, and the output view, within the pane.
    std::set<const wxWindow*> reached{afterInput};
    for (int press = 0; press < 8; ++press) {
        Key(WXK_TAB);
        ASSERT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), dialog)) << FocusName();
        reached.insert(testsupport::FocusedWindow());
    }
    for (const wxWindow* button : {static_cast<wxWindow*>(dialog->EncodeButton()),
                                   static_cast<wxWindow*>(dialog->DecodeButton())})
        EXPECT_TRUE(reached.count(button)) << "Tab never reached a button";
    ClickOn(dialog->InputView());
    ASSERT_TRUE(FocusSettlesIn(dialog->InputView())) << FocusName();
    Key(WXK_TAB, wxMOD_CONTROL);
    Key(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), dialog->InputView())) << FocusName();
}

// The regular-expression tester, a modal dialog: Tab from the pattern to the
// replacement and Shift+Tab back.
TEST_F(DesktopKeys, TheRegexTesterMovesBetweenPatternAndReplacementWithTab) {
    StartWindow();
    CRegexTesterDlg tester(frame_, [] { return nullptr; }, RegexTextSource::CustomText, "a+");
    bool afterTab = false, afterShiftTab = false;
    wxString typed;
    tester.CallAfter([&] {
        if (!testsupport::PumpEventsUntil([&] { return tester.IsShownOnScreen(); }, seconds(20))) return;
        ClickOn(tester.PatternBox());
        if (FocusSettlesIn(tester.PatternBox())) {
            Key(WXK_TAB);
            afterTab = testsupport::IsWithin(testsupport::FocusedWindow(), tester.ReplacementBox());
            tester.ReplacementBox()->ChangeValue("");
            Type("x");
            typed = tester.ReplacementBox()->GetValue();
            Key(WXK_TAB, wxMOD_SHIFT);
            afterShiftTab = testsupport::IsWithin(testsupport::FocusedWindow(), tester.PatternBox());
        }
        tester.EndModal(wxID_CANCEL);
    });
    tester.ShowModal();
    EXPECT_TRUE(afterTab);
    EXPECT_EQ(typed, "x");
    EXPECT_TRUE(afterShiftTab);
}

// Enter presses the About box's OK; Enter in the program's box presses the
// button that has the keys, else OK.
TEST_F(DesktopKeys, EnterPressesTheButtonOfTheAboutBoxAndOfTheMessageBox) {
    StartWindow();
    {
        CAboutDlg about(frame_);
        bool shown = false;
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (about.IsModal()) about.EndModal(-1);
        });
        watchdog.StartOnce(30000);
        about.CallAfter([&] {
            shown = testsupport::PumpEventsUntil([&] { return about.IsShownOnScreen(); }, seconds(20)) &&
                    FocusSettlesIn(&about);
            sim_.Char(WXK_RETURN);
        });
        EXPECT_EQ(about.ShowModal(), wxID_OK);
        EXPECT_TRUE(shown);
    }
    const struct {
        const char* name;
        bool withCancel;
        bool focusCancel;
        int result;
    } boxes[] = {
        {"OK alone", false, false, IDOK},
        {"OK of two", true, false, IDOK},
        {"Cancel with the keys", true, true, IDCANCEL},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        const int result = RunBox(box.withCancel, [&](CMessageBoxDlg& shown) {
            if (box.focusCancel) {
                shown.GetCancelButton()->SetFocus();
                EXPECT_TRUE(FocusSettlesIn(shown.GetCancelButton()));
            }
            sim_.Char(WXK_RETURN);
        });
        EXPECT_EQ(result, box.result);
    }
}

// A tip shown over a left-bar button is gone once a click on the button has
// opened its menu, and stays away while the menu is up.
TEST_F(DesktopKeys, AToolTipGoesWhenAClickOnItsButtonOpensAMenu) {
    StartWindow();
    for (int row : {11, 10}) {  // Settings, Export and Import
        SCOPED_TRACE(row);
        CSvgIconButton* button = frame_->LeftActionPane()->ButtonForIndex(row);
        ASSERT_NE(button, nullptr);
        wxPoint centre;
        ASSERT_TRUE(RestOnUntilTipShows(button, centre)) << TipState(button);
        int tipsWithMenu = -1;
        int menuChecks = 0;
        testsupport::PopupMenuDriver driver(
            [&](const testsupport::ShownMenu&) {
                // The menu is up: the tip is gone, and stays away past the time
                // a tip takes to appear.
                tipsWithMenu = std::max(tipsWithMenu, ShownToolkitTips());
                // The hand rests on the button, not quite still.
                sim_.MouseMove(centre + wxPoint(menuChecks % 3, menuChecks % 2));
                if (++menuChecks < 60) return false;  // 20 ms apart: 1.2 s
                sim_.Char(WXK_ESCAPE);                // the menu goes
                return true;
            },
            seconds(30));
        sim_.MouseClick();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return driver.Done() || driver.GaveUp(); }, seconds(40)));
        testsupport::PumpEventsUntil([] { return testsupport::ShownMenus().empty(); }, seconds(10));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(tipsWithMenu, 0) << "a tip lay over the menu";
        // The pointer leaves the button; the tip comes back when it rests there again.
        testsupport::MovePointerTo(sim_, centre + wxPoint(400, 0));
        testsupport::PumpEventsUntil([] { return ShownToolkitTips() == 0; }, seconds(5));
    }
    // Back on the first button after leaving it, its tip shows again.
    CSvgIconButton* button = frame_->LeftActionPane()->ButtonForIndex(11);
    wxPoint centre;
    EXPECT_TRUE(RestOnUntilTipShows(button, centre)) << "the tip did not come back; " << TipState(button);
}

// A row's tip due when a box opens (the pointer came to rest on the row just
// before) does not appear over the box.
TEST_F(DesktopKeys, ARowsTipDueWhenABoxOpensStaysAway) {
    StartWindow();
    CGrid* report = frame_->OutboundGrid()->GetReport();
    const CPointerToolTip* tip = report->GetPointerToolTip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->OutboundGrid()->GetRowCount() >= 5; }, seconds(60)));
    const ViewRect row = report->GetGeometry().RowRect(2);
    int tipX = -1;
    for (int x = 10; x < report->GetClientSize().x && tipX < 0; x += 15)
        if (!report->FindToolTip(x, row.y + row.height / 2).text.empty()) tipX = x;
    ASSERT_GE(tipX, 0) << "no cell of the row has a tip";
    const wxPoint rest = report->ClientToScreen(wxPoint(tipX, row.y + row.height / 2));
    // The tip shows there when nothing else opens.
    bool shown = false;
    for (int attempt = 0; attempt < 6 && !shown; ++attempt) {
        testsupport::MovePointerTo(sim_, rest + wxPoint(attempt % 2, 0));
        shown = testsupport::PumpEventsUntil([&] { return tip->IsShown(); }, seconds(2));
    }
    ASSERT_TRUE(shown);
    testsupport::MovePointerTo(sim_, rest + wxPoint(0, 300));
    testsupport::PumpEventsUntil([&] { return !tip->IsShown(); }, seconds(5));
    // Now the box opens right after the pointer comes to rest on the row.
    testsupport::MovePointerTo(sim_, rest);
    bool tipOverBox = true;
    const int result = RunBox(false, [&](CMessageBoxDlg&) {
        tipOverBox = testsupport::PumpEventsUntil([&] { return tip->IsShown(); },
                                                  milliseconds(3 * CPointerToolTip::kRestMilliseconds));
        sim_.Char(WXK_RETURN);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(tipOverBox);
}

// A box shown while the stand-in feeds the window fast and the panes refresh
// keeps the keys until the user closes it with Enter; again and again.
TEST_F(DesktopKeys, ABoxShownWhileThePanesRefreshKeepsTheKeys) {
    StartWindow({"--rate", "400", "--count", "100000", "--seed", "87", "--sizes", "small"});
    for (PaneId pane : {PaneId::Timeline, PaneId::Structure, PaneId::Summary, PaneId::MessagesEvents})
        frame_->ShowToolPane(ToInt(pane));
    CGridControl* grid = frame_->OutboundGrid();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return grid->GetRowCount() >= 50; }, seconds(60)));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // The selection moves as the user would have it move a moment before.
        std::vector<GridRowEntry> rows;
        grid->GetAllTransactions(rows);
        ASSERT_FALSE(rows.empty());
        grid->SelectTransactions({rows[rows.size() / 2 + round].transactionId});
        grid->GetReport()->NotifySelectionChanged();
        const int result = RunBox(true, [&](CMessageBoxDlg& box) {
            // The panes refresh meanwhile: the selection changes under the box.
            for (int step = 0; step < 10; ++step) {
                grid->GetAllTransactions(rows);
                grid->SelectTransactions({rows[(step * 7 + round) % rows.size()].transactionId});
                grid->GetReport()->NotifySelectionChanged();
                testsupport::PumpEventsUntil([] { return false; }, milliseconds(120));
                EXPECT_TRUE(box.IsActive()) << "step " << step << ": " << testsupport::FocusState();
                std::string chain;
                for (const wxWindow* w = testsupport::FocusedWindow(); w != nullptr; w = w->GetParent())
                    chain += NameOf(w) + "(" + std::string(w->GetName().utf8_str()) + ") < ";
                EXPECT_TRUE(testsupport::IsWithin(testsupport::FocusedWindow(), &box))
                    << "step " << step << ": " << chain;
            }
            sim_.Char(WXK_RETURN);
        });
        EXPECT_EQ(result, IDOK);
    }
}

}  // namespace
