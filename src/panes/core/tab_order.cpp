/*
 * Works out Tab order from the field rectangles alone. ReadingOrder sorts indices by top edge,
 * cuts them into rows and sorts each row by left edge. NextField rebuilds that order on every call
 * and steps from the current index, wrapping at both ends.
 */
#include "panes/core/tab_order.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace velmora::ui {

std::vector<size_t> ReadingOrder(const std::vector<FieldRect>& fields) {
    std::vector<size_t> byTop(fields.size());
    std::iota(byTop.begin(), byTop.end(), size_t{0});
    // The sort is stable, so fields with equal top and left keep their index order.
    std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) {
        return std::tie(fields[a].y, fields[a].x) < std::tie(fields[b].y, fields[b].x);
    });
    std::vector<size_t> order;
    order.reserve(fields.size());
    size_t rowStart = 0;
    while (rowStart < byTop.size()) {
        const FieldRect& first = fields[byTop[rowStart]];
        // Integer division. A first field at y=10 with height 30 gives middle 25: a field at y=20
        // joins the row, one at y=25 starts the next.
        const int middle = first.y + first.height / 2;
        size_t rowEnd = rowStart + 1;
        while (rowEnd < byTop.size() && fields[byTop[rowEnd]].y < middle) ++rowEnd;
        std::vector<size_t> row(byTop.begin() + static_cast<std::ptrdiff_t>(rowStart),
                                byTop.begin() + static_cast<std::ptrdiff_t>(rowEnd));
        std::stable_sort(row.begin(), row.end(), [&](size_t a, size_t b) {
            return std::tie(fields[a].x, fields[a].y) < std::tie(fields[b].x, fields[b].y);
        });
        order.insert(order.end(), row.begin(), row.end());
        rowStart = rowEnd;
    }
    return order;
}

std::optional<size_t> NextField(const std::vector<FieldRect>& fields, std::optional<size_t> current, bool forward) {
    if (fields.empty()) return std::nullopt;
    const std::vector<size_t> order = ReadingOrder(fields);
    const auto at = current ? std::find(order.begin(), order.end(), *current) : order.end();
    // When there is no current index, or it is not found, forward gives the first field and
    // backward the last.
    if (at == order.end()) return forward ? order.front() : order.back();
    const size_t place = static_cast<size_t>(at - order.begin());
    if (forward) return order[(place + 1) % order.size()];
    // Adding the size before subtracting keeps the unsigned index from wrapping below zero. With 4
    // fields, stepping back from place 0 gives (0+4-1)%4 = 3.
    return order[(place + order.size() - 1) % order.size()];
}

}  // namespace velmora::ui
