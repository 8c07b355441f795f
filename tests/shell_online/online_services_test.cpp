// The online services' texts and checks, and feedback, upload and download
// against the loopback server named as web base in a private profile.
#include "shell/core/online_services.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <chrono>

#include "formats/xml_escaping.h"
#include "platform/diag_log.h"
#include "platform/profile.h"
#include "shell/core/app_version.h"
#include "widgets/core/web_base.h"
#include "support/loopback_http_server.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::ui;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {

// Pins the form escaping used by the online services, the feedback body, the checks on typed and
// returned share ids and on which web bases may carry shared logs, then drives feedback, upload
// and download against a loopback HTTP server. The pure functions are checked with case tables.
// The fixture opens the user profile, switches diagnostic logs on, names the server as the web
// base and sets short connect and total timeouts in options_, which every request here is given.
// Each test scripts the server's answer with AnswerAlways and reads the recorded requests to see
// the method, target, headers and body sent.
TEST(UrlEncodeTest, EscapesEveryByteButTheKeptOnes) {
    // Each byte outside letters, digits and !'()*-./:_~ becomes % and two lowercase hex digits; a
    // percent is escaped too, so an already escaped %41 becomes %2541 instead of passing through.
    const struct Case {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"", ""},
        {"AZaz09!'()*-./:_~", "AZaz09!'()*-./:_~"},
        {"100%", "100%25"},
        {"%41", "%2541"},
        {"a+b", "a%2bb"},
        {"a&b=c", "a%26b%3dc"},
        {"two words", "two%20words"},
        {"\xC3\xA9\xFF\x80", "%c3%a9%ff%80"},
        {std::string("\0\n", 2), "%00%0a"},
        {"<\"#?@[]\\>", "%3c%22%23%3f%40%5b%5d%5c%3e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEncode(c.text), c.escaped) << c.text;
        // The decoding of the session file gives the text back (it keeps an
        // escaped NUL as it stands).
        if (c.text.find('\0') == std::string::npos)
            EXPECT_EQ(velmora::formats::UnescapeAttributeText(UrlEncode(c.text)), c.text);
    }
}

TEST(UrlEncodeTest, ATextOfEscapedBytesAloneComesBackThreeTimesAsLong) {
    std::string text;
    // The text cycles through &, %, space and byte 0xE2, none of which is kept, so each becomes
    // three characters: 4000 in, 12000 out.
    for (int i = 0; i < 4000; ++i) text += "&% \xE2"[i % 4];
    EXPECT_EQ(UrlEncode(text).size(), text.size() * 3);
}

TEST(UrlEncodeTest, TheSessionFileWritesTheSameEscaping) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* element = document.NewElement("Http");
    document.InsertEndChild(element);
    std::string everyByte;
    // Every byte value from 1 to 255; NUL is left out of the attribute text.
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    for (const std::string& value : {std::string("plain"), std::string("100% a&b"), everyByte}) {
        // The stored attribute must equal EscapeAttributeText of the value for plain text, mixed
        // text and every byte.
        velmora::formats::SetEscapedAttribute(element, "Url", value);
        EXPECT_EQ(element->Attribute("Url"), velmora::formats::EscapeAttributeText(value));
    }
}

TEST(FeedbackBodyTest, EscapesTheTextsButNotTheVersion) {
    // Fields come in the order email, ver, description; the version is passed through as it
    // stands, and empty texts still give their keys with empty values.
    EXPECT_EQ(FeedbackBody("needs a&b", "me@example.com", "1.2.3.4"),
              "email=me%40example.com&ver=1.2.3.4&description=needs%20a%26b");
    EXPECT_EQ(FeedbackBody("", "", "1.0"), "email=&ver=1.0&description=");
}

TEST(ShareIdTest, TypedIdsAreTrimmedAndChecked) {
    // Blanks, tabs and CR LF are trimmed only at the ends; after trimming, letters, digits and
    // ._~- are accepted up to 99 characters, while 100 characters, any other character and an
    // empty result are refused.
    const struct Case {
        const char* name;
        std::string typed;
        std::optional<std::string> id;
    } cases[] = {
        {"valid", "Ab9._~-z", "Ab9._~-z"},
        {"blanks around", " \t abc123 \r\n", "abc123"},
        {"99 characters", std::string(99, 'x'), std::string(99, 'x')},
        {"100 characters", std::string(100, 'x'), std::nullopt},
        {"ampersand", "abc&ver=1", std::nullopt},
        {"hash", "abc#frag", std::nullopt},
        {"inner blank", "ab c", std::nullopt},
        {"CR LF inside", "ab\r\nHost: x", std::nullopt},
        {"non-ASCII", "caf\xC3\xA9", std::nullopt},
        {"query", "a?b", std::nullopt},
        {"slash", "../x", std::nullopt},
        {"percent", "a%20b", std::nullopt},
        {"empty", "", std::nullopt},
        {"blanks only", "   ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AcceptShareId(c.typed), c.id) << c.name;
}

TEST(ShareIdTest, TheIdIsCutFromTheAnswer) {
    // The answer is cut at its first NUL and at 99 characters, so 150 characters give 99 and a
    // leading NUL gives an empty id.
    EXPECT_EQ(ShareIdFromAnswer("abc123"), "abc123");
    EXPECT_EQ(ShareIdFromAnswer(std::string("abc\0def", 7)), "abc");
    EXPECT_EQ(ShareIdFromAnswer(std::string(150, 'q')), std::string(99, 'q'));
    EXPECT_EQ(ShareIdFromAnswer(std::string("\0abc", 4)), "");
    EXPECT_EQ(ShareIdFromAnswer(""), "");
}

TEST(LogSharingBaseTest, HttpsOrALoopbackHost) {
    // https is accepted for any host with the scheme in any case; http only for 127.x.x.x,
    // localhost in any case with an optional trailing dot, and [::1]. Hosts that merely start with
    // a loopback form, other schemes and an empty base are refused.
    const struct Case {
        const char* base;
        bool accepted;
    } cases[] = {
        {"https://logs.example.com", true},
        {"HTTPS://logs.example.com:8443", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.1.2.3", true},
        {"http://localhost:99", true},
        {"http://LocalHost.", true},
        {"http://[::1]:8080", true},
        {"http://logs.example.com", false},
        {"http://128.0.0.1", false},
        {"http://10.0.0.1", false},
        {"http://[::2]", false},
        {"http://localhost.example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"ftp://127.0.0.1", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AcceptsLogSharingBase(c.base), c.accepted) << c.base;
}

// ---- against the loopback server ----

class OnlineServicesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsListening());
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        // Diagnostic logs are switched on so that the refused-base test can find its message in
        // the log file.
        profile_.WriteInt("Settings", "EnableDiagnosticLogs", 1);
        SetWebBase(server_.BaseUrl());
        // Short timeouts make a server that never answers show up as a failure within seconds
        // rather than hanging the test.
        options_.connectTimeout = 2s;
        options_.totalTimeout = 5s;
    }
    void SetWebBase(const std::string& base) { profile_.WriteString(kWebBaseSection, kWebBaseValue, base); }

    TestEnvironment env_;
    LoopbackHttpServer server_;
    Profile profile_;
    WebRequestOptions options_;
};

TEST_F(OnlineServicesTest, FeedbackPostsTheFormOnItsOwnThread) {
    server_.AnswerAlways(ScriptedAnswer::Ok("thanks"));
    {
        // The request is awaited inside the block, before threads leaves scope, and the recorded
        // request is read only afterwards.
        OnlineServiceThreads threads;
        ASSERT_TRUE(SendFeedback(threads, {"100% of it & more", "a b@example.com", options_}));
        ASSERT_TRUE(server_.WaitForRequests(1));
    }
    const RecordedRequest request = server_.Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, kFeedbackPath);
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "email=a%20b%40example.com&ver=" + GetFileVersionString() +
                                "&description=100%25%20of%20it%20%26%20more");
}

TEST_F(OnlineServicesTest, FeedbackSendsNothingWhileTheServicesAreOff) {
    SetWebBase("http://127.0.0.1/path");  // not a web base: the services are off
    server_.AnswerAlways(ScriptedAnswer::Ok("thanks"));
    // FeedbackThread is called directly on the test thread, so the zero count is checked after it
    // has returned.
    FeedbackThread({"text", "mail", options_});
    EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(OnlineServicesTest, UploadPostsTheTextAndReadsTheId) {
    server_.AnswerAlways(ScriptedAnswer::Ok(std::string(120, 'k') + "tail"));
    // The 124-character answer is cut to its first 99 characters, so the "tail" never reaches the
    // id.
    EXPECT_EQ(UploadSharedLogs("<VelmoraSession/>", options_), std::string(99, 'k'));
    const RecordedRequest request = server_.Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    // The upload target carries the version and an empty id parameter.
    EXPECT_EQ(request.target, std::string(kShareLogsPath) + "?ver=" + GetFileVersionString() + "&id=");
    EXPECT_EQ(request.Header("Content-Type"), "application/xml");
    EXPECT_EQ(request.body, "<VelmoraSession/>");
}

TEST_F(OnlineServicesTest, DownloadFailsOnEveryAnswerThatIsNotAWholeDocument) {
    // Only a successful status gives text, cut at the first NUL; an error status gives nothing
    // even when its body is a valid session document.
    const struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::string text;
    } cases[] = {
        {"a document", ScriptedAnswer::Ok("<VelmoraSession/>"), "<VelmoraSession/>"},
        {"up to the first NUL", ScriptedAnswer::Ok(std::string("<a/>\0rest", 9)), "<a/>"},
        {"empty answer", ScriptedAnswer::Ok(""), ""},
        {"HTTP error", {500, "Server Error", {}, "<VelmoraSession/>"}, ""},
        {"not found", ScriptedAnswer::Status(404, "Not Found"), ""},
    };
    for (const Case& c : cases) {
        server_.AnswerAlways(c.answer);
        EXPECT_EQ(OpenSharedLogs("id-1", options_), c.text) << c.name;
    }
    // The first recorded request belongs to the first case and shows the id in the query.
    const RecordedRequest request = server_.Requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, std::string(kShareLogsPath) + "?ver=" + GetFileVersionString() + "&id=id-1");
}

TEST_F(OnlineServicesTest, ADownloadOverTheLimitIsAFailure) {
    options_.totalTimeout = 120s;  // 64 MiB under the sanitizers on a loaded machine
    // One byte over kMaxSharedLogDownloadBytes gives an empty result; exactly the limit comes back
    // whole.
    server_.AnswerAlways(ScriptedAnswer::Ok(std::string(kMaxSharedLogDownloadBytes + 1, 'x')));
    EXPECT_EQ(OpenSharedLogs("big", options_), "");
    server_.AnswerAlways(ScriptedAnswer::Ok(std::string(kMaxSharedLogDownloadBytes, 'x')));
    EXPECT_EQ(OpenSharedLogs("big", options_).size(), kMaxSharedLogDownloadBytes);
}

TEST_F(OnlineServicesTest, NothingIsSentForABadIdOrARefusedBase) {
    server_.AnswerAlways(ScriptedAnswer::Ok("x"));
    // An id with & is refused before any request is made.
    EXPECT_EQ(OpenSharedLogs("a&b", options_), "");
    // An http base that is not a loopback host (and a reserved name besides).
    SetWebBase("http://127.0.0.1.velmora.invalid:" + std::to_string(server_.Port()));
    EXPECT_EQ(OpenSharedLogs("abc", options_), "");
    EXPECT_EQ(UploadSharedLogs("<VelmoraSession/>", options_), "");
    EXPECT_EQ(server_.RequestCount(), 0u);
    // The refusal is written to the diagnostic log, which SetUp switched on.
    EXPECT_NE(ReadFileText(DiagnosticLogPath()).find("Log sharing needs an https web base"), std::string::npos);
}

}  // namespace
