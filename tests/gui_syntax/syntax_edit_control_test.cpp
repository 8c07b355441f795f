// The text view on a display: what reaches the editing component, read back
// with its own messages, and what the view does with its bars, menu and keys.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/stc/stc.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"
#include "views/core/scintilla_messages.h"
#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"
#include "widgets/core/theme.h"

using namespace velmora::ui;
using velmora::session::LexerKind;
namespace sci = velmora::ui::sci;

namespace {

// The view's id; it is appended to option keys, as in "WrapMode_1002".
constexpr int kContentId = 1002;

// A shown frame with a panel to host views; a private profile registered for
// the options and the theme.
class SyntaxViewTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&themes_);
        SetSyntaxOptionProfile(&profile_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "text view test", wxDefaultPosition, wxSize(500, 400));
        host_ = new wxPanel(frame_, wxID_ANY);
        frame_->Show();
        // Drawing and bar tests need a realised frame, so the set-up waits until it is on screen.
        ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return frame_->IsShownOnScreen(); }));
    }
    // The reverse of SetUp: the views go with the frame before the profile and theme cache they
    // use are unregistered.
    void TearDown() override {
        testsupport::DestroyTopLevel(frame_);
        SetSyntaxOptionProfile(nullptr);
        SetCurrentThemeCache(nullptr);
    }

    // Views are sized 400 by 300; the bar geometry checks rely on this size.
    CSyntaxEditControl* Make(int id = kContentId, bool readOnly = false) {
        CSyntaxEditControl* view = CSyntaxEditControl::Create(host_, id, readOnly);
        if (view) view->SetSize(0, 0, 400, 300);
        return view;
    }
    // Sends a raw message to the editing component, so state is read back from the component
    // itself rather than through the view's own accessors.
    static wxIntPtr Msg(CSyntaxEditControl* view, int message, wxUIntPtr w = 0, wxIntPtr l = 0) {
        return view->Editor()->SendMsg(message, w, l);
    }
    static wxIntPtr TextWidth(CSyntaxEditControl* view, const std::string& text) {
        return Msg(view, sci::SCI_TEXTWIDTH, sci::STYLE_LINENUMBER, reinterpret_cast<wxIntPtr>(text.c_str()));
    }
    // The margin must be exactly as wide as an underscore followed by the line count's digits:
    // with 12346 lines that is the width of "_12346" in the line-number style.
    static void ExpectLineNumberWidth(CSyntaxEditControl* view) {
        const int lines = static_cast<int>(Msg(view, sci::SCI_GETLINECOUNT));
        EXPECT_EQ(Msg(view, sci::SCI_GETMARGINWIDTHN, 0), TextWidth(view, "_" + std::to_string(lines)));
    }

    // Declared first, so it is constructed before the profile and destroyed after it.
    testsupport::TestEnvironment env_;
    velmora::platform::Profile profile_;
    // Takes the profile by reference, which works because profile_ is declared, and so
    // constructed, before it.
    ThemeCache themes_{profile_};
    wxFrame* frame_ = nullptr;
    wxPanel* host_ = nullptr;
};

// Every colour the view should have set for `kind` in `theme`, read back.
void ExpectColours(CSyntaxEditControl* view, int kind, ThemeId theme) {
    const SyntaxPalette palette = SyntaxPaletteFor(theme, {});
    std::map<int, std::pair<COLORREF, COLORREF>> expected;
    // All 64 styles start as text on back, then style 33 gets the line-number colours and 37 the
    // indent-guide colour, and the kind's own styles come last and win; a kind style without a
    // back takes the palette's back.
    for (int style = 0; style < 64; ++style) expected[style] = {palette.text, palette.back};
    const StyleColour lineNumbers = LineNumberStyleColour(theme);
    // The line-number colour is expected to carry a back, which is dereferenced here.
    expected[33] = {lineNumbers.fore, *lineNumbers.back};
    expected[37] = {IndentGuideStyleColour().fore, palette.back};
    for (const StyleColour& s : KindStyleColours(static_cast<LexerKind>(kind), theme))
        expected[s.style] = {s.fore, s.back.value_or(palette.back)};
    auto* editor = view->Editor();
    // Every style is checked, not only the kind's, so colours left from an earlier kind or theme
    // would show up.
    for (const auto& [style, colours] : expected) {
        SCOPED_TRACE(style);
        EXPECT_EQ(static_cast<COLORREF>(editor->SendMsg(sci::SCI_STYLEGETFORE, style)), colours.first);
        EXPECT_EQ(static_cast<COLORREF>(editor->SendMsg(sci::SCI_STYLEGETBACK, style)), colours.second);
    }
    EXPECT_EQ(static_cast<COLORREF>(editor->SendMsg(sci::SCI_GETCARETFORE)), palette.text);
    EXPECT_EQ(view->Palette(), palette);
    // The fold margin: symbols, folder mask, clicks taken; the line numbers take none.
    EXPECT_EQ(editor->SendMsg(sci::SCI_GETMARGINTYPEN, 1), sci::SC_MARGIN_SYMBOL);
    EXPECT_EQ(static_cast<uint32_t>(editor->SendMsg(sci::SCI_GETMARGINMASKN, 1)), sci::SC_MASK_FOLDERS);
    EXPECT_EQ(editor->SendMsg(sci::SCI_GETMARGINSENSITIVEN, 1), 1);
    EXPECT_EQ(editor->SendMsg(sci::SCI_GETMARGINSENSITIVEN, 0), 0);
    // Each fold marker must be defined with its own symbol.
    for (const FoldMarker& marker : FoldMarkers())
        EXPECT_EQ(editor->SendMsg(sci::SCI_MARKERSYMBOLDEFINED, marker.number), marker.symbol);
}

// The colours GTK draws for `window` (drawn over a colour neither theme uses)
// inside `area` (window coordinates; the whole window when empty).
std::set<COLORREF> DrawnColours(wxWindow* window, wxRect area = {}) {
    GtkWidget* widget = window->GetHandle();
    // Lay out what is still waiting for the frame clock: a widget not yet
    // allocated cannot be drawn.
    gtk_container_check_resize(GTK_CONTAINER(gtk_widget_get_toplevel(widget)));
    GtkAllocation size;
    gtk_widget_get_allocation(widget, &size);
    std::set<COLORREF> seen;
    // An unallocated widget yields an empty set, so a caller polling this simply tries again.
    if (size.width <= 0 || size.height <= 0) return seen;
    if (area.IsEmpty()) area = wxRect(0, 0, size.width, size.height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_paint(cr);
    // Draws the widget, with its children, onto the magenta backdrop in widget coordinates.
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixel data is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Clipped to the surface so a requested area partly outside the widget reads no bytes past the
    // image.
    area.Intersect(wxRect(0, 0, size.width, size.height));
    // GetBottom and GetRight are inclusive, hence the <= bounds.
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y) {
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            // RGB24 pixels are native 32-bit words with red in bits 16 to 23, green in 8 to 15 and
            // blue in 0 to 7; the backdrop reads 0x00FF00FF, giving MakeColorRef(255, 0, 255).
            const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            seen.insert(MakeColorRef((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
        }
    }
    cairo_surface_destroy(surface);
    return seen;
}

// The lexer number the component must report for each kind; kinds 0, 7, 8 and any other outside 1
// to 6 give 1.
int ExpectedLexer(int kind) {
    switch (kind) {
        case 1: return 4;
        case 2: return 38;
        case 3: return 3;
        case 4: return 120;
        case 5: return 5;
        case 6: return 11;
        default: return 1;
    }
}

}  // namespace

TEST_F(SyntaxViewTest, EveryKindInEveryThemeAndBackAgain) {
    CSyntaxEditControl* view = Make();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Editor(), nullptr);
    EXPECT_EQ(Msg(view, sci::SCI_GETCODEPAGE), 65001);
    // Light is repeated so a switch back is shown to reapply the colours, not merely keep the
    // first ones.
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark, ThemeId::Light}) {
        themes_.StoreTheme(theme);
        view->ApplyTheme();
        // Kinds 7 and 8 fall to the default lexer, yet GetLexerKind still returns them unchanged.
        for (int kind = 0; kind <= 8; ++kind) {
            SCOPED_TRACE(testing::Message() << "theme " << static_cast<int>(theme) << " kind " << kind);
            view->SetLexer(static_cast<LexerKind>(kind));
            EXPECT_EQ(static_cast<int>(view->GetLexerKind()), kind);  // kept as given
            EXPECT_EQ(Msg(view, sci::SCI_GETLEXER), ExpectedLexer(kind));
            ExpectColours(view, kind, theme);
        }
    }
    // A theme switch re-selects the current kind in the new colours.
    view->SetLexer(LexerKind::Json);
    themes_.StoreTheme(ThemeId::Dark);
    view->ApplyTheme();
    EXPECT_EQ(view->GetLexerKind(), LexerKind::Json);
    ExpectColours(view, 4, ThemeId::Dark);
    // Another theme value keeps the colours.
    themes_.StoreTheme(static_cast<ThemeId>(5));
    view->ApplyTheme();
    ExpectColours(view, 4, ThemeId::Dark);
}

TEST_F(SyntaxViewTest, TextRoundTripsByteForByte) {
    CSyntaxEditControl* view = Make();
    ASSERT_NE(view, nullptr);
    // Embedded and lone NUL bytes, invalid byte sequences and control bytes with CR LF must all
    // pass unchanged; the sizes are given where a NUL would end the literal.
    const std::string texts[] = {
        std::string(),
        std::string("plain text"),
        std::string("abc\0def", 7),
        std::string("\0", 1),
        std::string("invalid \xff\xfe\xc3 utf-8 \xe2\x82", 19),
        std::string("\x01\x02\x1b[0m\x7f\r\n\ttab"),
        std::string("caf\xc3\xa9 \xe2\x82\xac"),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        view->SetText(text, LexerKind::Json);
        EXPECT_EQ(view->GetText(), text);
        // The component's length equals the byte count, so nothing is added, dropped or re-encoded
        // on the way in.
        EXPECT_EQ(Msg(view, sci::SCI_GETLENGTH), static_cast<wxIntPtr>(text.size()));
    }
}

TEST_F(SyntaxViewTest, ReadOnlyViewStaysReadOnlyAndClearEmpties) {
    CSyntaxEditControl* view = Make(kContentId, true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Msg(view, sci::SCI_GETREADONLY), 1);
    view->SetText("{\"a\": [1, 2, 3]}\nsecond line\n", LexerKind::Json);
    EXPECT_EQ(Msg(view, sci::SCI_GETREADONLY), 1);
    EXPECT_EQ(Msg(view, sci::SCI_GETCURRENTPOS), 0);
    EXPECT_EQ(view->GetText(), "{\"a\": [1, 2, 3]}\nsecond line\n");
    // The component refuses edits.
    view->Editor()->SendMsg(sci::SCI_ADDTEXT, 1, reinterpret_cast<wxIntPtr>("x"));
    EXPECT_EQ(view->GetText(), "{\"a\": [1, 2, 3]}\nsecond line\n");

    // Clear also resets the kind to None and the lexer to the default, while the view stays
    // read-only.
    view->Clear();
    EXPECT_EQ(view->GetLexerKind(), LexerKind::None);
    EXPECT_EQ(Msg(view, sci::SCI_GETLEXER), 1);
    EXPECT_EQ(view->GetText(), "");
    EXPECT_EQ(Msg(view, sci::SCI_GETREADONLY), 1);

    // An editable view: caret style and width, and it stays editable.
    CSyntaxEditControl* editable = Make(77, false);
    ASSERT_NE(editable, nullptr);
    EXPECT_EQ(Msg(editable, sci::SCI_GETCARETWIDTH), 2);
    EXPECT_EQ(Msg(editable, sci::SCI_GETCARETSTYLE), 1);
    editable->SetText("abc", LexerKind::None);
    EXPECT_EQ(Msg(editable, sci::SCI_GETREADONLY), 0);
    // A new text is no step to undo; the user's edits are.
    EXPECT_EQ(Msg(editable, sci::SCI_CANUNDO), 0);
    // Inserted at the caret, which a new text leaves at 0, giving "xabc".
    Msg(editable, sci::SCI_ADDTEXT, 1, reinterpret_cast<wxIntPtr>("x"));
    EXPECT_EQ(editable->GetText(), "xabc");
    EXPECT_EQ(Msg(editable, sci::SCI_CANUNDO), 1);
}

// A 2 MiB minified script on one line, as a response body brings it.
std::string OneLineScript() {
    std::string text;
    // Numbered functions are appended until 2 MiB is reached, so the last one may run a little
    // past that size.
    for (int i = 0; text.size() < 2 * 1024 * 1024; ++i) {
        text += "function f" + std::to_string(i) +
                "(a,b){var c=a+b*2;if(c>10){return\"big\"+c}for(var i=0;i<c;i++){window.x=i}return null};";
    }
    return text;
}

TEST_F(SyntaxViewTest, AOneLineScriptShowsInRowsAnswersTheWheelAndGivesItsBytesBack) {
    CSyntaxEditControl* view = Make(kContentId, true);
    ASSERT_NE(view, nullptr);
    CScintillaCtrl* editor = view->Editor();
    bool painted = false;
    // Set from the component's painted notification; Skip lets the view's own handling run as
    // well.
    editor->Bind(wxEVT_STC_PAINTED, [&painted](wxStyledTextEvent& event) {
        painted = true;
        event.Skip();
    });
    const std::string script = OneLineScript();
    // Both wrap modes must cut the long line into the same rows.
    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
        view->SetWrapMode(wrap);
        painted = false;
        view->SetText(script, LexerKind::JavaScript);
        editor->Refresh();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return painted; }, std::chrono::seconds(60)));
        EXPECT_EQ(view->GetText(), script);
        // The cuts are script offsets where a line feed is put in: each adds a line and a byte, so
        // three cuts would give four lines and three extra bytes, and the second row starts one
        // byte past the first cut. GetText still returns the script, so the inserted line feeds
        // are dropped on the way out.
        const std::vector<size_t> cuts = LongLineCuts(script);
        ASSERT_FALSE(cuts.empty());
        // The component holds rows, none longer than a row, coloured as the script.
        EXPECT_EQ(Msg(view, sci::SCI_GETLINECOUNT), static_cast<wxIntPtr>(cuts.size() + 1));
        EXPECT_EQ(Msg(view, sci::SCI_GETLENGTH), static_cast<wxIntPtr>(script.size() + cuts.size()));
        EXPECT_EQ(Msg(view, sci::SCI_POSITIONFROMLINE, 1), static_cast<wxIntPtr>(cuts[0] + 1));
        EXPECT_EQ(Msg(view, sci::SCI_GETSTYLEAT, 0), 5);  // "function": the keyword style
        // A wheel notch down over the text scrolls it by the notch's lines and is painted.
        EXPECT_EQ(Msg(view, sci::SCI_GETFIRSTVISIBLELINE), 0);
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.SetEventObject(editor);
        wheel.SetPosition(wxPoint(100, 100));
        // A rotation of -120 at a delta of 120 is one notch down; at three lines per notch the
        // first visible line becomes 3.
        wheel.m_wheelRotation = -120;
        wheel.m_wheelDelta = 120;
        wheel.m_linesPerAction = 3;
        wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        painted = false;
        editor->GetEventHandler()->ProcessEvent(wheel);
        EXPECT_EQ(Msg(view, sci::SCI_GETFIRSTVISIBLELINE), 3);
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return painted; }, std::chrono::seconds(60)));

        // A copy across a row's end gives the script's bytes, by the menu and by the key.
        const wxIntPtr lineFeed = static_cast<wxIntPtr>(cuts[1] + 1);  // the second row's inserted line feed
        const std::string expected = script.substr(cuts[1] - 10, 20);
        // One inserted line feed lies before the second, so component position p before it is
        // script offset p - 1 and after it p - 2: the range from lineFeed - 10 to lineFeed + 11
        // covers script offsets cuts[1] - 10 to cuts[1] + 10, the 20 expected bytes.
        Msg(view, sci::SCI_SETSEL, static_cast<wxUIntPtr>(lineFeed - 10), lineFeed + 11);
        view->RunCommand(syntax_cmd::Copy);
        EXPECT_EQ(testsupport::ClipboardText().value_or("").utf8_string(), expected);
        {
            wxClipboardLocker clipboard;
            // Emptied so the key copy cannot pass on what the menu copy left.
            wxTheClipboard->Clear();
        }
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'C';
        key.m_controlDown = true;
        key.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(testsupport::ClipboardText().value_or("").utf8_string(), expected);
    }
    // SetWrapMode also stores the option for this id, as the per-id test shows, so it is put back
    // to off.
    view->SetWrapMode(false);
    // An editable view keeps every line as given.
    CSyntaxEditControl* editable = Make(77, false);
    ASSERT_NE(editable, nullptr);
    editable->SetText(script, LexerKind::JavaScript);
    // Id 77 is editable, and its one line stays one line in the component.
    EXPECT_EQ(Msg(editable, sci::SCI_GETLINECOUNT), 1);
    EXPECT_EQ(editable->GetText(), script);
}

TEST_F(SyntaxViewTest, NoWrapKeepsTheUsersModeAndGreysTheItem) {
    CSyntaxEditControl* view = Make();
    ASSERT_NE(view, nullptr);
    view->SetWrapMode(true);
    std::unique_ptr<wxMenu> menu;
    // The menu is rebuilt on each call so the item reflects the current state; it lives outside
    // the lambda so the returned item stays valid until the next call.
    const auto wrapItem = [&] {
        menu = view->BuildContextMenu();
        return menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::WordWrap));
    };
    ASSERT_NE(wrapItem(), nullptr);
    EXPECT_TRUE(wrapItem()->IsChecked());
    EXPECT_TRUE(wrapItem()->IsEnabled());

    // The third argument turns wrapping off for this text while saving the user's mode, and greys
    // the item.
    view->SetText("one", LexerKind::None, true);
    EXPECT_EQ(Msg(view, sci::SCI_GETWRAPMODE), 0);
    EXPECT_FALSE(wrapItem()->IsEnabled());
    view->RunCommand(syntax_cmd::WordWrap);  // by key while greyed: refused
    EXPECT_EQ(Msg(view, sci::SCI_GETWRAPMODE), 0);
    view->SetText("two", LexerKind::None, true);  // set twice: the first saved mode stays
    EXPECT_EQ(Msg(view, sci::SCI_GETWRAPMODE), 0);
    // With false the saved mode comes back: wrap mode 2, and the item is enabled again.
    view->SetText("three", LexerKind::None, false);
    EXPECT_EQ(Msg(view, sci::SCI_GETWRAPMODE), 2);
    EXPECT_TRUE(wrapItem()->IsEnabled());
    // The toggle stores the option.
    view->RunCommand(syntax_cmd::WordWrap);
    EXPECT_EQ(Msg(view, sci::SCI_GETWRAPMODE), 0);
    // The toggle from on to off writes 0 under the view's key.
    EXPECT_EQ(profile_.GetInt("Settings", "WrapMode_1002", -1), 0);
}

TEST_F(SyntaxViewTest, OptionsAreSharedPerIdAndReadAtCreation) {
    // Absent options: no wrap, line numbers and fold margin on; each written back.
    CSyntaxEditControl* first = Make();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Msg(first, sci::SCI_GETWRAPMODE), 0);
    EXPECT_GT(Msg(first, sci::SCI_GETMARGINWIDTHN, 0), 0);
    // The fold margin is 16 pixels wide when on.
    EXPECT_EQ(Msg(first, sci::SCI_GETMARGINWIDTHN, 1), 16);
    EXPECT_TRUE(first->IsHexView());
    for (const char* name : {"WrapMode_1002", "LineNumbers_1002", "FoldMargin_1002"})
        EXPECT_TRUE(profile_.Get("Settings", name).has_value()) << name;
    EXPECT_EQ(first->MakeProfileKey("WrapMode"), "WrapMode_1002");

    CSyntaxEditControl* second = Make();
    first->SetWrapMode(true);
    first->RunCommand(syntax_cmd::FoldMargin);
    EXPECT_EQ(Msg(first, sci::SCI_GETMARGINWIDTHN, 1), 0);
    EXPECT_EQ(Msg(second, sci::SCI_GETWRAPMODE), 0);  // takes effect when made again
    CSyntaxEditControl* third = Make();
    EXPECT_EQ(Msg(third, sci::SCI_GETWRAPMODE), 2);
    EXPECT_EQ(Msg(third, sci::SCI_GETMARGINWIDTHN, 1), 0);
    // Id 1003 has its own options, so the change made through id 1002 does not reach it.
    CSyntaxEditControl* other = Make(1003);
    EXPECT_EQ(Msg(other, sci::SCI_GETWRAPMODE), 0);

    // In place: the placeholder's rectangle, no margins, both stored as 0.
    auto* placeholder = new wxPanel(host_, 1234, wxPoint(20, 30), wxSize(200, 100));
    (void)placeholder;
    CSyntaxEditControl* inPlace = CSyntaxEditControl::CreateInPlace(host_, 1234, false);
    ASSERT_NE(inPlace, nullptr);
    EXPECT_EQ(inPlace->GetId(), 1234);
    EXPECT_EQ(inPlace->GetRect(), wxRect(20, 30, 200, 100));
    EXPECT_EQ(host_->FindWindow(1234), inPlace);
    EXPECT_EQ(Msg(inPlace, sci::SCI_GETMARGINWIDTHN, 0), 0);
    EXPECT_EQ(Msg(inPlace, sci::SCI_GETMARGINWIDTHN, 1), 0);
    EXPECT_EQ(profile_.GetInt("Settings", "LineNumbers_1234", -1), 0);
    EXPECT_EQ(profile_.GetInt("Settings", "FoldMargin_1234", -1), 0);
    // No child has id 4321, so nothing is created.
    EXPECT_EQ(CSyntaxEditControl::CreateInPlace(host_, 4321, false), nullptr);
}

TEST_F(SyntaxViewTest, LineNumberWidthFollowsTheLineCount) {
    CSyntaxEditControl* view = Make();
    ASSERT_NE(view, nullptr);
    ExpectLineNumberWidth(view);
    std::string many;
    // 12345 lines each ending in a line feed give 12346 lines, the last one empty.
    for (int i = 0; i < 12345; ++i) many += "line\n";
    view->SetText(many, LexerKind::None);
    EXPECT_EQ(Msg(view, sci::SCI_GETLINECOUNT), 12346);
    ExpectLineNumberWidth(view);
    const wxIntPtr wide = Msg(view, sci::SCI_GETMARGINWIDTHN, 0);
    view->SetText("one line", LexerKind::None);
    ExpectLineNumberWidth(view);
    EXPECT_LT(Msg(view, sci::SCI_GETMARGINWIDTHN, 0), wide);
    view->SetText(many, LexerKind::None);
    // Clear after many lines must shrink the margin back to fit one line.
    view->Clear();
    ExpectLineNumberWidth(view);
    // Off sets the width to 0; on again restores the width fitted to the line count.
    view->RunCommand(syntax_cmd::LineNumbers);
    EXPECT_EQ(Msg(view, sci::SCI_GETMARGINWIDTHN, 0), 0);
    view->RunCommand(syntax_cmd::LineNumbers);
    ExpectLineNumberWidth(view);
    // Wrap, the hex-view toggle and a theme switch must each leave the fitted width in place.
    view->SetWrapMode(true);
    ExpectLineNumberWidth(view);
    view->RunCommand(syntax_cmd::HexView);
    ExpectLineNumberWidth(view);
    themes_.StoreTheme(ThemeId::Dark);
    view->ApplyTheme();
    ExpectLineNumberWidth(view);
}

TEST_F(SyntaxViewTest, FoldMarginClickTogglesThatLinesFold) {
    CSyntaxEditControl* view = Make();
    ASSERT_NE(view, nullptr);
    view->SetText("{\n  \"a\": {\n    \"b\": 1\n  },\n  \"c\": 2\n}\n", LexerKind::Json);
    // Styles the whole text so fold levels exist before they are read.
    Msg(view, sci::SCI_COLOURISE, 0, -1);
    ASSERT_NE(Msg(view, sci::SCI_GETFOLDLEVEL, 1) & sci::SC_FOLDLEVELHEADERFLAG, 0);
    ASSERT_EQ(Msg(view, sci::SCI_GETFOLDEXPANDED, 1), 1);
    // A margin click is built by hand; its position lies two bytes into the line, and the line is
    // found from that position.
    const auto click = [&](int margin, int line) {
        wxStyledTextEvent event(wxEVT_STC_MARGINCLICK, view->Editor()->GetId());
        event.SetEventObject(view->Editor());
        event.SetMargin(margin);
        event.SetPosition(static_cast<int>(Msg(view, sci::SCI_POSITIONFROMLINE, line)) + 2);
        view->Editor()->ProcessWindowEvent(event);
    };
    click(1, 1);
    EXPECT_EQ(Msg(view, sci::SCI_GETFOLDEXPANDED, 1), 0);
    EXPECT_EQ(Msg(view, sci::SCI_GETLINEVISIBLE, 2), 0);
    EXPECT_EQ(Msg(view, sci::SCI_GETFOLDEXPANDED, 0), 1);
    click(1, 1);
    EXPECT_EQ(Msg(view, sci::SCI_GETFOLDEXPANDED, 1), 1);
    EXPECT_EQ(Msg(view, sci::SCI_GETLINEVISIBLE, 2), 1);
}

TEST_F(SyntaxViewTest, ScrollBarsShowWhileNeededAndDriveTheText) {
    CSyntaxEditControl* view = Make();
    ASSERT_NE(view, nullptr);
    wxScrollBar* vertical = view->VerticalBar();
    wxScrollBar* horizontal = view->HorizontalBar();
    // Pending events are run so the bars' visibility has settled before it is checked.
    testsupport::PumpPendingEvents();
    EXPECT_FALSE(vertical->IsShown());
    EXPECT_FALSE(horizontal->IsShown());
    EXPECT_EQ(view->Editor()->GetRect(), wxRect(0, 0, 400, 300));

    std::string tall;
    for (int i = 0; i < 300; ++i) tall += "line " + std::to_string(i) + "\n";
    view->SetText(tall, LexerKind::None);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return vertical->IsShown(); }));
    testsupport::PumpPendingEvents();
    EXPECT_FALSE(horizontal->IsShown());
    const int bar = vertical->GetSize().GetWidth();
    ASSERT_GT(bar, 0);
    // The vertical bar takes the right edge at full height and the editor shrinks by the bar's
    // width.
    EXPECT_EQ(vertical->GetRect(), wxRect(400 - bar, 0, bar, 300));
    EXPECT_EQ(view->Editor()->GetRect(), wxRect(0, 0, 400 - bar, 300));

    // The bar's scroll event scrolls the text.
    vertical->SetThumbPosition(120);
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, vertical->GetId(), 120, wxVERTICAL);
    scroll.SetEventObject(vertical);
    vertical->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_EQ(Msg(view, sci::SCI_GETFIRSTVISIBLELINE), 120);

    // A 2000-character first line makes the horizontal bar necessary; with both bars shown the
    // vertical one is shortened by the bar's thickness.
    const std::string wide = std::string(2000, 'x') + "\n" + tall;
    view->SetText(wide, LexerKind::None);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return horizontal->IsShown(); }));
    EXPECT_TRUE(vertical->IsShown());
    EXPECT_EQ(horizontal->GetRect(), wxRect(0, 300 - bar, 400, bar));
    EXPECT_EQ(vertical->GetRect(), wxRect(400 - bar, 0, bar, 300 - bar));
    EXPECT_EQ(view->Editor()->GetRect(), wxRect(0, 0, 400 - bar, 300 - bar));
    wxScrollEvent sideways(wxEVT_SCROLL_THUMBTRACK, horizontal->GetId(), 300, wxHORIZONTAL);
    sideways.SetEventObject(horizontal);
    horizontal->SetThumbPosition(300);
    horizontal->GetEventHandler()->ProcessEvent(sideways);
    // Horizontal bar positions are pixels of the component's x offset: 300 gives an offset of 300.
    EXPECT_EQ(Msg(view, sci::SCI_GETXOFFSET), 300);

    view->SetText("short", LexerKind::None);
    // Short text hides both bars and the editor fills the whole view again.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !vertical->IsShown() && !horizontal->IsShown(); }));
    EXPECT_EQ(view->Editor()->GetRect(), wxRect(0, 0, 400, 300));
    view->SetText(tall, LexerKind::None);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return vertical->IsShown(); }));
    // Clear hides a shown vertical bar too.
    view->Clear();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !vertical->IsShown(); }));
}

TEST_F(SyntaxViewTest, BarsAreDrawnInTheThemesColours) {
    CSyntaxEditControl* view = Make();
    ASSERT_NE(view, nullptr);
    std::string tall;
    for (int i = 0; i < 300; ++i) tall += "line\n";
    view->SetText(tall, LexerKind::None);
    wxScrollBar* vertical = view->VerticalBar();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return vertical->IsShown(); }));
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark, ThemeId::Light}) {
        SCOPED_TRACE(static_cast<int>(theme));
        themes_.StoreTheme(theme);
        view->ApplyTheme();
        const SyntaxPalette palette = SyntaxPaletteFor(theme, {});
        // GTK restyles the bar on its own idle time; draw until it has.
        std::set<COLORREF> seen;
        // Keeps drawing until both colours appear; on a timeout the checks below report which one
        // is missing.
        testsupport::PumpEventsUntil([&] {
            seen = DrawnColours(vertical);
            return seen.count(palette.back) && seen.count(palette.foldSymbol);
        });
        EXPECT_TRUE(seen.count(palette.back)) << "trough";
        EXPECT_TRUE(seen.count(palette.foldSymbol)) << "slider";
        const SyntaxPalette other = SyntaxPaletteFor(theme == ThemeId::Dark ? ThemeId::Light : ThemeId::Dark, {});
        // The other theme's back must not show, so stale styling is caught.
        EXPECT_FALSE(seen.count(other.back));
    }
}

TEST_F(SyntaxViewTest, FoldMarginAndSelectionAreDrawnInTheThemesColours) {
    // The component has no readers for these colours: they are read from its drawing.
    CSyntaxEditControl* view = Make();
    ASSERT_NE(view, nullptr);
    view->SetText("{\n  \"a\": {\n    \"b\": 1\n  }\n}\n", LexerKind::Json);
    // Everything is selected so the selection colour shows in the text area.
    Msg(view, sci::SCI_SELECTALL);
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark, ThemeId::Light}) {
        SCOPED_TRACE(static_cast<int>(theme));
        themes_.StoreTheme(theme);
        view->ApplyTheme();
        testsupport::PumpPendingEvents();
        // The fold margin starts after the line-number margin and is 16 pixels wide; the text area
        // begins right after it.
        const int left = static_cast<int>(Msg(view, sci::SCI_GETMARGINWIDTHN, 0));
        const wxSize size = view->Editor()->GetClientSize();
        const std::set<COLORREF> margin = DrawnColours(view->Editor(), wxRect(left, 0, 16, size.GetHeight()));
        const std::set<COLORREF> text = DrawnColours(view->Editor(), wxRect(left + 16, 0, size.GetWidth() - left - 16, size.GetHeight()));
        const SyntaxPalette palette = SyntaxPaletteFor(theme, {});
        const SyntaxPalette other = SyntaxPaletteFor(theme == ThemeId::Dark ? ThemeId::Light : ThemeId::Dark, {});
        EXPECT_TRUE(margin.count(palette.back)) << "fold margin";
        EXPECT_TRUE(margin.count(palette.foldSymbol)) << "fold symbols";
        EXPECT_TRUE(text.count(palette.selection)) << "selection";
        // None of the other theme's colours may remain in either area.
        for (const COLORREF old : {other.back, other.foldSymbol, other.selection}) {
            EXPECT_FALSE(margin.count(old)) << std::hex << old;
            EXPECT_FALSE(text.count(old)) << std::hex << old;
        }
    }
}

TEST_F(SyntaxViewTest, MenuFollowsTheViewsState) {
    // Every command has its own id in the toolkit's range, and back.
    std::set<int> menuIds;
    namespace c = syntax_cmd;
    for (const int command : {c::Copy, c::Paste, c::SelectAll, c::WordWrap, c::LineNumbers, c::FoldMargin, c::HexView,
                              c::Save, c::Find, c::FindNext}) {
        const int id = CSyntaxEditControl::MenuItemId(command);
        // Each id must lie strictly between 0 and 0x7FFF and map back to its command; ten distinct
        // ids show no two commands share one.
        EXPECT_TRUE(id > 0 && id < 0x7FFF) << command;
        EXPECT_EQ(CSyntaxEditControl::CommandFromMenuItemId(id), command);
        menuIds.insert(id);
    }
    EXPECT_EQ(menuIds.size(), 10u);

    CSyntaxEditControl* view = Make(kContentId, true);
    ASSERT_NE(view, nullptr);
    view->SetText("some text here", LexerKind::None);
    std::unique_ptr<wxMenu> menu = view->BuildContextMenu();
    ASSERT_NE(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::Copy)), nullptr);
    // With no selection, Copy is greyed; Paste is greyed in a read-only view.
    EXPECT_FALSE(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::Copy))->IsEnabled());
    EXPECT_FALSE(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::Paste))->IsEnabled());
    EXPECT_TRUE(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::HexView))->IsChecked());
    // Save is absent until OfferSave is set; line numbers and fold margin have no item in this
    // menu.
    EXPECT_EQ(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::Save)), nullptr);
    EXPECT_EQ(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::LineNumbers)), nullptr);
    EXPECT_EQ(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::FoldMargin)), nullptr);
    EXPECT_NE(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::Find)), nullptr);
    EXPECT_NE(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::FindNext)), nullptr);

    view->RunCommand(syntax_cmd::SelectAll);
    EXPECT_EQ(view->Editor()->GetSelText(), "some text here");
    view->OfferSave = true;
    // With the fourth argument true, the hex-view item leaves the menu.
    view->SetText("bin", LexerKind::None, false, true);
    Msg(view, sci::SCI_SETSEL, 0, 2);
    menu = view->BuildContextMenu();
    // A selection of 0..2 enables Copy.
    EXPECT_TRUE(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::Copy))->IsEnabled());
    EXPECT_NE(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::Save)), nullptr);
    EXPECT_EQ(menu->FindItem(CSyntaxEditControl::MenuItemId(syntax_cmd::HexView)), nullptr);
    // The hidden toggle cannot be reached by key either.
    view->RunCommand(syntax_cmd::HexView);
    EXPECT_TRUE(view->IsHexView());
}

TEST_F(SyntaxViewTest, SaveGoesToTheOwnerElseTheParent) {
    CSyntaxEditControl* view = Make();
    ASSERT_NE(view, nullptr);
    int parentSaves = 0;
    int ownerSaves = 0;
    // Counts menu events carrying the Save command id that reach the view's parent.
    host_->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { parentSaves += e.GetId() == syntax_cmd::Save; });
    auto* owner = new wxPanel(frame_, wxID_ANY);
    owner->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { ownerSaves += e.GetId() == syntax_cmd::Save; });

    // OfferSave is false, so nothing is sent anywhere.
    view->RunCommand(syntax_cmd::Save);  // not offered: nothing
    EXPECT_EQ(parentSaves + ownerSaves, 0);
    view->OfferSave = true;
    view->RunCommand(syntax_cmd::Save);
    EXPECT_EQ(parentSaves, 1);
    view->SetOwnerWindow(owner);
    // The menu item's id is turned back into the Save command; the owner is a sibling panel, not
    // an ancestor, so its count proves the event is sent to it directly.
    wxCommandEvent chosen(wxEVT_MENU, CSyntaxEditControl::MenuItemId(syntax_cmd::Save));  // as from the menu
    view->ProcessWindowEvent(chosen);
    EXPECT_EQ(ownerSaves, 1);
    EXPECT_EQ(parentSaves, 1);
    owner->Destroy();  // a gone owner: back to the parent
    view->RunCommand(syntax_cmd::Save);
    // The parent count rises from 1 to 2 and the owner's count stays at 1.
    EXPECT_EQ(parentSaves, 2);
}
