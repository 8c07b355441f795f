#pragma once
// What every libcurl transfer of the program shares: the library, loaded with
// the first transfer, its one global initialisation, owned handles and header
// lists, the one wait for a transfer's end that a cancel wakes, and the error
// texts. Included only by the transfers' own sources, which call libcurl
// through Curl().
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform {

// libcurl's functions the transfers use. The program does not link libcurl:
// the two dozen libraries it brings would be loaded, and the start would wait
// for them, in every run, also in the many that transfer nothing.
struct CurlLibrary {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL* handle) = nullptr;
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode code) = nullptr;
    curl_slist* (*slist_append)(curl_slist* list, const char* line) = nullptr;
    void (*slist_free_all)(curl_slist* list) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM* multi) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* handle) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* handle) = nullptr;
    CURLMcode (*multi_perform)(CURLM* multi, int* running) = nullptr;
    CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd extra[], unsigned int extraCount, int timeoutMs,
                            int* ready) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM* multi) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued) = nullptr;
    // Every function was found (and the global initialisation ran).
    bool loaded = false;
};

// libcurl, loaded and initialised once, by the first call on any thread
// (later callers wait for it); not `loaded` when it cannot be, and then every
// transfer fails as when libcurl makes no handle.
const CurlLibrary& Curl();

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { Curl().easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// A new easy handle; null when libcurl is not there or cannot make one.
CurlEasy MakeCurlEasy();

// An owned list of header lines for CURLOPT_HTTPHEADER.
class CurlHeaderList {
public:
    CurlHeaderList() = default;
    ~CurlHeaderList();
    CurlHeaderList(const CurlHeaderList&) = delete;
    CurlHeaderList& operator=(const CurlHeaderList&) = delete;

    // False when libcurl could not take the line (out of memory).
    bool Append(const std::string& line);
    curl_slist* Get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

// Runs the transfer set up on `handle` to its end on the calling thread and
// returns its result, as curl_easy_perform does; CURLE_FAILED_INIT when
// libcurl is not there. It ends with CURLE_ABORTED_BY_CALLBACK once `*cancel`
// is true (null: never cancelled): at once when the flag was raised through
// CancelTransfer (transfer_cancel.h), which wakes the wait, and within
// kCancelLookIntervalMs when it was only set; it does not begin when the flag
// already is. With a `deadline` it ends with CURLE_OPERATION_TIMEDOUT when
// the steady clock reaches it, never before (libcurl's own time-outs run on a
// clock of its own, which may run a little faster).
CURLcode PerformTransfer(CURL* handle, const std::atomic<bool>* cancel,
                         std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// How long a transfer waits at most before it looks at its cancel flag again.
inline constexpr int kCancelLookIntervalMs = 250;

// The text of a failed transfer: libcurl's detail from the error buffer when
// it wrote one, else the code's general text.
std::string CurlErrorText(CURLcode code, std::string_view errorBuffer);

}  // namespace velmora::platform
