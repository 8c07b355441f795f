#pragma once
// The XML and JSON tabs of the view panes: a body shown as an expandable tree
// of name, value and type under a strip with a filter box, with one
// explanatory row for a body too large or not well-formed. A panel holding a
// CGrid over stored cells, with the themed bar as the grid's vertical bar.
#include <wx/menu.h>
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "grid/c_grid.h"
#include "grid/grid_control.h"
#include "views/clicked_cell.h"
#include "session/message_part.h"
#include "views/core/content_tree.h"
#include "views/core/tree_view_rows.h"
#include "widgets/edit_with_icon.h"
#include "widgets/themed_scroll_bar.h"

namespace velmora::ui {

class CXmlJsonViewer : public wxPanel, public LayoutObserver {
public:
    static constexpr int kGridId = 2000;
    static constexpr int kFilterBoxId = 2001;
    static constexpr int kExpandAllCommand = 1000;
    static constexpr int kCollapseAllCommand = 1001;
    static constexpr int kCopyCellCommand = 1002;
    static constexpr int kSaveCommand = 1003;
    // Sent to the view pane (the viewer's grandparent), which saves the body.
    static constexpr int kSaveBodyCommand = 33430;

    CXmlJsonViewer() = default;
    ~CXmlJsonViewer() override;
    bool Create(wxWindow* parent, wxWindowID id);
    void ApplyTheme();

    // Empties the filter box (without filtering), the tree and the rows.
    void Clear();
    void LoadXml(std::string_view head, const session::MessagePart& part, bool incomplete);
    void LoadJson(std::string_view head, const session::MessagePart& part, bool incomplete);

    void ExpandAll();
    void CollapseAll();
    bool IsExpandAllSet() const { return expandAll_; }

    CGrid* GetGrid() const { return grid_; }
    CEditWithIcon* GetFilterBox() const { return filterBox_; }
    CThemedScrollBar* GetScrollBar() const { return bar_; }
    const TreeNode& GetTree() const { return *root_; }

    // The context menu of the last right click and what its commands do;
    // shown at the mouse unless a test takes it.
    std::unique_ptr<wxMenu> MakeContextMenu() const;
    void CopyClickedCell();
    void SaveBody();
    void SetMenuHook(std::function<void(wxMenu&)> hook) { menuHook_ = std::move(hook); }

    void OnLayoutChanged() override;

private:
    void Load(TreeBodyKind kind, std::string_view head, const session::MessagePart& part, bool incomplete);
    void LayOut();
    void PlaceFilterBox();
    bool IsBarShown() const;
    void OnFilterText(wxCommandEvent& event);
    void OnGridNotify(GridNotifyEvent& event);
    void OnPaint(wxPaintEvent& event);

    CGrid* grid_ = nullptr;
    StoredCellSource cells_;
    std::unique_ptr<TreeNode> root_ = std::make_unique<TreeNode>();
    CEditWithIcon* filterBox_ = nullptr;
    CThemedScrollBar* bar_ = nullptr;
    bool expandAll_ = false;
    bool clearing_ = false;
    bool relayoutPending_ = false;
    ClickedCell clicked_;
    std::function<void(wxMenu&)> menuHook_;
};

}  // namespace velmora::ui
