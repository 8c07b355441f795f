// The request composer made without the shell: what it opens with, its
// buttons, the head and body tabs, a session composed into it, and Send to the
// in-process loopback server (the head after the updates, status texts in
// order, the remembered request, the main window told after a success only),
// Send while capture is stopped, and the composer destroyed during a stalled
// send.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"
#include "panes/tool_pane_host.h"
#include "platform/profile.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "session/http_transaction.h"
#include "support/engine_host.h"
#include "support/gui/gui_test.h"
#include "support/loopback_http_server.h"
#include "support/recording_pane_application.h"
#include "tools/core/composer_model.h"
#include "tools/http_submitter_dlg.h"
#include "views/syntax_edit_control.h"
#include "widgets/action_button.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/theme.h"
#include "widgets/core/user_agent.h"
#include "widgets/themed_button.h"
#include "widgets/themed_combo_box.h"
#include "widgets/themed_static.h"

using velmora::rules::ComposerRequest;
using velmora::rules::RulesStore;
using velmora::session::HttpTransaction;
using velmora::session::LexerKind;
using velmora::tools::ComposerTexts;
using namespace std::chrono_literals;

namespace {

// Long enough for a loaded two-core machine under the sanitizers.
constexpr auto kWait = 60s;

class Composer : public testsupport::EngineClientTest {
protected:
    // Installs the engine and client, the profile and the theme cache before any window exists. It
    // then saves the process-wide rules store and swaps in a default one, so each composer opens
    // from an empty store unless a test fills it.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEngineAndClient());
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        SetCurrentThemeCache(&cache_);
        // Kept by value so TearDown can put the whole store back after tests that overwrite it
        // wholesale.
        savedRules_ = RulesStore::Instance();
        RulesStore::Instance() = RulesStore();
        frame_ = new wxFrame(nullptr, wxID_ANY, "composer test", wxDefaultPosition, wxSize(900, 640));
        frame_->Show();
        // The pane is sized from the frame's client area, so the frame must be mapped on screen
        // before any pane is made.
        ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return frame_->IsShownOnScreen(); }));
        application_ = std::make_unique<testsupport::RecordingPaneApplication>(profile_);
        ASSERT_TRUE(server_.IsListening());
    }
    void TearDown() override {
        // The pane goes first, while its parent frame and the theme cache still exist. Then the
        // frame goes, the cache is cleared and the saved store is restored.
        DestroyPane();
        testsupport::DestroyTopLevel(frame_);
        SetCurrentThemeCache(nullptr);
        RulesStore::Instance() = savedRules_;
    }

    // A new composer pane, shown; its timers shortened.
    CHttpSubmitterDlg* Show() {
        // Any earlier composer is destroyed first. Tests that loop over cases therefore get a
        // fresh one, built from the store and profile as they are at that moment.
        DestroyPane();
        host_ = new CPaneToolsBase<CHttpSubmitterDlg>(frame_, application_.get());
        // Failures return null rather than asserting, because ASSERT cannot be used in a function
        // that returns a value. Callers assert on the result instead.
        if (!host_->CreatePane(frame_, "Composer", ToInt(PaneId::Composer))) return nullptr;
        host_->SetSize(frame_->GetClientSize());
        if (!testsupport::PumpEventsUntil([&] { return host_->HasDialogWindow() && host_->IsShownOnScreen(); }))
            return nullptr;
        CHttpSubmitterDlg* dialog = host_->Dialog();
        // Send goes through the test's engine client. The two delays are shortened so the status
        // clear and the request-sent notice happen within a test.
        dialog->UseEngineClient(&client_);
        // The status-clear delay (1500 ms) is longer than the request-sent delay (50 ms). The
        // failed-send test relies on that order.
        dialog->SetTimerDelays(kStatusClear, kRequestSent);
        return dialog;
    }
    void DestroyPane() {
        if (host_ == nullptr) return;
        // Destroy only schedules deletion. Pumping pending events lets the pane really go before
        // the next one is made or the frame is destroyed.
        host_->Destroy();
        host_ = nullptr;
        testsupport::PumpPendingEvents();
    }

    // Presses Send as a click does, and records every status text shown
    // until the send is done.
    std::vector<std::string> SendAndWait(CHttpSubmitterDlg& dialog) {
        std::vector<std::string> shown;
        // Right after the click the composer must already report sending, with Send and New
        // disabled, before any event is pumped.
        Click(dialog.SendButton());
        EXPECT_TRUE(dialog.IsSending());
        EXPECT_FALSE(dialog.SendButton()->IsEnabled());
        EXPECT_FALSE(dialog.NewButton()->IsEnabled());
        // A status is recorded only when it is non-empty and differs from the last one kept. A
        // text seen over many pumps is therefore listed once. A fast transport can pass several
        // texts between two pumps, so callers check order, not the full list.
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                const std::string text = dialog.StatusText();
                if (!text.empty() && (shown.empty() || shown.back() != text)) shown.push_back(text);
                return !dialog.IsSending();
            },
            kWait));
        return shown;
    }
    static void Click(wxWindow* button) {
        // A button event with the button's id and object, handed to the button's own handler,
        // reaches the same handlers a real click would, with no mouse or focus needed.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    int RequestSentNotices() const {
        // Counts only the posted messages whose first element is the request-sent notice; anything
        // else the application recorded is ignored.
        return static_cast<int>(std::count_if(application_->posted.begin(), application_->posted.end(),
                                              [](const auto& m) { return std::get<0>(m) == WM_COMPOSER_REQUEST_SENT; }));
    }
    // The settings packets the engine has been sent so far: their save flags.
    std::vector<uint32_t> PublishedSaveFlags() {
        std::vector<uint32_t> flags;
        // Waits up to 200 ms for each packet and stops at the first timeout, so the channel is
        // drained. Tests call this once beforehand to throw away packets from start-up. Packets
        // that fail to parse are skipped.
        while (auto packet = engine_.ReadPacket(kSettingsChannelName, 200)) {
            std::string_view xml;
            uint32_t saveFlag = 0;
            if (velmora::rules::ParseSettingsPacket(packet->payload, xml, saveFlag)) flags.push_back(saveFlag);
        }
        return flags;
    }

    static constexpr std::chrono::milliseconds kStatusClear{1500};
    static constexpr std::chrono::milliseconds kRequestSent{50};

    Profile profile_;
    ThemeCache cache_{profile_};
    wxFrame* frame_ = nullptr;
    std::unique_ptr<testsupport::RecordingPaneApplication> application_;
    CPaneToolsBase<CHttpSubmitterDlg>* host_ = nullptr;
    RulesStore savedRules_;
    testsupport::LoopbackHttpServer server_;
    // Members are destroyed in reverse order, so the override ends before the scripted presenter
    // it points to is destroyed.
    ScriptedModalPresenter boxes_;
    ScopedModalOverride boxScope_{boxes_};
};

// In the first case a default store gives GET, the bare scheme and empty head and body. In the
// second, a remembered request comes back with its Content-Length of 1 corrected to 10, the byte
// count of its JSON body, and a JSON lexer. Mode 2 selects HTTP/2, and the out-of-range mode 7
// falls back to selection 0.
TEST_F(Composer, OpensWithTheRememberedRequestAndTheStoredProtocol) {
    ComposerRequest remembered;
    remembered.Method = "PUT";
    remembered.Url = "http://a.test/x";
    remembered.Headers = "Content-Type: application/json\r\nContent-Length: 1\r\n";
    remembered.Content = "{\"k\":true}";
    const struct Case {
        const char* what;
        bool rememberedRequest;
        int64_t storedMode;
        ComposerTexts texts;
        int protocol;
        LexerKind bodyKind;
    } cases[] = {
        {"never remembered", false, 0, {"GET", "http://", "", ""}, 0, LexerKind::None},
        {"remembered, HTTP/1.1", true, 1,
         {"PUT", "http://a.test/x", "Content-Type: application/json\r\nContent-Length: 10\r\n", "{\"k\":true}"}, 1,
         LexerKind::Json},
        {"HTTP/2", false, 2, {"GET", "http://", "", ""}, 2, LexerKind::None},
        {"unknown mode", false, 7, {"GET", "http://", "", ""}, 0, LexerKind::None},
    };
    for (const Case& c : cases) {
        // Sets the current request either to the remembered one or to a default store's, so cases
        // don't leak into each other.
        RulesStore::Instance().CurrentRequest = c.rememberedRequest ? remembered : RulesStore().CurrentRequest;
        // Written before Show, because the composer reads the stored protocol mode when it opens.
        ASSERT_TRUE(profile_.WriteInt("Settings\\HTTPSubmitter", "ProtocolMode", c.storedMode));
        CHttpSubmitterDlg* dialog = Show();
        ASSERT_NE(dialog, nullptr) << c.what;
        EXPECT_EQ(dialog->GetComposerTexts(), c.texts) << c.what;
        EXPECT_EQ(dialog->ProtocolList()->GetSelection(), c.protocol) << c.what;
        EXPECT_EQ(dialog->BodyEditor()->GetLexerKind(), c.bodyKind) << c.what;
        EXPECT_TRUE(dialog->SendButton()->IsEnabled());
        EXPECT_TRUE(dialog->NewButton()->IsEnabled());
    }
    // New: the default request.
    Click(host_->Dialog()->NewButton());
    EXPECT_EQ(host_->Dialog()->GetComposerTexts(), velmora::tools::NewComposerRequest(GetUserAgent()));
    EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(Composer, ControlsCarryTheirIdsCaptionsIconsAndPlaces) {
    CHttpSubmitterDlg* dialog = Show();
    ASSERT_NE(dialog, nullptr);
    const struct Button {
        CThemedButton* button;
        int id;
        const char* caption;
        bool dropDown;
    } buttons[] = {
        {dialog->SendButton(), 1030, "Send", false},        {dialog->NewButton(), 1184, "New", false},
        {dialog->SamplesButton(), 1182, "Samples", true},   {dialog->UserAgentButton(), 1179, "User-Agent", true},
        {dialog->ContentTypeButton(), 1181, "Content-Type", true}, {dialog->SaveButton(), 1185, "Save", false},
        {dialog->LoadButton(), 1186, "Load", false},        {dialog->OptionsButton(), 1189, "Options", false},
    };
    // Taken once, for the layout checks below.
    const wxSize client = dialog->GetClientSize();
    for (const Button& b : buttons) {
        ASSERT_NE(b.button, nullptr) << b.id;
        EXPECT_EQ(b.button->GetId(), b.id);
        EXPECT_EQ(dialog->FindWindow(b.id), b.button);
        const std::string label = b.button->GetLabel().utf8_string();
        // rfind(caption, 0) == 0 means the label starts with the caption. Anything may follow it,
        // such as the drop-down marker checked next.
        EXPECT_EQ(label.rfind(b.caption, 0), 0u) << label;
        // The marker must appear somewhere in the label exactly on the menu buttons and nowhere
        // else.
        EXPECT_EQ(label.find("\xe2\x96\xbe") != std::string::npos, b.dropDown) << label;
        // The icon stands left of the caption: the button is wider than the caption alone.
        wxClientDC dc(b.button);
        dc.SetFont(b.button->GetFont());
        // The best width must exceed the label's text width by more than 16 pixels. That only
        // holds when something besides the text, the icon, takes room.
        EXPECT_GT(b.button->GetBestSize().x, dc.GetTextExtent(b.button->GetLabel()).x + 16) << label;
    }
    EXPECT_NE(dynamic_cast<CActionButton*>(dialog->SendButton()), nullptr);
    // Other controls the composer has, found by their numeric ids.
    for (int id : {2001, 2002, 2003, 1190, 2006, 2007, 1183}) EXPECT_NE(dialog->FindWindow(id), nullptr) << id;

    // Send and New top right, Save, Load and Options bottom right, the
    // lists and menu buttons top left, the tabs between.
    const auto rect = [](wxWindow* w) { return w->GetRect(); };
    // Each rect is relative to its control's parent. The checks use 20-pixel margins instead of
    // exact positions, so fonts and sizes can vary.
    EXPECT_LT(rect(dialog->MethodList()).x, rect(dialog->SamplesButton()).x);
    EXPECT_LT(rect(dialog->ContentTypeButton()).GetRight(), rect(dialog->SendButton()).x);
    EXPECT_GT(rect(dialog->NewButton()).GetRight(), client.x - 20);
    EXPECT_GT(rect(dialog->OptionsButton()).GetRight(), client.x - 20);
    EXPECT_GT(rect(dialog->OptionsButton()).GetBottom(), client.y - 20);
    EXPECT_GT(rect(dialog->StatusLine()).y, rect(dialog->TabControl()).GetBottom());
    // GetBottom is the last pixel row, so the -1 lets the tabs begin on the URL editor's last row
    // but never above it.
    EXPECT_GT(rect(dialog->TabControl()).y, rect(dialog->UrlEditor()).GetBottom() - 1);
    EXPECT_GT(rect(dialog->UrlEditor()).width, client.x - 20);

    // The URL editor is one line without scroll bars, however long the text.
    dialog->SetComposerTexts({"GET", "http://example.test/" + std::string(3000, 'a'), "", ""});
    // Lets the layout and scroll-bar updates run before the bars are checked.
    testsupport::PumpPendingEvents();
    EXPECT_FALSE(dialog->UrlEditor()->HorizontalBar()->IsShown());
    EXPECT_FALSE(dialog->UrlEditor()->VerticalBar()->IsShown());
    // The method list takes free text, which the ' post ' send below depends on. The protocol
    // list's entries 1 and 2 are the two named versions.
    EXPECT_TRUE(dialog->MethodList()->IsEditable());
    EXPECT_EQ(dialog->ProtocolList()->GetString(1), "HTTP/1.1");
    EXPECT_EQ(dialog->ProtocolList()->GetString(2), "HTTP/2");
}

TEST_F(Composer, HeadTabRecomputesTheLengthAndBodyTabTheBodysKind) {
    CHttpSubmitterDlg* dialog = Show();
    ASSERT_NE(dialog, nullptr);
    // The body is 9 bytes (3 + 2 + 4, the middle character taking two bytes) and the type is XML,
    // so the body editor starts with the XML lexer.
    dialog->SetComposerTexts({"POST", "http://a.test/", "Content-Type: application/xml\r\nContent-Length: 1\r\n",
                              "<a>\xc3\xa9</a>"});
    ASSERT_EQ(dialog->BodyEditor()->GetLexerKind(), LexerKind::Xml);
    // The head is edited while the body tab is showing. Nothing is recomputed by SetText itself.
    dialog->TabControl()->SetSelection(CHttpSubmitterBase::kBodyTab);
    dialog->HeadEditor()->SetText("Content-Type: application/json\r\nContent-Length: 1\r\n", LexerKind::HttpHeads);
    // Selecting the head tab recomputes the length: 1 becomes 9, the body's byte count.
    dialog->TabControl()->SetSelection(CHttpSubmitterBase::kHeadTab);
    EXPECT_EQ(dialog->HeadEditor()->GetText(), "Content-Type: application/json\r\nContent-Length: 9\r\n");
    // Going back to the body tab picks the lexer again, from the head's new Content-Type.
    dialog->TabControl()->SetSelection(CHttpSubmitterBase::kBodyTab);
    EXPECT_EQ(dialog->BodyEditor()->GetLexerKind(), LexerKind::Json);
}

TEST_F(Composer, ASessionFillsTheComposerAndNoRowChangesNothing) {
    CHttpSubmitterDlg* dialog = Show();
    ASSERT_NE(dialog, nullptr);
    // A captured PATCH with a request line in its head and no Content-Length, and a body of one
    // 7-byte chunk.
    HttpTransaction t;
    t.Method = "PATCH";
    t.Url = "https://shop.test:8443/item";
    t.Request.Header = "PATCH /item HTTP/1.1\r\nHost: shop.test:8443\r\nContent-Type: application/json\r\n";
    const std::string body = "{\"n\":2}";
    t.Request.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0);
    const velmora::ui::GridRowEntry row{7, &t, nullptr};
    dialog->ShowRecord(&row, false);
    // The head loses the request line, keeps the other lines and gains Content-Length: 7 from the
    // body's size. The URL keeps its scheme and port.
    const ComposerTexts expected{"PATCH", "https://shop.test:8443/item",
                                 "Host: shop.test:8443\r\nContent-Type: application/json\r\nContent-Length: 7\r\n",
                                 body};
    EXPECT_EQ(dialog->GetComposerTexts(), expected);
    EXPECT_EQ(dialog->BodyEditor()->GetLexerKind(), LexerKind::Json);
    EXPECT_FALSE(dialog->outbound);
    // A null row leaves every text as it was, even with the second argument true.
    dialog->ShowRecord(nullptr, true);
    EXPECT_EQ(dialog->GetComposerTexts(), expected);
    EXPECT_FALSE(dialog->outbound);
}

TEST_F(Composer, SendGoesOutWithTheShownHeadRemembersItAndTellsTheMainWindow) {
    server_.AnswerAlways(testsupport::ScriptedAnswer::Ok("answer body"));
    CHttpSubmitterDlg* dialog = Show();
    ASSERT_NE(dialog, nullptr);
    PublishedSaveFlags();  // nothing of the start-up counts
    // Index 1 is HTTP/1.1. It matches the final status text and the stored mode checked below.
    dialog->ProtocolList()->SetSelection(1);
    const std::string url = server_.BaseUrl() + "/submit?x=1";
    // The method is lower case with spaces, the length says 99 and there is no Host line or final
    // CRLF. The server must still get POST, a length of 7 (the size of "a=1&b=2") and one Host
    // line for the loopback address and port.
    dialog->SetComposerTexts({" post ", url, "Authorization: Basic dTpw\r\nContent-Length: 99", "a=1&b=2"});

    const std::vector<std::string> shown = SendAndWait(*dialog);
    const std::string host = "127.0.0.1:" + std::to_string(server_.Port());
    // The head shown after the send: the given lines, the length corrected, Host appended, every
    // line ending in CRLF.
    const std::string head = "Authorization: Basic dTpw\r\nContent-Length: 7\r\nHost: " + host + "\r\n";
    EXPECT_EQ(dialog->HeadEditor()->GetText(), head);

    // The server got the head shown after the updates, and the body.
    ASSERT_EQ(server_.RequestCount(), 1u);
    const testsupport::RecordedRequest request = server_.Requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/submit?x=1");
    EXPECT_EQ(request.body, "a=1&b=2");
    EXPECT_EQ(request.Header("Authorization"), "Basic dTpw");
    EXPECT_EQ(request.Header("Content-Length"), "7");
    EXPECT_EQ(request.Header("Host"), host);
    // Exactly one Host line arrives, so nothing on the way adds a second one to the head that is
    // shown.
    EXPECT_EQ(std::count_if(request.headerLines.begin(), request.headerLines.end(),
                            [](const std::string& line) { return line.rfind("Host:", 0) == 0; }),
              1);

    // The status texts in the transport's order, the final one last.
    const std::vector<std::string> order = {"Connecting 127.0.0.1 ...", "Sending request headers...",
                                            "Sending request content...", "Receiving response headers...",
                                            "Receiving response content...",
                                            "Finished receiving response. Sent via HTTP/1.1."};
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), order.back());
    // next only moves forward. Each shown text must be found at or after the previous match, so
    // texts may be skipped but never appear out of order. For example, Connecting, then Receiving
    // response content, then Finished match indexes 0, 4 and 5.
    size_t next = 0;
    for (const std::string& text : shown) {
        const auto at = std::find(order.begin() + static_cast<std::ptrdiff_t>(next), order.end(), text);
        ASSERT_NE(at, order.end()) << "out of order or unknown: " << text;
        next = static_cast<size_t>(at - order.begin());
    }
    EXPECT_TRUE(dialog->SendButton()->IsEnabled());
    EXPECT_TRUE(dialog->NewButton()->IsEnabled());

    // Remembered as typed and published to be saved; the protocol and the use noted.
    const ComposerRequest& remembered = RulesStore::Instance().CurrentRequest;
    EXPECT_EQ(remembered.Method, " post ");
    EXPECT_EQ(remembered.Headers, head);
    EXPECT_EQ(remembered.Content, "a=1&b=2");
    // The send published exactly one settings packet, with save flag 1.
    EXPECT_EQ(PublishedSaveFlags(), std::vector<uint32_t>{1});
    EXPECT_EQ(profile_.GetInt("Settings\\HTTPSubmitter", "ProtocolMode", -1), 1);
    EXPECT_EQ(application_->composerUses, 1);

    // The main window is told after the short delay; the status empties later.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return RequestSentNotices() == 1; }, kWait));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return dialog->StatusText().empty(); }, kWait));
    EXPECT_EQ(RequestSentNotices(), 1);
    EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(Composer, FailedSendsShowTheTransportsTextAndNeverTellTheMainWindow) {
    const struct Case {
        const char* what;
        std::string url;
    } cases[] = {
        {"no host", "http://"},
        {"connection refused", "http://127.0.0.1:" + std::to_string(testsupport::RefusedLoopbackPort()) + "/"},
    };
    for (const Case& c : cases) {
        CHttpSubmitterDlg* dialog = Show();
        ASSERT_NE(dialog, nullptr);
        dialog->SetComposerTexts({"GET", c.url, "Accept: */*", ""});
        SendAndWait(*dialog);
        const std::string status = dialog->StatusText();
        EXPECT_FALSE(status.empty()) << c.what;
        // Whatever text the transport reports, it is never the finished one.
        EXPECT_EQ(status.find("Finished"), std::string::npos) << c.what << ": " << status;
        EXPECT_TRUE(dialog->SendButton()->IsEnabled()) << c.what;
        // The status timer is the longer one: once it emptied the line, a
        // notice would have come.
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return dialog->StatusText().empty(); }, kWait)) << c.what;
    }
    // Across both failures the server saw nothing, no notice was posted and no box was shown.
    EXPECT_EQ(server_.RequestCount(), 0u);
    EXPECT_EQ(RequestSentNotices(), 0);
    EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(Composer, CaptureStoppedShowsTheBoxOnceAndSendsNothing) {
    server_.AnswerAlways(testsupport::ScriptedAnswer::Ok("x"));
    CHttpSubmitterDlg* dialog = Show();
    ASSERT_NE(dialog, nullptr);
    PublishedSaveFlags();
    const ComposerRequest before = RulesStore::Instance().CurrentRequest;
    // The check reports capture as stopped, so Send must show a box and start nothing.
    dialog->SetCaptureStoppedCheck([] { return true; });
    dialog->SetComposerTexts({"GET", server_.BaseUrl() + "/", "", ""});
    // The scripted presenter answers the box with IDOK.
    boxes_.Answer(IDOK);
    Click(dialog->SendButton());
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].text, CHttpSubmitterDlg::kCaptureStoppedText);
    EXPECT_EQ(boxes_.Requests()[0].iconKind, 64u);
    // Send returns with nothing begun: not sending, both buttons enabled, the remembered request
    // unchanged and no settings packet.
    EXPECT_FALSE(dialog->IsSending());
    EXPECT_TRUE(dialog->SendButton()->IsEnabled());
    EXPECT_TRUE(dialog->NewButton()->IsEnabled());
    EXPECT_EQ(RulesStore::Instance().CurrentRequest, before);
    EXPECT_TRUE(PublishedSaveFlags().empty());
    // Gives any queued work a chance to run before checking that the server saw no request.
    testsupport::PumpPendingEvents();
    EXPECT_EQ(server_.RequestCount(), 0u);
    EXPECT_EQ(dialog->GetComposerTexts().head, "");  // not even the Host update
}

TEST_F(Composer, LongBodiesAndAStorePastOnePacketAreSentButNotRemembered) {
    server_.AnswerAlways(testsupport::ScriptedAnswer::Ok("x"));
    // Exactly the limit is remembered. One byte more is sent but not remembered, and the status
    // shows no note. A store holding a saved request whose content alone fills
    // kMaxSettingsXmlBytes won't fit one settings packet, so even a 10-byte body is not
    // remembered, and the status carries the note.
    const size_t limit = velmora::tools::kMaxRememberedBodyBytes;
    const struct Case {
        const char* what;
        size_t bodySize;
        bool largeStore;
        bool remembered;
        bool note;
    } cases[] = {
        {"body at the limit", limit, false, true, false},
        {"body past the limit", limit + 1, false, false, false},
        {"store past one packet", 10, true, false, true},
    };
    for (const Case& c : cases) {
        RulesStore& store = RulesStore::Instance();
        // Reset for each case, since an earlier case may have remembered a request.
        store = RulesStore();
        if (c.largeStore) {
            ComposerRequest saved;
            saved.Name = "big";
            saved.Content = std::string(velmora::rules::kMaxSettingsXmlBytes, 'z');
            store.SavedRequests.push_back(saved);
        }
        CHttpSubmitterDlg* dialog = Show();
        ASSERT_NE(dialog, nullptr);
        PublishedSaveFlags();
        const ComposerRequest before = store.CurrentRequest;
        const size_t sentBefore = server_.RequestCount();
        dialog->SetComposerTexts({"POST", server_.BaseUrl() + "/", "", std::string(c.bodySize, 'b')});
        SendAndWait(*dialog);
        // Each case sends; whether a request is remembered never stops it from being sent.
        ASSERT_EQ(server_.RequestCount(), sentBefore + 1) << c.what;
        EXPECT_EQ(server_.Requests().back().body.size(), c.bodySize) << c.what;
        if (c.remembered) {
            EXPECT_EQ(store.CurrentRequest.Content.size(), c.bodySize) << c.what;
            EXPECT_EQ(PublishedSaveFlags(), std::vector<uint32_t>{1}) << c.what;
        } else {
            EXPECT_EQ(store.CurrentRequest, before) << c.what;
        }
        const std::string status = dialog->StatusText();
        // The status starts with the finished text in every case; the note, when present, comes
        // after it.
        EXPECT_EQ(status.find("Finished receiving response."), 0u) << c.what << ": " << status;
        EXPECT_EQ(status.find(velmora::tools::kComposerNotRememberedNote) != std::string::npos, c.note)
            << c.what << ": " << status;
    }
    EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(Composer, DestroyedDuringAStalledSendReturnsPromptlyAndClosesTheConnection) {
    // The server accepts the request and never answers it.
    server_.AnswerAlways(testsupport::ScriptedAnswer::Stall());
    CHttpSubmitterDlg* dialog = Show();
    ASSERT_NE(dialog, nullptr);
    dialog->SetComposerTexts({"GET", server_.BaseUrl() + "/stall", "", ""});
    Click(dialog->SendButton());
    // Waiting for the server to record the request makes the destruction below happen mid-send,
    // not before connecting.
    ASSERT_TRUE(server_.WaitForRequests(1, kWait));
    // While the answer stalls the window answers: other controls take input.
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return dialog->StatusText() == "Sending request content..."; }, kWait));
    // The UI thread stays free during the send: the method list takes a new value while Send stays
    // disabled.
    dialog->MethodList()->SetValue("DELETE");
    EXPECT_EQ(dialog->GetComposerTexts().method, "DELETE");
    EXPECT_TRUE(dialog->IsSending());
    EXPECT_FALSE(dialog->SendButton()->IsEnabled());

    // Destroying the pane must not wait for the stalled answer. The 10 s bound is far below kWait.
    const auto start = std::chrono::steady_clock::now();
    DestroyPane();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 10s);
    // The server must then see its stalled connection ended within kWait.
    EXPECT_TRUE(server_.WaitForStallsLeft(1, kWait));
    // What the worker queued last finds no composer.
    for (int i = 0; i < 5; ++i) testsupport::PumpPendingEvents();
    EXPECT_EQ(RequestSentNotices(), 0);
}

}  // namespace
