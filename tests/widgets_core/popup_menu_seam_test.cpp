#include "widgets/core/popup_menu_seam.h"

#include <gtest/gtest.h>

#include <string>

#include "unattended_env.h"

using namespace velmora::ui;
using testsupport::ScopedUnsetUnattended;

namespace {

// Stands for the toolkit: counts what reaches it and chooses `answer`.
class CountingMenuPresenter : public PopupMenuPresenter {
public:
    std::optional<int> Present(const PopupMenuRequest&) override {
        ++calls;
        return answer;
    }
    int calls = 0;
    std::optional<int> answer = 10;
};

PopupMenuRequest SampleMenu() {
    PopupMenuRequest r;
    PopupMenuItem checked = PopupMenuItem::Command(11, "Wrap", "Ctrl+W");
    checked.checkable = true;
    checked.checked = true;
    PopupMenuItem disabled = PopupMenuItem::Command(12, "Paste");
    disabled.enabled = false;
    r.items = {PopupMenuItem::Command(10, "Copy", "Ctrl+C"), PopupMenuItem::Separator(), checked,
               PopupMenuItem::SubMenu("More", {disabled, PopupMenuItem::Command(13, "Deep")})};
    r.x = 40;
    r.y = 7;
    return r;
}

TEST(PopupMenuSeam, ScriptedChoicesReturnInOrderAndRequestsKeepTheirItems) {
    ScopedUnsetUnattended clean;
    CountingMenuPresenter toolkit;
    ScriptedPopupMenuPresenter script;
    script.Choose(13);  // inside the sub-menu
    script.Dismiss();
    script.Choose(12);  // disabled: the menu cannot give it
    script.Choose(99);  // not in the menu
    {
        ScopedPopupMenuOverride scope(script);
        EXPECT_EQ(RunPopupMenu(SampleMenu(), toolkit), 13);
        EXPECT_EQ(RunPopupMenu(SampleMenu(), toolkit), std::nullopt);
        EXPECT_EQ(RunPopupMenu(SampleMenu(), toolkit), std::nullopt);
        EXPECT_EQ(RunPopupMenu(SampleMenu(), toolkit), std::nullopt);
        // The script is used up: nothing is chosen and the request is counted.
        EXPECT_EQ(RunPopupMenu(SampleMenu(), toolkit), std::nullopt);
    }
    EXPECT_EQ(toolkit.calls, 0);
    EXPECT_EQ(script.Unanswered(), 1u);
    ASSERT_EQ(script.Requests().size(), 5u);
    const PopupMenuRequest& kept = script.Requests()[0];
    EXPECT_EQ(kept.x, 40);
    EXPECT_EQ(kept.y, 7);
    ASSERT_EQ(kept.items.size(), 4u);
    EXPECT_EQ(kept.items[0].caption, "Copy");
    EXPECT_EQ(kept.items[0].shortcut, "Ctrl+C");
    EXPECT_EQ(kept.items[1].kind, PopupMenuItem::Kind::Separator);
    EXPECT_TRUE(kept.items[2].checkable && kept.items[2].checked);
    ASSERT_EQ(kept.items[3].kind, PopupMenuItem::Kind::SubMenu);
    ASSERT_EQ(kept.items[3].children.size(), 2u);
    EXPECT_FALSE(kept.items[3].children[0].enabled);

    // With the override gone the toolkit answers again.
    EXPECT_EQ(RunPopupMenu(SampleMenu(), toolkit), 10);
    EXPECT_EQ(toolkit.calls, 1);
}

TEST(PopupMenuSeam, FindsCommandsThroughSubMenusOnly) {
    const PopupMenuRequest menu = SampleMenu();
    ASSERT_NE(FindPopupMenuItem(menu.items, 13), nullptr);
    EXPECT_EQ(FindPopupMenuItem(menu.items, 13)->caption, "Deep");
    // A separator and a sub-menu carry id 0 but are no commands.
    EXPECT_EQ(FindPopupMenuItem(menu.items, 0), nullptr);
    EXPECT_EQ(FindPopupMenuItem(menu.items, 14), nullptr);
}

TEST(PopupMenuSeam, DescriptionListsTheCommandsOnOneLine) {
    PopupMenuRequest menu = SampleMenu();
    menu.items[0].caption = "Co\npy";
    EXPECT_EQ(DescribePopupMenuRequest(menu), "menu: Co py | Wrap | Paste (disabled) | Deep");
    EXPECT_EQ(DescribePopupMenuRequest(PopupMenuRequest{}), "menu: ");
}

// A child process in unattended mode: every menu is one line on stderr and
// nothing is chosen; the toolkit is never asked.
TEST(PopupMenuSeam, UnattendedChildPrintsTheMenuAndChoosesNothing) {
    const auto child = testsupport::RunUnattendedChild([] {
        CountingMenuPresenter toolkit;
        int code = 0;
        if (!RunPopupMenu(SampleMenu(), toolkit)) code |= 1;
        if (toolkit.calls == 0) code |= 2;
        return code;
    });
    EXPECT_EQ(child.exitCode, 3);
    EXPECT_EQ(child.errors, "menu: Copy | Wrap | Paste (disabled) | Deep\n");
}

}  // namespace
