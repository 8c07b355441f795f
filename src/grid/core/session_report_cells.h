#pragma once
// The sessions grids' own cells, free of any toolkit: the URL cell with its
// traffic chip (the number of WebSocket messages, Server-Sent-Events events or
// gRPC messages, a clickable button that opens the stream pane), the
// application cell (the process name with an "x86" badge), and the texts they
// show. The sessions grids read these texts from the transaction whenever a
// row is drawn; the cell classes hold them for grids that keep their cells.
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/badge_cell.h"
#include "grid/core/cell_source.h"

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

// The item control id of a row's traffic chip; its click opens the Messages
// or Events pane for the row's transaction.
inline constexpr int kStreamMessagesButtonId = 1001;

// The texts of the chip's tooltip, by the pane the click opens.
inline constexpr std::string_view kMessagesChipHint = "Click to show the messages in the Messages pane";
inline constexpr std::string_view kEventsChipHint = "Click to show the events in the Events pane";

// The chip's count formats: "%d msg" and "%d evt".
enum class CountFormat { Messages, Events };

// Empty for a count of 0 or below (a chip never reads 0), else the count in
// the format.
std::string FormatCount(int count, CountFormat format);

// The larger of each side's declared gRPC message count and its number of
// stored message records, both sides added.
int GetGrpcMessageCount(const session::HttpTransaction& transaction);
// A gRPC session with `count` messages: false for a count of 0 or below, else
// true when the transaction says gRPC by its flag, by any of its gRPC texts,
// by a declared count or by a stored message on either side.
bool IsGrpcSession(const session::HttpTransaction& transaction, int count);

// The chip's text: the WebSocket frames of both sides, the Server-Sent-Events
// events (the larger of the declared total and those stored) or the gRPC
// messages; empty for any other session and for none.
std::string FormatMessageBadge(const session::HttpTransaction* transaction);
// The chip's tooltip: which pane a click opens (the Messages pane for
// WebSocket and gRPC sessions, the Events pane for Server-Sent-Events ones);
// empty for any other session. Shown only while there is a chip.
std::string FormatChipHint(const session::HttpTransaction* transaction);

// An application label split for display.
struct ApplicationLabel {
    std::string label;  // as given
    std::string name;   // without its architecture suffixes; the label when nothing is left
    std::string badge;  // "x86" when the label ends in " x86" or " *32" (any case), else empty
};
ApplicationLabel SplitApplicationLabel(std::string_view label);
// The name part of SplitApplicationLabel alone.
std::string GetApplicationName(std::string_view label);
// The same name as a view into `label`.
std::string_view GetApplicationNameView(std::string_view label);

// The application cell: shows the process name and its architecture badge;
// its value (what the exports and the cell text read) stays the full label.
class CXTPReportRecordItemApplicationQel : public CXTPReportRecordItemBadgeQel {
public:
    explicit CXTPReportRecordItemApplicationQel(std::string_view label = {});

    using CXTPReportRecordItemBadgeQel::SetValue;
    // Splits the label: the shown text becomes the name, the badge the
    // architecture badge.
    void SetValue(std::string_view label) override;
    std::string GetValue() const override { return label_; }
    const std::string& GetName() const { return name_; }

private:
    std::string label_;
    std::string name_;
};

// The chip's button: its caption is the chip text; the view lays it out and
// draws it as a chip (its look), at the end of the cell's buttons.
struct CTrafficChipReportRecordItemButton : ItemButton {
    explicit CTrafficChipReportRecordItemButton(std::string_view chipText = {});
};
bool IsTrafficChipButton(const ItemButton& button);

// The URL cell: its text, and the chip's text and hint.
class CXTPReportRecordItemTrafficChipQel : public CXTPReportRecordItemTextQel {
public:
    using CXTPReportRecordItemTextQel::CXTPReportRecordItemTextQel;

    // Also the button's caption; empty: no chip is drawn.
    void SetChipText(std::string_view text);
    const std::string& GetChipText() const { return button_.caption; }
    void SetHint(std::string_view text) { hint_ = text; }
    const std::string& GetHint() const { return hint_; }
    const CTrafficChipReportRecordItemButton& GetChipButton() const { return button_; }

    // The hint over the chip as the last paint placed it: true with the hint
    // and the chip's rectangle when the point lies in the drawn chip and the
    // cell has a chip text and a hint; false leaves the cell's own tooltip.
    bool GetToolTipAt(int x, int y, const std::vector<PlacedItemButton>& buttons, std::string& text,
                      ViewRect& rect) const;

private:
    CTrafficChipReportRecordItemButton button_;
    std::string hint_;
};

// A URL cell with `text` and the transaction's chip text and hint.
CXTPReportRecordItemTrafficChipQel CreateUrlCell(const session::HttpTransaction* transaction,
                                                 std::string_view text);

}  // namespace velmora::ui
