#pragma once
// Making and closing the real main window in the window tests.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>
#include <wx/toplevel.h>

#include "grid/grid_control.h"
#include "link/ipc_client.h"
#include "platform/profile.h"
#include "widgets/core/theme.h"
#include "shell/main_frame.h"
#include "support/engine_host.h"
#include "support/engine_process.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::ui;

// Creates the window and shows it; null when creation failed (the window is
// then gone already).
inline CMainFrame* CreateShownFrame(bool firstRun, velmora::platform::Profile& profile, IPCControllerClient& client) {
    auto* frame = new CMainFrame(firstRun, profile, client);
    if (!frame->CreateMainWindow()) return nullptr;
    frame->Show();
    testsupport::PumpEventsUntil([frame] { return frame->IsShownOnScreen(); });
    return frame;
}

// What GTK draws of `window` now (its children included), into a memory
// image; the screen is not read. GTK refuses to draw a widget whose size is
// still to be allocated (it warns and draws nothing), so such a draw is
// retried after the events that allocate it have run.
inline wxImage DrawnImage(wxWindow* window) {
    GtkWidget* widget = window->GetHandle();
    static bool refused = false;
    const auto noteRefusal = [](const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
        if (message != nullptr && std::strstr(message, "alloc_needed") != nullptr) refused = true;
    };
    for (int attempt = 0;; ++attempt) {
        GtkAllocation size;
        gtk_widget_get_allocation(widget, &size);
        if (size.width <= 0 || size.height <= 0) return {};
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
        cairo_t* cr = cairo_create(surface);
        refused = false;
        const guint handler = g_log_set_handler("Gtk", G_LOG_LEVEL_CRITICAL, noteRefusal, nullptr);
        gtk_widget_draw(widget, cr);
        g_log_remove_handler("Gtk", handler);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        if (refused && attempt < 50) {
            cairo_surface_destroy(surface);
            testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(100));
            continue;
        }
        EXPECT_FALSE(refused) << "GTK kept the window's allocation pending";
        wxImage image(size.width, size.height);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
            }
        cairo_surface_destroy(surface);
        return image;
    }
}

// The transaction ids of `rows`, in their order.
inline std::vector<uint32_t> TransactionIds(const std::vector<GridRowEntry>& rows) {
    std::vector<uint32_t> ids;
    for (const GridRowEntry& row : rows) ids.push_back(row.transactionId);
    return ids;
}

// The ids of the sessions selected in `grid`.
inline std::vector<uint32_t> SelectedIds(const CGridControl& grid) {
    std::vector<GridRowEntry> rows;
    grid.GetSelectedTransactions(rows);
    return TransactionIds(rows);
}

// Closes the window as the user does and pumps until it has been deleted.
inline void CloseFrame(CMainFrame* frame) {
    frame->Close(true);
    testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); });
}

// Runs the window's command `id` as its menu or ribbon does.
inline void RunCommand(CMainFrame* frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame->ProcessWindowEvent(command);
}

// The window's surroundings: a test engine in the test's own namespace,
// folders and profile, a client for the window and the theme cache.
class MainFrameWithTestEngine : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_.CreateAll());
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
    }

    testsupport::TestEnvironment env_;
    testsupport::TestEngine engine_;
    IPCControllerClient client_;
    velmora::platform::Profile profile_;
    ThemeCache themeCache_{profile_};
};

// The same with the theme cache made current for the test's main window
// `frame_`, which is closed when the test ends.
class MainFrameWithThemeCache : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        MainFrameWithTestEngine::SetUp();
        SetCurrentThemeCache(&themeCache_);
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
        SetCurrentThemeCache(nullptr);
    }

    CMainFrame* frame_ = nullptr;
};

// The window fed by velmora-engine, which makes the engine's objects itself
// (no test engine here): Start runs it with the arguments, then makes the
// window (for a first run when asked), shown at 1400 x 900. The window is
// closed when the test ends.
class MainFrameWithStandInProcess : public MainFrameWithTestEngine {
protected:
    void SetUp() override { ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath())); }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
    }
    void Start(const std::vector<std::string>& arguments, bool firstRun = false) {
        standIn_ = std::make_unique<EngineProcess>(env_, arguments);
        ASSERT_TRUE(standIn_->WaitReady()) << standIn_->Stderr();
        frame_ = CreateShownFrame(firstRun, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(10, 10, 1400, 900));
    }

    std::unique_ptr<EngineProcess> standIn_;
    CMainFrame* frame_ = nullptr;
};
