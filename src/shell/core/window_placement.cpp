/*
 * Stores and restores a window's placement as a fixed little-endian byte layout for the profile.
 * Decoding rejects a blob of the wrong size, edges beyond kPlacementCoordinateLimit and inverted
 * rectangles. PlacementToStore decides what is worth saving, and MoveOntoDisplays brings a
 * rectangle back onto the current displays. The remaining functions derive the frame's minimum
 * width and height.
 */
#include "shell/core/window_placement.h"

#include <algorithm>
#include <climits>

#include "platform/profile.h"
#include "widgets/core/dpi.h"

namespace velmora::ui {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    // Least significant byte first, so the layout does not depend on the host's byte order.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetU32(const std::vector<uint8_t>& in, size_t at) {
    uint32_t value = 0;
    // Reads bytes at to at+3; the caller keeps at+4 within the vector.
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return value;
}

int32_t GetI32(const std::vector<uint8_t>& in, size_t at) { return static_cast<int32_t>(GetU32(in, at)); }

long long OverlapArea(const PlacementRect& a, const PlacementRect& b) {
    // Widened to long long so differences of far-apart 32-bit edges, and their product, do not
    // overflow.
    const long long width = static_cast<long long>(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const long long height = static_cast<long long>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    // Rectangles that only touch or do not meet give 0.
    return width > 0 && height > 0 ? width * height : 0;
}

// Distance along one axis between [a0, a1) and [b0, b1); 0 when they meet.
long long Gap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    // Example: [0, 10) and [15, 20) are 5 apart.
    if (a1 <= b0) return static_cast<long long>(b0) - a1;
    if (b1 <= a0) return static_cast<long long>(a0) - b1;
    return 0;
}

// Shifts [lo, hi) into [min, max) keeping its length; cut to [min, max)
// when longer.
void ShiftInto(int32_t& lo, int32_t& hi, int32_t min, int32_t max) {
    // Example: [1800, 2200) shifted into [0, 1920) keeps length 400 and becomes [1520, 1920);
    // [-100, 3000) is cut to length 1920 and starts at 0.
    const int32_t length = std::min(hi - lo, max - min);
    if (lo + length > max) lo = max - length;
    if (lo < min) lo = min;
    hi = lo + length;
}

}  // namespace

std::vector<uint8_t> EncodePlacement(const WindowPlacement& p) {
    std::vector<uint8_t> out;
    out.reserve(kWindowPlacementSize);
    // Eleven 32-bit values in this order, the size first; DecodePlacement reads them back at
    // offsets 0 to 40 in steps of 4.
    for (uint32_t value :
         {static_cast<uint32_t>(kWindowPlacementSize), p.flags, p.showCmd, static_cast<uint32_t>(p.minX),
          static_cast<uint32_t>(p.minY), static_cast<uint32_t>(p.maxX), static_cast<uint32_t>(p.maxY),
          static_cast<uint32_t>(p.normal.left), static_cast<uint32_t>(p.normal.top),
          static_cast<uint32_t>(p.normal.right), static_cast<uint32_t>(p.normal.bottom)}) {
        PutU32(out, value);
    }
    return out;
}

std::optional<WindowPlacement> DecodePlacement(const std::vector<uint8_t>& bytes) {
    // The vector length and the stored leading size must both match, so a truncated or foreign
    // blob is refused.
    if (bytes.size() != kWindowPlacementSize || GetU32(bytes, 0) != kWindowPlacementSize) return std::nullopt;
    WindowPlacement p;
    p.flags = GetU32(bytes, 4);
    p.showCmd = GetU32(bytes, 8);
    p.minX = GetI32(bytes, 12);
    p.minY = GetI32(bytes, 16);
    p.maxX = GetI32(bytes, 20);
    p.maxY = GetI32(bytes, 24);
    p.normal = {GetI32(bytes, 28), GetI32(bytes, 32), GetI32(bytes, 36), GetI32(bytes, 40)};
    const platform::ProfileIntRange edges{-kPlacementCoordinateLimit, kPlacementCoordinateLimit};
    for (const int32_t edge : {p.normal.left, p.normal.top, p.normal.right, p.normal.bottom})
        if (!edges.Holds(edge)) return std::nullopt;
    // A width or height below 0 means an inverted rectangle; a zero size is accepted.
    if (p.normal.Width() < 0 || p.normal.Height() < 0) return std::nullopt;
    return p;
}

std::optional<WindowPlacement> PlacementToStore(bool iconised, bool maximised, const PlacementRect& normal) {
    // A minimised window stores nothing, so the placement saved before it was minimised stays.
    if (iconised) return std::nullopt;
    WindowPlacement p;
    // Only showCmd and the normal rectangle are set; flags and the minimised and maximised
    // positions keep their defaults.
    p.showCmd = maximised ? kShowMaximized : kShowNormal;
    p.normal = normal;
    return p;
}

PlacementRect MoveOntoDisplays(const PlacementRect& rect, const std::vector<PlacementRect>& displays) {
    if (displays.empty()) return rect;
    // The displays do not overlap one another: the rectangle lies wholly on
    // them when its parts on each add up to all of it.
    long long covered = 0, mostOverlap = 0;
    const PlacementRect* target = nullptr;
    for (const auto& display : displays) {
        const long long overlap = OverlapArea(rect, display);
        covered += overlap;
        if (overlap > mostOverlap) {
            mostOverlap = overlap;
            target = &display;
        }
    }
    // Example: a rectangle split across two side-by-side displays sums to its full area and is
    // left where it is. A zero-sized rectangle never passes this test and is always moved.
    if (rect.Width() > 0 && rect.Height() > 0 &&
        covered >= static_cast<long long>(rect.Width()) * rect.Height())
        return rect;
    // No display overlaps the rectangle, so the nearest one by squared gap distance is chosen,
    // ties going to the earlier display.
    if (target == nullptr) {
        long long best = LLONG_MAX;
        for (const auto& display : displays) {
            const long long dx = Gap(rect.left, rect.right, display.left, display.right);
            const long long dy = Gap(rect.top, rect.bottom, display.top, display.bottom);
            const long long distance = dx * dx + dy * dy;
            if (distance < best) {
                best = distance;
                target = &display;
            }
        }
    }
    PlacementRect moved = rect;
    // Each axis is shifted separately, so the result lies on the target display, cut to its size
    // when larger.
    ShiftInto(moved.left, moved.right, target->left, target->right);
    ShiftInto(moved.top, moved.bottom, target->top, target->bottom);
    return moved;
}

// The 600-unit minimum width, scaled for `dpi` by ScaleByDpi.
int MinFrameWidth(int dpi) { return ScaleByDpi(600, dpi); }

int GetMinFrameHeight(int leftPaneMinHeight, std::optional<int> paneHeight, int frameHeight,
                      int decorationHeight) {
    const int h = leftPaneMinHeight;
    // With a known pane height below the frame's, the part of the frame outside the pane is added.
    // Example: minimum 300, pane 500, frame 700 gives 500. Otherwise the decoration height is
    // added, but the result never falls below h.
    if (paneHeight && *paneHeight > 0 && *paneHeight < frameHeight) {
        const int difference = frameHeight - *paneHeight;
        if (difference > 0) return h + difference;
    }
    // The frame that would hold a client area h high.
    return std::max(h, h + decorationHeight);
}

}  // namespace velmora::ui
