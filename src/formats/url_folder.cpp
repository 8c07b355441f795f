/*
 * Splits the transaction's URL under fixed length limits: the origin is rebuilt as scheme, "://"
 * and host, and the folder adds the path, cut after its last '/' when the last segment holds a
 * '.'.
 */
#include "formats/url_folder.h"

#include "platform/url_split.h"

namespace velmora::formats {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;


namespace {

// The lengths the URL commands accept for each part.
constexpr UrlPartLimits kOriginLimits{.scheme = 100, .host = 4098};
constexpr UrlPartLimits kFolderLimits{.scheme = 100, .host = 4098, .path = 4098, .extra = 4098};

}  // namespace

std::string GetUrlOrigin(const SessionItem* transaction) {
    if (!transaction) return {};
    const auto parts = SplitUrl(transaction->Url, kOriginLimits);
    if (!parts) return transaction->Url;
    return parts->scheme + "://" + parts->host;
}

std::string GetUrlFolder(const SessionItem* transaction) {
    if (!transaction) return {};
    std::string folder = GetUrlOrigin(transaction);
    const auto parts = SplitUrl(transaction->Url, kFolderLimits);
    if (!parts) return folder;

    std::string_view path = parts->path;
    if (path.empty()) path = "/";
    const size_t lastSlash = path.rfind('/');
    // For example, "/a/b/file.txt" has its last '/' at 4 and a '.' after it, giving "/a/b/";
    // "/a/v1.2/b" stays whole, since only the last segment is searched.
    if (lastSlash != std::string_view::npos && path.find('.', lastSlash + 1) != std::string_view::npos) {
        path = path.substr(0, lastSlash + 1);
    }
    return folder += path;
}

}  // namespace velmora::formats
