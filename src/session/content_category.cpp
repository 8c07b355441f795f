/*
 * Sorts a transaction into one of the content categories and maps each category to its key,
 * display name and group caption. GetContentCategory checks the WebSocket and SSE flags first,
 * then the gRPC test. Next it takes the lower-cased media type from GetCategoryMediaType, splits
 * it at the first slash, and matches it against fixed lists of types and suffixes in a fixed
 * order.
 */
#include "session/content_category.h"

#include "session/head_text.h"
#include "session/transaction_texts.h"
#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::session {
using namespace velmora::platform;
using namespace velmora::link;


namespace {

constexpr std::string_view kStreamingGroup = "Streaming";
constexpr std::string_view kDataGroup = "Data";
constexpr std::string_view kWebGroup = "Web";

bool EqualsAnyNoCase(std::string_view text, std::initializer_list<std::string_view> candidates) {
    for (std::string_view candidate : candidates) {
        if (EqualsNoCase(text, candidate)) return true;
    }
    return false;
}

}  // namespace

// The rows follow the enum's values so that GetContentCategoryInfo can index the array by value. A
// reordered row would give one category another's key.
const std::array<ContentCategoryInfo, 13> kContentCategories{{
    {ContentCategory::WebSocket, "websocket", "WebSocket", kStreamingGroup},
    {ContentCategory::Sse, "sse", "SSE", kStreamingGroup},
    {ContentCategory::Grpc, "grpc", "gRPC", kStreamingGroup},
    {ContentCategory::Json, "json", "JSON", kDataGroup},
    {ContentCategory::Xml, "xml", "XML", kDataGroup},
    {ContentCategory::FormData, "form_data", "Form data", kDataGroup},
    {ContentCategory::Html, "html", "HTML", kWebGroup},
    {ContentCategory::JavaScript, "javascript", "JavaScript", kWebGroup},
    {ContentCategory::Css, "css", "CSS", kWebGroup},
    {ContentCategory::Text, "text", "Text", kWebGroup},
    {ContentCategory::Image, "image", "Images", kWebGroup},
    {ContentCategory::Binary, "binary", "Binary", ""},
    {ContentCategory::NoType, "no_type", "No content type", ""},
}};

const ContentCategoryInfo& GetContentCategoryInfo(ContentCategory category) {
    const auto index = static_cast<size_t>(category);
    // A value out of range falls back to the last row, NoType. For example, a value of 20 gives
    // index 12.
    return kContentCategories[index < kContentCategories.size() ? index : kContentCategories.size() - 1];
}

std::string GetCategoryMediaType(const HttpTransaction& transaction) {
    const std::string_view declared = transaction.ResponseContentType;
    // Only the text before the first ';' counts, so "Application/JSON; charset=utf-8" becomes
    // "application/json". The string fromHead keeps the head's media type alive while mediaType
    // views it.
    std::string_view mediaType = TrimWhiteSpace(declared.substr(0, declared.find(';')));
    std::string fromHead;
    if (mediaType.empty()) {
        fromHead = GetResponseMediaType(&transaction);
        mediaType = fromHead;
    }
    return AsciiLowerCopy(TrimWhiteSpace(mediaType));
}

std::pair<std::string, std::string> SplitMediaType(std::string_view mediaType) {
    const size_t slash = mediaType.find('/');
    if (slash == std::string_view::npos) return {std::string(mediaType), {}};
    return {std::string(mediaType.substr(0, slash)), std::string(mediaType.substr(slash + 1))};
}

ContentCategory GetContentCategory(const HttpTransaction* transaction) {
    if (!transaction) return ContentCategory::NoType;
    if (transaction->IsWebsocket) return ContentCategory::WebSocket;
    if (transaction->IsSse) return ContentCategory::Sse;
    if (IsGrpcTransaction(transaction)) return ContentCategory::Grpc;

    const std::string mediaType = GetCategoryMediaType(*transaction);
    if (mediaType.empty()) return ContentCategory::NoType;
    const auto [type, subtype] = SplitMediaType(mediaType);

    // Order settles overlaps. "application/vnd.api+json" ends in "+json" and counts as Json,
    // "image/svg+xml" is Xml before the image test is reached, and "text/html" is Html before the
    // general text rule.
    if (EqualsAnyNoCase(mediaType, {"application/json", "text/json"}) || EqualsNoCase(subtype, "x-json") ||
        EndsWithNoCase(subtype, "+json")) {
        return ContentCategory::Json;
    }
    if (EqualsNoCase(subtype, "xml") || EndsWithNoCase(subtype, "+xml")) return ContentCategory::Xml;
    if (EqualsAnyNoCase(mediaType, {"application/x-www-form-urlencoded", "multipart/form-data"})) {
        return ContentCategory::FormData;
    }
    if (EqualsNoCase(mediaType, "text/html")) return ContentCategory::Html;
    if (EqualsAnyNoCase(mediaType, {"application/javascript", "text/javascript", "application/x-javascript",
                                    "application/ecmascript", "text/ecmascript"})) {
        return ContentCategory::JavaScript;
    }
    if (EqualsNoCase(mediaType, "text/css")) return ContentCategory::Css;
    if (EqualsNoCase(type, "text")) return ContentCategory::Text;
    if (EqualsNoCase(type, "image")) return ContentCategory::Image;
    // A media type without a slash is its own type, so "text" alone still counts as Text. Anything
    // unmatched, such as "application/pdf", counts as Binary.
    return ContentCategory::Binary;
}

}  // namespace velmora::session
