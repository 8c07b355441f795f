#include "platform/curl_transfer.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/transfer_cancel.h"

namespace velmora::platform {

namespace {

// The library by the name of its binary interface; it stays loaded.
constexpr const char kCurlLibraryName[] = "libcurl.so.4";

template <class Function>
bool Find(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(dlsym(library, name));
    return function != nullptr;
}

CurlLibrary LoadCurl() {
    CurlLibrary curl;
    void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return curl;
    const bool found = Find(library, "curl_global_init", curl.global_init) &&
                       Find(library, "curl_easy_init", curl.easy_init) &&
                       Find(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                       Find(library, "curl_easy_setopt", curl.easy_setopt) &&
                       Find(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                       Find(library, "curl_easy_strerror", curl.easy_strerror) &&
                       Find(library, "curl_slist_append", curl.slist_append) &&
                       Find(library, "curl_slist_free_all", curl.slist_free_all) &&
                       Find(library, "curl_multi_init", curl.multi_init) &&
                       Find(library, "curl_multi_cleanup", curl.multi_cleanup) &&
                       Find(library, "curl_multi_add_handle", curl.multi_add_handle) &&
                       Find(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                       Find(library, "curl_multi_perform", curl.multi_perform) &&
                       Find(library, "curl_multi_poll", curl.multi_poll) &&
                       Find(library, "curl_multi_wakeup", curl.multi_wakeup) &&
                       Find(library, "curl_multi_info_read", curl.multi_info_read);
    if (!found || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return CurlLibrary{};
    curl.loaded = true;
    return curl;
}

// The transfers waiting now, each with its cancel flag, so that a cancel on
// another thread can wake them. A multi handle leaves the list before it is
// cleaned up, under the same lock as the wake-up's.
struct WaitingTransfer {
    const std::atomic<bool>* cancel;
    CURLM* multi;
};

struct WaitingTransfers {
    std::mutex mutex;
    std::vector<WaitingTransfer> list;
};

WaitingTransfers& Waiting() {
    static WaitingTransfers waiting;
    return waiting;
}

// One transfer's place in Waiting() for its lifetime.
class WaitingEntry {
public:
    WaitingEntry(const std::atomic<bool>* cancel, CURLM* multi) : multi_(multi) {
        std::lock_guard lock(Waiting().mutex);
        Waiting().list.push_back({cancel, multi});
    }
    ~WaitingEntry() {
        std::lock_guard lock(Waiting().mutex);
        auto& list = Waiting().list;
        list.erase(
            std::find_if(list.begin(), list.end(), [this](const WaitingTransfer& t) { return t.multi == multi_; }));
    }
    WaitingEntry(const WaitingEntry&) = delete;
    WaitingEntry& operator=(const WaitingEntry&) = delete;

private:
    CURLM* multi_;
};

struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { Curl().multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

// The easy handle in the multi handle for the guard's lifetime.
class MultiMember {
public:
    MultiMember(CURLM* multi, CURL* handle) : multi_(multi), handle_(handle) {}
    ~MultiMember() { Curl().multi_remove_handle(multi_, handle_); }
    MultiMember(const MultiMember&) = delete;
    MultiMember& operator=(const MultiMember&) = delete;

private:
    CURLM* multi_;
    CURL* handle_;
};

// What curl_easy_perform makes of a failure of the multi interface.
CURLcode TransferResultOf(CURLMcode code) {
    return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

}  // namespace

const CurlLibrary& Curl() {
    static const CurlLibrary library = LoadCurl();
    return library;
}

CurlEasy MakeCurlEasy() {
    if (!Curl().loaded) return nullptr;
    return CurlEasy(Curl().easy_init());
}

CurlHeaderList::~CurlHeaderList() {
    if (list_ != nullptr) Curl().slist_free_all(list_);
}

bool CurlHeaderList::Append(const std::string& line) {
    if (!Curl().loaded) return false;
    curl_slist* grown = Curl().slist_append(list_, line.c_str());
    if (grown == nullptr) return false;
    list_ = grown;
    return true;
}

CURLcode PerformTransfer(CURL* handle, const std::atomic<bool>* cancel,
                         std::optional<std::chrono::steady_clock::time_point> deadline) {
    const CurlLibrary& curl = Curl();
    if (!curl.loaded) return CURLE_FAILED_INIT;
    const CurlMulti multi(curl.multi_init());
    if (!multi) return CURLE_OUT_OF_MEMORY;
    if (const CURLMcode added = curl.multi_add_handle(multi.get(), handle); added != CURLM_OK)
        return added == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
    // Destroyed in reverse: out of the list, out of the multi handle, then the multi handle.
    const MultiMember member(multi.get(), handle);
    const WaitingEntry waiting(cancel, multi.get());
    for (;;) {
        // After the entry is listed: a cancel from now on also wakes the wait below.
        if (Cancelled(cancel)) return CURLE_ABORTED_BY_CALLBACK;
        int running = 0;
        if (const CURLMcode performed = curl.multi_perform(multi.get(), &running); performed != CURLM_OK)
            return TransferResultOf(performed);
        if (running == 0) break;
        int waitMs = kCancelLookIntervalMs;
        if (deadline) {
            using std::chrono::steady_clock;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - steady_clock::now());
            if (left.count() <= 0) return CURLE_OPERATION_TIMEDOUT;
            waitMs = static_cast<int>(std::min<int64_t>(waitMs, left.count()));
        }
        if (const CURLMcode polled = curl.multi_poll(multi.get(), nullptr, 0, waitMs, nullptr); polled != CURLM_OK)
            return TransferResultOf(polled);
    }
    int queued = 0;
    while (const CURLMsg* message = curl.multi_info_read(multi.get(), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle) return message->data.result;
    return CURLE_BAD_FUNCTION_ARGUMENT;  // libcurl reported no end: cannot happen
}

void CancelTransfer(std::atomic<bool>& cancel) {
    cancel = true;
    // A listed transfer means libcurl is loaded: Curl() returns at once.
    std::lock_guard lock(Waiting().mutex);
    for (const WaitingTransfer& transfer : Waiting().list)
        if (transfer.cancel == &cancel) Curl().multi_wakeup(transfer.multi);
}

std::string CurlErrorText(CURLcode code, std::string_view errorBuffer) {
    const size_t end = errorBuffer.find('\0');
    if (end != 0 && !errorBuffer.empty()) return std::string(errorBuffer.substr(0, end));
    return Curl().loaded ? Curl().easy_strerror(code) : "libcurl is not there";
}

}  // namespace velmora::platform
