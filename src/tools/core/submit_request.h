#pragma once
// The request composer's transport: one request sent synchronously on the
// calling thread over libcurl, its whole response read and discarded, with
// the composer's proxy, redirect, cookie and authentication choices read from
// the profile at every send. Callers: the composer's worker and the sample
// requests after the root certificate's installation.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "tools/core/submit_settings.h"

namespace velmora::tools {

// Where the progress texts go ("Connecting <host> ...", "Sending request
// headers...", ..., "Finished receiving response. Sent via HTTP/2.").
// Called on the sending thread.
class SubmitStatusSink {
public:
    virtual ~SubmitStatusSink() = default;
    virtual void ShowSubmitStatus(const std::string& text) = 0;
};

// The profile value (Settings\\HTTPSubmitter) bounding a whole send in
// seconds, and its default; values below 1 count as 1, values above
// kSubmitMaxSecondsLimit (a user's way of saying "no limit") as that limit.
inline constexpr char kSubmitMaxSecondsName[] = "ComposerMaxSeconds";
inline constexpr int64_t kSubmitMaxSecondsDefault = 300;
// About 31 years: no send lasts that long, and the deadline it gives lies far
// inside the steady clock's range (about 292 years of nanoseconds).
inline constexpr int64_t kSubmitMaxSecondsLimit = 1'000'000'000;

// The bound on one whole send that `profile` gives, read at the call.
std::chrono::seconds SubmitMaxDuration(const platform::Profile& profile);

struct SubmitOptions {
    SubmitStatusSink* status = nullptr;  // null shows nothing
    // When set, the transfer ends soon after it turns true, within
    // milliseconds when raised by platform::CancelTransfer (and does not
    // begin when it already is).
    const std::atomic<bool>* abort = nullptr;
    std::chrono::milliseconds connectTimeout{60'000};
    // The transfer ends when nothing arrives or leaves for this long
    // (libcurl measures whole seconds). The whole send, redirects included,
    // ends after the profile's kSubmitMaxSecondsName seconds.
    std::chrono::seconds stallTimeout{30};
    // Certificates to trust instead of the system's (tests); empty: the system's.
    std::string caFile;
};

// Sends `job` with the values of Settings\HTTPSubmitter in `profile`. True
// when a response (any status) was read completely. On failure the thread's
// last submit error says why (GetSubmitErrorText). Never throws.
bool SubmitRequest(const SubmitJob& job, const platform::Profile& profile, const SubmitOptions& options = {});

// The text for this thread's last submit error, empty when there is none;
// the error is cleared.
std::string GetSubmitErrorText();

}  // namespace velmora::tools
