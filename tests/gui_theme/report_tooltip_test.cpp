/*
 * Exercises ApplyReportControlTheme, SetupToolTipContext and SetThemedToolTip. FakeReport records
 * the text colour it is given and offers a ToolTipContext only when built with tips, so each test
 * sees exactly what the theming code set.
 */
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <string>

#include "widgets/themed_report.h"
#include "widgets/themed_tooltip.h"
#include "theme_fixture.h"

using namespace velmora::ui;
using namespace velmora::platform;

namespace {

class FakeReport : public IThemedReportControl {
public:
    explicit FakeReport(bool withTips) : hasTips_(withTips) {}
    // Returns nullptr without tips, so ApplyReportControlTheme must cope with having no context.
    ToolTipContext* GetToolTipContext() override { return hasTips_ ? &tips : nullptr; }
    wxFont GetReportFont() const override { return font; }
    void SetReportTextColor(COLORREF color) override { textColor = color; }

    ToolTipContext tips;
    wxFont font{wxFontInfo(13).Family(wxFONTFAMILY_TELETYPE)};
    COLORREF textColor = 0x123456;  // as the control had it

private:
    bool hasTips_;
};

class ReportThemeTest : public ThemeFixture {};

TEST_F(ReportThemeTest, TextColourOnlyForLightAndDark) {
    struct Case {
        ThemeId theme;
        COLORREF expected;
    } const cases[] = {
        {ThemeId::Light, 0x0C0C0C},
        {ThemeId::Dark, 0xE1E1E1},
        {kOdd, 0x123456},
    };
    // Each case uses a fresh report that starts at 0x123456. Under kOdd the colour must stay
    // untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        SetTheme(c.theme);
        FakeReport report(false);
        ApplyReportControlTheme(&report);
        EXPECT_EQ(report.textColor, c.expected);
    }
    // A null report must be accepted.
    ApplyReportControlTheme(nullptr);
}

TEST_F(ReportThemeTest, TooltipContextTakesMarginsWidthAndTheReportFont) {
    FakeReport report(true);
    ApplyReportControlTheme(&report);
    EXPECT_TRUE(report.tips.themed);
    EXPECT_EQ(report.tips.marginLeft, 2);
    EXPECT_EQ(report.tips.marginTop, 2);
    EXPECT_EQ(report.tips.marginRight, 2);
    EXPECT_EQ(report.tips.marginBottom, 2);
    EXPECT_EQ(report.tips.maxTipWidth, 420);
    EXPECT_EQ(report.tips.font, report.font);

    // Without a font the context keeps its own.
    ToolTipContext context;
    context.font = report.font;
    // A null font leaves the context's own font but still sets the width.
    SetupToolTipContext(&context, nullptr);
    EXPECT_EQ(context.font, report.font);
    EXPECT_EQ(context.maxTipWidth, 420);
    // A null context with a font must be accepted.
    SetupToolTipContext(nullptr, &report.font);
}

TEST_F(ReportThemeTest, PlainControlTooltipsAreWrapped) {
    auto* label = new wxStaticText(panel_, wxID_ANY, "label");
    // 100 characters wrap after 96, giving 96 'a', a newline, then 4 'a'.
    SetThemedToolTip(label, std::string(100, 'a'));
    ASSERT_NE(label->GetToolTip(), nullptr);
    EXPECT_EQ(label->GetToolTipText(), wxString(96, 'a') + "\n" + wxString(4, 'a'));
    // Multi-byte UTF-8 input: the tooltip must equal the same bytes decoded with FromUTF8.
    SetThemedToolTip(label, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(label->GetToolTipText(), wxString::FromUTF8("\xC3\xA9t\xC3\xA9"));
    // Empty text removes the tooltip entirely.
    SetThemedToolTip(label, "");
    EXPECT_EQ(label->GetToolTip(), nullptr);
}

}  // namespace
