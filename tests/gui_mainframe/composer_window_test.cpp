// The composer in the whole window fed by velmora-engine: composing from the
// selected session (command 32893), a send to the in-process loopback server
// that the stand-in's rules file then remembers owner-only, the main window
// selecting its own newest session after a successful send only, and the
// window closed while a send waits on a stalled answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"
#include "rules/data_folder.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "shell/tab_group_layer.h"
#include "support/loopback_http_server.h"
#include "tools/core/composer_model.h"
#include "tools/tool_pane_dialogs.h"
#include "views/syntax_edit_control.h"
#include "widgets/action_button.h"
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

}  // namespace
