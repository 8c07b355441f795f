/*
 * Declares placeholder pane dialogs. CPlaceholderPaneDlg passes its template id to CPaneBaseDlg
 * and reports a fixed settings section. The rule-list variant stores the hit counts handed to it
 * through IHitCountList, and the rule-editor variant stores the last rule loaded into a variant.
 * The final classes at the end each fix only a template id, a settings section and which of the
 * three variants they use.
 */
#pragma once
// The dialogs that the main window's tool and rule panes host. A
// dialog that is not built yet stands here as a placeholder of its template id
// and profile section that shows nothing and keeps the pane protocol's
// defaults; each dialog's own header replaces its line.
#include <string>
#include <variant>

#include "shell/structure_dlg.h"
#include "rules/rule_records.h"
#include "shell/core/hit_counts.h"
#include "shell/pane_base_dlg.h"

namespace velmora::ui {

template <int Template>
class CPlaceholderPaneDlg : public CPaneBaseDlg {
public:
    // The template argument is available at compile time through this constant; the constructor
    // passes the same value to CPaneBaseDlg at run time.
    static constexpr int kTemplateId = Template;
    // The section is kept as a raw pointer, not copied, so the text it points to must outlive the
    // dialog; the string literals passed below do.
    CPlaceholderPaneDlg(wxWindow* mainWindow, const char* settingsSection)
        : CPaneBaseDlg(Template, mainWindow), settingsSection_(settingsSection) {}
    // A new std::string is built from the stored pointer on every call.
    std::string GetSettingsSection() const override { return settingsSection_; }
    // A theme change does nothing beyond the base dialog's UpdateThemeColors.
    void OnThemeChanged() override { UpdateThemeColors(); }

private:
    const char* settingsSection_;
};

// A rule list not built yet: it keeps the hits it is handed for its count column.
template <int Template>
class CPlaceholderRuleListDlg : public CPlaceholderPaneDlg<Template>, public IHitCountList {
public:
    using CPlaceholderPaneDlg<Template>::CPlaceholderPaneDlg;
    // The whole map is copied and replaces any earlier one. The reference HitCounts returns stays
    // valid until the next SetHitCounts call or the dialog's end.
    void SetHitCounts(const HitCountMap& hits) override { hits_ = hits; }
    const HitCountMap& HitCounts() const { return hits_; }

private:
    HitCountMap hits_;
};

// A rule editor not built yet: it keeps the last rule it was handed.
template <int Template>
class CPlaceholderRuleEditorDlg : public CPlaceholderPaneDlg<Template> {
public:
    using LoadedRule = std::variant<std::monostate, rules::UrlRule, rules::HighlightRule, rules::ModifierRule,
                                    rules::TcpRedirectRule>;
    using CPlaceholderPaneDlg<Template>::CPlaceholderPaneDlg;
    // Each overload replaces whatever the variant held, so only the last rule of any kind is kept;
    // std::monostate means no rule has been loaded yet.
    void LoadRule(const rules::UrlRule& rule) override { loaded_ = rule; }
    void LoadRule(const rules::HighlightRule& rule) override { loaded_ = rule; }
    void LoadRule(const rules::ModifierRule& rule) override { loaded_ = rule; }
    void LoadRule(const rules::TcpRedirectRule& rule) override { loaded_ = rule; }
    // Callers can test which kind was loaded with std::holds_alternative or std::get_if on the
    // returned reference.
    const LoadedRule& Loaded() const { return loaded_; }

private:
    LoadedRule loaded_;
};

// clang-format off
class CChartTimelineDlg final : public CPlaceholderPaneDlg<173> { public: explicit CChartTimelineDlg(wxWindow* w) : CPlaceholderPaneDlg(w, "Settings\\ChartTimeline") {} };
// The five chart dialogs share template 173 and differ only in their settings sections.
class CChartSizesDlg final : public CPlaceholderPaneDlg<173> { public: explicit CChartSizesDlg(wxWindow* w) : CPlaceholderPaneDlg(w, "Settings\\ChartSizes") {} };
class CChartDurationsDlg final : public CPlaceholderPaneDlg<173> { public: explicit CChartDurationsDlg(wxWindow* w) : CPlaceholderPaneDlg(w, "Settings\\ChartDurations") {} };
class CChartTypesDlg final : public CPlaceholderPaneDlg<173> { public: explicit CChartTypesDlg(wxWindow* w) : CPlaceholderPaneDlg(w, "Settings\\ChartTypes") {} };
class CChartDomainsDlg final : public CPlaceholderPaneDlg<173> { public: explicit CChartDomainsDlg(wxWindow* w) : CPlaceholderPaneDlg(w, "Settings\\ChartDomains") {} };
// The dialogs on template 174 share it as well. Of them, CHttpFilterDlg, CAutoResponderDlg and
// CHttpModifierDlg also keep hit counts; CHighlightingDlg and CTcpRedirectorDlg do not.
class CHighlightingDlg final : public CPlaceholderPaneDlg<174> { public: explicit CHighlightingDlg(wxWindow* w) : CPlaceholderPaneDlg(w, "Settings\\Highlighting") {} };
// The doubled backslash in each section string is a C++ escape, so the section holds one backslash
// between Settings and the dialog's name.
class CHighlightingRuleDlg final : public CPlaceholderRuleEditorDlg<178> { public: explicit CHighlightingRuleDlg(wxWindow* w) : CPlaceholderRuleEditorDlg(w, "Settings\\HighlightingRule") {} };
class CHttpFilterDlg final : public CPlaceholderRuleListDlg<174> { public: explicit CHttpFilterDlg(wxWindow* w) : CPlaceholderRuleListDlg(w, "Settings\\Filters") {} };
class CHttpFilterRuleDlg final : public CPlaceholderRuleEditorDlg<175> { public: explicit CHttpFilterRuleDlg(wxWindow* w) : CPlaceholderRuleEditorDlg(w, "Settings\\HttpFilterRule") {} };
class CHttpSubmitterDlg final : public CPlaceholderPaneDlg<132> { public: explicit CHttpSubmitterDlg(wxWindow* w) : CPlaceholderPaneDlg(w, "Settings\\HTTPSubmitter") {} };
class CURLConvertDlg final : public CPlaceholderPaneDlg<154> { public: explicit CURLConvertDlg(wxWindow* w) : CPlaceholderPaneDlg(w, "Settings\\DataConverter") {} };
class CAutoResponderDlg final : public CPlaceholderRuleListDlg<174> { public: explicit CAutoResponderDlg(wxWindow* w) : CPlaceholderRuleListDlg(w, "Settings\\AutoResponder") {} };
class CAutoResponderRuleDlg final : public CPlaceholderRuleEditorDlg<167> { public: explicit CAutoResponderRuleDlg(wxWindow* w) : CPlaceholderRuleEditorDlg(w, "Settings\\AutoResponderRule") {} };
class CHttpModifierDlg final : public CPlaceholderRuleListDlg<174> { public: explicit CHttpModifierDlg(wxWindow* w) : CPlaceholderRuleListDlg(w, "Settings\\HttpModifier") {} };
class CHttpModifierRuleDlg final : public CPlaceholderRuleEditorDlg<171> { public: explicit CHttpModifierRuleDlg(wxWindow* w) : CPlaceholderRuleEditorDlg(w, "Settings\\HttpModifierRule") {} };
class CTcpRedirectorDlg final : public CPlaceholderPaneDlg<174> { public: explicit CTcpRedirectorDlg(wxWindow* w) : CPlaceholderPaneDlg(w, "Settings\\TcpRedirector") {} };
class CTcpRedirectorRuleDlg final : public CPlaceholderRuleEditorDlg<169> { public: explicit CTcpRedirectorRuleDlg(wxWindow* w) : CPlaceholderRuleEditorDlg(w, "Settings\\RedirectorRule") {} };
// clang-format on

}  // namespace velmora::ui
