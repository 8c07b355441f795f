#pragma once
// The facets of the filter strip above a sessions grid: Application, Domain
// and Type. A facet narrows the grid to the rows whose cell in one column has
// a chosen value; its state lives nowhere but in the report model's value map
// (one entry from the column's item index to the chosen text). Here: the
// static facet table, the Type facet's grouped list of content categories,
// the entries the value picker shares, and the operations that tell whether a
// facet is active, what its button shows and that make a stored Type value
// canonical or drop it. UI thread only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ui {

class ReportModel;

// Control ids of the facet buttons in the strip.
inline constexpr int kApplicationFacetControl = 1168;
inline constexpr int kDomainFacetControl = 1169;
inline constexpr int kTypeFacetControl = 1170;

enum class FacetValueKind : int {
    ColumnValues = 0,  // the distinct cell texts of the filter column
    FixedList = 1,     // the facet's own list, sorted unless grouped, with a search edit
    FixedChips = 2,    // the facet's own list as chips under group captions
};

// One line of the value picker: a value that can be chosen, or a group caption.
struct PickerEntry {
    std::string Text;   // shown
    std::string Value;  // stored into the value map; empty for a group caption
    int Selectable = 0;
    int IsGroup = 0;
    friend bool operator==(const PickerEntry&, const PickerEntry&) = default;
};

struct FacetDescriptor {
    int id;                          // 1 Application, 2 Domain, 3 Type
    int controlId;                   // the facet button in the strip
    std::string_view filterColumn;   // caption of the column the facet filters
    std::string_view allValuesCaption;
    std::string_view tooltip;
    std::string_view searchCue;
    std::string_view noneFoundText;
    FacetValueKind kind;
    const std::vector<PickerEntry>& (*valueList)();  // the facet's own list; null for none
    bool grouped;                    // the own list keeps its order under captions
    int popupMinWidth;               // pixels
    int popupHeight;                 // pixels: the height for chips, else the minimum height
};

// The three rows, in button order.
std::span<const FacetDescriptor> GetFacetTable();
// The row of a facet button; null for another control id.
const FacetDescriptor* FindFacetByControl(int controlId);

// The Type facet's list: three groups of content-category keys. Built once,
// read-only; "web" stands for the html, javascript, css and image categories.
const std::vector<PickerEntry>& GetTypeCategoryGroups();

// A copy of the row's own list for the fixed kinds; empty otherwise.
std::vector<PickerEntry> GetFacetValues(const FacetDescriptor& facet);

// A stored value as one canonical Type value: its first line, without white
// space in front, with the four web categories (any letter case) as "web".
std::string NormalizeTypeValue(std::string_view stored);

// The facet's filter column in `model` has a non-empty value-map entry.
// False without a model or without that column.
bool IsFacetActive(const ReportModel* model, const FacetDescriptor& facet);
// What an active facet's button shows: the stored text for column values,
// else the Text of the list entry the stored value names (the all-values
// caption when it names none). Empty for an inactive facet.
std::string GetFacetCaption(const ReportModel* model, const FacetDescriptor& facet);
// For the fixed kinds: stores the canonical form of the facet's value, or
// erases an entry that names no value of the list. True when the value map
// changed; the caller then publishes the rules and repopulates.
bool ValidateFacetValue(ReportModel* model, const FacetDescriptor& facet);

}  // namespace velmora::ui
