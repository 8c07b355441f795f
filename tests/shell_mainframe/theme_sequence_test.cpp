// The order in which a change of theme reaches the main window's parts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/core/theme_sequence.h"

namespace {

using namespace velmora::ui;

// Records each themed part as its step name and theme number, and each tool dialog as its pane id;
// shown and windows decide which optional steps the sequence may take.
class RecordingTargets : public IThemeTargets {
public:
    bool shown = true;
    std::set<ThemeStep> windows;
    std::vector<std::string> log;

    bool IsFrameShown() const override { return shown; }
    // A step counts as having a window only when the test put it in windows.
    bool HasWindow(ThemeStep step) const override { return windows.count(step) != 0; }
    void Apply(ThemeStep step, ThemeId theme) override {
        log.push_back(Name(step) + " " + std::to_string(static_cast<int>(theme)));
    }
    // Tool dialogs are logged by id alone, without the theme.
    void ApplyToolDialog(PaneId dialog) override { log.push_back("dialog " + std::to_string(ToInt(dialog))); }

    // Gives each step the word Expected writes, so both logs compare as strings; "?" marks a value
    // outside the switch.
    static std::string Name(ThemeStep step) {
        switch (step) {
            case ThemeStep::FreezeFrame: return "freeze";
            case ThemeStep::StoreTheme: return "store";
            case ThemeStep::RibbonImages: return "ribbon images";
            case ThemeStep::RibbonStyle: return "ribbon style";
            case ThemeStep::DockTheme: return "dock";
            case ThemeStep::SessionTabs: return "session tabs";
            case ThemeStep::Views: return "views";
            case ThemeStep::ToolDialog: return "dialog";
            case ThemeStep::LeftPane: return "left pane";
            case ThemeStep::SummaryPane: return "summary";
            case ThemeStep::MessagesPane: return "messages";
            case ThemeStep::Grids: return "grids";
            case ThemeStep::MessageBar: return "bar";
            case ThemeStep::FindDialog: return "find";
            case ThemeStep::ThawFrame: return "thaw";
            case ThemeStep::RefreshDockAndRibbon: return "refresh dock and ribbon";
            case ThemeStep::HighlightingTheme: return "highlighting";
            case ThemeStep::RedrawFrame: return "redraw";
        }
        return "?";
    }
};

// The whole sequence for `theme` with the optional windows in `windows`.
std::vector<std::string> Expected(int theme, const std::set<ThemeStep>& windows, bool shown) {
    // Every Apply entry ends with a space and the theme's number, so a step given the wrong theme
    // fails too.
    const std::string t = " " + std::to_string(theme);
    std::vector<std::string> log;
    // Freeze and thaw happen only while the frame is shown.
    if (shown) log.push_back("freeze" + t);
    for (const char* step : {"store", "ribbon images", "ribbon style", "dock", "session tabs", "views"})
        log.push_back(step + t);
    // Each tool dialog is themed in this order whatever windows holds: no case puts ToolDialog in
    // it, yet every dialog is logged.
    for (int id : {1014, 1005, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028,
                   1029, 1030})
        log.push_back("dialog " + std::to_string(id));
    // These panes, and the bar and find dialog below, appear only when their window exists.
    for (ThemeStep step : {ThemeStep::LeftPane, ThemeStep::SummaryPane, ThemeStep::MessagesPane})
        if (windows.count(step)) log.push_back(RecordingTargets::Name(step) + t);
    // Grids are always themed, between the panes and the bar.
    log.push_back("grids" + t);
    for (ThemeStep step : {ThemeStep::MessageBar, ThemeStep::FindDialog})
        if (windows.count(step)) log.push_back(RecordingTargets::Name(step) + t);
    if (shown) log.push_back("thaw" + t);
    // These three come last, after the thaw, whether or not the frame was shown.
    for (const char* step : {"refresh dock and ribbon", "highlighting", "redraw"}) log.push_back(step + t);
    return log;
}

TEST(ThemeSequence, LightAndDarkReachEveryPartInOrderAndTheOptionalOnesOnlyWithAWindow) {
    const std::set<ThemeStep> all = {ThemeStep::LeftPane, ThemeStep::SummaryPane, ThemeStep::MessagesPane,
                                     ThemeStep::MessageBar, ThemeStep::FindDialog};
    const struct {
        ThemeId theme;
        std::set<ThemeStep> windows;
        bool shown;
    } cases[] = {
        {ThemeId::Light, all, true},
        {ThemeId::Dark, all, true},
        {ThemeId::Dark, {}, true},
        {ThemeId::Light, {ThemeStep::SummaryPane, ThemeStep::MessageBar}, true},
        // The first run themes the hidden frame: no freeze and no thaw.
        {ThemeId::Light, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        RecordingTargets targets;
        targets.windows = c.windows;
        targets.shown = c.shown;
        ApplyThemeSequence(targets, c.theme);
        // Comparing whole logs checks the order as well as which steps ran.
        EXPECT_EQ(targets.log, Expected(static_cast<int>(c.theme), c.windows, c.shown));
    }
}

TEST(ThemeSequence, AnotherValueIsStoredWithTheRibbonImagesAndNothingElseChanges) {
    for (bool shown : {true, false}) {
        RecordingTargets targets;
        targets.shown = shown;
        targets.windows = {ThemeStep::MessageBar};
        // Value 1 runs the store and ribbon-images steps and then stops, inside freeze and thaw
        // when shown; the message bar window exists yet gets no entry.
        ApplyThemeSequence(targets, static_cast<ThemeId>(1));
        const std::vector<std::string> expected =
            shown ? std::vector<std::string>{"freeze 1", "store 1", "ribbon images 1", "thaw 1"}
                  : std::vector<std::string>{"store 1", "ribbon images 1"};
        EXPECT_EQ(targets.log, expected);
    }
}

TEST(ThemeSequence, EachThemeHasItsRibbonStyleAndOtherValuesReadAsLight) {
    EXPECT_EQ(RibbonStyleFor(ThemeId::Light).name, "OFFICE2016WORDWHITE_INI");
    EXPECT_EQ(RibbonStyleFor(ThemeId::Dark).name, "OFFICE2016WORDBLACK_INI");
    // NotLoaded uses the Light style's name.
    EXPECT_EQ(RibbonStyleFor(ThemeId::NotLoaded).name, "OFFICE2016WORDWHITE_INI");
    EXPECT_NE(RibbonStyleFor(ThemeId::Light).primary, RibbonStyleFor(ThemeId::Dark).primary);
}

}  // namespace
