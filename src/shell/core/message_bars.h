#pragma once
// The message bars above the sessions: the certificate bar, the Java bar, the
// update bar and the rule notice, at most one shown at a time. Their colours by theme, their
// texts (as markup and as the fields the bar draws), their buttons, the close
// box's cross, and which bar shows. The window side is shell/message_bar.h.
#include <optional>
#include <string>
#include <vector>

#include "widgets/core/color.h"
#include "widgets/core/theme.h"
#include "widgets/core/themed_palettes.h"

namespace velmora::ui {

// The bars in the order the set holds them.
enum class MessageBarKind { InstallSsl, JavaSsl, Update, RuleNotice };

// The text of the rule notice (a rule whose regular expression gives up, see
// rules/regex_limit_notice.h); the bar shows the text set last.
void SetRuleNoticeText(std::string text);
const std::string& RuleNoticeText();

// The command ids of the bars' buttons (raised on the main window).
inline constexpr int kMessageBarInstallCertificateId = 33434;
inline constexpr int kMessageBarJavaHelpId = 33433;
inline constexpr int kMessageBarDownloadId = 166;
inline constexpr int kMessageBarCloseId = 61536;

// The bar's height at 96 DPI before it grows with its content.
inline constexpr int kMessageBarMinHeight = 36;

struct MessageBarColours {
    COLORREF background = 0;
    COLORREF border = 0;  // the frame of the message area
    COLORREF text = 0;
    COLORREF primaryNormal = 0;
    COLORREF primaryPressed = 0;
    COLORREF primaryHot = 0;
    COLORREF primaryFrame = 0;
    COLORREF primaryText = 0;
    COLORREF closeNormal = 0;
    COLORREF closeHot = 0;  // also while pressed
};

// The dark column for exactly Dark (2), the other column for every other value.
MessageBarColours MessageBarColoursFor(ThemeId theme);

// The primary button's palette: fill by state, a one-pixel frame, white text.
ThemedButtonPalette MessageBarPrimaryPalette(ThemeId theme);

// The markup's two colours as "#RRGGBB".
struct MessageBarMarkupColours {
    std::string title;
    std::string text;
};
MessageBarMarkupColours MessageBarMarkupColoursFor(ThemeId theme);

// The bar's markup in the theme's colours.
std::string GetMessageBarMarkup(MessageBarKind kind, ThemeId theme);

// What the bar draws in place of its markup: a semi-bold title and a plain
// text, each in its markup colour. The Java bar has only a plain text, in
// the title colour.
struct MessageBarTextBlock {
    std::string text;
    bool semiBold = false;
    int paddingLeft = 0;   // pixels at 96 DPI
    int paddingRight = 0;
    COLORREF colour = 0;
};
struct MessageBarContent {
    int marginLeft = 0;  // around the text blocks, at 96 DPI
    int marginRight = 0;
    std::vector<MessageBarTextBlock> blocks;
};
MessageBarContent GetMessageBarContent(MessageBarKind kind, ThemeId theme);

// The bar as one line, as unattended mode writes it to stderr when the bar
// shows: "bar <certificate|java|update>: " and its texts joined by a blank.
std::string DescribeMessageBar(MessageBarKind kind);

struct MessageBarButton {
    int id = 0;
    std::string caption;
    std::string tooltip;
    bool primary = false;
};
// The buttons in the order the bar adds them: the primary button, then the close box.
std::vector<MessageBarButton> GetMessageBarButtons(MessageBarKind kind);

// The close box's cross in a button of width x height pixels: two lines with
// a 2-pixel pen from (cx - half, cy - half) to (cx + half, cy + half) and
// from (cx - half, cy + half) to (cx + half, cy - half).
struct CloseBoxCross {
    int cx = 0;
    int cy = 0;
    int half = 0;
};
CloseBoxCross CloseBoxCrossFor(int width, int height);
inline constexpr int kCloseBoxPenWidth = 2;

// The bar window the set drives. ShowBar makes the bar's window (false when
// it cannot be made); DestroyBar removes it.
class IMessageBarHost {
public:
    virtual ~IMessageBarHost() = default;
    virtual bool ShowBar(MessageBarKind kind) = 0;
    virtual void DestroyBar(MessageBarKind kind) = 0;
};

// Which bar is the current one. A closed bar keeps its (hidden) window and
// stays current: it still counts as a bar window for the start timer and
// the update notice.
class MessageBarSet {
public:
    explicit MessageBarSet(IMessageBarHost& host) : host_(host) {}

    // Without the certificate: the certificate bar replaces the current bar
    // (false when it cannot be made; the window's creation then fails).
    // With it, nothing is shown.
    bool CreateMessageBars(bool certificateInstalled);
    // A Java process was first seen: the Java bar replaces the current bar.
    bool ShowJavaBar();
    // A newer version is out: the update bar, only while no bar window
    // exists. True when it was shown.
    bool ShowUpdateBar();
    // A rule was named for giving up: its notice replaces the current bar.
    bool ShowRuleNoticeBar();
    // The window went with its parent: nothing is current any more.
    void Forget() { shown_.reset(); }

    std::optional<MessageBarKind> Shown() const { return shown_; }
    bool HasBarWindow() const { return shown_.has_value(); }

private:
    bool Replace(MessageBarKind kind);

    IMessageBarHost& host_;
    std::optional<MessageBarKind> shown_;
};

}  // namespace velmora::ui
