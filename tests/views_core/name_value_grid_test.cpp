#include "views/core/name_value_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora::ui;

namespace {

// A fill as the headers and cookies tabs make it: a section row, plain rows,
// a parent with children and a number row.
struct FilterFixture {
    ReportModel model;
    NameValueGrid grid{model, "Header", PropertyGridMode::ReadOnly};

    void Fill() {
        grid.ClearRows();
        grid.AddSectionRow("GET /index HTTP/1.1", "");
        grid.AddRow("Host", "Example.ORG");
        grid.AddRow("Accept", "text/html");
        ReportRecord* cookie = grid.AddRow("session", "abc", true);
        grid.AddRow("Path", "/shop", false, cookie);
        grid.AddRow("Domain", "example.org", false, cookie);
        ReportRecord* other = grid.AddRow("theme", "dark");
        grid.AddRow("Secure", "", false, other);
        grid.AddNumberRow("Total size", 5000000000LL);
    }
    // Names of the body rows shown after filtering and populating.
    std::vector<std::string> Shown() {
        grid.FilterRows();
        model.Populate();
        std::vector<std::string> names;
        for (int i = 0; i < model.GetRowCount(); ++i)
            names.push_back(model.GetCaption(*model.GetRowRecord(i), kPropertyNameItem));
        return names;
    }
};

}  // namespace

TEST(NameValueGridFilter, ShowsRowsByTheRule) {
    using Names = std::vector<std::string>;
    const Names all{"Host", "Accept", "session", "Path", "Domain", "theme", "Secure", "Total size"};
    const struct {
        const char* search;
        Names shown;
    } cases[] = {
        {"", all},
        {"   \t", all},
        {"  HoSt ", {"Host"}},                            // name, any case, blanks trimmed
        {"TEXT/", {"Accept"}},                            // value
        {"example.org", {"Host", "session", "Domain"}},   // parent kept by a child; sibling hidden
        {"sess", {"session"}},                            // matching parent, no matching child
        {"secure", {"theme", "Secure"}},
        {"5000000000", {"Total size"}},                   // a number row past 32 bits
        {"nothing here", {}},
    };
    for (const auto& c : cases) {
        FilterFixture f;
        f.grid.EnableSearch();
        f.Fill();
        f.grid.SetSearchText(c.search);
        EXPECT_EQ(f.Shown(), c.shown) << '"' << c.search << '"';
        // The section row stays, whatever the search.
        ASSERT_EQ(f.model.GetPinnedRecords(RecordPin::Header).size(), 1u);
        EXPECT_TRUE(f.model.GetPinnedRecords(RecordPin::Header)[0]->IsVisible());
    }
}

TEST(NameValueGridFilter, SearchTextSurvivesARefillAndIsIgnoredWhileOff) {
    FilterFixture f;
    f.Fill();
    f.grid.SetSearchText("accept");
    EXPECT_EQ(f.Shown().size(), 8u);  // search off: every row
    f.grid.EnableSearch();
    EXPECT_EQ(f.Shown(), std::vector<std::string>{"Accept"});
    f.Fill();  // ClearRows and new rows, as every fill does
    EXPECT_EQ(f.grid.GetSearchText(), "accept");
    EXPECT_EQ(f.Shown(), std::vector<std::string>{"Accept"});
}

TEST(NameValueGridRows, CellsColumnsAndModes) {
    ReportModel model;
    {
        NameValueGrid grid(model, "Cookie", PropertyGridMode::ReadOnly);
        EXPECT_EQ(model.FindColumn(kPropertyFirstItem)->GetCaption(), "");
        EXPECT_EQ(model.FindColumn(kPropertyNameItem)->GetCaption(), "Cookie");
        EXPECT_EQ(model.FindColumn(kPropertyValueItem)->GetCaption(), "Value");
        EXPECT_TRUE(model.FindColumn(kPropertyValueItem)->IsSortable());
        EXPECT_TRUE(model.AreHeaderRowsShown());
        ReportRecord* big = grid.AddNumberRow("n", 9007199254740993LL - 1);
        ReportRecord* negative = grid.AddNumberRow("n", -1234567);
        ReportRecord* bytes = grid.AddRow("na\xE9me", "v\xFF");
        EXPECT_EQ(model.GetCaption(*big, kPropertyValueItem), "9007199254740992");
        EXPECT_EQ(model.GetCaption(*negative, kPropertyValueItem), "-1234567");
        EXPECT_EQ(model.GetCaption(*bytes, kPropertyNameItem), "na\xC3\xA9me");
        EXPECT_EQ(model.GetCaption(*bytes, kPropertyValueItem), "v\xC3\xBF");
        grid.FilterRows();
        EXPECT_TRUE(big->IsExpanded());
        grid.SetNameTreeColumn(true);
        EXPECT_EQ(model.GetTreeColumn(), kPropertyNameItem);
        grid.EnableSearch();
        EXPECT_EQ(model.FindColumn(kPropertyValueItem)->GetCaption(), "");
        EXPECT_FALSE(model.FindColumn(kPropertyValueItem)->IsSortable());
    }
    // The model outlives the half that fed it: no source, no rows left.
    EXPECT_EQ(model.GetCellSource(), nullptr);
    EXPECT_EQ(model.GetRecordTotal(), 0u);

    NameValueGrid edit(model, "Header", PropertyGridMode::HeaderEdit);
    EXPECT_EQ(model.FindColumn(kPropertyFirstItem)->GetCaption(), "Action");
    EXPECT_FALSE(model.FindColumn(kPropertyNameItem)->IsSortable());
    EXPECT_FALSE(model.AreHeaderRowsShown());
    ReportRecord* row = edit.AddHeaderEditRow("X-*", "1", "APPEND");
    EXPECT_EQ(edit.GetAction(*row), "APPEND");
    edit.SetAction(*row, "RENAME");  // not one of the three words: kept
    EXPECT_EQ(edit.GetAction(*row), "RENAME");
    EXPECT_EQ(model.GetCaption(*row, kPropertyNameItem), "X-*");
}

TEST(NameValueGridLayout, SearchBoxFollowsTheValueHeaderCell) {
    ReportViewGeometry g;
    g.SetClientSize(400, 300);
    g.SetHeaderHeight(24);
    g.SetHeaderShown(true);
    g.SetColumnWidths({15, 100, 285});
    EXPECT_EQ(SearchBoxRect(g, 2), (ViewRect{116, 2, 283, 21}));
    // The first column hidden: the value column is second.
    g.SetColumnWidths({100, 300});
    EXPECT_EQ(SearchBoxRect(g, 1), (ViewRect{101, 2, 298, 21}));
    // Scrolled sideways.
    g.SetClientSize(200, 300);
    g.SetColumnWidths({15, 100, 285});
    g.SetScrollX(50);
    EXPECT_EQ(SearchBoxRect(g, 2), (ViewRect{66, 2, 283, 21}));
    // No column at that position, a too narrow column, no header area.
    EXPECT_TRUE(SearchBoxRect(g, 3).IsEmpty());
    g.SetColumnWidths({15, 100, 2});
    EXPECT_TRUE(SearchBoxRect(g, 2).IsEmpty());
    g.SetColumnWidths({15, 100, 285});
    g.SetHeaderShown(false);
    EXPECT_TRUE(SearchBoxRect(g, 2).IsEmpty());
}
