/*
 * These tests cover the content category table and GetContentCategory. The table entries sit in
 * enum order, and GetContentCategoryInfo returns the entry itself. The cases fix the order of the
 * checks: WebSocket, then SSE, then gRPC, then the response media type. For the media type, json
 * comes before xml, xml before image, then forms, html, javascript, css, text and image, with
 * anything else binary. The request side never decides. A non-blank ResponseContentType is read
 * before the response head, and an empty media type gives NoType.
 */
#include "session/content_category.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmora::session;
using namespace velmora::link;

namespace {

TEST(ContentCategoryTest, TableKeysInOrder) {
    const char* const keys[] = {"websocket", "sse",  "grpc", "json",  "xml",    "form_data", "html",
                                "javascript", "css", "text", "image", "binary", "no_type"};
    // The key list and the table must have the same length, so a category added to one and not the
    // other fails here.
    ASSERT_EQ(std::size(keys), kContentCategories.size());
    for (size_t i = 0; i < kContentCategories.size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(kContentCategories[i].category), i);
        EXPECT_EQ(kContentCategories[i].key, keys[i]);
        EXPECT_FALSE(kContentCategories[i].displayName.empty());
        // Comparing addresses shows that the lookup returns the table's own entry, not a copy.
        EXPECT_EQ(&GetContentCategoryInfo(kContentCategories[i].category), &kContentCategories[i]);
    }
    EXPECT_EQ(GetContentCategoryInfo(ContentCategory::Grpc).displayName, "gRPC");
    EXPECT_EQ(GetContentCategoryInfo(ContentCategory::Html).group, "Web");
    // Binary and NoType belong to no group, while Html belongs to "Web".
    EXPECT_EQ(GetContentCategoryInfo(ContentCategory::Binary).group, "");
    EXPECT_EQ(GetContentCategoryInfo(ContentCategory::NoType).group, "");
}

void SetResponseType(HttpTransaction& t, const char* type) {
    // Builds a minimal response head whose only field is the given Content-Type.
    t.Response.Header = std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + type + "\r\n\r\n";
}

TEST(ContentCategoryTest, OrderOfTests) {
    using Setup = std::function<void(HttpTransaction&)>;
    // Wraps the common case, where a test needs nothing but the response type.
    const auto type = [](const char* contentType) {
        return Setup([contentType](HttpTransaction& t) { SetResponseType(t, contentType); });
    };
    struct Case {
        const char* name;
        Setup setup;
        ContentCategory expected;
    };
    // A gRPC service name alone is enough. The application/grpc type alone is binary, and it
    // counts as gRPC only together with a response message count.
    const Case cases[] = {
        // stream kinds first, whatever the content type
        {"websocket with json", [](HttpTransaction& t) { t.IsWebsocket = 1; t.IsSse = 1; SetResponseType(t, "application/json"); },
         ContentCategory::WebSocket},
        {"sse", [](HttpTransaction& t) { t.IsSse = 1; t.IsGrpc = 1; }, ContentCategory::Sse},
        {"grpc with json", [](HttpTransaction& t) { t.EditGrpc().GrpcService = "s"; SetResponseType(t, "application/json"); },
         ContentCategory::Grpc},
        {"grpc by sign and data",
         [](HttpTransaction& t) { SetResponseType(t, "application/grpc"); t.EditGrpc().ResponseGrpcMessageCount = 1; },
         ContentCategory::Grpc},
        {"grpc sign alone", type("application/grpc"), ContentCategory::Binary},
        // json
        {"application/json", type("application/json"), ContentCategory::Json},
        {"TEXT/JSON", type("TEXT/JSON"), ContentCategory::Json},
        {"x-json", type("application/x-json"), ContentCategory::Json},
        {"+json with parameters", type("application/vnd.api+json; charset=utf-8"), ContentCategory::Json},
        {"json-seq is not json", type("application/json-seq"), ContentCategory::Binary},
        // xml before image
        {"image/svg+xml", type("image/svg+xml"), ContentCategory::Xml},
        {"text/xml", type("text/xml"), ContentCategory::Xml},
        {"application/xml", type("application/xml"), ContentCategory::Xml},
        {"+XML", type("application/atom+XML"), ContentCategory::Xml},
        // forms, web types
        {"urlencoded", type("application/x-www-form-urlencoded"), ContentCategory::FormData},
        {"multipart", type("multipart/form-data; boundary=x"), ContentCategory::FormData},
        {"TEXT/HTML", type("TEXT/HTML"), ContentCategory::Html},
        {"application/javascript", type("application/javascript"), ContentCategory::JavaScript},
        {"text/javascript", type("text/javascript"), ContentCategory::JavaScript},
        {"application/x-javascript", type("application/x-javascript"), ContentCategory::JavaScript},
        {"application/ecmascript", type("application/ecmascript"), ContentCategory::JavaScript},
        {"text/ecmascript", type("text/ecmascript"), ContentCategory::JavaScript},
        {"text/css", type("text/css ; charset=utf-8"), ContentCategory::Css},
        {"text/plain", type("text/plain"), ContentCategory::Text},
        {"event-stream without IsSse", type("text/event-stream"), ContentCategory::Text},
        {"image/png", type("image/png"), ContentCategory::Image},
        {"font/woff2", type("font/woff2"), ContentCategory::Binary},
        {"octet-stream", type("application/octet-stream"), ContentCategory::Binary},
        {"no slash", type("text"), ContentCategory::Text},
        // no type
        {"no content-type", [](HttpTransaction& t) { t.Response.Header = "HTTP/1.1 200 OK\r\n\r\n"; },
         ContentCategory::NoType},
        {"no response yet", [](HttpTransaction&) {}, ContentCategory::NoType},
        {"parameters only", type("; charset=utf-8"), ContentCategory::NoType},
        // only the response side decides
        {"request type ignored",
         [](HttpTransaction& t) {
             t.Request.Header = "POST / HTTP/1.1\r\nContent-Type: application/json\r\n\r\n";
             t.RequestContentType = "application/json";
         },
         ContentCategory::NoType},
        // the stored display string comes before the head
        {"ResponseContentType first",
         [](HttpTransaction& t) { t.ResponseContentType = " Text/HTML ; charset=x"; SetResponseType(t, "image/png"); },
         ContentCategory::Html},
        {"blank ResponseContentType falls back to the head",
         [](HttpTransaction& t) { t.ResponseContentType = " ;x"; SetResponseType(t, "image/png"); },
         ContentCategory::Image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction t;
        c.setup(t);
        EXPECT_EQ(GetContentCategory(&t), c.expected);
    }
    // A null transaction is NoType rather than an error.
    EXPECT_EQ(GetContentCategory(nullptr), ContentCategory::NoType);
}

TEST(ContentCategoryTest, MediaTypeHelpers) {
    HttpTransaction t;
    t.ResponseContentType = "\tApplication/Vnd.API+JSON ; charset=utf-8";
    // Given "\tApplication/Vnd.API+JSON ; charset=utf-8", the tab, the parameters and the trailing
    // space are dropped and the rest is lowercased, giving "application/vnd.api+json".
    EXPECT_EQ(GetCategoryMediaType(t), "application/vnd.api+json");

    using Split = std::pair<std::string, std::string>;
    EXPECT_EQ(SplitMediaType("image/svg+xml"), Split("image", "svg+xml"));
    // The split is at the first slash only. With no slash the whole text is the type and the
    // subtype is empty.
    EXPECT_EQ(SplitMediaType("a/b/c"), Split("a", "b/c"));
    EXPECT_EQ(SplitMediaType("text"), Split("text", ""));
    EXPECT_EQ(SplitMediaType("/x"), Split("", "x"));
    EXPECT_EQ(SplitMediaType(""), Split("", ""));
}

}  // namespace
