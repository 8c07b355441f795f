#pragma once
// The auto-responder rule editor (pane 1026): name, URL match mode and URL,
// the response status, the response head and body on the raw message
// editor's tabs (CHttpSubmitterBase), and the file whose contents stand in
// for the body. OK checks the fields, stores the rule in the store's
// auto-responder list, publishes the store and tells the main window. The
// form and its checks are tools/core/auto_responder_rule.h.
//
// A rule handed in before the window exists is shown when it is made.
#include <string>

#include "panes/pane_base_dlg.h"
#include "rules/rule_records.h"
#include "tools/core/auto_responder_rule.h"
#include "tools/core/rule_edit_index.h"
#include "tools/http_submitter_base.h"

class wxAuiNotebookEvent;
class wxTextCtrl;

namespace velmora::link {
class IPCControllerClient;
}

namespace velmora::ui {

class CActionButton;
class CMyComboBox;
class CThemedButton;
class CThemedStatic;

class CAutoResponderRuleDlg final : public CPaneBaseDlg, public CHttpSubmitterBase {
public:
    static constexpr int kTemplateId = 167;
    // Control ids.
    static constexpr int kNameBoxId = 1080;
    static constexpr int kMatchModeId = 1137;
    static constexpr int kUrlBoxId = 1159;
    static constexpr int kStatusBoxId = 1215;
    static constexpr int kTabsId = 1027;
    static constexpr int kHeadEditorId = 1108;
    static constexpr int kBodyEditorId = 1107;
    static constexpr int kFileBoxId = 1116;
    static constexpr int kLoadButtonId = 1117;
    static constexpr int kHelpLinkId = 1118;
    static constexpr int kFileLabelId = 1046;
    // OK's icon in the light and the dark theme.
    static constexpr int kOkIconLight = 2026;
    static constexpr int kOkIconDark = 2027;
    static constexpr const char* kHelpPage =
        "/manual/autoresponder.html?utm_source=app&utm_medium=ruledlg&utm_term=autoresponder&utm_campaign=desktop";

    CAutoResponderRuleDlg(wxWindow* mainWindow, IPaneApplication* application);

    std::string GetSettingsSection() const override { return "Settings\\AutoResponderRule"; }
    void OnThemeChanged() override;
    // A copy of `rule` as a new rule. A rule is shown with its Content-Length
    // synced, on the body tab (coloured by the head's Content-Type) when it has
    // a body, else on the headers tab.
    void LoadRule(const rules::UrlRule& rule) override;
    // A copy of rule `index` of the auto-responder list, shown the same way;
    // nothing for an index outside the list.
    void EditRule(int index) override;

    // UpdateContentLength when there is a body or a body file; otherwise an
    // existing Content-Length line stays. What the user is to be told of a
    // body file that cannot be read; empty otherwise.
    std::string SyncContentLength();
    // The load button: asks for a file, which then stands in for the body.
    void OnLoadBodyFromFile();
    // OK: checks the fields, saves, publishes and reports to the main window;
    // false when a check refused the fields (its message shown).
    bool SaveRule();

    // The fields as shown (before the window exists: as they will be shown).
    tools::AutoResponderForm Form() const;
    // The index of the shown rule in the list; -1 for a new rule.
    int EditIndex() const { return index_.Index(); }
    // The link the rules and the user name go through; null: the process's.
    void UseEngineClient(link::IPCControllerClient* client) { client_ = client; }

    // Null until the window is made.
    wxTextCtrl* NameBox() const { return name_; }
    CMyComboBox* MatchModeList() const { return matchMode_; }
    wxTextCtrl* UrlBox() const { return url_; }
    wxTextCtrl* StatusBox() const { return status_; }
    CThemedButton* LoadButton() const { return load_; }
    CThemedStatic* HelpLink() const { return help_; }
    CActionButton* OkButton() const { return ok_; }

protected:
    bool BuildControls() override;

private:
    // Shows the rule's form, on the body tab when the rule has a body.
    void ShowRule(const rules::UrlRule& rule);
    // Shows `form` and selects the body tab when asked.
    void ShowForm(const tools::AutoResponderForm& form, bool bodyTab);
    void ShowNotice(const std::string& notice);
    void OnTabChanged(wxAuiNotebookEvent& event);
    void OnButton(wxCommandEvent& event);

    wxTextCtrl* name_ = nullptr;
    CMyComboBox* matchMode_ = nullptr;
    wxTextCtrl* url_ = nullptr;
    wxTextCtrl* status_ = nullptr;
    wxTextCtrl* file_ = nullptr;
    CThemedButton* load_ = nullptr;
    CThemedStatic* help_ = nullptr;
    CActionButton* ok_ = nullptr;
    // What the window shows once made, and on which tab.
    tools::AutoResponderForm pending_;
    bool pendingBodyTab_ = false;
    RuleEditIndex<rules::UrlRule> index_;
    link::IPCControllerClient* client_ = nullptr;
};

}  // namespace velmora::ui
