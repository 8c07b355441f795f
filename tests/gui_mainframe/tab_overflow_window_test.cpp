// A tab group with more tabs than its strip has room for, in the whole window:
// the tab in front is always drawn, and the strip's list button opens a menu
// of every tab whose items, clicked with the pointer (real input through the
// X server), bring each pane to the front. No window manager runs: the menus
// are clicked where the toolkit lays them out, and a window manager started
// here left the toolkit's process-wide record of its frame sizes to the
// window tests after this one, which run without one.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/uiaction.h>

#include <chrono>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "panes/core/pane_ids.h"
#include "shell/tab_group_layer.h"
#include "support/gui/desktop_session.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

const std::vector<PaneId> kMembers = {PaneId::Highlighting,  PaneId::Filter,       PaneId::Composer,
                                      PaneId::AutoResponder, PaneId::Modifier,     PaneId::TcpRedirector,
                                      PaneId::FilterRule,    PaneId::ModifierRule};

class TabOverflowWindow : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        Start({"--count", "1"});
        ASSERT_FALSE(HasFatalFailure());
        frame_->Raise();
    }
    // The strip that holds the group's tab `page`, and the tab's index there.
    static wxAuiTabCtrl* StripOf(wxAuiNotebook* group, size_t page, int* index = nullptr) {
        wxAuiTabCtrl* strip = nullptr;
        int at = 0;
        if (!group->FindTab(group->GetPage(page), &strip, &at)) return nullptr;
        if (index != nullptr) *index = at;
        return strip;
    }
    // True when the strip draws tab `page` whole: it is one of the tabs the
    // strip shows from its scroll offset, and a point inside it hits it.
    static bool TabDrawn(wxAuiNotebook* group, size_t page) {
        int index = 0;
        wxAuiTabCtrl* strip = StripOf(group, page, &index);
        if (strip == nullptr || !strip->IsShownOnScreen()) return false;
        wxClientDC dc(strip);
        if (!strip->IsTabVisible(index, static_cast<int>(strip->GetTabOffset()), &dc, strip)) return false;
        const wxSize size = strip->GetClientSize();
        for (int x = 0; x < size.x; x += 2) {
            wxWindow* hit = nullptr;
            if (strip->TabHitTest(x, size.y / 2, &hit) && hit == group->GetPage(page)) return true;
        }
        return false;
    }
    // Where the strip's list button is, in screen coordinates; empty when it
    // has none shown.
    static wxRect ListButton(wxAuiTabCtrl* strip) {
        const wxSize size = strip->GetClientSize();
        for (int x = size.x - 1; x >= 0; --x) {
            wxAuiTabContainerButton* button = nullptr;
            if (strip->ButtonHitTest(x, size.y / 2, &button) && button->id == wxAUI_BUTTON_WINDOWLIST &&
                (button->curState & wxAUI_BUTTON_STATE_HIDDEN) == 0)
                return wxRect(strip->ClientToScreen(button->rect.GetPosition()), button->rect.GetSize());
        }
        return {};
    }
    void Settle() { testsupport::PumpEventsUntil([] { return false; }, milliseconds(400)); }

    wxUIActionSimulator sim_;
};

TEST_F(TabOverflowWindow, EightTabsInOneGroupKeepTheFrontTabDrawnAndTheListReachesEach) {
    CTabGroupLayer& layer = *frame_->DockLayer();
    layer.BeginChanges();
    for (PaneId member : kMembers) {
        if (member != kMembers.front()) layer.AttachAsTab(member, kMembers.front());
        layer.Show(member);
    }
    layer.EndChanges();
    layer.RelayoutAndRedraw();
    wxAuiNotebook* group = layer.TabGroupOf(kMembers.front());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetPageCount(), kMembers.size());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return group->IsShownOnScreen(); }, seconds(20)));
    Settle();

    // More tabs than room: some tab is not drawn.
    size_t drawn = 0;
    for (size_t page = 0; page < group->GetPageCount(); ++page) drawn += TabDrawn(group, page) ? 1 : 0;
    ASSERT_LT(drawn, kMembers.size()) << "the strip (" << group->GetSize().x << " px) holds every tab";
    // The pane shown last is in front, and its tab is drawn.
    const int front = group->GetSelection();
    ASSERT_NE(front, wxNOT_FOUND);
    EXPECT_EQ(group->GetPage(static_cast<size_t>(front)), layer.Holder(kMembers.back()));
    EXPECT_TRUE(TabDrawn(group, static_cast<size_t>(front)));

    // Each tab is reached through the list, from the last to the first.
    for (size_t n = kMembers.size(); n-- > 0;) {
        const PaneId wanted = kMembers[n];
        SCOPED_TRACE(ToInt(wanted));
        const size_t page = static_cast<size_t>(group->GetPageIndex(layer.Holder(wanted)));
        const std::string label = group->GetPageText(page).utf8_string();
        wxAuiTabCtrl* strip = StripOf(group, page);
        ASSERT_NE(strip, nullptr);
        const wxRect button = ListButton(strip);
        ASSERT_FALSE(button.IsEmpty()) << "no list button on the strip";

        std::string labels;
        size_t listed = 0;
        testsupport::PopupMenuDriver driver(
            [&](const testsupport::ShownMenu& menu) {
                labels.clear();
                for (const auto& item : menu.items) labels += item.label + "|";
                listed = menu.items.size();
                const testsupport::ShownMenu::Item* item = menu.Find(label);
                if (item == nullptr) return false;
                sim_.MouseMove(item->rect.GetPosition() + wxPoint(item->rect.width / 2, item->rect.height / 2));
                sim_.MouseClick();
                return true;
            },
            seconds(60));
        testsupport::MovePointerTo(sim_, button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
        sim_.MouseClick();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return driver.Done(); }, seconds(90)));
        EXPECT_FALSE(driver.GaveUp()) << "items: " << labels;
        EXPECT_EQ(listed, kMembers.size()) << labels;

        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return group->GetSelection() == static_cast<int>(page); }, seconds(20)))
            << "items: " << labels;
        Settle();
        EXPECT_TRUE(TabDrawn(group, page));
        EXPECT_EQ(layer.State().GroupOf(wanted)->front, wanted);
        wxWindow* content = layer.ContentWindow(wanted);
        EXPECT_TRUE(content != nullptr && content->IsShownOnScreen());
    }
}

}  // namespace
