/*
 * Holds the logic of a two-step first-run dialog: its page texts, button rectangles and palettes,
 * key mapping, step flow, and a paint plan of rectangles and texts. FirstRunPageFor feeds both
 * LayOutFirstRunButtons and PlanFirstRunPage. PlanFirstRunPage takes a measuring callback, so word
 * wrapping comes from the caller's measurer while the placement is decided here. FirstRunFlow is
 * the only part with state, the current step and the error text. It calls its actions only on a
 * primary command past the welcome step.
 */
#include "shell/core/first_run.h"

#include <algorithm>

namespace velmora::ui {

namespace {

// The list, its icon tiles and its texts.
constexpr int kListTop = 246;
constexpr int kMargin = 64;
constexpr int kIndentedText = 152;
constexpr int kRightMargin = 88;
constexpr int kTileSize = 64;
constexpr int kTileIconInset = 13;
constexpr int kBulletSize = 5;
constexpr int kBulletTextIndent = 18;
constexpr int kTextRoom = 200;  // the height a list text may take

// The buttons.
constexpr int kButtonHeight = 40;
constexpr int kButtonBottomGap = 56;
constexpr int kSideButtonWidth = 120;
// Back's left edge lies this far left of the primary button's; with Back 120 wide, 12 pixels
// separate the two.
constexpr int kBackGap = 132;
constexpr int kCloseSize = 28;

}  // namespace

const char* const kFirstRunBackCaption = "Back";
const char* const kFirstRunCloseCaption = "X";
const char* const kFirstRunLaterCaption = "Set Up Later";
const char* const kFirstRunInstallFailedText =
    "The certificate was not installed: the installation was cancelled or failed. Please try again.";
const char* const kFirstRunPadlockName = "FIRST_RUN_SVG_PADLOCK";

FirstRunEntry ClassifyFirstRunEntry(std::string_view entry) {
    // substr clips to the entry's length, so entries shorter than three characters fall through to
    // bullets.
    const std::string_view prefix = entry.substr(0, 3);
    if (prefix == "[h]") {
        const std::string_view rest = entry.substr(3);
        // A heading that starts with "----" becomes a rule and its text is dropped: "[h]----"
        // yields Rule.
        if (rest.starts_with("----")) return {FirstRunEntryKind::Rule, {}};
        return {FirstRunEntryKind::Heading, std::string(rest)};
    }
    if (prefix == "[p]") return {FirstRunEntryKind::Paragraph, std::string(entry.substr(3))};
    // Any other entry, with whatever prefix it has, is a bullet whose text is the whole entry.
    return {FirstRunEntryKind::Bullet, std::string(entry)};
}

FirstRunPage FirstRunPageFor(int step) {
    FirstRunPage page;
    // Every step other than the certificate step gets the welcome page.
    if (step == kFirstRunCertificateStep) {
        page.stepLabel = "STEP 2 OF 2";
        page.title = "Enable HTTPS inspection";
        page.intro = "To inspect HTTPS traffic, a local root certificate must be installed on this computer.";
        page.entries = {
            "Decrypted HTTPS requests and responses",
            "Their headers, bodies and timing",
            "Streams with their headers, bodies and durations",
        };
        page.note = "The certificate is stored locally and is only used to debug HTTPS traffic on this "
                    "computer. Your data stays private.";
        page.primaryCaption = "Install Certificate and Continue";
        page.backShown = true;
        page.laterShown = true;
        page.primaryWidth = 286;
        return page;
    }
    page.stepLabel = "STEP 1 OF 2";
    page.title = "Debug the HTTP traffic of any application, with no proxy to set up";
    page.intro = "Requests from browsers, desktop applications, AI agents, command-line tools, local services "
                 "and Android emulators are captured without configuring a proxy or installing a browser "
                 "extension.";
    page.entries = {
        "[h]Global traffic capture",
        "Traffic of applications that do not support proxy settings",
        "Outgoing API calls and inbound requests to local services",
        "[h]Troubleshoot faster",
        "Filter by status code, latency, host, method or URL",
        "View headers, cookies, bodies, timings, redirects and errors",
        "Modify and replay requests to test tokens, payloads and authentication flows",
        "[p]HTTP, HTTPS, HTTP/2, WebSocket, Server-Sent Events and gRPC are supported.",
    };
    page.primaryCaption = "Continue";
    page.primaryWidth = 190;
    return page;
}

FirstRunButtonLayout LayOutFirstRunButtons(int clientWidth, int clientHeight, int step) {
    const FirstRunPage page = FirstRunPageFor(step);
    FirstRunButtonLayout layout;
    const int top = clientHeight - kButtonBottomGap;
    // The primary button is right-aligned 40 in from the edge. With a client 900 wide it starts at
    // x 670 on the welcome page (width 190) and at 574 on the certificate page (width 286), which
    // puts Back at 442.
    layout.primary = {clientWidth - page.primaryWidth - 40, top, page.primaryWidth, kButtonHeight};
    if (page.backShown) layout.back = {layout.primary.x - kBackGap, top, kSideButtonWidth, kButtonHeight};
    // Later sits at the left margin, on the same row as the primary button.
    if (page.laterShown) layout.later = {40, top, kSideButtonWidth, kButtonHeight};
    // Close is a 28-pixel square whose right edge lies 24 from the client's right edge.
    layout.close = {clientWidth - 52, 20, kCloseSize, kCloseSize};
    return layout;
}

ThemedButtonPalette FirstRunButtonPalette(int id) {
    struct Colors {
        COLORREF fill, fillPushed, frame, text, textPushed;
        int corner;
    };
    Colors c{};
    switch (id) {
    case kFirstRunPrimaryId: c = {0xD6BC52, 0xB89E3E, 0, 0x160F0A, 0x160F0A, 8}; break;
    case kFirstRunBackId: c = {0x1D1611, 0x1D1611, 0x605246, 0xC4B7AA, 0xF8F4EF, 8}; break;
    case kFirstRunCloseId: c = {0x1E1712, 0x2E241C, 0x605246, 0x9C8D7F, 0xF8F4EF, 5}; break;
    default: c = {0x1D1611, 0x1D1611, 0x1D1611, 0x9C8D7F, 0xC4B7AA, 8}; break;
    }
    // Only the primary button draws its border in its own fill colors, so it shows no separate
    // frame; the others keep their frame color in every state, pushed included.
    const bool frameIsFill = id == kFirstRunPrimaryId;
    ThemedButtonPalette palette;
    palette.showsFocus = false;
    // Hot and disabled states reuse the normal fill, so only pushing changes the background.
    palette.back = palette.backHot = palette.backDisabled = c.fill;
    palette.backPushed = c.fillPushed;
    palette.border = palette.borderHot = palette.borderDefault = palette.borderDisabled = frameIsFill ? c.fill : c.frame;
    palette.borderPushed = frameIsFill ? c.fillPushed : c.frame;
    palette.text = palette.textDisabled = c.text;
    palette.textPushed = c.textPushed;
    palette.cornerRadius = c.corner;
    return palette;
}

COLORREF FirstRunButtonBackground(int id) {
    // Close is placed near the top (y 20) and the other buttons near the bottom, hence the two
    // background colors.
    return id == kFirstRunCloseId ? first_run_color::kHeader : first_run_color::kFooter;
}

bool IsFirstRunButtonBold(int id) { return id == kFirstRunPrimaryId || id == kFirstRunBackId; }

FirstRunKeyEffect FirstRunKeyEffectFor(FirstRunKey key, bool ctrl, bool alt, bool shift) {
    switch (key) {
    case FirstRunKey::Escape: return FirstRunKeyEffect::Cancel;
    // Enter with Ctrl, Alt or Shift gives Nothing rather than Default; only plain Enter triggers
    // the primary command.
    case FirstRunKey::Enter: return ctrl || alt || shift ? FirstRunKeyEffect::Nothing : FirstRunKeyEffect::Primary;
    case FirstRunKey::Other: break;
    }
    return FirstRunKeyEffect::Default;
}

FirstRunEnd FirstRunFlow::Run(FirstRunCommand command) {
    switch (command) {
    case FirstRunCommand::Primary:
        // A primary or back command clears any earlier install error before it acts.
        errorText_.clear();
        if (step_ == kFirstRunWelcomeStep) {
            step_ = kFirstRunCertificateStep;
            // On the welcome step the primary command only advances; nothing is installed there.
            return FirstRunEnd::Open;
        }
        // Capture is switched on before the install is tried, whatever the install's outcome; a
        // missing install action counts as a failure and sets the error text.
        if (actions_.captureOn) actions_.captureOn();
        if (actions_.install && actions_.install()) return FirstRunEnd::Ok;
        errorText_ = kFirstRunInstallFailedText;
        return FirstRunEnd::Open;
    case FirstRunCommand::Back:
        errorText_.clear();
        if (step_ == kFirstRunCertificateStep) step_ = kFirstRunWelcomeStep;
        return FirstRunEnd::Open;
    // Later ends with Ok, the same as a successful install, without installing; Close ends with
    // Cancel.
    case FirstRunCommand::Later: return FirstRunEnd::Ok;
    case FirstRunCommand::Close: return FirstRunEnd::Cancel;
    }
    return FirstRunEnd::Open;
}

COLORREF FirstRunStepBarColor(int index, int step) {
    if (index < step) return 0x6D6146;
    if (index == step) return 0x988856;
    return 0x473B31;
}

// Bars are 24 wide at a 32 pitch, starting 138 in from the right edge: with width 900, bar 0 spans
// 762 to 786 and bar 1 spans 794 to 818.
ViewRect FirstRunStepBarRect(int index, int clientWidth) { return {clientWidth - 138 + 32 * index, 37, 24, 3}; }

FirstRunFontSpec FirstRunFontSpecFor(FirstRunFont font) {
    switch (font) {
    case FirstRunFont::StepLabel: return {13, 600};
    case FirstRunFont::Title: return {31, 700};
    case FirstRunFont::Intro: return {17, 400};
    case FirstRunFont::Heading: return {15, 600};
    case FirstRunFont::Body: return {14, 400};
    case FirstRunFont::Button: return {15, 700};
    }
    return {14, 400};
}

const char* FirstRunIconName(FirstRunIcon icon) {
    switch (icon) {
    case FirstRunIcon::Globe: return "FIRST_RUN_SVG_GLOBE";
    case FirstRunIcon::Search: return "FIRST_RUN_SVG_SEARCH";
    case FirstRunIcon::ShieldCheck: return "FIRST_RUN_SVG_SHIELD_CHECK";
    }
    return "";
}

FirstRunPaintPlan PlanFirstRunPage(const FirstRunPage& page, int step, const std::string& errorText,
                                   int clientWidth, const FirstRunIconsPresent& icons,
                                   const FirstRunMeasure& measure) {
    using namespace first_run_color;
    // List texts wrap at a right edge 88 in from the client's edge.
    const int right = clientWidth - kRightMargin;
    FirstRunPaintPlan plan;
    plan.texts.push_back({page.stepLabel, {kMargin, 28, clientWidth - 2 * kMargin, 26}, FirstRunFont::StepLabel,
                          kStepLabel, true});
    plan.texts.push_back({page.title, {kMargin, 90, right - kMargin, 86}, FirstRunFont::Title, kTitle});
    plan.texts.push_back({page.intro, {kMargin, 182, right - kMargin, 70}, FirstRunFont::Intro, kIntro});

    // The icon sits 13 inside its 64-pixel tile, which is drawn at the left margin.
    const auto tile = [&](FirstRunIcon icon, int top) {
        plan.tiles.push_back({icon,
                              {kMargin, top, kTileSize, kTileSize},
                              {kMargin + kTileIconInset, top + kTileIconInset, kFirstRunIconSize, kFirstRunIconSize}});
    };
    // A text measured word-wrapped from (x, y) to the right edge; its bottom.
    const auto text = [&](const std::string& content, int x, int y, FirstRunFont font, COLORREF color, int room) {
        // The measured size is clipped to the width left of the right edge and to room, so one
        // entry moves y down by at most room plus its gaps.
        const FirstRunTextSize size = measure(content, font, right - x);
        const ViewRect rect{x, y, std::min(size.width, right - x), std::min(size.height, room)};
        plan.texts.push_back({content, rect, font, color});
        return rect.Bottom();
    };

    const bool certificatePage = step == kFirstRunCertificateStep;
    int y = kListTop;
    // On the certificate page a single shield tile marks the list's top, and all entries indent to
    // 152 only when that icon exists.
    if (certificatePage && icons.shield) tile(FirstRunIcon::ShieldCheck, kListTop);
    int headings = 0;
    // At most kFirstRunMaxEntries entries are planned; the rest are dropped.
    for (size_t i = 0; i < page.entries.size() && i < kFirstRunMaxEntries; ++i) {
        const FirstRunEntry entry = ClassifyFirstRunEntry(page.entries[i]);
        int x = kMargin;
        // On the welcome page, headings and bullets indent past the tiles whatever icons exist,
        // while paragraphs and rules stay at the margin.
        if (certificatePage ? icons.shield
                            : entry.kind == FirstRunEntryKind::Heading || entry.kind == FirstRunEntryKind::Bullet)
            x = kIndentedText;
        switch (entry.kind) {
        case FirstRunEntryKind::Heading:
            // Headings after the first get 12 extra pixels above; the first two welcome headings
            // get their tile at y + 8, level with the heading text, which also starts there.
            if (headings > 0) y += 12;
            if (!certificatePage) {
                if (headings == 0 && icons.globe) tile(FirstRunIcon::Globe, y + 8);
                if (headings == 1 && icons.search) tile(FirstRunIcon::Search, y + 8);
            }
            ++headings;
            y += 8;
            // First welcome heading: y is 246, the text starts at 254, and a measured height of 20
            // leaves y at 280 for the next entry.
            y = text(entry.text, x, y, FirstRunFont::Heading, kTitle, kTextRoom) + 6;
            break;
        case FirstRunEntryKind::Rule:
            y += 8;
            plan.lines.push_back({x, y, right - x, 1});
            y += 10;
            break;
        case FirstRunEntryKind::Paragraph:
            // A paragraph gets 18 pixels above it, setting it apart from the bullets before it.
            y += 8 + 10;
            y = text(entry.text, x, y, FirstRunFont::Body, kIntro, kTextRoom) + 6;
            break;
        case FirstRunEntryKind::Bullet:
            // The bullet square sits 2 right of x and 8 below the entry's top; its text starts 18
            // right of x.
            plan.bullets.push_back({x + 2, y + 8, kBulletSize, kBulletSize});
            y = text(entry.text, x + kBulletTextIndent, y, FirstRunFont::Body, kIntro, kTextRoom) + 6;
            break;
        }
    }
    // listEnd records the list's bottom before the note and error box are added.
    plan.listEnd = y;

    // The welcome page ends here; the note, padlock and error box belong to the certificate page
    // only.
    if (!certificatePage) return plan;
    int after = y;
    if (!page.note.empty()) {
        // A 160-wide separator 14 below the list, the padlock 15 below that, and the note indented
        // to 86, starting one pixel below the padlock's top.
        plan.lines.push_back({kMargin, after + 14, 160, 1});
        plan.padlock = ViewRect{kMargin, after + 29, kFirstRunPadlockSize, kFirstRunPadlockSize};
        after = text(page.note, 86, after + 30, FirstRunFont::Body, kNote, kTextRoom) + 4;
    }
    if (!errorText.empty()) {
        // The error box is a fixed 60 high; its text is inset 12 on each side and 10 at top and
        // bottom, and it is clipped to that room.
        const ViewRect box{kMargin, after + 8, right - kMargin, 60};
        plan.errorBox = box;
        const FirstRunTextSize size = measure(errorText, FirstRunFont::Body, box.width - 24);
        plan.texts.push_back({errorText,
                              {box.x + 12, box.y + 10, std::min(size.width, box.width - 24),
                               std::min(size.height, box.height - 20)},
                              FirstRunFont::Body,
                              kErrorText});
    }
    return plan;
}

}  // namespace velmora::ui
