#include "platform/curl_transfer.h"

#include <dlfcn.h>

namespace velmora::platform {

namespace {

int CancelCheck(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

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
                       Find(library, "curl_easy_perform", curl.easy_perform) &&
                       Find(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                       Find(library, "curl_easy_strerror", curl.easy_strerror) &&
                       Find(library, "curl_slist_append", curl.slist_append) &&
                       Find(library, "curl_slist_free_all", curl.slist_free_all);
    if (!found || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return CurlLibrary{};
    curl.loaded = true;
    return curl;
}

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

void SetCancelCheck(CURL* handle, const std::atomic<bool>* cancel) {
    if (cancel == nullptr) return;
    Curl().easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CancelCheck);
    Curl().easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    Curl().easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

std::string CurlErrorText(CURLcode code, std::string_view errorBuffer) {
    const size_t end = errorBuffer.find('\0');
    if (end != 0 && !errorBuffer.empty()) return std::string(errorBuffer.substr(0, end));
    return Curl().loaded ? Curl().easy_strerror(code) : "libcurl is not there";
}

}  // namespace velmora::platform
