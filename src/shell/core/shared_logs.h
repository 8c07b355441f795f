#pragma once
// The main window's log-sharing commands, free of any toolkit: Share Logs
// uploads every stored record as the short session text after the user's
// consent and shows the share id; Open Shared Logs downloads the text of a
// typed id and replays its records in place of the captured ones. Both run on
// the UI thread under the busy cursor, bounded by the web request's time-outs.
#include <cstddef>
#include <string>

#include "platform/web_request.h"
#include "widgets/core/modal_seam.h"

namespace velmora::ui {

class CaptureControl;
class TransactionStore;

// The dialogs, by name (ModalKind::Dialog).
inline constexpr const char* kShareLogsDialog = "CShareLogs";            // texts: the consent text
inline constexpr const char* kShareLogsDoneDialog = "CShareLogsDone";    // texts: the share id
inline constexpr const char* kShareLogsImportDialog = "CShareLogsImport";  // texts: the id; answer: the id typed

// The standard boxes' texts.
inline constexpr const char* kSharedLogTooLargeText =
    "The log is too large to share. Please delete some items and try again.";
inline constexpr const char* kShareLogsFailedText = "Sharing the logs failed. Please try again.";
inline constexpr const char* kOpenSharedLogsFailedText = "Opening the shared logs failed. Please try again.";

// The consent text: what the shared document holds and how large it is.
std::string ShareLogsConsentText(size_t sessionCount, size_t documentBytes);

// What the commands need of the main window.
class ISharedLogsWindow {
public:
    // Shows a box or dialog owned by the main window.
    virtual ModalAnswer RunModal(const ModalRequest& request) = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;

protected:
    ~ISharedLogsWindow() = default;
};

class SharedLogs {
public:
    SharedLogs(TransactionStore& store, CaptureControl& capture, ISharedLogsWindow& window)
        : store_(store), capture_(capture), window_(window) {}
    SharedLogs(const SharedLogs&) = delete;
    SharedLogs& operator=(const SharedLogs&) = delete;

    // Time-outs of the requests (tests shorten them).
    void SetRequestOptions(const platform::WebRequestOptions& options) { options_ = options; }

    // Command 33425: the document is built first; one too large is refused;
    // otherwise nothing is sent before the user consents. The share id shows
    // in its dialog; a failure in the standard box.
    void OnShareLogs();
    // Command 33426: with records stored, the question whether to discard
    // them; then the id dialog. A typed id that is not one, and every failed
    // download or load, ends with its box and the store as it was; a loaded
    // document replays its records (capture stopped).
    void OnOpenSharedLogs();

private:
    void ShowStandardBox(const std::string& text, unsigned icon);

    TransactionStore& store_;
    CaptureControl& capture_;
    ISharedLogsWindow& window_;
    platform::WebRequestOptions options_;
};

}  // namespace velmora::ui
