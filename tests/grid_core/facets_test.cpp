/*
 * Checks the facet table and the functions that read and change facet filters in a report model's
 * ColumnValueFilters map. Each facet descriptor names its filter column by caption. The functions
 * look that caption up in whatever model they get, take the column's item index, and read or
 * change the map entry under it. Only the Type facet carries its own grouped value list; its
 * stored values are normalised to category keys, shown by their list text, and validated back to
 * canonical keys or dropped. The cases run against the fixture as built, after its columns are
 * moved, and over both grids' real column sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>

#include "grid/core/facets.h"
#include "grid/core/session_grid_columns.h"
#include "report_fixture.h"
#include "session/content_category.h"

namespace {

using namespace velmora::ui;
using velmora::session::kContentCategories;

// Facet ids start at 1 and follow table order, so id n is entry n-1. The first test checks each id
// against its position.
const FacetDescriptor& Facet(int id) { return GetFacetTable()[id - 1]; }
const FacetDescriptor& Application() { return Facet(1); }
const FacetDescriptor& Domain() { return Facet(2); }
const FacetDescriptor& Type() { return Facet(3); }

TEST(FacetTable, RowsNameTheGridsColumnsByTheirCaptions) {
    const auto table = GetFacetTable();
    ASSERT_EQ(table.size(), 3u);
    struct Row {
        int id, control;
        ColumnKind column;
        FacetValueKind kind;
        bool ownList, grouped;
        int width, height;
    };
    // Expected ids, control ids, value kinds and popup sizes for each facet. Only Type has its own
    // grouped list.
    const Row expected[] = {
        {1, 1168, ColumnKind::Application, FacetValueKind::ColumnValues, false, false, 140, 120},
        {2, 1169, ColumnKind::Domain, FacetValueKind::ColumnValues, false, false, 140, 120},
        {3, 1170, ColumnKind::TypeCategory, FacetValueKind::FixedChips, true, true, 240, 148},
    };
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        const FacetDescriptor& facet = table[i];
        EXPECT_EQ(facet.id, expected[i].id);
        EXPECT_EQ(facet.controlId, expected[i].control);
        // The lookup by control id must return the table's own entry, not a copy.
        EXPECT_EQ(FindFacetByControl(facet.controlId), &facet);
        EXPECT_EQ(facet.kind, expected[i].kind);
        EXPECT_EQ(facet.valueList != nullptr, expected[i].ownList);
        EXPECT_EQ(facet.grouped, expected[i].grouped);
        EXPECT_EQ(facet.popupMinWidth, expected[i].width);
        EXPECT_EQ(facet.popupHeight, expected[i].height);
        // Every user-facing text of each facet must be set.
        for (std::string_view text : {facet.allValuesCaption, facet.tooltip, facet.searchCue, facet.noneFoundText})
            EXPECT_FALSE(text.empty());
        // The caption is the very one the outbound grid gives the column of that kind.
        const auto columns = OutboundGridColumns();
        // The outbound grid must have a column of the expected kind, and that column's caption
        // must equal the facet's filter column.
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [&](const SessionColumnSpec& spec) { return spec.kind == expected[i].column; });
        ASSERT_NE(column, columns.end());
        EXPECT_EQ(facet.filterColumn, column->caption);
    }
    // Type filters on the hidden category column, not on a visible type column.
    EXPECT_EQ(Type().filterColumn, "Type Category (Internal)");
    EXPECT_EQ(FindFacetByControl(1175), nullptr);
}

TEST(FacetTable, TypeListGroupsCategoryKeysInOrder) {
    const std::vector<PickerEntry>& list = GetTypeCategoryGroups();
    EXPECT_EQ(&list, &GetTypeCategoryGroups());  // built once
    // Empty values mark group captions, which cannot be chosen. The other values are keys chosen
    // under those groups.
    const std::vector<std::string> values{"",    "json",   "xml",     "form_data", "",    "web",  "text",
                                          "binary", "no_type", "",    "websocket", "sse", "grpc"};
    ASSERT_EQ(list.size(), values.size());
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        const PickerEntry& entry = list[i];
        EXPECT_EQ(entry.Value, values[i]);
        EXPECT_FALSE(entry.Text.empty());
        const bool caption = values[i].empty();
        EXPECT_EQ(entry.IsGroup, caption ? 1 : 0);
        EXPECT_EQ(entry.Selectable, caption ? 0 : 1);
        // web is not a key in kContentCategories. The loop below shows it stands in for html,
        // javascript, css and image, which are keys but absent from the list.
        if (caption || entry.Value == "web") continue;
        EXPECT_TRUE(std::any_of(kContentCategories.begin(), kContentCategories.end(),
                                [&](const auto& info) { return info.key == entry.Value; }))
            << entry.Value;
    }
    for (std::string_view web : {"html", "javascript", "css", "image"}) {
        EXPECT_TRUE(std::any_of(kContentCategories.begin(), kContentCategories.end(),
                                [&](const auto& info) { return info.key == web; }));
        EXPECT_TRUE(std::none_of(list.begin(), list.end(), [&](const PickerEntry& e) { return e.Value == web; }));
    }
    // Display texts differ from the keys: web shows as Web and websocket as WS.
    EXPECT_EQ(list[5].Text, "Web");
    EXPECT_EQ(list[10].Text, "WS");
}

TEST(FacetTable, ValuesAreACopyOfTheOwnListForFixedKinds) {
    // Column-value facets have no fixed list, so they give no values.
    EXPECT_TRUE(GetFacetValues(Application()).empty());
    EXPECT_TRUE(GetFacetValues(Domain()).empty());
    // Fixed kinds get a copy, so editing it leaves the shared list's JSON text untouched.
    std::vector<PickerEntry> copy = GetFacetValues(Type());
    EXPECT_EQ(copy, GetTypeCategoryGroups());
    copy[1].Text = "changed";
    EXPECT_EQ(GetTypeCategoryGroups()[1].Text, "JSON");

    // A FixedList kind reads the same own list. Without a list, or when treated as ColumnValues,
    // the result is empty.
    FacetDescriptor list = Type();
    list.kind = FacetValueKind::FixedList;
    EXPECT_EQ(GetFacetValues(list), GetTypeCategoryGroups());
    list.valueList = nullptr;
    EXPECT_TRUE(GetFacetValues(list).empty());
    FacetDescriptor columnValues = Type();
    columnValues.kind = FacetValueKind::ColumnValues;
    EXPECT_TRUE(GetFacetValues(columnValues).empty());
}

TEST(NormalizeTypeValue, KeepsTheFirstLineTrimmedInFrontWithWebForItsFourKeys) {
    // The cases show the rules. Only the first line is used. Leading blanks are cut, trailing ones
    // kept. html, javascript, css and image become web in any letter case. Every other value keeps
    // its case.
    const std::pair<std::string, std::string> cases[] = {
        {"json", "json"},
        {"json\nxml", "json"},
        {"\nxml", ""},
        {" \t json ", "json "},
        {"  \t", ""},
        {"", ""},
        {"html", "web"},
        {"HTML", "web"},
        {"JavaScript", "web"},
        {" css\nimage", "web"},
        {"\tImage", "web"},
        {"images", "images"},
        {"JSON", "JSON"},
        {"web", "web"},
        {"no_type", "no_type"},
    };
    for (const auto& [stored, normalized] : cases) EXPECT_EQ(NormalizeTypeValue(stored), normalized) << stored;
}

// A report with the three filter columns among others, the Type category
// column hidden as the grids have it.
enum Item { kNumber = 0, kApplication = 3, kDomain = 5, kCategory = 7, kType = 8 };

// Item indexes 0, 8, 3, 5 and 7 are added in that order, so item index and position differ even
// before any move.
class FacetTestReport : public gridtest::TestReport {
public:
    FacetTestReport() {
        model.AddColumn(kNumber, kNumberCaption, 40);
        model.AddColumn(kType, kTypeCaption, 40);
        model.AddColumn(kApplication, kApplicationCaption, 40);
        model.AddColumn(kDomain, kDomainCaption, 40);
        model.AddColumn(kCategory, kTypeCategoryCaption, 40)->SetVisible(false);
        model.ExactMatchColumns.insert(kCategory);
    }
    // Moves every column to another place: the facets must still find them.
    void Shuffle() {
        // Each call names its column by item index: category goes to the front, Number towards the
        // end, Application to position 1.
        model.MoveColumn(kCategory, 0);
        model.MoveColumn(kNumber, 4);
        model.MoveColumn(kApplication, 1);
    }
};

// Models over the fixture as built, after a move and over both grids' real column sets.
std::vector<std::unique_ptr<FacetTestReport>> Reports() {
    // Two fresh reports, the second shuffled, so each test runs its cases against both layouts.
    std::vector<std::unique_ptr<FacetTestReport>> reports;
    reports.push_back(std::make_unique<FacetTestReport>());
    reports.push_back(std::make_unique<FacetTestReport>());
    reports.back()->Shuffle();
    return reports;
}

// Pairs a grid's name, used in trace output, with a view of its real column specs.
struct GridColumns {
    std::string name;
    std::span<const SessionColumnSpec> columns;
};

// The item index of the column with that caption in a real column set.
int ItemOf(std::span<const SessionColumnSpec> columns, std::string_view caption) {
    // Position in the spec list is the item index, because the real-set test adds spec i as item
    // i.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].caption == caption) return static_cast<int>(i);
    }
    // -1 when no column has the caption, as for Domain in the inbound grid.
    return -1;
}

TEST(FacetState, ActiveOnlyForANonEmptyEntryOfAFoundColumn) {
    // Without a model, no facet is active.
    EXPECT_FALSE(IsFacetActive(nullptr, Application()));
    for (auto& report : Reports()) {
        ReportModel& model = report->model;
        for (const FacetDescriptor& facet : GetFacetTable()) EXPECT_FALSE(IsFacetActive(&model, facet));
        // An empty string counts as no filter. Any non-empty value makes the facet active, even
        // the single blank used for Type below.
        model.ColumnValueFilters[kApplication] = "";
        model.ColumnValueFilters[kDomain] = "example.com";
        model.ColumnValueFilters[kType] = "json";  // the visible Type column is not the facet's
        EXPECT_FALSE(IsFacetActive(&model, Application()));
        EXPECT_TRUE(IsFacetActive(&model, Domain()));
        EXPECT_FALSE(IsFacetActive(&model, Type()));
        model.ColumnValueFilters[kCategory] = " ";
        EXPECT_TRUE(IsFacetActive(&model, Type()));
    }
    // No column of the caption: inactive whatever the map holds.
    gridtest::TestReport bare;
    // The only column is captioned Host, so none of the facets' captions is found.
    bare.model.AddColumn(0, "Host", 40);
    bare.model.ColumnValueFilters[0] = "x";
    for (const FacetDescriptor& facet : GetFacetTable()) EXPECT_FALSE(IsFacetActive(&bare.model, facet));
}

TEST(FacetState, CaptionShowsTheStoredTextOrTheListsText) {
    struct Case {
        const FacetDescriptor* facet;
        std::optional<std::string> stored;  // none: no entry
        std::string caption;
    };
    // Column-value facets show stored text as is. Type normalises the value and shows the text of
    // the matching selectable entry, matching without regard to letter case. It shows All types
    // when nothing matches, including group caption texts and values that normalise to blank.
    const Case cases[] = {
        {&Application(), std::nullopt, ""},
        {&Application(), "", ""},
        {&Application(), "  chrome\nfirefox", "  chrome\nfirefox"},
        {&Domain(), "[Empty]", "[Empty]"},
        {&Type(), std::nullopt, ""},
        {&Type(), "", ""},
        {&Type(), "json", "JSON"},
        {&Type(), "JSON", "JSON"},
        {&Type(), "HTML", "Web"},
        {&Type(), " Css\njson", "Web"},
        {&Type(), "WebSocket", "WS"},
        {&Type(), "no_TYPE", "No content type"},
        {&Type(), "images", "All types"},
        {&Type(), "Data formats", "All types"},  // a group caption's text is no value
        {&Type(), " \nxml", "All types"},
    };
    for (auto& report : Reports()) {
        ReportModel& model = report->model;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored.value_or("(none)"));
            // The entry is keyed by the item index found from the caption, so it sits under the
            // right column after the shuffle too.
            const int column = model.FindColumnByCaption(c.facet->filterColumn);
            model.ColumnValueFilters.clear();
            if (c.stored) model.ColumnValueFilters[column] = *c.stored;
            EXPECT_EQ(GetFacetCaption(&model, *c.facet), c.caption);
        }
    }
    EXPECT_EQ(GetFacetCaption(nullptr, Type()), "");
}

// One validation case: the entry before, whether ValidateFacetValue reports a change, and the
// entry after.
struct ValidateCase {
    const FacetDescriptor* facet;
    std::optional<std::string> stored;  // none: no entry
    bool changed;
    std::optional<std::string> after;   // none: no entry
};

const ValidateCase kValidateCases[] = {
    // Only the fixed kinds are validated.
    {&Application(), "no such application", false, "no such application"},
    {&Domain(), " \n", false, " \n"},
    // Nothing stored.
    {&Type(), std::nullopt, false, std::nullopt},
    {&Type(), "", false, ""},
    // Blank after normalising: dropped.
    {&Type(), " \t", true, std::nullopt},
    {&Type(), "\njson", true, std::nullopt},
    // Canonical or differing in letter case only: kept as stored.
    {&Type(), "json", false, "json"},
    {&Type(), "JSON", false, "JSON"},
    {&Type(), "Web", false, "Web"},
    // Made canonical.
    {&Type(), "HTML", true, "web"},
    {&Type(), "json\nxml", true, "json"},
    {&Type(), "  Grpc", true, "Grpc"},
    {&Type(), "image\ncss", true, "web"},
    // Names no value: dropped.
    {&Type(), "images", true, std::nullopt},
    {&Type(), "General", true, std::nullopt},
};

// Plants an unrelated entry under key -5 and checks it survives, showing that validation touches
// only the facet's own column. The map ends with one or two entries depending on whether the
// facet's entry remains.
void CheckValidation(ReportModel& model, int column, const ValidateCase& c) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    model.ColumnValueFilters.clear();
    model.ColumnValueFilters[-5] = "untouched";
    if (c.stored) model.ColumnValueFilters[column] = *c.stored;
    EXPECT_EQ(ValidateFacetValue(&model, *c.facet), c.changed);
    const auto entry = model.ColumnValueFilters.find(column);
    if (c.after) {
        ASSERT_NE(entry, model.ColumnValueFilters.end());
        EXPECT_EQ(entry->second, *c.after);
    } else {
        EXPECT_EQ(entry, model.ColumnValueFilters.end());
    }
    EXPECT_EQ(model.ColumnValueFilters.size(), (c.after ? 2u : 1u));
    EXPECT_EQ(model.ColumnValueFilters[-5], "untouched");
}

TEST(FacetState, ValidationMakesTheTypeValueCanonicalOrDropsIt) {
    for (auto& report : Reports()) {
        for (const ValidateCase& c : kValidateCases)
            CheckValidation(report->model, report->model.FindColumnByCaption(c.facet->filterColumn), c);
    }
    // Without a model there is nothing to change.
    EXPECT_FALSE(ValidateFacetValue(nullptr, Type()));
    gridtest::TestReport bare;
    // A column captioned Type is not the facet's category column, so HTML stays as stored and no
    // change is reported.
    bare.model.AddColumn(0, "Type", 40);
    bare.model.ColumnValueFilters[0] = "HTML";
    EXPECT_FALSE(ValidateFacetValue(&bare.model, Type()));
    EXPECT_EQ(bare.model.ColumnValueFilters[0], "HTML");
}

TEST(FacetState, TheRealColumnSetsOfBothGrids) {
    const GridColumns grids[] = {{"outbound", OutboundGridColumns()}, {"inbound", InboundGridColumns()}};
    for (const GridColumns& grid : grids) {
        SCOPED_TRACE(grid.name);
        gridtest::TestReport report;
        // Spec i is added as item i, matching what ItemOf returns.
        for (size_t i = 0; i < grid.columns.size(); ++i)
            report.model.AddColumn(static_cast<int>(i), grid.columns[i].caption, grid.columns[i].width);
        ReportModel& model = report.model;
        // Moving the category column to position 1 changes positions but not item indexes, and the
        // lookups must follow the item indexes.
        model.MoveColumn(ItemOf(grid.columns, kTypeCategoryCaption), 1);
        for (const FacetDescriptor& facet : GetFacetTable()) {
            // Every facet's column is found by caption at the spec's index, or gives -1 where the
            // grid lacks it.
            const int item = ItemOf(grid.columns, facet.filterColumn);
            EXPECT_EQ(model.FindColumnByCaption(facet.filterColumn), item);
            model.ColumnValueFilters.clear();
            if (item == -1) {
                // The inbound grid has no Domain column: the facet stays inactive for good.
                EXPECT_EQ(grid.name, "inbound");
                EXPECT_EQ(facet.id, 2);
                for (int i = 0; i < static_cast<int>(grid.columns.size()); ++i) model.ColumnValueFilters[i] = "x";
                EXPECT_FALSE(IsFacetActive(&model, facet));
                EXPECT_EQ(GetFacetCaption(&model, facet), "");
                continue;
            }
            // HTML shows as is for column-value facets and as Web for Type.
            model.ColumnValueFilters[item] = "HTML";
            EXPECT_TRUE(IsFacetActive(&model, facet));
            EXPECT_EQ(GetFacetCaption(&model, facet), facet.kind == FacetValueKind::ColumnValues ? "HTML" : "Web");
        }
        // The shared validation cases run against each grid's real item indexes, skipping facets
        // that have no column in that grid.
        for (const ValidateCase& c : kValidateCases) {
            const int item = ItemOf(grid.columns, c.facet->filterColumn);
            if (item != -1) CheckValidation(model, item, c);
        }
    }
}

}  // namespace
