// The name/value grid and the XML/JSON tree tab as windows: the search box
// and its keys and placement, the copy menu, the action editor, and the tree
// tab's loading, filter, expansion and save command.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <optional>
#include <string>

#include "gui_theme/theme_fixture.h"
#include "support/gui/gui_test.h"
#include "views/property_grid_control.h"
#include "views/xml_json_viewer.h"
#include "widgets/core/dpi.h"

namespace {

// Builds a mouse event of the given type at client point (x, y) and hands it straight to the
// grid's own handler, so the grid's click logic runs without a real pointer; the event object is
// set so handlers that look at the source see the grid.
void Mouse(CGrid* grid, wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.SetPosition({x, y});
    event.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(event);
}

// Takes the vertical centre of the row's rectangle, e.g. a row at y 40 with height 20 gives 50, so
// a click lands inside the row and not on its edge.
int RowY(CGrid* grid, int row) {
    const ViewRect r = grid->GetGeometry().RowRect(row);
    return r.y + r.height / 2;
}

// Maps the column item to its display position first, so the result follows any reordering of
// columns, then aims 5 pixels inside that position's left edge.
int ColumnX(CGrid* grid, int item) {
    const int position = grid->GetModel().GetColumnPosition(item);
    return grid->GetGeometry().ColumnLeft(position) + 5;
}

// Fixture with a read-only grid in the themed panel, its search box enabled and themed, sized
// 500x300 and filled before each test.
class PropertyGridWindow : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        view_ = CPropertyGridControl::Create(panel_, 500, "Header", PropertyGridMode::ReadOnly);
        ASSERT_NE(view_, nullptr);
        view_->EnableSearchBox("Filter headers");
        view_->ApplyTheme();
        view_->SetSize(0, 0, 500, 300);
        // Pumping lets queued layout and search-box placement run before a test reads any
        // position.
        Fill();
        testsupport::PumpPendingEvents();
    }
    // Five rows are added, yet Rows() reports 4 after this fill and rows 2 and 3 are X-Bytes and
    // Total, so the section row is not among the model's rows; Populate must come after the adds
    // for them to reach the grid.
    void Fill() {
        view_->ClearRows();
        view_->AddSectionRow("GET / HTTP/1.1", "");
        view_->AddRow("Host", "example.org");
        view_->AddRow("Accept", "text/html");
        view_->AddRow("X-Bytes", "caf\xE9");
        // The value is beyond the 32-bit range, which the copy test uses to check the number's
        // plain caption.
        view_->AddNumberRow("Total", 6000000000LL);
        view_->Populate();
    }
    // Counts the model's rows as shown, so it drops while the search text filters them.
    int Rows() const { return view_->GetGrid()->GetModel().GetRowCount(); }
    // Where the box must lie: the value header cell, in the view's coordinates.
    wxRect ExpectedBox() const {
        const ReportModel& model = view_->GetGrid()->GetModel();
        // The box rectangle is worked out from the value column's display position, in the grid's
        // client coordinates.
        const ViewRect r = SearchBoxRect(view_->GetGrid()->GetGeometry(), model.GetColumnPosition(kPropertyValueItem));
        // Shifted by the grid's position inside the view, so it can be compared with the box's own
        // rectangle.
        return wxRect(view_->GetGrid()->GetPosition() + wxPoint(r.x, r.y), wxSize(r.width, r.height));
    }
    // Sends Escape as a char-hook event straight to the search box, the stage at which a key can
    // be taken before ordinary key handling.
    void PressEscape() {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(view_->GetSearchBox());
        view_->GetSearchBox()->GetEventHandler()->ProcessEvent(key);
    }

    CPropertyGridControl* view_ = nullptr;
};

TEST_F(PropertyGridWindow, EscapeInTheSearchBox) {
    ASSERT_EQ(Rows(), 4);
    int reached = 0;
    // Counts char-hook events that climb up to the panel; Skip lets them go on.
    panel_->Bind(wxEVT_CHAR_HOOK, [&reached](wxKeyEvent& e) {
        ++reached;
        e.Skip();
    });
    PressEscape();  // empty box: swallowed, nothing changes
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(Rows(), 4);
    EXPECT_TRUE(view_->GetSearchBox()->GetValue().empty());

    // Upper case and surrounding spaces still match the single Host row.
    view_->GetSearchBox()->SetValue(" HOST ");
    EXPECT_EQ(Rows(), 1);
    Fill();  // a refill keeps the filter
    EXPECT_EQ(Rows(), 1);
    // With text in the box, Escape clears both the box and the grid's search text, all four rows
    // come back, and the key still never reaches the panel.
    PressEscape();
    EXPECT_EQ(reached, 0);
    EXPECT_TRUE(view_->GetSearchBox()->GetValue().empty());
    EXPECT_EQ(view_->GetRows().GetSearchText(), "");
    EXPECT_EQ(Rows(), 4);
    // Other keys go on their way.
    wxKeyEvent other(wxEVT_CHAR_HOOK);
    other.m_keyCode = 'a';
    // A plain letter is not consumed by the box, so the panel sees it once.
    view_->GetSearchBox()->GetEventHandler()->ProcessEvent(other);
    EXPECT_EQ(reached, 1);
}

TEST_F(PropertyGridWindow, SearchBoxFollowsTheValueHeaderCell) {
    CEditWithIcon* box = view_->GetSearchBox();
    CGrid* grid = view_->GetGrid();
    // The value column has no caption because the box stands in its header cell.
    EXPECT_EQ(grid->GetModel().FindColumn(kPropertyValueItem)->GetCaption(), "");
    // Guards the comparisons below against two empty rectangles that would match trivially.
    ASSERT_FALSE(ExpectedBox().IsEmpty());
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetRect(), ExpectedBox());

    view_->SetSize(0, 0, 700, 300);  // resize: the auto-sized columns widen
    testsupport::PumpPendingEvents();
    EXPECT_EQ(box->GetRect(), ExpectedBox());
    // From a 500-wide view to 700, the value column and the box on it grow past 300.
    EXPECT_GT(box->GetRect().width, 300);

    grid->SetAutoSizeColumns(false);  // a column resized, then scrolled sideways
    // A 900-wide name column pushes the value column past the 500-wide view, so there is room to
    // scroll sideways.
    grid->GetModel().FindColumn(kPropertyNameItem)->SetWidth(900);
    grid->RefreshLayout();
    testsupport::PumpPendingEvents();
    grid->ScrollToX(120);
    testsupport::PumpPendingEvents();
    ASSERT_EQ(grid->GetGeometry().GetScrollX(), 120);
    EXPECT_EQ(box->GetRect(), ExpectedBox());

    // Scrolled out of the window: an empty rectangle hides the box.
    grid->GetModel().FindColumn(kPropertyValueItem)->SetWidth(2);
    grid->RefreshLayout();
    testsupport::PumpPendingEvents();
    // With the cell out of view the box is hidden rather than left at a stale place.
    EXPECT_FALSE(box->IsShown());
}

TEST_F(PropertyGridWindow, CopyMenuFollowsTheClickedCell) {
    CGrid* grid = view_->GetGrid();
    // Starts as true so the first menu has to report the copy item as disabled.
    bool copyEnabled = true;
    int menus = 0;
    // Runs with each context menu the view builds, so the test can read the copy item's state.
    view_->SetMenuHook([&](wxMenu& menu) {
        ++menus;
        copyEnabled = menu.IsEnabled(CPropertyGridControl::kCopyCellCommand);
    });
    // Three pixels above the client bottom lies below the four rows, so the click hits no cell.
    Mouse(grid, wxEVT_RIGHT_DOWN, 10, grid->GetClientSize().y - 3);  // below the rows
    Mouse(grid, wxEVT_RIGHT_UP, 10, grid->GetClientSize().y - 3);
    ASSERT_EQ(menus, 1);
    EXPECT_FALSE(copyEnabled);

    // The row "X-Bytes" holds a byte that is not UTF-8: copied as Latin-1.
    Mouse(grid, wxEVT_RIGHT_DOWN, ColumnX(grid, kPropertyValueItem), RowY(grid, 2));
    // Row 2 is X-Bytes, so the copy item turns on for its value cell.
    Mouse(grid, wxEVT_RIGHT_UP, ColumnX(grid, kPropertyValueItem), RowY(grid, 2));
    EXPECT_TRUE(copyEnabled);
    view_->CopyClickedCell();
    // The byte that is not valid UTF-8 comes out as the character with that byte's value, encoded
    // in UTF-8.
    EXPECT_EQ(testsupport::ClipboardText(), std::optional<wxString>(wxString::FromUTF8("caf\xC3\xA9")));

    // The number row past 32 bits: no decimal point, no grouping.
    const ReportRecord* total = grid->GetModel().GetRowRecord(3);
    // Read from the model's caption, so the check does not depend on how the cell is painted.
    EXPECT_EQ(grid->GetModel().GetCaption(*total, kPropertyValueItem), "6000000000");
}

TEST_F(PropertyGridWindow, HeaderEditModeOffersTheThreeWordsAndKeepsOthers) {
    // A second view with its own id in the same panel, in the mode that edits rows.
    CPropertyGridControl* edit = CPropertyGridControl::Create(panel_, 501, "Header", PropertyGridMode::HeaderEdit);
    ASSERT_NE(edit, nullptr);
    edit->ApplyTheme();
    edit->SetSize(0, 0, 400, 200);
    edit->ClearRows();
    // The returned record is kept so the committed action can be read back from it.
    ReportRecord* row = edit->AddHeaderEditRow("X-Trace", "on", "APPEND");
    edit->Populate();
    testsupport::PumpPendingEvents();

    // Selecting the row opens the editor over its action cell.
    CGrid* grid = edit->GetGrid();
    // A click in the name column selects the row, and that alone opens the action editor.
    Mouse(grid, wxEVT_LEFT_DOWN, ColumnX(grid, kPropertyNameItem), RowY(grid, 0));
    Mouse(grid, wxEVT_LEFT_UP, ColumnX(grid, kPropertyNameItem), RowY(grid, 0));
    wxComboBox* combo = edit->GetActionEditor();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->IsShown());
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetString(0), "APPEND");
    EXPECT_EQ(combo->GetString(1), "REPLACE");
    EXPECT_EQ(combo->GetString(2), "REMOVE");
    EXPECT_EQ(combo->GetValue(), "APPEND");
    // A word outside the three choices is still committed as typed, and the editor hides after the
    // commit.
    combo->SetValue("RENAME");
    edit->CommitActionEdit();
    EXPECT_FALSE(combo->IsShown());
    EXPECT_EQ(edit->GetRows().GetAction(*row), "RENAME");

    // No menu in this mode.
    int menus = 0;
    // The hook is set, but in this mode no context menu is built, so it never runs.
    edit->SetMenuHook([&](wxMenu&) { ++menus; });
    Mouse(grid, wxEVT_RIGHT_DOWN, ColumnX(grid, kPropertyNameItem), RowY(grid, 0));
    Mouse(grid, wxEVT_RIGHT_UP, ColumnX(grid, kPropertyNameItem), RowY(grid, 0));
    EXPECT_EQ(menus, 0);
}

TEST_F(PropertyGridWindow, HeaderEditModeEditsHeaderAndValueCellsInPlace) {
    CPropertyGridControl* edit = CPropertyGridControl::Create(panel_, 502, "Header", PropertyGridMode::HeaderEdit);
    ASSERT_NE(edit, nullptr);
    edit->ApplyTheme();
    edit->SetSize(0, 0, 400, 200);
    edit->ClearRows();
    ReportRecord* first = edit->AddHeaderEditRow("X-One", "1", "APPEND");
    // An empty row, used below to write a header cell from nothing.
    ReportRecord* second = edit->AddHeaderEditRow("", "", "");
    edit->Populate();
    testsupport::PumpPendingEvents();
    CGrid* grid = edit->GetGrid();
    NameValueGrid& rows = edit->GetRows();

    // A double click on a value cell edits it over the cell, in the grid's editor colours.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP})
        Mouse(grid, type, ColumnX(grid, kPropertyValueItem), RowY(grid, 0));
    wxTextCtrl* text = edit->GetTextEditor();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsShown());
    EXPECT_EQ(text->GetValue(), "1");
    const EditorColors colors = grid->GetPaintManager().GetEditorColors();
    EXPECT_EQ(text->GetBackgroundColour(), ToWxColour(colors.back));
    // The editor's top is the row's top, shifted by the grid's position in the view.
    EXPECT_EQ(text->GetPosition().y, grid->GetPosition().y + grid->GetGeometry().RowRect(0).y);

    // Another selected row commits it.
    text->ChangeValue(wxString::FromUTF8("one \xC3\xA9"));
    // Selecting another row commits the open text edit into the first row's value cell.
    Mouse(grid, wxEVT_LEFT_DOWN, ColumnX(grid, kPropertyNameItem), RowY(grid, 1));
    Mouse(grid, wxEVT_LEFT_UP, ColumnX(grid, kPropertyNameItem), RowY(grid, 1));
    EXPECT_FALSE(text->IsShown());
    EXPECT_EQ(rows.GetCellText(*first, kPropertyValueItem), "one \xC3\xA9");

    // A cancelled edit keeps the cell; a committed one writes the header cell.
    const wxString typed("X");
    // The typed text passed in starts the editor, which then holds only "X".
    edit->BeginTextEdit(second, kPropertyNameItem, &typed);
    EXPECT_EQ(text->GetValue(), "X");
    edit->CancelTextEdit();
    EXPECT_FALSE(text->IsShown());
    EXPECT_EQ(rows.GetCellText(*second, kPropertyNameItem), "");
    edit->BeginTextEdit(second, kPropertyNameItem, &typed);
    text->ChangeValue("X-Two");
    // CommitEdits writes the open editor into the row; the cancel before it left the cell empty.
    edit->CommitEdits();
    EXPECT_EQ(rows.GetCellText(*second, kPropertyNameItem), "X-Two");
    // The action cell is not a text cell.
    edit->BeginTextEdit(second, kPropertyFirstItem);
    EXPECT_FALSE(text->IsShown());
}

// ---- The tree tab ------------------------------------------------------------------------

class TreeViewWindow : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        // Viewer inside tabs_ inside pane_: the save test counts the command event once it has
        // climbed to pane_.
        pane_ = new wxPanel(panel_);   // the view pane
        tabs_ = new wxPanel(pane_);    // its tab strip
        viewer_ = new CXmlJsonViewer();
        ASSERT_TRUE(viewer_->Create(tabs_, 1009));
        viewer_->ApplyTheme();
        viewer_->SetSize(0, 0, 500, 400);
        testsupport::PumpPendingEvents();
    }
    void LoadJson(const std::string& body, bool incomplete = false) {
        velmora::session::MessagePart part;
        // Wraps the body as a single chunk of a message part; a negative result stops the helper
        // before it loads anything.
        ASSERT_GE(part.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0), 0);
        viewer_->LoadJson("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n", part, incomplete);
    }
    int Rows() const { return viewer_->GetGrid()->GetModel().GetRowCount(); }
    std::string Name(int row) const {
        const ReportModel& model = viewer_->GetGrid()->GetModel();
        // The caption of the name column for a row as shown, which follows filtering and collapse.
        return model.GetCaption(*model.GetRowRecord(row), kTreeNameItem);
    }

    wxPanel* pane_ = nullptr;
    wxPanel* tabs_ = nullptr;
    CXmlJsonViewer* viewer_ = nullptr;
};

// Expanded it gives seven rows: three top-level keys plus beta, gamma and the array's two items;
// collapsed it gives the three.
const std::string kDocument =
    R"({"alpha":{"beta":"red apple","gamma":"green"},"delta":["red","apple pie"],"na\u00efve":"x"})";

TEST_F(TreeViewWindow, FilterClearAndExpansion) {
    // A load marked incomplete shows no rows.
    LoadJson(kDocument, true);
    EXPECT_EQ(Rows(), 0);  // still arriving
    LoadJson(kDocument);
    ASSERT_EQ(Rows(), 7);

    // Two words, each in any column, and the ancestors of what holds both.
    viewer_->GetFilterBox()->SetValue("apple RED");
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Name(0), "alpha");
    EXPECT_EQ(Name(1), "beta");
    // The word "string" is in neither the name nor the value of [1], so it is matched in another
    // of the row's columns.
    viewer_->GetFilterBox()->SetValue("string pie");
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Name(1), "[1]");

    // Clear empties both the box and the model's filter text, not just the rows.
    viewer_->Clear();
    EXPECT_TRUE(viewer_->GetFilterBox()->GetValue().empty());
    EXPECT_EQ(viewer_->GetGrid()->GetModel().GetFilterText(), "");
    EXPECT_EQ(Rows(), 0);

    LoadJson(kDocument);
    // Collapsing leaves the three top-level rows and clears the expand-all flag.
    viewer_->CollapseAll();
    EXPECT_FALSE(viewer_->IsExpandAllSet());
    EXPECT_EQ(Rows(), 3);
    LoadJson(kDocument);  // a new load starts expanded
    EXPECT_EQ(Rows(), 7);
    viewer_->CollapseAll();
    // Once set, expand-all holds across the next load, which again gives seven rows.
    viewer_->ExpandAll();
    EXPECT_TRUE(viewer_->IsExpandAllSet());
    EXPECT_EQ(Rows(), 7);
    LoadJson(kDocument);
    EXPECT_EQ(Rows(), 7);
}

TEST_F(TreeViewWindow, ErrorRowsInvalidBytesAndSave) {
    // A cut-off body yields a single error row in place of a tree.
    LoadJson("{\"a\":");
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Name(0), "Invalid JSON");

    // Each byte that is not valid UTF-8, in key and value alike, shows as the character with that
    // byte's value.
    LoadJson(std::string("{\"k\xFF\":\"v\xFE\"}"));
    ASSERT_EQ(Rows(), 1);
    const ReportModel& model = viewer_->GetGrid()->GetModel();
    EXPECT_EQ(Name(0), "k\xC3\xBF");
    EXPECT_EQ(model.GetCaption(*model.GetRowRecord(0), kTreeValueItem), "v\xC3\xBE");

    // Copy: greyed without a hit cell; the hit cell's text otherwise.
    bool copyEnabled = true;
    CGrid* grid = viewer_->GetGrid();
    int menus = 0;
    viewer_->SetMenuHook([&](wxMenu& menu) {
        ++menus;
        copyEnabled = menu.IsEnabled(CXmlJsonViewer::kCopyCellCommand);
    });
    // Below the single row, so no cell is hit and copy is greyed.
    Mouse(grid, wxEVT_RIGHT_DOWN, 10, grid->GetClientSize().y - 3);
    Mouse(grid, wxEVT_RIGHT_UP, 10, grid->GetClientSize().y - 3);
    ASSERT_EQ(menus, 1);
    EXPECT_FALSE(copyEnabled);
    Mouse(grid, wxEVT_RIGHT_DOWN, ColumnX(grid, kTreeValueItem), RowY(grid, 0));
    Mouse(grid, wxEVT_RIGHT_UP, ColumnX(grid, kTreeValueItem), RowY(grid, 0));
    ASSERT_EQ(menus, 2);
    EXPECT_TRUE(copyEnabled);
    viewer_->CopyClickedCell();
    EXPECT_EQ(testsupport::ClipboardText(), std::optional<wxString>(wxString::FromUTF8("v\xC3\xBE")));

    int saves = 0;
    // The viewer turns its own save command into a save-body command that climbs to pane_, counted
    // here once.
    pane_->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++saves; }, CXmlJsonViewer::kSaveBodyCommand);
    wxCommandEvent save(wxEVT_MENU, CXmlJsonViewer::kSaveCommand);
    viewer_->GetEventHandler()->ProcessEvent(save);
    EXPECT_EQ(saves, 1);
}

TEST_F(TreeViewWindow, StripAndBoxFollowTheBar) {
    const wxSize size = viewer_->GetClientSize();
    // The strip laid out with a bar width of 0, the state before any scroll bar shows.
    const TreeStripLayout plain = LayOutTreeStrip(size.x, size.y, kLogicalDpi, 0);
    EXPECT_EQ(viewer_->GetGrid()->GetRect(), wxRect(0, plain.StripHeight, size.x, size.y - plain.StripHeight));
    EXPECT_EQ(viewer_->GetFilterBox()->GetRect(),
              wxRect(plain.FilterBox.x, plain.FilterBox.y, plain.FilterBox.width, plain.FilterBox.height));
    // Many rows: the bar shows and the box keeps clear of it.
    std::string many = "[";
    // Builds a JSON array of 200 strings, "0" to "199", enough rows to need scrolling.
    for (int i = 0; i < 200; ++i) many += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    LoadJson(many + "]");
    // The bar's appearance can come after the load, so the test waits for it before measuring.
    ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return IsScrollBarVisible(*viewer_->GetScrollBar()); }));
    testsupport::PumpPendingEvents();
    const int bar = GetThemedScrollBarWidth();
    // Both the filter box and the grid narrow by exactly the themed bar's width.
    EXPECT_EQ(viewer_->GetFilterBox()->GetRect().width, plain.FilterBox.width - bar);
    EXPECT_EQ(viewer_->GetGrid()->GetRect().width, size.x - bar);
}

}  // namespace
