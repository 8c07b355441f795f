/*
 * Computes a strip button's geometry from fixed offsets off the client's edges. TextLeft and
 * TextRight are shared by the layout and the caption-fit test, so both agree on the caption's
 * room. HitClearArea tests the same bounds that LayoutFilterButton gives the clear slot. A picture
 * takes precedence over a kit icon.
 */
#include "grid/core/filter_button_layout.h"

#include <algorithm>

namespace velmora::ui {

namespace {

// Offsets from the right edge: the caption ends at 8, at 28 with the drop
// arrow (in 20 ... 8) and at 56 when active (the clear slot in 48 ... 28),
// wherever the arrow is.
constexpr int kMargin = 8;
constexpr int kArrowLeft = 20;
constexpr int kTextRightArrow = 28;
constexpr int kClearLeft = 48;
constexpr int kClearRight = 28;
constexpr int kTextRightActive = 56;
constexpr int kIconSlot = 16;
constexpr int kIconRoom = 22;      // picture slot and the gap after it
constexpr int kKitIconGap = 6;
constexpr int kMinCaptionRoom = 12;

int TextRight(const FilterButtonShape& shape, const ViewRect& client) {
    if (shape.active) return client.Right() - kTextRightActive;
    return client.Right() - (shape.dropArrow ? kTextRightArrow : kMargin);
}

int KitIconWidth(const FilterButtonShape& shape) {
    // A non-positive reported width falls back to the 12-pixel side.
    return shape.kitIconWidth > 0 ? shape.kitIconWidth : kFilterKitIconSide;
}

int TextLeft(const FilterButtonShape& shape, const ViewRect& client) {
    const int left = client.x + kMargin;
    if (shape.hasIcon) return left + kIconRoom;
    if (shape.hasKitIcon) return left + KitIconWidth(shape) + kKitIconGap;
    return left;
}

ViewRect Span(const ViewRect& client, int left, int right) {
    // The width is clamped at zero, so a client too narrow for a slot yields an empty rectangle
    // rather than a negative width.
    return {left, client.y, std::max(0, right - left), client.height};
}

}  // namespace

// Example with client x 0 and width 200, active, with the arrow and no picture: the arrow spans
// 180 to 192, the clear slot 152 to 172, and the caption 8 to 144. With a picture the caption
// starts at 30.
FilterButtonLayout LayoutFilterButton(const FilterButtonShape& shape, const ViewRect& client) {
    FilterButtonLayout layout;
    const int right = client.Right();
    if (shape.dropArrow) layout.arrow = Span(client, right - kArrowLeft, right - kMargin);
    if (shape.active) layout.clear = Span(client, right - kClearLeft, right - kClearRight);
    const int left = client.x + kMargin;
    if (shape.hasIcon) {
        layout.icon = Span(client, left, left + kIconSlot);
    } else if (shape.hasKitIcon) {
        const int height = shape.kitIconHeight > 0 ? shape.kitIconHeight : kFilterKitIconSide;
        // The kit icon is centred vertically and placed at the left margin in its own size.
        layout.kitIcon = {left, client.y + (client.height - height) / 2, KitIconWidth(shape), height};
    }
    layout.text = Span(client, TextLeft(shape, client), TextRight(shape, client));
    return layout;
}

int MeasureFilterButton(const FilterButtonShape& shape) {
    if (!shape.hasWindow) return 0;
    // Example: a caption of 80 with a picture, active, with the arrow gives 80 + 24 + 22 + 28 + 12
    // = 166.
    int width = shape.captionWidth + 24;
    if (shape.hasIcon) width += kIconRoom;
    if (shape.active) width += 28;
    if (shape.dropArrow) width += 12;
    return width;
}

bool MeasureCaptionFit(const FilterButtonShape& shape, const ViewRect& client) {
    if (!shape.hasWindow) return false;
    // The room is floored at 12, so in a client too narrow for any room the result is true for any
    // caption wider than 12. True means the caption does not fit.
    const int room = std::max(kMinCaptionRoom, TextRight(shape, client) - TextLeft(shape, client));
    return shape.captionWidth > room;
}

bool HitClearArea(const FilterButtonShape& shape, const ViewRect& client, int x, int y) {
    if (!shape.active || !shape.hasWindow) return false;
    // Half-open in both directions, matching the clear slot's 48 to 28 offsets from the right
    // edge.
    return x >= client.Right() - kClearLeft && x < client.Right() - kClearRight && y >= client.y &&
           y < client.Bottom();
}

ViewRect CenteredImageRect(const ViewRect& slot, int imageWidth, int imageHeight) {
    // Example: a 16 x 30 slot and a 20 x 12 image give 16 x 12, offset 0 across and 9 down.
    const int width = std::min(imageWidth, slot.width);
    const int height = std::min(imageHeight, slot.height);
    return {slot.x + std::max(0, (slot.width - width) / 2), slot.y + std::max(0, (slot.height - height) / 2), width,
            height};
}

}  // namespace velmora::ui
