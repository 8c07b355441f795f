#pragma once
// What every libcurl transfer of the program shares: the one global
// initialisation, owned handles and header lists, the cancel check and the
// error texts. Included only by the transfers' own sources.
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/web_request.h"  // InitWebRequests

namespace velmora::platform {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// A new easy handle (after InitWebRequests); null when libcurl cannot make one.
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

// Makes the transfer end (CURLE_ABORTED_BY_CALLBACK) soon after `*cancel`
// turns true; libcurl looks at least about once a second, also while nothing
// arrives. A null `cancel` installs nothing.
void SetCancelCheck(CURL* handle, const std::atomic<bool>* cancel);

// The text of a failed transfer: libcurl's detail from the error buffer when
// it wrote one, else the code's general text.
std::string CurlErrorText(CURLcode code, std::string_view errorBuffer);

}  // namespace velmora::platform
