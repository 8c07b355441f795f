#pragma once
// The bar cells of the charts without their window: where a bar and its label
// go in a cell, the label's text, the order of two cells, and what drawing a
// cell paints, in order, as fills and labels that the window layer carries out.
//
// A fill whose right is not past its left paints nothing.
//
// CChartReportRecordItem is a horizontal bar from the scale's minimum to its
// value, with a short label after it. CChartTimelineReportRecordItem draws one
// session's timing on the same kind of scale: all its phases at once (the whole span, then connect,
// send and receive) or one phase alone, a wait that ends before it starts
// showing "no wait".
#include <cstdint>
#include <string>
#include <vector>

#include "link/timing_block.h"
#include "tools/core/chart_stats.h"
#include "widgets/core/color.h"

namespace velmora::ui {

// A rectangle in pixels: left and top inside, right and bottom one past.
struct BarRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const BarRect&, const BarRect&) = default;
};

// What the label shows: the value divided by 1024 (a double), or the value
// itself (a 64-bit integer). Other values show no label.
enum class BarLabelKind : int32_t { Size = 0, Plain = 1 };

enum class TimelinePhase : int32_t { All = 0, Connect = 1, ConnectionWait = 2, Send = 3, ServerWait = 4, Receive = 5 };

inline constexpr COLORREF kChartBarColor = MakeColorRef(125, 158, 190);
inline constexpr COLORREF kTimelineSpanColor = MakeColorRef(155, 177, 185);  // also both waits
inline constexpr COLORREF kTimelineConnectColor = MakeColorRef(223, 131, 82);
inline constexpr COLORREF kTimelineSendColor = MakeColorRef(49, 158, 212);
inline constexpr COLORREF kTimelineReceiveColor = MakeColorRef(85, 199, 61);
inline constexpr COLORREF kChartLabelColorDark = 0xE1E1E1;
inline constexpr COLORREF kChartLabelColorLight = 0x0C0C0C;

// Room kept right of the bars for their labels, and the label's own offsets.
inline constexpr int kBarLabelRoom = 80;
inline constexpr int kTimelineLabelRoom = 60;
inline constexpr int kLabelLeftOffset = 5;
inline constexpr int kLabelRightOffset = 85;

// One step of drawing a cell: a filled rectangle, or a label drawn on one
// line, vertically centred, in the theme's label colour and the report's font.
struct ChartPaintStep {
    enum class Kind : uint8_t { Fill, Label };
    Kind kind = Kind::Fill;
    BarRect rect;
    COLORREF color = 0;  // fills
    std::string text;    // labels
};

class CChartReportRecordItem {
public:
    // `format` is a literal (it is kept as a pointer), taking the label's
    // number and then `count`, such as "%.1f kb (%d)" or "%I64d ms"; null for none.
    CChartReportRecordItem(int64_t value, int32_t count, int64_t minimum, int64_t maximum, BarLabelKind labelKind,
                           const char* format);

    int64_t Value() const { return value_; }
    int32_t Count() const { return count_; }
    int64_t Minimum() const { return minimum_; }
    int64_t Maximum() const { return maximum_; }

    // The stretch from..to on the scale within `area` (top and bottom kept);
    // the whole area when the scale's span is 0. Values outside the scale
    // reach outside the area; coordinates are held within +-2^30.
    BarRect GetBarRect(const BarRect& area, int64_t from, int64_t to) const;
    // The label's rectangle at `position`: from 5 to 85 pixels right of it,
    // the area's height.
    BarRect GetLabelRect(const BarRect& area, int64_t position) const;
    // The label by the label kind and format; empty for no label.
    std::string LabelText() const;
    // The area the bar may fill in `cell`: inset 2 left and top, 4 at the
    // bottom, and `labelRoom` kept at the right.
    static BarRect BarArea(const BarRect& cell, int labelRoom);
    // Drawing of a bar cell.
    std::vector<ChartPaintStep> Paint(const BarRect& cell) const;

    // Negative, zero or positive as this value is below, equal to or above
    // the other's (whole 64-bit values).
    int Compare(const CChartReportRecordItem& other) const;

protected:
    void AddLabel(std::vector<ChartPaintStep>& steps, const BarRect& area, int64_t position, std::string text) const;

private:
    int64_t value_;
    int32_t count_;
    BarLabelKind labelKind_;
    const char* format_;
    int64_t minimum_;
    int64_t maximum_;
    int64_t span_;
};

class CChartTimelineReportRecordItem : public CChartReportRecordItem {
public:
    // One session's phases on a scale from its start (connect start, or send
    // start without a connect) to its receive end.
    CChartTimelineReportRecordItem(const link::TimingBlock& timing, TimelinePhase phase);
    // Every phase on a common scale of several sessions.
    CChartTimelineReportRecordItem(const link::TimingBlock& timing, int64_t minimum, int64_t maximum);

    const link::TimingBlock& Timing() const { return timing_; }
    TimelinePhase Phase() const { return phase_; }
    // Receive end minus the session's start.
    int64_t Total() const { return total_; }
    static int64_t StartOf(const link::TimingBlock& timing) {
        return timing.conStart != 0 ? timing.conStart : timing.sendStart;
    }

    std::vector<ChartPaintStep> Paint(const BarRect& cell) const;
    // The text the cell's label shows: the total for all phases, a phase's
    // length, "no wait" for a wait ending before it starts, or nothing for
    // another phase doing so.
    std::string LabelText() const;
    // By send start (whole 64-bit values).
    int Compare(const CChartTimelineReportRecordItem& other) const;

private:
    struct PhaseSpan {
        int64_t from;
        int64_t to;
        COLORREF color;
        bool wait;
    };
    // The phase's two times, colour and whether it is a wait; phase All has none.
    static PhaseSpan SpanOf(const link::TimingBlock& timing, TimelinePhase phase);
    void PaintPhase(std::vector<ChartPaintStep>& steps, const BarRect& area, const PhaseSpan& span) const;

    link::TimingBlock timing_;
    TimelinePhase phase_;
    int64_t total_;
};

// Where a label `textWidth` pixels wide is drawn so that it shows whole: its
// rectangle `label` when the text fits in it and in the cell; else widened to the text, and moved
// left, over the bar, as far as the text would pass the cell's right edge
// (never left of the cell).
BarRect FitChartLabel(const BarRect& label, int textWidth, const BarRect& cell);

// The text of a label that shows milliseconds.
std::string MillisecondsLabel(int64_t milliseconds);
inline constexpr const char* kNoWaitLabel = "no wait";

}  // namespace velmora::ui
