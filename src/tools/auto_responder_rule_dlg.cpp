/*
 * Implements the auto-responder rule pane. BuildControls makes the fields and the shared head and
 * body editors, lays them out, and then shows whatever form was handed in earlier. Rules arrive
 * through LoadRule or EditRule, which go through the edit index to ShowRule and ShowForm. Form
 * reads the fields back. SaveRule syncs Content-Length, checks and stores the form, publishes the
 * store, sends the user name to the engine and reports to the main window. Most methods return
 * early while the editors do not exist, so pending_ carries the form until then.
 */
#include "tools/auto_responder_rule_dlg.h"

#include <wx/aui/auibook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "link/engine_command.h"
#include "panes/core/main_ids.h"
#include "rules/rules_store.h"
#include "session/content_type_mappings.h"
#include "tools/core/http_message_edit.h"
#include "tools/core/rule_editor.h"
#include "views/syntax_edit_control.h"
#include "widgets/action_button.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/message_box.h"
#include "widgets/rules_publish.h"
#include "widgets/shell_services.h"
#include "widgets/themed_button.h"
#include "widgets/themed_combo_box.h"
#include "widgets/themed_static.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {

namespace {

constexpr int kMargin = 6;
constexpr int kGap = 4;

// Uses the view's length rather than a terminator, since a string_view need not end in a NUL.
wxString FromBytes(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

std::string TextOf(const wxTextCtrl* box) { return box->GetValue().utf8_string(); }

// The extension of the path's file name without its dot; empty for none.
std::string ExtensionOf(const std::string& path) {
    // path::extension keeps the dot and takes only the last one: "a.tar.gz" gives ".gz", which is
    // returned as "gz". A name without a dot gives an empty string.
    const std::string extension = std::filesystem::path(path).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

}  // namespace

CAutoResponderRuleDlg::CAutoResponderRuleDlg(wxWindow* mainWindow, IPaneApplication* application)
    : CPaneBaseDlg(kTemplateId, mainWindow, application) {}

bool CAutoResponderRuleDlg::BuildControls() {
    name_ = new wxTextCtrl(this, kNameBoxId);
    wxArrayString modes;
    for (std::string_view mode : kMatchModeNames) modes.Add(FromBytes(mode));
    matchMode_ = new CMyComboBox(this, kMatchModeId, wxString(), wxDefaultPosition, wxDefaultSize, modes,
                                 wxCB_READONLY);
    // The first mode stays selected until ShowForm sets the rule's own.
    matchMode_->SetSelection(0);
    url_ = new wxTextCtrl(this, kUrlBoxId);
    status_ = new wxTextCtrl(this, kStatusBoxId);
    file_ = new wxTextCtrl(this, kFileBoxId);
    load_ = new CThemedButton(this, kLoadButtonId, "Load from file...");
    help_ = new CThemedStatic(this, kHelpLinkId, "Help", wxDefaultPosition, wxDefaultSize, CThemedStatic::kClickable);
    ok_ = new CActionButton(this, wxID_OK, "OK");
    // If the editors cannot be made, the build fails before any sizer or binding exists, and every
    // HasEditors guard keeps the other methods inert.
    if (!CreateEditors(this, kTabsId, kHeadEditorId, kBodyEditorId)) return false;
    SetBodyFileBox(file_);

    // Three columns: a label, a field, and a side item (OK, Help or an empty spacer). Only column
    // 1 takes spare width.
    auto* fields = new wxFlexGridSizer(3, kGap, kMargin);
    fields->AddGrowableCol(1);
    const auto label = [this](const char* text, int id = wxID_ANY) { return new CThemedStatic(this, id, text); };
    fields->Add(label("Name:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(name_, 1, wxEXPAND);
    fields->Add(ok_, 0, wxEXPAND);
    // The URL and its match mode on rows of their own, so a narrow pane leaves the URL room.
    fields->Add(label("URL:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(url_, 1, wxEXPAND);
    fields->Add(help_, 0, wxALIGN_CENTER);
    fields->Add(label("Match:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(matchMode_, 0, wxALIGN_CENTER_VERTICAL);
    // Empty cells keep the grid aligned, so the next label starts in column 0.
    fields->AddSpacer(0);
    fields->Add(label("Status:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(status_, 1, wxEXPAND);
    fields->AddSpacer(0);
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(label("Response file:", kFileLabelId), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kMargin);
    fileRow->Add(file_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    fileRow->Add(load_, 0, wxEXPAND);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(fields, 0, wxEXPAND | wxALL, kMargin);
    all->Add(TabControl(), 1, wxEXPAND | wxLEFT | wxRIGHT, kMargin);
    all->Add(fileRow, 0, wxEXPAND | wxALL, kMargin);
    SetSizer(all);

    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CAutoResponderRuleDlg::OnTabChanged, this, kTabsId);
    Bind(wxEVT_BUTTON, &CAutoResponderRuleDlg::OnButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CAutoResponderRuleDlg::OnButton, this, kLoadButtonId);
    Bind(wxEVT_BUTTON, &CAutoResponderRuleDlg::OnButton, this, kHelpLinkId);
    // Replays a form stored by LoadRule or EditRule before the controls existed; otherwise it
    // shows the default form.
    ShowForm(pending_, pendingBodyTab_);
    // Run only after CreateEditors, because OnThemeChanged does nothing while the editors are
    // missing.
    OnThemeChanged();
    return true;
}

void CAutoResponderRuleDlg::OnThemeChanged() {
    if (!HasEditors()) return;
    UpdateThemeColors();
    const ThemeId theme = PaneTheme();
    matchMode_->ApplyTheme(theme);
    ApplyEditorsTheme();
    ApplyThemedButtonTheme(load_);
    ApplyActionButtonStyle(ok_, theme == ThemeId::Light ? kOkIconLight : kOkIconDark);
    Refresh();
}

void CAutoResponderRuleDlg::LoadRule(const rules::UrlRule& rule) {
    index_.ShowUntracked(rule, [this](const rules::UrlRule& shown) { ShowRule(shown); });
}

void CAutoResponderRuleDlg::EditRule(int index) {
    index_.TrackRuleAt(rules::RulesStore::Instance().AutoResponderRules, index,
                       [this](const rules::UrlRule& shown) { ShowRule(shown); });
}

void CAutoResponderRuleDlg::ShowRule(const rules::UrlRule& rule) {
    ShowForm(tools::FormFromRule(rule), tools::ShowsBodyTab(rule));
}

void CAutoResponderRuleDlg::ShowForm(const tools::AutoResponderForm& form, bool bodyTab) {
    // Stored before the HasEditors check, so an early call is replayed by BuildControls and Form
    // returns it in the meantime.
    pending_ = form;
    pendingBodyTab_ = bodyTab;
    if (!HasEditors()) return;
    name_->ChangeValue(FromBytes(form.name));
    // Any index outside kMatchModeNames, such as -1, counts as unlisted.
    const bool listed = form.urlMatch >= 0 && form.urlMatch < static_cast<int>(std::size(kMatchModeNames));
    // A mode the list does not name stays the rule's until another is chosen.
    matchMode_->SetSelection(listed ? form.urlMatch : wxNOT_FOUND);
    url_->ChangeValue(FromBytes(form.url));
    status_->ChangeValue(FromBytes(form.status));
    HeadEditor()->SetText(form.headers, session::LexerKind::None, false, true);
    BodyEditor()->SetText(form.body, session::LexerKind::None, false, true);
    SetBodyFileText(form.bodyFile);
    // Runs after both the body and the body file are set, since the length depends on them. Any
    // notice it returns is dropped here.
    SyncContentLength();
    // ChangeSelection raises no page-change event, so OnTabChanged does not run here; that is why
    // the body lexer is updated by hand below.
    TabControl()->ChangeSelection(kHeadTab);
    if (bodyTab) {
        // As when the user selects it: the body in the head's Content-Type.
        TabControl()->ChangeSelection(kBodyTab);
        UpdateBodyLexer();
    }
}

tools::AutoResponderForm CAutoResponderRuleDlg::Form() const {
    if (!HasEditors()) return pending_;
    tools::AutoResponderForm form;
    form.name = TextOf(name_);
    const int selected = matchMode_->GetSelection();
    // With no selection, ShowForm kept an unlisted mode. The pending one is returned, so saving
    // keeps the rule's mode.
    form.urlMatch = selected == wxNOT_FOUND ? pending_.urlMatch : selected;
    form.url = TextOf(url_);
    form.status = TextOf(status_);
    form.headers = HeadEditor()->GetText();
    form.body = BodyEditor()->GetText();
    form.bodyFile = BodyFileText();
    return form;
}

std::string CAutoResponderRuleDlg::SyncContentLength() {
    // With no body and no body file, the result is empty and any existing Content-Length line is
    // left as it is.
    if (!HasEditors() || (BodyEditor()->GetText().empty() && BodyFileText().empty())) return {};
    return UpdateContentLength();
}

void CAutoResponderRuleDlg::ShowNotice(const std::string& notice) {
    // An empty notice shows nothing, so callers can pass SyncContentLength's result straight in.
    if (!notice.empty()) ShowMessageBox(FromBytes(notice), this, false, MB_ICONWARNING);
}

void CAutoResponderRuleDlg::OnLoadBodyFromFile() {
    if (!HasEditors()) return;
    std::string path;
    // A cancelled file dialog leaves every field unchanged.
    if (!ChooseFileToOpen(path, "Choose the file to reply with", wxString(), this)) return;
    const tools::FileLength file = tools::ReadFileLength(path);
    // The type is looked up by extension, so "page.html" looks up "html". The length comes from
    // ReadFileLength even when it reported an error.
    MergeHeaderLines("Content-Type", session::MimeTypeFromExtension(ExtensionOf(path)));
    SetHeaderNumber(file.length, "Content-Length");
    // The body is emptied but keeps its lexer. The chosen file now stands in for it, because
    // SaveRule drops bodyFile only when a body was typed.
    BodyEditor()->SetText({}, BodyEditor()->GetLexerKind(), false, true);
    SetBodyFileText(path);
    TabControl()->ChangeSelection(kHeadTab);
    // The read error is reported after the headers and the file box are set, so the chosen file
    // stays in place.
    if (!file.error.empty()) ShowNotice(tools::UnreadableBodyFileNotice(path, file.error));
}

bool CAutoResponderRuleDlg::SaveRule() {
    if (!HasEditors()) return false;
    // Synced before the form is read, so the saved headers carry the current length. A notice
    // about an unreadable body file is shown but does not stop the save.
    ShowNotice(SyncContentLength());
    tools::AutoResponderForm form = Form();
    // When both are present, the typed body wins and the file name is discarded.
    if (!form.body.empty()) form.bodyFile.clear();
    const tools::CheckedForm checked = tools::CheckForm(form);
    if (checked.problem != tools::FormProblem::None) {
        ShowMessageBox(FromBytes(tools::FormProblemMessage(checked.problem)), this, false, MB_ICONINFORMATION);
        return false;
    }
    // The index of the stored rule becomes the lParam of the done message below.
    const int index = tools::SaveAutoResponderRule(rules::RulesStore::Instance(), index_, form, checked.responseHead);
    pending_ = form;
    // The rules and the user name go through the client given to UseEngineClient when one is set,
    // and through the process-wide link otherwise.
    if (client_ != nullptr) {
        PublishRules(1, this, *client_);
        link::SendUserNameToEngine(*client_);
    } else {
        PublishRules(1, this);
        link::SendUserNameToEngine();
    }
    SendToMainWindow(WM_RULE_EDITOR_DONE, static_cast<uintptr_t>(RuleToolId::AutoResponder), index);
    return true;
}

void CAutoResponderRuleDlg::OnTabChanged(wxAuiNotebookEvent& event) {
    // Skip lets the notebook's own page-change handling go on.
    event.Skip();
    if (!HasEditors()) return;
    // Entering the head tab resyncs Content-Length with any body edits. Entering the body tab
    // recolours the body by the head's Content-Type.
    if (event.GetSelection() == kHeadTab) ShowNotice(SyncContentLength());
    if (event.GetSelection() == kBodyTab) UpdateBodyLexer();
}

void CAutoResponderRuleDlg::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case wxID_OK:
            SaveRule();
            break;
        case kLoadButtonId:
            OnLoadBodyFromFile();
            break;
        case kHelpLinkId:
            OpenWebPage(kHelpPage);
            break;
        default:
            // Any other button id propagates to the parent windows.
            event.Skip();
            break;
    }
}

}  // namespace velmora::ui
