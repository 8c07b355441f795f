// The ribbon in the real main window, with velmora-engine feeding it traffic.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/ribbon/page.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "grid/core/grid_commands.h"
#include "gui_mainframe/frame_fixture.h"
#include "same_image.h"
#include "shell/core/ribbon_layout.h"
#include "shell/main_ribbon.h"
#include "shell/rgba_bitmap.h"
#include "support/engine_process.h"
#include "widgets/core/dpi.h"
#include "widgets/core/modal_seam.h"
#include "widgets/themed_button.h"
#include "same_image.h"
#include "widgets/core/popup_menu_seam.h"

using namespace velmora::ui;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

class RibbonWithStandIn : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        SetCurrentThemeCache(&themeCache_);
        engine_ = std::make_unique<EngineProcess>(env_, std::vector<std::string>{"--rate", "300"});
        ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(30, 30, 1200, 760));
        ribbon_ = frame_->Ribbon();
        ASSERT_NE(ribbon_, nullptr);
        Settle();
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
        SetCurrentThemeCache(nullptr);
    }
    static void Settle(milliseconds time = milliseconds(200)) {
        testsupport::PumpEventsUntil([] { return false; }, time);
    }
    // Clicks `button` through the display once the pointer is over it: GTK may
    // still be moving the ribbon after the frame's last resize, so the pointer
    // is moved onto the button's centre again until the button says it is hot.
    testing::AssertionResult Click(CThemedButton* button) {
        const auto deadline = std::chrono::steady_clock::now() + seconds(30);
        while (!button->IsHot()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return testing::AssertionFailure() << "the pointer never got onto \"" << button->GetLabel() << "\"";
            sim_.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
            testsupport::PumpEventsUntil([button] { return button->IsHot(); }, milliseconds(250));
        }
        sim_.MouseClick();
        return testing::AssertionSuccess();
    }
    // The transactions that reach the store within `time`.
    size_t Arriving(milliseconds time) {
        const size_t before = frame_->Store().Count();
        Settle(time);
        return frame_->Store().Count() - before;
    }

    testsupport::TestEnvironment env_;
    std::unique_ptr<EngineProcess> engine_;
    IPCControllerClient client_;
    Profile profile_;
    ThemeCache themeCache_{profile_};
    CMainFrame* frame_ = nullptr;
    CMainRibbon* ribbon_ = nullptr;
    wxUIActionSimulator sim_;
};

TEST_F(RibbonWithStandIn, CaptureAndClearSitOnTheTabRowWithIconAndCaptionAtTheirWidths) {
    CThemedButton* toggle = ribbon_->CaptureToggle();
    CThemedButton* clear = ribbon_->ClearButton();
    ASSERT_TRUE(toggle->IsShownOnScreen());
    ASSERT_TRUE(clear->IsShownOnScreen());
    EXPECT_EQ(toggle->GetSize().x, ScaleForScreen(104));
    EXPECT_EQ(clear->GetSize().x, ScaleForScreen(60));
    EXPECT_EQ(toggle->GetLabel(), "Stop capture");
    EXPECT_EQ(ribbon_->CaptureIconId(), 303);
    EXPECT_EQ(clear->GetLabel(), "Clear");

    // Within the tab row's right end: above the pages, right of the tabs' room
    // (once GTK has moved the row to where the frame's last resize put it).
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return clear->GetScreenRect().GetRight() <= ribbon_->Bar()->GetScreenRect().GetRight(); }, seconds(30)));
    const wxRect bar = ribbon_->Bar()->GetScreenRect();
    const int pagesTop = ribbon_->Bar()->GetPage(0)->GetScreenRect().y;
    for (CThemedButton* button : {toggle, clear}) {
        const wxRect r = button->GetScreenRect();
        EXPECT_GE(r.y, bar.y);
        EXPECT_LE(r.GetBottom(), pagesTop);
        EXPECT_LE(r.GetRight(), bar.GetRight());
        EXPECT_GT(r.x, bar.x + bar.width / 2);
        EXPECT_GT(r.height, 12);
    }
    EXPECT_LT(toggle->GetScreenRect().GetRight(), clear->GetScreenRect().x);

    // Each draws its icon (the light strip's ink) beside its caption.
    for (CThemedButton* button : {toggle, clear}) {
        const wxImage drawn = testsupport::RenderToImage(button->GetClientSize(), 0x3366CC,
                                                         [button](wxDC& dc) { button->DrawTo(dc); });
        const wxRect ink = testsupport::InkBounds(drawn, 0x3366CC);
        EXPECT_GT(ink.width, 16 + 10);
    }
}

// The click goes through the display: the buttons are not covered.
TEST_F(RibbonWithStandIn, ClickingTheCaptureButtonStopsCaptureAndAgainResumesIt) {
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Store().Count() > 20; }, seconds(30)));
    CThemedButton* toggle = ribbon_->CaptureToggle();
    ASSERT_TRUE(Click(toggle));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->IsCaptureStopped(); }, seconds(30)));
    EXPECT_EQ(toggle->GetLabel(), "Start capture");
    EXPECT_EQ(ribbon_->CaptureIconId(), 302);
    Settle(milliseconds(300));  // what was on its way when the click came
    EXPECT_EQ(Arriving(milliseconds(800)), 0u);

    ASSERT_TRUE(Click(toggle));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !frame_->IsCaptureStopped(); }, seconds(30)));
    EXPECT_EQ(toggle->GetLabel(), "Stop capture");
    EXPECT_EQ(ribbon_->CaptureIconId(), 303);
    // Traffic comes again; on a busy machine the first of it can take a while.
    const size_t resumedAt = frame_->Store().Count();
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Store().Count() > resumedAt; }, seconds(30)));

    // Shutdown leaves the button in its start state.
    frame_->OnDestroy();
    EXPECT_EQ(toggle->GetLabel(), "Start capture");
    EXPECT_EQ(ribbon_->CaptureIconId(), 302);
}

TEST_F(RibbonWithStandIn, ASwitchOfThemeReloadsEveryImage) {
    const auto checkButtons = [&](COLORREF svgColour) {
        const CommandImageList& images = ribbon_->Images();
        for (const RibbonPageSpec& page : RibbonPages())
            for (const RibbonPanelSpec& panel : page.panels)
                for (const RibbonButtonSpec& button : panel.buttons) {
                    SCOPED_TRACE(button.label);
                    CRibbonButtonBar* bar = ribbon_->ButtonBarOf(button.command);
                    ASSERT_NE(bar, nullptr);
                    // A small button shows its 16-pixel image; its large one is a blank stand-in.
                    if (button.kind == RibbonButtonKind::Small) {
                        EXPECT_NE(images.Find(button.command, 16), nullptr);
                        continue;
                    }
                    const CommandImage* image = images.Find(button.command, 32);
                    ASSERT_NE(image, nullptr);
                    EXPECT_TRUE(SameImage(bar->ButtonIcon(button.command).ConvertToImage(), ToWxImage(image->normal)));
                }
        // An SVG icon in the theme's colour (one with a filled shape).
        const RgbaImage& start = images.Find(32831, 32)->normal;
        int inTheColour = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const std::uint8_t* p = start.Pixel(x, y);
                if (p[3] == 255 && MakeColorRef(p[0], p[1], p[2]) == svgColour) ++inTheColour;
            }
        EXPECT_GT(inTheColour, 10);
    };
    const int loads = ribbon_->ImageLoads();
    checkButtons(0x606060);
    const wxImage lightToggle = testsupport::RenderToImage(
        ribbon_->CaptureToggle()->GetClientSize(), 0x3366CC, [&](wxDC& dc) { ribbon_->CaptureToggle()->DrawTo(dc); });

    frame_->SetTheme(ThemeId::Dark);
    EXPECT_EQ(ribbon_->ImageLoads(), loads + 1);
    checkButtons(0xC6C6C6);
    const wxImage darkToggle = testsupport::RenderToImage(
        ribbon_->CaptureToggle()->GetClientSize(), 0x3366CC, [&](wxDC& dc) { ribbon_->CaptureToggle()->DrawTo(dc); });
    EXPECT_FALSE(SameImage(lightToggle, darkToggle));
    EXPECT_TRUE(ribbon_->Images().Find(303, 16) != nullptr);

    frame_->SetTheme(ThemeId::Light);
    checkButtons(0x606060);
}

TEST_F(RibbonWithStandIn, AContextMenuOnTheRibbonReachesNoHandlerOfTheFrame) {
    int menus = 0, tabClicks = 0;
    frame_->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { ++menus; });
    frame_->Bind(wxEVT_RIBBONBAR_TAB_RIGHT_UP, [&](wxRibbonBarEvent&) { ++tabClicks; });
    frame_->Bind(wxEVT_RIBBONBAR_TAB_RIGHT_DOWN, [&](wxRibbonBarEvent&) { ++tabClicks; });

    for (wxWindow* source : std::initializer_list<wxWindow*>{ribbon_->Bar(), ribbon_->ButtonBarOf(32810)}) {
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, source->GetId(), source->GetScreenPosition());
        menu.SetEventObject(source);
        source->HandleWindowEvent(menu);
    }
    for (const wxEventType type : {wxEVT_RIBBONBAR_TAB_RIGHT_DOWN, wxEVT_RIBBONBAR_TAB_RIGHT_UP}) {
        wxRibbonBarEvent tab(type, ribbon_->Bar()->GetId(), ribbon_->Bar()->GetPage(0));
        tab.SetEventObject(ribbon_->Bar());
        ribbon_->Bar()->HandleWindowEvent(tab);
    }
    // A right click on the tabs through the display.
    const wxRect bar = ribbon_->Bar()->GetScreenRect();
    sim_.MouseMove(bar.x + 20, bar.y + 8);
    Settle(milliseconds(100));
    sim_.MouseClick(wxMOUSE_BTN_RIGHT);
    Settle();
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(tabClicks, 0);

    // The same event from outside the ribbon does reach the frame.
    wxContextMenuEvent elsewhere(wxEVT_CONTEXT_MENU, kSessionTabsId);
    elsewhere.SetEventObject(frame_->SessionTabs());
    frame_->SessionTabs()->HandleWindowEvent(elsewhere);
    EXPECT_EQ(menus, 1);
}

TEST_F(RibbonWithStandIn, RibbonCommandsWithoutAHandlerAreDisabled) {
    const auto enabled = [&](int command) {
        return ribbon_->ButtonBarOf(command)->IsButtonEnabled(command);
    };
    // The first page's buttons get their states on idle time. A command
    // without an enable rule of its own is enabled while the window handles
    // it: the pane commands and the capture commands have theirs.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return enabled(cmd::ShowAutoResponderList); }));
    EXPECT_TRUE(enabled(cmd::OpenSessions));
    EXPECT_TRUE(ribbon_->CaptureToggle()->IsEnabled());

    ribbon_->Bar()->SetActivePage(1);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return enabled(cmd::ShowTimeline); }));
    EXPECT_TRUE(enabled(cmd::ThemeDark));
    EXPECT_TRUE(enabled(cmd::LayoutRight));
    EXPECT_TRUE(enabled(cmd::ResetLayoutAndTheme));
    // The rules made from the selected session: every family's new rule.
    ribbon_->Bar()->SetActivePage(2);
    ASSERT_EQ(ribbon_->Bar()->GetPage(2)->GetLabel(), "Rules");
    for (int command : {33465, 33401, 33557, 33451, 33432})
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return enabled(command); })) << command;
    // The help page's commands all have handlers now.
    ribbon_->Bar()->SetActivePage(3);
    for (int command : {cmd::FeedbackPage, cmd::FeedbackFormMenu, cmd::SurveyMenu, cmd::CheckForUpdates, cmd::About})
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return enabled(command); })) << command;

    // A ribbon button's click reaches the frame's handler: the dark theme.
    wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, cmd::ThemeDark, ribbon_->ButtonBarOf(cmd::ThemeDark));
    click.SetEventObject(ribbon_->ButtonBarOf(cmd::ThemeDark));
    ribbon_->ButtonBarOf(cmd::ThemeDark)->HandleWindowEvent(click);
    ASSERT_TRUE(testsupport::PumpEventsUntil([] { return GetTheme() == ThemeId::Dark; }));
    EXPECT_EQ(profile_.GetInt("", "Theme", 9), 2);
}

}  // namespace

namespace {

// The export button drops the menu of the exports; the button is enabled
// once a session row is selected (the first one that arrives is), the items
// the window handles are enabled, the others not yet, and a chosen item
// raises its command at the window.
TEST_F(RibbonWithStandIn, TheExportButtonDropsTheExportsOfWhichTheHandledOnesAreEnabled) {
    ASSERT_NE(ribbon_->ButtonBarOf(cmd::ExportMenu), nullptr);
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return ribbon_->ButtonBarOf(cmd::ExportMenu)->IsButtonEnabled(cmd::ExportMenu); }));
    EXPECT_EQ(ribbon_->MakeMenu(cmd::Find), nullptr);

    const std::unique_ptr<wxMenu> menu = ribbon_->MakeMenu(cmd::ExportMenu);
    ASSERT_NE(menu, nullptr);
    const std::span<const RibbonMenuItemSpec> items = RibbonMenuOf(cmd::ExportMenu);
    ASSERT_EQ(menu->GetMenuItemCount(), items.size());
    std::vector<bool> enabled;
    for (size_t i = 0; i < items.size(); ++i) {
        const wxMenuItem* item = menu->FindItemByPosition(i);
        EXPECT_EQ(item->GetItemLabelText(), items[i].label);
        EXPECT_TRUE(item->GetBitmap().IsOk()) << items[i].label;
        enabled.push_back(item->IsEnabled());
    }
    // Spreadsheet, JSON, XML, tab-separated text.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true}));

    ScriptedModalPresenter boxes;
    ScopedModalOverride seam(boxes);
    boxes.Answer(IDCANCEL);
    ribbon_->RaiseMenuItem(cmd::ExportMenu, wxID_NONE);
    ribbon_->RaiseMenuItem(cmd::ExportMenu, menu->FindItemByPosition(3)->GetId());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !boxes.Requests().empty(); }));
    Settle();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].kind, ModalKind::SaveFile);
    EXPECT_EQ(boxes.Requests()[0].fileName, "httpdata.tsv");

    // The button's drop-down goes through the popup-menu seam: a scripted
    // choice of JSON raises its export, a dismissal raises nothing.
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride menuSeam(menus);
    menus.Choose(cmd::ExportJson);
    menus.Dismiss();
    boxes.Answer(IDCANCEL);
    CRibbonButtonBar* bar = ribbon_->ButtonBarOf(cmd::ExportMenu);
    for (int drop = 0; drop < 2; ++drop) {
        wxRibbonButtonBarEvent dropDown(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, cmd::ExportMenu, bar);
        dropDown.SetEventObject(bar);
        bar->ProcessWindowEvent(dropDown);
    }
    ASSERT_EQ(menus.Requests().size(), 2u);
    EXPECT_EQ(menus.Unanswered(), 0u);
    EXPECT_EQ(menus.Requests()[0].owner, bar);
    ASSERT_EQ(menus.Requests()[0].items.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(menus.Requests()[0].items[i].id, items[i].command);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return boxes.Requests().size() == 2; }));
    Settle();
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[1].kind, ModalKind::SaveFile);
    EXPECT_EQ(boxes.Requests()[1].fileName, "httpdata.json");
}

}  // namespace
