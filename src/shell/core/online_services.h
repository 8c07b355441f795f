#pragma once
// The online services besides the update check: feedback sent from the
// missed-features form, and the sessions shared as an uploaded session text
// and opened again by the id the web site gives for it. Addresses, bodies and
// the checks of what is sent and what comes back are here; the commands that
// drive them are shell/core/shared_logs.h.
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web_request.h"
#include "shell/core/online_service_threads.h"

namespace velmora::ui {

// The dialogs of the offer and the feedback form, by name (ModalKind::Dialog):
// the offer ends with 1167 (accepted), 1166 (declined) or Cancel; the form's
// texts are the description and the e-mail address.
inline constexpr const char* kChatDialog = "CChatDlg";
inline constexpr const char* kMissedFeaturesDialog = "CMissedFeatures";
inline constexpr int kChatAccepted = 1167;
inline constexpr int kChatDeclined = 1166;

inline constexpr const char* kFeedbackPath = "/tools/feedback2.aspx";
inline constexpr const char* kShareLogsPath = "/tools/sharelogs.aspx";
inline constexpr const char* kFeedbackContentType = "Content-Type: application/x-www-form-urlencoded";
inline constexpr const char* kSharedLogsContentType = "Content-Type: application/xml";

// The largest session text that is uploaded, in bytes.
inline constexpr size_t kMaxSharedLogBytes = 1'048'576;
// The largest shared document that is downloaded; a longer one fails.
inline constexpr size_t kMaxSharedLogDownloadBytes = 64u * 1024 * 1024;
// A share id holds at most this many bytes.
inline constexpr size_t kMaxShareIdBytes = 99;

// `text` escaped for a form body: the session file's attribute escaping
// (formats/xml_escaping.h), '%' included.
std::string UrlEncode(std::string_view text);

// "email=" + UrlEncode(email) + "&ver=" + version + "&description=" +
// UrlEncode(description).
std::string FeedbackBody(std::string_view description, std::string_view email, std::string_view version);

// The feedback form's OK is enabled exactly while the description holds
// more than this many characters (not bytes).
inline constexpr size_t kFeedbackDescriptionMinChars = 10;
// Whether `description` (UTF-8) enables the form's OK.
bool FeedbackDescriptionEnablesOk(std::string_view description);

// What one feedback sends; moved into its thread.
struct FeedbackArgs {
    std::string description;
    std::string email;
    // Time-outs; the cancel flag is the thread's.
    platform::WebRequestOptions request;
};

// POSTs the feedback form to the web base's feedback page; the result is not
// looked at. Nothing is sent while the online services are off.
void FeedbackThread(FeedbackArgs args);

// Starts FeedbackThread on `threads`; false when it could not start.
bool SendFeedback(OnlineServiceThreads& threads, FeedbackArgs args);

// Whether sessions may be shared with `base` (an accepted web base): over
// https, or over http to a loopback host (127.0.0.0/8, ::1, "localhost").
bool AcceptsLogSharingBase(std::string_view base);

// base + "/tools/sharelogs.aspx?ver=" + version + "&id=" + id.
std::string SharedLogsUrl(std::string_view base, std::string_view version, std::string_view id);

// The share id in an upload's answer: its first 99 bytes, up to the first NUL.
std::string ShareIdFromAnswer(std::string_view answer);

// A typed share id: blanks around it removed, then 1 to 99 of the characters
// A-Z a-z 0-9 . _ ~ -; nothing when it is anything else.
std::optional<std::string> AcceptShareId(std::string_view typed);

// Uploads the session text; the share id, empty on failure (also when the web
// base does not accept log sharing: nothing is sent then).
std::string UploadSharedLogs(const std::string& xmlText, const platform::WebRequestOptions& options = {});

// Downloads the shared session text of an accepted id, up to its first NUL;
// empty on failure: the request failed, the answer was empty or longer than
// kMaxSharedLogDownloadBytes, or the web base does not accept log sharing.
std::string OpenSharedLogs(const std::string& id, const platform::WebRequestOptions& options = {});

}  // namespace velmora::ui
