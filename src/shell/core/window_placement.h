#pragma once
// The main window's stored placement: a 44-byte little-endian record laid out
// as the classic window-placement structure, and the size rules of the frame.
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::ui {

struct PlacementRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const PlacementRect&) const = default;
};

inline constexpr uint32_t kShowNormal = 1;
inline constexpr uint32_t kShowMinimized = 2;
inline constexpr uint32_t kShowMaximized = 3;
inline constexpr size_t kWindowPlacementSize = 44;

struct WindowPlacement {
    uint32_t flags = 0;
    uint32_t showCmd = kShowNormal;
    int32_t minX = -1, minY = -1;  // minimised position (unused here)
    int32_t maxX = -1, maxY = -1;  // maximised position (unused here)
    PlacementRect normal;          // the window's rectangle when neither maximised nor minimised
    bool operator==(const WindowPlacement&) const = default;
};

// How far from the origin a stored rectangle's edges may lie: beyond any
// desktop, and far enough inside int32 that its sizes and shifts cannot
// overflow.
inline constexpr int32_t kPlacementCoordinateLimit = 1 << 20;

std::vector<uint8_t> EncodePlacement(const WindowPlacement& placement);
// None unless `bytes` holds exactly 44 bytes whose length field says 44, and
// whose normal rectangle is one: its edges within kPlacementCoordinateLimit
// of the origin, its right and bottom edges not before its left and top.
std::optional<WindowPlacement> DecodePlacement(const std::vector<uint8_t>& bytes);

// The record to store at exit: none while the window is minimised, so the
// previous run's value stays.
std::optional<WindowPlacement> PlacementToStore(bool iconised, bool maximised, const PlacementRect& normal);

// A rectangle that lies wholly on the displays stays. Any other moves onto
// the display it overlaps most, else onto the nearest one, and lies wholly
// on it: shifted, and cut to the display's size where larger. With no
// display the rectangle stays.
PlacementRect MoveOntoDisplays(const PlacementRect& rect, const std::vector<PlacementRect>& displays);

// The frame's minimum width: 600 pixels at 96 DPI.
int MinFrameWidth(int dpi);

// The frame height at which the left action pane shows all its buttons.
// `paneHeight` is none while the pane has no window; `decorationHeight` is
// the frame's height minus its client height.
int GetMinFrameHeight(int leftPaneMinHeight, std::optional<int> paneHeight, int frameHeight,
                      int decorationHeight);

}  // namespace velmora::ui
