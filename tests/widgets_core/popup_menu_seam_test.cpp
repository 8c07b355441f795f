#include "widgets/core/popup_menu_seam.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace velmora::ui;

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

class ScopedUnsetUnattended {
public:
    ScopedUnsetUnattended() {
        const char* v = std::getenv("VELMORA_UNATTENDED");
        had_ = v != nullptr;
        if (had_) old_ = v;
        unsetenv("VELMORA_UNATTENDED");
    }
    ~ScopedUnsetUnattended() {
        if (had_) setenv("VELMORA_UNATTENDED", old_.c_str(), 1);
    }

private:
    bool had_ = false;
    std::string old_;
};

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
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], STDERR_FILENO);
        setenv("VELMORA_UNATTENDED", "1", 1);
        CountingMenuPresenter toolkit;
        int code = 0;
        if (!RunPopupMenu(SampleMenu(), toolkit)) code |= 1;
        if (toolkit.calls == 0) code |= 2;
        _exit(code);
    }
    close(pipeFds[1]);
    std::string output;
    char buf[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(output, "menu: Copy | Wrap | Paste (disabled) | Deep\n");
}

}  // namespace
