/*
 * Handles sharing captured sessions and opening shared ones. Sharing writes every stored record
 * into one session document under the busy cursor, refuses a document over kMaxSharedLogBytes, and
 * asks for consent with the session count and size. Only then does it upload and show the returned
 * id. Opening asks first whether to discard any stored records, then reads an id from a dialog,
 * checks it with AcceptShareId, downloads the text, parses it and hands the records to the capture
 * control to replay. All user interaction goes through the window's RunModal, and BusyScope ties
 * the busy cursor to a block's lifetime.
 */
#include "shell/core/shared_logs.h"

#include <memory>
#include <vector>

#include "formats/session_file.h"
#include "session/session_item.h"
#include "shell/core/capture_control.h"
#include "shell/core/online_services.h"
#include "shell/core/transaction_store.h"
#include "widgets/core/string_resources.h"

namespace velmora::ui {
using session::SessionItem;

namespace {

// The busy cursor while the object lives.
class BusyScope {
public:
    // Begin and end are paired one to one with the object's life, so an early return inside the
    // block still restores the cursor.
    explicit BusyScope(ISharedLogsWindow& window) : window_(window) { window_.BeginBusyCursor(); }
    ~BusyScope() { window_.EndBusyCursor(); }
    // Copying is deleted so that a copy cannot call EndBusyCursor a second time.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ISharedLogsWindow& window_;
};

// Under 1024 the exact count is used, for example "1 byte" or "1023 bytes". Above that, tenths of
// a KB are rounded half up: 1536 gives (15360+512)/1024 = 15, so the text is "1.5 KB (1536
// bytes)".
std::string SizeText(size_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const size_t tenths = (bytes * 10 + 512) / 1024;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " KB (" + std::to_string(bytes) +
           " bytes)";
}

}  // namespace

// The text states the count, the size from SizeText and what the upload exposes. The caller puts
// it into the consent dialog as its only text.
std::string ShareLogsConsentText(size_t sessionCount, size_t documentBytes) {
    std::string text = "The shared log holds ";
    text += std::to_string(sessionCount);
    text += sessionCount == 1 ? " session" : " sessions";
    text += " in a document of ";
    text += SizeText(documentBytes);
    text += ". It is uploaded as it stands: it holds every request and response head with its cookies, "
            "authorization and other credentials, the full URLs with their queries, and the application and "
            "user names, but no bodies. Anyone who has the share id can open it.\n\nShare the log?";
    return text;
}

// Callers pass either 0 or an MB_ icon constant as `icon`; the answer of the box is ignored.
void SharedLogs::ShowStandardBox(const std::string& text, unsigned icon) {
    ModalRequest box;
    box.kind = ModalKind::StandardBox;
    box.text = text;
    box.iconKind = icon;
    window_.RunModal(box);
}

void SharedLogs::OnShareLogs() {
    std::string document;
    {
        BusyScope busy(window_);
        std::vector<SessionItem*> items;
        items.reserve(store_.Count());
        for (const auto& record : store_.Transactions()) items.push_back(record.get());
        document = formats::SaveSessionString(items);
    }
    // The size check comes before the consent dialog, so the user is never asked to share a
    // document that would then be refused.
    if (document.size() > kMaxSharedLogBytes) {
        ShowStandardBox(kSharedLogTooLargeText, 0);
        return;
    }

    ModalRequest consent;
    consent.kind = ModalKind::Dialog;
    consent.text = kShareLogsDialog;
    consent.texts = {ShareLogsConsentText(store_.Count(), document.size())};
    // Any answer other than IDOK ends the command before anything is sent.
    if (window_.RunModal(consent).result != IDOK) return;

    std::string id;
    // An empty document is never uploaded; its id stays empty and the failure box follows.
    if (!document.empty()) {
        BusyScope busy(window_);
        id = UploadSharedLogs(document, options_);
    }
    // An empty id from the upload counts as a failure.
    if (id.empty()) {
        ShowStandardBox(kShareLogsFailedText, 0);
        return;
    }
    ModalRequest done;
    done.kind = ModalKind::Dialog;
    done.text = kShareLogsDoneDialog;
    done.texts = {id};
    window_.RunModal(done);
}

// The discard question is asked only when records are stored; with an empty store the id dialog
// opens at once.
void SharedLogs::OnOpenSharedLogs() {
    if (store_.Count() > 0) {
        const ModalRequest ask =
            ProgramBoxRequest(std::string(LoadStringResource(IDS_DISCARD_SESSIONS_QUESTION)), MB_ICONQUESTION, true);
        if (window_.RunModal(ask).result != IDOK) return;
    }
    ModalRequest form;
    form.kind = ModalKind::Dialog;
    form.text = kShareLogsImportDialog;
    // One empty text seeds the dialog's id field.
    form.texts = {std::string()};
    const ModalAnswer answer = window_.RunModal(form);
    // A cancelled dialog, an answer without texts or a blank id ends the command silently, without
    // any box.
    if (answer.result != IDOK || answer.texts.empty() || answer.texts.front().empty()) return;
    // An id that AcceptShareId rejects gets the same failure box as a failed download.
    const std::optional<std::string> id = AcceptShareId(answer.texts.front());
    if (!id) {
        ShowStandardBox(kOpenSharedLogsFailedText, 0);
        return;
    }

    // The busy cursor stays for the rest of the command, through the download, parsing and replay,
    // and ends on every return.
    BusyScope busy(window_);
    const std::string text = OpenSharedLogs(*id, options_);
    if (text.empty()) {
        ShowStandardBox(kOpenSharedLogsFailedText, 0);
        return;
    }
    // Any exception from parsing or replaying is caught and reported with the generic load-failure
    // box from the string resources.
    try {
        std::vector<std::unique_ptr<SessionItem>> items;
        std::string error;
        // When the parser supplies an error, it is appended after a blank line. Nothing is
        // replayed unless the whole document parses.
        if (!formats::LoadSessionString(items, text, &error)) {
            std::string message = kSessionLoadFailedText;
            if (!error.empty()) message += "\n\n" + error;
            ShowStandardBox(message, MB_ICONERROR);
            return;
        }
        capture_.ReplaySessions(items);
    } catch (...) {
        window_.RunModal(ProgramBoxRequest(std::string(LoadStringResource(IDS_SESSION_LOAD_FAILED)), MB_ICONERROR));
    }
}

}  // namespace velmora::ui
