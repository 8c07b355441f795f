/*
 * Supplies everything the message bars show, and tracks which bar is current. Each bar kind has a
 * theme's colours, texts and buttons, plus the geometry of the close box's cross.
 * GetMessageBarMarkup and GetMessageBarContent describe the same layout twice: once as markup with
 * "#RRGGBB" colours, once as text blocks with COLORREF colours and margin constants that repeat
 * the numbers written in the markup. The rule notice's text sits in one static string, which both
 * forms read on every call, so a bar built later shows the text set last. MessageBarSet keeps at
 * most one bar current by destroying the old one through its host before showing the next.
 */
#include "shell/core/message_bars.h"

#include <algorithm>
#include <cstdio>

namespace velmora::ui {

namespace {

// These texts are shared by the markup, the drawn content and the unattended one-line description,
// so a change shows in all three.
constexpr char kCertificateTitle[] = "HTTPS inspection is off.";
constexpr char kCertificateText[] = "Install the local root certificate to see HTTPS traffic.";
constexpr char kCertificateCaption[] = "Install Certificate";
constexpr char kJavaText[] = "Intercept SSL Traffic from JAVA applications.";
constexpr char kUpdateTitle[] = "A new version of Velmora is available.";
constexpr char kUpdateText[] = "Download the latest version to get the newest features and fixes.";
constexpr char kCloseTooltip[] = "Hide this notification";

// A function-local static; it holds an empty string until SetRuleNoticeText is first called.
std::string& RuleNoticeStore() {
    static std::string text;
    return text;
}

// The notice names a rule the user typed: markup characters stay text.
std::string EscapeMarkup(const std::string& text) {
    // Each of & < > and ' becomes its entity, so "a<b" turns into "a&lt;b"; every other character,
    // the double quote included, passes unchanged.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// These must match the literals in the markup strings ('2,0,16,0', '2,0,0,0' and '10,0,10,0');
// change both together.
constexpr int kMarginLeft = 2;
constexpr int kMarginRight = 16;
constexpr int kTitlePaddingLeft = 2;
constexpr int kTextPadding = 10;

// Both markups name their colours with %s.
std::string TwoBlockMarkup(const std::string& title, const std::string& text,
                           const MessageBarMarkupColours& colours) {
    // Title and text are inserted without escaping; the only callers pass the constant texts
    // above.
    return "<StackPanel Orientation='Horizontal' VerticalAlignment='Center' Margin='2,0,16,0'>"
           "<TextBlock Padding='2,0,0,0' VerticalAlignment='Center' FontWeight='SemiBold' Foreground='" +
           colours.title + "'>" + title +
           "</TextBlock><TextBlock Padding='10,0,10,0' VerticalAlignment='Center' Foreground='" + colours.text +
           "'>" + text + "</TextBlock></StackPanel>";
}

// The markup's colours as COLORREF values.
struct MarkupColourValues {
    COLORREF title;
    COLORREF text;
};
// Dark gets the light pair of colours, and every other theme gets the dark pair.
MarkupColourValues MarkupColourValuesFor(ThemeId theme) {
    if (theme == ThemeId::Dark) return {MakeColorRef(0xE6, 0xED, 0xF5), MakeColorRef(0xC2, 0xCB, 0xD6)};
    return {MakeColorRef(0x1F, 0x29, 0x33), MakeColorRef(0x56, 0x64, 0x73)};
}

// Eight characters hold '#', six hex digits and the terminator: red 0x1F, green 0x29 and blue 0x33
// give "#1F2933".
std::string HexColour(COLORREF colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", ColorRefRed(colour), ColorRefGreen(colour),
                  ColorRefBlue(colour));
    return text;
}

// Floor division for the cross's offsets (the sizes are never negative in
// practice; an empty button must not round towards zero the other way).
int HalfDown(int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

}  // namespace

void SetRuleNoticeText(std::string text) { RuleNoticeStore() = std::move(text); }

const std::string& RuleNoticeText() { return RuleNoticeStore(); }

// The primary button's colours and its white text are the same in both themes; only the
// background, the border, the text and the close box change.
MessageBarColours MessageBarColoursFor(ThemeId theme) {
    MessageBarColours c;
    const bool dark = theme == ThemeId::Dark;
    c.background = dark ? 0x312620 : 0xF7F5F3;
    c.border = dark ? 0x40342D : 0xE3DCD5;
    c.text = dark ? 0xF5EDE6 : 0x33291F;
    c.primaryNormal = 0xB57A4C;
    c.primaryPressed = 0x97623A;
    c.primaryHot = 0xC0875A;
    c.primaryFrame = 0x97623A;
    c.primaryText = 0xFFFFFF;
    c.closeNormal = dark ? 0xC0B4A9 : 0x897A6B;
    c.closeHot = dark ? 0xF5EDE6 : 0x33291F;
    return c;
}

ThemedButtonPalette MessageBarPrimaryPalette(ThemeId theme) {
    const MessageBarColours c = MessageBarColoursFor(theme);
    ThemedButtonPalette p;
    p.drawsIdle = true;
    p.showsFocus = false;
    // The disabled fill and text equal the normal ones, and all five border states share the one
    // frame colour, so only the hot and pushed fills differ.
    p.back = p.backDisabled = c.primaryNormal;
    p.backHot = c.primaryHot;
    p.backPushed = c.primaryPressed;
    p.border = p.borderHot = p.borderPushed = p.borderDefault = p.borderDisabled = c.primaryFrame;
    p.text = p.textDisabled = c.primaryText;
    return p;
}

MessageBarMarkupColours MessageBarMarkupColoursFor(ThemeId theme) {
    const MarkupColourValues values = MarkupColourValuesFor(theme);
    return {HexColour(values.title), HexColour(values.text)};
}

std::string GetMessageBarMarkup(MessageBarKind kind, ThemeId theme) {
    const MessageBarMarkupColours colours = MessageBarMarkupColoursFor(theme);
    switch (kind) {
        // The Java bar and the rule notice have a single block in the title colour. Only the
        // notice escapes its text, because that text comes from a rule the user typed.
        case MessageBarKind::InstallSsl: return TwoBlockMarkup(kCertificateTitle, kCertificateText, colours);
        case MessageBarKind::JavaSsl:
            return "<StackPanel Orientation='Horizontal' VerticalAlignment='Center' Margin='2,0,16,0'>"
                   "<TextBlock Padding='10,0,10,0' VerticalAlignment='Center' Foreground='" +
                   colours.title + "'>" + kJavaText + "</TextBlock></StackPanel>";
        case MessageBarKind::Update: return TwoBlockMarkup(kUpdateTitle, kUpdateText, colours);
        case MessageBarKind::RuleNotice:
            return "<StackPanel Orientation='Horizontal' VerticalAlignment='Center' Margin='2,0,16,0'>"
                   "<TextBlock Padding='10,0,10,0' VerticalAlignment='Center' Foreground='" +
                   colours.title + "'>" + EscapeMarkup(RuleNoticeText()) + "</TextBlock></StackPanel>";
    }
    // Reached only for a value outside the four kinds.
    return {};
}

MessageBarContent GetMessageBarContent(MessageBarKind kind, ThemeId theme) {
    const MarkupColourValues colours = MarkupColourValuesFor(theme);
    const COLORREF title = colours.title;
    const COLORREF text = colours.text;
    MessageBarContent content;
    content.marginLeft = kMarginLeft;
    content.marginRight = kMarginRight;
    const auto twoBlocks = [&](const char* titleText, const char* plainText) {
        // Each block is {text, semiBold, paddingLeft, paddingRight, colour}. The title has 2
        // pixels on the left and none on the right; the text has 10 on each side, as in the
        // markup.
        content.blocks = {{titleText, true, kTitlePaddingLeft, 0, title},
                          {plainText, false, kTextPadding, kTextPadding, text}};
    };
    switch (kind) {
        case MessageBarKind::InstallSsl: twoBlocks(kCertificateTitle, kCertificateText); break;
        case MessageBarKind::JavaSsl: content.blocks = {{kJavaText, false, kTextPadding, kTextPadding, title}}; break;
        case MessageBarKind::Update: twoBlocks(kUpdateTitle, kUpdateText); break;
        case MessageBarKind::RuleNotice:
            content.blocks = {{RuleNoticeText(), false, kTextPadding, kTextPadding, title}};
            break;
    }
    return content;
}

std::string DescribeMessageBar(MessageBarKind kind) {
    std::string line = "bar ";
    switch (kind) {
        case MessageBarKind::InstallSsl: line += "certificate"; break;
        case MessageBarKind::JavaSsl: line += "java"; break;
        case MessageBarKind::Update: line += "update"; break;
        case MessageBarKind::RuleNotice: line += "rule"; break;
    }
    line += ":";
    // The theme does not matter here, because only the texts reach the line. For the rule notice
    // this is the current text, unescaped.
    for (const MessageBarTextBlock& block : GetMessageBarContent(kind, ThemeId::Light).blocks) line += " " + block.text;
    return line;
}

std::vector<MessageBarButton> GetMessageBarButtons(MessageBarKind kind) {
    // The close box has no caption, only a tooltip, and it comes last in every list.
    const MessageBarButton close{kMessageBarCloseId, "", kCloseTooltip, false};
    switch (kind) {
        case MessageBarKind::InstallSsl:
            return {{kMessageBarInstallCertificateId, kCertificateCaption, "", true}, close};
        case MessageBarKind::JavaSsl: return {{kMessageBarJavaHelpId, "Learn More", "", true}, close};
        case MessageBarKind::Update: return {{kMessageBarDownloadId, "Download", "", true}, close};
        case MessageBarKind::RuleNotice: return {close};
    }
    return {close};
}

CloseBoxCross CloseBoxCrossFor(int width, int height) {
    // The cross is sized from a square of at most 20 pixels centred in the button. For a 24x20
    // button: s = 20, left = 2, top = 0, a = clamp(14, 8, 10) = 10, giving cx = HalfDown(23) = 11,
    // cy = HalfDown(19) = 9 and half = 5.
    const int s = std::min({width, height, 20});
    const int left = HalfDown(width - s);
    const int top = HalfDown(height - s);
    const int right = left + s;
    const int bottom = top + s;
    const int a = std::clamp(s - 6, 8, 10);
    return {HalfDown(left + right - 1), HalfDown(top + bottom - 1), a / 2};
}

bool MessageBarSet::Replace(MessageBarKind kind) {
    // The old bar is destroyed and forgotten before the new one is asked for, so when ShowBar
    // fails no bar is current and the old one is gone too.
    if (shown_) host_.DestroyBar(*shown_);
    shown_.reset();
    if (!host_.ShowBar(kind)) return false;
    shown_ = kind;
    return true;
}

bool MessageBarSet::CreateMessageBars(bool certificateInstalled) {
    // With the certificate installed this succeeds without touching the current bar.
    if (certificateInstalled) return true;
    return Replace(MessageBarKind::InstallSsl);
}

bool MessageBarSet::ShowJavaBar() { return Replace(MessageBarKind::JavaSsl); }

bool MessageBarSet::ShowRuleNoticeBar() { return Replace(MessageBarKind::RuleNotice); }

bool MessageBarSet::ShowUpdateBar() {
    // Any current bar blocks the update bar, even one that was closed but still has its hidden
    // window.
    if (shown_) return false;
    return Replace(MessageBarKind::Update);
}

}  // namespace velmora::ui
