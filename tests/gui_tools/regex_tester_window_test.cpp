// The regular-expression tester's window, driven without its modal loop:
// its sources over a fixture session, the live result line and result view,
// OK and Cancel, a pattern that runs out of its budget, and both themes.
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "gui_theme/theme_fixture.h"
#include "session/http_transaction.h"
#include "tools/regex_tester_dlg.h"
#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"
#include "widgets/themed_combo_box.h"

namespace {

// Builds one session per test: a request head and form body, and a response head whose
// Content-Type is upper case, followed by a binary body. Open makes testers over that session, and
// TearDown destroys each one before the fixture's own teardown.
class RegexTesterWindowTest : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        session_.Request.Header = "POST /form HTTP/1.1\r\nHost: example.test\r\n\r\n";
        session_.Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: IMAGE/png\r\n\r\n";
        const std::string body = "user=alice&id=7";
        session_.Request.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0);
        // The response body has a zero byte among non-text bytes, so its source is treated as not
        // text.
        const char binary[] = {'\x89', 'P', 'N', 'G', '\0', '\x1a'};
        session_.Response.AppendChunk(2, binary, sizeof binary, 0);
    }

    CRegexTesterDlg* Open(RegexTextSource source, const std::string& pattern, bool withSession = true) {
        const velmora::session::HttpTransaction* selected = withSession ? &session_ : nullptr;
        // The source function captures the session pointer by value. It returns null when the
        // tester is opened without a session.
        auto* tester = new CRegexTesterDlg(frame_, [selected] { return selected; }, source, pattern);
        opened_.push_back(tester);
        return tester;
    }
    void TearDown() override {
        for (CRegexTesterDlg* tester : opened_) tester->Destroy();
        ThemeFixture::TearDown();
    }

    static void Choose(CRegexTesterDlg& tester, RegexTextSource source) {
        tester.SourceList()->SetSelection(static_cast<int>(source));
        // Setting the selection in code sends no change event, so the handler is called directly.
        tester.OnSourceChanged();
    }
    static bool ReadOnly(CRegexTesterDlg& tester) { return tester.TextView()->Editor()->GetReadOnly(); }
    static std::string Line(CRegexTesterDlg& tester) { return tester.ResultLine()->GetLabel().utf8_string(); }

    velmora::session::HttpTransaction session_;
    std::vector<CRegexTesterDlg*> opened_;
};

TEST_F(RegexTesterWindowTest, SessionSourcesAreReadOnlyAndTheCustomTextEditable) {
    // The lower-case pattern finds "Content-Type: IMAGE" in the head, so matching ignores case.
    // Index 2 of the source list is ResponseHead.
    CRegexTesterDlg& tester = *Open(RegexTextSource::ResponseHead, "content-type: image");
    ASSERT_NE(tester.TextView(), nullptr);
    EXPECT_EQ(tester.SourceList()->GetSelection(), 2);
    EXPECT_EQ(tester.TextView()->GetText(), session_.Response.Header);
    EXPECT_TRUE(ReadOnly(tester));
    EXPECT_EQ(Line(tester), "Search Result: Found");
    EXPECT_EQ(tester.ResultLine()->GetForegroundColour(), ToWxColour(MakeColorRef(0x33, 0xAA, 0x33)));

    struct Case {
        RegexTextSource source;
        std::string text;
        const char* line;
    };
    // The request head and body lack the pattern. The binary response body gives an empty view and
    // no result line.
    const std::vector<Case> cases = {
        {RegexTextSource::RequestHead, session_.Request.Header, "Search Result: Not Found"},
        {RegexTextSource::RequestContent, "user=alice&id=7", "Search Result: Not Found"},
        {RegexTextSource::ResponseContent, "", ""},  // not text: nothing
        {RegexTextSource::ResponseHead, session_.Response.Header, "Search Result: Found"},
    };
    for (const Case& c : cases) {
        Choose(tester, c.source);
        EXPECT_EQ(tester.TextView()->GetText(), c.text) << static_cast<int>(c.source);
        EXPECT_TRUE(ReadOnly(tester));
        EXPECT_EQ(Line(tester), c.line) << static_cast<int>(c.source);
    }
    // The last case found a match, so the line is green again.
    EXPECT_EQ(tester.ResultLine()->GetForegroundColour(), ToWxColour(MakeColorRef(0x33, 0xAA, 0x33)));

    // The custom text starts empty and editable; typing evaluates.
    Choose(tester, RegexTextSource::CustomText);
    EXPECT_EQ(tester.TextView()->GetText(), "");
    EXPECT_FALSE(ReadOnly(tester));
    EXPECT_EQ(Line(tester), "");
    // The literal types a backslash and an n. The result view below shows a real line break in
    // that place.
    tester.TextView()->Editor()->AppendText("Content-Type: image/gif\\nnext");
    EXPECT_EQ(Line(tester), "Search Result: Found");
    tester.ReplacementBox()->SetValue("[$&]");
    // $& stands for the whole match, here wrapped in brackets.
    EXPECT_EQ(tester.ResultView()->GetText(), "[Content-Type: image]/gif\nnext");
    // An unbalanced parenthesis turns the line red and puts the error text in the result view. An
    // empty pattern then clears both.
    tester.PatternBox()->SetValue("image/(gif");
    EXPECT_EQ(Line(tester), "Invalid Regex");
    EXPECT_EQ(tester.ResultLine()->GetForegroundColour(), ToWxColour(MakeColorRef(0xCC, 0x33, 0x00)));
    EXPECT_EQ(tester.ResultView()->GetText(), "Invalid regex pattern");
    tester.PatternBox()->SetValue("");
    EXPECT_EQ(Line(tester), "");
    EXPECT_EQ(tester.ResultView()->GetText(), "");
}

// With no session the view is never refilled. Text typed as custom text stays when a session
// source is picked, turns read-only, and still matches "abc" ignoring case.
TEST_F(RegexTesterWindowTest, WithoutASessionTheViewKeepsItsOwnText) {
    CRegexTesterDlg& tester = *Open(RegexTextSource::RequestHead, "abc", false);
    EXPECT_EQ(tester.TextView()->GetText(), "");
    EXPECT_TRUE(ReadOnly(tester));
    Choose(tester, RegexTextSource::CustomText);
    tester.TextView()->Editor()->AppendText("xxABCxx");
    EXPECT_EQ(Line(tester), "Search Result: Found");
    Choose(tester, RegexTextSource::ResponseHead);
    EXPECT_EQ(tester.TextView()->GetText(), "xxABCxx");
    EXPECT_TRUE(ReadOnly(tester));
    EXPECT_EQ(Line(tester), "Search Result: Found");
}

TEST_F(RegexTesterWindowTest, OkHandsBackThePatternAsTypedAndCancelStoresNothing) {
    // Cancel keeps the pattern the tester opened with, not the edited one.
    CRegexTesterDlg& cancelled = *Open(RegexTextSource::RequestHead, "before");
    cancelled.PatternBox()->SetValue("changed");
    cancelled.Finish(wxID_CANCEL);
    EXPECT_EQ(cancelled.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(cancelled.Pattern(), "before");

    CRegexTesterDlg& accepted = *Open(RegexTextSource::RequestHead, "before");
    accepted.PatternBox()->SetValue("host:\\s*\\w+\\r\\n");
    // Index 4 is CustomText, as the Source check below confirms.
    accepted.SourceList()->SetSelection(4);
    accepted.Finish(wxID_OK);
    EXPECT_EQ(accepted.GetReturnCode(), wxID_OK);
    EXPECT_EQ(accepted.Pattern(), "host:\\s*\\w+\\r\\n");  // not unescaped
    EXPECT_EQ(accepted.Source(), RegexTextSource::CustomText);

    // A pattern that is not UTF-8 comes back as the same bytes when left alone.
    const std::string bytes = "caf\xe9|\xff";
    CRegexTesterDlg& untouched = *Open(RegexTextSource::RequestHead, bytes);
    untouched.Finish(wxID_OK);
    EXPECT_EQ(untouched.Pattern(), bytes);
}

// About 400 kB of word lines ends in '!', so the nested repetition backtracks heavily before
// failing. Running out of budget reads the same as an invalid pattern.
TEST_F(RegexTesterWindowTest, APatternThatRunsOutOfItsBudgetReadsAsInvalid) {
    CRegexTesterDlg& tester = *Open(RegexTextSource::CustomText, "");
    std::string text;
    while (text.size() < 400000) text += "Accept-Language: en-US en q 0 9 words and more words\r\n";
    text += "!";
    tester.TextView()->Editor()->AppendText(wxString::FromUTF8(text));
    tester.ReplacementBox()->SetValue("x");
    tester.PatternBox()->SetValue("(\\w+\\s?)*$");
    EXPECT_EQ(Line(tester), "Invalid Regex");
    EXPECT_EQ(tester.ResultView()->GetText(), "Invalid regex pattern");
}

TEST_F(RegexTesterWindowTest, BothThemesColourTheDialogAndKeepTheResultLineColour) {
    // In each theme the dialog and pattern box take that theme's colours, while the red of Not
    // Found stays the same.
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SetTheme(theme);
        CRegexTesterDlg& tester = *Open(RegexTextSource::ResponseHead, "nothing here");
        EXPECT_EQ(tester.GetBackgroundColour(), ToWxColour(ThemedDialogBackColor(theme)));
        EXPECT_EQ(tester.PatternBox()->GetForegroundColour(), ToWxColour(ThemedDialogTextColor(theme)));
        EXPECT_EQ(Line(tester), "Search Result: Not Found");
        EXPECT_EQ(tester.ResultLine()->GetForegroundColour(), ToWxColour(MakeColorRef(0xCC, 0x33, 0x00)));
        // The tester is shown until it is on screen, then hidden; Destroy comes in TearDown.
        tester.Show();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return tester.IsShownOnScreen(); }));
        tester.Hide();
    }
}

}  // namespace
