/*
 * Routes every modal box and dialog request to one presenter and supplies the helpers the
 * presenters share. RunModal checks a global override pointer first, then the unattended
 * environment switch, and falls back to the toolkit presenter passed in. The unattended and
 * scripted presenters both fall back to DefaultAnswer, and the unattended one writes
 * DescribeModalRequest's line to stderr. ScopedModalOverride saves and restores the global
 * pointer, so overrides nest.
 */
#include "widgets/core/modal_seam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora::ui {

namespace {

// Set and restored only by ScopedModalOverride; null means no override.
ModalPresenter* g_modal_override = nullptr;

// Dialog kinds are named by their kind alone; boxes are named by their icon. An unknown icon reads
// "none" for the standard box and "information" for the program's box.
const char* IconName(const ModalRequest& request) {
    switch (request.kind) {
    case ModalKind::FolderPicker: return "folder";
    case ModalKind::OpenFile: return "open-file";
    case ModalKind::SaveFile: return "save-file";
    case ModalKind::Dialog: return "dialog";
    case ModalKind::ProgramBox:
    case ModalKind::StandardBox: break;
    }
    switch (request.iconKind) {
    case MB_ICONERROR: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONWARNING: return "warning";
    case MB_ICONINFORMATION: return "information";
    default: return request.kind == ModalKind::StandardBox ? "none" : "information";
    }
}

}  // namespace

ModalRequest ProgramBoxRequest(std::string text, unsigned iconKind, bool withCancel) {
    ModalRequest request;
    request.kind = ModalKind::ProgramBox;
    request.text = std::move(text);
    request.iconKind = iconKind;
    request.withCancel = withCancel;
    return request;
}

// Boxes offer Cancel only when asked; every picker, file dialog and program dialog always does.
bool HasCancel(const ModalRequest& request) {
    return request.withCancel ||
           (request.kind != ModalKind::ProgramBox && request.kind != ModalKind::StandardBox);
}

// For example, a program box without Cancel takes IDOK, while a save-file dialog takes IDCANCEL
// with an empty path.
ModalAnswer DefaultAnswer(const ModalRequest& request) {
    return {HasCancel(request) ? IDCANCEL : IDOK, {}, {}};
}

// For example, the text "a<tab>b<0x01>" becomes "a\tb\x01". Bytes of 0x80 and above pass through
// unchanged, so UTF-8 text stays readable.
std::string DescribeModalRequest(const ModalRequest& request) {
    std::string line = "box ";
    line += IconName(request);
    line += ": ";
    for (const char ch : request.text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '\t': line += "\\t"; break;
        case '\\': line += "\\\\"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                // "\x" plus two hex digits plus the terminator fills exactly five bytes.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", byte);
                line += hex;
            } else {
                line.push_back(ch);
            }
        }
    }
    return line;
}

bool UnattendedModeActive() {
    const char* value = std::getenv("VELMORA_UNATTENDED");
    return value && std::strcmp(value, "1") == 0;
}

ModalAnswer UnattendedModalPresenter::Present(const ModalRequest& request) {
    const std::string line = DescribeModalRequest(request) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Flushed at once so that each line is on stderr before the default answer is acted on.
    std::fflush(stderr);
    return DefaultAnswer(request);
}

// Every request is recorded, answered from the script or not, so tests can check both the order
// and the texts.
ModalAnswer ScriptedModalPresenter::Present(const ModalRequest& request) {
    requests_.push_back(request);
    if (next_ < script_.size()) return script_[next_++];
    ++unanswered_;
    return DefaultAnswer(request);
}

// Overrides must end in the reverse order they began, since each restores the pointer it found.
ScopedModalOverride::ScopedModalOverride(ModalPresenter& presenter) : previous_(g_modal_override) {
    g_modal_override = &presenter;
}

ScopedModalOverride::~ScopedModalOverride() { g_modal_override = previous_; }

// A fresh unattended presenter is made for each request, as it has no state.
ModalAnswer RunModal(const ModalRequest& request, ModalPresenter& toolkit) {
    if (g_modal_override) return g_modal_override->Present(request);
    if (UnattendedModeActive()) {
        UnattendedModalPresenter unattended;
        return unattended.Present(request);
    }
    return toolkit.Present(request);
}

}  // namespace velmora::ui
