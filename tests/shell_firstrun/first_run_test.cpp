// The first-run dialog's toolkit-free half: its pages, button layout, keys,
// actions, colours and the placement of what a page paints.
#include "shell/core/first_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/core/svg_icons.h"

namespace {

using namespace velmora::ui;
using Kind = FirstRunEntryKind;

// Maps each raw entry through ClassifyFirstRunEntry, so a page's prefixes can be compared as a
// list of kinds.
std::vector<Kind> KindsOf(const FirstRunPage& page) {
    std::vector<Kind> kinds;
    for (const std::string& entry : page.entries) kinds.push_back(ClassifyFirstRunEntry(entry).kind);
    return kinds;
}

// A lowercase "[h]" prefix gives a heading, or a rule with empty text when four or more dashes
// follow it (three dashes stay a heading); "[p]" gives a paragraph; anything else, including
// "[H]", "[h" and the empty string, is a bullet whose text is kept whole.
TEST(FirstRunEntries, ThePrefixTellsTheKindAndIsDropped) {
    const struct {
        const char* entry;
        FirstRunEntry expected;
    } cases[] = {
        {"[h]Global capture", {Kind::Heading, "Global capture"}},
        {"[h]----", {Kind::Rule, ""}},
        {"[h]-------", {Kind::Rule, ""}},
        {"[h]---", {Kind::Heading, "---"}},
        {"[h]", {Kind::Heading, ""}},
        {"[p]Supported protocols", {Kind::Paragraph, "Supported protocols"}},
        {"Filter by host", {Kind::Bullet, "Filter by host"}},
        {"[H]upper case", {Kind::Bullet, "[H]upper case"}},
        {"[h", {Kind::Bullet, "[h"}},
        {"----", {Kind::Bullet, "----"}},
        {"", {Kind::Bullet, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(ClassifyFirstRunEntry(c.entry), c.expected);
    }
}

// The step-7 row shows that a step past the last page gets page 0's label, buttons and width, so
// the flow never gets a page without texts.
TEST(FirstRunPages, EachStepHasItsTextsEntriesAndButtons) {
    const struct {
        int step;
        int pageShown;  // the page a step shows
        const char* stepLabel;
        std::vector<Kind> kinds;
        bool note;
        const char* primary;
        bool back, later;
        int primaryWidth;
    } cases[] = {
        {0, 0, "STEP 1 OF 2",
         {Kind::Heading, Kind::Bullet, Kind::Bullet, Kind::Heading, Kind::Bullet, Kind::Bullet, Kind::Bullet,
          Kind::Paragraph},
         false, "Continue", false, false, 190},
        {1, 1, "STEP 2 OF 2", {Kind::Bullet, Kind::Bullet, Kind::Bullet}, true, "Install Certificate and Continue",
         true, true, 286},
        {7, 0, "STEP 1 OF 2", {}, false, "Continue", false, false, 190},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const FirstRunPage page = FirstRunPageFor(c.step);
        EXPECT_EQ(page.stepLabel, c.stepLabel);
        EXPECT_FALSE(page.title.empty());
        EXPECT_FALSE(page.intro.empty());
        EXPECT_LE(page.entries.size(), kFirstRunMaxEntries);
        // Kinds are compared only when the step is the page it shows, so step 7's empty list is
        // never checked.
        if (c.step == c.pageShown) EXPECT_EQ(KindsOf(page), c.kinds);
        // No entry's text may be empty, which rules out rules and a bare "[h]" on either page.
        for (const std::string& entry : page.entries) EXPECT_FALSE(ClassifyFirstRunEntry(entry).text.empty());
        EXPECT_EQ(!page.note.empty(), c.note);
        EXPECT_EQ(page.primaryCaption, c.primary);
        EXPECT_EQ(page.backShown, c.back);
        EXPECT_EQ(page.laterShown, c.later);
        EXPECT_EQ(page.primaryWidth, c.primaryWidth);
    }
    // The first two headings are the ones that get icons.
    const FirstRunPage first = FirstRunPageFor(0);
    // Entries 0 and 3 are the two headings in page 0's kind list, the ones that get tiles in the
    // paint plan.
    EXPECT_EQ(ClassifyFirstRunEntry(first.entries[0]).text, "Global traffic capture");
    EXPECT_EQ(ClassifyFirstRunEntry(first.entries[3]).text, "Troubleshoot faster");
}

// From the rows: the primary rect is primaryWidth wide at x = width - 40 - primaryWidth and y =
// height - 56 (900, 600, step 0: 900 - 40 - 190 = 670 and 544); the 28-pixel square sits at width
// - 52, y 20; the two 120-wide rects appear only on step 1, one 12 pixels left of the primary (574
// - 12 - 120 = 442), one at x 40.
TEST(FirstRunButtons, LaidOutFromTheClientSizeAndTheStep) {
    const ViewRect none;
    const struct {
        int width, height, step;
        FirstRunButtonLayout expected;
    } cases[] = {
        {900, 600, 0, {{670, 544, 190, 40}, none, {848, 20, 28, 28}, none}},
        {900, 600, 1, {{574, 544, 286, 40}, {442, 544, 120, 40}, {848, 20, 28, 28}, {40, 544, 120, 40}}},
        {1200, 700, 1, {{874, 644, 286, 40}, {742, 644, 120, 40}, {1148, 20, 28, 28}, {40, 644, 120, 40}}},
        {400, 100, 0, {{170, 44, 190, 40}, none, {348, 20, 28, 28}, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " step " << c.step);
        EXPECT_EQ(LayOutFirstRunButtons(c.width, c.height, c.step), c.expected);
    }
}

// Only y in [0, 70) drags; 70 itself and negative values do not.
TEST(FirstRunDragBand, OnlyTheTopSeventyPixelsDrag) {
    for (const auto& [y, drags] : std::vector<std::pair<int, bool>>{{0, true}, {37, true}, {69, true}, {70, false},
                                                                    {300, false}, {-1, false}})
        EXPECT_EQ(IsInFirstRunDragBand(y), drags) << y;
}

// Inputs of the dialog: its buttons and its keys.
enum class Input { Primary, Back, Later, Close, Escape, Enter, ShiftEnter, CtrlEnter, AltEnter, OtherKey };

// The table is indexed by the enumerator's value, so it must keep Input's order.
const char* Name(Input input) {
    static const char* const names[] = {"primary", "back",        "later",      "close",     "Escape",
                                        "Enter",   "Shift+Enter", "Ctrl+Enter", "Alt+Enter", "other key"};
    return names[static_cast<int>(input)];
}

// Feeds an input to the flow as the dialog does; the key's effect when it
// has no command (Default or Nothing).
FirstRunKeyEffect Feed(FirstRunFlow& flow, Input input, FirstRunEnd& end) {
    // Reset first, so an input that runs no command reports Open.
    end = FirstRunEnd::Open;
    const auto key = [&](FirstRunKey k, bool ctrl, bool alt, bool shift) {
        return FirstRunKeyEffectFor(k, ctrl, alt, shift);
    };
    FirstRunKeyEffect effect = FirstRunKeyEffect::Default;
    switch (input) {
    // Buttons run their command directly and report a fixed effect, Primary for the primary
    // button, Cancel for close and Default for back and later, so one table column covers buttons
    // and keys alike.
    case Input::Primary: end = flow.Run(FirstRunCommand::Primary); return FirstRunKeyEffect::Primary;
    case Input::Back: end = flow.Run(FirstRunCommand::Back); return FirstRunKeyEffect::Default;
    case Input::Later: end = flow.Run(FirstRunCommand::Later); return FirstRunKeyEffect::Default;
    case Input::Close: end = flow.Run(FirstRunCommand::Close); return FirstRunKeyEffect::Cancel;
    case Input::Escape: effect = key(FirstRunKey::Escape, false, false, false); break;
    case Input::Enter: effect = key(FirstRunKey::Enter, false, false, false); break;
    case Input::ShiftEnter: effect = key(FirstRunKey::Enter, false, false, true); break;
    case Input::CtrlEnter: effect = key(FirstRunKey::Enter, true, false, false); break;
    case Input::AltEnter: effect = key(FirstRunKey::Enter, false, true, false); break;
    case Input::OtherKey: effect = key(FirstRunKey::Other, false, false, false); break;
    }
    // Of the key effects, only Primary and Cancel run a command; Default and Nothing leave the
    // flow's step, error and callbacks untouched.
    if (effect == FirstRunKeyEffect::Primary) end = flow.Run(FirstRunCommand::Primary);
    if (effect == FirstRunKeyEffect::Cancel) end = flow.Run(FirstRunCommand::Close);
    return effect;
}

// Builds a flow whose first callback logs "capture on" and whose second logs "install" and returns
// installs; both capture this, so the Recorder must outlive any flow it makes.
struct Recorder {
    std::vector<std::string> calls;
    bool installs = true;
    FirstRunFlow Flow() {
        return FirstRunFlow({[this] { calls.push_back("capture on"); },
                             [this] {
                                 calls.push_back("install");
                                 return installs;
                             }});
    }
};

// From the rows: on page 0 the primary action only advances to step 1, with no callbacks; on page
// 1 it runs capture then install and ends Ok, or stays open with an error when installation fails;
// Later ends Ok and Close or Escape ends Cancel on both pages without callbacks; modified Enter
// does nothing.
TEST(FirstRunFlowTable, EachInputOnEachPageWithEachInstallerResult) {
    using E = FirstRunEnd;
    using K = FirstRunKeyEffect;
    const std::vector<std::string> none;
    const std::vector<std::string> installed{"capture on", "install"};
    const struct {
        int page;
        Input input;
        bool installs;
        int step;
        FirstRunEnd end;
        bool error;
        std::vector<std::string> calls;
        FirstRunKeyEffect keyEffect;  // for the keys
    } cases[] = {
        {0, Input::Primary, true, 1, E::Open, false, none, K::Primary},
        {0, Input::Back, true, 0, E::Open, false, none, K::Default},
        {0, Input::Later, true, 0, E::Ok, false, none, K::Default},
        {0, Input::Close, true, 0, E::Cancel, false, none, K::Cancel},
        {0, Input::Escape, true, 0, E::Cancel, false, none, K::Cancel},
        {0, Input::Enter, true, 1, E::Open, false, none, K::Primary},
        {0, Input::ShiftEnter, true, 0, E::Open, false, none, K::Nothing},
        {0, Input::CtrlEnter, true, 0, E::Open, false, none, K::Nothing},
        {0, Input::AltEnter, true, 0, E::Open, false, none, K::Nothing},
        {0, Input::OtherKey, true, 0, E::Open, false, none, K::Default},
        {1, Input::Primary, true, 1, E::Ok, false, installed, K::Primary},
        {1, Input::Primary, false, 1, E::Open, true, installed, K::Primary},
        {1, Input::Enter, true, 1, E::Ok, false, installed, K::Primary},
        {1, Input::Enter, false, 1, E::Open, true, installed, K::Primary},
        {1, Input::ShiftEnter, false, 1, E::Open, false, none, K::Nothing},
        {1, Input::CtrlEnter, true, 1, E::Open, false, none, K::Nothing},
        {1, Input::AltEnter, true, 1, E::Open, false, none, K::Nothing},
        {1, Input::Back, true, 0, E::Open, false, none, K::Default},
        {1, Input::Later, false, 1, E::Ok, false, none, K::Default},
        {1, Input::Close, false, 1, E::Cancel, false, none, K::Cancel},
        {1, Input::Escape, true, 1, E::Cancel, false, none, K::Cancel},
        {1, Input::OtherKey, true, 1, E::Open, false, none, K::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << ", " << Name(c.input)
                                        << (c.installs ? ", installs" : ", installation fails"));
        Recorder recorder;
        recorder.installs = c.installs;
        FirstRunFlow flow = recorder.Flow();
        // Page 1 is reached the only way the flow allows, a primary command from page 0 that keeps
        // it open.
        if (c.page == 1) ASSERT_EQ(flow.Run(FirstRunCommand::Primary), E::Open);
        ASSERT_EQ(flow.Step(), c.page);
        FirstRunEnd end;
        EXPECT_EQ(Feed(flow, c.input, end), c.keyEffect);
        EXPECT_EQ(flow.Step(), c.step);
        EXPECT_EQ(end, c.end);
        // The error text is non-empty in exactly the rows where installation fails.
        EXPECT_EQ(flow.ErrorText().empty(), !c.error);
        EXPECT_EQ(recorder.calls, c.calls);
    }
}

// The installer records whether an error showed at the moment it was called; three false values
// prove each install attempt starts with the error cleared.
TEST(FirstRunFlowTable, AFailedInstallationKeepsTheErrorUntilTheNextPrimaryOrBack) {
    Recorder recorder;
    recorder.installs = false;
    std::vector<bool> errorShownAtInstall;
    // The installer needs the flow it belongs to, which does not exist until after the
    // constructor, so the pointer is set afterwards and read through the by-reference capture.
    FirstRunFlow* current = nullptr;
    FirstRunFlow flow({[&] { recorder.calls.push_back("capture on"); },
                       [&] {
                           errorShownAtInstall.push_back(!current->ErrorText().empty());
                           return recorder.installs;
                       }});
    current = &flow;
    EXPECT_EQ(flow.Run(FirstRunCommand::Primary), FirstRunEnd::Open);
    EXPECT_EQ(flow.Run(FirstRunCommand::Primary), FirstRunEnd::Open);
    EXPECT_EQ(flow.ErrorText(), kFirstRunInstallFailedText);
    // Back clears it; the page before shows none, and neither does the certificate page again.
    EXPECT_EQ(flow.Run(FirstRunCommand::Back), FirstRunEnd::Open);
    EXPECT_EQ(flow.Step(), 0);
    EXPECT_TRUE(flow.ErrorText().empty());
    EXPECT_EQ(flow.Run(FirstRunCommand::Primary), FirstRunEnd::Open);
    EXPECT_TRUE(flow.ErrorText().empty());
    // Failing again shows it; the next primary clears it before it installs.
    EXPECT_EQ(flow.Run(FirstRunCommand::Primary), FirstRunEnd::Open);
    EXPECT_FALSE(flow.ErrorText().empty());
    recorder.installs = true;
    EXPECT_EQ(flow.Run(FirstRunCommand::Primary), FirstRunEnd::Ok);
    // Three installs ran (two failing, one succeeding), and this installer logs no "install", so
    // the log holds only the three capture calls.
    EXPECT_EQ(errorShownAtInstall, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>(3, "capture on")));
}

// A bar with index equal to the step gets one colour, a bar before the step another and a bar
// after it a third; at width 900 the bars are 24 by 3 at y 37, 32 pixels apart (762, then 794).
TEST(FirstRunColours, StepBarsShowDoneCurrentAndToCome) {
    const struct {
        int index, step;
        COLORREF color;
    } cases[] = {
        {0, 0, 0x988856}, {1, 0, 0x473B31}, {0, 1, 0x6D6146}, {1, 1, 0x988856},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstRunStepBarColor(c.index, c.step), c.color) << c.index << c.step;
    EXPECT_EQ(FirstRunStepBarRect(0, 900), (ViewRect{762, 37, 24, 3}));
    EXPECT_EQ(FirstRunStepBarRect(1, 900), (ViewRect{794, 37, 24, 3}));
}

// Each first-run button keeps its normal fill and frame when hot or default and changes only when
// pushed; the table also fixes the label colours, the corner radius, the background and which
// buttons are bold.
TEST(FirstRunColours, ButtonsDrawTheirTableInBothStatesAndOtherPalettesAreUnchanged) {
    const struct {
        int id;
        COLORREF fill, fillPushed, frame, framePushed, text, textPushed, background;
        int corner;
    } cases[] = {
        {kFirstRunPrimaryId, 0xD6BC52, 0xB89E3E, 0xD6BC52, 0xB89E3E, 0x160F0A, 0x160F0A, 0x1D1611, 8},
        {kFirstRunBackId, 0x1D1611, 0x1D1611, 0x605246, 0x605246, 0xC4B7AA, 0xF8F4EF, 0x1D1611, 8},
        {kFirstRunCloseId, 0x1E1712, 0x2E241C, 0x605246, 0x605246, 0x9C8D7F, 0xF8F4EF, 0x1E1712, 5},
        {kFirstRunLaterId, 0x1D1611, 0x1D1611, 0x1D1611, 0x1D1611, 0x9C8D7F, 0xC4B7AA, 0x1D1611, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ThemedButtonPalette palette = FirstRunButtonPalette(c.id);
        // The hot and the default button look as the normal one.
        for (const ButtonVisualState state : {ButtonVisualState{}, ButtonVisualState{.hot = true},
                                              ButtonVisualState{.isDefault = true}}) {
            const ButtonFace face = ResolveButtonFace(palette, state);
            EXPECT_TRUE(face.drawn);
            EXPECT_EQ(face.fill, c.fill);
            EXPECT_EQ(face.frame, c.frame);
        }
        const ButtonFace pushed = ResolveButtonFace(palette, {.hot = true, .pushed = true});
        EXPECT_EQ(pushed.fill, c.fillPushed);
        EXPECT_EQ(pushed.frame, c.framePushed);
        // The last argument selects the pushed label colour, which differs from the normal one for
        // back, close and later.
        EXPECT_EQ(ThemedButtonTextColor(palette, true, std::nullopt, false), c.text);
        EXPECT_EQ(ThemedButtonTextColor(palette, true, std::nullopt, true), c.textPushed);
        EXPECT_EQ(palette.cornerRadius, c.corner);
        EXPECT_EQ(FirstRunButtonBackground(c.id), c.background);
        EXPECT_EQ(IsFirstRunButtonBold(c.id), c.id == kFirstRunPrimaryId || c.id == kFirstRunBackId);
    }
    // Every other button keeps square corners and one label colour when pushed.
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        for (const ThemedButtonPalette& palette : {ThemedButtonPaletteFor(theme), ThemedIconButtonPaletteFor(theme)}) {
            EXPECT_EQ(palette.cornerRadius, 0);
            EXPECT_FALSE(palette.textPushed.has_value());
            EXPECT_EQ(ThemedButtonTextColor(palette, true, std::nullopt, true), palette.text);
        }
    }
}

// Every character 8 pixels wide, lines 20 pixels high, broken where the width ends.
FirstRunTextSize FakeMeasure(const std::string& text, FirstRunFont, int maxWidth) {
    // With maxWidth 748 a line holds 93 characters, so a 100-character text gives two lines, width
    // min(800, 744) = 744 and height 40; a width under 8 still allows one character per line, and
    // empty text is one 20-pixel line.
    const int perLine = std::max(1, maxWidth / 8);
    const int length = static_cast<int>(text.size());
    const int lines = std::max(1, (length + perLine - 1) / perLine);
    return {std::min(length * 8, perLine * 8), lines * 20};
}

// Returns the first text whose string matches, or nullptr, so the tests rely on each page text
// being unique in the plan.
const FirstRunText* TextOf(const FirstRunPaintPlan& plan, const std::string& text) {
    for (const FirstRunText& t : plan.texts)
        if (t.text == text) return &t;
    return nullptr;
}

TEST(FirstRunPlan, TheFirstPageListsWithTilesBesideItsTwoHeadings) {
    const FirstRunPage page = FirstRunPageFor(0);
    const FirstRunPaintPlan plan = PlanFirstRunPage(page, 0, {}, 900, {}, FakeMeasure);
    // The fixed texts.
    ASSERT_GE(plan.texts.size(), 3u);
    // The title spans 900 - 2 * 64 = 772 on one line; the next two texts stop at 64 + 748 = 812,
    // the same right edge as the list.
    EXPECT_EQ(plan.texts[0].rect, (ViewRect{64, 28, 772, 26}));
    EXPECT_TRUE(plan.texts[0].singleLine);
    EXPECT_EQ(plan.texts[1].rect, (ViewRect{64, 90, 748, 86}));
    EXPECT_EQ(plan.texts[2].rect, (ViewRect{64, 182, 748, 70}));

    // Walk the list as it is laid out: each entry below the one before.
    int y = 246;
    std::vector<int> headingTops;
    size_t bullet = 0;
    for (size_t i = 0; i < page.entries.size(); ++i) {
        const FirstRunEntry entry = ClassifyFirstRunEntry(page.entries[i]);
        SCOPED_TRACE(entry.text);
        const FirstRunText* text = TextOf(plan, entry.text);
        ASSERT_NE(text, nullptr);
        // 88 pixels of right margin: every entry's text must end at or before x 812.
        const int right = 900 - 88;
        switch (entry.kind) {
        case Kind::Heading:
            if (!headingTops.empty()) y += 12;
            y += 8;
            headingTops.push_back(y);
            EXPECT_EQ(text->rect.x, 152);
            EXPECT_EQ(text->color, first_run_color::kTitle);
            EXPECT_EQ(text->font, FirstRunFont::Heading);
            break;
        case Kind::Paragraph:
            y += 18;
            EXPECT_EQ(text->rect.x, 64);
            EXPECT_EQ(text->color, first_run_color::kIntro);
            break;
        case Kind::Bullet:
            ASSERT_LT(bullet, plan.bullets.size());
            // Each bullet gets a 5-pixel dot at x 154, 8 below its text's top, with the text at x
            // 170; bullets are matched to dots in list order.
            EXPECT_EQ(plan.bullets[bullet++], (ViewRect{154, y + 8, 5, 5}));
            EXPECT_EQ(text->rect.x, 170);
            break;
        // Page 0 holds no rule, so reaching this case fails the test.
        case Kind::Rule: FAIL();
        }
        EXPECT_EQ(text->rect.y, y);
        EXPECT_LE(text->rect.Right(), right);
        // The height must be what the measure reports for the width left between the entry's x and
        // the right edge, so long entries wrap instead of overrunning.
        const FirstRunTextSize measured = FakeMeasure(entry.text, text->font, right - text->rect.x);
        EXPECT_EQ(text->rect.height, measured.height);
        y = text->rect.Bottom() + 6;
    }
    EXPECT_EQ(bullet, plan.bullets.size());
    // listEnd is the y after the last entry, its 6-pixel gap included; the certificate page places
    // its note from it.
    EXPECT_EQ(plan.listEnd, y);
    ASSERT_EQ(headingTops.size(), 2u);
    ASSERT_EQ(plan.tiles.size(), 2u);
    EXPECT_EQ(plan.tiles[0].icon, FirstRunIcon::Globe);
    // Each tile is a 64-pixel square at x 64 level with its heading's top; its 38-pixel icon is
    // inset (64 - 38) / 2 = 13 on each side.
    EXPECT_EQ(plan.tiles[0].rect, (ViewRect{64, headingTops[0], 64, 64}));
    EXPECT_EQ(plan.tiles[0].iconRect, (ViewRect{77, headingTops[0] + 13, 38, 38}));
    EXPECT_EQ(plan.tiles[1].icon, FirstRunIcon::Search);
    EXPECT_EQ(plan.tiles[1].rect, (ViewRect{64, headingTops[1], 64, 64}));
    // The first page has neither note nor error box, even with an error text.
    const FirstRunPaintPlan withError = PlanFirstRunPage(page, 0, "failed", 900, {}, FakeMeasure);
    EXPECT_FALSE(withError.padlock || withError.errorBox);
    EXPECT_TRUE(withError.lines.empty());
}

// From the rows: page 0's globe and search tiles come and go independently while heading texts
// stay at x 152; page 1 depends only on the shield, and without it the first entry moves from x
// 170 to x 82.
TEST(FirstRunPlan, MissingIconsLeaveTheirTilesOut) {
    const struct {
        int step;
        FirstRunIconsPresent present;
        std::vector<FirstRunIcon> tiles;
        int entryX;  // of the first list entry's text
    } cases[] = {
        {0, {true, true, true}, {FirstRunIcon::Globe, FirstRunIcon::Search}, 152},
        {0, {false, true, true}, {FirstRunIcon::Search}, 152},
        {0, {true, false, false}, {FirstRunIcon::Globe}, 152},
        {0, {false, false, false}, {}, 152},
        {1, {true, true, true}, {FirstRunIcon::ShieldCheck}, 170},
        {1, {false, false, true}, {FirstRunIcon::ShieldCheck}, 170},
        {1, {true, true, false}, {}, 82},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " globe " << c.present.globe << " search "
                                        << c.present.search << " shield " << c.present.shield);
        const FirstRunPage page = FirstRunPageFor(c.step);
        const FirstRunPaintPlan plan = PlanFirstRunPage(page, c.step, {}, 900, c.present, FakeMeasure);
        std::vector<FirstRunIcon> tiles;
        for (const FirstRunTile& tile : plan.tiles) tiles.push_back(tile.icon);
        EXPECT_EQ(tiles, c.tiles);
        const FirstRunText* first = TextOf(plan, ClassifyFirstRunEntry(page.entries[0]).text);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->rect.x, c.entryX);
        // With the shield present, page 1's tile sits at the list top, y 246.
        if (c.step == 1 && c.present.shield) EXPECT_EQ(plan.tiles[0].rect, (ViewRect{64, 246, 64, 64}));
    }
}

// With a = listEnd: a 160-wide separator at a + 14, the padlock at a + 29, the note at x 86 and y
// a + 30; the error box exists only when an error text is passed.
TEST(FirstRunPlan, TheCertificatePageAddsTheNoteAndTheErrorBoxBelowTheList) {
    const FirstRunPage page = FirstRunPageFor(1);
    for (const bool error : {false, true}) {
        SCOPED_TRACE(error);
        const std::string errorText = error ? kFirstRunInstallFailedText : "";
        const FirstRunPaintPlan plan = PlanFirstRunPage(page, 1, errorText, 900, {}, FakeMeasure);
        const int a = plan.listEnd;
        ASSERT_EQ(plan.lines.size(), 1u);
        EXPECT_EQ(plan.lines[0], (ViewRect{64, a + 14, 160, 1}));
        ASSERT_TRUE(plan.padlock);
        EXPECT_EQ(*plan.padlock, (ViewRect{64, a + 29, 16, 16}));
        const FirstRunText* note = TextOf(plan, page.note);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->rect.x, 86);
        EXPECT_EQ(note->rect.y, a + 30);
        EXPECT_EQ(note->color, first_run_color::kNote);
        EXPECT_EQ(plan.errorBox.has_value(), error);
        if (!error) continue;
        // b is 4 below the note's bottom; the 748 by 60 box starts 8 below b, and the error text
        // keeps at least 12 pixels inside it on the left and right and 10 at the top and bottom.
        const int b = note->rect.Bottom() + 4;
        EXPECT_EQ(*plan.errorBox, (ViewRect{64, b + 8, 748, 60}));
        const FirstRunText* text = TextOf(plan, errorText);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->rect.x, 76);
        EXPECT_EQ(text->rect.y, b + 18);
        EXPECT_LE(text->rect.Right(), 64 + 748 - 12);
        EXPECT_LE(text->rect.Bottom(), b + 8 + 60 - 10);
        EXPECT_EQ(text->color, first_run_color::kErrorText);
    }
}

// Every icon is loaded with the accent colour at kFirstRunIconSize, and the image must come back
// at that width.
TEST(FirstRunIcons, EveryIconAndThePadlockIsACompiledResource) {
    for (const char* name : {FirstRunIconName(FirstRunIcon::Globe), FirstRunIconName(FirstRunIcon::Search),
                             FirstRunIconName(FirstRunIcon::ShieldCheck), kFirstRunPadlockName}) {
        SCOPED_TRACE(name);
        SvgIconStyle style;
        style.colour = first_run_color::kAccent;
        style.size = kFirstRunIconSize;
        const std::optional<RgbaImage> icon = LoadSvgIcon(name, style);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width, kFirstRunIconSize);
    }
}

}  // namespace
