/*
 * Turns a chart value or a session's timing into paint steps for one report cell: bar fills and
 * text labels, each with its rectangle. CChartReportRecordItem maps values linearly from its
 * minimum to maximum span onto the cell's bar area and labels the bar's end with a formatted
 * value. The timeline item reuses that mapping. Its span is either one session's own times or a
 * range given by the caller, and it draws all phases on one bar or a single phase. The arithmetic
 * runs in 128 bits and is clamped before it becomes an int coordinate. Compare orders items by
 * value, or by send start for the timeline.
 */
#include "tools/core/chart_bars.h"

#include <algorithm>

#include "widgets/core/cell_format.h"

namespace velmora::ui {

namespace {

// Pixel coordinates are kept within this bound, far outside any cell.
constexpr __int128 kCoordinateBound = int64_t{1} << 30;

int ToCoordinate(__int128 value) {
    // Clamping before the cast keeps the result within int. For example, 5000000000 becomes
    // 1073741824.
    return static_cast<int>(std::clamp(value, -kCoordinateBound, kCoordinateBound));
}

// Yields -1, 0 or 1 by comparing rather than subtracting, since a difference of two int64 values
// could overflow.
int CompareValues(int64_t a, int64_t b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

BarRect FitChartLabel(const BarRect& label, int textWidth, const BarRect& cell) {
    // The label rectangle is kept as it is when the text fits in it and does not pass the cell's
    // right edge.
    if (textWidth <= label.right - label.left && static_cast<int64_t>(label.left) + textWidth <= cell.right)
        return label;
    BarRect fitted = label;
    fitted.right = ToCoordinate(static_cast<__int128>(label.left) + textWidth);
    // Text running past the cell is shifted left to end at the cell's edge, but never starts left
    // of the cell. For example, cell 0..100, label at 80 and text 40 wide gives 60..100.
    if (fitted.right > cell.right) {
        fitted.left = std::max(cell.left, cell.right - textWidth);
        fitted.right = fitted.left + textWidth;
    }
    return fitted;
}

std::string MillisecondsLabel(int64_t milliseconds) { return FormatLabelValue("%I64d ms", milliseconds, 0); }

// span_ is maximum minus minimum as TimeDifference gives it; GetBarRect divides by it.
CChartReportRecordItem::CChartReportRecordItem(int64_t value, int32_t count, int64_t minimum, int64_t maximum,
                                               BarLabelKind labelKind, const char* format)
    : value_(value),
      count_(count),
      labelKind_(labelKind),
      format_(format),
      minimum_(minimum),
      maximum_(maximum),
      span_(TimeDifference(maximum, minimum)) {}

BarRect CChartReportRecordItem::GetBarRect(const BarRect& area, int64_t from, int64_t to) const {
    BarRect rect = area;
    // With a zero span every bar fills the whole area, and there is no division.
    if (span_ == 0) return rect;
    const __int128 width = static_cast<__int128>(area.right) - area.left;
    // Linear mapping: with area 10..210, minimum 0 and span 1000, from = 250 gives left 10 + 250 *
    // 200 / 1000 = 60.
    rect.left = ToCoordinate(area.left + (static_cast<__int128>(from) - minimum_) * width / span_);
    rect.right = ToCoordinate(area.left + (static_cast<__int128>(to) - minimum_) * width / span_);
    return rect;
}

BarRect CChartReportRecordItem::GetLabelRect(const BarRect& area, int64_t position) const {
    // The position's x is found as a zero-width bar at that value. The label sits at fixed offsets
    // from it and spans the area's full height.
    const BarRect at = GetBarRect(area, position, position);
    return {ToCoordinate(static_cast<__int128>(at.left) + kLabelLeftOffset), area.top,
            ToCoordinate(static_cast<__int128>(at.left) + kLabelRightOffset), area.bottom};
}

std::string CChartReportRecordItem::LabelText() const {
    // Items built without a format, as the timeline items are, get no label here.
    if (format_ == nullptr) return {};
    switch (labelKind_) {
        case BarLabelKind::Size:
            // Sizes are passed in kilobytes; for example, 2048 bytes reaches the format as 2048 /
            // 1024 = 2.0.
            return FormatLabelValue(format_, static_cast<double>(value_) / 1024.0, count_);
        case BarLabelKind::Plain:
            return FormatLabelValue(format_, value_, count_);
    }
    return {};
}

BarRect CChartReportRecordItem::BarArea(const BarRect& cell, int labelRoom) {
    // The area is inset 2 pixels at the left and top and 4 at the bottom. labelRoom pixels are
    // kept free at the right for a label past the bar's end.
    return {cell.left + 2, cell.top + 2, cell.right - labelRoom, cell.bottom - 4};
}

void CChartReportRecordItem::AddLabel(std::vector<ChartPaintStep>& steps, const BarRect& area, int64_t position,
                                      std::string text) const {
    steps.push_back({ChartPaintStep::Kind::Label, GetLabelRect(area, position), 0, std::move(text)});
}

std::vector<ChartPaintStep> CChartReportRecordItem::Paint(const BarRect& cell) const {
    const BarRect area = BarArea(cell, kBarLabelRoom);
    std::vector<ChartPaintStep> steps;
    // The bar runs from value 0 to the item's value; with a minimum of 0 it starts at the area's
    // left edge.
    steps.push_back({ChartPaintStep::Kind::Fill, GetBarRect(area, 0, value_), kChartBarColor, {}});
    if (std::string text = LabelText(); !text.empty()) AddLabel(steps, area, value_, std::move(text));
    return steps;
}

int CChartReportRecordItem::Compare(const CChartReportRecordItem& other) const { return CompareValues(value_, other.value_); }

// The per-phase item spans the session from its start to its receive end, so the phase is placed
// within that one session; it has value 0 and no format.
CChartTimelineReportRecordItem::CChartTimelineReportRecordItem(const link::TimingBlock& timing, TimelinePhase phase)
    : CChartReportRecordItem(0, 0, StartOf(timing), timing.recvEnd, BarLabelKind::Size, nullptr),
      timing_(timing),
      phase_(phase),
      total_(TimeDifference(timing.recvEnd, StartOf(timing))) {}

// The span here is the caller's minimum and maximum rather than the session's own, which places
// this session within that range.
CChartTimelineReportRecordItem::CChartTimelineReportRecordItem(const link::TimingBlock& timing, int64_t minimum, int64_t maximum)
    : CChartReportRecordItem(0, 0, minimum, maximum, BarLabelKind::Size, nullptr),
      timing_(timing),
      phase_(TimelinePhase::All),
      total_(TimeDifference(timing.recvEnd, StartOf(timing))) {}

CChartTimelineReportRecordItem::PhaseSpan CChartTimelineReportRecordItem::SpanOf(const link::TimingBlock& t, TimelinePhase phase) {
    switch (phase) {
        case TimelinePhase::Connect: return {t.conStart, t.conEnd, kTimelineConnectColor, false};
        case TimelinePhase::ConnectionWait: return {t.conEnd, t.sendStart, kTimelineSpanColor, true};
        case TimelinePhase::Send: return {t.sendStart, t.sendEnd, kTimelineSendColor, false};
        case TimelinePhase::ServerWait: return {t.sendEnd, t.recvStart, kTimelineSpanColor, true};
        case TimelinePhase::Receive: return {t.recvStart, t.recvEnd, kTimelineReceiveColor, false};
        case TimelinePhase::All: break;
    }
    // All, and any other value, give an empty span in no colour.
    return {0, 0, 0, false};
}

std::string CChartTimelineReportRecordItem::LabelText() const {
    if (phase_ == TimelinePhase::All) return MillisecondsLabel(total_);
    const PhaseSpan span = SpanOf(timing_, phase_);
    // A phase that ends before it starts is labelled as no wait only for the two waiting phases;
    // any other phase gets no label.
    if (span.to < span.from) return span.wait ? kNoWaitLabel : std::string();
    return MillisecondsLabel(TimeDifference(span.to, span.from));
}

void CChartTimelineReportRecordItem::PaintPhase(std::vector<ChartPaintStep>& steps, const BarRect& area,
                                                const PhaseSpan& span) const {
    BarRect rect = GetBarRect(area, span.from, span.to);
    // A phase of zero width is widened to one pixel so it still shows.
    if (rect.left == rect.right) rect.right = rect.left + 1;
    // A reversed span draws no fill; a waiting one still gets the no-wait label at its end.
    if (span.to < span.from) {
        if (span.wait) AddLabel(steps, area, span.to, kNoWaitLabel);
        return;
    }
    steps.push_back({ChartPaintStep::Kind::Fill, rect, span.color, {}});
    AddLabel(steps, area, span.to, MillisecondsLabel(TimeDifference(span.to, span.from)));
}

std::vector<ChartPaintStep> CChartTimelineReportRecordItem::Paint(const BarRect& cell) const {
    const BarRect area = BarArea(cell, kTimelineLabelRoom);
    const link::TimingBlock& t = timing_;
    std::vector<ChartPaintStep> steps;
    if (phase_ == TimelinePhase::All) {
        const auto fill = [&](COLORREF color, int64_t from, int64_t to) {
            steps.push_back({ChartPaintStep::Kind::Fill, GetBarRect(area, from, to), color, {}});
        };
        // The whole session is filled first in the span colour, then connect, send and receive are
        // painted over it, so the gaps between them show as waits.
        fill(kTimelineSpanColor, StartOf(t), t.recvEnd);
        fill(kTimelineConnectColor, t.conStart, t.conEnd);
        fill(kTimelineSendColor, t.sendStart, t.sendEnd);
        fill(kTimelineReceiveColor, t.recvStart, t.recvEnd);
        AddLabel(steps, area, t.recvEnd, MillisecondsLabel(total_));
    } else if (phase_ >= TimelinePhase::Connect && phase_ <= TimelinePhase::Receive) {
        PaintPhase(steps, area, SpanOf(t, phase_));
    }
    return steps;
}

int CChartTimelineReportRecordItem::Compare(const CChartTimelineReportRecordItem& other) const {
    // Timeline rows compare by send start, so the timeline's ascending sort lists sessions in the
    // order they were sent.
    return CompareValues(timing_.sendStart, other.timing_.sendStart);
}

}  // namespace velmora::ui
