// The composer transport's redirect, cookie and authentication switches
// against the loopback server.
#include <gtest/gtest.h>

#include <fstream>

#include "submit_fixture.h"
#include "support/scoped_variable.h"

using namespace velmora::tools;
using namespace testsupport;

namespace {

using SubmitRedirectTest = submittest::SubmitFixture;

// The extra header lines come first and the Location line is added last, with the reason text
// "Moved" and the body "moved".
ScriptedAnswer RedirectTo(int status, const std::string& location, std::vector<std::string> more = {}) {
    more.push_back("Location: " + location);
    return {status, "Moved", std::move(more), "moved"};
}

// POST after 301, 302 or 303 becomes GET and loses its body, while 307 and 308 keep both the
// method and the body. PUT survives 302 but becomes GET after 303, and HEAD stays HEAD. 300 and
// 304 are not followed and count as the answer.
TEST_F(SubmitRedirectTest, MethodAndBodyAfterEachRedirectStatus) {
    struct Case {
        int status;
        const char* method;
        const char* followingMethod;  // nothing: the redirect is the answer
        bool keepsBody;
    };
    const Case cases[] = {
        {301, "POST", "GET", false}, {302, "POST", "GET", false}, {303, "POST", "GET", false},
        {307, "POST", "POST", true}, {308, "POST", "POST", true}, {302, "PUT", "PUT", true},
        {303, "PUT", "GET", false},  {303, "HEAD", "HEAD", false}, {300, "POST", nullptr, false},
        {304, "GET", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.method);
        // Each case uses a new server so its request list starts empty.
        LoopbackHttpServer server;
        ASSERT_TRUE(server.IsListening());
        server.SetScript([&](const RecordedRequest& r) {
            return r.target == "/start" ? RedirectTo(c.status, "/end?x=1") : ScriptedAnswer::Ok("end");
        });
        SubmitJob job;
        job.Url = server.BaseUrl() + "/start";
        job.Method = c.method;
        job.Headers = "Content-Type: text/plain\r\nX-Kept: 1";
        // A HEAD request is sent without a body.
        job.Body = c.method == std::string("HEAD") ? "" : "the body";
        EXPECT_TRUE(SubmitRequest(job, profile_, Bounded())) << GetSubmitErrorText();
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), c.followingMethod ? 2u : 1u);
        if (!c.followingMethod) continue;
        const RecordedRequest& second = requests[1];
        EXPECT_EQ(second.method, c.followingMethod);
        EXPECT_EQ(second.target, "/end?x=1");
        EXPECT_EQ(second.body, c.keepsBody ? job.Body : "");
        // The body's own lines go with the body when the method changes.
        EXPECT_EQ(second.Header("Content-Type").has_value(), std::string(c.followingMethod) == c.method);
        EXPECT_EQ(second.Header("X-Kept"), "1");
    }
}

TEST_F(SubmitRedirectTest, HopLimitAndTheSwitchOff) {
    // /hop/<n> redirects to /hop/<n+1> until n reaches the script's count.
    const auto chain = [](int count) {
        return [count](const RecordedRequest& r) {
            // The substring skips the five characters of "/hop/", so "/hop/3" gives 3.
            const int n = std::stoi(r.target.substr(5));
            return n < count ? RedirectTo(302, "/hop/" + std::to_string(n + 1)) : ScriptedAnswer::Ok("done");
        };
    };
    server_.SetScript(chain(kSubmitMaxRedirects));
    // A chain of exactly kSubmitMaxRedirects redirects succeeds, which takes one request for each
    // hop plus the final answer.
    EXPECT_TRUE(SubmitRequest(Job("/hop/0"), profile_, Bounded())) << GetSubmitErrorText();
    EXPECT_EQ(server_.RequestCount(), size_t(kSubmitMaxRedirects + 1));

    LoopbackHttpServer longer;
    longer.SetScript(chain(kSubmitMaxRedirects + 1));
    SubmitJob job;
    job.Url = longer.BaseUrl() + "/hop/0";
    // One more redirect than the limit makes the send fail after the same number of requests,
    // because the last redirect is never followed.
    EXPECT_FALSE(SubmitRequest(job, profile_, Bounded()));
    EXPECT_NE(GetSubmitErrorText(), "");
    EXPECT_EQ(longer.RequestCount(), size_t(kSubmitMaxRedirects + 1));

    // With redirects switched off, the 302 itself is the successful answer, and only one request
    // is made.
    Set("Redirect", 0);
    const size_t before = server_.RequestCount();
    EXPECT_TRUE(SubmitRequest(Job("/hop/0"), profile_, Bounded()));
    EXPECT_EQ(server_.RequestCount(), before + 1);
}

TEST_F(SubmitRedirectTest, RedirectTargetsThatAreRefusedOrCleaned) {
    LoopbackHttpServer other;
    ASSERT_TRUE(other.IsListening());
    other.AnswerAlways(ScriptedAnswer::Ok("other"));
    const std::string otherBase = other.BaseUrl();
    const std::string otherWithUser = "http://user:pw@127.0.0.1:" + std::to_string(other.Port());
    std::string location;
    // The script reads location by reference, so each send below redirects to whatever location
    // holds at that moment.
    server_.SetScript([&](const RecordedRequest& r) {
        return r.target == "/start" ? RedirectTo(307, location) : ScriptedAnswer::Ok("same");
    });
    SubmitJob job = Job("/start", "POST");
    job.Headers = "Authorization: Bearer secret\r\nCookie: c=1\r\nX-Kept: 1";
    job.Body = "b";

    // Within the origin the caller's lines stay.
    location = "/same";
    // The second recorded request is the redirected one, to the same origin, and it keeps both
    // Authorization and Cookie.
    EXPECT_TRUE(SubmitRequest(job, profile_, Bounded())) << GetSubmitErrorText();
    ASSERT_EQ(server_.RequestCount(), 2u);
    EXPECT_EQ(server_.Requests()[1].Header("Authorization"), "Bearer secret");
    EXPECT_EQ(server_.Requests()[1].Header("Cookie"), "c=1");

    // Another origin gets neither credentials nor the user part of the Location.
    for (const std::string& target : {otherBase, otherWithUser}) {
        location = target + "/there";
        EXPECT_TRUE(SubmitRequest(job, profile_, Bounded())) << GetSubmitErrorText();
    }
    // Both redirects reach the other server, and a user part in the Location changes only the port
    // being contacted, not the path. No Authorization or Cookie is sent there, while X-Kept and
    // the 307 body still travel.
    ASSERT_EQ(other.RequestCount(), 2u);
    for (const RecordedRequest& r : other.Requests()) {
        EXPECT_EQ(r.target, "/there");
        EXPECT_FALSE(r.Header("Authorization"));
        EXPECT_FALSE(r.Header("Cookie"));
        EXPECT_EQ(r.Header("X-Kept"), "1");
        EXPECT_EQ(r.body, "b");
    }

    // A redirect to a non-HTTP scheme fails the send with an error text.
    location = "ftp://127.0.0.1/file";
    EXPECT_FALSE(SubmitRequest(job, profile_, Bounded()));
    EXPECT_NE(GetSubmitErrorText(), "");
}

// In each round, request before is /set, before + 1 is the redirect to /get, and before + 2 is a
// separate send. Only the redirect inside a send with Cookies on carries the cookie.
TEST_F(SubmitRedirectTest, CookiesLiveForOneSendOnlyWhenSwitchedOn) {
    server_.SetScript([](const RecordedRequest& r) {
        return r.target == "/set" ? RedirectTo(302, "/get", {"Set-Cookie: s=1; Path=/"}) : ScriptedAnswer::Ok("x");
    });
    struct Case {
        int cookies;
        bool sentAfterRedirect;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.cookies);
        Set("Cookies", c.cookies);
        const size_t before = server_.RequestCount();
        EXPECT_TRUE(SubmitRequest(Job("/set"), profile_, Bounded()));
        EXPECT_TRUE(SubmitRequest(Job("/get"), profile_, Bounded()));  // a new send keeps nothing
        const auto requests = server_.Requests();
        ASSERT_EQ(requests.size(), before + 3);
        EXPECT_FALSE(requests[before].Header("Cookie"));
        EXPECT_EQ(requests[before + 1].Header("Cookie").value_or(""), c.sentAfterRedirect ? "s=1" : "");
        EXPECT_FALSE(requests[before + 2].Header("Cookie"));
    }
}

// A Negotiate challenge with no Kerberos ticket, and a Basic one with no user, must not produce
// credentials. The 401 and 407 answers then count as complete, successful sends, with Auth both
// off and on.
TEST_F(SubmitRedirectTest, ChallengesWithoutATicketSendNoCredentials) {
    // No ticket cache, and Kerberos looks nothing up in the DNS.
    const std::string config = env_.Path("krb5.conf");
    std::ofstream(config) << "[libdefaults]\n default_realm = VELMORA.TEST\n dns_lookup_kdc = false\n"
                             " dns_lookup_realm = false\n rdns = false\n dns_canonicalize_hostname = false\n";
    ScopedVariable krbConfig("KRB5_CONFIG", config);
    ScopedVariable krbCache("KRB5CCNAME", "FILE:" + env_.Path("no-ticket-cache"));

    LoopbackHttpServer proxy;
    ASSERT_TRUE(proxy.IsListening());
    proxy.AnswerAlways({407, "Proxy Authentication Required", {"Proxy-Authenticate: Negotiate"}, "who?"});
    server_.AnswerAlways({401, "Unauthorized", {"WWW-Authenticate: Negotiate", "WWW-Authenticate: Basic realm=\"x\""},
                          "who?"});
    for (const int auth : {0, 1}) {
        SCOPED_TRACE(auth);
        Set("Auth", auth);
        // Mode 1 goes straight to the server, which answers 401. Mode 2 below goes through the
        // proxy, which answers 407.
        Set("ProxyMode", 1);
        EXPECT_TRUE(SubmitRequest(Job("/private"), profile_, Bounded())) << GetSubmitErrorText();
        Set("ProxyMode", 2);
        profile_.WriteString(kSubmitterSection, "ProxyServer", "127.0.0.1");
        Set("ProxyPort", proxy.Port());
        EXPECT_TRUE(SubmitRequest(Job("/private"), profile_, Bounded())) << GetSubmitErrorText();
    }
    // Each of the two rounds makes at least one request to each server.
    ASSERT_GE(server_.RequestCount(), 2u);
    ASSERT_GE(proxy.RequestCount(), 2u);
    for (const auto& requests : {server_.Requests(), proxy.Requests()})
        for (const RecordedRequest& r : requests) {
            EXPECT_FALSE(r.Header("Authorization")) << r.head;
            EXPECT_FALSE(r.Header("Proxy-Authorization")) << r.head;
        }
}

}  // namespace
