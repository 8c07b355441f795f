/*
 * Implements the facet table and every operation on a facet's stored value. Each operation finds
 * that value through StoredValue: the model's column index for the facet's filter-column caption,
 * then that index's entry in ColumnValueFilters. Fixed-kind facets read their choices through the
 * descriptor's valueList function pointer, which GetFacetValues copies. FindListValue matches a
 * normalized stored value against the choosable entries of that copy. GetFacetCaption and
 * ValidateFacetValue both normalize before matching, so a stored "CSS" resolves to the "web"
 * entry.
 */
#include "grid/core/facets.h"

#include <array>
#include <optional>

#include "grid/core/report_model.h"
#include "grid/core/session_grid_columns.h"
#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// The categories the Type list folds into its single "Web" entry; NormalizeTypeValue maps each of
// them to kWebCategoryKey.
constexpr std::array<std::string_view, 4> kWebCategoryKeys{"html", "javascript", "css", "image"};
constexpr std::string_view kWebCategoryKey = "web";

// A caption line has no value, cannot be chosen and is marked as a group; Value below builds the
// opposite, a choosable non-group line.
PickerEntry GroupCaption(std::string_view caption) { return {std::string(caption), {}, 0, 1}; }
PickerEntry Value(std::string_view text, std::string_view value) {
    return {std::string(text), std::string(value), 1, 0};
}

// The value-map entry of the facet's column; null when the facet has none.
const std::string* StoredValue(const ReportModel* model, const FacetDescriptor& facet, int* column = nullptr) {
    // Null on each missing link: no model, no column with that caption (-1), or no map entry;
    // `column` is written only when an entry is found.
    if (model == nullptr) return nullptr;
    const int item = model->FindColumnByCaption(facet.filterColumn);
    if (item == -1) return nullptr;
    const auto entry = model->ColumnValueFilters.find(item);
    if (entry == model->ColumnValueFilters.end()) return nullptr;
    if (column) *column = item;
    return &entry->second;
}

// The first choosable entry of the facet's list whose value is `value`, letter case ignored.
std::optional<PickerEntry> FindListValue(const FacetDescriptor& facet, std::string_view value) {
    // GetFacetValues returns a fresh vector, so iterating it by non-const reference lets the
    // matching entry be moved out; group captions and empty values never match.
    for (PickerEntry& entry : GetFacetValues(facet)) {
        if (entry.Selectable != 0 && entry.IsGroup == 0 && !entry.Value.empty() && EqualsNoCase(entry.Value, value))
            return std::move(entry);
    }
    return std::nullopt;
}

}  // namespace

const std::vector<PickerEntry>& GetTypeCategoryGroups() {
    // A static local, built on the first call. Its order matters because the grouped picker keeps
    // it: each caption precedes its values.
    static const std::vector<PickerEntry> kGroups{
        GroupCaption("Data formats"),
        Value("JSON", "json"),
        Value("XML", "xml"),
        Value("Form data", "form_data"),
        GroupCaption("General"),
        Value("Web", kWebCategoryKey),
        Value("Text", "text"),
        Value("Binary", "binary"),
        Value("No content type", "no_type"),
        GroupCaption("Streaming"),
        Value("WS", "websocket"),
        Value("SSE", "sse"),
        Value("gRPC", "grpc"),
    };
    return kGroups;
}

std::span<const FacetDescriptor> GetFacetTable() {
    // Only Type has its own list (chips, grouped); Application and Domain take their values from
    // their columns, so their valueList is null.
    static const std::array<FacetDescriptor, 3> kFacets{{
        {1, kApplicationFacetControl, kApplicationCaption, "All applications", "Filter requests by application name",
         "Filter applications", "No applications found", FacetValueKind::ColumnValues, nullptr, false, 140, 120},
        {2, kDomainFacetControl, kDomainCaption, "All domains", "Filter requests by domain", "Filter domains",
         "No domains found", FacetValueKind::ColumnValues, nullptr, false, 140, 120},
        {3, kTypeFacetControl, kTypeCategoryCaption, "All types",
         "Filter requests by the kind of content of the response", "Filter types", "No types found",
         FacetValueKind::FixedChips, &GetTypeCategoryGroups, true, 240, 148},
    }};
    return kFacets;
}

const FacetDescriptor* FindFacetByControl(int controlId) {
    for (const FacetDescriptor& facet : GetFacetTable()) {
        if (facet.controlId == controlId) return &facet;
    }
    return nullptr;
}

std::vector<PickerEntry> GetFacetValues(const FacetDescriptor& facet) {
    // An empty list for ColumnValues facets and for a fixed kind with no list function.
    const bool fixed = facet.kind == FacetValueKind::FixedList || facet.kind == FacetValueKind::FixedChips;
    if (!fixed || facet.valueList == nullptr) return {};
    return facet.valueList();
}

std::string NormalizeTypeValue(std::string_view stored) {
    // Example: "  CSS\nx" keeps "  CSS", loses the leading spaces to "CSS", matches "css" and
    // becomes "web". A first line of only white space gives "". Trailing white space stays.
    std::string_view value = stored.substr(0, stored.find('\n'));
    const size_t first = value.find_first_not_of(kCWhiteSpace);
    value = first == std::string_view::npos ? std::string_view() : value.substr(first);
    for (std::string_view key : kWebCategoryKeys) {
        if (EqualsNoCase(value, key)) return std::string(kWebCategoryKey);
    }
    return std::string(value);
}

bool IsFacetActive(const ReportModel* model, const FacetDescriptor& facet) {
    const std::string* stored = StoredValue(model, facet);
    return stored != nullptr && !stored->empty();
}

std::string GetFacetCaption(const ReportModel* model, const FacetDescriptor& facet) {
    if (!IsFacetActive(model, facet)) return {};
    // IsFacetActive has just proved the entry exists and is non-empty, so the second lookup is
    // dereferenced unchecked.
    const std::string& stored = *StoredValue(model, facet);
    if (facet.kind == FacetValueKind::ColumnValues) return stored;
    const std::string normalized = NormalizeTypeValue(stored);
    if (!normalized.empty()) {
        if (auto entry = FindListValue(facet, normalized)) return std::move(entry->Text);
    }
    // Reached when the value normalizes to empty or names no list entry.
    return std::string(facet.allValuesCaption);
}

bool ValidateFacetValue(ReportModel* model, const FacetDescriptor& facet) {
    // ColumnValues facets are never rewritten here, whatever they hold.
    if (facet.kind != FacetValueKind::FixedList && facet.kind != FacetValueKind::FixedChips) return false;
    int column = -1;
    const std::string* stored = StoredValue(model, facet, &column);
    if (stored == nullptr || stored->empty()) return false;
    std::string normalized = NormalizeTypeValue(*stored);
    if (!normalized.empty() && FindListValue(facet, normalized)) {
        // Example: stored "JSON" normalizes to "JSON", equal ignoring case, so nothing is written
        // and false returns; " json" becomes "json" and "CSS" becomes "web", both rewritten.
        if (EqualsNoCase(*stored, normalized)) return false;
        model->ColumnValueFilters[column] = std::move(normalized);
        return true;
    }
    // A value that names no entry is erased, which makes the facet inactive.
    model->ColumnValueFilters.erase(column);
    return true;
}

}  // namespace velmora::ui
