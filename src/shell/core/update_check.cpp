/*
 * Runs the version check against the web site. The URL is built from the site base, the machine id
 * and the file version. The GET's body is parsed into a code and a latest version, the outcome
 * goes to the main window's bus, and then UpdateVer is stored. CheckForUpdates gates a run on the
 * stored UpdateDay and starts UpdateCheckThread on an online-service thread, handing it that
 * thread's cancel flag through the request options. The profile's UpdateVer is the state that
 * keeps a daily check from handling the same version twice.
 */
#include "shell/core/update_check.h"

#include <algorithm>
#include <cstring>

#include "panes/core/main_ids.h"
#include "platform/ascii_case.h"
#include "platform/number_scan.h"
#include "platform/profile.h"
#include "shell/core/app_version.h"
#include "widgets/core/web_base.h"

namespace velmora::ui {
using namespace velmora::platform;

int DayOfYear(std::time_t when) {
    std::tm local{};
    // localtime_r fails only for a time it cannot convert; tm_yday counts from 0, so 1 January
    // gives 1.
    if (localtime_r(&when, &local) == nullptr) return -1;
    return local.tm_yday + 1;
}

std::string UpdateCheckUrl(const std::string& base, const std::string& machineGuid, const std::string& version) {
    // Example: a machine id of ABCD-12EF becomes hash=abcd12ef.
    std::string hash = machineGuid.empty() ? std::string("nohash") : machineGuid;
    std::transform(hash.begin(), hash.end(), hash.begin(), AsciiToLower);
    hash.erase(std::remove(hash.begin(), hash.end(), '-'), hash.end());
    return base + kUpdateCheckPath + "?hash=" + hash + "&ver=" + version;
}

std::optional<UpdateAnswer> ParseUpdateAnswer(std::string_view body) {
    // The view is cut first to the byte limit, then at its first NUL, so CR LF pairs beyond either
    // cut are not seen.
    body = body.substr(0, kUpdateAnswerBytes);
    body = body.substr(0, body.find('\0'));
    const size_t first = body.find("\r\n");
    const size_t second = first == std::string_view::npos ? first : body.find("\r\n", first + 2);
    const size_t third = second == std::string_view::npos ? second : body.find("\r\n", second + 2);
    // Example: 755 CR LF 1.2.3 CR LF CR LF yields code 755 and version 1.2.3; with only two CR LF
    // pairs the answer is rejected, and a first line without digits reads as code 0.
    if (third == std::string_view::npos) return std::nullopt;
    UpdateAnswer answer;
    answer.code = ScanInt32(body.substr(0, first)).value_or(0);
    answer.latestVersion = std::string(body.substr(first + 2, second - first - 2));
    return answer;
}

bool FetchUpdateAnswer(const std::string& url, int& code, std::string& latestVersion,
                       const WebRequestOptions& options) {
    WebRequestOptions bounded = options;
    // The caller's limit is replaced, so the request never reads more than the parser uses.
    bounded.maxBodyBytes = kUpdateAnswerBytes;
    WebResponse response;
    if (!WebRequest("GET", url, std::nullopt, {}, &response, bounded)) return false;
    const auto answer = ParseUpdateAnswer(response.body);
    if (!answer) return false;
    code = answer->code;
    latestVersion = answer->latestVersion;
    return true;
}

namespace {

intptr_t SendToWindow(const UpdateCheckArgs& args, BusMessage message) {
    return args.mainWindow ? args.mainWindow->Send(std::move(message)) : 0;
}

bool Cancelled(const UpdateCheckArgs& args) { return args.request.cancel != nullptr && args.request.cancel->load(); }

}  // namespace

void UpdateCheckThread(UpdateCheckArgs args) {
    if (args.profile == nullptr) return;
    const std::string version = GetFileVersionString();
    const std::string base = WebBaseAddress();
    if (base.empty()) return;
    const std::string url = UpdateCheckUrl(base, ReadMachineGuid(args.machineIdPath), version);

    int code = 0;
    std::string latest;
    if (!FetchUpdateAnswer(url, code, latest, args.request)) return;
    // A daily check leaves an already stored version alone; a forced one goes on, so the user can
    // still get a toast for a known version.
    if (args.profile->GetString(kUpdateSection, kUpdateVersionValue) == latest && !args.force) return;

    if (code == kUpdateCodeLatest || code == kUpdateCodeLatestToo) {
        int order = 0;
        // Counts as newer only when CompareVersions succeeds and sets order to -1; a failed
        // comparison is treated as not newer.
        const bool newer = CompareVersions(version, latest, order) && order == -1;
        if (args.force) {
            const char* text = newer ? kNewVersionToastText : kLatestVersionToastText;
            BusMessage toast{WM_COPYDATA, kCopyDataToastText, 0, {}, 0};
            toast.payload.assign(text, text + std::strlen(text));
            SendToWindow(args, std::move(toast));
        } else if (newer && SendToWindow(args, BusMessage{WM_UPDATE_AVAILABLE, 0, 0, {}, 0}) == 0) {
            return;  // the bar was not shown: the next daily check offers it again
        }
    }
    // A check cut short by the window's shutdown has dealt with nothing.
    if (Cancelled(args)) return;
    args.profile->WriteString(kUpdateSection, kUpdateVersionValue, latest);
}

bool CheckForUpdates(UpdateCheckArgs args, OnlineServiceThreads& threads,
                     const std::function<std::time_t()>& now) {
    Profile* profile = args.profile;
    if (profile == nullptr) return false;
    const int today = DayOfYear(now());
    if (profile->GetInt(kUpdateSection, kUpdateDayValue, 0) == today && !args.force) return false;
    // The lambda owns the moved args and points their cancel option at the flag the thread is
    // given, so Cancelled reads that flag.
    const bool started = threads.Start([args = std::move(args)](const std::atomic<bool>& cancel) mutable {
        args.request.cancel = &cancel;
        UpdateCheckThread(std::move(args));
    });
    // UpdateDay is written whether or not the thread started and before any answer, so a failed
    // check is not repeated until another day unless forced.
    profile->WriteInt(kUpdateSection, kUpdateDayValue, today);
    return started;
}

}  // namespace velmora::ui
