// The auto-responder rule editor in the whole window with velmora-engine: a
// rule shown through the pane and saved there reaches the stand-in's rules
// file as it was edited, and the status bar says the auto-responder is on; a
// refused status sends nothing.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "frame_fixture.h"
#include "panes/core/pane_ids.h"
#include "rules/rules_store.h"
#include "support/engine_process.h"
#include "support/scoped_rules_store.h"
#include "tools/auto_responder_rule_dlg.h"
#include "tools/core/auto_responder_rule.h"
#include "widgets/rules_publish.h"
#include "views/syntax_edit_control.h"
#include "widgets/core/modal_seam.h"

using std::chrono::seconds;
using velmora::rules::RulesStore;
using velmora::rules::UrlRule;
using velmora::session::LexerKind;

namespace {

class AutoResponderEditorWindow : public MainFrameWithTestEngine {
protected:
    testsupport::ScopedRulesStore rulesStore_{testsupport::ScopedRulesStore::Start::Empty};
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        standIn_ = std::make_unique<EngineProcess>(env_, std::vector<std::string>{"--count", "1"});
        ASSERT_TRUE(standIn_->WaitReady()) << standIn_->Stderr();
        // The rules go out through the process's link, as in the program.
        frame_ = CreateShownFrame(false, profile_, IPCControllerClient::Instance());
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(10, 10, 1400, 900));
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
        IPCControllerClient::Instance().Stop();
    }

    std::unique_ptr<EngineProcess> standIn_;
    CMainFrame* frame_ = nullptr;
};

TEST_F(AutoResponderEditorWindow, ASavedRuleReachesTheStandInAsEditedAndTurnsTheAutoResponderOn) {
    ScriptedModalPresenter boxes;
    ScopedModalOverride boxScope(boxes);
    // What the window sent at start (its user name last) has arrived.
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            const std::vector<int> codes = standIn_->LoggedCommandCodes();
            return std::count(codes.begin(), codes.end(), 2) >= 1;
        },
        seconds(30)))
        << standIn_->Stdout() << standIn_->Stderr();
    EXPECT_EQ(frame_->StatusPaneText(kStatusAutoResponderPane), "");
    const size_t appliedBefore = standIn_->Lines("settings applied").size();
    const std::vector<int> codesBefore = standIn_->LoggedCommandCodes();

    UrlRule preset;
    preset.Name = "teapot";
    preset.Url = "http://example.com/tea";
    preset.App = "HTTP/1.1 20x Brewing\r\nContent-Type: application/json";
    preset.Method = "{\"tea\": \"\xc3\xa9\"}";
    frame_->ShowToolPane(ToInt(PaneId::AutoResponderRule));
    CAutoResponderRuleDlg* editor = frame_->ToolDialog<CAutoResponderRuleDlg>();
    ASSERT_NE(editor, nullptr);
    editor->LoadRule(preset);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return editor->HasEditors() && editor->IsShownOnScreen(); },
                                             seconds(30)));
    EXPECT_EQ(editor->TabControl()->GetSelection(), CHttpSubmitterBase::kBodyTab);

    // A status of 20x is refused with its message.
    EXPECT_FALSE(editor->SaveRule());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, FormProblemMessage(velmora::tools::FormProblem::BadStatus));
    EXPECT_TRUE(RulesStore::Instance().AutoResponderRules.empty());
    // It sent nothing: a publish made now is the next and only one the stand-in applies.
    ASSERT_TRUE(PublishRules(1));
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return standIn_->Lines("settings applied").size() > appliedBefore; }, seconds(30)));
    EXPECT_EQ(standIn_->Lines("settings applied").size(), appliedBefore + 1);
    EXPECT_EQ(standIn_->LoggedCommandCodes(), codesBefore);

    editor->StatusBox()->ChangeValue("418 I'm a teapot");
    editor->HeadEditor()->SetText("Content-Type: application/json\r\nX-Brew: strong\r\n", LexerKind::None);
    ASSERT_TRUE(editor->SaveRule());

    // A second rule whose body comes from a file.
    const std::string file = env_.Path("reply.gif");
    WriteFile(file, "GIF89a");
    UrlRule fromFile;
    fromFile.Name = "picture";
    fromFile.Url = "http://example.com/p.gif";
    fromFile.App = "HTTP/1.1 200 OK";
    fromFile.IpAddr = file;
    frame_->ShowToolPane(ToInt(PaneId::AutoResponderRule));
    editor->LoadRule(fromFile);
    ASSERT_TRUE(editor->SaveRule());

    // Each OK sent the store, which the stand-in keeps, and the user name (the
    // list shown after it may publish the store again).
    const auto stored = [&] {
        const std::vector<std::string> applied = standIn_->Lines("settings applied");
        const std::string line = applied.empty() ? std::string() : applied.back();
        const size_t at = line.find("; stored in ");
        RulesStore read;
        if (at == std::string::npos || line.find("save=1") == std::string::npos ||
            read.LoadFromFile(line.substr(at + 12), 0) != 1)
            read.AutoResponderRules.clear();
        return read;
    };
    RulesStore read;
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            read = stored();
            return read.AutoResponderRules.size() == 2 &&
                   standIn_->LoggedCommandCodes().size() >= codesBefore.size() + 2;
        },
        seconds(30)))
        << standIn_->Stdout();
    const std::vector<int> codes = standIn_->LoggedCommandCodes();
    EXPECT_EQ(std::vector<int>(codes.begin() + codesBefore.size(), codes.end()), (std::vector<int>{2, 2}));
    const UrlRule& typed = read.AutoResponderRules[0];
    EXPECT_EQ(typed.Name, "teapot");
    EXPECT_EQ(typed.Id, 1);
    EXPECT_EQ(typed.Enabled, 1);
    EXPECT_EQ(typed.App,
              "HTTP/1.1 418 I'm a teapot\r\nContent-Type: application/json\r\nX-Brew: strong\r\n"
              "Content-Length: 13\r\n");
    EXPECT_EQ(typed.Method, preset.Method);
    EXPECT_EQ(typed.IpAddr, "");
    const UrlRule& filed = read.AutoResponderRules[1];
    EXPECT_EQ(filed.Id, 2);
    EXPECT_EQ(filed.App, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n");
    EXPECT_EQ(filed.Method, "");
    EXPECT_EQ(filed.IpAddr, file);
    EXPECT_EQ(read.AutoResponderRules, RulesStore::Instance().AutoResponderRules);

    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->StatusPaneText(kStatusAutoResponderPane) == "Auto-responder is on"; }, seconds(30)));
}

}  // namespace
