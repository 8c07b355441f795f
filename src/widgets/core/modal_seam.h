#pragma once
// The one way every modal box and file or folder dialog is shown.
//
// Callers describe the box as a ModalRequest and get a ModalAnswer. Which
// presenter answers is decided per request, first match wins:
//   1. an override installed by a test (ScopedModalOverride), e.g. a
//      ScriptedModalPresenter with the answers the test wants;
//   2. unattended mode (VELMORA_UNATTENDED=1): the box is written as one line
//      to stderr and takes its default answer, so whole-process runs never wait
//      for a click;
//   3. the toolkit's presenter the caller passes in, which shows the real dialog.
// Everything here runs on the UI thread.
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ui {

// Results of a box, as callers compare them.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Icon kinds of a message box. The program's box shows information for any other
// value; the standard box shows no icon for 0.
enum MessageBoxIcon : unsigned {
    MB_ICONERROR = 16,
    MB_ICONQUESTION = 32,
    MB_ICONWARNING = 48,
    MB_ICONINFORMATION = 64,
};

enum class ModalKind {
    ProgramBox,    // the program's own message box
    StandardBox,   // the toolkit's message box (failures before the main window, a few notices)
    FolderPicker,  // choose a folder
    OpenFile,      // choose an existing file
    SaveFile,      // choose a file to write
    Dialog,        // one of the program's own dialogs, named by its class in `text`
};

struct ModalRequest {
    ModalKind kind = ModalKind::ProgramBox;
    std::string text;         // boxes: the message; pickers and file dialogs: the title
    unsigned iconKind = 0;    // boxes: a MessageBoxIcon value
    bool withCancel = false;  // boxes; pickers and file dialogs always offer Cancel
    std::string folder;       // pickers and file dialogs: the folder to start in
    std::string fileName;     // file dialogs: the proposed file name
    std::string wildcard;     // file dialogs: "Description|*.ext|..." filters
    std::vector<std::string> texts;  // dialogs: the values they start with, in the dialog's order
    void* parent = nullptr;   // the owner window (a wxWindow*), or null
};

// The program's box showing `text` with the icon `iconKind`, and Cancel when asked.
ModalRequest ProgramBoxRequest(std::string text, unsigned iconKind, bool withCancel = false);

struct ModalAnswer {
    int result = IDCANCEL;  // IDOK or IDCANCEL; a dialog may end with a command id of its own
    std::string path;       // pickers and file dialogs: the chosen path after IDOK
    std::vector<std::string> texts;  // dialogs: the values entered, in the dialog's order
};

// Whether the box offers Cancel.
bool HasCancel(const ModalRequest& request);

// The answer of a box that nobody answers: Cancel when it has one, else OK.
ModalAnswer DefaultAnswer(const ModalRequest& request);

// The box as one line (no line break): "box <icon>: <text>", where icon is error,
// question, warning, information or none for boxes and folder, open-file or
// save-file for the dialogs, dialog for the program's own dialogs (whose text
// is the dialog's name); control characters and backslashes in the text are
// escaped C-style.
std::string DescribeModalRequest(const ModalRequest& request);

class ModalPresenter {
public:
    virtual ~ModalPresenter() = default;
    virtual ModalAnswer Present(const ModalRequest& request) = 0;
};

// True while VELMORA_UNATTENDED is "1".
bool UnattendedModeActive();

// Writes DescribeModalRequest as a line to stderr and takes the default answer.
class UnattendedModalPresenter : public ModalPresenter {
public:
    ModalAnswer Present(const ModalRequest& request) override;
};

// Answers from a script, in order, and keeps every request. When the script has
// run out, a request takes its default answer and counts as unanswered.
class ScriptedModalPresenter : public ModalPresenter {
public:
    void Answer(int result, std::string path = {}) { script_.push_back({result, std::move(path), {}}); }
    void AnswerTexts(int result, std::vector<std::string> texts) { script_.push_back({result, {}, std::move(texts)}); }
    ModalAnswer Present(const ModalRequest& request) override;

    const std::vector<ModalRequest>& Requests() const { return requests_; }
    size_t Unanswered() const { return unanswered_; }
    size_t PendingAnswers() const { return script_.size() - next_; }

private:
    std::vector<ModalAnswer> script_;
    size_t next_ = 0;
    std::vector<ModalRequest> requests_;
    size_t unanswered_ = 0;
};

// Makes `presenter` answer every request while the object lives.
class ScopedModalOverride {
public:
    explicit ScopedModalOverride(ModalPresenter& presenter);
    ~ScopedModalOverride();
    ScopedModalOverride(const ScopedModalOverride&) = delete;
    ScopedModalOverride& operator=(const ScopedModalOverride&) = delete;

private:
    ModalPresenter* previous_;
};

// Shows `request` through the override, unattended mode or `toolkit`, in that order.
ModalAnswer RunModal(const ModalRequest& request, ModalPresenter& toolkit);

}  // namespace velmora::ui
