#pragma once
// The raw HTTP message editor: a tab control with the head editor on tab 0
// and the body editor on tab 1, header lines set and removed by name, the
// Content-Length header kept in step with the body or with a body file, and
// the body coloured by the head's Content-Type. A plain second base of the
// panes that edit a message (the auto-responder rule editor, the composer);
// they call these operations from their own handlers, it handles no events.
// The head work itself is tools/core/http_message_edit.h; texts go to and
// from the editors as bytes.
#include <cstdint>
#include <string>
#include <string_view>

class wxAuiNotebook;
class wxTextCtrl;
class wxWindow;

namespace velmora::ui {

class CSyntaxEditControl;

class CHttpSubmitterBase {
public:
    static constexpr int kHeadTab = 0;
    static constexpr int kBodyTab = 1;

    // Makes the tab control as a child of `owner` with id `tabId`, and the head
    // and body editors on its tabs ("Headers", "Content") with their ids: no
    // fold margin or line numbers, the body wrapped. Call once; false when a
    // window cannot be made (the editors stay null).
    bool CreateEditors(wxWindow* owner, int tabId, int headId, int bodyId);

    // The owner's edit box naming a file that stands in for the body (null:
    // none, as in the composer).
    void SetBodyFileBox(wxTextCtrl* box) { bodyFile_ = box; }

    // The head work of tools/core/http_message_edit.h on the head editor's text.
    void MergeHeaderLines(std::string_view name, std::string_view value);
    void SetHeaderNumber(uint64_t value, std::string_view name);
    void RemoveHeaderLines(std::string_view name);
    // Content-Length from the body, else from the body file (a typed body
    // empties the file box). What the user is to be told of a body file that
    // cannot be read; empty otherwise.
    std::string UpdateContentLength();
    // The body's syntax kind from the head's Content-Type.
    void UpdateBodyLexer();

    // The tab control's art and both editors in the current theme.
    void ApplyEditorsTheme();

    bool HasEditors() const { return head_ != nullptr && body_ != nullptr; }
    wxAuiNotebook* TabControl() const { return tabs_; }
    CSyntaxEditControl* HeadEditor() const { return head_; }
    CSyntaxEditControl* BodyEditor() const { return body_; }
    wxTextCtrl* BodyFileBox() const { return bodyFile_; }

    // The head editor's text replaced, kept in its syntax kind.
    void SetHeadText(std::string_view head);
    // The body file box's text as bytes.
    std::string BodyFileText() const;
    void SetBodyFileText(std::string_view path);

private:
    wxAuiNotebook* tabs_ = nullptr;
    CSyntaxEditControl* head_ = nullptr;
    CSyntaxEditControl* body_ = nullptr;
    wxTextCtrl* bodyFile_ = nullptr;
};

}  // namespace velmora::ui
