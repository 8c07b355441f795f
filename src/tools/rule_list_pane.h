#pragma once
// The base of the five rule lists (template 174): a header strip with the
// name filter, the export button and the reset button; the rules grid with
// its pinned new-rule row and one row per rule (check box, name, optional hit
// count, edit and delete buttons on the row under the pointer); the themed
// bar beside the grid; the hit-count map; and the messages that tell the main
// window of changes. A list fills the slots for its own store list; the
// logic is in tools/core/rule_list_pane.h.
//
// Rule row i is rule i of the list. Before a click acts on a row, the row's
// index is checked against RuleCount: a list changed behind the rows makes
// such a click do nothing.
#include <wx/bitmap.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/report_model.h"
#include "panes/core/hit_counts.h"
#include "panes/pane_base_dlg.h"
#include "tools/core/rule_list_pane.h"

class wxRect;

namespace velmora::ui {

class CEditWithIcon;
class CRulesGrid;
class CThemedButton;
class CThemedScrollBar;
class GridNotifyEvent;
class VMsgEvent;

class CPaneBaseGridDlg : public CPaneBaseDlg, public IHitCountList, protected RuleListSlots {
public:
    static constexpr int kTemplateId = 174;
    // Control ids.
    static constexpr int kGridId = 1144;
    static constexpr int kScrollBarId = 1094;
    static constexpr int kResetButtonId = 1216;
    static constexpr int kFilterBoxId = 1217;
    static constexpr int kExportButtonId = 1219;
    // Images: the row buttons' strips (add, edit, delete; 12 by 12 each) and the header buttons' icons.
    static constexpr int kRowIconsLight = 2024;
    static constexpr int kRowIconsDark = 2025;
    static constexpr int kResetIconLight = 314;
    static constexpr int kResetIconDark = 315;
    static constexpr int kExportIconLight = 316;
    static constexpr int kExportIconDark = 317;

    CPaneBaseGridDlg(wxWindow* mainWindow, IPaneApplication* application);
    ~CPaneBaseGridDlg() override;

    // CPaneBaseDlg.
    // A row the list names a rule for publishes the store.
    void ShowRecord(const GridRowEntry* row, bool outbound) override;
    // Rebuilds the rows from the list, keeps the name filter, publishes the store.
    void Reload() override;
    // Reload, then rule `index` becomes the selected rule when it is listed.
    void SelectItem(int index) override;
    void OnThemeChanged() override;

    // IHitCountList: the counts by rule id; the rows show them when the list
    // shows counts (now, or once the window is made).
    void SetHitCounts(const HitCountMap& hits) override;
    const HitCountMap& HitCounts() const { return hitCounts_; }

    // The number of rules in the list.
    int RuleCount() const override = 0;

    // Null until the window is made.
    CRulesGrid* Grid() const { return grid_; }
    CThemedScrollBar* ScrollBar() const { return scrollBar_; }
    CEditWithIcon* FilterBox() const { return filterBox_; }
    CThemedButton* ExportButton() const { return exportButton_; }
    CThemedButton* ResetButton() const { return resetButton_; }
    const RuleListCells& Cells() const { return cells_; }
    const ViewRect& GridRect() const { return gridRect_; }
    const std::string& FilterText() const { return filterText_; }
    // The three row icons as last loaded for the theme.
    const std::vector<wxBitmap>& RowIcons() const { return rowIcons_; }

protected:
    // ---- Slots, in their order -------------------------------------------------------
    virtual int GetHeaderHeight() const;
    virtual void LayoutHeader(const wxRect& header);
    // True shows the header strip (filter box and export button).
    virtual bool HasAddButton() const { return false; }
    // True adds the hit-count column.
    virtual bool ShowsHitCounts() const { return false; }
    // The id of rule `index`, which keys the hit counts.
    virtual int GetRuleId(int index) const { return 0; }
    virtual wxWindow* GetExtraHeaderButton() const;
    // True adds the reset button.
    virtual bool HasExtraHeaderButton() const { return false; }
    // The reset button: the list's hit counts are to be reset.
    virtual void NotifyRulesChanged() {}
    // The list's title, in the export button's tooltip.
    virtual std::string GetPaneTitle() const { return "Rules"; }
    // A rule for a row of the sessions grid (null: none; ShowRecord then does nothing).
    virtual const void* RuleFromRow(const GridRowEntry* row) const = 0;
    // NewRule, OpenRuleEditor, DeleteRule and SetRuleEnabled: RuleListSlots.
    virtual void CreateColumns();
    // AddRuleRow for every rule of the list, in order.
    virtual void FillRows() = 0;
    // A row for `rule` (named `name`, then `suffix`) after the last; a
    // non-zero `notify` is sent as WM_RULES_CHANGED with the rule.
    virtual void AddRuleRow(const void* rule, std::string_view name, bool enabled, uintptr_t notify = 0,
                            std::string_view suffix = {});
    // The hit-count cell of rule `index`: its count, none for no cell.
    virtual std::optional<double> AddHitCountCell(int index) const;
    // Removes rule row `index`; a non-zero `notify` is sent as
    // WM_RULES_CHANGED without a rule.
    virtual void RemoveRow(int index, uintptr_t notify);
    // A non-zero `notify` is sent as WM_RULES_CHANGED with `rule`.
    virtual void PostRulesChanged(const void* rule, int index, uintptr_t notify);

    // For a list with a count column of its own: the default columns with or
    // without the count column, a row's count, and the rows shown again.
    void CreateDefaultColumns(bool hitColumn);
    void SetRowHits(int index, double hits);
    void RepopulateRows();

    // How the store reaches the engine (save flag 1) and the user name after it.
    virtual void PublishRulesStore();
    virtual void SendUserName();

    bool BuildControls() override;

private:
    void CreateHeaderControls();
    void LoadRowIcons();
    void LayOut();
    void ApplyFilter();
    void RebuildRows();
    void Carry(const RuleListEffects& effects);
    void OnGridNotify(GridNotifyEvent& event);
    void OnVMsg(VMsgEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnFilterText(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);

    // The grid draws this model; the destructor destroys the grid first.
    ReportModel model_;
    RuleListCells cells_{model_};
    CRulesGrid* grid_ = nullptr;
    CThemedScrollBar* scrollBar_ = nullptr;
    CEditWithIcon* filterBox_ = nullptr;
    CThemedButton* exportButton_ = nullptr;
    CThemedButton* resetButton_ = nullptr;
    std::vector<wxBitmap> rowIcons_;
    ViewRect gridRect_;  // the grid's place with its header and bar, in client coordinates
    HitCountMap hitCounts_;
    std::string filterText_;
    bool filling_ = false;  // FillRows runs: the rows are populated once, after it
};

}  // namespace velmora::ui
