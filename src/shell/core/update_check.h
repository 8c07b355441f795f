#pragma once
// The update check: once a day from the main window's start timer, or at
// once on the user's command. It runs on an online-service thread, asks the
// web site for the latest version and tells the main window over its message
// bus: a toast for a check the user asked for, WM_UPDATE_AVAILABLE for a new
// version found by the daily check. Every failure ends it silently.
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/message_bus.h"
#include "platform/web_request.h"
#include "shell/core/online_service_threads.h"

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {

// Profile values, section Settings: the day of the year of the last check
// started, and the latest version the site reported that has been dealt with.
inline constexpr const char* kUpdateSection = "Settings";
inline constexpr const char* kUpdateDayValue = "UpdateDay";
inline constexpr const char* kUpdateVersionValue = "UpdateVer";

inline constexpr const char* kUpdateCheckPath = "/tools/checkupdate2.ashx";
// The answer is read and used up to this many bytes.
inline constexpr size_t kUpdateAnswerBytes = 1023;
// Answer codes that carry the latest version on line 2.
inline constexpr int kUpdateCodeLatest = 755;
inline constexpr int kUpdateCodeLatestToo = 760;

// The toast texts of a check the user asked for.
inline constexpr const char* kNewVersionToastText = "A new version of Velmora is available.";
inline constexpr const char* kLatestVersionToastText = "Velmora is up to date: this is the latest version.";

inline constexpr const char* kMachineIdPath = "/etc/machine-id";

// The local day of the year of `when`, 1 to 366; -1 when it cannot be converted.
int DayOfYear(std::time_t when);

// base + "/tools/checkupdate2.ashx?hash=" + hash + "&ver=" + version, where
// hash is `machineGuid` ("nohash" when empty), lower-cased, '-' removed.
std::string UpdateCheckUrl(const std::string& base, const std::string& machineGuid, const std::string& version);

struct UpdateAnswer {
    int code = 0;
    std::string latestVersion;
};

// The answer in the first kUpdateAnswerBytes of `body` (which ends at its
// first NUL byte): CR LF separated lines; line 1 a decimal code as "%d" reads
// it (blanks, a sign; 0 without digits), line 2 the latest version. Nothing
// unless three CR LF pairs lie within those bytes.
std::optional<UpdateAnswer> ParseUpdateAnswer(std::string_view body);

// GETs `url` (reading at most kUpdateAnswerBytes) and parses the answer;
// false when the request or the answer's form fails.
bool FetchUpdateAnswer(const std::string& url, int& code, std::string& latestVersion,
                       const velmora::platform::WebRequestOptions& options = {});

// What one check works with; moved into its thread.
struct UpdateCheckArgs {
    // The main window's bus; null when there is no window (nothing is shown,
    // and a daily check stores no version).
    std::shared_ptr<velmora::platform::MessageBus> mainWindow;
    // The application's profile; it must outlive the thread (the window's
    // shutdown joins it).
    velmora::platform::Profile* profile = nullptr;
    bool force = false;
    std::string machineIdPath = kMachineIdPath;
    // Time-outs; the cancel flag is the thread's.
    velmora::platform::WebRequestOptions request;
};

// The check itself, on the calling thread: ask the site, tell the window,
// store UpdateVer. A forced check sends WM_COPYDATA (wParam
// kCopyDataToastText, the payload the toast text's bytes without a
// terminator); a daily one with a newer version sends WM_UPDATE_AVAILABLE
// and stores the version only when the window answers non-zero. Nothing is
// stored once the check is cancelled.
void UpdateCheckThread(UpdateCheckArgs args);

// Starts the check on `threads` when it is due (UpdateDay is not today) or
// `args.force`, then writes UpdateDay = today, before any answer. True when a
// check started. `now` is the clock (tests pass their own).
bool CheckForUpdates(UpdateCheckArgs args, OnlineServiceThreads& threads,
                     const std::function<std::time_t()>& now = [] { return std::time(nullptr); });

}  // namespace velmora::ui
