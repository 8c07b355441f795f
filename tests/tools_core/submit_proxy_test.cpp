// The composer transport's proxy modes, with a second loopback server as the
// proxy and the proxy variables set by the test.
#include <gtest/gtest.h>

#include <optional>

#include "submit_fixture.h"
#include "support/scoped_variable.h"

using namespace velmora::tools;
using namespace testsupport;

namespace {

using SubmitProxyTest = submittest::SubmitFixture;

// ProxyMode 0 follows http_proxy and no_proxy from the environment, and mode 1 ignores the
// environment and connects directly. Mode 2 always uses the profile's ProxyServer and ProxyPort,
// even when no_proxy names the target host.
TEST_F(SubmitProxyTest, EachModeChoosesTheRoute) {
    LoopbackHttpServer proxy;
    ASSERT_TRUE(proxy.IsListening());
    proxy.AnswerAlways(ScriptedAnswer::Ok("from the proxy"));
    server_.AnswerAlways(ScriptedAnswer::Ok("direct"));
    profile_.WriteString(kSubmitterSection, "ProxyServer", "127.0.0.1");
    Set("ProxyPort", proxy.Port());
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.Port());

    struct Case {
        const char* name;
        int mode;
        const char* environmentProxy;  // http_proxy; null: unset
        const char* noProxy;           // no_proxy; null: unset
        bool viaProxy;
    };
    const Case cases[] = {
        {"0 uses the environment's proxy", 0, "set", nullptr, true},
        {"0 honours no_proxy", 0, "set", "127.0.0.1", false},
        {"0 without a proxy", 0, nullptr, nullptr, false},
        {"1 ignores the environment", 1, "set", nullptr, false},
        {"2 names the proxy despite no_proxy", 2, nullptr, "127.0.0.1", true},
        {"2 rather than the environment's", 2, "http://127.0.0.1:1", "localhost", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("ProxyMode", c.mode);
        std::optional<std::string> named;
        // The text "set" stands for the loopback proxy's URL, and any other text is used as it is.
        // In the last case that text points at port 1, which must not be used because mode 2 takes
        // the profile's proxy instead.
        if (c.environmentProxy) named = std::string(c.environmentProxy) == "set" ? proxyUrl : c.environmentProxy;
        ScopedVariable httpProxy("http_proxy", named ? named->c_str() : nullptr);
        ScopedVariable noProxy("no_proxy", c.noProxy);
        // The counts are taken before each send, so each case checks only the request it made
        // itself.
        const size_t proxied = proxy.RequestCount(), direct = server_.RequestCount();
        EXPECT_TRUE(SubmitRequest(Job("/p?q"), profile_, Bounded())) << GetSubmitErrorText();
        EXPECT_EQ(proxy.RequestCount(), proxied + (c.viaProxy ? 1 : 0));
        EXPECT_EQ(server_.RequestCount(), direct + (c.viaProxy ? 0 : 1));
        if (c.viaProxy) {
            // A request sent through the proxy names the whole target URL, scheme and host
            // included, as its request target.
            EXPECT_EQ(proxy.Requests().back().target, server_.BaseUrl() + "/p?q");
        }
    }
}

// A proxy text holding a user part, a scheme, a path or a trailing space is refused, and so is an
// empty text. Each send fails with an error text before any status text is shown and before any
// connection is made.
TEST_F(SubmitProxyTest, ProxyTextBeyondAHostFailsBeforeAnyConnection) {
    LoopbackHttpServer proxy;
    ASSERT_TRUE(proxy.IsListening());
    Set("ProxyMode", 2);
    Set("ProxyPort", proxy.Port());
    for (const std::string text : {"user:pw@127.0.0.1", "http://127.0.0.1", "127.0.0.1/x", "127.0.0.1 ", ""}) {
        SCOPED_TRACE(text);
        profile_.WriteString(kSubmitterSection, "ProxyServer", text);
        submittest::RecordingStatus status;
        SubmitOptions options = Bounded();
        options.status = &status;
        EXPECT_FALSE(SubmitRequest(Job("/"), profile_, options));
        EXPECT_NE(GetSubmitErrorText(), "");
        EXPECT_EQ(status.texts, std::vector<std::string>{});
        // The profile keeps what was typed.
        EXPECT_EQ(profile_.GetString(kSubmitterSection, "ProxyServer"), text);
    }
    // Neither the proxy nor the target was ever contacted.
    EXPECT_EQ(proxy.RequestCount(), 0u);
    EXPECT_EQ(server_.RequestCount(), 0u);
}

}  // namespace
