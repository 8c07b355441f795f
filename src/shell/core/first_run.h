#pragma once
// The first-run dialog without its window (shell/first_run_dialog.h): the two
// pages and their texts, where the buttons lie, what the keys do, where the
// window can be dragged, the colours and where everything on a page is
// painted, and what each action does.
//
// The window is 900 x 600, borderless and rounded, with a fixed dark palette
// whatever the theme. The first page (step 0) tells what the program
// captures; the certificate page (step 1) explains HTTPS inspection and
// installs the root certificate.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/report_view_geometry.h"
#include "widgets/core/color.h"
#include "widgets/core/themed_palettes.h"

namespace velmora::ui {

// The dialog's name in a ModalKind::Dialog request.
inline constexpr const char* kFirstRunDialog = "CFirstRunDlg";

inline constexpr int kFirstRunWidth = 900;
inline constexpr int kFirstRunHeight = 600;
// The window's corners: an ellipse of this width and height.
inline constexpr int kFirstRunCornerEllipse = 16;
// A left press this near the window's top edge drags the window.
inline constexpr int kFirstRunDragBand = 70;

// The buttons' ids.
inline constexpr int kFirstRunPrimaryId = 1203;
inline constexpr int kFirstRunBackId = 1205;
inline constexpr int kFirstRunCloseId = 1206;
inline constexpr int kFirstRunLaterId = 1207;

inline constexpr int kFirstRunWelcomeStep = 0;
inline constexpr int kFirstRunCertificateStep = 1;
inline constexpr int kFirstRunStepCount = 2;

// ---- the pages -------------------------------------------------------------

// A list entry is one text whose first three characters tell its kind:
// "[h]----" a horizontal rule, "[h]" a heading, "[p]" a paragraph, anything
// else a bullet item.
enum class FirstRunEntryKind { Heading, Rule, Paragraph, Bullet };

struct FirstRunEntry {
    FirstRunEntryKind kind = FirstRunEntryKind::Bullet;
    std::string text;  // without its prefix; empty for a rule
    bool operator==(const FirstRunEntry&) const = default;
};

FirstRunEntry ClassifyFirstRunEntry(std::string_view entry);

inline constexpr size_t kFirstRunMaxEntries = 12;

struct FirstRunPage {
    std::string stepLabel;
    std::string title;
    std::string intro;
    std::vector<std::string> entries;  // at most kFirstRunMaxEntries, with their prefixes
    std::string note;                  // the certificate page only
    std::string primaryCaption;
    bool backShown = false;
    bool laterShown = false;
    int primaryWidth = 0;
};

// The page of `step` (0 or 1; any other value counts as 0).
FirstRunPage FirstRunPageFor(int step);

extern const char* const kFirstRunBackCaption;
extern const char* const kFirstRunCloseCaption;
extern const char* const kFirstRunLaterCaption;
// The error box's text after a failed installation.
extern const char* const kFirstRunInstallFailedText;

// ---- the buttons -----------------------------------------------------------

struct FirstRunButtonLayout {
    ViewRect primary;
    ViewRect back;   // empty when the page hides it
    ViewRect close;
    ViewRect later;  // empty when the page hides it
    bool operator==(const FirstRunButtonLayout&) const = default;
};

FirstRunButtonLayout LayOutFirstRunButtons(int clientWidth, int clientHeight, int step);

// The palette of button `id` (one of the four; its face fill and frame, its
// label's colour, the pushed state's colours and its corner), and the
// background its rounded corners show: the header's for the close button,
// the footer's for the others.
ThemedButtonPalette FirstRunButtonPalette(int id);
COLORREF FirstRunButtonBackground(int id);
// Whether the button's caption is bold (the primary and back buttons).
bool IsFirstRunButtonBold(int id);

// ---- keys, dragging and actions --------------------------------------------

enum class FirstRunKey { Enter, Escape, Other };

// What a key does: nothing but its ordinary handling, nothing at all, the
// primary action, or cancelling the dialog.
enum class FirstRunKeyEffect { Default, Nothing, Primary, Cancel };

// Escape cancels; Enter runs the primary action without Ctrl, Alt or Shift
// and does nothing with any of them; every other key has its ordinary handling.
FirstRunKeyEffect FirstRunKeyEffectFor(FirstRunKey key, bool ctrl, bool alt, bool shift);

// Whether a left press `yFromTop` pixels below the window's top edge starts a drag.
constexpr bool IsInFirstRunDragBand(int yFromTop) { return yFromTop >= 0 && yFromTop < kFirstRunDragBand; }

enum class FirstRunCommand { Primary, Back, Later, Close };
enum class FirstRunEnd { Open, Ok, Cancel };

// The dialog's state: its step and the error box's text. The certificate is
// installed by `install` (false: it failed); `captureOn` turns capture on
// just before, since the installation's sample requests should be seen.
class FirstRunFlow {
public:
    struct Actions {
        std::function<void()> captureOn;
        std::function<bool()> install;
    };
    explicit FirstRunFlow(Actions actions) : actions_(std::move(actions)) {}

    // Carries the command out; how the dialog ends, or Open when it stays.
    FirstRunEnd Run(FirstRunCommand command);

    int Step() const { return step_; }
    const std::string& ErrorText() const { return errorText_; }

private:
    Actions actions_;
    int step_ = kFirstRunWelcomeStep;
    std::string errorText_;
};

// ---- painting --------------------------------------------------------------

// Colours (COLORREF) of the page.
namespace first_run_color {
inline constexpr COLORREF kClient = 0x271E18;
inline constexpr COLORREF kHeader = 0x1E1712;
inline constexpr COLORREF kFooter = 0x1D1611;
inline constexpr COLORREF kLine = 0x54463A;  // the frame, the footer's edge, rules and the note's line
inline constexpr COLORREF kStepLabel = 0xF2E8DE;
inline constexpr COLORREF kTitle = 0xF8F4EF;  // also headings
inline constexpr COLORREF kIntro = 0xC4B7AA;  // also paragraphs and bullet texts
inline constexpr COLORREF kAccent = 0xD6BC52;  // bullets and icons
inline constexpr COLORREF kTileFill = 0x37291D;
inline constexpr COLORREF kTileFrame = 0x4A3A2B;
inline constexpr COLORREF kNote = 0x9C8D7F;
inline constexpr COLORREF kErrorFill = 0x211C38;
inline constexpr COLORREF kErrorFrame = 0x453A88;
inline constexpr COLORREF kErrorText = 0xCEC9F2;
}  // namespace first_run_color

inline constexpr int kFirstRunHeaderHeight = 74;
inline constexpr int kFirstRunFooterHeight = 72;

// The colour of step bar `index` (0 or 1) while `step` shows: done, current
// or still to come.
COLORREF FirstRunStepBarColor(int index, int step);
// Step bar `index` in a client `clientWidth` wide.
ViewRect FirstRunStepBarRect(int index, int clientWidth);

enum class FirstRunFont { StepLabel, Title, Intro, Heading, Body, Button };

// A font's pixel height and weight (400 normal, 600 semibold, 700 bold).
struct FirstRunFontSpec {
    int pixelHeight = 0;
    int weight = 400;
};
FirstRunFontSpec FirstRunFontSpecFor(FirstRunFont font);

enum class FirstRunIcon { Globe, Search, ShieldCheck };
// The SVG resource's name of the icon, and of the note's padlock.
const char* FirstRunIconName(FirstRunIcon icon);
extern const char* const kFirstRunPadlockName;
inline constexpr int kFirstRunIconSize = 38;
inline constexpr int kFirstRunPadlockSize = 16;

// The size of a text word-wrapped into `maxWidth` with `font`.
struct FirstRunTextSize {
    int width = 0;
    int height = 0;
};
using FirstRunMeasure = std::function<FirstRunTextSize(const std::string& text, FirstRunFont font, int maxWidth)>;

struct FirstRunText {
    std::string text;
    ViewRect rect;
    FirstRunFont font = FirstRunFont::Body;
    COLORREF color = 0;
    bool singleLine = false;  // one line, vertically centred; otherwise word-wrapped
};

struct FirstRunTile {
    FirstRunIcon icon = FirstRunIcon::Globe;
    ViewRect rect;      // the rounded tile, corner 10
    ViewRect iconRect;  // the 38-pixel icon
};

// Everything a page paints beside the fixed bands, frame and step bars.
struct FirstRunPaintPlan {
    std::vector<FirstRunText> texts;  // step label, title, intro, then the list, note and error in order
    std::vector<FirstRunTile> tiles;
    std::vector<ViewRect> bullets;  // 5 x 5 squares
    std::vector<ViewRect> lines;    // one-pixel rules and the note's line
    std::optional<ViewRect> padlock;
    std::optional<ViewRect> errorBox;  // filled, with a one-pixel frame
    int listEnd = 0;  // the y after the list
};

// Which icons could be drawn (a missing one leaves its tile out).
struct FirstRunIconsPresent {
    bool globe = true;
    bool search = true;
    bool shield = true;
};

FirstRunPaintPlan PlanFirstRunPage(const FirstRunPage& page, int step, const std::string& errorText,
                                   int clientWidth, const FirstRunIconsPresent& icons,
                                   const FirstRunMeasure& measure);

}  // namespace velmora::ui
