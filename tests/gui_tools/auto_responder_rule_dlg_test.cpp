// The auto-responder rule editor made without the shell: a rule shown before
// and after the window exists, the Content-Length sync of the headers tab,
// the body's syntax kind, a body loaded from a file, both themes, and OK over
// the process's store, a recording main window and a link to a test engine.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui_theme/theme_fixture.h"
#include "link/engine_command.h"
#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"
#include "panes/tool_pane_host.h"
#include "platform/regular_file.h"
#include "rules/rules_store.h"
#include "support/blocking_paths.h"
#include "support/engine_host.h"
#include "support/gui/gui_test.h"
#include "support/recording_pane_application.h"
#include "support/scoped_rules_store.h"
#include "support/scoped_variable.h"
#include "tools/auto_responder_rule_dlg.h"
#include "tools/core/http_message_edit.h"
#include "views/syntax_edit_control.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/shell_launch.h"
#include "widgets/core/web_base.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/themed_combo_box.h"
#include "widgets/themed_static.h"
#include "widgets/themed_tab_art.h"

using velmora::rules::RulesStore;
using velmora::rules::UrlRule;
using velmora::session::LexerKind;
using velmora::tools::AutoResponderForm;

namespace {

UrlRule Reply(std::string head, std::string body = {}, std::string file = {}) {
    UrlRule rule;
    rule.Name = "reply";
    rule.Url = "http://example.com/";
    rule.App = std::move(head);
    rule.Method = std::move(body);
    rule.IpAddr = std::move(file);
    return rule;
}

// The stream is opened in binary mode so "\r\n" and bytes that are not UTF-8 land unchanged. The
// temporary stream is closed at the end of the statement, before the path is returned, so the
// caller can read the file at once.
std::string WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The editor's pane in `frame`; the dialog once its window is made and shown.
class EditorPane {
public:
    // The host is made with new and held by a raw pointer; it is released only through Destroy in
    // the destructor.
    EditorPane(wxFrame* frame, IPaneApplication* application)
        : host_(new CPaneToolsBase<CAutoResponderRuleDlg>(frame, application)) {}
    // Pending events are pumped after Destroy so any work queued for the pane runs now, before the
    // fixture tears down the frame it lived in.
    ~EditorPane() {
        host_->Destroy();
        testsupport::PumpPendingEvents();
    }
    // The dialog object exists before its window does, so a rule can be handed in before Show, as
    // the first test does.
    CAutoResponderRuleDlg* Dialog() const { return host_->Dialog(); }
    // Returns nullptr if the pane cannot be created or its dialog window never shows. Sizing the
    // host to the frame's client area gives the tabs and editors a real layout.
    CAutoResponderRuleDlg* Show(wxFrame* frame) {
        if (!host_->CreatePane(frame, "Auto-responder rule", ToInt(PaneId::AutoResponderRule))) return nullptr;
        host_->SetSize(frame->GetClientSize());
        if (!testsupport::PumpEventsUntil([&] { return host_->HasDialogWindow() && host_->IsShownOnScreen(); }))
            return nullptr;
        return host_->Dialog();
    }

private:
    // Not a smart pointer: ~EditorPane calls Destroy on it instead of deleting it.
    CPaneToolsBase<CAutoResponderRuleDlg>* host_;
};

// Selects a tab as the user does: the tab-change handlers run.
void SelectTab(CAutoResponderRuleDlg& dialog, int tab) {
    // A change to the tab that is already selected is no change, so the handlers under test would
    // not run and the check after it would prove nothing. Elsewhere the tests move with
    // ChangeSelection, which runs no tab-change handlers, so that this call is the one that does.
    ASSERT_NE(dialog.TabControl()->GetSelection(), tab);
    dialog.TabControl()->SetSelection(static_cast<size_t>(tab));
}

// ThemeFixture supplies frame_, profile_ and env_. Every modal box the dialog asks for goes to
// boxes_, which records the request and gives back the answer scripted with Answer.
class AutoResponderEditor : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        frame_->SetSize(900, 640);
        // The recording application stands in for the main window of the pane.
        application_ = std::make_unique<testsupport::RecordingPaneApplication>(profile_);
        pane_ = std::make_unique<EditorPane>(frame_, application_.get());
    }
    void TearDown() override {
        // The pane is destroyed first, while frame_ and the theme state from ThemeFixture still
        // exist.
        pane_.reset();
        ThemeFixture::TearDown();
    }

    std::unique_ptr<testsupport::RecordingPaneApplication> application_;
    std::unique_ptr<EditorPane> pane_;
    ScriptedModalPresenter boxes_;
    // Declared after boxes_, so the override is built after the presenter it points at and undone
    // before the presenter is destroyed.
    ScopedModalOverride boxScope_{boxes_};
};

TEST_F(AutoResponderEditor, ARuleHandedInBeforeTheWindowIsShownOnItsTabWhenTheWindowIsMade) {
    // The head and body hold bytes that are not valid UTF-8, to show that they pass through the
    // editors unchanged.
    const UrlRule rule = Reply("HTTP/1.0 404 Not Found\r\nX-Raw: \xe9\xff\r\n", "\xff\xfe body \x80");
    pane_->Dialog()->LoadRule(rule);
    // Before the window exists, Form already reports the rule exactly as FormFromRule gives it,
    // with no Content-Length sync.
    EXPECT_EQ(pane_->Dialog()->Form(), velmora::tools::FormFromRule(rule));
    CAutoResponderRuleDlg* dialog = pane_->Show(frame_);
    ASSERT_NE(dialog, nullptr);

    // The sync ran when the rule was shown; bytes that are not UTF-8 stay.
    AutoResponderForm expected = velmora::tools::FormFromRule(rule);
    // The sync adds the body's length in bytes: 0xff, 0xfe, a space, the four letters of "body", a
    // space and 0x80 make 9. The head already ends in "\r\n", so the line is appended after it.
    expected.headers += "Content-Length: 9\r\n";
    EXPECT_EQ(dialog->Form(), expected);
    // The status box takes the status line without its "HTTP/1.0 " prefix.
    EXPECT_EQ(dialog->StatusBox()->GetValue(), "404 Not Found");
    EXPECT_EQ(dialog->MatchModeList()->GetValue(), "Exact match");
    EXPECT_EQ(dialog->TabControl()->GetSelection(), CHttpSubmitterBase::kBodyTab);
    // -1 marks a rule that is not one of the store's listed rules.
    EXPECT_EQ(dialog->EditIndex(), -1);

    // The body tab shows the body in the head's Content-Type.
    dialog->LoadRule(Reply("HTTP/1.1 200 OK\r\nContent-Type: application/json", "{}"));
    EXPECT_EQ(dialog->TabControl()->GetSelection(), CHttpSubmitterBase::kBodyTab);
    EXPECT_EQ(dialog->BodyEditor()->GetLexerKind(), LexerKind::Json);

    // A rule without a body: the headers tab, and a head of the status line alone.
    dialog->LoadRule(Reply("HTTP/1.1 204 No Content"));
    EXPECT_EQ(dialog->TabControl()->GetSelection(), CHttpSubmitterBase::kHeadTab);
    EXPECT_EQ(dialog->HeadEditor()->GetText(), "");
    EXPECT_EQ(dialog->StatusBox()->GetValue(), "204 No Content");
    EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(AutoResponderEditor, TheHeadersTabSyncsTheLengthAndTheBodyTabTakesTheContentTypesKind) {
    CAutoResponderRuleDlg* dialog = pane_->Show(frame_);
    ASSERT_NE(dialog, nullptr);
    // Ten bytes, so a length taken from the file reads as 10.
    const std::string tenBytes = WriteFile(env_.Path("ten.bin"), "0123456789");
    const struct Case {
        const char* what;
        std::string body;
        std::string file;
        std::string head;
        std::string fileAfter;
    } syncs[] = {
        {"a body drops the file and sets the length", "\xc3\xa9t\xc3\xa9", tenBytes,
         "A: 1\r\nContent-Length: 5\r\n", ""},
        {"a file without a body gives its length", "", tenBytes, "A: 1\r\nContent-Length: 10\r\n", tenBytes},
        {"neither keeps the line", "", "", "A: 1\r\nContent-Length: 99", ""},
    };
    for (const Case& c : syncs) {
        SCOPED_TRACE(c.what);
        // Each case starts from a head that claims a length of 99 with no trailing "\r\n". The
        // body and file box are then set directly, without running any handlers.
        dialog->LoadRule(Reply("HTTP/1.1 200 OK\r\nA: 1\r\nContent-Length: 99"));
        dialog->BodyEditor()->SetText(c.body, LexerKind::None);
        dialog->BodyFileBox()->ChangeValue(c.file);
        // ChangeSelection moves to the body tab without running handlers, so the sync runs only on
        // the switch back to the headers tab.
        dialog->TabControl()->ChangeSelection(CHttpSubmitterBase::kBodyTab);
        SelectTab(*dialog, CHttpSubmitterBase::kHeadTab);
        // Expected lengths: the body is 5 bytes (two two-byte sequences around "t") and wins over
        // the file, which is cleared; with only the file its 10 bytes count; with neither, the
        // text is left as it was, even without a trailing "\r\n".
        EXPECT_EQ(dialog->HeadEditor()->GetText(), c.head);
        EXPECT_EQ(dialog->BodyFileBox()->GetValue().utf8_string(), c.fileAfter);
    }

    const struct Kind {
        const char* contentType;
        LexerKind kind;
    } kinds[] = {
        {"application/json; charset=utf-8", LexerKind::Json},
        {"text/xml", LexerKind::Xml},
        {"text/html", LexerKind::Html},
        {"image/png", LexerKind::None},
    };
    // Css is set first so that the "image/png" case shows the kind is reset to None and not left
    // as it was.
    dialog->BodyEditor()->SetLexer(LexerKind::Css);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.contentType);
        // The headers editor holds header lines only; the status line lives in the status box.
        dialog->HeadEditor()->SetText(std::string("Content-Type: ") + k.contentType + "\r\n", LexerKind::None);
        SelectTab(*dialog, CHttpSubmitterBase::kBodyTab);
        EXPECT_EQ(dialog->BodyEditor()->GetLexerKind(), k.kind);
        // Back to the headers tab without handlers, so the next SelectTab is a real change to the
        // body tab.
        dialog->TabControl()->ChangeSelection(CHttpSubmitterBase::kHeadTab);
    }
    EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(AutoResponderEditor, ALoadedFileStandsInForTheBody) {
    CAutoResponderRuleDlg* dialog = pane_->Show(frame_);
    ASSERT_NE(dialog, nullptr);
    // "GIF89a...." is 10 bytes, the length expected after it is loaded.
    const std::string gif = WriteFile(env_.Path("reply.gif"), "GIF89a....");
    const std::string missing = env_.Path("gone.html");
    dialog->LoadRule(Reply("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nA: 1", "typed"));
    ASSERT_EQ(dialog->TabControl()->GetSelection(), CHttpSubmitterBase::kBodyTab);
    // The rule has a typed body, so the dialog opens on the body tab.
    const AutoResponderForm before = dialog->Form();

    // A cancelled file dialog must leave the form and the tab as they were.
    boxes_.Answer(IDCANCEL);
    dialog->OnLoadBodyFromFile();
    EXPECT_EQ(dialog->Form(), before);
    EXPECT_EQ(dialog->TabControl()->GetSelection(), CHttpSubmitterBase::kBodyTab);

    boxes_.Answer(IDOK, gif);
    dialog->OnLoadBodyFromFile();
    AutoResponderForm loaded = before;
    // Content-Type is replaced in place and A: 1 stays. The missing "gone.html" later gives
    // text/html although it cannot be read, so the type follows the file's extension. The length
    // is the file's 10 bytes.
    loaded.headers = "Content-Type: image/gif\r\nA: 1\r\nContent-Length: 10\r\n";
    loaded.body = "";
    loaded.bodyFile = gif;
    EXPECT_EQ(dialog->Form(), loaded);
    // After a load the dialog moves to the headers tab.
    EXPECT_EQ(dialog->TabControl()->GetSelection(), CHttpSubmitterBase::kHeadTab);
    // The cancelled and the accepted file dialogs; index 1 is the accepted one.
    ASSERT_EQ(boxes_.Requests().size(), 2u);
    EXPECT_EQ(boxes_.Requests()[1].kind, ModalKind::OpenFile);

    // A file that cannot be read: length 0, its path kept, and the user told.
    boxes_.Answer(IDOK, missing);
    // The file does not exist, so the load records length 0, keeps the path and shows a notice
    // built from the system's error text.
    dialog->OnLoadBodyFromFile();
    loaded.headers = "Content-Type: text/html\r\nA: 1\r\nContent-Length: 0\r\n";
    loaded.bodyFile = missing;
    EXPECT_EQ(dialog->Form(), loaded);
    // Index 2 is the third file dialog; index 3 is the notice that follows it.
    ASSERT_EQ(boxes_.Requests().size(), 4u);
    EXPECT_EQ(boxes_.Requests()[3].kind, ModalKind::ProgramBox);
    EXPECT_EQ(boxes_.Requests()[3].text,
              velmora::tools::UnreadableBodyFileNotice(missing, "No such file or directory"));
}

// A named pipe as the response file, reached from the rule, the headers tab,
// "Load from file" and Save: each tells the user at once, and the window goes
// on answering.
TEST_F(AutoResponderEditor, ANamedPipeAsTheResponseFileIsToldAtOnceAndTheWindowAnswers) {
    CAutoResponderRuleDlg* dialog = pane_->Show(frame_);
    ASSERT_NE(dialog, nullptr);
    const std::string pipe = env_.Path("reply.pipe");
    // mkfifo makes a FIFO at the path with owner read and write only. Opening a FIFO for reading
    // blocks until a writer opens it, so any step that tried to read the file would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string notice =
        velmora::tools::UnreadableBodyFileNotice(pipe, velmora::platform::kNotRegularFileText);
    // Counts recorded boxes whose text is exactly the not-a-regular-file notice.
    const auto notices = [&] {
        size_t count = 0;
        for (const ModalRequest& request : boxes_.Requests()) count += request.text == notice ? 1 : 0;
        return count;
    };
    testsupport::PipeWatchdog watchdog({pipe});
    // Each step must return within one second, leave exactly noticesAfter notices, and leave the
    // event loop running, shown by a CallAfter that gets handled.
    const auto atOnce = [&](const char* what, const std::function<void()>& step, size_t noticesAfter) {
        SCOPED_TRACE(what);
        const auto start = std::chrono::steady_clock::now();
        step();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(notices(), noticesAfter);
        bool answered = false;
        dialog->CallAfter([&] { answered = true; });
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return answered; }));
    };

    UrlRule rule = Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nA: 1", "", pipe);
    rule.Name.clear();  // Save then stops at its check, after the length sync
    // Loading the rule shows no notice, but the Content-Length line is dropped, because a file
    // that is not read has no length.
    atOnce("the rule", [&] { dialog->LoadRule(rule); }, 0);
    EXPECT_EQ(dialog->Form().bodyFile, pipe);
    // Only "A: 1" remains and gains a trailing "\r\n"; the 10 taken from the rule is gone.
    EXPECT_EQ(dialog->Form().headers, "A: 1\r\n") << "no length for a file that is not read";
    // Going to the body tab and back runs the headers tab's sync, which tries the file and gives
    // the first notice.
    atOnce("the headers tab", [&] {
        SelectTab(*dialog, CHttpSubmitterBase::kBodyTab);
        SelectTab(*dialog, CHttpSubmitterBase::kHeadTab);
    }, 1);
    atOnce("Load from file", [&] {
        boxes_.Answer(IDOK, pipe);
        dialog->OnLoadBodyFromFile();
    }, 2);
    // Save runs the sync, which notifies a third time, and then fails on the empty name.
    atOnce("Save", [&] { EXPECT_FALSE(dialog->SaveRule()); }, 3);
    // Every step keeps the pipe's path in the form.
    EXPECT_EQ(dialog->Form().bodyFile, pipe);
    EXPECT_FALSE(watchdog.Caught());
}

TEST_F(AutoResponderEditor, BothThemesReachTheFormTheTabsAndTheEditors) {
    CAutoResponderRuleDlg* dialog = pane_->Show(frame_);
    ASSERT_NE(dialog, nullptr);
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
        SCOPED_TRACE(static_cast<int>(theme));
        // The theme is set both in the fixture and on the recording application, and then
        // OnThemeChanged is called directly to apply it.
        SetTheme(theme);
        application_->theme = theme;
        dialog->OnThemeChanged();
        EXPECT_EQ(dialog->GetBackgroundColour(), ToWxColour(ThemedDialogBackColor(theme)));
        EXPECT_EQ(dialog->NameBox()->GetBackgroundColour(), ToWxColour(ThemedDialogBackColor(theme)));
        // The match-mode list must have explicit colours after the theme change.
        ASSERT_TRUE(dialog->MatchModeList()->GetColors().has_value());
        // The notebook must use the themed tab art, and its selected-tab colours must follow the
        // current theme.
        const auto* art = dynamic_cast<CThemedTabArt*>(dialog->TabControl()->GetArtProvider());
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->GetColorSet().selected, TabColorSetFor(theme)->selected);
        for (CSyntaxEditControl* editor : {dialog->HeadEditor(), dialog->BodyEditor()})
            EXPECT_EQ(editor->Palette(), SyntaxPaletteFor(theme, InitialSyntaxPalette()));
    }
}

TEST_F(AutoResponderEditor, TheHelpLinkOpensTheManualsPage) {
    CAutoResponderRuleDlg* dialog = pane_->Show(frame_);
    ASSERT_NE(dialog, nullptr);
    // A private opener on PATH; the recording launcher takes its start.
    const std::string opener = env_.Path("xdg-open");
    WriteFile(opener, "#!/bin/sh\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    testsupport::ScopedVariable path("PATH", env_.Root());
    RecordingLauncher launcher;
    // The launcher override records each start instead of running it, so the test reads the
    // argument vector.
    ScopedLauncherOverride launching(launcher);
    // The click carries the help link's id and object and goes through the link's own handler, as
    // a real click does.
    wxCommandEvent click(wxEVT_BUTTON, CAutoResponderRuleDlg::kHelpLinkId);
    click.SetEventObject(dialog->HelpLink());
    dialog->HelpLink()->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(launcher.launched.size(), 1u);
    // The opener's path followed by the full page address.
    EXPECT_EQ(launcher.launched[0],
              (std::vector<std::string>{opener, WebPageAddress(CAutoResponderRuleDlg::kHelpPage)}));
    EXPECT_NE(launcher.launched[0][1].find("/manual/autoresponder.html?utm_source=app&utm_medium=ruledlg"),
              std::string::npos);
}

// ---- OK ----

// The editor in a frame of its own, its rules and user name going to a test
// engine, its reports to a recording main window that reads, on each report,
// what the engine has been sent before it.
class AutoResponderOk : public testsupport::EngineClientTest {
protected:
    testsupport::ScopedRulesStore rulesStore_;
    // One main-window report, together with what the engine had been sent when the report was
    // made.
    struct Report {
        uint32_t number = 0;
        uintptr_t wParam = 0;
        intptr_t lParam = 0;
        std::optional<std::string> settingsXml;  // the packet sent before the report
        uint32_t saveFlag = 0;
        std::optional<int32_t> command;  // the command sent before the report
    };

    void SetUp() override {
        // The engine and the client must be up before the dialog is given the client.
        ASSERT_NO_FATAL_FAILURE(StartEngineAndClient());
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        // The theme cache is built on profile_, which is opened on the line above.
        SetCurrentThemeCache(&cache_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "OK test", wxDefaultPosition, wxSize(900, 640));
        frame_->Show();
        ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return frame_->IsShownOnScreen(); }));
        application_ = std::make_unique<testsupport::RecordingPaneApplication>(profile_);
        pane_ = std::make_unique<EditorPane>(frame_, application_.get());
        // The sender reads the engine's channels at the moment each report arrives, so a settings
        // packet or command found here had been sent before the report. Packets that are not read
        // stay queued for the next report.
        SetMainWindowSender([this](uint32_t number, uintptr_t wParam, intptr_t lParam) -> intptr_t {
            Report report;
            report.number = number;
            report.wParam = wParam;
            report.lParam = lParam;
            if (auto packet = engine_.ReadPacket(kSettingsChannelName, 5000)) {
                std::string_view xml;
                // Only a packet that parses fills settingsXml and saveFlag; otherwise settingsXml
                // stays empty.
                if (velmora::rules::ParseSettingsPacket(packet->payload, xml, report.saveFlag))
                    report.settingsXml = std::string(xml);
            }
            if (auto packet = engine_.ReadPacket(kEngineCommandChannelName, 5000)) {
                MessageBuffer message = packet->Message();
                report.command = EngineCommand::Read(message).Code;
            }
            reports_.push_back(std::move(report));
            return 0;
        });
    }
    void TearDown() override {
        // The sender is cleared first, so no report can arrive while the pane and frame are being
        // destroyed. The theme cache is unset only after the frame is gone.
        SetMainWindowSender({});
        pane_.reset();
        testsupport::DestroyTopLevel(frame_);
        SetCurrentThemeCache(nullptr);
    }

    Profile profile_;
    // profile_ is declared before cache_, so it exists when the cache is built from it.
    ThemeCache cache_{profile_};
    wxFrame* frame_ = nullptr;
    std::unique_ptr<testsupport::RecordingPaneApplication> application_;
    std::unique_ptr<EditorPane> pane_;
    std::vector<Report> reports_;
    ScriptedModalPresenter boxes_;
    ScopedModalOverride boxScope_{boxes_};
};

TEST_F(AutoResponderOk, StoresTheRulePublishesSendsTheUserNameThenReports) {
    RulesStore& store = RulesStore::Instance();
    // The process's store is reset, then seeded with a listed rule of id 3 and a next id of 5.
    store = RulesStore();
    UrlRule listed = Reply("HTTP/1.1 500 Oops");
    listed.Id = 3;
    store.AutoResponderRules = {listed};
    store.NextAutoResponderId = 5;
    CAutoResponderRuleDlg* dialog = pane_->Show(frame_);
    ASSERT_NE(dialog, nullptr);
    // From here on, OK sends its packets to the test engine through client_.
    dialog->UseEngineClient(&client_);
    const std::string tenBytes = WriteFile(env_.Path("ten.bin"), "0123456789");

    const struct Step {
        const char* what;
        std::function<void()> act;
        int index;
        int id;
        const char* head;
        const char* body;
        std::string file;
    } steps[] = {
        {"a new rule with the next id",
         [&] {
             dialog->LoadRule(Reply("HTTP/1.1 200 OK\r\nA: 1", "", tenBytes));
             dialog->NameBox()->ChangeValue("from file");
         },
         1, 5, "HTTP/1.1 200 OK\r\nA: 1\r\nContent-Length: 10\r\n", "", tenBytes},
        {"a second OK overwrites it; a body drops the file",
         [&] { dialog->BodyEditor()->SetText("hello", LexerKind::None); }, 1, 5,
         "HTTP/1.1 200 OK\r\nA: 1\r\nContent-Length: 5\r\n", "hello", ""},
        {"a listed rule", [&] {
             // Editing listed rule 0 keeps its id, 3. A status of "200" alone leaves "HTTP/1.1 200
             // " with its trailing space, and with no body or file no length is added.
             dialog->EditRule(0);
             dialog->StatusBox()->ChangeValue("200");
         },
         0, 3, "HTTP/1.1 200 ", "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Cleared after the step's actions, so only reports from this SaveRule are counted.
        reports_.clear();
        ASSERT_TRUE(dialog->SaveRule());
        ASSERT_EQ(store.AutoResponderRules.size(), 2u);
        EXPECT_EQ(store.NextAutoResponderId, 6);
        const UrlRule& saved = store.AutoResponderRules[static_cast<size_t>(step.index)];
        EXPECT_EQ(saved.Id, step.id);
        EXPECT_EQ(saved.App, step.head);
        EXPECT_EQ(saved.Method, step.body);
        EXPECT_EQ(saved.IpAddr, step.file);
        EXPECT_EQ(dialog->EditIndex(), step.index);
        // The report came last: the store's packet and the user name were sent before it.
        ASSERT_EQ(reports_.size(), 1u);
        const Report& report = reports_[0];
        EXPECT_EQ(report.number, WM_RULE_EDITOR_DONE);
        // The report carries a fixed wParam and the saved rule's index as lParam.
        EXPECT_EQ(report.wParam, 167u);
        EXPECT_EQ(report.lParam, step.index);
        // The settings packet read before the report holds the store as it is after the save, with
        // save flag 1, and the next command is the user name.
        EXPECT_EQ(report.settingsXml, store.ToXmlString());
        EXPECT_EQ(report.saveFlag, 1u);
        EXPECT_EQ(report.command, velmora::link::kEngineCommandUserName);
    }
    EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(AutoResponderOk, RefusedFieldsAreNamedInOrderAfterTheSyncAndNothingIsSent) {
    RulesStore& store = RulesStore::Instance();
    store = RulesStore();
    CAutoResponderRuleDlg* dialog = pane_->Show(frame_);
    ASSERT_NE(dialog, nullptr);
    dialog->UseEngineClient(&client_);
    // The status "20x" is not a number, and the name and URL are empty, so the form has three
    // problems.
    UrlRule rule = Reply("HTTP/1.1 20x OK", "abc");
    rule.Name.clear();
    rule.Url.clear();
    dialog->LoadRule(rule);
    // The head is emptied so each failed save shows its own sync on an empty editor.
    dialog->HeadEditor()->SetText("", LexerKind::None);
    const char* fills[] = {"name", "url", nullptr};
    for (const char* fill : fills) {
        // Each save fails and shows one box, for the first problem still left; the loop then fills
        // that field, so the boxes come out as name, URL, status.
        ASSERT_FALSE(dialog->SaveRule());
        // The sync has run.
        EXPECT_EQ(dialog->HeadEditor()->GetText(), "Content-Length: 3\r\n");
        dialog->HeadEditor()->SetText("", LexerKind::None);
        if (fill == nullptr) break;
        (std::string(fill) == "name" ? dialog->NameBox() : dialog->UrlBox())->ChangeValue(fill);
    }
    using velmora::tools::FormProblem;
    std::vector<std::string> shown;
    for (const ModalRequest& request : boxes_.Requests()) shown.push_back(request.text);
    EXPECT_EQ(shown, (std::vector<std::string>{std::string(FormProblemMessage(FormProblem::EmptyName)),
                                               std::string(FormProblemMessage(FormProblem::EmptyUrl)),
                                               std::string(FormProblemMessage(FormProblem::BadStatus))}));
    // Refused saves store nothing and make no report.
    EXPECT_TRUE(store.AutoResponderRules.empty());
    EXPECT_TRUE(reports_.empty());

    // The first packet the engine reads is the one of the accepted OK.
    dialog->StatusBox()->ChangeValue("201 Created");
    // The first settings packet in the channel is this one, so the refused saves sent no packet.
    ASSERT_TRUE(dialog->SaveRule());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].settingsXml, store.ToXmlString());
    // The stored head joins the status line, now "201 Created", with the synced length line.
    EXPECT_EQ(store.AutoResponderRules.at(0).App, "HTTP/1.1 201 Created\r\nContent-Length: 3\r\n");
}

}  // namespace
