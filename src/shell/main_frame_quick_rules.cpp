// Rules made from the selected session: each command builds a new rule,
// shows its editor pane and hands the rule over as a new, unsaved rule.
// Nothing is stored or sent to the engine until the user saves it there.
#include <wx/event.h>

#include "grid/core/grid_commands.h"
#include "platform/text_bytes.h"
#include "shell/core/quick_rules.h"
#include "shell/main_frame.h"
#include "tools/core/chart_row_menu.h"
#include "widgets/toolkit_modal.h"
#include "widgets/wx_text.h"

namespace velmora::ui {

namespace {

// The charts' row menu offers these commands of the highlighting family.
static_assert(kChartHighlightUrlCommand == quick::HighlightUrl && kChartHighlightDomainCommand == quick::HighlightDomain &&
              kChartHighlightTypeCommand == quick::HighlightType &&
              kChartHighlightNewRuleCommand == quick::HighlightNewRule &&
              kChartHighlightListCommand == cmd::ShowHighlightingList);

// A caption as a wx menu label: an "&" from a session value is no mnemonic.
wxString MenuLabel(const std::string& caption) {
    wxString label = BytesToWx(caption);
    // wx treats a lone "&" as the mnemonic marker and "&&" as a literal ampersand, so a caption
    // "A&B" becomes "A&&B" and still reads "A&B" on screen.
    label.Replace("&", "&&");
    return label;
}

// An empty caption keeps the label the item already has; the item is enabled in every case, so a
// builder can be reached with no selected session.
void SetQuickRuleItem(wxUpdateUIEvent& event, const std::string& caption) {
    if (!caption.empty()) event.SetText(MenuLabel(caption));
    event.Enable(true);
}

}  // namespace

void CMainFrame::AddQuickRuleCommands() {
    // For each id from first to last inclusive, this registers a handler that passes its own id
    // on, so one member function serves the whole family and tells its commands apart by id; the
    // update handler is bound once for the whole range.
    const auto addRange = [this](int first, int last, void (CMainFrame::*handler)(int),
                                 void (CMainFrame::*update)(wxUpdateUIEvent&)) {
        for (int id = first; id <= last; ++id) AddCommandHandler(id, [this, handler, id] { (this->*handler)(id); });
        Bind(wxEVT_UPDATE_UI, update, this, first, last);
    };
    // AddCommandHandler overwrites an id already present, so these five ranges need to be
    // disjoint, and they replace any handler merged earlier under the same id.
    addRange(quick::FilterFirst, quick::FilterLast, &CMainFrame::OnQuickFilterRule,
             &CMainFrame::OnUpdateQuickFilterRule);
    addRange(quick::HighlightFirst, quick::HighlightLast, &CMainFrame::OnQuickHighlightRule,
             &CMainFrame::OnUpdateQuickHighlightRule);
    addRange(quick::ReplyFirst, quick::ReplyLast, &CMainFrame::OnQuickAutoResponderRule,
             &CMainFrame::OnUpdateQuickAutoResponderRule);
    addRange(quick::RedirectFirst, quick::RedirectLast, &CMainFrame::OnQuickRedirectRule,
             &CMainFrame::OnUpdateQuickRedirectRule);
    addRange(quick::ModifierFirst, quick::ModifierLast, &CMainFrame::OnQuickModifierRule,
             &CMainFrame::OnUpdateQuickModifierRule);
}

// Null until SetChartRuleValues runs and again after ClearChartRuleValues, so builders and
// captions see chart values only while they are current.
const ChartRuleValues* CMainFrame::ValidChartRuleValues() const {
    return m_chartRuleValuesValid ? &m_chartRuleValues : nullptr;
}

void CMainFrame::SetChartRuleValues(const ChartRuleValues& values) {
    m_chartRuleValues = values;
    m_chartRuleValuesValid = true;
}

void CMainFrame::ClearChartRuleValues() {
    m_chartRuleValuesValid = false;
    m_chartRuleValues = {};
}

// Reads the stored values without checking the valid flag; after ClearChartRuleValues these are
// the default-constructed ones.
std::string CMainFrame::GetChartRuleValue(int commandId) const {
    return ui::GetChartRuleValue(m_chartRuleValues, commandId);
}

std::vector<PopupMenuItem> CMainFrame::QuickRuleMenus() const {
    return QuickRuleSubMenus(GetSelectedTransaction(), ValidChartRuleValues());
}

template <class Dlg, class Rule>
void CMainFrame::OpenRuleEditor(PaneId pane, const Rule& rule) {
    // The pane is shown first and the host looked up afterwards; when no host of Dlg is found, the
    // built rule is discarded.
    ShowToolPane(ToInt(pane));
    if (CPaneToolsBase<Dlg>* host = toolPanes_.Host<Dlg>()) host->LoadRule(rule);
}

void CMainFrame::OnQuickFilterRule(int id) {
    OpenRuleEditor<CHttpFilterRuleDlg>(PaneId::FilterRule, BuildQuickFilterRule(id, GetSelectedTransaction()));
}

void CMainFrame::OnQuickHighlightRule(int id) {
    OpenRuleEditor<CHighlightingRuleDlg>(
        PaneId::HighlightingRule, BuildQuickHighlightRule(id, GetSelectedTransaction(), ValidChartRuleValues()));
}

void CMainFrame::OnQuickAutoResponderRule(int id) {
    const session::HttpTransaction* session = GetSelectedTransaction();
    std::optional<std::string> replyFile;
    // Only the reply-from-file command with a selected session asks for a file; a cancelled dialog
    // leaves replyFile empty and the rule is still built and shown.
    if (id == quick::ReplyFromFile && session != nullptr) {
        std::string path;
        if (ChooseFileToOpen(path, "Choose the file to reply with", wxString(), this)) replyFile = std::move(path);
    }
    OpenRuleEditor<CAutoResponderRuleDlg>(PaneId::AutoResponderRule,
                                          BuildQuickAutoResponderRule(id, session, replyFile));
}

void CMainFrame::OnQuickRedirectRule(int id) {
    OpenRuleEditor<CTcpRedirectorRuleDlg>(PaneId::TcpRedirectorRule,
                                          BuildQuickRedirectRule(id, GetSelectedTransaction()));
}

void CMainFrame::OnQuickModifierRule(int id) {
    OpenRuleEditor<CHttpModifierRuleDlg>(PaneId::ModifierRule, BuildQuickModifierRule(id, GetSelectedTransaction()));
}

void CMainFrame::OnUpdateQuickFilterRule(wxUpdateUIEvent& event) {
    SetQuickRuleItem(event, QuickFilterRuleCaption(event.GetId(), GetSelectedTransaction()));
}

void CMainFrame::OnUpdateQuickHighlightRule(wxUpdateUIEvent& event) {
    // Highlighting captions also see the chart values, which are null while none are valid.
    SetQuickRuleItem(event, QuickHighlightRuleCaption(event.GetId(), GetSelectedTransaction(), ValidChartRuleValues()));
}

void CMainFrame::OnUpdateQuickAutoResponderRule(wxUpdateUIEvent& event) {
    // The caption depends on the command id alone, unlike the filter and highlighting ones, which
    // also read the selection.
    SetQuickRuleItem(event, QuickAutoResponderRuleCaption(event.GetId()));
}

void CMainFrame::OnUpdateQuickRedirectRule(wxUpdateUIEvent& event) {
    SetQuickRuleItem(event, QuickRedirectRuleCaption(event.GetId()));
}

void CMainFrame::OnUpdateQuickModifierRule(wxUpdateUIEvent& event) {
    SetQuickRuleItem(event, QuickModifierRuleCaption(event.GetId()));
}

}  // namespace velmora::ui
