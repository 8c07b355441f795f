#pragma once
// The kind of content a transaction carries: a stream kind (WebSocket,
// Server-Sent Events, gRPC) or a kind of response body taken from the
// response's Content-Type. The sessions grids store the key of each row's
// category, and the filter bar compares those keys.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "session/http_transaction.h"

namespace velmora::session {

enum class ContentCategory {
    WebSocket = 0,
    Sse = 1,
    Grpc = 2,
    Json = 3,
    Xml = 4,
    FormData = 5,
    Html = 6,
    JavaScript = 7,
    Css = 8,
    Text = 9,
    Image = 10,
    Binary = 11,
    NoType = 12,
};

struct ContentCategoryInfo {
    ContentCategory category;
    std::string_view key;          // stored in the grids, compared by the filter
    std::string_view displayName;
    std::string_view group;        // caption of the category's group; empty for none
};

// One row per category, in the order of their values.
extern const std::array<ContentCategoryInfo, 13> kContentCategories;

const ContentCategoryInfo& GetContentCategoryInfo(ContentCategory category);

// The category of a transaction; NoType for none.
ContentCategory GetContentCategory(const HttpTransaction* transaction);

// The media type the category is taken from: ResponseContentType without its
// parameters, else the response head's, trimmed and lower-cased.
std::string GetCategoryMediaType(const HttpTransaction& transaction);

// The text before and after the first '/'; without one, the whole text and an
// empty subtype.
std::pair<std::string, std::string> SplitMediaType(std::string_view mediaType);

}  // namespace velmora::session
