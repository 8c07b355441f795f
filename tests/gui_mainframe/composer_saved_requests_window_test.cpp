// The composer's named requests in the real main window with velmora-engine:
// a request saved through the save popup reaches the stand-in, which keeps it
// in its rules file; read back from that file, a new window's load popup
// lists it and loads it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "frame_fixture.h"
#include "rules/data_folder.h"
#include "rules/rules_store.h"
#include "tools/composer_extras.h"
#include "tools/tool_pane_dialogs.h"

using std::chrono::seconds;
using velmora::rules::RulesStore;
using velmora::tools::BuildComposerRequest;
using velmora::tools::ComposerTexts;

namespace {

// Each test runs against an empty rules store; the copy taken at setup is put back after the base
// teardown, so saved requests never carry into another test.
class ComposerSavedRequestsWindow : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        savedRules_ = RulesStore::Instance();
        RulesStore::Instance() = RulesStore();
    }
    void TearDown() override {
        MainFrameWithStandInProcess::TearDown();
        RulesStore::Instance() = savedRules_;
    }

    // The wait's result is ignored; the return checks the dialog and its Save button again and
    // gives null if either is missing.
    CHttpSubmitterDlg* ShowComposer() {
        frame_->ShowToolPane(ToInt(PaneId::Composer));
        CHttpSubmitterDlg* composer = nullptr;
        testsupport::PumpEventsUntil(
            [&] {
                composer = frame_->ToolDialog<CHttpSubmitterDlg>();
                return composer != nullptr && composer->SaveButton() != nullptr && composer->IsShownOnScreen();
            },
            seconds(30));
        return composer != nullptr && composer->SaveButton() != nullptr ? composer : nullptr;
    }
    // Sends the button event through the button's own handler, the path a mouse click takes.
    static void Press(wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    RulesStore savedRules_;
};

TEST_F(ComposerSavedRequestsWindow, ASavedRequestIsKeptByTheEngineAndLoadsInANewWindow) {
    Start({"--count", "1"});
    // A failed ASSERT inside Start only leaves Start, so the test has to check for it here.
    ASSERT_FALSE(HasFatalFailure());
    CHttpSubmitterDlg* composer = ShowComposer();
    ASSERT_NE(composer, nullptr);
    // The head's Content-Length of 1 does not match the 8-byte body; the loaded request at the end
    // shows it set to 8.
    const ComposerTexts typed{"PUT", "http://api.example.com:8080/items",
                              "Authorization: Basic dXNlcjpzZWNyZXQ=\r\nContent-Type: application/json\r\n"
                              "Content-Length: 1\r\n",
                              "{\"a\": 1}"};
    composer->SetComposerTexts(typed);
    // The count is taken now so that the check after the save sees a line the save added.
    const size_t appliedBefore = standIn_->Lines("settings applied").size();

    Press(composer->SaveButton());
    CHttpSubmitterSaveDlg* save = composer->Extras().SavePopup();
    ASSERT_NE(save, nullptr);
    // The popup suggests the URL's host, without the port, as the name.
    EXPECT_EQ(save->Name(), "api.example.com");
    save->NameField()->ChangeValue("my call");
    Press(save->OkButton());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return composer->Extras().SavePopup() == nullptr; }, seconds(30)));
    ASSERT_EQ(RulesStore::Instance().SavedRequests.size(), 1u);

    // The stand-in applies the rules with the save flag and keeps them, owner-only.
    const std::string rulesFile = velmora::rules::GetRulesFilePath();
    // The store is reset on each poll, so a read of a half-written file leaves nothing behind for
    // the next try.
    RulesStore kept;
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            kept = RulesStore();
            return kept.LoadFromFile(rulesFile, 1) == 1 && kept.SavedRequests.size() == 1;
        },
        seconds(30)))
        << standIn_->Stdout();
    EXPECT_EQ(kept.SavedRequests[0], BuildComposerRequest(typed, "my call"));
    const std::vector<std::string> applied = standIn_->Lines("settings applied");
    ASSERT_GT(applied.size(), appliedBefore);
    // The newest applied line must show the save flag and the path of the rules file.
    EXPECT_NE(applied.back().find("save=1"), std::string::npos) << applied.back();
    EXPECT_NE(applied.back().find("stored in " + rulesFile), std::string::npos) << applied.back();
    struct stat info {};
    ASSERT_EQ(stat(rulesFile.c_str(), &info), 0);
    // Mode 0600: the owner may read and write, group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Closed, the store read back from the engine's file, and a new window.
    CloseFrame(frame_);
    frame_ = nullptr;
    // The store is emptied and filled only from the engine's file, so the new window can list only
    // what the file kept.
    RulesStore::Instance() = RulesStore();
    std::string problem;
    ASSERT_EQ(RulesStore::Instance().LoadFromFile(rulesFile, 1, &problem), 1) << problem;
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    composer = ShowComposer();
    ASSERT_NE(composer, nullptr);
    Press(composer->LoadButton());
    CHttpSubmitterLoadDlg* load = composer->Extras().LoadPopup();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->List()->Names(), std::vector<std::string>{"my call"});
    EXPECT_EQ(load->List()->GetSelection(), 0);
    Press(load->OkButton());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return composer->Extras().LoadPopup() == nullptr; }, seconds(30)));
    ComposerTexts expected = typed;
    // Only Content-Length changes on the round trip: it is taken from the body's 8 bytes.
    expected.head = "Authorization: Basic dXNlcjpzZWNyZXQ=\r\nContent-Type: application/json\r\nContent-Length: 8\r\n";
    EXPECT_EQ(composer->GetComposerTexts(), expected);
}

// Saved names that differ only in control bytes are told apart in the list,
// and each loads its own request.
TEST_F(ComposerSavedRequestsWindow, NamesWithControlBytesAreShownEscaped) {
    Start({"--count", "1"});
    ASSERT_FALSE(HasFatalFailure());
    // The names differ only in their last byte; name[4] is that byte, since "call" has four
    // characters, and it chooses the URL.
    for (const char* name : {"call\x01", "call\x02"}) {
        RulesStore::Instance().SavedRequests.push_back(
            BuildComposerRequest({"GET", std::string("http://h/") + (name[4] == '\x01' ? "one" : "two"), "", ""}, name));
    }
    CHttpSubmitterDlg* composer = ShowComposer();
    ASSERT_NE(composer, nullptr);
    Press(composer->LoadButton());
    CHttpSubmitterLoadDlg* load = composer->Extras().LoadPopup();
    ASSERT_NE(load, nullptr);
    // The control bytes are shown as \x escapes, so the two entries can be told apart.
    EXPECT_EQ(load->List()->Names(), (std::vector<std::string>{"call\\x01", "call\\x02"}));
    load->List()->SetSelection(1);
    Press(load->OkButton());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return composer->Extras().LoadPopup() == nullptr; }, seconds(30)));
    // Selecting the second entry must load the request saved under that name, not the first one.
    EXPECT_EQ(composer->GetComposerTexts().url, "http://h/two");
}

}  // namespace
