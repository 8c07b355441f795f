// The real main window's help commands: the help documents and web pages
// under the web base, the answers to the feedback, survey and presentation
// prompts, the certificate's installation from the ribbon and the bar, and
// the ribbon's help buttons.
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <wx/aui/auibook.h>
#include <wx/ribbon/buttonbar.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "link/engine_command.h"
#include "platform/process_info.h"
#include "rules/data_folder.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "shell/core/app_version.h"
#include "shell/core/help_links.h"
#include "shell/core/online_services.h"
#include "shell/main_ribbon.h"
#include "support/loopback_http_server.h"
#include "support/private_desktop.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/core/web_base.h"

using std::chrono::milliseconds;
using std::chrono::seconds;
using Launched = std::vector<std::vector<std::string>>;

namespace {

// Creates the file at the CA certificate path, making its folders first, or removes it, so that
// the window finds the certificate present or absent.
void SetCertificate(bool present) {
    const std::filesystem::path path = velmora::rules::GetCaCertificatePath();
    if (present) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "certificate";
    } else {
        std::filesystem::remove(path);
    }
}

// The window on a later run: the certificate bar shows unless the
// certificate is there. Pages open through a recording launcher.
class HelpCommandsWindow : public MainFrameWithThemeCache {
protected:
    // The certificate is present while the window starts only when no bar is wanted, so the start
    // check alone decides whether the certificate bar appears. The file is then removed again, so
    // every later step runs without the certificate, and bars made afterwards are certificate
    // bars.
    void Make(bool withCertificateBar) {
        SetCertificate(!withCertificateBar);
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        // The start timer makes a bar when none exists: it has run before anything is looked at.
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->StartTimerFires() > 0; }, seconds(30)));
        // Checked only after the start timer has fired at least once, since that timer is what
        // makes the bar.
        ASSERT_EQ(frame_->ShownMessageBar() != nullptr, withCertificateBar);
        SetCertificate(false);
    }
    // Clears frame_ so that TearDown does not close the same window a second time.
    void Close() {
        CloseFrame(frame_);
        frame_ = nullptr;
    }
    // After an answer the bar object can still exist but be hidden, so both its existence and its
    // visibility are checked.
    bool BarShown() const { return frame_->ShownMessageBar() != nullptr && frame_->ShownMessageBar()->IsShown(); }
    // A page the launcher opens: the opener and the URL.
    Launched Opened(const std::string& url) const { return {{desktop_.Opener(), url}}; }
    // What the window wrote on the settings channel: each packet's save flag
    // and IsAskedForChat (-1 when the text could not be read).
    std::vector<std::pair<uint32_t, int>> SettingsPackets(milliseconds wait) {
        // The first read waits the whole `wait`, later ones only 300 ms, so a burst is drained and
        // the loop ends at the first timeout. Any packet that does not parse or read back exactly
        // one store is still recorded, with -1 as its second value.
        std::vector<std::pair<uint32_t, int>> packets;
        while (auto packet = engine_.ReadPacket(kSettingsChannelName, packets.empty() ? wait.count() : 300)) {
            std::string_view xml;
            uint32_t saveFlag = 0;
            int asked = -1;
            tinyxml2::XMLDocument document;
            // A fresh store for each packet, so a value from an earlier packet cannot leak into
            // this one.
            velmora::rules::RulesStore store;
            if (velmora::rules::ParseSettingsPacket(std::span<const std::byte>(packet->payload), xml, saveFlag) &&
                document.Parse(xml.data(), xml.size()) == tinyxml2::XML_SUCCESS && store.ReadXml(document, 1) == 1)
                asked = store.IsAskedForChat;
            packets.push_back({saveFlag, asked});
        }
        return packets;
    }

    // Launches are recorded in desktop_.launcher.launched. override_ is declared after modal_, so
    // it is built after the scripted presenter and destroyed before it.
    testsupport::PrivateDesktop desktop_{env_};
    ScriptedModalPresenter modal_;
    ScopedModalOverride override_{modal_};
};

// A help command, the file it opens from the program's folder when that file exists, and the path
// it appends to the web base otherwise.
struct PageCase {
    int command;
    const char* document;  // null: a web page
    const char* page;
};
// Every entry with a document falls back to its web page when the file is absent.
constexpr PageCase kPages[] = {
    {32855, "overview.pdf",
     "/overview/overview.html?utm_source=app&utm_medium=help&utm_term=overview&utm_campaign=desktop"},
    {32856, "gettingstarted.pdf",
     "/gettingstarted/gettingstarted.html?utm_source=app&utm_medium=help&utm_term=gettingstarted&utm_campaign=desktop"},
    {32857, "faq.pdf", "/faq/faq.html?utm_source=app&utm_medium=help&utm_term=faq&utm_campaign=desktop"},
    {32858, "manual.pdf", "/manual/manual.html?utm_source=app&utm_medium=help&utm_term=manual&utm_campaign=desktop"},
    {32892, "api.pdf", "/manual/velmora_api.html?utm_source=app&utm_medium=help&utm_term=api&utm_campaign=desktop"},
    {166, nullptr, "/download?utm_source=app&utm_medium=help&utm_term=website&utm_campaign=desktop"},
    {33371, nullptr, "/support.html?utm_source=app&utm_medium=help&utm_term=support&utm_campaign=desktop"},
    {33372, nullptr, "/feedback.html?utm_source=app&utm_medium=help&utm_term=feedback&utm_campaign=desktop"},
    {33374, nullptr, "/contact.html?utm_source=app&utm_medium=contact&utm_campaign=desktop"},
};

// The documents in the program's folder while it lives.
class HelpDocumentsInProgramFolder {
public:
    // Each document is a tiny file that begins with a PDF header line, written next to the test
    // executable.
    HelpDocumentsInProgramFolder() {
        for (const PageCase& c : kPages)
            if (c.document != nullptr) std::ofstream(Path(c.document)) << "%PDF-1.4\n";
    }
    // Removing the files when this object leaves its scope returns the later steps to the web
    // pages.
    ~HelpDocumentsInProgramFolder() {
        for (const PageCase& c : kPages)
            if (c.document != nullptr) std::filesystem::remove(Path(c.document));
    }
    static std::string Path(const char* document) { return ExecutableFolder() + "/" + document; }
};

// Needs a shown certificate bar, so the check at the end shows that no help command touches it.
TEST_F(HelpCommandsWindow, EachHelpCommandOpensItsPageUnderTheWebBaseOrItsDocument) {
    ASSERT_NO_FATAL_FAILURE(Make(true));
    const std::string base = "http://127.0.0.1:9";
    for (const PageCase& c : kPages)
        if (c.document != nullptr) ASSERT_FALSE(std::filesystem::exists(HelpDocumentsInProgramFolder::Path(c.document)));
    // The launch record is cleared before each command, so each comparison sees only what that one
    // command opened.
    const auto runEach = [&](const std::function<Launched(const PageCase&)>& expected) {
        for (const PageCase& c : kPages) {
            SCOPED_TRACE(c.command);
            desktop_.launcher.launched.clear();
            RunCommand(frame_, c.command);
            EXPECT_EQ(desktop_.launcher.launched, expected(c));
        }
    };
    {
        SCOPED_TRACE("the base the profile names");
        // The base is read from the profile when each command runs, so writing it here is enough
        // without a new window.
        profile_.WriteString(kWebBaseSection, kWebBaseValue, base);
        runEach([&](const PageCase& c) { return Opened(base + c.page); });
    }
    {
        SCOPED_TRACE("a document in the program's folder");
        HelpDocumentsInProgramFolder documents;
        runEach([&](const PageCase& c) {
            // Documents win over pages; commands without a document still open their page under
            // the base.
            return Opened(c.document != nullptr ? HelpDocumentsInProgramFolder::Path(c.document) : base + c.page);
        });
    }
    {
        SCOPED_TRACE("a refused base");
        // The documents are gone again here, and a base with a non-HTTP scheme makes every command
        // open nothing.
        profile_.WriteString(kWebBaseSection, kWebBaseValue, "ftp://127.0.0.1");
        runEach([](const PageCase&) { return Launched{}; });
    }
    // No help command may raise a dialog or hide the certificate bar.
    EXPECT_TRUE(modal_.Requests().empty());
    EXPECT_TRUE(BarShown());
}

TEST_F(HelpCommandsWindow, FeedbackFormSendsBothTextsOnceOnOkAndNothingOnCancel) {
    // The server answers every request with an empty success, and its address is written as the
    // web base before the window is made.
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    server.AnswerAlways(testsupport::ScriptedAnswer::Ok(""));
    profile_.WriteString(kWebBaseSection, kWebBaseValue, server.BaseUrl());
    ASSERT_NO_FATAL_FAILURE(Make(true));
    // Only requests aimed at the feedback path count; any other traffic to the server is ignored.
    const auto feedback = [&] {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : server.Requests())
            if (request.target == kFeedbackPath) found.push_back(request);
        return found;
    };

    // On Cancel the single dialog opens with both fields empty, the bar stays, and the profile
    // value is never written (the -1 default comes back).
    modal_.AnswerTexts(IDCANCEL, {"A feature that I miss", "someone@example.test"});
    RunCommand(frame_, cmd::MissedFeatures);
    ASSERT_EQ(modal_.Requests().size(), 1u);
    EXPECT_EQ(modal_.Requests()[0].kind, ModalKind::Dialog);
    EXPECT_EQ(modal_.Requests()[0].text, kMissedFeaturesDialog);
    EXPECT_EQ(modal_.Requests()[0].texts, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(BarShown());
    EXPECT_EQ(profile_.GetInt("", kAskMissedFeaturesValue, -1), -1);

    // Every character that means something in a form body.
    const std::string description = "Filters & \"rules\" = 100% <better>\nsecond line +more";
    const std::string email = "me+tag@example.test";
    // Two scripted answers: OK with the texts for the form, then OK for the thank-you box, making
    // three requests in all with the cancelled form.
    modal_.AnswerTexts(IDOK, {description, email});
    modal_.Answer(IDOK);
    RunCommand(frame_, cmd::MissedFeatures);
    ASSERT_EQ(modal_.Requests().size(), 3u);
    EXPECT_EQ(modal_.Requests()[2].kind, ModalKind::StandardBox);
    EXPECT_EQ(modal_.Requests()[2].iconKind, MB_ICONINFORMATION);
    EXPECT_EQ(modal_.Requests()[2].text, kFeedbackThanksText);
    // A sent form hides the bar and records the answer in the profile as 1.
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(profile_.GetInt("", kAskMissedFeaturesValue, -1), 1);
    // Waits for the first POST, then a further 500 ms so that a duplicate send would be counted
    // before the size is checked.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !feedback().empty(); }, seconds(30)));
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(500));
    const auto sent = feedback();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, FeedbackBody(description, email, GetFileVersionString()));
    // Also checked against the plain URL encoding, so a body wrong in the same way as FeedbackBody
    // would not pass.
    EXPECT_NE(sent[0].body.find("&description=" + UrlEncode(description)), std::string::npos);
}

// Each of the three prompt answers is tried on a window with a certificate bar and on one without.
TEST_F(HelpCommandsWindow, PromptAnswersHideTheBarAndWriteTheirValueWithOrWithoutABar) {
    const std::string base = "http://127.0.0.1:9";
    profile_.WriteString(kWebBaseSection, kWebBaseValue, base);
    struct Case {
        int command;
        const char* value;
        bool surveyPage;
    };
    const Case cases[] = {
        {cmd::DismissMissedFeatures, kAskMissedFeaturesValue, false},
        {cmd::TakeSurvey, kSurveyShownValue, true},
        {cmd::DismissSurvey, kSurveyShownValue, false},
    };
    // Each pass makes its own window and closes it at its end, since Make sets frame_.
    for (bool withBar : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(Make(withBar));
        wxWindow* tabs = frame_->SessionTabs();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.command << (withBar ? " with a bar" : " without a bar"));
            // Reset to 0 so that the command's write of 1 can be seen.
            profile_.WriteInt("", c.value, 0);
            desktop_.launcher.launched.clear();
            if (withBar) {
                // The previous case hid the bar, so a new one is made before each command.
                ASSERT_TRUE(frame_->CreateMessageBars());  // a new certificate bar in place of the hidden one
                ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->ShownMessageBar()->IsShownOnScreen(); }));
            }
            const wxRect before = tabs->GetRect();
            const int barHeight = withBar ? frame_->ShownMessageBar()->GetSize().y : 0;
            RunCommand(frame_, c.command);
            EXPECT_EQ(profile_.GetInt("", c.value, -1), 1);
            EXPECT_EQ(desktop_.launcher.launched, c.surveyPage ? Opened(base + "/survey") : Launched{});
            EXPECT_FALSE(BarShown());
            // Hiding the bar lets the tabs grow upward by its height; without a bar barHeight is 0
            // and the rect must stay the same.
            const wxRect after(before.x, before.y - barHeight, before.width, before.height + barHeight);
            EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return tabs->GetRect() == after; }, seconds(10)))
                << tabs->GetRect().y << " + " << tabs->GetRect().height;
        }
        EXPECT_TRUE(modal_.Requests().empty());
        Close();
    }
}

// The presentation dialog is answered three ways; only a real answer marks the rules as asked and
// sends them to the engine.
TEST_F(HelpCommandsWindow, PresentationOfferAnsweredPublishesTheRulesOnceAndClosedChangesNothing) {
    const std::string base = "http://127.0.0.1:9";
    profile_.WriteString(kWebBaseSection, kWebBaseValue, base);
    ASSERT_NO_FATAL_FAILURE(Make(true));
    velmora::rules::RulesStore& rules = velmora::rules::RulesStore::Instance();
    struct Case {
        const char* name;
        int result;
        bool answered;
        bool bookingPage;
    };
    const Case cases[] = {
        {"the close box", IDCANCEL, false, false},
        {"declined", kChatDeclined, true, false},
        {"accepted", kChatAccepted, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules store is a singleton, so its flag is reset before each case and again at the
        // end for later tests.
        rules.IsAskedForChat = 0;
        ASSERT_TRUE(frame_->CreateMessageBars());
        // Drains packets from earlier steps so that only this command's packets are compared.
        SettingsPackets(milliseconds(300));  // whatever the window sent before
        desktop_.launcher.launched.clear();
        const size_t asked = modal_.Requests().size();
        modal_.Answer(c.result);
        RunCommand(frame_, cmd::PresentationOffer);
        ASSERT_EQ(modal_.Requests().size(), asked + 1);
        EXPECT_EQ(modal_.Requests().back().kind, ModalKind::Dialog);
        EXPECT_EQ(modal_.Requests().back().text, kChatDialog);
        EXPECT_EQ(rules.IsAskedForChat, c.answered ? 1 : 0);
        EXPECT_EQ(desktop_.launcher.launched, c.bookingPage ? Opened(base + "/presentation") : Launched{});
        EXPECT_EQ(BarShown(), !c.answered);
        using Packets = std::vector<std::pair<uint32_t, int>>;
        // An answer must send exactly one packet, saved (flag 1) and carrying IsAskedForChat 1;
        // the close box must send nothing within a second.
        const Packets expected = c.answered ? Packets{{1u, 1}} : Packets{};
        EXPECT_EQ(SettingsPackets(c.answered ? milliseconds(30000) : milliseconds(1000)), expected);
    }
    rules.IsAskedForChat = 0;
}

// Without a bar, installing must neither make a bar nor move the tabs.
TEST_F(HelpCommandsWindow, CertificateCommandsWithoutABarInstallAndChangeNothingElse) {
    ASSERT_NO_FATAL_FAILURE(Make(false));
    wxWindow* tabs = frame_->SessionTabs();
    const wxRect before = tabs->GetRect();
    const auto enabled = [&](int command) { return frame_->IsCommandEnabledNow(command); };
    // The command becomes enabled only after the window's update pass, so this waits for it.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return enabled(cmd::InstallRootCertificate); }));
    // Whatever the window sent at its start.
    while (engine_.ReadPacket(kEngineCommandChannelName, 300)) {
    }
    // The first read waits up to 30 s for the command, later ones 300 ms; each packet's first
    // 32-bit integer is the command code.
    const auto commandCodes = [&] {
        std::vector<int32_t> codes;
        while (auto packet = engine_.ReadPacket(kEngineCommandChannelName, codes.empty() ? 30000 : 300))
            codes.push_back(packet->Message().ReadInt32());
        return codes;
    };

    // The single box, naming where the certificate lies and its name, is answered with OK.
    modal_.Answer(IDOK);  // where the certificate lies
    RunCommand(frame_, cmd::InstallRootCertificate);
    EXPECT_EQ(commandCodes(), std::vector<int32_t>{kEngineCommandInstallRootCertificate});
    ASSERT_EQ(modal_.Requests().size(), 1u);
    EXPECT_NE(modal_.Requests()[0].text.find("VELMORA CA for DEBUG ONLY"), std::string::npos);
    EXPECT_EQ(frame_->ShownMessageBar(), nullptr);
    EXPECT_EQ(tabs->GetRect(), before);
    // Once installed the ribbon's command disables while the bar's command stays enabled.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !enabled(cmd::InstallRootCertificate); }));
    EXPECT_TRUE(enabled(cmd::InstallRootCertificateBar));

    // Installed already: the engine is asked again, without the box.
    RunCommand(frame_, cmd::InstallRootCertificateBar);
    // The second install still reaches the engine, but no new box is raised.
    EXPECT_EQ(commandCodes(), std::vector<int32_t>{kEngineCommandInstallRootCertificate});
    EXPECT_EQ(modal_.Requests().size(), 1u);
    EXPECT_EQ(frame_->ShownMessageBar(), nullptr);
    EXPECT_EQ(tabs->GetRect(), before);
    // Gives any late update 200 ms, so the enabled states checked next are settled.
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(200));
    EXPECT_FALSE(enabled(cmd::InstallRootCertificate));
    EXPECT_TRUE(enabled(cmd::InstallRootCertificateBar));
}

}  // namespace

namespace {

// The whole window with velmora-engine, on a later run without the
// certificate file: the certificate bar shows.
class HelpCommandsWholeWindow : public MainFrameWithStandInProcess {
protected:
    // The same scripted dialogs and recording launcher, plus a scripted presenter that picks items
    // from the ribbon's dropdown menus.
    testsupport::PrivateDesktop desktop_{env_};
    ScriptedModalPresenter modal_;
    ScopedModalOverride override_{modal_};
    ScriptedPopupMenuPresenter menus_;
    ScopedPopupMenuOverride menuOverride_{menus_};
};

TEST_F(HelpCommandsWholeWindow, TheBarsInstallButtonHidesItAndTheRibbonsHelpButtonsReachTheirHandlers) {
    // The generator's Java programs would bring up the Java bar in the certificate bar's place.
    profile_.WriteInt("Settings", "JavaWarn", 1);
    ASSERT_NO_FATAL_FAILURE(Start({"--rate", "50", "--seed", "96"}));
    CThemedMessageBar* bar = frame_->ShownMessageBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return bar->IsShownOnScreen(); }, seconds(30)));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->StartTimerFires() > 0; }, seconds(30)));
    CMainRibbon* ribbon = frame_->Ribbon();
    ribbon->Bar()->SetActivePage(3);
    // Each command is looked up in the button bar that holds it.
    const auto ribbonEnabled = [&](int command) { return ribbon->ButtonBarOf(command)->IsButtonEnabled(command); };
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return ribbonEnabled(cmd::InstallRootCertificate); }, seconds(30)));
    wxWindow* tabs = frame_->SessionTabs();
    // Both rects are taken while the bar is visible, to compute where the tabs must end up.
    const wxRect withBar = tabs->GetRect();
    const wxRect barRect = bar->GetRect();

    // The bar's own button, as a click on it raises it.
    modal_.Answer(IDOK);
    // Sent straight to the button, with its id and itself as the object, so the bar's handler runs
    // exactly as for a click.
    wxCommandEvent click(wxEVT_BUTTON, bar->Button(kMessageBarInstallCertificateId)->GetId());
    click.SetEventObject(bar->Button(kMessageBarInstallCertificateId));
    bar->Button(kMessageBarInstallCertificateId)->HandleWindowEvent(click);
    EXPECT_FALSE(bar->IsShown());
    // With the bar hidden, the tabs' top moves up to the bar's top and their height grows by the
    // bar's height.
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return tabs->GetRect() == wxRect(withBar.x, barRect.y, withBar.width, withBar.height + barRect.height); },
        seconds(30)))
        << "the sessions tab stays at " << tabs->GetRect().y << " + " << tabs->GetRect().height << ", was at "
        << withBar.y << " + " << withBar.height << " under the bar's " << barRect.y << " + " << barRect.height;
    EXPECT_TRUE(standIn_->WaitForLine("command 3 ("));
    EXPECT_TRUE(standIn_->WaitForLine("settings applied: save=1"));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !ribbonEnabled(cmd::InstallRootCertificate); }, seconds(30)));
    ASSERT_EQ(modal_.Requests().size(), 1u);

    // The ribbon's help buttons: each raises its command at the window (after
    // the click's event), whose handler answers.
    std::map<int, int> raised;
    // Counts every menu command the window receives and skips, so the window's own handler still
    // runs.
    frame_->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        ++raised[event.GetId()];
        event.Skip();
    });
    // Pumps because the command is raised after the click's event; requiring exactly 1 makes a
    // double raise fail.
    const auto raisedOnce = [&](int command) {
        return testsupport::PumpEventsUntil([&] { return raised[command] == 1; }, seconds(30));
    };
    const auto clickButton = [&](int command) {
        wxRibbonButtonBarEvent event(wxEVT_RIBBONBUTTONBAR_CLICKED, command, ribbon->ButtonBarOf(command));
        event.SetEventObject(ribbon->ButtonBarOf(command));
        ribbon->ButtonBarOf(command)->HandleWindowEvent(event);
        return raisedOnce(command);
    };
    // The menu choice is scripted first, because the dropdown event opens the popup menu through
    // the override.
    const auto chooseFromMenu = [&](int button, int item) {
        menus_.Choose(item);
        wxRibbonButtonBarEvent event(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, button, ribbon->ButtonBarOf(button));
        event.SetEventObject(ribbon->ButtonBarOf(button));
        ribbon->ButtonBarOf(button)->ProcessWindowEvent(event);
        return raisedOnce(item);
    };
    // The feedback form is cancelled with no texts, so nothing is sent.
    modal_.AnswerTexts(IDCANCEL, {});
    ASSERT_TRUE(chooseFromMenu(cmd::FeedbackFormMenu, cmd::MissedFeatures));
    ASSERT_EQ(modal_.Requests().size(), 2u);
    EXPECT_EQ(modal_.Requests()[1].text, kMissedFeaturesDialog);
    ASSERT_TRUE(chooseFromMenu(cmd::FeedbackFormMenu, cmd::DismissMissedFeatures));
    EXPECT_EQ(profile_.GetInt("", kAskMissedFeaturesValue, -1), 1);
    ASSERT_TRUE(chooseFromMenu(cmd::SurveyMenu, cmd::TakeSurvey));
    // The profile names no web base here, so the survey opens under the default base.
    EXPECT_EQ(desktop_.launcher.launched, (Launched{{desktop_.Opener(), std::string(kDefaultWebBase) + "/survey"}}));
    EXPECT_EQ(profile_.GetInt("", kSurveyShownValue, -1), 1);
    // Reset so that the dismiss command's write of 1 can be seen.
    profile_.WriteInt("", kSurveyShownValue, 0);
    ASSERT_TRUE(chooseFromMenu(cmd::SurveyMenu, cmd::DismissSurvey));
    EXPECT_EQ(profile_.GetInt("", kSurveyShownValue, -1), 1);
    // Dismissing the survey opens no page; the only launch is still the survey's.
    EXPECT_EQ(desktop_.launcher.launched.size(), 1u);
    modal_.Answer(IDCANCEL);
    ASSERT_TRUE(clickButton(cmd::PresentationOffer));
    ASSERT_EQ(modal_.Requests().size(), 3u);
    EXPECT_EQ(modal_.Requests()[2].text, kChatDialog);
    // Raised at the window as the ribbon raises it; installed already, the engine is asked again.
    ASSERT_TRUE(clickButton(cmd::InstallRootCertificate));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return standIn_->Lines("command 3 (").size() == 2; }, seconds(30)));
    ASSERT_TRUE(clickButton(cmd::CheckForUpdates));
    // Only shows that a handler exists for the command; no dialog or menu may be left behind by
    // it.
    EXPECT_TRUE(frame_->HasCommandHandler(cmd::CheckForUpdates));
    EXPECT_EQ(menus_.Unanswered(), 0u);
    EXPECT_EQ(modal_.Requests().size(), 3u);
    // The seven distinct commands raised: two feedback items, two survey items, the presentation
    // offer, the install and the update check.
    EXPECT_EQ(raised.size(), 7u);
}

}  // namespace
