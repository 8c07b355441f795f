/*
 * Builds a real wxFrame with a tab-group layer over its docking manager, a centre panel for the
 * sessions area, a recording frame that logs the reactions, and content factories that count per
 * pane id how often content was made and attached. DockingGuiTest opens the user profile and
 * installs a theme cache before creating one DockingWindow per test, and clears the cache only
 * after the window is gone. Start() runs a first-start creation and pumps events. Tests then read
 * holders, on-screen state, client rectangles, tab pages and factory counts through the window's
 * helpers.
 */
#pragma once
// A plain frame standing in for the main window: the tab-group layer over
// its docking manager, a centre panel standing in for the sessions area, a
// recording frame for the reactions, and content factories that count what
// they make.
#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <map>
#include <memory>
#include <set>

#include "platform/profile.h"
#include "shell/core/docking_panes.h"
#include "widgets/core/theme.h"
#include "shell/tab_group_layer.h"
#include "shell_docking/fake_dock.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::ui;

// Owns the frame's docking objects; the destructor releases panes, then layer, then destroys the
// frame.
class DockingWindow {
public:
    DockingWindow() {
        frame = new wxFrame(nullptr, wxID_ANY, "docking test", wxPoint(0, 0), wxSize(1280, 900));
        // The layer is created before the sessions panel and the factories, so both can be added
        // to its manager.
        layer = std::make_unique<CTabGroupLayer>(frame, recorder);
        sessions = new wxPanel(frame, wxID_ANY);
        // A centre pane named "sessions" that docked panes lay out around; tests compare pane
        // rectangles with its rectangle.
        layer->Manager().AddPane(sessions, wxAuiPaneInfo().Name("sessions").CenterPane());
        // Every pane id is registered before DockingPanes exists, so any content made during
        // creation goes through these counters; a test may register again for one id to change its
        // reaction.
        for (PaneId id : kAllPaneIds) {
            layer->RegisterPaneContent(
                id, {[this, id] {
                         ++made[id];
                         // The side comes from PaneSideOf, which the creation test compares
                         // against the content's side.
                         return std::make_unique<CEmptyPane>(PaneSideOf(id));
                     },
                     [this, id](CPaneBase&) { ++attached[id]; }});
        }
        panes = std::make_unique<DockingPanes>(*layer, recorder);
        frame->Show();
        // Waits until the frame is on screen so later IsShownOnScreen and screen-rectangle checks
        // have a real layout to read.
        testsupport::PumpEventsUntil([this] { return frame->IsShownOnScreen(); });
    }
    ~DockingWindow() {
        // panes holds a reference to *layer, so it must go first; the layer is built over frame,
        // so the frame is destroyed last.
        panes.reset();
        layer.reset();
        testsupport::DestroyTopLevel(frame);
    }

    void Pump() {
        testsupport::PumpPendingEvents();
        // The predicate is never true, so this is a fixed 30 ms pump that lets deferred layout and
        // redraws run.
        testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(30));
    }

    wxPanel* Holder(PaneId id) const { return layer->Holder(id); }
    // A pane that exists but sits behind the front tab, or is hidden, counts as not displayed.
    bool Displayed(PaneId id) const { return Holder(id)->IsShownOnScreen(); }
    std::set<PaneId> DisplayedPanes() const {
        std::set<PaneId> shown;
        for (PaneId id : kAllPaneIds)
            if (Displayed(id)) shown.insert(id);
        return shown;
    }
    // A window's rectangle in the frame's client coordinates.
    wxRect ClientRect(const wxWindow* window) const {
        // Only the origin is converted; the size stays. With the client origin at screen (8,31)
        // and the window at (8,40) this gives (0,9).
        wxRect screen = window->GetScreenRect();
        return wxRect(frame->ScreenToClient(screen.GetTopLeft()), screen.GetSize());
    }
    wxRect ClientRect(PaneId id) const { return ClientRect(Holder(id)); }
    std::vector<wxWindow*> Pages(PaneId member) const {
        std::vector<wxWindow*> pages;
        // Empty when the member is in no tab group; otherwise the notebook's pages in tab order.
        if (wxAuiNotebook* notebook = layer->TabGroupOf(member))
            for (size_t i = 0; i < notebook->GetPageCount(); ++i) pages.push_back(notebook->GetPage(i));
        return pages;
    }
    std::vector<wxWindow*> HoldersOf(std::initializer_list<PaneId> ids) const {
        std::vector<wxWindow*> holders;
        for (PaneId id : ids) holders.push_back(Holder(id));
        return holders;
    }
    // What the user's press of a caption button sends.
    void PressCaptionButton(PaneId id, int button) {
        wxAuiManagerEvent event(wxEVT_AUI_PANE_BUTTON);
        event.SetManager(&layer->Manager());
        event.SetPane(&layer->AuiPaneOf(id));
        event.SetButton(button);
        // ProcessEvent runs the handlers synchronously, so their recorded calls are present when
        // this returns.
        frame->GetEventHandler()->ProcessEvent(event);
    }
    int Made(PaneId id) const {
        // find instead of operator[], so asking about a never-made pane returns 0 and inserts
        // nothing.
        auto it = made.find(id);
        return it == made.end() ? 0 : it->second;
    }

    wxFrame* frame = nullptr;
    wxPanel* sessions = nullptr;
    dockfake::RecordingFrame recorder;
    std::unique_ptr<CTabGroupLayer> layer;
    std::unique_ptr<DockingPanes> panes;
    std::map<PaneId, int> made;
    std::map<PaneId, int> attached;
};

class DockingGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before the window is built.
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&cache_);
        win_ = std::make_unique<DockingWindow>();
    }
    void TearDown() override {
        win_.reset();
        // Cleared only after the window is destroyed, so nothing it tears down can reach a
        // dangling cache.
        SetCurrentThemeCache(nullptr);
    }

    // Creates the panes as a first start does and lets the frame lay them out.
    void Start() {
        // No profile, so the panes get the first-start layout.
        win_->panes->CreateDockingPanes(std::nullopt);
        win_->Pump();
    }

    // Declared first, so it is constructed before the profile and destroyed after it.
    testsupport::TestEnvironment env_;
    velmora::platform::Profile profile_;
    // Built from profile_, which is declared above it and therefore already constructed.
    ThemeCache cache_{profile_};
    std::unique_ptr<DockingWindow> win_;
};

// Lets gtest print a PaneId as its integer in failure messages.
inline void PrintTo(PaneId id, std::ostream* os) { *os << ToInt(id); }
