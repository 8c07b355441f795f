#pragma once
// The GUI tests' helpers. wxWidgets is started once per test binary by the
// shared test main (gui_test_main.cpp); tests create their windows, pump
// events until what they wait for has happened, and destroy their windows.
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/window.h>

#include <wx/string.h>

#include <chrono>
#include <functional>
#include <optional>

#include "widgets/core/color.h"

using namespace velmora::ui;

namespace testsupport {

// Handles every event that is waiting now (toolkit events, queued wx events
// and one round of idle processing, which also deletes destroyed windows).
void PumpPendingEvents();

// Pumps events until `condition` holds or `timeout` passes; returns the
// condition's last value. Never sleeps longer than a millisecond at a time.
bool PumpEventsUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Destroys a top-level window and pumps until it has been deleted.
void DestroyTopLevel(wxWindow* window);

// Paints with `paint` into a bitmap of `size` first filled with
// `background`, and returns the result.
wxImage RenderToImage(const wxSize& size, COLORREF background,
                      const std::function<void(wxDC&)>& paint);

// The colour of one pixel as a COLORREF.
COLORREF PixelAt(const wxImage& image, int x, int y);

// True when any pixel of `area` has exactly `color`.
bool AreaHasColor(const wxImage& image, const wxRect& area, COLORREF color);

// The smallest rectangle that holds every pixel differing from `background`;
// empty when there is none.
wxRect InkBounds(const wxImage& image, COLORREF background);

// The clipboard's text; none when the clipboard cannot be opened or holds no text.
std::optional<wxString> ClipboardText();

}  // namespace testsupport
