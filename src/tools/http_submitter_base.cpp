/*
 * Holds the message-editing controls shared by panes that edit a raw HTTP message. CreateEditors
 * must succeed first; until then head_ and body_ are null, and the operations that touch them do
 * nothing. The header operations read the head editor's text, transform it with the tools
 * functions and write it back through SetHeadText. UpdateContentLength reads both editors and the
 * optional body file box, and UpdateBodyLexer reads the head to recolour the body.
 */
#include "tools/http_submitter_base.h"

#include <wx/aui/auibook.h>
#include <wx/textctrl.h>

#include "session/content_type_mappings.h"
#include "tools/core/http_message_edit.h"
#include "views/syntax_edit_control.h"
#include "widgets/themed_tab_art.h"

namespace velmora::ui {

bool CHttpSubmitterBase::CreateEditors(wxWindow* owner, int tabId, int headId, int bodyId) {
    tabs_ = new wxAuiNotebook(owner, tabId, wxDefaultPosition, wxDefaultSize, wxAUI_NB_TOP | wxCLIP_CHILDREN);
    InstallThemedTabPaintManager(tabs_);
    CSyntaxEditControl* head = CSyntaxEditControl::Create(tabs_, headId, false);
    CSyntaxEditControl* body = CSyntaxEditControl::Create(tabs_, bodyId, false);
    // On failure head_ and body_ are never assigned, so HasEditors stays false even though the tab
    // control already exists.
    if (head == nullptr || body == nullptr) return false;
    for (CSyntaxEditControl* editor : {head, body}) {
        editor->SetFoldMargin(false);
        editor->SetLineNumbers(false);
    }
    // Only the body wraps, so each head line stays on one screen line.
    body->SetWrapMode(true);
    tabs_->AddPage(head, "Headers");
    tabs_->AddPage(body, "Content");
    head_ = head;
    body_ = body;
    return true;
}

void CHttpSubmitterBase::SetHeadText(std::string_view head) {
    // The text is replaced while the head editor keeps its current syntax kind.
    if (head_ != nullptr) head_->SetText(head, head_->GetLexerKind(), false, true);
}

std::string CHttpSubmitterBase::BodyFileText() const {
    return bodyFile_ != nullptr ? bodyFile_->GetValue().utf8_string() : std::string();
}

void CHttpSubmitterBase::SetBodyFileText(std::string_view path) {
    if (bodyFile_ != nullptr) bodyFile_->ChangeValue(wxString::FromUTF8(path.data(), path.size()));
}

void CHttpSubmitterBase::MergeHeaderLines(std::string_view name, std::string_view value) {
    if (head_ != nullptr) SetHeadText(tools::MergeHeaderLines(head_->GetText(), name, value));
}

void CHttpSubmitterBase::SetHeaderNumber(uint64_t value, std::string_view name) {
    if (head_ != nullptr) SetHeadText(tools::SetHeaderNumber(head_->GetText(), value, name));
}

void CHttpSubmitterBase::RemoveHeaderLines(std::string_view name) {
    if (head_ != nullptr) SetHeadText(tools::RemoveHeaderLines(head_->GetText(), name));
}

std::string CHttpSubmitterBase::UpdateContentLength() {
    if (!HasEditors()) return {};
    const std::string file = BodyFileText();
    const tools::ContentLengthUpdate update =
        tools::UpdateContentLength(head_->GetText(), body_->GetText(), bodyFile_ != nullptr ? &file : nullptr);
    // When the update says a typed body replaces the file, the box is cleared to match.
    if (update.emptyBodyFile) SetBodyFileText({});
    SetHeadText(update.head);
    return update.notice;
}

void CHttpSubmitterBase::UpdateBodyLexer() {
    if (HasEditors()) body_->SetLexer(session::LexerKindFromHeaders(head_->GetText()));
}

void CHttpSubmitterBase::ApplyEditorsTheme() {
    InstallThemedTabPaintManager(tabs_);
    if (head_ != nullptr) head_->ApplyTheme();
    if (body_ != nullptr) body_->ApplyTheme();
}

}  // namespace velmora::ui
