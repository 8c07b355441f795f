/*
 * Supplies the value picker's toolkit-free logic, from the values it offers to the filter value it
 * stores. BuildEntries takes either a fixed list from the request or CollectValues, which reads
 * the model's ColumnValueFilters and the top-level records' captions, drops case-insensitive
 * duplicates through PickerValueSet and sorts. RefillPickerList narrows those entries to a search
 * and picks the current value. Chip mode runs BuildChips, then UpdateChipChecks and
 * ChipFocusIndex, then LayoutChips with widths indexed like plan.chips, then ChipPopupHeight. List
 * mode sizes its controls with LayoutControls and scrolls via GetVisibleItemCount, SyncScrollBar
 * and OnVScroll, and ApplyPickerValue writes the chosen value back into the same map CollectValues
 * reads.
 */
#include "grid/core/value_picker.h"

#include <algorithm>
#include <optional>
#include <cstdint>

#include "grid/core/record_filter.h"
#include "grid/core/report_model.h"
#include "grid/core/report_view_colors.h"
#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// Pixel sizes used only by LayoutChips and ChipPopupHeight.
constexpr int kChipMargin = 10;
constexpr int kChipHeight = 20;
constexpr int kChipRowStep = 25;
constexpr int kChipGap = 5;
constexpr int kChipPadding = 20;
constexpr int kCaptionGap = 4;
constexpr int kGroupGap = 10;
constexpr int kDefaultItemHeight = 20;

// Only leading white space goes; trailing white space stays, and an all-blank text gives an empty
// view.
std::string_view TrimFront(std::string_view text) {
    const size_t first = text.find_first_not_of(kCWhiteSpace);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// "  abc " becomes "abc " and "   " becomes kEmptyCellValue, so all blank cells share one entry.
std::string_view PickerValueText(std::string_view text) {
    const std::string_view trimmed = TrimFront(text);
    return trimmed.empty() ? kEmptyCellValue : trimmed;
}

// The values of a list, to find duplicates in any letter case at once: an
// open-addressing table of folded hashes and places in one text of the
// values, so a lookup touches one slot and, on a matching hash, one stretch
// of text.
class PickerValueSet {
public:
    // Indexes the values already in `entries` so Add rejects them too; the set keeps a reference,
    // so the vector must outlive it. The slot count must stay a power of two for the masking in
    // Insert.
    explicit PickerValueSet(std::vector<PickerEntry>& entries) : entries_(entries), slots_(64) {
        for (const PickerEntry& entry : entries) Insert(entry.Value);
    }
    // Duplicates are judged on the stored value, not the text, and the first form met is the one
    // kept.
    void Add(std::string_view text, std::string_view value) {
        const std::string_view storedValue = PickerValueText(value);
        if (!Insert(storedValue)) return;
        entries_.push_back({std::string(PickerValueText(text)), std::string(storedValue), 1, 0});
    }

private:
    // A free slot is marked by length kEmpty rather than 0, so an empty value can still be stored.
    struct Slot {
        size_t hash = 0;
        size_t offset = 0;
        size_t length = kEmpty;
    };
    static constexpr size_t kEmpty = static_cast<size_t>(-1);

    // FNV-1a over the value with its letters folded.
    static size_t FoldedHash(std::string_view value) {
        uint64_t hash = 14695981039346656037ull;
        for (char c : value) hash = (hash ^ static_cast<unsigned char>(AsciiToLower(c))) * 1099511628211ull;
        // The last shift folds high bits into the low ones, since Insert and Grow index with only
        // the low bits.
        return static_cast<size_t>(hash ^ (hash >> 29));
    }
    // False when the table holds `value` already, letter case ignored.
    bool Insert(std::string_view value) {
        const size_t hash = FoldedHash(value);
        // Linear probing wraps through the mask; the loop ends because the table is never more
        // than half full.
        const size_t mask = slots_.size() - 1;
        size_t index = hash & mask;
        for (; slots_[index].length != kEmpty; index = (index + 1) & mask) {
            const Slot& slot = slots_[index];
            // Comparing hashes first limits EqualsNoCase to likely matches; the stored text keeps
            // its case, only the comparison ignores it.
            if (slot.hash == hash && EqualsNoCase(std::string_view(folded_).substr(slot.offset, slot.length), value))
                return false;
        }
        // The offset is taken before appending, and folded_ only grows, so offsets stay valid
        // across Grow.
        slots_[index] = {hash, folded_.size(), value.size()};
        folded_.append(value);
        // With 64 slots the 33rd value makes 66 > 64, doubling the table to 128.
        if (++count_ * 2 > slots_.size()) Grow();
        return true;
    }
    void Grow() {
        // The stored hashes are reused, and the slots hold distinct values, so reinsertion needs
        // no text comparison.
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.length == kEmpty) continue;
            size_t index = slot.hash & mask;
            while (slots_[index].length != kEmpty) index = (index + 1) & mask;
            slots_[index] = slot;
        }
    }

    std::vector<PickerEntry>& entries_;
    std::vector<Slot> slots_;  // a power of two, at most half full
    size_t count_ = 0;
    std::string folded_;  // the values one after another, as first met
};

bool IsChoosable(const PickerEntry& entry) { return entry.Selectable != 0; }

}  // namespace

// Bytes are compared unsigned after ASCII lowering, so "apple" sorts before "Banana" and bytes
// above 0x7F sort after ASCII.
bool ComparePickerEntries(const PickerEntry& a, const PickerEntry& b) {
    return std::lexicographical_compare(a.Text.begin(), a.Text.end(), b.Text.begin(), b.Text.end(),
                                        [](char x, char y) {
                                            return static_cast<unsigned char>(AsciiToLower(x)) <
                                                   static_cast<unsigned char>(AsciiToLower(y));
                                        });
}

void SortPickerEntries(std::vector<PickerEntry>& entries) {
    // Stability keeps texts that tie when case is ignored in the order they were added.
    std::stable_sort(entries.begin(), entries.end(), ComparePickerEntries);
}

void AddPickerValue(std::vector<PickerEntry>& entries, std::string_view text, std::string_view value) {
    // Builds a fresh set each call, indexing every existing entry again.
    PickerValueSet(entries).Add(text, value);
}

std::vector<PickerEntry> CollectValues(const ReportModel* model, int column) {
    std::vector<PickerEntry> entries;
    if (model == nullptr || column < 0) return entries;
    PickerValueSet values(entries);
    const auto current = model->ColumnValueFilters.find(column);
    // Added first, the current value is offered even when no record holds it, and its form wins
    // over later ones.
    if (current != model->ColumnValueFilters.end() && !current->second.empty())
        values.Add(current->second, current->second);
    if (model->FindColumn(column) != nullptr) {
        std::string caption;
        caption.reserve(64);
        // Top-level records only: the rows under a connection are not offered.
        for (const ReportRecord* record : model->GetChildren(nullptr)) {
            // Cells of class None give no value.
            if (model->GetCellClass(*record, column) == CellClass::None) continue;
            model->GetCaption(*record, column, caption);
            std::string_view text = caption;
            // "Alpha; beta" gives "Alpha"; without a ';', find returns npos and substr keeps the
            // whole caption.
            text = TrimWhiteSpace(text.substr(0, text.find(';')));
            values.Add(text, text);
        }
    }
    // Sorting only after collection lets the first-met form win while the list still ends up
    // alphabetical.
    SortPickerEntries(entries);
    return entries;
}

std::vector<PickerEntry> BuildEntries(const ReportModel* model, const PickerFillRequest& request) {
    if (request.kind == FacetValueKind::ColumnValues) return CollectValues(model, request.column);
    std::vector<PickerEntry> entries = request.entries;
    // FixedChips lists are always treated as grouped, so their own order is kept.
    const bool grouped = request.grouped != 0 || request.kind == FacetValueKind::FixedChips;
    if (!grouped) SortPickerEntries(entries);
    return entries;
}

std::string NormalizePickerSearch(std::string_view text) { return AsciiLowerCopy(TrimFront(text)); }

// Only the entry is lowered here, so `search` must already come from NormalizePickerSearch: " Ab"
// becomes "ab" and matches "CABLE".
bool EntryMatchesSearch(const PickerEntry& entry, std::string_view search) {
    return search.empty() || AsciiLowerCopy(entry.Text).find(search) != std::string::npos;
}

PickerRefill RefillPickerList(const std::vector<PickerEntry>& entries, bool grouped, std::string_view searchText,
                              std::string_view currentValue, std::string_view noneFoundText) {
    const std::string search = NormalizePickerSearch(searchText);
    PickerRefill refill;
    if (grouped) {
        // While searching, a caption waits here until a value under it matches; captions with no
        // match are never listed.
        const PickerEntry* openCaption = nullptr;  // met, not listed yet
        bool captionMet = false;
        for (const PickerEntry& entry : entries) {
            if (entry.IsGroup != 0) {
                // Stays true for the rest of the list, so every later value is flagged as a
                // member.
                captionMet = true;
                openCaption = &entry;
                if (search.empty()) {
                    refill.items.push_back({entry, kPickerGroupCaption});
                    openCaption = nullptr;
                }
                continue;
            }
            if (!EntryMatchesSearch(entry, search)) continue;
            if (openCaption != nullptr) {
                refill.items.push_back({*openCaption, kPickerGroupCaption});
                openCaption = nullptr;
            }
            // A selectable value after a caption gets kPickerSelectable | kPickerGroupMember = 9.
            const int flags = (IsChoosable(entry) ? kPickerSelectable : 0) | (captionMet ? kPickerGroupMember : 0);
            refill.items.push_back({entry, flags});
        }
    } else {
        for (const PickerEntry& entry : entries) {
            if (EntryMatchesSearch(entry, search))
                refill.items.push_back({entry, IsChoosable(entry) ? kPickerSelectable : 0});
        }
    }
    // The note carries no selectable mark, so the search for the current value below never picks
    // it.
    if (refill.items.empty()) refill.items.push_back({{std::string(noneFoundText), {}, 0, 0}, kPickerNote});
    if (!currentValue.empty()) {
        for (size_t i = 0; i < refill.items.size(); ++i) {
            const PickerEntry& entry = refill.items[i].entry;
            if (IsChoosable(entry) && EqualsNoCase(entry.Value, currentValue)) {
                refill.selected = static_cast<int>(i);
                // The first choosable match at index 7 gives topItem 5, and at index 1 gives 0;
                // SyncScrollBar later lowers it if it passes the last full page.
                refill.topItem = std::max(0, refill.selected - 2);
                break;
            }
        }
    }
    return refill;
}

std::string ChipModeCurrentValue(const std::vector<PickerEntry>& entries, std::string_view currentValue) {
    for (const PickerEntry& entry : entries) {
        // Returns the caller's form of the value, not the entry's.
        if (IsChoosable(entry) && EqualsNoCase(entry.Value, currentValue)) return std::string(currentValue);
    }
    return {};
}

ChipPlan BuildChips(const std::vector<PickerEntry>& entries) {
    ChipPlan plan;
    // Collects chips until the next caption; values before any caption get an uncaptioned group,
    // opened lazily further down.
    std::optional<ChipPlan::Group> open;
    int nextCaptionId = kFirstChipCaptionId;
    for (const PickerEntry& entry : entries) {
        if (entry.IsGroup != 0) {
            if (open) plan.groups.push_back(std::move(*open));
            open.emplace();
            // A caption that is empty or past the id range still opens a group, but with captionId
            // 0 and no caption.
            if (!entry.Text.empty() && nextCaptionId <= kLastChipCaptionId) {
                open->captionId = nextCaptionId++;
                open->caption = AsciiUpperCopy(entry.Text);
            }
            continue;
        }
        if (!IsChoosable(entry)) continue;
        const int id = kFirstChipId + static_cast<int>(plan.chips.size());
        // Ids 5000 to 5099 cover 100 chips; the 101st ends the loop, so later captions are dropped
        // as well.
        if (id > kLastChipId) break;
        if (!open) open.emplace();
        // Groups hold indexes into plan.chips, which also index chipCaptionWidths and
        // layout.chips.
        open->chips.push_back(static_cast<int>(plan.chips.size()));
        plan.chips.push_back({id, entry.Text, entry.Value});
    }
    if (open) plan.groups.push_back(std::move(*open));
    return plan;
}

std::vector<bool> UpdateChipChecks(const ChipPlan& plan, std::string_view currentValue) {
    std::vector<bool> checks;
    checks.reserve(plan.chips.size());
    for (const ChipPlan::Chip& chip : plan.chips) checks.push_back(EqualsNoCase(chip.value, currentValue));
    return checks;
}

int ChipFocusIndex(const ChipPlan& plan, std::string_view currentValue) {
    if (plan.chips.empty()) return -1;
    for (size_t i = 0; i < plan.chips.size(); ++i) {
        if (EqualsNoCase(plan.chips[i].value, currentValue)) return static_cast<int>(i);
    }
    // The first chip when none matches.
    return 0;
}

PickerChipLayout LayoutChips(const ViewRect& area, const ChipPlan& plan, int captionHeight,
                       const std::vector<int>& chipCaptionWidths) {
    PickerChipLayout layout;
    layout.chips.resize(plan.chips.size());
    const int x0 = area.x + kChipMargin;
    const int right = area.Right() - kChipMargin;
    // For an area 200 wide, x0 is 10 in, right is 190 in and rowWidth is 180.
    const int rowWidth = std::max(right - x0, 0);
    int y = area.y + kChipMargin;
    for (size_t g = 0; g < plan.groups.size(); ++g) {
        const ChipPlan::Group& group = plan.groups[g];
        if (g > 0) y += kGroupGap;
        if (group.captionId != 0) {
            layout.captions.push_back({x0, y, rowWidth, captionHeight});
            y += captionHeight + kCaptionGap;
        } else {
            // An empty rect keeps captions indexed by group.
            layout.captions.push_back({});
        }
        // A caption-only group advances y past its caption and nothing more.
        if (group.chips.empty()) continue;
        int rowBottom = y + kChipHeight;
        int x = x0;
        for (int index : group.chips) {
            const int caption = index < static_cast<int>(chipCaptionWidths.size()) ? chipCaptionWidths[index] : 0;
            const int width = std::min(caption + kChipPadding, rowWidth);
            // A chip wraps only when it is not first in its row, so a chip as wide as the row
            // still sits on one row by itself.
            if (x > x0 && x + width > right) {
                rowBottom += kChipRowStep;
                x = x0;
            }
            layout.chips[index] = {x, rowBottom - kChipHeight, width, kChipHeight};
            x += width + kChipGap;
        }
        // Moves y to the bottom of the group's last chip row.
        y = std::max(y, rowBottom);
    }
    return layout;
}

int ChipPopupHeight(const PickerChipLayout& layout) {
    int bottom = 0;
    for (const ViewRect& rect : layout.captions)
        if (!rect.IsEmpty()) bottom = std::max(bottom, rect.Bottom());
    for (const ViewRect& rect : layout.chips) bottom = std::max(bottom, rect.Bottom());
    // The +1 is the bottom frame pixel.
    return bottom + kChipMargin + 1;
}

PickerControlsLayout LayoutControls(int clientWidth, int clientHeight, int editHeight, bool scrollBarShown,
                                    int scrollBarWidth) {
    PickerControlsLayout layout;
    const int width = std::max(clientWidth - 2, 0);
    layout.edit = {1, 1, width, editHeight};
    // The 3 pixels are the top frame, the gap below the edit and the bottom frame: a client 300
    // high with an edit 24 high gives a list at y 26 that is 273 high.
    const int listHeight = std::max(clientHeight - editHeight - 3, 0);
    // The scroll bar takes its width plus a one-pixel gap and sits at x listWidth + 2.
    const int listWidth = scrollBarShown ? std::max(width - scrollBarWidth - 1, 0) : width;
    layout.list = {1, editHeight + 2, listWidth, listHeight};
    if (scrollBarShown) layout.scrollBar = {listWidth + 2, layout.list.y, scrollBarWidth, listHeight};
    return layout;
}

int GetVisibleItemCount(int clientHeight, int itemHeight) {
    if (itemHeight <= 0) itemHeight = kDefaultItemHeight;
    // A height of 205 with items 20 high gives 10 lines.
    return std::max(1, clientHeight / itemHeight);
}

PickerScrollState SyncScrollBar(int count, int visible, int topItem) {
    PickerScrollState state;
    // 30 items with 10 visible cap the top item at 20, so a requested 25 becomes 20.
    const int lastTop = std::max(count - visible, 0);
    state.topItem = std::max(0, std::min(topItem, lastTop));
    state.maximum = std::max(count - 1, 0);
    state.page = visible;
    state.position = state.topItem;
    state.shown = visible < count;
    return state;
}

int OnVScroll(PickerScrollCode code, int trackPosition, const PickerScrollState& bar, int count, int visible) {
    int position = bar.position;
    // With 10 lines visible a page moves 9, keeping one line from the old page in view.
    const int pageStep = std::max(bar.page - 1, 1);
    switch (code) {
    case PickerScrollCode::LineUp: position -= 1; break;
    case PickerScrollCode::LineDown: position += 1; break;
    case PickerScrollCode::PageUp: position -= pageStep; break;
    case PickerScrollCode::PageDown: position += pageStep; break;
    case PickerScrollCode::ThumbPosition:
    case PickerScrollCode::ThumbTrack: position = trackPosition; break;
    case PickerScrollCode::Top: position = bar.minimum; break;
    case PickerScrollCode::Bottom: position = bar.maximum; break;
    case PickerScrollCode::EndScroll: break;
    }
    // The clamp applies to every code, so Bottom (maximum = count - 1) ends at count - visible.
    return std::clamp(position, 0, std::max(count - visible, 0));
}

int PickerCaptionFontHeight(int height) {
    // -14 gives -12 and 14 gives 12; 0 and 1 are left unchanged.
    if (height < 0) return height + 2;
    if (height > 1) return height - 2;
    return height;
}

COLORREF PickerCaptionTextColor(COLORREF text, COLORREF back) { return BlendColor(text, back, 55); }

COLORREF PickerFrameColor(ThemeId theme) {
    return theme == ThemeId::Light ? MakeColorRef(0xCC, 0xCC, 0xCC) : MakeColorRef(0x58, 0x58, 0x58);
}

void ApplyPickerValue(ReportModel* model, int column, std::string_view value) {
    if (model == nullptr) return;
    // Erasing first makes an empty value clear the column's filter.
    model->ColumnValueFilters.erase(column);
    if (!value.empty()) model->ColumnValueFilters[column] = std::string(value);
}

}  // namespace velmora::ui
