// The docking layout of the real main window: saved when it closes and
// arranged again by the next window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "link/ipc_client.h"
#include "platform/profile.h"
#include "shell/core/docking_panes.h"
#include "widgets/core/theme.h"
#include "shell/main_frame.h"
#include "shell/tab_group_layer.h"
#include "frame_fixture.h"
#include "support/engine_host.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::ui;
using namespace velmora::session;


namespace {

using P = PaneId;

class SavedLayoutTest : public MainFrameWithTestEngine {
protected:
    CMainFrame* Make() { return CreateShownFrame(false, profile_, client_); }
    static void Close(CMainFrame* frame) { CloseFrame(frame); }
    static bool Displayed(CMainFrame* frame, PaneId id) { return frame->DockLayer()->Holder(id)->IsShownOnScreen(); }
    // The bottom preset of a first start: the two views and the left pane, nothing else.
    static void ExpectOnlyTheBottomPresetsPanes(CMainFrame* frame) {
        for (PaneId id : kAllPaneIds)
            EXPECT_EQ(Displayed(frame, id), id == P::RequestView || id == P::ResponseView || id == P::LeftActionPane)
                << ToInt(id);
        EXPECT_EQ(frame->DockLayer()->AuiPaneOf(P::RequestView).dock_direction, wxAUI_DOCK_BOTTOM);
    }
};

TEST_F(SavedLayoutTest, TheLayoutAtCloseComesBackWithTheNextWindow) {
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    ExpectOnlyTheBottomPresetsPanes(frame);  // no saved layout yet

    // The right preset, then changes of the user's own: a tab brought to the
    // front, one pane auto-hidden, one closed.
    frame->Panes()->ApplyLayoutPreset(1, false);
    CTabGroupLayer& layer = *frame->DockLayer();
    layer.BringToFront(P::Timeline);
    layer.AutoHide(P::Summary);
    layer.Close(P::Converter);
    testsupport::PumpPendingEvents();
    const DockLayout atClose = layer.CaptureLayout();
    Close(frame);
    EXPECT_FALSE(profile_.GetString("DockingPaneLayouts", "NormalLayout").empty());

    frame = Make();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->DockLayer()->CaptureLayout().layer, atClose.layer);
    EXPECT_TRUE(frame->DockLayer()->IsAutoHidden(P::Summary));
    EXPECT_TRUE(frame->DockLayer()->IsClosed(P::Converter));
    EXPECT_TRUE(Displayed(frame, P::Timeline));
    EXPECT_FALSE(Displayed(frame, P::Structure)) << "behind the front tab";
    EXPECT_FALSE(Displayed(frame, P::Summary));
    EXPECT_EQ(frame->DockLayer()->AuiPaneOf(P::RequestView).dock_direction, wxAUI_DOCK_RIGHT);
    Close(frame);
}

// The views' content below their captions: a tab strip and some lines.
void ExpectRoomInTheViews(CMainFrame* frame) {
    frame->SetSize(wxRect(10, 10, 1400, 900));
    testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    for (PaneId id : {P::RequestView, P::ResponseView}) {
        wxWindow* holder = frame->DockLayer()->Holder(id);
        EXPECT_TRUE(holder->IsShownOnScreen()) << ToInt(id);
        EXPECT_GE(holder->GetClientSize().y, 150) << ToInt(id);
    }
}

TEST_F(SavedLayoutTest, TheViewsHaveRoomBelowTheirCaptionsAtFirstStartAndAfterALayoutSavedWithoutIt) {
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    ExpectRoomInTheViews(frame);
    Close(frame);

    // A layout saved with the bottom dock at wxAUI's floor of ten pixels (as
    // a window whose first layout ran before it had its size saved it).
    std::string saved = profile_.GetString("DockingPaneLayouts", "NormalLayout");
    const std::string key = "dock_size(3,0,0)=";
    const size_t at = saved.find(key);
    ASSERT_NE(at, std::string::npos) << saved;
    const size_t end = saved.find('|', at);
    ASSERT_NE(end, std::string::npos);
    saved.replace(at, end - at, key + "10");
    profile_.WriteString("DockingPaneLayouts", "NormalLayout", saved);
    frame = Make();
    ASSERT_NE(frame, nullptr);
    ExpectRoomInTheViews(frame);
    Close(frame);
}

TEST_F(SavedLayoutTest, ADamagedSavedLayoutGivesTheBottomPreset) {
    profile_.WriteString("DockingPaneLayouts", "NormalLayout", "{not a layout");
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    ExpectOnlyTheBottomPresetsPanes(frame);
    Close(frame);
}

}  // namespace
