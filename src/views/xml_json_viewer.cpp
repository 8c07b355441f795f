/*
 * Shows an XML or JSON body as a filterable tree in a report grid, with a filter box in a strip
 * above it and a themed vertical scroll bar placed outside the grid. Load clears the view, builds
 * a TreeNode tree from the body and adds its rows to the grid's model, whose cell texts live in
 * cells_. A right click in the grid records the clicked cell and opens a menu; its commands are
 * bound in Create. LayOut places the grid, the bar and the filter box from LayOutTreeStrip.
 */
#include "views/xml_json_viewer.h"

#include <wx/dcclient.h>

#include "widgets/core/dpi.h"
#include "widgets/core/theme.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {
constexpr std::string_view kFilterCue = "Filter";
constexpr std::string_view kFilterTooltip = "Filter the tree to nodes that match this text";
}  // namespace

CXmlJsonViewer::~CXmlJsonViewer() {
    // The stored cells go with this object; the grid window after it.
    if (grid_) {
        // The grid gives up the outside bar, its records and its pointer to cells_ before it is
        // destroyed, so it keeps no reference to members freed with this object.
        grid_->SetOutsideScrollBar<CThemedScrollBar>(wxVERTICAL, nullptr);
        grid_->GetModel().RemoveAllRecords();
        grid_->GetModel().SetCellSource(nullptr);
        grid_->Destroy();
        grid_ = nullptr;
    }
}

bool CXmlJsonViewer::Create(wxWindow* parent, wxWindowID id) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL))
        return false;
    // The panel paints its own background in OnPaint, so the toolkit's separate erase step is
    // turned off.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    grid_ = new CGrid(this);
    if (!grid_->Create(this, kGridId, this)) {
        // Without a grid the viewer stays empty and inert, since every method below checks grid_.
        grid_ = nullptr;
        return false;
    }
    ReportModel& model = grid_->GetModel();
    // The model reads its cell texts from cells_, which AddTreeRows fills in Load.
    model.SetCellSource(&cells_);
    SetUpTreeColumns(model);
    model.SetHeaderRowsShown(false);

    bar_ = new CThemedScrollBar();
    if (CreateThemedScrollBar(*bar_, this, wxID_ANY)) {
        grid_->SetOutsideScrollBar(wxVERTICAL, bar_);
        grid_->SetScrollBarsChangedHook([this] {
            // The bar is shown only when the content is longer than one page: a range of 120 with
            // a page of 40 shows it, and a range of 40 with a page of 40 hides it. The relayout is
            // posted with CallAfter, so it runs after the grid's own scroll-bar update has
            // finished.
            const bool show = bar_->GetRange() > bar_->GetPageSize();
            if (show != IsScrollBarVisible(*bar_)) {
                SetScrollBarVisible(*bar_, show);
                CallAfter([this] { LayOut(); });
            }
        });
    } else {
        // Without a bar the grid has no outside bar, and LayOut reserves no width for one.
        delete bar_;
        bar_ = nullptr;
    }

    filterBox_ = new CEditWithIcon();
    if (!filterBox_->Create(this, kFilterBoxId)) {
        delete filterBox_;
        filterBox_ = nullptr;
    } else {
        filterBox_->SetCueText(kFilterCue);
        filterBox_->SetToolTipText(kFilterTooltip);
        filterBox_->SetFont(grid_->GetReportFont());
        filterBox_->ApplyTheme();
        Bind(wxEVT_TEXT, &CXmlJsonViewer::OnFilterText, this, kFilterBoxId);
    }

    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        LayOut();
        // Skip lets the size event continue to its default handling after the children are placed.
        event.Skip();
    });
    Bind(wxEVT_PAINT, &CXmlJsonViewer::OnPaint, this);
    Bind(wxEVT_GRID_NOTIFY, &CXmlJsonViewer::OnGridNotify, this, kGridId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExpandAll(); }, kExpandAllCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CollapseAll(); }, kCollapseAllCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyClickedCell(); }, kCopyCellCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SaveBody(); }, kSaveCommand);
    return true;
}

void CXmlJsonViewer::ApplyTheme() {
    if (!grid_) return;
    grid_->SetPaintManager(std::make_unique<ReportPaintManager>(GetTheme()));
    grid_->ApplyTheme();
    if (bar_) ApplyScrollBarTheme(*bar_);
    if (filterBox_) {
        filterBox_->SetFont(grid_->GetReportFont());
        filterBox_->ApplyTheme();
    }
    Refresh();
}

void CXmlJsonViewer::Clear() {
    if (filterBox_) {
        // clearing_ makes OnFilterText ignore the text event that SetValue sends, so the model's
        // filter is reset only once, further below.
        clearing_ = true;
        filterBox_->SetValue(wxString());
        clearing_ = false;
    }
    root_ = std::make_unique<TreeNode>();
    clicked_.Forget();
    if (!grid_) return;
    grid_->GetModel().SetFilterText("");
    grid_->GetModel().RemoveAllRecords();
    grid_->Populate();
}

void CXmlJsonViewer::LoadXml(std::string_view head, const session::MessagePart& part, bool incomplete) {
    Load(TreeBodyKind::Xml, head, part, incomplete);
}

void CXmlJsonViewer::LoadJson(std::string_view head, const session::MessagePart& part, bool incomplete) {
    Load(TreeBodyKind::Json, head, part, incomplete);
}

void CXmlJsonViewer::Load(TreeBodyKind kind, std::string_view head, const session::MessagePart& part,
                          bool incomplete) {
    Clear();
    BuildTreeFromBody(kind, head, part, incomplete, *root_);
    // A body that yields no nodes, or a viewer without a grid, stays empty after the Clear above.
    if (!grid_ || root_->Children.empty()) return;
    grid_->BeginUpdate();
    AddTreeRows(grid_->GetModel(), cells_, *root_);
    grid_->EndUpdate();
    grid_->Populate();
    // expandAll_ carries the last Expand All or Collapse All choice over to each later body.
    if (expandAll_) {
        grid_->GetModel().ExpandAll();
        grid_->RefreshLayout();
    }
}

void CXmlJsonViewer::ExpandAll() {
    expandAll_ = true;
    if (!grid_) return;
    grid_->GetModel().ExpandAll();
    grid_->RefreshLayout();
}

void CXmlJsonViewer::CollapseAll() {
    expandAll_ = false;
    if (!grid_) return;
    grid_->GetModel().CollapseAll();
    grid_->RefreshLayout();
}

void CXmlJsonViewer::OnFilterText(wxCommandEvent&) {
    if (clearing_ || !grid_) return;
    grid_->GetModel().SetFilterText(filterBox_->GetValue().utf8_string());
    grid_->Populate();
}

bool CXmlJsonViewer::IsBarShown() const { return bar_ && IsScrollBarVisible(*bar_); }

void CXmlJsonViewer::LayOut() {
    if (!grid_) return;
    const wxSize size = GetClientSize();
    // The bar's width is taken out of the grid area only while the bar is shown. For example, an
    // area 300 wide with a bar 12 wide gives the grid 288 and puts the bar along the area's right
    // edge.
    const int barWidth = IsBarShown() ? GetThemedScrollBarWidth() : 0;
    const TreeStripLayout layout = LayOutTreeStrip(size.x, size.y, kLogicalDpi, barWidth);
    const ViewRect& g = layout.Grid;
    // max keeps the width at 0 when the area is narrower than the bar.
    grid_->SetSize(g.x, g.y, std::max(g.width - barWidth, 0), g.height);
    if (bar_) MoveScrollBar(*bar_, wxRect(g.Right() - barWidth, g.y, barWidth, g.height));
    PlaceFilterBox();
    Refresh(false);
}

void CXmlJsonViewer::PlaceFilterBox() {
    if (!filterBox_) return;
    const wxSize size = GetClientSize();
    const ViewRect box =
        LayOutTreeStrip(size.x, size.y, kLogicalDpi, IsBarShown() ? GetThemedScrollBarWidth() : 0).FilterBox;
    const wxRect rect(box.x, box.y, box.width, box.height);
    if (filterBox_->GetRect() != rect) filterBox_->SetSize(rect);
}

void CXmlJsonViewer::OnLayoutChanged() {
    // Several layout notices that arrive before the posted call runs lead to a single placement.
    if (relayoutPending_) return;
    relayoutPending_ = true;
    CallAfter([this] {
        relayoutPending_ = false;
        PlaceFilterBox();
    });
}

void CXmlJsonViewer::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int strip = LayOutTreeStrip(size.x, size.y, kLogicalDpi, 0).StripHeight;
    const wxColour back = ToWxColour(GetThemeBackColor());
    dc.SetBrush(wxBrush(back));
    dc.SetPen(wxPen(back));
    // Only the strip above the grid is painted, in the theme's back colour; min keeps the
    // rectangle inside a client area shorter than the strip.
    dc.DrawRectangle(0, 0, size.x, std::min(strip, size.y));
}

void CXmlJsonViewer::OnGridNotify(GridNotifyEvent& event) {
    // Notices other than a right click go on to their default handling, while a right click is
    // handled here and not passed on.
    if (event.code != GridNotifyCode::RightClick) {
        event.Skip();
        return;
    }
    // The click is recorded before the menu is built, because the Copy item is enabled only when
    // that click hit a cell.
    clicked_.Take(*grid_);
    std::unique_ptr<wxMenu> menu = MakeContextMenu();
    ShowContextMenu(*this, *menu, menuHook_);
}

std::unique_ptr<wxMenu> CXmlJsonViewer::MakeContextMenu() const {
    auto menu = std::make_unique<wxMenu>();
    menu->Append(kCopyCellCommand, "&Copy Cell Text");
    menu->Enable(kCopyCellCommand, clicked_.IsHit());
    menu->AppendSeparator();
    menu->Append(kExpandAllCommand, "Expand All");
    menu->Append(kCollapseAllCommand, "Collapse All");
    menu->AppendSeparator();
    menu->Append(kSaveCommand, "&Save Body...");
    return menu;
}

void CXmlJsonViewer::CopyClickedCell() {
    clicked_.Copy(this);
}

void CXmlJsonViewer::SaveBody() {
    // The Save command goes to the grandparent window; with no parent or no grandparent, nothing
    // happens.
    wxWindow* pane = GetParent() ? GetParent()->GetParent() : nullptr;
    if (!pane) return;
    wxCommandEvent command(wxEVT_MENU, kSaveBodyCommand);
    command.SetEventObject(this);
    // The pane's handler processes the event at once, with this viewer as the event's object.
    pane->GetEventHandler()->ProcessEvent(command);
}

}  // namespace velmora::ui
