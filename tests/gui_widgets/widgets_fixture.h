#pragma once
// The common widgets' tests: a shown frame with a panel to put widgets on,
// the theme cache over a private profile, and mouse events sent straight to
// a widget.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "platform/profile.h"
#include "widgets/core/theme.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"

using namespace velmora::ui;

namespace {

constexpr COLORREF kParentBack = 0x3366CC;  // a colour no palette uses
constexpr ThemeId kOdd = static_cast<ThemeId>(5);

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&cache_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "widgets test", wxDefaultPosition, wxSize(640, 480));
        panel_ = new wxPanel(frame_);
        frame_->Show();
        ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return frame_->IsShownOnScreen(); }));
    }
    void TearDown() override {
        testsupport::DestroyTopLevel(frame_);
        SetCurrentThemeCache(nullptr);
    }

    static void Mouse(wxWindow* window, wxEventType type) {
        wxMouseEvent event(type);
        event.SetPosition({5, 5});
        event.SetEventObject(window);
        window->HandleWindowEvent(event);
    }

    testsupport::TestEnvironment env_;
    velmora::platform::Profile profile_;
    ThemeCache cache_{profile_};
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

}  // namespace
