#include "platform/curl_transfer.h"

#include <mutex>

namespace velmora::platform {

namespace {

int CancelCheck(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

}  // namespace

void InitWebRequests() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlEasy MakeCurlEasy() {
    InitWebRequests();
    return CurlEasy(curl_easy_init());
}

CurlHeaderList::~CurlHeaderList() { curl_slist_free_all(list_); }

bool CurlHeaderList::Append(const std::string& line) {
    curl_slist* grown = curl_slist_append(list_, line.c_str());
    if (grown == nullptr) return false;
    list_ = grown;
    return true;
}

void SetCancelCheck(CURL* handle, const std::atomic<bool>* cancel) {
    if (cancel == nullptr) return;
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CancelCheck);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

std::string CurlErrorText(CURLcode code, std::string_view errorBuffer) {
    const size_t end = errorBuffer.find('\0');
    if (end != 0 && !errorBuffer.empty()) return std::string(errorBuffer.substr(0, end));
    return curl_easy_strerror(code);
}

}  // namespace velmora::platform
