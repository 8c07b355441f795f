#pragma once
// The logic of the value picker that a facet button opens, free of any
// toolkit: the values it offers (a column's distinct cell texts, or the
// facet's own list), the list it shows for a search, the chips of its chip
// mode and where they go, where the search edit, the list and the scroll bar
// go, the scroll bar's arithmetic, and what a choice does to the value map.
// UI thread only.
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/facets.h"
#include "grid/core/report_view_geometry.h"
#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

class ReportModel;

// What the strip hands the picker for one facet.
struct PickerFillRequest {
    int column = -1;  // the filter column's item index
    std::string searchCue;
    std::string noneFoundText;
    FacetValueKind kind = FacetValueKind::ColumnValues;
    int grouped = 0;
    std::vector<PickerEntry> entries;
};

// The item data of each line of the picker's list (bits).
enum PickerItemFlags : int {
    kPickerSelectable = 1,    // a value that can be chosen
    kPickerGroupCaption = 2,  // bold, muted, a separator above it
    kPickerNote = 4,          // the note shown when nothing matches
    kPickerGroupMember = 8,   // indented, no separator above it
};

// Ids of chip mode: chips from 5000, group captions from 5100.
inline constexpr int kFirstChipId = 5000;
inline constexpr int kLastChipId = 5099;
inline constexpr int kFirstChipCaptionId = 5100;
inline constexpr int kLastChipCaptionId = 5199;

// `a` sorts before `b`: their Texts with ASCII letters folded to lower case.
bool ComparePickerEntries(const PickerEntry& a, const PickerEntry& b);
// Sorts stably by ComparePickerEntries.
void SortPickerEntries(std::vector<PickerEntry>& entries);

// Appends the value {text, value, 1, 0}, both without leading white space and
// "[Empty]" when empty, unless an entry has that value (letter case ignored).
void AddPickerValue(std::vector<PickerEntry>& entries, std::string_view text, std::string_view value);

// The distinct values of a column (item index) of `model`, sorted: the value
// map's current value for it first, then the caption of the column's cell of
// every top-level record, shown or filtered out, cut before its first ';'
// and trimmed. The first form of a value is kept. Empty without a model, for
// a negative column or when the model has no such column (then only the
// current value).
std::vector<PickerEntry> CollectValues(const ReportModel* model, int column);

// The picker's entries for a request: its own list (sorted unless grouped)
// for the fixed kinds, the column's values otherwise.
std::vector<PickerEntry> BuildEntries(const ReportModel* model, const PickerFillRequest& request);

// The search as the list compares it: without leading white space, lower-cased.
std::string NormalizePickerSearch(std::string_view text);
// An empty search matches everything; else the entry's lower-cased Text contains it.
bool EntryMatchesSearch(const PickerEntry& entry, std::string_view search);

struct PickerListItem {
    PickerEntry entry;
    int flags = 0;
    friend bool operator==(const PickerListItem&, const PickerListItem&) = default;
};

struct PickerRefill {
    std::vector<PickerListItem> items;
    int selected = -1;  // none
    int topItem = 0;
};

// The list for a search: in a grouped list a caption comes just before its
// first matching value (every caption with an empty search) and values after
// the first caption are members; the note alone when nothing matches; the
// current value selected with the top item two above it.
PickerRefill RefillPickerList(const std::vector<PickerEntry>& entries, bool grouped, std::string_view searchText,
                              std::string_view currentValue, std::string_view noneFoundText);

// The value the picker starts with in chip mode: the current one when a
// value of the list has it (letter case ignored), else empty.
std::string ChipModeCurrentValue(const std::vector<PickerEntry>& entries, std::string_view currentValue);

struct ChipPlan {
    struct Chip {
        int id;
        std::string caption;
        std::string value;
    };
    struct Group {
        int captionId = 0;        // 0: no caption
        std::string caption;      // upper case
        std::vector<int> chips;   // indices into chips
    };
    std::vector<Chip> chips;
    std::vector<Group> groups;
};

// Groups from the captions, a chip for each selectable value (ids from 5000,
// building stops at the hundredth chip), captions with ids from 5100 while
// they last.
ChipPlan BuildChips(const std::vector<PickerEntry>& entries);
// Each chip's check: its value equals the current one, letter case ignored.
std::vector<bool> UpdateChipChecks(const ChipPlan& plan, std::string_view currentValue);
// The chip that takes the focus: the checked one, else the first; -1 without chips.
int ChipFocusIndex(const ChipPlan& plan, std::string_view currentValue);

struct PickerChipLayout {
    std::vector<ViewRect> captions;  // per group; empty for a group without caption
    std::vector<ViewRect> chips;
};

// Places the groups in `area`: 10 pixels of margin, each caption on a line
// of its own, chips 20 high flowing in rows 25 apart, 5 between chips, 10
// between groups. A chip is as wide as its caption + 20, at most the row.
PickerChipLayout LayoutChips(const ViewRect& area, const ChipPlan& plan, int captionHeight,
                       const std::vector<int>& chipCaptionWidths);

// The height of a chip popup whose client area `layout` was made for (the
// area starting one pixel in, inside the frame): down to its lowest chip or
// caption, the margin below it and the bottom frame pixel.
int ChipPopupHeight(const PickerChipLayout& layout);

struct PickerControlsLayout {
    ViewRect edit;
    ViewRect list;
    ViewRect scrollBar;  // empty while hidden
};

// List mode over a client of width x height: the edit along the top, the
// list below it, the scroll bar (when shown) right of the list.
PickerControlsLayout LayoutControls(int clientWidth, int clientHeight, int editHeight, bool scrollBarShown,
                                    int scrollBarWidth);

// Lines of the list that fit its client height; 20 for an item height that
// is not positive; at least 1.
int GetVisibleItemCount(int clientHeight, int itemHeight);

struct PickerScrollState {
    int topItem = 0;
    int minimum = 0;
    int maximum = 0;
    int page = 1;
    int position = 0;
    bool shown = false;
    friend bool operator==(const PickerScrollState&, const PickerScrollState&) = default;
};

// The themed scroll bar for `count` items of which `visible` fit, the top
// item lowered so that the last page is full.
PickerScrollState SyncScrollBar(int count, int visible, int topItem);

enum class PickerScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

// The list's new top item for a scroll bar notification.
int OnVScroll(PickerScrollCode code, int trackPosition, const PickerScrollState& bar, int count, int visible);

// The height of the chip captions' font from the popup's: two units smaller
// in magnitude (a negative height raised by 2, one above 1 lowered by 2).
int PickerCaptionFontHeight(int height);
// The colour of the chip captions: the text mixed into the background, 55 to 45.
COLORREF PickerCaptionTextColor(COLORREF text, COLORREF back);
// The one-pixel frame of the popup.
COLORREF PickerFrameColor(ThemeId theme);

// A choice from the list or a chip: the column's entry erased, the value
// stored when not empty. Nothing without a model.
void ApplyPickerValue(ReportModel* model, int column, std::string_view value);

}  // namespace velmora::ui
