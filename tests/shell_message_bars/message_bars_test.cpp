/*
 * Checks the message bar model without any window: the colours, markup and drawn blocks each theme
 * gives the certificate, Java, update and rule-notice bars, along with their buttons, the primary
 * button palette and the close-box cross. MessageBarSet is driven through a recording host. It
 * keeps at most one bar current and destroys that bar before asking the host to show the next, and
 * the recorded call lists hold that order. SetRuleNoticeText sets text that the rule notice's
 * content, markup and description read later. The last test checks that the row context menu
 * offers each session command once, enabled as its handler says.
 */
#include "grid/core/grid_commands.h"
#include "shell/core/message_bars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panes/core/main_ids.h"
#include "shell/core/row_context_menu.h"

using namespace velmora::ui;

namespace {

// One row of expected colours per theme, with the title and text colours written as the markup
// writes them.
struct ThemeCase {
    ThemeId theme;
    MessageBarColours colours;
    const char* title;
    const char* text;
};

// The third row repeats the Light row value for value, so value 5 is checked to look exactly like
// Light.
const ThemeCase kThemeCases[] = {
    {ThemeId::Light,
     {0xF7F5F3, 0xE3DCD5, 0x33291F, 0xB57A4C, 0x97623A, 0xC0875A, 0x97623A, 0xFFFFFF, 0x897A6B, 0x33291F},
     "#1F2933", "#566473"},
    {ThemeId::Dark,
     {0x312620, 0x40342D, 0xF5EDE6, 0xB57A4C, 0x97623A, 0xC0875A, 0x97623A, 0xFFFFFF, 0xC0B4A9, 0xF5EDE6},
     "#E6EDF5", "#C2CBD6"},
    // A value the profile may hold but no theme has: the other themes' column.
    {static_cast<ThemeId>(5),
     {0xF7F5F3, 0xE3DCD5, 0x33291F, 0xB57A4C, 0x97623A, 0xC0875A, 0x97623A, 0xFFFFFF, 0x897A6B, 0x33291F},
     "#1F2933", "#566473"},
};

TEST(MessageBarModel, ColoursAndMarkupFollowTheTheme) {
    for (const ThemeCase& c : kThemeCases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        const MessageBarColours got = MessageBarColoursFor(c.theme);
        // Each field is compared on its own, so a failure names the colour that differs.
        EXPECT_EQ(got.background, c.colours.background);
        EXPECT_EQ(got.border, c.colours.border);
        EXPECT_EQ(got.text, c.colours.text);
        EXPECT_EQ(got.primaryNormal, c.colours.primaryNormal);
        EXPECT_EQ(got.primaryPressed, c.colours.primaryPressed);
        EXPECT_EQ(got.primaryHot, c.colours.primaryHot);
        EXPECT_EQ(got.primaryFrame, c.colours.primaryFrame);
        EXPECT_EQ(got.primaryText, c.colours.primaryText);
        EXPECT_EQ(got.closeNormal, c.colours.closeNormal);
        EXPECT_EQ(got.closeHot, c.colours.closeHot);

        const std::string title = c.title, text = c.text;
        // Update and InstallSsl open with a semi-bold title block padded 2 on the left, followed
        // by a block in the text colour padded 10 on both sides.
        EXPECT_EQ(GetMessageBarMarkup(MessageBarKind::Update, c.theme),
                  "<StackPanel Orientation='Horizontal' VerticalAlignment='Center' Margin='2,0,16,0'>"
                  "<TextBlock Padding='2,0,0,0' VerticalAlignment='Center' FontWeight='SemiBold' Foreground='" +
                      title +
                      "'>A new version of Velmora is available.</TextBlock>"
                      "<TextBlock Padding='10,0,10,0' VerticalAlignment='Center' Foreground='" +
                      text +
                      "'>Download the latest version to get the newest features and fixes.</TextBlock>"
                      "</StackPanel>");
        // The Java bar has a single block, in the title colour and padded 10 on both sides.
        EXPECT_EQ(GetMessageBarMarkup(MessageBarKind::JavaSsl, c.theme),
                  "<StackPanel Orientation='Horizontal' VerticalAlignment='Center' Margin='2,0,16,0'>"
                  "<TextBlock Padding='10,0,10,0' VerticalAlignment='Center' Foreground='" +
                      title + "'>Intercept SSL Traffic from JAVA applications.</TextBlock></StackPanel>");
        EXPECT_EQ(GetMessageBarMarkup(MessageBarKind::InstallSsl, c.theme),
                  "<StackPanel Orientation='Horizontal' VerticalAlignment='Center' Margin='2,0,16,0'>"
                  "<TextBlock Padding='2,0,0,0' VerticalAlignment='Center' FontWeight='SemiBold' Foreground='" +
                      title +
                      "'>HTTPS inspection is off.</TextBlock>"
                      "<TextBlock Padding='10,0,10,0' VerticalAlignment='Center' Foreground='" +
                      text +
                      "'>Install the local root certificate to see HTTPS traffic.</TextBlock></StackPanel>");
    }
}

// What the bar draws is what its markup says: the same texts, paddings and colours.
TEST(MessageBarModel, ContentMatchesTheMarkup) {
    for (const ThemeCase& c : kThemeCases) {
        for (const MessageBarKind kind : {MessageBarKind::InstallSsl, MessageBarKind::JavaSsl, MessageBarKind::Update}) {
            const MessageBarContent content = GetMessageBarContent(kind, c.theme);
            // Rebuilds each drawn block as a TextBlock element and expects to find it verbatim in
            // the markup, so any change to a text, padding, weight or colour must be made in both.
            const std::string markup = GetMessageBarMarkup(kind, c.theme);
            EXPECT_EQ(content.marginLeft, 2);
            EXPECT_EQ(content.marginRight, 16);
            // JavaSsl draws one block and the other two kinds draw two, matching their markup.
            ASSERT_EQ(content.blocks.size(), kind == MessageBarKind::JavaSsl ? 1u : 2u);
            for (const MessageBarTextBlock& block : content.blocks) {
                // Eight bytes hold '#', six hex digits and the terminator.
                char colour[8];
                // Red, green and blue each as two upper-case hex digits, red first, which is the
                // order the markup uses.
                std::snprintf(colour, sizeof colour, "#%02X%02X%02X", ColorRefRed(block.colour),
                              ColorRefGreen(block.colour), ColorRefBlue(block.colour));
                const std::string padding = "Padding='" + std::to_string(block.paddingLeft) + ",0," +
                                            std::to_string(block.paddingRight) + ",0'";
                // The weight attribute sits between the alignment and the colour, with its own
                // trailing space, as in the markup.
                const std::string weight = block.semiBold ? "FontWeight='SemiBold' " : "";
                EXPECT_NE(markup.find("<TextBlock " + padding + " VerticalAlignment='Center' " + weight +
                                      "Foreground='" + colour + "'>" + block.text + "</TextBlock>"),
                          std::string::npos)
                    << markup;
            }
        }
    }
}

TEST(MessageBarModel, DescriptionIsOneLineWithTheTexts) {
    // A description is "bar", the kind's name, a colon, then the bar's texts joined by one space.
    EXPECT_EQ(DescribeMessageBar(MessageBarKind::JavaSsl), "bar java: Intercept SSL Traffic from JAVA applications.");
    EXPECT_EQ(DescribeMessageBar(MessageBarKind::Update),
              "bar update: A new version of Velmora is available. "
              "Download the latest version to get the newest features and fixes.");
    // rfind from position 0 matches only at the start, so for the certificate bar only the prefix
    // is checked.
    EXPECT_EQ(DescribeMessageBar(MessageBarKind::InstallSsl).rfind("bar certificate: HTTPS inspection is off. ", 0), 0u);
}

TEST(MessageBarModel, ButtonsArePrimaryThenTheCloseBox) {
    struct Case {
        MessageBarKind kind;
        int id;
        const char* caption;
    } cases[] = {
        {MessageBarKind::InstallSsl, 33434, "Install Certificate"},
        {MessageBarKind::JavaSsl, 33433, "Learn More"},
        {MessageBarKind::Update, 166, "Download"},
    };
    for (const Case& c : cases) {
        const std::vector<MessageBarButton> buttons = GetMessageBarButtons(c.kind);
        // Each kind has the primary button first and the close box second.
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].id, c.id);
        EXPECT_EQ(buttons[0].caption, c.caption);
        EXPECT_TRUE(buttons[0].primary);
        // The primary button shows its caption and no tooltip; the close box has no caption, and
        // it carries a tooltip instead.
        EXPECT_EQ(buttons[0].tooltip, "");
        EXPECT_EQ(buttons[1].id, 61536);
        EXPECT_EQ(buttons[1].caption, "");
        EXPECT_FALSE(buttons[1].primary);
        EXPECT_FALSE(buttons[1].tooltip.empty());
    }
}

TEST(MessageBarModel, PrimaryPaletteFillsByState) {
    const ThemedButtonPalette p = MessageBarPrimaryPalette(ThemeId::Dark);
    const ButtonFace normal = ResolveButtonFace(p, {});
    const ButtonFace hot = ResolveButtonFace(p, {.hot = true});
    // Hot and pushed together give the pressed fill, so pushed wins over hot.
    const ButtonFace pressed = ResolveButtonFace(p, {.hot = true, .pushed = true});
    // The fills are the Dark row's primaryNormal, primaryHot and primaryPressed, and the frame is
    // its primaryFrame.
    EXPECT_EQ(normal.fill, 0xB57A4Cu);
    EXPECT_EQ(hot.fill, 0xC0875Au);
    EXPECT_EQ(pressed.fill, 0x97623Au);
    for (const ButtonFace& face : {normal, hot, pressed}) {
        EXPECT_TRUE(face.drawn);
        EXPECT_EQ(face.frame, 0x97623Au);
    }
    // The text colour is the Dark row's primaryText.
    EXPECT_EQ(ThemedButtonTextColor(p, true, std::nullopt), 0xFFFFFFu);
    EXPECT_FALSE(p.showsFocus);
}

// The cross: s = min(w, h, 20), centred square, centre rounded down,
// half length (clamp(s - 6, 8, 10)) / 2.
TEST(MessageBarModel, CloseBoxCrossGeometry) {
    struct Case {
        int width, height;
        int cx, cy, half;
    } cases[] = {
        {20, 20, 9, 9, 5},    // s 20: a = 14 -> 10
        {24, 30, 11, 14, 5},  // s 20 in a larger button, offsets 2 and 5
        {16, 16, 7, 7, 5},    // s 16: a = 10, the upper limit exactly
        {15, 15, 7, 7, 4},    // s 15: a = 9
        {14, 22, 6, 10, 4},   // s 14: a = 8, the lower limit exactly
        {10, 10, 4, 4, 4},    // s 10: a = 4 -> 8
        {21, 13, 10, 6, 4},   // s 13: a = 7 -> 8; offset 4 rounded down from 4
        {23, 23, 10, 10, 5},  // odd offset: (23 - 20) / 2 = 1
    };
    for (const Case& c : cases) {
        // For 24 x 30: s = 20, the offsets are (24 - 20) / 2 = 2 and (30 - 20) / 2 = 5, and the
        // centre is 9 into the square, so cx = 11 and cy = 14; s - 6 = 14 is cut to 10, so half =
        // 5.
        const CloseBoxCross cross = CloseBoxCrossFor(c.width, c.height);
        EXPECT_EQ(cross.cx, c.cx) << c.width << "x" << c.height;
        EXPECT_EQ(cross.cy, c.cy) << c.width << "x" << c.height;
        EXPECT_EQ(cross.half, c.half) << c.width << "x" << c.height;
    }
}

// Stands for the frame's bar window: records what it was asked to do.
class RecordingHost : public IMessageBarHost {
public:
    // Logs the request, then reports failure when failing is set, which lets a test make any bar
    // fail to appear.
    bool ShowBar(MessageBarKind kind) override {
        calls.push_back("show " + Name(kind));
        return !failing;
    }
    void DestroyBar(MessageBarKind kind) override { calls.push_back("destroy " + Name(kind)); }
    static std::string Name(MessageBarKind kind) {
        switch (kind) {
            case MessageBarKind::InstallSsl: return "certificate";
            case MessageBarKind::JavaSsl: return "java";
            case MessageBarKind::Update: return "update";
            case MessageBarKind::RuleNotice: return "rule";
        }
        return "?";
    }
    std::vector<std::string> calls;
    bool failing = false;
};

TEST(MessageBarSetRules, WhichBarShows) {
    RecordingHost host;
    MessageBarSet set(host);
    // With the certificate nothing is shown, and the update bar may come.
    EXPECT_TRUE(set.CreateMessageBars(true));
    EXPECT_FALSE(set.HasBarWindow());
    // With no bar window the update bar shows at once.
    EXPECT_TRUE(set.ShowUpdateBar());
    EXPECT_EQ(set.Shown(), MessageBarKind::Update);
    // The certificate bar replaces whatever is current.
    EXPECT_TRUE(set.CreateMessageBars(false));
    EXPECT_EQ(set.Shown(), MessageBarKind::InstallSsl);
    // The update bar waits while a bar window exists.
    EXPECT_FALSE(set.ShowUpdateBar());
    EXPECT_EQ(set.Shown(), MessageBarKind::InstallSsl);
    // The Java bar replaces the certificate bar.
    EXPECT_TRUE(set.ShowJavaBar());
    EXPECT_EQ(set.Shown(), MessageBarKind::JavaSsl);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show update", "destroy update", "show certificate",
                                                    "destroy certificate", "show java"}));
}

// The rule notice: the text set last, drawn as it stands, its markup
// characters kept as text in the markup, and only the close box.
TEST(MessageBarModel, TheRuleNoticeShowsTheTextSetLast) {
    const std::string text = "The highlighting rule \"a<b & 'c'\" has a regular expression that takes too long";
    // The text is held outside any one bar, so the content, markup and description below all read
    // the text set here, and it stays set for later tests.
    SetRuleNoticeText(text);
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        const MessageBarContent content = GetMessageBarContent(MessageBarKind::RuleNotice, theme);
        ASSERT_EQ(content.blocks.size(), 1u);
        EXPECT_EQ(content.blocks[0].text, text);
        const std::string markup = GetMessageBarMarkup(MessageBarKind::RuleNotice, theme);
        // In the markup <, & and ' come out as entities, while the drawn content keeps the text as
        // given.
        EXPECT_NE(markup.find("a&lt;b &amp; &apos;c&apos;"), std::string::npos) << markup;
        EXPECT_EQ(markup.find("a<b"), std::string::npos) << markup;
    }
    EXPECT_EQ(DescribeMessageBar(MessageBarKind::RuleNotice), "bar rule: " + text);
    const std::vector<MessageBarButton> buttons = GetMessageBarButtons(MessageBarKind::RuleNotice);
    ASSERT_EQ(buttons.size(), 1u);
    // The rule notice has no primary button, only the close box.
    EXPECT_EQ(buttons[0].id, kMessageBarCloseId);

    RecordingHost host;
    MessageBarSet set(host);
    ASSERT_TRUE(set.CreateMessageBars(false));
    EXPECT_TRUE(set.ShowRuleNoticeBar());
    EXPECT_EQ(set.Shown(), MessageBarKind::RuleNotice);
    // The rule notice counts as a bar window, so the update bar still waits.
    EXPECT_FALSE(set.ShowUpdateBar());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show certificate", "destroy certificate", "show rule"}));
}

TEST(MessageBarSetRules, ABarThatCannotBeMadeLeavesNoneCurrent) {
    RecordingHost host;
    MessageBarSet set(host);
    ASSERT_TRUE(set.ShowUpdateBar());
    // From here every ShowBar fails.
    host.failing = true;
    // The update bar is destroyed before the certificate bar fails, so nothing is current
    // afterwards.
    EXPECT_FALSE(set.CreateMessageBars(false));
    EXPECT_FALSE(set.HasBarWindow());
    // With nothing current, the Java bar fails without a destroy call.
    EXPECT_FALSE(set.ShowJavaBar());
    EXPECT_FALSE(set.HasBarWindow());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show update", "destroy update", "show certificate", "show java"}));
}

// Flattens the commands depth-first in menu order, skipping separators and descending into
// sub-menus.
std::vector<const PopupMenuItem*> Commands(const std::vector<PopupMenuItem>& items) {
    std::vector<const PopupMenuItem*> out;
    for (const PopupMenuItem& item : items) {
        if (item.kind == PopupMenuItem::Kind::Command) out.push_back(&item);
        if (item.kind == PopupMenuItem::Kind::SubMenu)
            for (const PopupMenuItem* child : Commands(item.children)) out.push_back(child);
    }
    return out;
}

TEST(RowContextMenu, OffersEverySessionCommandOnceEnabledByItsHandler) {
    const std::vector<int> sessionCommands = {
        cmd::SendToComposer, cmd::CopyUrls,         cmd::CopyContentTypes, cmd::CopyDomains,
        cmd::CopyIpAddresses, cmd::CopyRows,        cmd::CopyHeads,        cmd::CopyRequestBody,
        cmd::CopyResponseBody, cmd::CopyCell,       cmd::SaveRequestBody,  cmd::SaveResponseBody,
        cmd::ToggleBookmark, cmd::NextBookmark,     cmd::ClearBookmarks,   cmd::Find,
        cmd::FindNext,       cmd::SelectAll,        cmd::ClearSessions,    cmd::ExportSpreadsheet,
        cmd::ExportXml,      cmd::ExportJson,       cmd::ExportTsv,        cmd::ExportBodies,
        cmd::ExportFolderTree, cmd::CompareHeads,  cmd::CompareTransactions};
    // The handler decides enabled for each id; here only CopyCell and ExportXml say yes.
    const auto items = BuildRowContextMenu([](int id) { return id == cmd::CopyCell || id == cmd::ExportXml; });
    const auto commands = Commands(items);
    // The sizes match and every distinct id is found, so each session command appears exactly once
    // and no other command appears.
    ASSERT_EQ(commands.size(), sessionCommands.size());
    for (int id : sessionCommands) {
        const PopupMenuItem* item = FindPopupMenuItem(items, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_FALSE(item->caption.empty()) << id;
        // Each item's enabled flag is exactly what the handler returned for its id.
        EXPECT_EQ(item->enabled, id == cmd::CopyCell || id == cmd::ExportXml) << id;
    }
}

}  // namespace
