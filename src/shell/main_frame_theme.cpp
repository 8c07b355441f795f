// The main window's theme: the steps of a theme change (the order is
// shell/core/theme_sequence.h's), the ribbon's colour scheme, and the reset
// of layout and theme.
#include "shell/main_frame.h"
#include "shell/main_frame_session_commands.h"

#include <wx/aui/auibook.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

#include <utility>

#include "shell/core/docking_panes.h"
#include "shell/core/ribbon_layout.h"
#include "shell/main_ribbon.h"
#include "shell/tab_group_layer.h"
#include "views/http_view_pane.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/themed_button.h"
#include "widgets/themed_dialog.h"
#include "widgets/themed_tab_art.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {
// How far a ribbon button under the pointer, and a pressed one, lift off a
// dark page (wxColour::ChangeLightness: 100 keeps the colour).
constexpr int kHoveredButtonLift = 120;
// 120 lightens the page colour for a hovered button, and 130, further toward the white at 200, a
// little more for a pressed one.
constexpr int kPressedButtonLift = 130;
}  // namespace

// Passes this frame and the theme to ApplyThemeSequence; the per-step work lives in Apply below.
void CMainFrame::SetTheme(ThemeId theme) { ApplyThemeSequence(*this, theme); }

void CMainFrame::ResetLayoutAndTheme() {
    // Preset 0 is the one LayoutBottom applies, but with false where that command passes true.
    if (dockingPanes_) dockingPanes_->ApplyLayoutPreset(0, false);
    // The cache, else the profile, 9 read as Light; the cache keeps the result.
    SetTheme(GetTheme());
    ArmRefreshTimers(true);
    if (ribbon_ && ribbon_->Bar() != nullptr) {
        wxRibbonBar* bar = ribbon_->Bar();
        // Every page is checked, so if more than one had kFirstRibbonPageId the last would stay
        // active; with none, the active page is unchanged.
        for (size_t i = 0; i < bar->GetPageCount(); ++i)
            if (bar->GetPage(i)->GetId() == kFirstRibbonPageId) bar->SetActivePage(i);
    }
}

void CMainFrame::ApplyRibbonStyle(const RibbonStyle& style) {
    // The name is kept even when there is no bar to style.
    ribbonStyleName_ = style.name;
    if (!ribbon_ || ribbon_->Bar() == nullptr) return;
    wxRibbonBar* bar = ribbon_->Bar();
    wxRibbonArtProvider* art = bar->GetArtProvider();
    // The scheme sets every colour afresh, those of an earlier tab row too.
    art->SetColourScheme(ToWxColour(style.primary), ToWxColour(style.secondary), ToWxColour(style.tertiary));
    // Without overrides the scheme's own colours stand for every entry below.
    if (style.overrides) {
        const wxColour back = ToWxColour(style.overrides->tabRow);
        const wxColour label = ToWxColour(style.overrides->label);
        art->SetColour(wxRIBBON_ART_TAB_CTRL_BACKGROUND_COLOUR, back);
        art->SetColour(wxRIBBON_ART_TAB_CTRL_BACKGROUND_GRADIENT_COLOUR, back);
        for (int id : {wxRIBBON_ART_TAB_LABEL_COLOUR, wxRIBBON_ART_TAB_HOVER_LABEL_COLOUR,
                       wxRIBBON_ART_TAB_ACTIVE_LABEL_COLOUR, wxRIBBON_ART_PANEL_LABEL_COLOUR,
                       wxRIBBON_ART_PANEL_HOVER_LABEL_COLOUR})
            art->SetColour(id, label);
        // The active tab opens into its page; the others lift a little off the row.
        const wxColour page = art->GetColour(wxRIBBON_ART_PAGE_BACKGROUND_TOP_COLOUR);
        for (int id : {wxRIBBON_ART_TAB_ACTIVE_BACKGROUND_TOP_COLOUR, wxRIBBON_ART_TAB_ACTIVE_BACKGROUND_TOP_GRADIENT_COLOUR,
                       wxRIBBON_ART_TAB_ACTIVE_BACKGROUND_COLOUR, wxRIBBON_ART_TAB_ACTIVE_BACKGROUND_GRADIENT_COLOUR})
            art->SetColour(id, page);
        // ChangeLightness(115) gives a colour a little lighter than the tab row for tabs under the
        // pointer; 100 would leave them equal to the row.
        const wxColour lifted = back.ChangeLightness(115);
        for (int id : {wxRIBBON_ART_TAB_HOVER_BACKGROUND_TOP_COLOUR, wxRIBBON_ART_TAB_HOVER_BACKGROUND_TOP_GRADIENT_COLOUR,
                       wxRIBBON_ART_TAB_HOVER_BACKGROUND_COLOUR, wxRIBBON_ART_TAB_HOVER_BACKGROUND_GRADIENT_COLOUR})
            art->SetColour(id, lifted);
        // The scheme shades a group and a button under the pointer up to light
        // grey, where the light captions fade: the group keeps the page's
        // colours, a button under the pointer or pressed lifts a little off it.
        for (const auto& [hover, normal] :
             {std::pair{wxRIBBON_ART_PAGE_HOVER_BACKGROUND_TOP_COLOUR, wxRIBBON_ART_PAGE_BACKGROUND_TOP_COLOUR},
              std::pair{wxRIBBON_ART_PAGE_HOVER_BACKGROUND_TOP_GRADIENT_COLOUR,
                        wxRIBBON_ART_PAGE_BACKGROUND_TOP_GRADIENT_COLOUR},
              std::pair{wxRIBBON_ART_PAGE_HOVER_BACKGROUND_COLOUR, wxRIBBON_ART_PAGE_BACKGROUND_COLOUR},
              std::pair{wxRIBBON_ART_PAGE_HOVER_BACKGROUND_GRADIENT_COLOUR, wxRIBBON_ART_PAGE_BACKGROUND_GRADIENT_COLOUR},
              std::pair{wxRIBBON_ART_PANEL_HOVER_LABEL_BACKGROUND_COLOUR, wxRIBBON_ART_PANEL_LABEL_BACKGROUND_COLOUR},
              std::pair{wxRIBBON_ART_PANEL_HOVER_LABEL_BACKGROUND_GRADIENT_COLOUR,
                        wxRIBBON_ART_PANEL_LABEL_BACKGROUND_GRADIENT_COLOUR}})
            art->SetColour(hover, art->GetColour(normal));
        // Read after the overrides above, which change only hover entries, so this is still the
        // scheme's page colour.
        const wxColour pageBack = art->GetColour(wxRIBBON_ART_PAGE_BACKGROUND_COLOUR);
        for (int id : {wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_TOP_COLOUR,
                       wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_TOP_GRADIENT_COLOUR,
                       wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_COLOUR,
                       wxRIBBON_ART_BUTTON_BAR_HOVER_BACKGROUND_GRADIENT_COLOUR})
            art->SetColour(id, pageBack.ChangeLightness(kHoveredButtonLift));
        for (int id : {wxRIBBON_ART_BUTTON_BAR_ACTIVE_BACKGROUND_TOP_COLOUR,
                       wxRIBBON_ART_BUTTON_BAR_ACTIVE_BACKGROUND_TOP_GRADIENT_COLOUR,
                       wxRIBBON_ART_BUTTON_BAR_ACTIVE_BACKGROUND_COLOUR,
                       wxRIBBON_ART_BUTTON_BAR_ACTIVE_BACKGROUND_GRADIENT_COLOUR})
            art->SetColour(id, pageBack.ChangeLightness(kPressedButtonLift));
    }
    // Read after any overrides, so it is the override's tab-row colour when there is one and the
    // scheme's otherwise.
    const wxColour tabRow = art->GetColour(wxRIBBON_ART_TAB_CTRL_BACKGROUND_GRADIENT_COLOUR);
    // The row's buttons clear to their parent's colour.
    if (wxPanel* row = ribbon_->TabRowPanel()) {
        row->SetBackgroundColour(tabRow);
        row->Refresh();
    }
    // The theme is found by name: only the dark style's name gives Dark, any other name Light.
    const ThemeId theme = style.name == RibbonStyleFor(ThemeId::Dark).name ? ThemeId::Dark : ThemeId::Light;
    for (CThemedButton* button : {ribbon_->CaptureToggle(), ribbon_->ClearButton()}) {
        if (button == nullptr) continue;
        button->SetPalette(ThemedIconButtonPaletteFor(theme));
        button->SetBackgroundColour(tabRow);
    }
    // Realize lays the bar out again after the changes.
    bar->Realize();
}

IThemedWindow* CMainFrame::ThemedContent(PaneId id) const {
    // Null with no layer, with no content for the id, or when the content is not an IThemedWindow.
    return layer_ != nullptr ? dynamic_cast<IThemedWindow*>(layer_->Content(id)) : nullptr;
}

bool CMainFrame::HasWindow(ThemeStep step) const {
    // Only five steps depend on an optional window; every other step answers false here.
    switch (step) {
        case ThemeStep::SummaryPane: return ThemedContent(PaneId::Summary) != nullptr;
        case ThemeStep::MessagesPane: return ThemedContent(PaneId::MessagesEvents) != nullptr;
        case ThemeStep::MessageBar: return ShownMessageBar() != nullptr;
        case ThemeStep::LeftPane: return LeftActionPane() != nullptr;
        case ThemeStep::FindDialog: return sessionCommands_ && sessionCommands_->FindWindow() != nullptr;
        default: return false;
    }
}

void CMainFrame::ApplyToolDialog(PaneId dialog) {
    // All hosts are walked and each one whose id matches the dialog is told of the theme change.
    for (const auto& [id, host] : toolPanes_.Hosts())
        if (id == dialog && host != nullptr) host->OnThemeChanged();
}

void CMainFrame::Apply(ThemeStep step, ThemeId theme) {
    switch (step) {
        // Freeze and Thaw nest in wx, so the sequence needs to pair FreezeFrame with ThawFrame or
        // the window stops repainting.
        case ThemeStep::FreezeFrame: Freeze(); break;
        case ThemeStep::ThawFrame: Thaw(); break;
        case ThemeStep::StoreTheme:
            // With no theme cache the theme is not stored.
            if (CurrentThemeCache() != nullptr) CurrentThemeCache()->StoreTheme(theme);
            break;
        case ThemeStep::RibbonImages: LoadRibbonImages(); break;
        // RibbonStyleFor maps the theme to its style before ApplyRibbonStyle, which later maps the
        // name back.
        case ThemeStep::RibbonStyle: ApplyRibbonStyle(RibbonStyleFor(theme)); break;
        case ThemeStep::DockTheme:
            if (layer_) layer_->ApplyDockTheme(theme);
            break;
        case ThemeStep::SessionTabs:
            if (sessionTabs_ != nullptr) {
                InstallThemedTabPaintManager(sessionTabs_);
                // -1 restores the default tab height, and 0 hides the strip when tabStripVisible_
                // is off.
                sessionTabs_->SetTabCtrlHeight(tabStripVisible_ ? -1 : 0);
                sessionTabs_->Refresh();
            }
            break;
        case ThemeStep::Views:
            // Only the request and response views are themed here, each when its pane exists.
            for (PaneId id : {PaneId::RequestView, PaneId::ResponseView})
                if (CPaneHttpView* view = ViewPane(id)) view->ApplyTheme();
            break;
        case ThemeStep::SummaryPane:
        case ThemeStep::MessagesPane:
            if (IThemedWindow* pane =
                    ThemedContent(step == ThemeStep::SummaryPane ? PaneId::Summary : PaneId::MessagesEvents))
                pane->OnThemeChanged();
            break;
        case ThemeStep::Grids:
            for (SessionGrid which : {SessionGrid::Outbound, SessionGrid::Inbound}) {
                // The empty-list text is set again on each theme change, from each grid's default.
                CGridControl* grid = which == SessionGrid::Outbound ? outboundGrid_.get() : inboundGrid_.get();
                if (grid == nullptr) continue;
                grid->ApplyTheme();
                grid->SetEmptyText(wxString::FromUTF8(DefaultEmptyListText(which)));
            }
            if (statusBar_ != nullptr) {
                // The status bar takes the theme's background and text colours and repaints at
                // once.
                statusBar_->SetBackgroundColour(ToWxColour(GetThemeBackColor(theme)));
                statusBar_->SetForegroundColour(ToWxColour(GetThemeTextColor(theme)));
                statusBar_->Refresh();
            }
            break;
        case ThemeStep::LeftPane:
            if (CLeftActionPane* pane = LeftActionPane()) pane->RenderForTheme();
            break;
        case ThemeStep::MessageBar: ApplyMessageBarTheme(); break;
        case ThemeStep::RefreshDockAndRibbon:
            // Update applies the dock manager's pending changes; the bar and tab row are then
            // repainted.
            if (layer_) layer_->Manager().Update();
            if (ribbon_ && ribbon_->Bar() != nullptr) ribbon_->Bar()->Refresh();
            if (ribbon_ && ribbon_->TabRowPanel() != nullptr) ribbon_->TabRowPanel()->Refresh();
            break;
        // Highlighting colours are shown afresh by RuleChanges.
        case ThemeStep::HighlightingTheme: ruleChanges_->ShowHighlightingTheme(); break;
        case ThemeStep::RedrawFrame: RedrawNow(); break;
        case ThemeStep::FindDialog:
            if (CFindGridContentDlg* find = sessionCommands_ ? sessionCommands_->FindWindow() : nullptr)
                find->OnThemeChanged();
            break;
        // Nothing happens here for tool dialogs; ApplyToolDialog themes them by pane id.
        case ThemeStep::ToolDialog: break;
    }
}

}  // namespace velmora::ui
