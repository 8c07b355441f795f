/*
 * Checks how CThemedDialog colours itself and its children, using two dialog classes. TestDialog
 * creates plain wx controls, themed statics and buttons, native buttons and a nested PaneDialog,
 * then calls its own OnThemeChanged. That call recolours through UpdateThemeColors and re-applies
 * the button theme to both CThemedButtons. Each test stores a theme in the fixture's cache before
 * it constructs a dialog or calls OnThemeChanged, so that order decides the colours the test sees.
 * Appearance turns every themed colour into strings so that two whole dialogs can be compared.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

#include "widgets/themed_button.h"
#include "widgets/themed_dialog.h"
#include "widgets/themed_static.h"
#include "widgets/wx_color.h"
#include "theme_fixture.h"

using namespace velmora::ui;
using namespace velmora::platform;

namespace {

// A dialog hosted in a pane: left alone by its parent's theming.
class PaneDialog : public CThemedDialog<wxPanel> {
public:
    // The label is created before OnThemeChanged runs, so the recolour reaches it.
    explicit PaneDialog(wxWindow* parent) : CThemedDialog<wxPanel>(parent, wxID_ANY) {
        label = new wxStaticText(this, wxID_ANY, "pane label");
        // Inside PaneDialog's constructor this call runs PaneDialog's own override and makes
        // themeChanges 1, which the dialog test expects.
        OnThemeChanged();
    }
    void OnThemeChanged() override {
        ++themeChanges;
        UpdateThemeColors();
    }
    wxStaticText* label;
    int themeChanges = 0;
};

// plain holds every child that is expected to take the dialog's text and back colours, including
// children nested inside a static box and inside an inner panel.
class TestDialog : public CThemedDialog<wxDialog> {
public:
    explicit TestDialog(wxWindow* parent) : CThemedDialog<wxDialog>(parent, wxID_ANY, "themed") {
        plain = {new wxStaticText(this, wxID_ANY, "label"), new wxCheckBox(this, wxID_ANY, "check"),
                 new wxRadioButton(this, wxID_ANY, "radio"), new wxTextCtrl(this, wxID_ANY, "text"),
                 new wxListBox(this, wxID_ANY)};
        auto* box = new wxStaticBox(this, wxID_ANY, "box");
        plain.push_back(box);
        // Grandchildren: recolouring has to reach windows whose parent is the static box or the
        // inner panel, not only the dialog's direct children.
        plain.push_back(new wxStaticText(box, wxID_ANY, "in the box"));
        auto* inner = new wxPanel(this);
        plain.push_back(inner);
        plain.push_back(new wxCheckBox(inner, wxID_ANY, "in the panel"));
        // The clickable static and the quiet one form a pair for the hand-cursor test, which
        // expects the hand only on the clickable one.
        clickable = new CThemedStatic(this, wxID_ANY, "link", wxDefaultPosition, wxDefaultSize,
                                      CThemedStatic::kClickable);
        quiet = new CThemedStatic(this, wxID_ANY, "quiet");
        // The wxBU_LEFT buttons, both themed and native, are the buttons expected to get the hand
        // cursor. The centred buttons must not get it.
        leftButton = new CThemedButton(this, wxID_ANY, "left", wxDefaultPosition, wxDefaultSize, wxBU_LEFT);
        button = new CThemedButton(this, wxID_OK, "OK");
        nativeLeftButton = new wxButton(this, wxID_ANY, "native left", wxDefaultPosition,
                                        wxDefaultSize, wxBU_LEFT);
        nativeButton = new wxButton(this, wxID_CANCEL, "Cancel");
        pane = new PaneDialog(this);
        // Inside TestDialog's constructor, virtual calls dispatch to TestDialog's versions, so a
        // derived dialog's colour overrides do not apply to this call yet.
        OnThemeChanged();
    }

    // Runs UpdateThemeColors first and then themes the two CThemedButtons. The native buttons are
    // never passed to ApplyThemedButtonTheme.
    void OnThemeChanged() override {
        ++themeChanges;
        UpdateThemeColors();
        ApplyThemedButtonTheme(leftButton);
        ApplyThemedButtonTheme(button);
    }

    // Everything the theme sets, for comparing two dialogs.
    std::vector<wxString> Appearance() const {
        // The order is fixed: dialog colours, each plain child, the OK button's palette, then
        // TextColor/BackColor. Vector equality then compares like with like. %06X prints a
        // COLORREF as six hex digits, for example 0x252525 becomes "252525".
        std::vector<wxString> out{GetForegroundColour().GetAsString(wxC2S_HTML_SYNTAX),
                                  GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX)};
        for (const wxWindow* w : plain) {
            out.push_back(w->GetForegroundColour().GetAsString(wxC2S_HTML_SYNTAX));
            out.push_back(w->GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX));
        }
        out.push_back(wxString::Format("%06X %06X", button->GetPalette().back, button->GetPalette().text));
        out.push_back(wxString::Format("%06X %06X", TextColor(), BackColor()));
        return out;
    }

    std::vector<wxWindow*> plain;
    CThemedStatic* clickable;
    CThemedStatic* quiet;
    CThemedButton* leftButton;
    CThemedButton* button;
    wxButton* nativeLeftButton;
    wxButton* nativeButton;
    PaneDialog* pane;
    int themeChanges = 0;
};

// A dialog that shows fixed colours whatever the theme. Overrides take effect
// from the most derived dialog's own OnThemeChanged call.
class FixedColourDialog : public TestDialog {
public:
    // This second OnThemeChanged is the one that sees the overrides below, so themeChanges ends at
    // 2 for this class.
    explicit FixedColourDialog(wxWindow* parent) : TestDialog(parent) { OnThemeChanged(); }
    COLORREF GetTextColor() const override { return 0x112233; }
    COLORREF GetBackColor() const override { return 0x445566; }
};

class ThemedDialogTest : public ThemeFixture {};

TEST_F(ThemedDialogTest, ColoursOfTheDialogAndItsPlainChildrenPerTheme) {
    // Under kOdd the dialog takes the dark text and back colours, but the button back is the light
    // one.
    struct Case {
        ThemeId theme;
        COLORREF text, back;
        COLORREF buttonBack;  // the buttons take exactly 2 as dark
    } const cases[] = {
        {ThemeId::Light, 0x0C0C0C, 0xFFFFFF, 0xFDFDFD},
        {ThemeId::Dark, 0xD0D0D0, 0x252525, 0x252525},
        {kOdd, 0xD0D0D0, 0x252525, 0xFDFDFD},
    };
    for (const auto& c : cases) {
        // The theme's integer value identifies the failing case.
        SCOPED_TRACE(static_cast<int>(c.theme));
        SetTheme(c.theme);
        // Each case builds a fresh dialog after SetTheme and destroys it at the end of the
        // iteration.
        auto* dialog = new TestDialog(frame_);
        // Exactly one call, the one from the constructor.
        EXPECT_EQ(dialog->themeChanges, 1);
        EXPECT_EQ(dialog->TextColor(), c.text);
        EXPECT_EQ(dialog->BackColor(), c.back);
        EXPECT_EQ(dialog->GetBackgroundColour(), ToWxColour(c.back));
        EXPECT_EQ(dialog->GetForegroundColour(), ToWxColour(c.text));
        for (const wxWindow* child : dialog->plain) {
            SCOPED_TRACE(child->GetClassInfo()->GetClassName());
            EXPECT_EQ(child->GetForegroundColour(), ToWxColour(c.text));
            EXPECT_EQ(child->GetBackgroundColour(), ToWxColour(c.back));
        }
        // Only the OK button's palette is checked.
        EXPECT_EQ(dialog->button->GetPalette().back, c.buttonBack);
        // The hosted pane dialog keeps its own colours (set by its own OnThemeChanged).
        EXPECT_EQ(dialog->pane->GetBackgroundColour(), ToWxColour(c.back));
        // The pane's count stays 1 because its parent's OnThemeChanged does not call the pane's
        // override.
        EXPECT_EQ(dialog->pane->themeChanges, 1);
        testsupport::DestroyTopLevel(dialog);
    }
}

TEST_F(ThemedDialogTest, ThemeChangeRecoloursAndRepaints) {
    SetTheme(ThemeId::Light);
    auto* dialog = new TestDialog(frame_);
    dialog->Show();
    // The dialog must be on screen before any paints can be counted.
    ASSERT_TRUE(testsupport::PumpEventsUntil([dialog] { return dialog->IsShownOnScreen(); }));
    int paints = 0;
    wxColour paintedBack;
    // Records the dialog's background at paint time. Skip lets the normal painting still run.
    dialog->quiet->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        paintedBack = dialog->GetBackgroundColour();
        e.Skip();
    });
    // Drains the first paints so they cannot satisfy the wait below.
    testsupport::PumpPendingEvents();

    SetTheme(ThemeId::Dark);
    // Reset after SetTheme but before OnThemeChanged. The wait then passes only if OnThemeChanged
    // itself makes an already-painted child repaint with the new background.
    paints = 0;
    dialog->OnThemeChanged();
    EXPECT_EQ(dialog->GetBackgroundColour(), ToWxColour(0x252525));
    EXPECT_EQ(dialog->plain[0]->GetForegroundColour(), ToWxColour(0xD0D0D0));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return paints > 0 && paintedBack == ToWxColour(0x252525); }));
    testsupport::DestroyTopLevel(dialog);
}

// Both dialogs start under Light. The EXPECT_NE proves Appearance does see the dark change, so the
// final equality is not trivially true.
TEST_F(ThemedDialogTest, LightDarkLightEndsLikeAFreshLightDialog) {
    SetTheme(ThemeId::Light);
    auto* fresh = new TestDialog(frame_);
    auto* cycled = new TestDialog(frame_);
    SetTheme(ThemeId::Dark);
    cycled->OnThemeChanged();
    EXPECT_NE(cycled->Appearance(), fresh->Appearance());
    SetTheme(ThemeId::Light);
    cycled->OnThemeChanged();
    EXPECT_EQ(cycled->Appearance(), fresh->Appearance());
    testsupport::DestroyTopLevel(fresh);
    testsupport::DestroyTopLevel(cycled);
}

TEST_F(ThemedDialogTest, HandCursorOnClickableStaticsAndLeftAlignedButtonsOnly) {
    auto* dialog = new TestDialog(frame_);
    // IsSameAs compares each window's cursor against this one.
    const wxCursor& hand = dialog->HandCursor();
    EXPECT_TRUE(dialog->clickable->GetCursor().IsSameAs(hand));
    EXPECT_TRUE(dialog->leftButton->GetCursor().IsSameAs(hand));
    EXPECT_TRUE(dialog->nativeLeftButton->GetCursor().IsSameAs(hand));
    // The quiet static, the centred themed and native buttons, and a plain label must all keep
    // their own cursor. The label text names any failure.
    for (const wxWindow* other : {static_cast<wxWindow*>(dialog->quiet),
                                  static_cast<wxWindow*>(dialog->button),
                                  static_cast<wxWindow*>(dialog->nativeButton), dialog->plain[0]})
        EXPECT_FALSE(other->GetCursor().IsSameAs(hand)) << other->GetLabel();
    testsupport::DestroyTopLevel(dialog);
}

// The overridden colours, not the stored dark theme, must reach both the dialog and its children.
TEST_F(ThemedDialogTest, OverriddenColoursWinOverTheTheme) {
    SetTheme(ThemeId::Dark);
    auto* dialog = new FixedColourDialog(frame_);
    EXPECT_EQ(dialog->GetBackgroundColour(), ToWxColour(0x445566));
    EXPECT_EQ(dialog->plain[0]->GetForegroundColour(), ToWxColour(0x112233));
    testsupport::DestroyTopLevel(dialog);
}

}  // namespace
