// The filter, TCP redirector and modifier rule editors made without the
// shell, over the process's rules store, a recording application and the
// process's link to a test engine: what they show, what OK saves and sends,
// their themes, and keys in their fields and grids on a desktop.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gui_theme/theme_fixture.h"
#include "link/ipc_client.h"
#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"
#include "panes/tool_pane_host.h"
#include "rules/rules_store.h"
#include "support/engine_host.h"
#include "support/gui/desktop_session.h"
#include "support/recording_pane_application.h"
#include "support/scoped_rules_store.h"
#include "tools/core/filter_rule_editor.h"
#include "tools/core/modifier_rule_editor.h"
#include "tools/core/tcp_redirect_rule_editor.h"
#include "tools/header_edit_grid.h"
#include "tools/tool_pane_dialogs.h"
#include "views/property_grid_control.h"
#include "widgets/action_button.h"
#include "widgets/core/modal_seam.h"
#include "widgets/themed_combo_box.h"

using namespace testsupport;
using velmora::link::IPCControllerClient;
using velmora::rules::RulesStore;
using velmora::rules::HeaderEdit;
using velmora::rules::ModifierRule;
using velmora::rules::TcpRedirectRule;
using velmora::rules::UrlRule;
using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;

namespace {

// Each test starts from an empty scoped store, a test engine with its channels created, and the
// process's IPC client started. TearDown stops the client only after the host and fixture are torn
// down.
class RuleEditorPanes : public ThemeFixture {
protected:
    testsupport::ScopedRulesStore rulesStore_{testsupport::ScopedRulesStore::Start::Empty};
    void SetUp() override {
        ThemeFixture::SetUp();
        ASSERT_TRUE(engine_.CreateAll());
        ASSERT_TRUE(IPCControllerClient::Instance().Start());
    }
    void TearDown() override {
        // Only the last host made is destroyed here; each test makes one.
        if (host_ != nullptr) host_->Destroy();
        PumpPendingEvents();
        ThemeFixture::TearDown();
        IPCControllerClient::Instance().Stop();
    }

    // The editor in its pane host, its window made and shown.
    template <class Dlg>
    Dlg* ShowEditor(PaneId pane) {
        auto* host = new CPaneToolsBase<Dlg>(frame_, &application_);
        // Recorded before CreatePane, so TearDown destroys the host even when creation fails.
        host_ = host;
        if (!host->CreatePane(frame_, "Editor", ToInt(pane))) return nullptr;
        host->SetSize(frame_->GetClientSize());
        if (!PumpEventsUntil([&] { return host->HasDialogWindow() && host->IsShownOnScreen(); })) return nullptr;
        // Called once so the pane takes the current theme's colours before a test looks.
        host->OnThemeChanged();
        return host->Dialog();
    }

    // Each theme reaches the pane's colours, and OK shows that theme's icon.
    void ExpectThemesFollowed(CRuleEditorDlg& editor) {
        CActionButton* ok = editor.OkButton();
        ASSERT_NE(ok, nullptr);
        // For each theme, both the fixture and the recording application switch before the editor
        // is told. OK's drawing must equal a fresh button styled with that theme's icon and differ
        // from one styled with the other.
        for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
            SCOPED_TRACE(static_cast<int>(theme));
            SetTheme(theme);
            application_.theme = theme;
            editor.OnThemeChanged();
            EXPECT_EQ(editor.GetBackgroundColour(), ToWxColour(ThemedDialogBackColor(theme)));
            const int icon = theme == ThemeId::Light ? CRuleEditorDlg::kOkIconLight : CRuleEditorDlg::kOkIconDark;
            const int other = theme == ThemeId::Light ? CRuleEditorDlg::kOkIconDark : CRuleEditorDlg::kOkIconLight;
            EXPECT_TRUE(SameImage(Draw(ok), DrawStyledLike(*ok, icon)));
            EXPECT_FALSE(SameImage(Draw(ok), DrawStyledLike(*ok, other)));
        }
    }
    static wxImage Draw(const CThemedButton* button) {
        return RenderToImage(button->GetClientSize(), 0, [button](wxDC& dc) { button->DrawTo(dc); });
    }
    wxImage DrawStyledLike(const CThemedButton& button, int icon) {
        // A throwaway button with the same label and size, drawn and destroyed at once, so only
        // the icon can differ from the real one.
        auto* reference = new CActionButton(panel_, wxID_ANY, button.GetLabel(), wxPoint(0, 0), button.GetSize());
        ApplyActionButtonStyle(reference, icon);
        const wxImage image = Draw(reference);
        reference->Destroy();
        return image;
    }
    static bool SameImage(const wxImage& a, const wxImage& b) {
        // Images of different sizes are unequal at once; otherwise they are compared pixel by
        // pixel.
        if (a.GetSize() != b.GetSize()) return false;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
        return true;
    }
    static std::string Text(const wxTextEntry* field) { return field->GetValue().utf8_string(); }

    // The store reached the engine, then the user name.
    void ExpectPublishedThenUserName() {
        // Waits up to 5 s for each: first a settings packet, then a packet on the command channel.
        EXPECT_TRUE(engine_.ReadPacket(velmora::link::kSettingsChannelName, 5000));
        EXPECT_TRUE(engine_.ReadPacket(velmora::link::kEngineCommandChannelName, 5000));
    }
    void ExpectNothingPublished() {
        // 300 ms is long enough to see no settings packet. The command channel gets only 50 ms,
        // since it would follow the settings packet.
        EXPECT_FALSE(engine_.ReadPacket(velmora::link::kSettingsChannelName, 300));
        EXPECT_FALSE(engine_.ReadPacket(velmora::link::kEngineCommandChannelName, 50));
    }

    TestEngine engine_;
    RecordingPaneApplication application_{profile_};
    wxWindow* host_ = nullptr;
};

UrlRule FilterRule(std::string name, int match, std::string url, std::string app, std::string method,
                   std::string ip) {
    UrlRule rule;
    rule.Name = std::move(name);
    rule.UrlMatch = match;
    rule.Url = std::move(url);
    rule.App = std::move(app);
    rule.Method = std::move(method);
    rule.IpAddr = std::move(ip);
    return rule;
}

void ExpectShows(const CHttpFilterRuleDlg& editor, const UrlRule& rule) {
    EXPECT_EQ(editor.NameField()->GetValue().utf8_string(), rule.Name);
    EXPECT_EQ(editor.MatchModeList()->GetSelection(), rule.UrlMatch);
    EXPECT_EQ(editor.UrlField()->GetValue().utf8_string(), rule.Url);
    EXPECT_EQ(editor.ApplicationBox()->GetValue().utf8_string(), rule.App);
    EXPECT_EQ(editor.MethodBox()->GetValue().utf8_string(), rule.Method);
    EXPECT_EQ(editor.IpAddressField()->GetValue().utf8_string(), rule.IpAddr);
}

TEST_F(RuleEditorPanes, FilterEditorShowsLoadedAndEditedRulesInBothThemes) {
    RulesStore& store = RulesStore::Instance();
    // Two rules, the second using match mode 4, the last of the five modes the list holds.
    store.HttpFilterRules = {FilterRule("zero", 0, "a", "", "", ""),
                             FilterRule("one", 4, "^b$", "firefox.exe", "PUT", "::1")};
    // A rule handed over before the window exists shows once it is made.
    auto* early = new CHttpFilterRuleDlg(frame_, &application_);
    early->LoadRule(store.HttpFilterRules[1]);
    delete early;

    CHttpFilterRuleDlg* editor = ShowEditor<CHttpFilterRuleDlg>(PaneId::FilterRule);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetSettingsSection(), "Settings\\HttpFilterRule");
    EXPECT_EQ(editor->MatchModeList()->GetCount(), 5u);
    // The application box holds six entries with the UI's own last. The method box holds seven,
    // starting with OPTIONS.
    ASSERT_EQ(editor->ApplicationBox()->GetCount(), 6u);
    EXPECT_EQ(editor->ApplicationBox()->GetString(5), "velmoraui.exe");
    ASSERT_EQ(editor->MethodBox()->GetCount(), 7u);
    EXPECT_EQ(editor->MethodBox()->GetString(0), "OPTIONS");
    EXPECT_EQ(editor->HelpPage(), RuleEditorHelpPage("httpfilter"));

    const UrlRule quick = FilterRule("new", 2, "https://q.example", "chrome.exe", "GET", "10.0.0.1");
    // LoadRule shows a rule without tying it to the list, so the edit index stays -1.
    editor->LoadRule(quick);
    ExpectShows(*editor, quick);
    EXPECT_EQ(editor->EditIndex().Index(), -1);
    // EditRule shows and tracks a list entry. Index 2 is past the two-entry list and is ignored,
    // keeping index 1.
    editor->EditRule(1);
    ExpectShows(*editor, store.HttpFilterRules[1]);
    EXPECT_EQ(editor->EditIndex().Index(), 1);
    editor->EditRule(2);  // past the list: nothing changes
    ExpectShows(*editor, store.HttpFilterRules[1]);
    EXPECT_EQ(editor->EditIndex().Index(), 1);
    ExpectThemesFollowed(*editor);
    EXPECT_EQ(editor->ApplicationBox()->GetColors().has_value(), true);
}

TEST_F(RuleEditorPanes, FilterOkSavesSendsAndKeepsTheSavedRuleLoaded) {
    CHttpFilterRuleDlg* editor = ShowEditor<CHttpFilterRuleDlg>(PaneId::FilterRule);
    ASSERT_NE(editor, nullptr);
    ScriptedModalPresenter boxes;
    ScopedModalOverride scope(boxes);

    // A byte that is not UTF-8 survives the round trip through the field.
    const UrlRule quick = FilterRule("caf\xe9", 1, "q.example", "", "", "");
    editor->LoadRule(quick);
    // "localhost" is not an IP address, so OK shows the invalid-address box. Nothing is saved,
    // sent or published.
    editor->IpAddressField()->ChangeValue("localhost");
    editor->PressOk();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, kFilterIpAddressInvalid);
    EXPECT_TRUE(RulesStore::Instance().HttpFilterRules.empty());
    EXPECT_TRUE(application_.sent.empty());
    ExpectNothingPublished();

    // With the address empty, OK saves. The application text keeps its surrounding spaces.
    editor->IpAddressField()->ChangeValue("");
    editor->ApplicationBox()->SetValue(" any.exe ");
    editor->PressOk();
    ASSERT_EQ(RulesStore::Instance().HttpFilterRules.size(), 1u);
    const UrlRule& saved = RulesStore::Instance().HttpFilterRules[0];
    EXPECT_EQ(saved.Name, "caf\xe9");
    EXPECT_EQ(saved.App, " any.exe ");
    EXPECT_EQ(saved.UrlMatch, 1);
    ExpectPublishedThenUserName();
    // Two messages are sent: the editor-done message, then rules-changed carrying the saved rule's
    // address.
    ASSERT_EQ(application_.sent.size(), 2u);
    EXPECT_EQ(application_.sent[0], (Message{WM_RULE_EDITOR_DONE, 175, 0}));
    EXPECT_EQ(application_.sent[1], (Message{WM_RULES_CHANGED, 1, reinterpret_cast<intptr_t>(&saved)}));
    EXPECT_EQ(application_.filterRulesSaved, 1);

    // The second OK overwrites the same rule.
    editor->NameField()->ChangeValue("second");
    editor->PressOk();
    ASSERT_EQ(RulesStore::Instance().HttpFilterRules.size(), 1u);
    EXPECT_EQ(RulesStore::Instance().HttpFilterRules[0].Name, "second");
    EXPECT_EQ(application_.filterRulesSaved, 1);
    EXPECT_EQ(boxes.Requests().size(), 1u);
}

TcpRedirectRule Redirect(std::string name, std::string from, std::string to) {
    TcpRedirectRule rule;
    rule.Name = std::move(name);
    rule.FromAddr = std::move(from);
    rule.ToAddr = std::move(to);
    return rule;
}

TEST_F(RuleEditorPanes, TcpEditorShowsItsRuleAndOkTrimsChecksAndSaves) {
    RulesStore::Instance().TcpRedirectRules = {Redirect("zero", "10.0.0.1", "10.0.0.2")};
    CTcpRedirectorRuleDlg* editor = ShowEditor<CTcpRedirectorRuleDlg>(PaneId::TcpRedirectorRule);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetSettingsSection(), "Settings\\RedirectorRule");
    EXPECT_EQ(editor->HelpPage(), RuleEditorHelpPage("tcpredirector"));
    // LoadRule fills the fields; EditRule(0) then shows the stored rule.
    editor->LoadRule(Redirect("quick", "192.168.1.5", "127.0.0.1"));
    EXPECT_EQ(Text(editor->NameField()), "quick");
    EXPECT_EQ(Text(editor->FromField()), "192.168.1.5");
    EXPECT_EQ(Text(editor->ToField()), "127.0.0.1");
    editor->EditRule(0);
    EXPECT_EQ(Text(editor->NameField()), "zero");
    EXPECT_EQ(Text(editor->ToField()), "10.0.0.2");
    ExpectThemesFollowed(*editor);

    ScriptedModalPresenter boxes;
    ScopedModalOverride scope(boxes);
    // The To field isn't an IP address, so a box appears and the stored rule keeps its old To.
    editor->ToField()->ChangeValue("example.com");
    editor->PressOk();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "Redirect From and Redirect To must be valid IP addresses.");
    EXPECT_EQ(RulesStore::Instance().TcpRedirectRules[0].ToAddr, "10.0.0.2");
    ExpectNothingPublished();

    // The name and address are saved trimmed, unlike the filter's application field. The trimmed
    // values are shown back in the fields.
    editor->NameField()->ChangeValue(" renamed ");
    editor->ToField()->ChangeValue(" ::1 ");
    editor->PressOk();
    ASSERT_EQ(RulesStore::Instance().TcpRedirectRules.size(), 1u);
    EXPECT_EQ(RulesStore::Instance().TcpRedirectRules[0], Redirect("renamed", "10.0.0.1", "::1"));
    EXPECT_EQ(Text(editor->NameField()), "renamed");  // the saved rule stays shown
    ExpectPublishedThenUserName();
    // Only the done message is sent here, with no rules-changed message.
    EXPECT_EQ(application_.sent, (std::vector<Message>{{WM_RULE_EDITOR_DONE, 169, 0}}));
}

// The texts of a header-edit grid's rows, in display order.
std::vector<HeaderEditRow> GridRows(CPropertyGridControl& grid) { return ReadHeaderEditRows(grid, {}); }

TEST_F(RuleEditorPanes, ModifierEditorShowsBothListsOnTheirTabsAndSavesWhatTheGridsHold) {
    ModifierRule many;
    many.Name = "many";
    many.Url = "m.example";
    // The first rule has 60 request headers and none for the response. The second has only
    // response headers and match mode 3.
    for (int i = 0; i < 60; ++i) many.RequestHeaders.push_back({"H" + std::to_string(i), "v", "APPEND"});
    ModifierRule responseOnly;
    responseOnly.Name = "response";
    responseOnly.UrlMatch = 3;
    responseOnly.Url = ".js";
    responseOnly.ResponseHeaders = {{"Cache-Control", "no-cache", "REPLACE"}, {"ETag", "", "REMOVE"}};
    RulesStore::Instance().HttpModifierRules = {many, responseOnly};

    CHttpModifierRuleDlg* editor = ShowEditor<CHttpModifierRuleDlg>(PaneId::ModifierRule);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetSettingsSection(), "Settings\\HttpModifierRule");
    EXPECT_EQ(editor->HelpPage(), RuleEditorHelpPage("httpmodifier"));
    // Two tabs, the request grid on the first.
    ASSERT_EQ(editor->Tabs()->GetPageCount(), 2u);
    EXPECT_EQ(editor->Tabs()->GetPage(0), editor->RequestGrid());
    EXPECT_EQ(editor->RequestGrid()->GetId(), CHttpModifierRuleDlg::kRequestGridId);
    EXPECT_EQ(editor->ResponseGrid()->GetId(), CHttpModifierRuleDlg::kResponseGridId);
    EXPECT_TRUE(editor->RequestGrid()->HasFlag(wxBORDER_SIMPLE));
    EXPECT_EQ(editor->RequestGrid()->GetGrid()->GetModel().FindColumn(kPropertyNameItem)->GetCaption(), "Header");

    editor->LoadRule(many);
    EXPECT_EQ(Text(editor->NameField()), "many");
    EXPECT_EQ(editor->Tabs()->GetSelection(), 0);
    // The request grid holds all 60 rows. The empty response list leaves that grid with 50 blank
    // padded rows.
    EXPECT_EQ(GridRows(*editor->RequestGrid()), FillHeaderEditGrid(many.RequestHeaders));
    EXPECT_EQ(GridRows(*editor->RequestGrid()).size(), 60u);
    EXPECT_EQ(GridRows(*editor->ResponseGrid()), std::vector<HeaderEditRow>(50));

    // Editing a rule with only response headers switches to tab 1.
    editor->EditRule(1);
    EXPECT_EQ(editor->Tabs()->GetSelection(), 1);
    EXPECT_EQ(editor->MatchModeList()->GetSelection(), 3);
    // Row 1 reads as action, header and value.
    EXPECT_EQ(GridRows(*editor->ResponseGrid())[1], (HeaderEditRow{"REMOVE", "ETag", ""}));
    ExpectThemesFollowed(*editor);

    ScriptedModalPresenter boxes;
    ScopedModalOverride scope(boxes);
    // An empty URL is refused with a box, and nothing is published.
    editor->UrlField()->ChangeValue("");
    editor->PressOk();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, kModifierUrlRequired);
    ExpectNothingPublished();

    // Saved back to index 1 from the grids. Blank padded rows are dropped, so the response list
    // matches the original and the request list is empty.
    editor->UrlField()->ChangeValue(".css");
    editor->PressOk();
    const ModifierRule& saved = RulesStore::Instance().HttpModifierRules.at(1);
    EXPECT_EQ(saved.Url, ".css");
    EXPECT_EQ(saved.ResponseHeaders, responseOnly.ResponseHeaders);
    EXPECT_TRUE(saved.RequestHeaders.empty());
    ExpectPublishedThenUserName();
    EXPECT_EQ(application_.sent, (std::vector<Message>{{WM_RULE_EDITOR_DONE, 171, 1}}));
}

// On a desktop: real keys reach the focused field.
class RuleEditorKeys : public RuleEditorPanes {
protected:
    void SetUp() override {
        // Needs a managing window manager. The frame is raised so simulated input reaches it.
        ASSERT_TRUE(wm_.Managing()) << wm_.Failure();
        RuleEditorPanes::SetUp();
        frame_->Raise();
    }
    void Key(int code) {
        sim_.Char(code);
        PumpPendingEvents();
    }
    // Clicks (twice for a double click) the middle of cell `item` of `row`.
    void ClickCell(CPropertyGridControl& view, int row, int item, bool twice = false) {
        CGrid& grid = *view.GetGrid();
        const ReportViewGeometry& geometry = grid.GetGeometry();
        // The cell's centre comes from the grid's geometry and the column position of item. It is
        // turned into screen coordinates before the real pointer moves there.
        const ViewRect cell = geometry.CellRect(geometry.RowRect(row), grid.GetModel().GetColumnPosition(item));
        const wxPoint point = grid.ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
        testsupport::MovePointerTo(sim_, point);
        if (twice) sim_.MouseDblClick();
        else sim_.MouseClick();
        PumpPendingEvents();
    }
    void Type(const std::string& text) {
        sim_.Text(text.c_str());
        PumpPendingEvents();
    }
    // A click on `window`, as a user gives it the keys (a new frame need not
    // be active yet).
    bool Focus(wxWindow* window) {
        // After clicking the centre, focus is also set in code, and the helper waits for the
        // focus-in event.
        const wxPoint point = window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
        testsupport::MovePointerTo(sim_, point);
        sim_.MouseClick();
        PumpPendingEvents();
        window->SetFocus();
        return WaitForFocusIn(window);
    }

    WindowManager wm_;
    wxUIActionSimulator sim_;
};

TEST_F(RuleEditorKeys, EnterAndEscapeInAFilterFieldLeaveThePaneAsItWas) {
    CHttpFilterRuleDlg* editor = ShowEditor<CHttpFilterRuleDlg>(PaneId::FilterRule);
    ASSERT_NE(editor, nullptr);
    const UrlRule quick = FilterRule("typed", 1, "q.example", "chrome.exe", "GET", "");
    editor->LoadRule(quick);
    ASSERT_TRUE(Focus(editor->NameField()));
    editor->NameField()->SetInsertionPointEnd();  // focus selects the whole text
    Type("x");
    // Simulated text arrives through the desktop, so the test waits until the field shows it.
    ASSERT_TRUE(PumpEventsUntil([&] { return Text(editor->NameField()) == "typedx"; }));
    // Enter and Escape in both fields must neither press OK nor close the pane: nothing is saved,
    // sent or published, and the typed texts stay.
    Key(WXK_RETURN);
    Key(WXK_ESCAPE);
    ASSERT_TRUE(Focus(editor->UrlField()));
    Key(WXK_RETURN);
    Key(WXK_ESCAPE);
    EXPECT_EQ(Text(editor->NameField()), "typedx");
    EXPECT_EQ(Text(editor->UrlField()), "q.example");
    EXPECT_TRUE(editor->IsShownOnScreen());
    EXPECT_TRUE(RulesStore::Instance().HttpFilterRules.empty());
    EXPECT_TRUE(application_.sent.empty());
    ExpectNothingPublished();
}

TEST_F(RuleEditorKeys, TypedHeaderAndValueInAPaddedRowAreSavedAndEscapeKeepsACellsText) {
    ModifierRule rule;
    rule.Name = "typed";
    rule.Url = "t.example";
    rule.RequestHeaders = {{"X-Old", "kept", "REPLACE"}};
    CHttpModifierRuleDlg* editor = ShowEditor<CHttpModifierRuleDlg>(PaneId::ModifierRule);
    ASSERT_NE(editor, nullptr);
    editor->LoadRule(rule);
    CPropertyGridControl& grid = *editor->RequestGrid();

    // Typing on the selected padded row starts in its header cell; Tab goes on to the value.
    // The window manager may still be placing the frame: a click that met
    // nothing is made again at the cell's new place.
    const auto selected = [&] { return grid.GetGrid()->GetModel().GetSelectedRecords().size() == 1; };
    // Up to five clicks, each followed by up to 3 s waiting for exactly one selected record.
    for (int attempt = 0; attempt < 5 && !selected(); ++attempt) {
        ClickCell(grid, 1, kPropertyNameItem);
        PumpEventsUntil(selected, std::chrono::seconds(3));
    }
    ASSERT_TRUE(selected());
    ASSERT_TRUE(WaitForFocusIn(grid.GetGrid()));
    // Typing on the selected row opens the header cell's editor. The colon is not kept, since the
    // header is saved as "X-Typed".
    Type("X-Typed:");
    ASSERT_NE(grid.GetTextEditor(), nullptr);
    ASSERT_TRUE(PumpEventsUntil([&] { return grid.GetTextEditor()->IsShown(); }));
    // Tab moves the editor on to the value cell.
    Key(WXK_TAB);
    ASSERT_TRUE(PumpEventsUntil([&] { return grid.GetTextEditor()->IsShown(); }));
    Type("v 1");
    // Enter commits the value and closes the editor.
    Key(WXK_RETURN);
    EXPECT_FALSE(grid.GetTextEditor()->IsShown());
    ASSERT_NE(grid.GetActionEditor(), nullptr);
    grid.GetActionEditor()->SetValue("APPEND");

    // Esc in a cell keeps its old text.
    for (int attempt = 0; attempt < 5 && !grid.GetTextEditor()->IsShown(); ++attempt) {
        // A double click on row 0's value cell opens its editor holding "kept".
        ClickCell(grid, 0, kPropertyValueItem, true);
        PumpEventsUntil([&] { return grid.GetTextEditor()->IsShown(); }, std::chrono::seconds(3));
    }
    ASSERT_TRUE(grid.GetTextEditor()->IsShown());
    EXPECT_EQ(Text(grid.GetTextEditor()), "kept");
    Type("zzz");
    // Escape drops "zzz" and closes the editor, leaving the pane open.
    Key(WXK_ESCAPE);
    EXPECT_FALSE(grid.GetTextEditor()->IsShown());
    EXPECT_TRUE(editor->IsShownOnScreen());

    // OK saves row 0 unchanged and the typed row after it, in grid order.
    editor->PressOk();
    ASSERT_EQ(RulesStore::Instance().HttpModifierRules.size(), 1u);
    const std::vector<HeaderEdit> expected = {{"X-Old", "kept", "REPLACE"}, {"X-Typed", "v 1", "APPEND"}};
    EXPECT_EQ(RulesStore::Instance().HttpModifierRules[0].RequestHeaders, expected);
}

}  // namespace
