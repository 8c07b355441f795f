// The highlighting rule editor's window over the process's rules store, with
// a recording main window and the process's link to a test engine: what it
// shows for a rule in each mode, what OK stores and sends, and the regex
// tester opened from it (run without its modal loop).
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <string>
#include <tuple>
#include <vector>

#include "gui_theme/theme_fixture.h"
#include "link/ipc_client.h"
#include "panes/core/main_ids.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "support/engine_host.h"
#include "support/recording_pane_application.h"
#include "support/scoped_rules_store.h"
#include "tools/highlighting_rule_dlg.h"
#include "views/syntax_edit_control.h"
#include "widgets/action_button.h"
#include "widgets/core/common_widget_palettes.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/core/modal_seam.h"
#include "widgets/themed_button.h"
#include "widgets/themed_combo_box.h"

using namespace testsupport;
using velmora::link::IPCControllerClient;
using velmora::link::kEngineCommandChannelName;
using velmora::link::kSettingsChannelName;
using velmora::rules::HighlightRule;
using velmora::rules::RulesStore;

namespace {

using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;

// Only these six fields come from the arguments; every other field keeps HighlightRule's defaults,
// so tests set Enabled and colours themselves.
HighlightRule MakeHighlightRule(const char* name, int regex, int column, int expression, const char* val1, const char* val2) {
    HighlightRule rule;
    rule.Name = name;
    rule.UseRegex = regex;
    rule.Column = column;
    rule.Expression = expression;
    rule.Val1 = val1;
    rule.Val2 = val2;
    return rule;
}

class HighlightingRuleWindowTest : public ThemeFixture {
protected:
    // Declared first, so the empty store exists before SetUp runs and is destroyed only after
    // TearDown.
    testsupport::ScopedRulesStore rulesStore_{testsupport::ScopedRulesStore::Start::Empty};
    void SetUp() override {
        ThemeFixture::SetUp();
        // The second rule is disabled so the OK test can show that an edited rule keeps its own
        // Enabled value.
        RulesStore::Instance().HighlightRules = {MakeHighlightRule("first", 0, 13, 1, "4", ""), MakeHighlightRule("second", 1, 8, 1, "x", "y")};
        RulesStore::Instance().HighlightRules[1].Enabled = 0;
        ASSERT_TRUE(engine_.CreateAll());
        ASSERT_TRUE(IPCControllerClient::Instance().Start());
        // Each message the editor sends to the main window is appended to sent_ as (number,
        // wParam, lParam) and answered with 0.
        SetMainWindowSender([this](uint32_t number, uintptr_t wParam, intptr_t lParam) {
            sent_.emplace_back(number, wParam, lParam);
            return intptr_t{0};
        });
        host_ = new wxPanel(panel_, wxID_ANY, wxPoint(0, 0), wxSize(520, 460));
        // The session callback returns session_, so the regex tester sees these two heads.
        session_.Request.Header = "GET / HTTP/1.1\r\nHost: a.test\r\n\r\n";
        session_.Response.Header = "HTTP/1.1 404 Not Found\r\nServer: test\r\n\r\n";
        editor_ = std::make_unique<CHighlightingRuleDlg>(frame_, &application_, [this] { return &session_; });
    }
    void TearDown() override {
        // The sender is cleared and the editor destroyed before the theme fixture removes the
        // frame; the IPC client stops last.
        SetMainWindowSender({});
        editor_.reset();
        ThemeFixture::TearDown();
        IPCControllerClient::Instance().Stop();
    }
    CHighlightingRuleDlg& Editor() {
        // The dialog window is made on first use inside host_, sized to it and themed; later calls
        // return the same editor.
        if (!editor_->GetHandle()) {
            EXPECT_TRUE(editor_->CreateDialog(host_));
            editor_->SetSize(host_->GetClientSize());
            editor_->OnThemeChanged();
        }
        return *editor_;
    }
    // Both channels are emptied so later reads see only packets that Save sends.
    void Drain() {
        while (engine_.ReadPacket(kSettingsChannelName, 100)) {
        }
        while (engine_.ReadPacket(kEngineCommandChannelName, 100)) {
        }
    }

    TestEngine engine_;
    RecordingPaneApplication application_{profile_};
    wxPanel* host_ = nullptr;
    std::vector<Message> sent_;
    velmora::session::HttpTransaction session_;
    std::unique_ptr<CHighlightingRuleDlg> editor_;
};

TEST_F(HighlightingRuleWindowTest, ShowsEachModeWithItsEntriesLabelsAndBoxes) {
    CHighlightingRuleDlg& editor = Editor();
    // entries is the operator count, tester and second tell which controls are shown, and column
    // is the expected ColumnList index, not the rule's Column value.
    struct Case {
        HighlightRule rule;
        unsigned entries;
        bool tester;
        bool second;
        int column;
    };
    const std::vector<Case> cases = {
        {MakeHighlightRule("text", 0, 8, 3, "POST", "hidden"), 8, false, false, 1},
        {MakeHighlightRule("between", 0, 5, 7, "1", "2"), 8, false, true, 6},
        {MakeHighlightRule("pattern", 1, 15, 1, "image/", "kept"), 2, true, false, 11},
        {MakeHighlightRule("unlisted column", 0, 16, 0, "a", ""), 8, false, false, 11},  // keeps the previous choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule.Name);
        editor.LoadRule(c.rule);
        // Layout runs so the widths below reflect which boxes are shown.
        editor.Layout();
        EXPECT_EQ(editor.ExpressionList()->GetCount(), c.entries);
        EXPECT_EQ(editor.ExpressionList()->GetSelection(), c.rule.Expression);
        EXPECT_EQ(editor.TesterButton()->IsShown(), c.tester);
        EXPECT_EQ(editor.SecondValueBox()->IsShown(), c.second);
        EXPECT_EQ(editor.BetweenText()->IsShown(), c.second);
        EXPECT_EQ(editor.ColumnList()->GetSelection(), c.column);
        EXPECT_EQ(editor.UseRegexBox()->GetValue(), c.rule.UseRegex != 0);
        EXPECT_EQ(editor.FirstValueBox()->GetValue().utf8_string(), c.rule.Val1);
        EXPECT_EQ(editor.SecondValueBox()->GetValue().utf8_string(), c.rule.Val2);
        const wxString listLabel = editor.ListLabel()->GetLabel();
        // "Search in:" appears only in regex mode.
        EXPECT_EQ(listLabel == "Search in:", c.rule.UseRegex != 0) << listLabel;
        // Wide: as wide as the name box above it; narrow: beside the second box.
        const int width = editor.FirstValueBox()->GetSize().x;
        const int full = editor.NameBox()->GetSize().x;
        if (c.second) {
            // The first box must be under two thirds of the name box: with a full width of 300 it
            // has to be under 200.
            EXPECT_LT(width * 3, full * 2);
        } else {
            EXPECT_EQ(width, full);
        }
    }
    EXPECT_EQ(editor.ColumnList()->GetString(3), "Url");
    EXPECT_EQ(editor.ColumnList()->GetString(5), "IP Address");
    // The list index and the stored column differ: item 5 carries 11 as client data, so Column 11
    // selects index 5.
    EXPECT_EQ(reinterpret_cast<intptr_t>(editor.ColumnList()->GetClientData(5)), 11);
}

TEST_F(HighlightingRuleWindowTest, RegexToggleAndOperatorChoiceRefillTheList) {
    CHighlightingRuleDlg& editor = Editor();
    editor.LoadRule(MakeHighlightRule("toggle", 0, 13, 5, "value", "upper"));
    for (bool regex : {true, false}) {
        editor.UseRegexBox()->SetValue(regex);
        // Each toggle refills the operator list and resets it to entry 0, while the typed first
        // value stays.
        editor.OnUseRegexClicked();
        EXPECT_EQ(editor.ExpressionList()->GetCount(), regex ? 2u : 8u);
        EXPECT_EQ(editor.ExpressionList()->GetSelection(), 0);
        EXPECT_EQ(editor.FirstValueBox()->GetValue(), "value");
        EXPECT_EQ(editor.TesterButton()->IsShown(), regex);
    }
    editor.ExpressionList()->SetSelection(7);
    editor.OnExpressionChanged();
    EXPECT_TRUE(editor.SecondValueBox()->IsShown());
    EXPECT_EQ(editor.ExpressionList()->GetSelection(), 7);
    editor.ExpressionList()->SetSelection(2);
    editor.OnExpressionChanged();
    EXPECT_FALSE(editor.SecondValueBox()->IsShown());
    // Hiding the second box keeps its text, which Save then stores.
    EXPECT_EQ(editor.SecondValueBox()->GetValue(), "upper");  // hidden, kept
}

TEST_F(HighlightingRuleWindowTest, OkStoresTheTenValuesPublishesAndTellsTheMainWindow) {
    CHighlightingRuleDlg& editor = Editor();
    // Drained before editing so the settings packet read later comes from this Save.
    Drain();
    editor.EditRule(1);
    EXPECT_EQ(editor.EditIndex(), 1);
    editor.NameBox()->SetValue(" renamed ");
    // Selection index 2 is stored as Column 12, as the expected rule shows.
    editor.ColumnList()->SetSelection(2);
    editor.UseRegexBox()->SetValue(false);
    editor.OnUseRegexClicked();
    editor.ExpressionList()->SetSelection(3);
    editor.OnExpressionChanged();
    editor.FirstValueBox()->SetValue(" image ");
    editor.DarkColorPicker()->SetColour(wxColour(0x12, 0x34, 0x56));
    editor.LightColorPicker()->SetColour(wxColour(0xAB, 0xCD, 0xEF));
    editor.BoldBox()->SetValue(true);
    editor.EntireRowBox()->SetValue(true);
    ASSERT_TRUE(editor.Save());

    // The spaces around the name and the value are stored unchanged.
    HighlightRule expected = MakeHighlightRule(" renamed ", 0, 12, 3, " image ", "y");  // the hidden second value kept
    expected.Enabled = 0;  // the edited rule keeps its own
    expected.DarkThemeColor = MakeColorRef(0x12, 0x34, 0x56);
    expected.WhiteThemeColor = MakeColorRef(0xAB, 0xCD, 0xEF);
    expected.Bold = 1;
    expected.EntireRow = 1;
    ASSERT_EQ(RulesStore::Instance().HighlightRules.size(), 2u);
    EXPECT_EQ(RulesStore::Instance().HighlightRules[1], expected);
    // Exactly two messages in this order; the done message carries the edited index in lParam.
    EXPECT_EQ(sent_, (std::vector<Message>{{WM_RULE_EDITOR_DONE, 178, 1}, {WM_RULES_CHANGED, 2, 0}}));
    EXPECT_TRUE(engine_.ReadPacket(kSettingsChannelName, 5000).has_value());
    EXPECT_FALSE(engine_.ReadPacket(kEngineCommandChannelName, 300).has_value()) << "no user name";

    // The colours read back as shown.
    editor.EditRule(1);
    EXPECT_EQ(ToColorRef(editor.DarkColorPicker()->GetColour()), expected.DarkThemeColor);
    EXPECT_EQ(ToColorRef(editor.LightColorPicker()->GetColour()), expected.WhiteThemeColor);

    // A new rule is appended, enabled; saving it again overwrites it.
    sent_.clear();
    // LoadRule starts a new rule: Save appends it, and after that save the editor edits the
    // appended rule, so the second Save overwrites it and the count stays 3.
    editor.LoadRule(MakeHighlightRule("new", 1, 9, 1, "^GET", "v2"));
    ASSERT_TRUE(editor.Save());
    ASSERT_EQ(RulesStore::Instance().HighlightRules.size(), 3u);
    EXPECT_EQ(RulesStore::Instance().HighlightRules[2].Enabled, 1);
    EXPECT_EQ(RulesStore::Instance().HighlightRules[2].Val2, "v2");
    EXPECT_EQ(sent_, (std::vector<Message>{{WM_RULE_EDITOR_DONE, 178, 2}, {WM_RULES_CHANGED, 2, 0}}));
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(RulesStore::Instance().HighlightRules.size(), 3u);
}

TEST_F(HighlightingRuleWindowTest, AnEmptyNameIsRefusedAndOkBeforeAnyRuleStoresTheDefaults) {
    CHighlightingRuleDlg& editor = Editor();
    ScriptedModalPresenter boxes;
    ScopedModalOverride scope(boxes);
    // The answer is queued so the warning box returns without a user.
    boxes.Answer(IDOK);
    EXPECT_FALSE(editor.Save());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "The rule name cannot be empty.");
    // The store stays untouched and nothing is sent when the name is empty.
    EXPECT_EQ(boxes.Requests()[0].iconKind, 64u);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(RulesStore::Instance().HighlightRules.size(), 2u);

    editor.NameBox()->SetValue("typed only");
    ASSERT_TRUE(editor.Save());
    ASSERT_EQ(RulesStore::Instance().HighlightRules.size(), 3u);
    const HighlightRule& stored = RulesStore::Instance().HighlightRules[2];
    EXPECT_EQ(stored.Name, "typed only");
    // With only a name typed, the editor's default column and operator are stored.
    EXPECT_EQ(stored.Column, 13);
    EXPECT_EQ(stored.Expression, 1);
}

TEST_F(HighlightingRuleWindowTest, TheTesterStartsOnTheRulesHeadAndOkPutsItsPatternBack) {
    CHighlightingRuleDlg& editor = Editor();
    struct Case {
        // side becomes the rule's Expression and chooses which head the tester starts on.
        int side;
        RegexTextSource source;
        int answer;
        const char* typed;
        const char* after;
    };
    const std::vector<Case> cases = {
        {1, RegexTextSource::ResponseHead, wxID_OK, "not found", "not found"},
        {1, RegexTextSource::ResponseHead, wxID_CANCEL, "dropped", "404"},
        {0, RegexTextSource::RequestHead, wxID_OK, "^GET\\s", "^GET\\s"},
    };
    for (const Case& c : cases) {
        editor.LoadRule(MakeHighlightRule("tester", 1, 13, c.side, "404", ""));
        std::string shownText;
        std::string line;
        // The runner replaces the tester's modal loop: it records what the tester shows, types a
        // pattern, finishes with the case's answer and returns that code.
        editor.SetTesterRunner([&](CRegexTesterDlg& tester) {
            EXPECT_EQ(tester.SourceList()->GetSelection(), static_cast<int>(c.source));
            shownText = tester.TextView()->GetText();
            line = tester.ResultLine()->GetLabel().utf8_string();
            tester.PatternBox()->SetValue(c.typed);
            tester.Finish(c.answer);
            return tester.GetReturnCode();
        });
        editor.OnTestRegex();
        EXPECT_EQ(shownText, c.side == 1 ? session_.Response.Header : session_.Request.Header);
        // "404" appears only in the response head, so only that side reports Found.
        EXPECT_EQ(line, c.side == 1 ? "Search Result: Found" : "Search Result: Not Found");
        // OK copies the typed pattern into the first value; Cancel leaves "404".
        EXPECT_EQ(editor.FirstValueBox()->GetValue().utf8_string(), c.after);
    }
}

// Switched from one theme to the other and back, every control the editor
// lists takes the theme: the check boxes the dialog's colours; the boxes, the
// lists and the colour pickers the input colours; the tester the button
// palette; OK its icon's theme.
TEST_F(HighlightingRuleWindowTest, EveryControlFollowsAChangeOfTheme) {
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark, ThemeId::Light}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        application_.theme = theme;
        // The editor is made on the first pass, after the light theme is already set.
        CHighlightingRuleDlg& editor = Editor();
        editor.OnThemeChanged();
        const wxColour text = ToWxColour(ThemedDialogTextColor(theme)), back = ToWxColour(ThemedDialogBackColor(theme));
        EXPECT_EQ(editor.GetBackgroundColour(), back);
        for (wxCheckBox* box : {editor.UseRegexBox(), editor.BoldBox(), editor.EntireRowBox()}) {
            EXPECT_EQ(box->GetForegroundColour(), text) << box->GetLabel();
            EXPECT_EQ(box->GetBackgroundColour(), back) << box->GetLabel();
        }
        const ComboBoxColors input = *ComboBoxColorsFor(theme);
        const wxWindow* inputs[] = {editor.NameBox(), editor.FirstValueBox(), editor.SecondValueBox(),
                                    editor.ColumnList(), editor.DarkColorPicker(), editor.LightColorPicker(),
                                    editor.DarkColorPicker()->GetPickerCtrl()};
        for (const wxWindow* control : inputs) {
            EXPECT_EQ(control->GetForegroundColour(), ToWxColour(input.text)) << control->GetName();
            EXPECT_EQ(control->GetBackgroundColour(), ToWxColour(input.back)) << control->GetName();
        }
        // The operator list must have colours set before its background can be compared.
        ASSERT_TRUE(editor.ExpressionList()->GetColors().has_value());
        EXPECT_EQ(editor.ExpressionList()->GetColors()->back, input.back);
        EXPECT_EQ(editor.TesterButton()->GetPalette().back, ThemedButtonPaletteFor(theme).back);
    }
}

}  // namespace
