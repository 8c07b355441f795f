#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "platform/profile.h"
#include "widgets/action_button.h"
#include "widgets/core/theme.h"
#include "widgets/mem_dc.h"
#include "widgets/themed_combo_box.h"
#include "widgets/wx_color.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"
#include "widgets_fixture.h"

using namespace velmora::platform;
using namespace velmora::ui;

using testsupport::PixelAt;
using testsupport::RenderToImage;

namespace {

TEST_F(WidgetsTest, ActionButtonHotAndPushedInBothThemes) {
    const struct {
        ThemeId theme;
        bool pushed;
        COLORREF fill, frame;
    } cases[] = {
        {ThemeId::Light, false, 0xF0F0F0, 0xBABABA}, {ThemeId::Light, true, 0xE6E6E6, 0xA8A8A8},
        {ThemeId::Dark, false, 0x404040, 0x565656},  {ThemeId::Dark, true, 0x2F2F2F, 0x686868},
        {kOdd, false, 0xF0F0F0, 0xBABABA},           {kOdd, true, 0xE6E6E6, 0xA8A8A8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "theme " << int(c.theme) << " pushed " << c.pushed);
        ASSERT_TRUE(cache_.StoreTheme(c.theme));
        auto* button = new CActionButton(panel_, wxID_ANY, "Save", wxPoint(10, 10), wxSize(90, 30));
        Mouse(button, wxEVT_ENTER_WINDOW);
        if (c.pushed) Mouse(button, wxEVT_LEFT_DOWN);
        const wxImage image =
            RenderToImage(button->GetClientSize(), kParentBack, [button](wxDC& dc) { button->DrawTo(dc); });
        EXPECT_EQ(PixelAt(image, 0, 0), c.frame);
        EXPECT_EQ(PixelAt(image, 89, 29), c.frame);
        EXPECT_EQ(PixelAt(image, 1, 1), c.fill);
        EXPECT_EQ(PixelAt(image, 88, 28), c.fill);
        // The label takes the fixed hot and pushed text colour.
        const COLORREF text = c.theme == ThemeId::Dark ? 0xF0F0F0 : 0x1F1F1F;
        EXPECT_TRUE(testsupport::AreaHasColor(image, wxRect(2, 2, 86, 26), text));
        if (c.pushed) Mouse(button, wxEVT_LEFT_UP);
        button->Destroy();
    }
}

TEST_F(WidgetsTest, ActionButtonFocusedAsADialogsOnlyButtonShowsNoFrameOrFocus) {
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(int(theme));
        ASSERT_TRUE(cache_.StoreTheme(theme));
        auto* dialog = new wxDialog(frame_, wxID_ANY, "dialog", wxDefaultPosition, wxSize(200, 100));
        auto* button = new CActionButton(dialog, wxID_ANY, "", wxPoint(10, 10), wxSize(90, 30));
        new wxPanel(dialog, wxID_ANY, wxPoint(120, 10), wxSize(10, 10));  // keeps the button's size
        dialog->SetDefaultItem(button);
        dialog->Show();
        // Without a window manager the dialog takes focus only once it is mapped,
        // which a busy machine may delay.
        ASSERT_TRUE(testsupport::PumpEventsUntil([dialog] { return dialog->IsShownOnScreen(); },
                                                 std::chrono::seconds(20)));
        button->SetFocus();
        // The focus-in event, once handled, has taken the default status away.
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [button, dialog] { return button->HasFocus() && dialog->GetDefaultItem() != button; },
            std::chrono::seconds(20)));
        const CActionButtonTheme palette(theme);
        const wxImage image =
            RenderToImage(button->GetClientSize(), kParentBack, [button](wxDC& dc) { button->DrawTo(dc); });
        // The ordinary frame, and an untouched face: no default frame, no focus rectangle.
        ASSERT_EQ(button->GetClientSize(), wxSize(90, 30));
        for (int x = 0; x < 90; ++x) {
            ASSERT_EQ(PixelAt(image, x, 0), palette.border) << x;
            ASSERT_EQ(PixelAt(image, x, 29), palette.border) << x;
        }
        for (int y = 1; y < 29; ++y)
            for (int x = 1; x < 89; ++x) ASSERT_EQ(PixelAt(image, x, y), palette.back) << x << "," << y;
        testsupport::DestroyTopLevel(dialog);
    }
}

// Makes the combo box's drawing of one item reachable.
class ComboProbe : public CMyComboBox {
public:
    using CMyComboBox::CMyComboBox;
    using CMyComboBox::OnDrawBackground;
    using CMyComboBox::OnDrawItem;
};

TEST_F(WidgetsTest, ComboBoxEntryAndListInBothThemes) {
    wxArrayString choices;
    choices.Add("GET");
    choices.Add("POST");
    auto* combo = new ComboProbe(panel_, wxID_ANY, "GET", wxPoint(10, 10), wxSize(150, -1), choices);
    const wxColour nativeBack = combo->GetBackgroundColour();

    combo->ApplyTheme(kOdd);
    EXPECT_FALSE(combo->GetColors().has_value());
    EXPECT_EQ(combo->GetBackgroundColour(), nativeBack);

    const struct {
        ThemeId theme;
        COLORREF text, back;
    } cases[] = {{ThemeId::Dark, 0xABABAB, 0x252525}, {ThemeId::Light, 0x0C0C0C, 0xFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.theme));
        combo->ApplyTheme(c.theme);
        ASSERT_TRUE(combo->GetTextCtrl());
        EXPECT_EQ(combo->GetTextCtrl()->GetForegroundColour(), ToWxColour(c.text));
        EXPECT_EQ(combo->GetTextCtrl()->GetBackgroundColour(), ToWxColour(c.back));

        combo->Popup();
        ASSERT_TRUE(testsupport::PumpEventsUntil([combo] { return combo->IsPopupShown(); }));
        wxWindow* list = combo->GetPopupControl()->GetControl();
        EXPECT_EQ(list->GetForegroundColour(), ToWxColour(c.text));
        EXPECT_EQ(list->GetBackgroundColour(), ToWxColour(c.back));
        combo->Dismiss();

        // An unselected list item: the theme's background with text in the theme's colour.
        const wxImage item = RenderToImage(wxSize(150, 24), kParentBack, [combo](wxDC& dc) {
            dc.SetFont(combo->GetFont());
            combo->OnDrawBackground(dc, wxRect(0, 0, 150, 24), 1, 0);
            combo->OnDrawItem(dc, wxRect(0, 0, 150, 24), 1, 0);
        });
        EXPECT_EQ(PixelAt(item, 149, 0), c.back);
        EXPECT_TRUE(testsupport::AreaHasColor(item, wxRect(0, 0, 150, 24), c.text));

        // GTK's own drop button is light: on the dark background the control
        // draws its own, a dark face with the arrow in the text colour.
        const wxBitmap button = combo->GetBitmapNormal();
        if (c.theme == ThemeId::Dark) {
            ASSERT_TRUE(button.IsOk());
            const wxImage face = button.ConvertToImage();
            const wxColour inside(face.GetRed(3, 3), face.GetGreen(3, 3), face.GetBlue(3, 3));
            EXPECT_LT(inside.GetLuminance(), 0.3);
            EXPECT_TRUE(testsupport::AreaHasColor(face, wxRect(0, 0, face.GetWidth(), face.GetHeight()), c.text));
            EXPECT_TRUE(combo->GetBitmapPressed().IsOk());
        } else {
            EXPECT_FALSE(button.IsOk()) << "the native button";
        }
    }
    // Another value leaves the last colours.
    combo->ApplyTheme(kOdd);
    EXPECT_EQ(combo->GetTextCtrl()->GetBackgroundColour(), ToWxColour(0xFFFFFF));
}

TEST_F(WidgetsTest, MemDcBuffersAndFillsTheClipBox) {
    wxBitmap bitmap(60, 40, 24);
    wxMemoryDC target(bitmap);
    target.SetBackground(wxBrush(ToWxColour(0x000000)));
    target.Clear();
    target.SetBackground(wxBrush(ToWxColour(0x2233DD)));
    target.SetClippingRegion(10, 10, 20, 20);
    {
        CMemDCQel buffered(target);
        EXPECT_TRUE(buffered.IsBuffered());
        EXPECT_EQ(buffered.GetPaintRect(), wxRect(10, 10, 20, 20));
        buffered->SetPen(wxPen(ToWxColour(0x00FF00)));
        buffered->DrawLine(12, 15, 28, 15);
    }
    target.DestroyClippingRegion();
    target.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(PixelAt(image, 11, 11), 0x2233DDu);    // the clip box got the background
    EXPECT_EQ(PixelAt(image, 20, 15), 0x00FF00u);    // and the drawing
    EXPECT_EQ(PixelAt(image, 5, 5), 0x000000u);      // outside it nothing changed
    EXPECT_EQ(PixelAt(image, 35, 35), 0x000000u);
}

TEST_F(WidgetsTest, MemDcDrawsStraightOntoAPrintingContext) {
    wxPrintData print;
    print.SetFilename(wxString::FromUTF8(env_.Path("page.ps")));
    print.SetPrintMode(wxPRINT_MODE_FILE);
    wxPostScriptDC printer(print);
    ASSERT_TRUE(printer.IsOk());
    ASSERT_TRUE(printer.StartDoc("test"));
    printer.StartPage();
    {
        CMemDCQel direct(printer);
        EXPECT_FALSE(direct.IsBuffered());
        EXPECT_EQ(&direct.GetDC(), static_cast<wxDC*>(&printer));
    }
    printer.EndPage();
    printer.EndDoc();
}

TEST_F(WidgetsTest, MemDcInAPaintHandlerPaintsTheUpdateArea) {
    auto* canvas = new wxWindow(panel_, wxID_ANY, wxPoint(0, 0), wxSize(50, 30));
    canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas->SetBackgroundColour(ToWxColour(0x2233DD));
    wxRect painted;
    bool buffered = false;
    canvas->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        CMemDCQel dc(canvas);
        painted = dc.GetPaintRect();
        buffered = dc.IsBuffered();
    });
    canvas->Refresh();
    canvas->Update();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !painted.IsEmpty(); }));
    EXPECT_TRUE(buffered);
    EXPECT_TRUE(wxRect(canvas->GetClientSize()).Contains(painted));
    canvas->Destroy();  // no later paint reaches the handler's captured locals
}

// The toolkit's "drawing failure" warnings (a frame whose drawing context went
// into error) since the first call; every other message goes on as before.
int DrawingFailures() {
    static int failures = 0;
    static const bool installed = [] {
        g_log_set_writer_func(
            [](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
                for (gsize i = 0; i < count; ++i)
                    if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0 &&
                        std::strstr(static_cast<const char*>(fields[i].value), "drawing failure") != nullptr)
                        ++failures;
                return g_log_writer_default(level, fields, count, data);
            },
            nullptr, nullptr);
        return true;
    }();
    (void)installed;
    return failures;
}

TEST_F(WidgetsTest, MemDcOfAWindowDrawnBeforeItKnowsItsSizeLeavesTheToolkitsDrawingSound) {
    // The toolkit may draw a window with a size the window no longer (or not
    // yet) knows, as at start-up; a failed copy there put the context of the
    // whole frame in error, and the frame was not drawn.
    auto* canvas = new wxWindow(panel_, wxID_ANY, wxPoint(0, 0), wxSize(50, 30), wxHSCROLL | wxALWAYS_SHOW_SB);
    canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas->SetScrollbar(wxHORIZONTAL, 0, 10, 100);
    int paints = 0;
    canvas->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        CMemDCQel dc(canvas);
        dc->SetPen(wxPen(ToWxColour(0x00FF00)));
        dc->DrawLine(0, 0, 40, 20);
        ++paints;
    });
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return paints > 0; }));
    // Shorter than its scroll bar: no client area left, while the toolkit
    // still has the old size of the area until its next layout pass, and
    // draws it.
    canvas->SetSize(50, 4);
    ASSERT_EQ(canvas->GetClientSize().y, 0);
    const int failuresBefore = DrawingFailures();
    paints = 0;
    canvas->Refresh();
    canvas->Update();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(DrawingFailures(), failuresBefore);
    canvas->Destroy();  // no later paint reaches the handler's captured locals
}

}  // namespace
