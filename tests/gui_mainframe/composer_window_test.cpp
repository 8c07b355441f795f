// The composer in the whole window fed by velmora-engine: composing from the
// selected session (command 32893), a send to the in-process loopback server
// that the stand-in's rules file then remembers owner-only, the main window
// selecting its own newest session after a successful send only, the window
// closed while a send waits on a stalled answer, a send that never ends or
// whose server went quiet cancelled from the pane at once or ended by the
// profile's bound, a huge bound that lets a send run on, the status line at
// the default sizes, and a remembered request with one huge header line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/dcclient.h>
#include <wx/tooltip.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"
#include "rules/data_folder.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "shell/core/dock_rules.h"
#include "shell/tab_group_layer.h"
#include "support/loopback_http_server.h"
#include "support/streaming_http_server.h"
#include "tools/core/composer_model.h"
#include "tools/core/submit_request.h"
#include "tools/core/submit_settings.h"
#include "tools/tool_pane_dialogs.h"
#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"
#include "widgets/action_button.h"
#include "widgets/themed_button.h"
#include "widgets/themed_static.h"
#include "widgets/core/modal_seam.h"

using std::chrono::seconds;
using velmora::rules::RulesStore;
using velmora::session::HttpTransaction;

namespace {

constexpr int kCount = 30;

class ComposerWindow : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        unsetenv("VELMORA_UNATTENDED");
        savedRules_ = RulesStore::Instance();
        ASSERT_NO_FATAL_FAILURE(Start({"--count", std::to_string(kCount), "--seed", "17", "--rate", "0", "--sizes",
                                       "small"}));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame_->Store().Count() >= size_t{kCount} && !standIn_->Lines("source done").empty(); },
            seconds(60)));
        ASSERT_TRUE(server_.IsListening());
    }
    void TearDown() override {
        MainFrameWithStandInProcess::TearDown();
        RulesStore::Instance() = savedRules_;
    }

    void Raise(int command) {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(frame_);
        frame_->ProcessWindowEvent(event);
    }
    std::vector<uint32_t> SelectedIds() const { return TransactionIds(frame_->GetSelectedRows()); }
    // An outbound session with a request line and a head, selected once its row shows.
    const HttpTransaction* SelectOutbound(size_t skip) {
        std::vector<uint32_t> candidates;
        for (const auto& record : frame_->Store().Transactions())
            if (record->IsClient != 0 && record->Request.Header.find('\n') != std::string::npos)
                candidates.push_back(record->Id);
        if (candidates.size() <= skip) return nullptr;
        const uint32_t id = candidates[skip];
        if (!testsupport::PumpEventsUntil(
                [&] {
                    frame_->SelectTransactions(SessionGrid::Outbound, {id});
                    return SelectedIds() == std::vector<uint32_t>{id};
                },
                seconds(60)))
            return nullptr;
        return frame_->Store().FindTransaction(id);
    }
    CHttpSubmitterDlg* Composer() {
        if (!testsupport::PumpEventsUntil(
                [&] { return frame_->DockLayer()->ContentWindow(PaneId::Composer) != nullptr; }, seconds(30)))
            return nullptr;
        CHttpSubmitterDlg* dialog = frame_->ToolDialog<CHttpSubmitterDlg>();
        if (dialog != nullptr) dialog->SetTimerDelays(std::chrono::milliseconds(2000), std::chrono::milliseconds(100));
        return dialog;
    }
    static void Click(wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    static bool WaitForSendEnd(CHttpSubmitterDlg& dialog) {
        return testsupport::PumpEventsUntil([&] { return !dialog.IsSending(); }, seconds(60));
    }
    // Escape as the pane's key hook sees it while the head editor has the focus.
    static void PressEscape(CHttpSubmitterDlg& dialog) {
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(dialog.HeadEditor());
        dialog.HeadEditor()->GetEventHandler()->ProcessEvent(escape);
    }
    // The profile's bound on a whole send while it lives; removed again at
    // its end, also when the test stops early.
    struct ScopedSendBound {
        velmora::platform::Profile& profile;
        ScopedSendBound(velmora::platform::Profile& p, int64_t seconds) : profile(p) {
            profile.WriteInt(velmora::tools::kSubmitterSection, velmora::tools::kSubmitMaxSecondsName, seconds);
        }
        ~ScopedSendBound() {
            profile.DeleteValue(velmora::tools::kSubmitterSection, velmora::tools::kSubmitMaxSecondsName);
        }
    };

    RulesStore savedRules_;
    testsupport::LoopbackHttpServer server_;
    ScriptedModalPresenter boxes_;
    ScopedModalOverride boxScope_{boxes_};
};

TEST_F(ComposerWindow, ComposesFromTheSelectedSessionSendsAndTheStandInKeepsTheRequestOwnerOnly) {
    const HttpTransaction* session = SelectOutbound(0);
    ASSERT_NE(session, nullptr);
    Raise(cmd::SendToComposer);
    CHttpSubmitterDlg* dialog = Composer();
    ASSERT_NE(dialog, nullptr);
    const velmora::tools::ComposerTexts composed = velmora::tools::ComposerTextsFromTransaction(*session);
    EXPECT_EQ(dialog->GetComposerTexts(), composed);
    EXPECT_EQ(dialog->GetComposerTexts().method, session->Method);
    EXPECT_NE(composed.head.find("Host: "), std::string::npos);

    // An own session among the newest ten is what the main window selects
    // after a successful send.
    const auto& records = frame_->Store().Transactions();
    HttpTransaction& own = *records[records.size() - 3];
    own.App = "Velmora x64";

    server_.AnswerAlways(testsupport::ScriptedAnswer::Ok("done"));
    const std::string host = "127.0.0.1:" + std::to_string(server_.Port());
    dialog->SetComposerTexts({"POST", server_.BaseUrl() + "/api", "Authorization: Bearer s3cret\r\n", "{\"a\":1}"});
    Click(dialog->SendButton());
    ASSERT_TRUE(WaitForSendEnd(*dialog));
    ASSERT_EQ(server_.RequestCount(), 1u) << dialog->StatusText();
    const testsupport::RecordedRequest request = server_.Requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Header("Authorization"), "Bearer s3cret");
    EXPECT_EQ(request.Header("Host"), host);
    EXPECT_EQ(request.Header("Content-Length"), "7");
    EXPECT_EQ(request.body, "{\"a\":1}");
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return SelectedIds() == std::vector<uint32_t>{own.Id}; },
                                             seconds(30)));

    // The stand-in stored the rules with the request, credential line and all, owner-only.
    ASSERT_TRUE(standIn_->WaitForLine("settings applied: save=1", std::chrono::seconds(60))) << standIn_->Stdout();
    const std::string path = velmora::rules::GetRulesFilePath();
    RulesStore stored;
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return stored.LoadFromFile(path, 1) == 1; }, seconds(30)));
    EXPECT_EQ(stored.CurrentRequest.Headers,
              "Authorization: Bearer s3cret\r\nHost: " + host + "\r\nContent-Length: 7\r\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // A failed send tells the main window nothing: the selection stays.
    const HttpTransaction* other = SelectOutbound(1);
    ASSERT_NE(other, nullptr);
    dialog->SetComposerTexts(
        {"GET", "http://127.0.0.1:" + std::to_string(testsupport::RefusedLoopbackPort()) + "/", "", ""});
    Click(dialog->SendButton());
    ASSERT_TRUE(WaitForSendEnd(*dialog));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return dialog->StatusText().empty(); }, seconds(30)));
    EXPECT_EQ(SelectedIds(), std::vector<uint32_t>{other->Id});
    EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(ComposerWindow, ClosingTheWindowDuringAStalledSendEndsPromptly) {
    Raise(cmd::ShowComposer);
    CHttpSubmitterDlg* dialog = Composer();
    ASSERT_NE(dialog, nullptr);
    server_.AnswerAlways(testsupport::ScriptedAnswer::Stall());
    dialog->SetComposerTexts({"GET", server_.BaseUrl() + "/stall", "", ""});
    Click(dialog->SendButton());
    ASSERT_TRUE(server_.WaitForRequests(1, seconds(60)));
    ASSERT_TRUE(dialog->IsSending());

    const auto start = std::chrono::steady_clock::now();
    CloseFrame(frame_);
    frame_ = nullptr;
    EXPECT_TRUE(wxTopLevelWindows.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(20));
    EXPECT_TRUE(server_.WaitForStallsLeft(1, seconds(30)));
}

// A body that never ends, sent as fast as it is read or one byte at a time,
// and a response whose server went quiet after the head and part of the body
// are ended from the pane: by its Cancel button, by Escape, and by closing
// the pane. By Cancel and Escape the send ends at once (a cancel seen only
// at libcurl's progress calls, a fifth of a second apart while nothing
// arrives, fails the bound). Each time the status says so, Send and New come
// back, Cancel goes, the worker thread is gone and the server saw the client
// leave.
TEST_F(ComposerWindow, ASendThatNeverEndsIsCancelledFromThePane) {
    Raise(cmd::ShowComposer);
    CHttpSubmitterDlg* dialog = Composer();
    ASSERT_NE(dialog, nullptr);
    dialog->SetSendTimeouts(std::chrono::seconds(20), std::chrono::seconds(120));  // neither ends it in time
    testsupport::StreamingHttpServer endless;
    testsupport::StreamingHttpServer trickle(std::chrono::milliseconds(300));
    ASSERT_NE(endless.Port(), 0);
    ASSERT_NE(trickle.Port(), 0);
    server_.AnswerAlways(
        testsupport::ScriptedAnswer::RawThenStall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"));
    enum class Way { CancelButton, Escape, ClosePane };
    const struct Case {
        const char* what;
        testsupport::StreamingHttpServer* streaming;  // null: the quiet server_
        Way way;
    } cases[] = {
        {"endless, Cancel", &endless, Way::CancelButton},
        {"trickle, Cancel", &trickle, Way::CancelButton},
        {"quiet, Cancel", nullptr, Way::CancelButton},
        {"endless, Escape", &endless, Way::Escape},
        {"trickle, Escape", &trickle, Way::Escape},
        {"quiet, Escape", nullptr, Way::Escape},
        {"trickle, pane closed", &trickle, Way::ClosePane},
        {"quiet, pane closed", nullptr, Way::ClosePane},
    };
    size_t quietLeft = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.way == Way::ClosePane) {
            Raise(cmd::ShowComposer);
            ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return dialog->IsShownOnScreen(); }, seconds(30)));
        }
        const size_t left = c.streaming != nullptr ? c.streaming->ClientsLeft() : 0;
        const std::string url = c.streaming != nullptr ? c.streaming->Url() : server_.BaseUrl() + "/quiet";
        dialog->SetComposerTexts({"GET", url, "", ""});
        Click(dialog->SendButton());
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return dialog->StatusText() == "Receiving response content..."; }, seconds(60)))
            << dialog->StatusText();
        EXPECT_FALSE(dialog->SendButton()->IsEnabled());
        EXPECT_FALSE(dialog->NewButton()->IsEnabled());
        ASSERT_TRUE(dialog->CancelButton()->IsShown());
        EXPECT_TRUE(dialog->CancelButton()->IsEnabled());
        EXPECT_TRUE(dialog->HasSendWorker());

        const auto start = std::chrono::steady_clock::now();
        switch (c.way) {
            case Way::CancelButton: Click(dialog->CancelButton()); break;
            case Way::Escape: PressEscape(*dialog); break;
            case Way::ClosePane:
                // What the caption's close button does.
                frame_->DockLayer()->Close(PaneId::Composer);
                ReactToDockEvent(DockEvent::Closed, PaneId::Composer, *frame_);
                break;
        }
        const auto cancelled = std::chrono::steady_clock::now();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !dialog->IsSending(); }, seconds(20)));
        EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(10));
        // Timed from the cancel's return; a closed pane's new layout takes its own time.
        if (c.way != Way::ClosePane)
            EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::milliseconds(150));
        EXPECT_EQ(dialog->StatusText(), "The send was cancelled.");
        EXPECT_TRUE(dialog->SendButton()->IsEnabled());
        EXPECT_TRUE(dialog->NewButton()->IsEnabled());
        EXPECT_FALSE(dialog->CancelButton()->IsShown());
        EXPECT_FALSE(dialog->HasSendWorker());
        if (c.streaming != nullptr)
            EXPECT_TRUE(
                testsupport::PumpEventsUntil([&] { return c.streaming->ClientsLeft() == left + 1; }, seconds(20)));
        else
            EXPECT_TRUE(server_.WaitForStallsLeft(++quietLeft, seconds(20)));
    }
    EXPECT_TRUE(boxes_.Requests().empty());
}

// A body that keeps trickling in ends at the profile's bound on the whole
// send, with the status saying so; Send is usable again.
TEST_F(ComposerWindow, ASendRunningPastTheProfilesBoundEndsWithAStatusSayingSo) {
    Raise(cmd::ShowComposer);
    CHttpSubmitterDlg* dialog = Composer();
    ASSERT_NE(dialog, nullptr);
    const ScopedSendBound bound(profile_, 2);
    testsupport::StreamingHttpServer trickle(std::chrono::milliseconds(300));
    ASSERT_NE(trickle.Port(), 0);
    dialog->SetComposerTexts({"GET", trickle.Url(), "", ""});
    const auto start = std::chrono::steady_clock::now();
    Click(dialog->SendButton());
    const bool ended = WaitForSendEnd(*dialog);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(ended);
    EXPECT_GE(took, seconds(2));
    EXPECT_EQ(dialog->StatusText(), "The send took longer than 2 seconds and was stopped.");
    EXPECT_TRUE(dialog->SendButton()->IsEnabled());
    EXPECT_FALSE(dialog->HasSendWorker());
}

// A bound the user meant as "no limit", the largest number the profile
// holds, is a very long bound: the send reaches a server that drips its body
// a byte every half second, is still sending past 3 s, and Escape in the pane
// ends it.
TEST_F(ComposerWindow, ASendUnderAHugeBoundRunsUntilCancelledFromThePane) {
    Raise(cmd::ShowComposer);
    CHttpSubmitterDlg* dialog = Composer();
    ASSERT_NE(dialog, nullptr);
    const ScopedSendBound bound(profile_, INT64_MAX);
    testsupport::StreamingHttpServer drip(std::chrono::milliseconds(500));
    ASSERT_NE(drip.Port(), 0);
    dialog->SetComposerTexts({"GET", drip.Url(), "", ""});
    const auto start = std::chrono::steady_clock::now();
    Click(dialog->SendButton());
    testsupport::PumpEventsUntil(
        [&] { return !dialog->IsSending() || std::chrono::steady_clock::now() - start >= seconds(3); }, seconds(60));
    ASSERT_TRUE(dialog->IsSending()) << dialog->StatusText();
    EXPECT_EQ(dialog->StatusText(), "Receiving response content...");
    EXPECT_GT(drip.BodyBytesSent(), 0u);

    PressEscape(*dialog);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !dialog->IsSending(); }, seconds(20)));
    EXPECT_EQ(dialog->StatusText(), "The send was cancelled.");
    EXPECT_TRUE(dialog->SendButton()->IsEnabled());
    EXPECT_FALSE(dialog->HasSendWorker());
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return drip.ClientsLeft() == 1; }, seconds(20)));
    EXPECT_TRUE(boxes_.Requests().empty());
}

// At the default sizes the finished status is drawn whole, or cut with its
// whole text in the tooltip, in the width left of Save; never under Save.
TEST_F(ComposerWindow, TheFinishedStatusIsShownWholeBesideTheButtons) {
    Raise(cmd::ShowComposer);
    CHttpSubmitterDlg* dialog = Composer();
    ASSERT_NE(dialog, nullptr);
    server_.AnswerAlways(testsupport::ScriptedAnswer::Ok("done"));
    dialog->SetComposerTexts({"GET", server_.BaseUrl() + "/", "", ""});
    Click(dialog->SendButton());
    ASSERT_TRUE(WaitForSendEnd(*dialog));
    const std::string finished = "Finished receiving response. Sent via HTTP/1.1.";
    ASSERT_EQ(dialog->StatusText(), finished);
    wxYield();
    CThemedStatic* line = dialog->StatusLine();
    const wxRect lineRect = line->GetRect();
    EXPECT_LE(lineRect.GetRight(), dialog->SaveButton()->GetRect().GetLeft()) << "the line reaches under Save";
    wxClientDC dc(line);
    dc.SetFont(dialog->GetFont());
    const wxString shown = line->DisplayedText();
    EXPECT_LE(dc.GetTextExtent(shown).GetWidth(), line->GetClientSize().GetWidth()) << shown;
    if (shown.utf8_string() != finished) {
        ASSERT_NE(line->GetToolTip(), nullptr) << shown;
        EXPECT_EQ(line->GetToolTip()->GetTip().utf8_string(), finished);
        EXPECT_TRUE(shown.EndsWith("...") || shown.EndsWith(wxString::FromUTF8("\xe2\x80\xa6"))) << shown;
    }
    // The narrowest docked width: cut, and whole in the tooltip.
    dialog->GetParent()->SetSize(wxSize(320, dialog->GetParent()->GetSize().GetHeight()));
    dialog->SetSize(wxSize(320, dialog->GetSize().GetHeight()));
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return line->GetToolTip() != nullptr && line->DisplayedText().utf8_string() != finished; }, seconds(10)));
    EXPECT_EQ(line->GetToolTip()->GetTip().utf8_string(), finished);
    EXPECT_LE(line->GetRect().GetRight(), dialog->SaveButton()->GetRect().GetLeft());
}

// A remembered request with an 8 MB header line opens the composer at once:
// the head editor shows the line's start and a note, takes no edits, and
// hands out the whole text. The bound is only a guard against a hang.
TEST_F(ComposerWindow, ARememberedRequestWithAnEightMegabyteHeaderLineOpensAtOnce) {
    CHttpSubmitterDlg* before = frame_->ToolDialog<CHttpSubmitterDlg>();
    ASSERT_TRUE(before == nullptr || before->UrlEditor() == nullptr) << "the composer was opened before";
    const std::string big = "X-Big: " + std::string(8 << 20, 'b');
    RulesStore::Instance().CurrentRequest.Method = "GET";
    RulesStore::Instance().CurrentRequest.Url = "http://127.0.0.1/";
    RulesStore::Instance().CurrentRequest.Headers = big + "\r\nAccept: */*\r\n";
    RulesStore::Instance().CurrentRequest.Content.clear();

    const auto start = std::chrono::steady_clock::now();
    Raise(cmd::ShowComposer);
    CHttpSubmitterDlg* dialog = Composer();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->HeadEditor(), nullptr);
    dialog->Update();
    dialog->HeadEditor()->Update();
    wxYield();
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("composer opened with an 8 MB header line in %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, seconds(10));

    CSyntaxEditControl* head = dialog->HeadEditor();
    EXPECT_TRUE(head->HoldsCutLines());
    EXPECT_LT(head->Editor()->GetTextLength(), 64 * 1024);
    EXPECT_NE(head->Editor()->AnnotationGetText(0).Find("8388615 bytes"), wxNOT_FOUND);
    EXPECT_TRUE(head->Editor()->GetReadOnly());
    EXPECT_NE(dialog->GetComposerTexts().head.find(big + "\r\nAccept: */*"), std::string::npos);

    // A new request is shown whole and editable again.
    Click(dialog->NewButton());
    EXPECT_FALSE(head->HoldsCutLines());
    EXPECT_FALSE(head->Editor()->GetReadOnly());
    EXPECT_EQ(head->GetText(), dialog->GetComposerTexts().head);
}

}  // namespace
