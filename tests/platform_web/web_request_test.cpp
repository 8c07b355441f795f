// Web requests against a loopback server in the test, and the transfer
// settings derived from a URL without any network.
#include "platform/web_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/transfer_cancel.h"
#include "support/loopback_http_server.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {

class WebRequestTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.IsListening()); }

    std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

    static WebRequestOptions Short() {
        WebRequestOptions options;
        options.connectTimeout = 2s;
        options.totalTimeout = 3s;
        return options;
    }

    TestEnvironment env_;  // no proxy between the request and the server
    LoopbackHttpServer server_;
};

TEST_F(WebRequestTest, OnlyStatus200Or204WithABodySucceeds) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool succeeds;
        const char* body;
    };
    const Case cases[] = {
        {"200 with a body", ScriptedAnswer::Ok("hello\r\nworld"), true, "hello\r\nworld"},
        {"200 empty", ScriptedAnswer::Ok(""), false, ""},
        {"204", ScriptedAnswer::Status(204, "No Content"), false, ""},
        {"404 with a body", {404, "Not Found", {}, "missing"}, false, ""},
        {"500 with a body", {500, "Internal Server Error", {}, "broken"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.AnswerAlways(c.answer);
        WebResponse response;
        EXPECT_EQ(WebRequest("GET", Url("/x"), std::nullopt, {}, &response, Short()), c.succeeds);
        EXPECT_EQ(response.body, c.body);  // a refused status's body is not taken
        EXPECT_EQ(response.status, c.answer.status);
        EXPECT_EQ(response.error.empty(), c.succeeds);
        // No response object wanted: the same result.
        EXPECT_EQ(WebRequest({}, Url("/x"), std::nullopt, {}, nullptr, Short()), c.succeeds);
    }
}

TEST_F(WebRequestTest, RefusedPortFailsAtOnceAndStalledServerWithinTheTimeOut) {
    WebRequestOptions options = Short();
    options.connectTimeout = 10s;
    options.totalTimeout = 10s;
    auto started = std::chrono::steady_clock::now();
    WebResponse response;
    EXPECT_FALSE(WebRequest("GET", "http://127.0.0.1:" + std::to_string(RefusedLoopbackPort()) + "/", std::nullopt,
                            {}, &response, options));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);  // not the connect time-out
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());

    server_.AnswerAlways(ScriptedAnswer::Stall());
    options.totalTimeout = 500ms;
    started = std::chrono::steady_clock::now();
    EXPECT_FALSE(WebRequest("GET", Url("/stall"), std::nullopt, {}, &response, options));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 5s);
    EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(WebRequestTest, BodyIsCutAtTheLimit) {
    const std::string body = RandomBytes(5000, 7);
    struct Case {
        size_t bodyBytes, limit;
        bool cut;
    };
    for (const Case c : {Case{5000, 1023, true}, Case{1023, 1023, false}, Case{1024, 1023, true},
                         Case{5000, WebRequestOptions::kNoBodyLimit, false}}) {
        SCOPED_TRACE(testing::Message() << c.bodyBytes << " bytes, limit " << c.limit);
        server_.AnswerAlways(ScriptedAnswer::Ok(body.substr(0, c.bodyBytes)));
        WebRequestOptions options = Short();
        options.maxBodyBytes = c.limit;
        WebResponse response;
        EXPECT_TRUE(WebRequest("GET", Url("/big"), std::nullopt, {}, &response, options));
        EXPECT_EQ(response.body, body.substr(0, std::min(c.bodyBytes, c.limit)));
        EXPECT_EQ(response.bodyCut, c.cut);
    }
}

TEST_F(WebRequestTest, SendsTheBodyAndHeaderLinesExactlyAndNoAgentOrCookie) {
    server_.AnswerAlways(ScriptedAnswer::Ok("ok"));
    const std::string body = std::string("a=1&b=\r\n\0\xff", 10) + RandomBytes(3000, 3);
    ASSERT_TRUE(WebRequest("POST", Url("/post?x=1"), body,
                           "Content-Type: application/octet-stream\r\nX-First: one two\r\n\r\nX-Second:2", nullptr,
                           Short()));
    ASSERT_TRUE(WebRequest({}, Url("/get"), std::nullopt, {}, nullptr, Short()));

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const RecordedRequest& post = requests[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/post?x=1");
    EXPECT_EQ(post.body, body);
    EXPECT_EQ(post.Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(post.Header("Content-Length"), std::to_string(body.size()));
    const auto& lines = post.headerLines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "X-First: one two"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "X-Second:2"), lines.end());
    EXPECT_EQ(post.Header("Expect"), std::nullopt);

    const RecordedRequest& get = requests[1];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.target, "/get");
    EXPECT_TRUE(get.body.empty());
    EXPECT_EQ(get.Header("Content-Length"), std::nullopt);
    EXPECT_EQ(get.Header("Content-Type"), std::nullopt);
    for (const RecordedRequest& r : requests) {
        SCOPED_TRACE(r.head);
        EXPECT_EQ(r.Header("User-Agent"), std::nullopt);
        EXPECT_EQ(r.Header("Pragma"), "no-cache");
        EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
        EXPECT_EQ(r.Header("Accept"), "*/*");
    }
}

TEST_F(WebRequestTest, KeepsNoCookieAcrossRedirectsOrRequests) {
    server_.SetScript([](const RecordedRequest& r) {
        if (r.target == "/login")
            return ScriptedAnswer{302, "Found", {"Set-Cookie: session=secret; Path=/", "Location: /home"}, {}};
        return ScriptedAnswer{200, "OK", {"Set-Cookie: other=value; Path=/"}, "home"};
    });
    WebResponse response;
    ASSERT_TRUE(WebRequest("GET", Url("/login"), std::nullopt, {}, &response, Short()));
    EXPECT_EQ(response.body, "home");
    ASSERT_TRUE(WebRequest("GET", Url("/home"), std::nullopt, {}, nullptr, Short()));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const RecordedRequest& r : requests) EXPECT_EQ(r.Header("Cookie"), std::nullopt) << r.head;
}

TEST_F(WebRequestTest, FollowsFiveRedirectsAndFailsOnTheSixth) {
    // /hop/N redirects to /hop/N-1; /hop/0 answers.
    server_.SetScript([](const RecordedRequest& r) {
        const int left = std::stoi(r.target.substr(std::string("/hop/").size()));
        if (left == 0) return ScriptedAnswer::Ok("arrived");
        return ScriptedAnswer::Redirect("/hop/" + std::to_string(left - 1));
    });
    WebResponse response;
    EXPECT_TRUE(WebRequest("GET", Url("/hop/5"), std::nullopt, {}, &response, Short()));
    EXPECT_EQ(response.body, "arrived");
    EXPECT_EQ(server_.RequestCount(), 6u);

    EXPECT_FALSE(WebRequest("GET", Url("/hop/6"), std::nullopt, {}, &response, Short()));
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(server_.RequestCount(), 12u);  // the sixth redirect is not followed
}

// A cancel raised through CancelTransfer ends a transfer waiting on a silent
// server at once (a cancel seen only at libcurl's progress calls, a fifth of
// a second apart while nothing arrives, fails the bound); a flag only set ends it
// too. A raised flag lets no new transfer begin.
TEST_F(WebRequestTest, CancelEndsAStalledTransferAndPreventsANewOne) {
    server_.AnswerAlways(ScriptedAnswer::Stall());
    const struct Case {
        const char* what;
        bool throughCancelTransfer;
        std::chrono::milliseconds bound;
    } cases[] = {
        {"CancelTransfer", true, 100ms},
        {"flag set", false, 4s},
    };
    size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> cancel{false};
        WebRequestOptions options;  // the long default time-outs
        options.cancel = &cancel;
        bool result = true;
        std::thread transfer([&] { result = WebRequest("GET", Url("/stall"), std::nullopt, {}, nullptr, options); });
        ASSERT_TRUE(server_.WaitForRequests(++requests));
        const auto cancelled = std::chrono::steady_clock::now();
        if (c.throughCancelTransfer) CancelTransfer(cancel);
        else cancel = true;
        transfer.join();
        EXPECT_FALSE(result);
        EXPECT_LT(std::chrono::steady_clock::now() - cancelled, c.bound);

        // Already cancelled: nothing reaches the server.
        EXPECT_FALSE(WebRequest("GET", Url("/again"), std::nullopt, {}, nullptr, options));
        EXPECT_EQ(server_.RequestCount(), requests);
    }
}

TEST_F(WebRequestTest, ReservedHostFailsBeforeAnyConnection) {
    server_.AnswerAlways(ScriptedAnswer::Ok("reached"));
    // Through the environment's proxy the name would reach the loopback
    // server if the request were made at all.
    setenv("http_proxy", server_.BaseUrl().c_str(), 1);
    WebResponse response;
    EXPECT_FALSE(WebRequest("GET", "http://www.example.invalid/", std::nullopt, {}, &response, Short()));
    EXPECT_TRUE(WebRequest("GET", "http://www.example.test/", std::nullopt, {}, &response, Short()));
    unsetenv("http_proxy");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "http://www.example.test/");
}

// ---- the transfer settings, without a network ----

TEST(WebTransferSettingsTest, MapsUrlsToSettings) {
    struct Case {
        std::string url;
        std::optional<std::string> expected;  // nothing: refused
        bool secure;
    };
    const std::string host1023(1023, 'h'), host1024(1024, 'h');
    const std::string path1023 = "/" + std::string(1022, 'p'), path1024 = "/" + std::string(1023, 'p');
    const std::string query1024 = "?" + std::string(1023, 'q');
    const Case cases[] = {
        {"https://site.example/a/b?x=1&y=2#part", "https://site.example:443/a/b?x=1&y=2", true},
        {"http://site.example", "http://site.example:80/", false},
        {"HTTP://site.example:8080/p", "http://site.example:8080/p", false},
        {"http://site.example:443/p", "https://site.example:443/p", true},  // port 443 is secure
        {"https://site.example:8443/", "https://site.example:8443/", true},
        {"http://user:secret@site.example/p", "http://site.example:80/p", false},  // no user part
        {"http://[::1]:81/", "http://[::1]:81/", false},
        {"ftp://site.example/", std::nullopt, false},
        {"file:///etc/passwd", std::nullopt, false},
        {"site.example/p", std::nullopt, false},
        {"http://site.example/a b", std::nullopt, false},
        {"http://site.example/a\r\nX-Injected: 1", std::nullopt, false},
        {"http://invalid/", std::nullopt, false},
        {"https://www.velmora.INVALID", std::nullopt, false},
        {"http://x.invalid.:80/", std::nullopt, false},
        {"http://invalid.example/", "http://invalid.example:80/", false},
        {"http://" + host1023 + "/", "http://" + host1023 + ":80/", false},
        {"http://" + host1024 + "/", std::nullopt, false},
        {"http://h" + path1023, "http://h:80" + path1023, false},
        {"http://h" + path1024, std::nullopt, false},
        {"http://h/" + query1024, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 80));
        const auto settings = WebTransferSettingsFor(c.url, {});
        ASSERT_EQ(settings.has_value(), c.expected.has_value());
        if (!settings) continue;
        EXPECT_EQ(settings->url, *c.expected);
        EXPECT_EQ(settings->secure, c.secure);
        EXPECT_EQ(settings->protocols, "http,https");
        // A secure request is redirected to https only.
        EXPECT_EQ(settings->redirectProtocols, c.secure ? "https" : "http,https");
        EXPECT_EQ(settings->maxRedirects, 5);
    }
}

TEST(WebTransferSettingsTest, TakesTheLimitsFromTheOptions) {
    const auto defaults = WebTransferSettingsFor("https://site.example/", {});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->connectTimeoutMs, 15'000);
    EXPECT_EQ(defaults->totalTimeoutMs, 60'000);
    EXPECT_EQ(defaults->maxBodyBytes, WebRequestOptions::kNoBodyLimit);

    WebRequestOptions options;
    options.connectTimeout = 250ms;
    options.totalTimeout = 1500ms;
    options.maxBodyBytes = 1023;
    const auto limited = WebTransferSettingsFor("https://site.example/", options);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->connectTimeoutMs, 250);
    EXPECT_EQ(limited->totalTimeoutMs, 1500);
    EXPECT_EQ(limited->maxBodyBytes, 1023u);
}

TEST(WebTransferSettingsTest, SplitsHeaderTextIntoLines) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitHeaderText(""), Lines{});
    EXPECT_EQ(SplitHeaderText("A: 1"), Lines{"A: 1"});
    EXPECT_EQ(SplitHeaderText("A: 1\r\nB: 2\r\n"), (Lines{"A: 1", "B: 2"}));
    EXPECT_EQ(SplitHeaderText("\r\n\r\nA: 1\r\n\r\nB: 2"), (Lines{"A: 1", "B: 2"}));
    // A lone CR or LF cannot smuggle a line into another.
    EXPECT_EQ(SplitHeaderText("A: 1\nB: 2\rC: 3"), (Lines{"A: 1", "B: 2", "C: 3"}));
}

}  // namespace
