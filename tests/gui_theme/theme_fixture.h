#pragma once
// A theme over a real profile in private folders, registered as the
// process's theme cache, and a shown frame to put controls in.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <ostream>

#include "platform/profile.h"
#include "widgets/core/theme.h"
#include "widgets/wx_color.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::ui;

// Readable colours in test failures.
inline void PrintTo(const wxColour& colour, std::ostream* os) {
    *os << colour.GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
}

class ThemeFixture : public ::testing::Test {
protected:
    // An odd stored value: light for the services, buttons and statics,
    // dark for the dialogs, no change for tabs and report text.
    static constexpr ThemeId kOdd = static_cast<ThemeId>(5);
    static constexpr COLORREF kParentBack = 0x3366CC;  // a colour no palette uses

    void SetUp() override {
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&cache_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "theme test", wxDefaultPosition, wxSize(640, 480));
        panel_ = new wxPanel(frame_);
        panel_->SetBackgroundColour(ToWxColour(kParentBack));
        frame_->Show();
        ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return frame_->IsShownOnScreen(); }));
    }

    void TearDown() override {
        testsupport::DestroyTopLevel(frame_);
        SetCurrentThemeCache(nullptr);
    }

    void SetTheme(ThemeId theme) { ASSERT_TRUE(cache_.StoreTheme(theme)); }

    testsupport::TestEnvironment env_;
    velmora::platform::Profile profile_;
    ThemeCache cache_{profile_};
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};
