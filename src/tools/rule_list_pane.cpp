/*
 * Builds and runs the common rule-list pane: a rules grid over a report model whose cells are kept
 * in `cells_`, an optional themed scroll bar beside it, and header controls (export, reset, name
 * filter). A private paint manager tints the rule rows and draws the edit, delete and add buttons
 * from the row icon strip. BuildControls must succeed first, because most methods do nothing while
 * `grid_` is null. FillRows, in the list, calls AddRuleRow for each rule. Grid notifications are
 * turned into RuleListEffects by the core logic and carried out by Carry.
 */
#include "tools/rule_list_pane.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <memory>
#include <utility>

#include "grid/grid_control.h"  // GridNotifyEvent
#include "grid/handler_command.h"
#include "grid/report_paint_manager.h"
#include "grid/wx_view_rect.h"
#include "link/engine_command.h"
#include "panes/core/main_ids.h"
#include "platform/resources.h"
#include "tools/core/rules_grid_state.h"
#include "tools/rules_grid.h"
#include "widgets/core/dpi.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/edit_with_icon.h"
#include "widgets/paint_helpers.h"
#include "widgets/resource_images.h"
#include "widgets/rules_publish.h"
#include "widgets/themed_button.h"
#include "widgets/themed_scroll_bar.h"
#include "widgets/vmsg.h"

namespace velmora::ui {

namespace {

// The row icon strip holds three square icons side by side, so a usable strip is at least 36 by 12
// pixels.
constexpr int kRowIconSide = 12;
constexpr int kRowIconCount = 3;

constexpr std::string_view kFilterCue = "Filter rules";
constexpr std::string_view kFilterTooltip = "Shows only the rules whose name contains this text";
constexpr std::string_view kResetTooltip = "Reset the hit counters";

// Hot or pressed counts as active: the button gets a fill and may be shown even where it would
// otherwise be hidden.
bool IsHotOrPressed(ItemButtonState state) { return state == ItemButtonState::Hot || state == ItemButtonState::Pressed; }

// Tints the rule rows and places and draws the row buttons; the rest is the
// report's own painting.
class RuleListPaintManager final : public ReportPaintManager {
public:
    // Holds references to the pane's grid, cells and row icons, so the pane must outlive it;
    // OnThemeChanged reloads `rowIcons_` before making a new manager.
    RuleListPaintManager(ThemeId theme, const CRulesGrid& grid, const RuleListCells& cells,
                         const std::vector<wxBitmap>& icons)
        : ReportPaintManager(theme), theme_(theme), grid_(grid), cells_(cells), icons_(icons) {}

    void DrawRowBackground(wxDC& dc, const wxRect& rect, const ReportRecord* record, bool selected,
                           bool focusedView) override {
        const bool newRuleRow = cells_.IsNewRuleRow(record);
        // Rows that are neither the new-rule row nor a rule row (IndexOf below zero) keep the
        // report's own background.
        if (!newRuleRow && cells_.IndexOf(record) < 0)
            return ReportPaintManager::DrawRowBackground(dc, rect, record, selected, focusedView);
        // Both pointers are checked, so a record whose key is null never counts as selected when
        // no rule is selected.
        const bool selectedRule = record != nullptr && grid_.GetSelectedRule() != nullptr &&
                                  record->GetKey() == grid_.GetSelectedRule();
        // An empty result means no tint for this state, and the report paints the row as usual.
        const std::optional<COLORREF> back = RuleRowBackground(theme_, newRuleRow, grid_.IsHotRow(record), selectedRule,
                                                               Colors().Back(), Colors().Text());
        if (back) FillSolidRect(dc, rect, *back);
        else ReportPaintManager::DrawRowBackground(dc, rect, record, selected, focusedView);
    }

    void LayoutItemButtons(wxDC& dc, ReportCellPaint& cell, std::vector<ItemButtonPaint>& buttons) override {
        // Only the buttons column is placed here, using the DPI-scaled button size.
        if (cell.item != cells_.ButtonsItem()) return ReportPaintManager::LayoutItemButtons(dc, cell, buttons);
        const std::vector<ViewRect> rects =
            PlaceRowButtons(ToViewRect(cell.rect), static_cast<int>(buttons.size()), ScaleForScreen(kRowButtonSize));
        // Button i takes rectangle i from PlaceRowButtons.
        for (size_t i = 0; i < buttons.size(); ++i) buttons[i].rect = ToWxRect(rects[i]);
        // A zero-width text rectangle keeps any cell text from being drawn under the buttons.
        cell.textRect.width = 0;
    }

    void DrawItemButton(wxDC& dc, const ReportCellPaint& cell, const ItemButtonPaint& button) override {
        if (cell.item != cells_.ButtonsItem()) return ReportPaintManager::DrawItemButton(dc, cell, button);
        // A button that got no space is neither filled nor drawn.
        if (button.rect.IsEmpty()) return;
        const RowButton kind = static_cast<RowButton>(button.button.id);
        const bool active = IsHotOrPressed(button.state);
        // Whether a kind is drawn depends on the row being under the pointer and on the button
        // being active; hidden buttons draw nothing.
        if (!IsRowButtonShown(kind, grid_.IsHotRow(cell.record), active)) return;
        if (active) {
            wxRect inner = button.rect;
            // The fill is one pixel inside the button's rectangle on each side.
            inner.Deflate(1);
            FillSolidRect(dc, inner, RowButtonFill(theme_, Colors().Back(), Colors().Text()));
        }
        const int icon = button.button.icon;
        // The icon index must fall inside the loaded icons, so when the strip failed to load and
        // the vector is empty, only the fill is drawn.
        if (icon < 0 || icon >= static_cast<int>(icons_.size()) || !icons_[icon].IsOk()) return;
        const wxBitmap& bitmap = icons_[icon];
        wxDCClipper clip(dc, button.rect);
        // The bitmap is centred and clipped to the button: a 20-pixel-wide rectangle with a
        // 12-pixel icon draws it 4 pixels in. The final `true` draws with the bitmap's mask.
        dc.DrawBitmap(bitmap, button.rect.x + (button.rect.width - bitmap.GetWidth()) / 2,
                      button.rect.y + (button.rect.height - bitmap.GetHeight()) / 2, true);
    }

private:
    ThemeId theme_;
    const CRulesGrid& grid_;
    const RuleListCells& cells_;
    const std::vector<wxBitmap>& icons_;
};

}  // namespace

CPaneBaseGridDlg::CPaneBaseGridDlg(wxWindow* mainWindow, IPaneApplication* application)
    : CPaneBaseDlg(kTemplateId, mainWindow, application) {}

// The scroll bar is detached and the hook, which captures `this`, is cleared before the grid is
// destroyed; only then are the cells cleared and the model's cell source unset.
CPaneBaseGridDlg::~CPaneBaseGridDlg() {
    // The grid draws the model and cells of this object: it goes first.
    if (grid_ != nullptr) {
        grid_->SetOutsideScrollBar<CThemedScrollBar>(wxVERTICAL, nullptr);
        grid_->SetScrollBarsChangedHook({});
        grid_->Destroy();
        grid_ = nullptr;
    }
    cells_.Clear();
    model_.SetCellSource(nullptr);
}

// ---- Window --------------------------------------------------------------------------

bool CPaneBaseGridDlg::BuildControls() {
    // The model gets its cell source before the grid that draws it exists.
    model_.SetCellSource(&cells_);
    grid_ = new CRulesGrid(&model_);
    // On failure `grid_` is reset to null, so later calls that check it do nothing.
    if (!grid_->Create(this, kGridId, this)) {
        grid_ = nullptr;
        return false;
    }
    grid_->SetAutoSizeColumns(true);

    scrollBar_ = new CThemedScrollBar();
    // The scroll bar is optional: if it cannot be created it is deleted, and the grid scrolls
    // without an outside bar.
    if (CreateThemedScrollBar(*scrollBar_, this, kScrollBarId)) {
        grid_->SetOutsideScrollBar(wxVERTICAL, scrollBar_);
        grid_->SetScrollBarsChangedHook([this] {
            // The bar shows only when the content exceeds a page, for example range 500 against
            // page 300. The relayout is queued with CallAfter instead of being run inside the
            // grid's callback.
            const bool show = scrollBar_->GetRange() > scrollBar_->GetPageSize();
            if (show != IsScrollBarVisible(*scrollBar_)) {
                SetScrollBarVisible(*scrollBar_, show);
                CallAfter([this] { LayOut(); });
            }
        });
        // The bar starts hidden until the first scroll update asks for it.
        SetScrollBarVisible(*scrollBar_, false);
    } else {
        delete scrollBar_;
        scrollBar_ = nullptr;
    }

    // Icons, columns and rows come before the header controls, which take the grid's report font.
    LoadRowIcons();
    CreateColumns();
    RebuildRows();
    CreateHeaderControls();

    Bind(wxEVT_SIZE, &CPaneBaseGridDlg::OnSize, this);
    Bind(wxEVT_GRID_NOTIFY, &CPaneBaseGridDlg::OnGridNotify, this, kGridId);
    Bind(wxEVT_VMSG, &CPaneBaseGridDlg::OnVMsg, this);
    Bind(wxEVT_TEXT, &CPaneBaseGridDlg::OnFilterText, this, kFilterBoxId);
    Bind(wxEVT_BUTTON, &CPaneBaseGridDlg::OnButton, this, kResetButtonId);
    Bind(wxEVT_BUTTON, &CPaneBaseGridDlg::OnButton, this, kExportButtonId);

    const wxSize client = GetClientSize();
    // The whole client area is the grid's place; OnThemeChanged then sets colours and the paint
    // manager and lays everything out.
    gridRect_ = {0, 0, client.x, client.y};
    OnThemeChanged();
    return true;
}

void CPaneBaseGridDlg::CreateHeaderControls() {
    // Header controls exist only for lists that report HasAddButton; with them the export button
    // is always made, and the reset button only for HasExtraHeaderButton.
    if (!HasAddButton()) return;
    exportButton_ = new CThemedButton(this, kExportButtonId);
    // The pane title starts the sentence, so the default title gives "Rules are part of the
    // application's settings."
    exportButton_->SetToolTip(wxString::FromUTF8(GetPaneTitle() + " are part of the application's settings.\n"
                                                 "Click to export the settings."));
    if (HasExtraHeaderButton()) {
        resetButton_ = new CThemedButton(this, kResetButtonId);
        resetButton_->SetToolTip(wxString::FromUTF8(std::string(kResetTooltip)));
    }
    filterBox_ = new CEditWithIcon();
    // If the filter box cannot be created it stays null, and filtering and its layout are skipped.
    if (!filterBox_->Create(this, kFilterBoxId)) {
        delete filterBox_;
        filterBox_ = nullptr;
        return;
    }
    filterBox_->SetCueText(kFilterCue);
    filterBox_->SetToolTipText(kFilterTooltip);
    filterBox_->SetFont(grid_->GetReportFont());
}

void CPaneBaseGridDlg::LoadRowIcons() {
    // Cleared first, so a strip that fails the size check leaves no icons and the row buttons draw
    // only their fills.
    rowIcons_.clear();
    const wxImage strip =
        LoadResourceImage(platform::PngResourceName(PaneTheme() == ThemeId::Light ? kRowIconsLight : kRowIconsDark));
    if (!strip.IsOk() || strip.GetWidth() < kRowIconSide * kRowIconCount || strip.GetHeight() < kRowIconSide) return;
    for (int i = 0; i < kRowIconCount; ++i)
        rowIcons_.emplace_back(strip.GetSubImage(wxRect(i * kRowIconSide, 0, kRowIconSide, kRowIconSide)));
}

void CPaneBaseGridDlg::OnThemeChanged() {
    // Nothing is themed before the grid exists; BuildControls calls this once at its end.
    if (grid_ == nullptr) return;
    UpdateThemeColors();
    LoadRowIcons();
    // Row icons are reloaded just above because the new manager keeps a reference to `rowIcons_`.
    grid_->SetPaintManager(std::make_unique<RuleListPaintManager>(PaneTheme(), *grid_, cells_, rowIcons_));
    grid_->ApplyTheme();
    // The selected row keeps the text colour: its tint is light.
    ReportViewColors& colors = grid_->GetPaintManager().Colors();
    for (const char* key : {"HighlightText", "SelectedRowText"}) colors.SetCustomColor(key, colors.Text());
    if (scrollBar_ != nullptr) ApplyScrollBarTheme(*scrollBar_);
    const bool light = PaneTheme() == ThemeId::Light;
    if (resetButton_ != nullptr) {
        resetButton_->SetIcon(LoadPngIcon(light ? kResetIconLight : kResetIconDark));
        ApplyThemedButtonTheme(resetButton_);
    }
    if (exportButton_ != nullptr) {
        exportButton_->SetIcon(LoadPngIcon(light ? kExportIconLight : kExportIconDark));
        ApplyThemedButtonTheme(exportButton_);
    }
    if (filterBox_ != nullptr) {
        filterBox_->SetFont(grid_->GetReportFont());
        filterBox_->ApplyTheme();
    }
    grid_->RefreshLayout();
    LayOut();
    Refresh();
}

// ---- Layout ----------------------------------------------------------------------------

int CPaneBaseGridDlg::GetHeaderHeight() const { return RuleListHeaderHeight(HasAddButton(), kLogicalDpi); }

void CPaneBaseGridDlg::LayoutHeader(const wxRect& header) {
    // The header layout leaves room for the reset button only when that button was made.
    const RuleListHeaderLayout layout = LayoutRuleListHeader(ToViewRect(header), resetButton_ != nullptr, kLogicalDpi);
    const auto place = [](wxWindow* window, const ViewRect& rect) {
        // A window is resized only when its rectangle changes; null windows are skipped.
        if (window != nullptr && window->GetRect() != ToWxRect(rect)) window->SetSize(ToWxRect(rect));
    };
    place(exportButton_, layout.exportButton);
    place(resetButton_, layout.resetButton);
    place(filterBox_, layout.filterBox);
}

// The reset button is returned only for lists that have one.
wxWindow* CPaneBaseGridDlg::GetExtraHeaderButton() const { return HasExtraHeaderButton() ? resetButton_ : nullptr; }

void CPaneBaseGridDlg::LayOut() {
    if (grid_ == nullptr) return;
    ViewRect area = gridRect_;
    // Before any size is known, the grid's current rectangle stands in for the area.
    if (area.IsEmpty()) area = ToViewRect(grid_->GetRect());
    const int header = GetHeaderHeight();
    // A zero header height, used by lists without header controls, skips the header.
    if (header > 0) LayoutHeader(wxRect(area.x, area.y, area.width, header));
    const bool barShown = scrollBar_ != nullptr && IsScrollBarVisible(*scrollBar_);
    const RuleListGridLayout layout =
        LayoutRuleListGrid(area, header, barShown, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    if (grid_->GetRect() != ToWxRect(layout.grid)) grid_->SetSize(ToWxRect(layout.grid));
    // A hidden bar keeps its last rectangle.
    if (barShown && scrollBar_->GetRect() != ToWxRect(layout.bar)) scrollBar_->SetSize(ToWxRect(layout.bar));
}

void CPaneBaseGridDlg::OnSize(wxSizeEvent& event) {
    // Skip lets other size handlers still run.
    event.Skip();
    if (grid_ == nullptr) return;
    const wxSize client = GetClientSize();
    gridRect_ = {0, 0, client.x, client.y};
    LayOut();
    grid_->AdjustLayout();
}

void CPaneBaseGridDlg::OnVMsg(VMsgEvent& event) {
    // Other VMsg numbers go on to other handlers.
    if (event.GetNumber() == WM_RULES_GRID_NOTIFY) LayOut();
    else event.Skip();
}

// ---- Rows ------------------------------------------------------------------------------

void CPaneBaseGridDlg::CreateColumns() { CreateDefaultColumns(ShowsHitCounts()); }

void CPaneBaseGridDlg::CreateDefaultColumns(bool hitColumn) { cells_.CreateColumns(hitColumn); }

void CPaneBaseGridDlg::SetRowHits(int index, double hits) { cells_.SetHits(index, hits); }

void CPaneBaseGridDlg::RepopulateRows() {
    // Does nothing until the grid exists.
    if (grid_ == nullptr) return;
    grid_->Populate();
    grid_->Refresh(false);
}

void CPaneBaseGridDlg::RebuildRows() {
    // The selection is forgotten before the records go, so it never names a removed record;
    // `grid_` must exist here.
    grid_->ForgetSelectedRule();
    cells_.Clear();
    // The new-rule row is added before any rule row, so it stays pinned first.
    cells_.AddNewRuleRow();
    // `filling_` makes each AddRuleRow skip its own Populate; the grid is populated once below.
    filling_ = true;
    FillRows();
    filling_ = false;
    grid_->Populate();
}

void CPaneBaseGridDlg::AddRuleRow(const void* rule, std::string_view name, bool enabled, uintptr_t notify,
                                  std::string_view suffix) {
    std::string shown(name);
    shown += suffix;
    // The hit cell uses the current rule row count as the index the new row will get: with two
    // rows present, the new rule is index 2.
    cells_.AddRuleRow(shown, enabled, AddHitCountCell(cells_.RuleRowCount()));
    if (grid_ != nullptr && !filling_) grid_->Populate();
    // The rule's address travels as the message's integer parameter.
    if (notify != 0) SendToMainWindow(WM_RULES_CHANGED, notify, reinterpret_cast<intptr_t>(rule));
}

std::optional<double> CPaneBaseGridDlg::AddHitCountCell(int index) const {
    if (!ShowsHitCounts()) return std::nullopt;
    const auto it = hitCounts_.find(GetRuleId(index));
    // A rule whose id is missing from the map shows 0.
    return it == hitCounts_.end() ? 0.0 : static_cast<double>(it->second);
}

void CPaneBaseGridDlg::RemoveRow(int index, uintptr_t notify) {
    if (grid_ != nullptr) {
        const ReportRecord* record = cells_.RecordAt(index);
        // A selection that names the removed row is dropped first.
        if (record != nullptr && record->GetKey() == grid_->GetSelectedRule()) grid_->ForgetSelectedRule();
        // The grid is repopulated and laid out only when a row was actually removed.
        if (cells_.RemoveRuleRow(index)) {
            grid_->Populate();
            LayOut();
        }
    }
    // The change message is sent even when no window exists.
    if (notify != 0) SendToMainWindow(WM_RULES_CHANGED, notify, 0);
}

void CPaneBaseGridDlg::PostRulesChanged(const void* rule, int, uintptr_t notify) {
    if (notify != 0) SendToMainWindow(WM_RULES_CHANGED, notify, reinterpret_cast<intptr_t>(rule));
}

void CPaneBaseGridDlg::SetHitCounts(const HitCountMap& hits) {
    // Passing the pane's own map skips the copy. Counts are stored before the window exists, so
    // AddHitCountCell can read them later.
    if (&hits != &hitCounts_) hitCounts_ = hits;
    if (grid_ == nullptr || !ShowsHitCounts()) return;
    // Only rows that still have a rule are updated: with 5 rule rows and 4 rules, rows 0 to 3.
    const int rows = std::min(cells_.RuleRowCount(), RuleCount());
    for (int i = 0; i < rows; ++i) {
        const auto it = hitCounts_.find(GetRuleId(i));
        cells_.SetHits(i, it == hitCounts_.end() ? 0.0 : static_cast<double>(it->second));
    }
    RepopulateRows();
}

// ---- Pane protocol ----------------------------------------------------------------------

void CPaneBaseGridDlg::ShowRecord(const GridRowEntry* row, bool) {
    // Publishes only when the list maps the sessions row to a rule.
    if (RuleFromRow(row) != nullptr) PublishRulesStore();
}

void CPaneBaseGridDlg::Reload() {
    if (grid_ == nullptr) return;
    RebuildRows();
    LayOut();
    // The stored filter text is reapplied to the rebuilt rows.
    ApplyFilter();
    PublishRulesStore();
}

void CPaneBaseGridDlg::SelectItem(int index) {
    Reload();
    if (grid_ == nullptr) return;
    // Reload has rebuilt the rows, so `index` is looked up in the new rows and must also be below
    // RuleCount.
    if (ReportRecord* record = cells_.RecordAt(index); record != nullptr && index < RuleCount())
        grid_->SelectRow(record);
}

// ---- Filter and header buttons ----------------------------------------------------------

void CPaneBaseGridDlg::ApplyFilter() {
    if (grid_ == nullptr || filterBox_ == nullptr) return;
    // The text lives in `filterText_`, so Reload can apply it again.
    model_.SetFilterText(filterText_);
    grid_->Populate();
}

void CPaneBaseGridDlg::OnFilterText(wxCommandEvent&) {
    if (filterBox_ == nullptr) return;
    filterText_ = filterBox_->GetValue().utf8_string();
    ApplyFilter();
}

void CPaneBaseGridDlg::OnButton(wxCommandEvent& event) {
    // Export goes as a command to the main window's handler; reset goes to the list through
    // NotifyRulesChanged.
    if (event.GetId() == kExportButtonId) SendCommandToHandler(MainWindow(), cmd::ExportRules);
    else if (event.GetId() == kResetButtonId) NotifyRulesChanged();
}

// ---- Clicks -----------------------------------------------------------------------------

void CPaneBaseGridDlg::PublishRulesStore() { PublishRules(1, this); }

void CPaneBaseGridDlg::SendUserName() { link::SendUserNameToEngine(); }

void CPaneBaseGridDlg::Carry(const RuleListEffects& effects) {
    // Effects run in a fixed order: publish the store, send the user name, then restart the status
    // bar timer.
    if (effects.publish) PublishRulesStore();
    if (effects.sendUserName) SendUserName();
    if (effects.rearmStatusTimer)
        RestartMainWindowTimer(static_cast<int>(MainFrameTimer::StatusBar), kStatusTimerRearmMs);
}

void CPaneBaseGridDlg::OnGridNotify(GridNotifyEvent& event) {
    if (grid_ == nullptr) return;
    const auto* row = static_cast<const ReportRecord*>(event.row);
    // IndexOf gives a negative index for the new-rule row and for rows that are not rule rows.
    const int index = cells_.IndexOf(row);
    switch (event.code) {
        case GridNotifyCode::SelectionChanged:
            // A click (or a key) on a rule row selects it; on the new-rule row the rule row keeps the selection.
            if (index >= 0) grid_->SelectRow(row);
            else if (cells_.IsNewRuleRow(row)) grid_->RestoreSelection();
            break;
        case GridNotifyCode::DoubleClick:
            if (index < 0) break;
            grid_->SelectRow(row);
            // The row is selected before the core logic acts on the double click.
            Carry(DoubleClickRule(*this, index));
            break;
        case GridNotifyCode::ItemControlClick:
            if (event.item == 0 && event.itemControlId == kRuleCheckBoxId) {
                if (index < 0) break;
                grid_->SelectRow(row);
                // The new state is the opposite of what the cell shows.
                const bool enabled = !cells_.IsChecked(index);
                const RuleListEffects effects = ClickRuleCheckBox(*this, index, enabled);
                // The check box changes only when the effects publish the store, so a refused
                // toggle leaves the cell as it was.
                if (effects.publish) {
                    cells_.SetChecked(index, enabled);
                    grid_->Refresh(false);
                }
                Carry(effects);
            } else if (event.item == cells_.ButtonsItem()) {
                // Mouse capture is released before the action, which may open an editor or remove
                // the row.
                grid_->ReleaseMouseCapture();
                const RowButton kind = static_cast<RowButton>(event.itemControlId);
                // Add keeps the current rule selected instead of selecting the new-rule row; edit
                // and delete need a rule row and are ignored elsewhere.
                if (kind == RowButton::Add) grid_->RestoreSelection();
                else if (index >= 0) grid_->SelectRow(row);
                else break;
                Carry(PressRowButton(*this, kind, index));
            }
            break;
        default:
            // Unhandled codes go on to other handlers.
            event.Skip();
            break;
    }
}

}  // namespace velmora::ui
