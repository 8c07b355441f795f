// The composer's profile values and a job mapped to a transfer's settings,
// without any network.
#include "tools/core/submit_settings.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "support/test_env.h"

using namespace velmora::tools;
using velmora::platform::Profile;

namespace {

const std::vector<std::string> kSuppressed = {"Accept:", "Content-Type:", "Expect:"};

SubmitJob Job(std::string url, int mode = 0) {
    SubmitJob job;
    job.Url = std::move(url);
    job.ProtocolMode = mode;
    return job;
}

TEST(SubmitSettingsTest, ProfileValuesAndTheirDefaults) {
    testsupport::TestEnvironment env;
    Profile profile;
    ASSERT_TRUE(profile.Open(env.Path("profile")));
    EXPECT_EQ(ReadSubmitterSettings(profile), SubmitterSettings{});
    const SubmitterSettings defaults;
    EXPECT_EQ(defaults.proxyMode, 0);
    EXPECT_EQ(defaults.proxyPort, 80);
    EXPECT_EQ(defaults.redirect, 1);
    EXPECT_EQ(defaults.cookies, 0);
    EXPECT_EQ(defaults.auth, 0);

    profile.WriteInt(kSubmitterSection, "ProxyMode", 2);
    profile.WriteString(kSubmitterSection, "ProxyServer", "proxy.example");
    profile.WriteInt(kSubmitterSection, "ProxyPort", 3128);
    profile.WriteInt(kSubmitterSection, "Redirect", 0);
    profile.WriteInt(kSubmitterSection, "Cookies", 1);
    profile.WriteInt(kSubmitterSection, "Auth", 1);
    EXPECT_EQ(ReadSubmitterSettings(profile), (SubmitterSettings{2, "proxy.example", 3128, 0, 1, 1}));
    EXPECT_EQ(GetProxyServerPort(ReadSubmitterSettings(profile)), "proxy.example:3128");
    // A value of another type reads as its default.
    profile.WriteString(kSubmitterSection, "Redirect", "0");
    EXPECT_EQ(ReadSubmitterSettings(profile).redirect, 1);
}

TEST(SubmitSettingsTest, JobAndSettingsToTransfer) {
    struct Case {
        const char* name;
        SubmitJob job;
        SubmitterSettings settings;
        // Expected: empty url means refused.
        std::string url;
        std::string host;
        uint16_t port;
        bool secure;
        SubmitProxy proxy;
        std::string proxyHostPort;
        bool redirects, cookies, negotiate;
        SubmitHttpVersion version;
    };
    const SubmitterSettings defaults;
    const SubmitterSettings direct{1, "ignored@x", 0, 1, 0, 0};
    const SubmitterSettings named{2, "proxy.local", 8080, 0, 1, 1};
    const SubmitterSettings named6{2, "[::1]", 3128, 1, 0, 0};
    const auto O = SubmitHttpVersion::OfferHttp2;
    const auto E = SubmitProxy::Environment;
    const Case cases[] = {
        {"defaults, no scheme", Job("example.com/a?b=1"), defaults, "http://example.com:80/a?b=1", "example.com", 80,
         false, E, "", true, false, false, O},
        {"http only in the query", Job("example.com/?u=http://x"), defaults, "", "", 0, false, E, "", true, false,
         false, O},
        {"upper-case scheme", Job("HTTPS://Example.com:8443/p"), defaults, "https://Example.com:8443/p",
         "Example.com", 8443, true, E, "", true, false, false, O},
        {"https elsewhere is not secure", Job("http://a.test:8080/?next=https://b"), defaults,
         "http://a.test:8080/?next=https://b", "a.test", 8080, false, E, "", true, false, false, O},
        {"port 443 on http", Job("http://a.test:443/x"), defaults, "https://a.test:443/x", "a.test", 443, true, E, "",
         true, false, false, O},
        {"user information dropped", Job("http://user:secret@a.test/x#frag"), defaults, "http://a.test:80/x#frag",
         "a.test", 80, false, E, "", true, false, false, O},
        {"empty path", Job("https://a.test?q"), defaults, "https://a.test:443/?q", "a.test", 443, true, E, "", true,
         false, false, O},
        {"IPv6 literal", Job("http://[::1]:8000"), defaults, "http://[::1]:8000/", "[::1]", 8000, false, E, "", true,
         false, false, O},
        {"another scheme", Job("ftp://a.test/?x=http://b"), defaults, "", "", 0, false, E, "", true, false, false, O},
        {"direct", Job("a.test", 1), direct, "http://a.test:80/", "a.test", 80, false, SubmitProxy::Direct, "", true,
         false, false, SubmitHttpVersion::Http11Only},
        {"named proxy, every switch", Job("https://a.test/", 2), named, "https://a.test:443/", "a.test", 443, true,
         SubmitProxy::Named, "proxy.local:8080", false, true, true, SubmitHttpVersion::RequireHttp2},
        {"h2c", Job("http://a.test/", 2), named6, "http://a.test:80/", "a.test", 80, false, SubmitProxy::Named,
         "[::1]:3128", true, false, false, SubmitHttpVersion::Http2PriorKnowledge},
        {"other mode offers HTTP/2", Job("https://a.test/", 7), defaults, "https://a.test:443/", "a.test", 443, true,
         E, "", true, false, false, O},
        {"proxy with user information", Job("a.test"), {2, "user:pw@proxy", 80, 1, 0, 0}, "", "", 0, false, E, "",
         true, false, false, O},
        {"proxy with a scheme", Job("a.test"), {2, "http://proxy", 80, 1, 0, 0}, "", "", 0, false, E, "", true, false,
         false, O},
        {"proxy with a blank", Job("a.test"), {2, "proxy host", 80, 1, 0, 0}, "", "", 0, false, E, "", true, false,
         false, O},
        {"empty proxy", Job("a.test"), {3, "", 80, 1, 0, 0}, "", "", 0, false, E, "", true, false, false, O},
        {"proxy port out of range", Job("a.test"), {2, "proxy", 70000, 1, 0, 0}, "", "", 0, false, E, "", true, false,
         false, O},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SubmitPlan plan = SubmitTransferSettingsFor(c.job, c.settings);
        if (c.url.empty()) {
            EXPECT_FALSE(plan.settings);
            EXPECT_FALSE(plan.refusal.empty());
            continue;
        }
        ASSERT_TRUE(plan.settings);
        const SubmitTransferSettings& s = *plan.settings;
        EXPECT_EQ(s.url, c.url);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.secure, c.secure);
        EXPECT_EQ(s.method, "GET");
        EXPECT_EQ(s.headerLines, kSuppressed);
        EXPECT_EQ(s.proxy, c.proxy);
        EXPECT_EQ(s.proxyHostPort, c.proxyHostPort);
        EXPECT_EQ(s.followRedirects, c.redirects);
        EXPECT_EQ(s.cookies, c.cookies);
        EXPECT_EQ(s.negotiate, c.negotiate);
        EXPECT_EQ(s.httpVersion, c.version);
    }
}

TEST(SubmitSettingsTest, UrlPartsLongerThanTheirBuffersAreRefused) {
    const std::string fits(kSubmitUrlPartBuffer - 2, 'p');  // with its '/', one byte short of the NUL's place
    EXPECT_TRUE(SubmitTargetFor("http://a.test/" + fits));
    EXPECT_FALSE(SubmitTargetFor("http://a.test/" + fits + "p"));
    EXPECT_FALSE(SubmitTargetFor("http://" + std::string(kSubmitUrlPartBuffer, 'h') + "/"));
}

TEST(SubmitSettingsTest, MethodAndHeaderLines) {
    SubmitJob job = Job("a.test");
    job.Method = "PATCH";
    job.Headers = "X-One: 1\r\n\r\nno colon here\r\nX-Empty:\r\nX-Blank:  \r\naccept: text/plain\r\nX-Two: a:b";
    const SubmitPlan plan = SubmitTransferSettingsFor(job, {});
    ASSERT_TRUE(plan.settings);
    EXPECT_EQ(plan.settings->method, "PATCH");
    EXPECT_EQ(plan.settings->headerLines, (std::vector<std::string>{"X-One: 1", "X-Empty;", "X-Blank;",
                                                                    "accept: text/plain", "X-Two: a:b",
                                                                    "Content-Type:", "Expect:"}));
    // An empty value for a suppressed name is sent empty, not suppressed.
    EXPECT_EQ(SubmitHeaderLines("Expect:\r\nContent-Type: a/b"),
              (std::vector<std::string>{"Expect;", "Content-Type: a/b", "Accept:"}));

    for (const char* method : {"GE T", "GET\r\nX: y", "G\tT"}) {
        SCOPED_TRACE(method);
        job.Method = method;
        const SubmitPlan refused = SubmitTransferSettingsFor(job, {});
        EXPECT_FALSE(refused.settings);
        EXPECT_FALSE(refused.refusal.empty());
    }
}

}  // namespace
