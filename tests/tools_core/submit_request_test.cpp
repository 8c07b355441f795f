// The composer's transport against the loopback HTTP/1.1 server: the request
// as it leaves, the answers it accepts, its progress texts and its errors.
#include "tools/core/submit_request.h"

#include <gtest/gtest.h>

#include "submit_fixture.h"

using namespace velmora::tools;
using namespace testsupport;

namespace {

using SubmitRequestTest = submittest::SubmitFixture;
using submittest::RecordingStatus;

// Empty lines and lines without a colon in the caller's header block are dropped. An empty method
// becomes GET, and a body, even an empty POST body, gets a Content-Length. A caller's User-Agent
// replaces the default one.
TEST_F(SubmitRequestTest, RequestLeavesAsWritten) {
    server_.AnswerAlways(ScriptedAnswer::Ok("fine"));
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server_.Port());
    const std::string agent = "User-Agent: Velmora/" VELMORA_VERSION;
    // The length is given explicitly because the text holds a NUL byte, and all 8 bytes must be
    // sent, which gives "Content-Length: 8".
    const std::string binary("a\0b\xff\x80z\r\n", 8);
    struct Case {
        const char* name;
        std::string method, headers, body;
        std::vector<std::string> lines;  // after Host and User-Agent
    };
    const Case cases[] = {
        {"POST with lines", "POST", "X-One: 1\r\n\r\nnot a header\r\nX-Empty:\r\nAccept: a/b", binary,
         {"X-One: 1", "X-Empty:", "Accept: a/b", "Content-Length: 8"}},
        {"GET without body", "GET", "", "", {}},
        {"empty method", "", "X-A: b", "", {"X-A: b"}},
        {"PUT", "PUT", "Content-Type: text/plain\r\n", "body", {"Content-Type: text/plain", "Content-Length: 4"}},
        {"POST without body", "POST", "", "", {"Content-Length: 0"}},
        {"custom method", "FROB", "", "", {}},
        {"GET with a body", "GET", "", "xyz", {"Content-Length: 3"}},
        {"named agent", "GET", "User-Agent: mine", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubmitJob job = Job("/path?q=1");
        job.Method = c.method;
        job.Headers = c.headers;
        job.Body = c.body;
        const size_t before = server_.RequestCount();
        EXPECT_TRUE(SubmitRequest(job, profile_, Bounded())) << GetSubmitErrorText();
        const auto requests = server_.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        const RecordedRequest& r = requests.back();
        EXPECT_EQ(r.method, c.method.empty() ? "GET" : c.method);
        EXPECT_EQ(r.target, "/path?q=1");
        EXPECT_EQ(r.head.substr(0, r.head.find("\r\n")), r.method + " /path?q=1 HTTP/1.1");
        // Host always comes first, and a caller's User-Agent line takes the place of the default
        // one in the second position.
        std::vector<std::string> expected = {host, c.headers.find("User-Agent") == 0 ? "User-Agent: mine" : agent};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(r.headerLines, expected);
        EXPECT_EQ(r.body, c.body);
    }
}

// The answer announces 100 bytes and then stalls. A HEAD send must succeed without waiting for a
// body, which would otherwise end only at the stall time.
TEST_F(SubmitRequestTest, HeadDoesNotWaitForABody) {
    server_.AnswerAlways(ScriptedAnswer::RawThenStall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"));
    EXPECT_TRUE(SubmitRequest(Job("/", "HEAD"), profile_, Bounded())) << GetSubmitErrorText();
    ASSERT_EQ(server_.RequestCount(), 1u);
    EXPECT_EQ(server_.Requests()[0].method, "HEAD");
}

// Any answer read to its announced end counts as success, whatever its status code. A body shorter
// than announced, a cut head, garbage or a closed connection with no answer fails.
TEST_F(SubmitRequestTest, AnyCompleteAnswerSucceedsAndACutOneFails) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool succeeds;
    };
    // The stalled answers stay open after their last byte: only reading to
    // the announced end lets them succeed before the stall time.
    const Case cases[] = {
        {"Content-Length", ScriptedAnswer::RawThenStall("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"), true},
        {"chunked",
         ScriptedAnswer::RawThenStall("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
         true},
        {"close-delimited", ScriptedAnswer::Raw("HTTP/1.1 200 OK\r\n\r\nhello world"), true},
        {"error status", ScriptedAnswer{500, "Internal Server Error", {}, "broken"}, true},
        {"no content", ScriptedAnswer::Status(204, "No Content"), true},
        {"short body", ScriptedAnswer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello"), false},
        {"short chunk", ScriptedAnswer::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel"), false},
        {"cut head", ScriptedAnswer::Raw("HTTP/1.1 200 OK\r\nContent-"), false},
        {"garbage", ScriptedAnswer::Raw("garbage\r\n\r\n"), false},
        {"closed unanswered", ScriptedAnswer::Raw(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.AnswerAlways(c.answer);
        EXPECT_EQ(SubmitRequest(Job("/"), profile_, Bounded()), c.succeeds);
        const std::string error = GetSubmitErrorText();
        EXPECT_EQ(error.empty(), c.succeeds) << error;
        // Reading the error text clears it, so a second read gives an empty text.
        EXPECT_EQ(GetSubmitErrorText(), "");  // read once
    }
}

// libcurl refuses a header line over its limit as running out of memory; the
// user reads what was too large, and the limit.
TEST_F(SubmitRequestTest, AnOversizedResponseHeaderIsNamedWithTheLimit) {
    // The header value is 1 << 20 = 1,048,576 bytes long.
    const std::string huge(1 << 20, 'v');
    const struct Case {
        const char* what;
        std::string answer;
        bool follow;
    } cases[] = {
        {"1 MiB header line", "HTTP/1.1 200 OK\r\nX-Big: " + huge + "\r\nContent-Length: 0\r\n\r\n", false},
        {"2 MiB Location", "HTTP/1.1 302 Found\r\nLocation: /" + huge + huge + "\r\nContent-Length: 0\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        server_.AnswerAlways(ScriptedAnswer::Raw(c.answer));
        // The Location case needs redirects switched on, because the oversized line is only met
        // while following it.
        Set("Redirect", c.follow ? 1 : 0);
        EXPECT_FALSE(SubmitRequest(Job("/"), profile_, Bounded())) << c.what;
        EXPECT_EQ(GetSubmitErrorText(), "The response header is larger than 100 KiB, the most a header line may hold.")
            << c.what;
    }
}

// The 100,000-byte answer gives each phase time to be reported. The same six texts come in the
// same order whether or not the POST has a body.
TEST_F(SubmitRequestTest, ProgressTextsInOrder) {
    server_.AnswerAlways(ScriptedAnswer::Ok(std::string(100'000, 'x')));
    const std::vector<std::string> expected = {"Connecting 127.0.0.1 ...",
                                               "Sending request headers...",
                                               "Sending request content...",
                                               "Receiving response headers...",
                                               "Receiving response content...",
                                               "Finished receiving response. Sent via HTTP/1.1."};
    for (const char* body : {"", "some body"}) {
        SCOPED_TRACE(body);
        RecordingStatus status;
        SubmitOptions options = Bounded();
        options.status = &status;
        SubmitJob job = Job("/", "POST");
        job.Body = body;
        EXPECT_TRUE(SubmitRequest(job, profile_, options));
        EXPECT_EQ(status.texts, expected);
    }
}

// A refused connection fails after showing only the connecting text.
TEST_F(SubmitRequestTest, FailuresCarryATextAndShowNoMoreThanTheyReached) {
    RecordingStatus status;
    SubmitOptions options = Bounded();
    options.status = &status;

    SubmitJob refused = Job("/");
    refused.Url = "http://127.0.0.1:" + std::to_string(RefusedLoopbackPort()) + "/";
    EXPECT_FALSE(SubmitRequest(refused, profile_, options));
    EXPECT_NE(GetSubmitErrorText(), "");
    EXPECT_EQ(status.texts, std::vector<std::string>{"Connecting 127.0.0.1 ..."});

    // Not split: no text at all, and no connection.
    status.texts.clear();
    // A URL without a scheme, with a non-HTTP scheme, with an unclosed bracket or with a port
    // above 65535 fails before any status text and before any connection.
    for (const char* url :
         {"127.0.0.1/?u=http://x", "ftp://127.0.0.1/?u=http://x", "http://[::1/", "http://127.0.0.1:99999/"}) {
        SCOPED_TRACE(url);
        SubmitJob bad = Job("/");
        bad.Url = url;
        EXPECT_FALSE(SubmitRequest(bad, profile_, options));
        EXPECT_NE(GetSubmitErrorText(), "");
    }
    EXPECT_EQ(status.texts, std::vector<std::string>{});
    EXPECT_EQ(server_.RequestCount(), 0u);
}

}  // namespace
