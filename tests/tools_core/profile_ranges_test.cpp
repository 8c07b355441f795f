// The composer's profile numbers at the edges of their ranges and beyond:
// each value is written to every number of Settings\HTTPSubmitter at once and
// read back through the readers that compute with it (the send's bound, the
// protocol mode, the transport's settings and plan, the settings dialog's
// fields); a huge bound on the send is a very long one, never an overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "submit_fixture.h"
#include "tools/core/composer_settings.h"
#include "tools/core/submit_settings.h"

using namespace velmora::tools;
using namespace testsupport;

namespace {

using ComposerProfileRangesTest = submittest::SubmitFixture;

// Where the plan sends a request: "refused", "environment", "direct", or the
// named proxy's host:port.
std::string PlannedRoute(const SubmitPlan& plan) {
    if (!plan.settings) return "refused";
    switch (plan.settings->proxy) {
        case SubmitProxy::Environment: return "environment";
        case SubmitProxy::Direct: return "direct";
        case SubmitProxy::Named: return plan.settings->proxyHostPort;
    }
    return "?";
}

// Past a bound on the send of about 9.2e9 seconds the deadline left the
// steady clock's range.
constexpr int64_t kPastTheClock = 9'300'000'000;

TEST_F(ComposerProfileRangesTest, EachStoredNumberIsHeldToItsRangeWhereItIsRead) {
    profile_.WriteString(kSubmitterSection, "ProxyServer", "proxy.example");
    const struct Case {
        int64_t stored;
        int64_t maxSeconds;
        int protocolMode;
        std::string route;  // ProxyMode and ProxyPort both hold the value
        std::optional<int> shownMode;
    } cases[] = {
        {0, 1, 0, "environment", 0},
        {-1, 1, 0, "refused", std::nullopt},
        {1, 1, 1, "direct", 1},
        {2, 2, 2, "proxy.example:2", 2},
        {3, 3, 0, "proxy.example:3", std::nullopt},
        {65535, 65535, 0, "proxy.example:65535", std::nullopt},
        {65536, 65536, 0, "refused", std::nullopt},
        {kSubmitMaxSecondsLimit, kSubmitMaxSecondsLimit, 0, "refused", std::nullopt},
        {kSubmitMaxSecondsLimit + 1, kSubmitMaxSecondsLimit, 0, "refused", std::nullopt},
        {INT32_MAX, kSubmitMaxSecondsLimit, 0, "refused", std::nullopt},
        {int64_t{INT32_MAX} + 1, kSubmitMaxSecondsLimit, 0, "refused", std::nullopt},
        {(int64_t{1} << 32) + 1, kSubmitMaxSecondsLimit, 0, "refused", std::nullopt},  // mode 1 if cut to int
        {(int64_t{1} << 32) + 2, kSubmitMaxSecondsLimit, 0, "refused", std::nullopt},  // mode 2 if cut to int
        {kPastTheClock, kSubmitMaxSecondsLimit, 0, "refused", std::nullopt},
        {INT64_MIN, 1, 0, "refused", std::nullopt},
        {INT64_MAX, kSubmitMaxSecondsLimit, 0, "refused", std::nullopt},
    };
    SubmitJob job;
    job.Url = "http://example.test/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        for (const char* name : {kSubmitMaxSecondsName, kComposerProtocolModeName, "ProxyMode", "ProxyPort",
                                 "Redirect", "Cookies", "Auth"})
            Set(name, c.stored);

        EXPECT_EQ(SubmitMaxDuration(profile_).count(), c.maxSeconds);
        EXPECT_EQ(ReadComposerProtocolMode(profile_), c.protocolMode);
        const SubmitterSettings settings = ReadSubmitterSettings(profile_);
        EXPECT_EQ(settings, (SubmitterSettings{c.stored, "proxy.example", c.stored, c.stored, c.stored, c.stored}));
        const SubmitPlan plan = SubmitTransferSettingsFor(job, settings);
        EXPECT_EQ(PlannedRoute(plan), c.route);
        if (plan.settings) {
            const bool on = c.stored != 0;
            EXPECT_EQ(plan.settings->followRedirects, on);
            EXPECT_EQ(plan.settings->cookies, on);
            EXPECT_EQ(plan.settings->negotiate, on);
        }
        const SubmitterSettingsForm form = LoadSubmitterSettings(profile_);
        EXPECT_EQ(form.proxyMode, c.shownMode);
        EXPECT_EQ(form.proxyPort, std::to_string(c.stored));
        EXPECT_EQ(form.redirect, c.stored != 0);
    }
}

// A bound meant as "no limit" lets the send reach the server and finish.
TEST_F(ComposerProfileRangesTest, AHugeBoundOnTheSendLetsItReachTheServer) {
    server_.AnswerAlways(ScriptedAnswer::Ok("answered"));
    size_t requests = 0;
    for (const int64_t stored : {kSubmitMaxSecondsLimit + 1, kPastTheClock, INT64_MAX}) {
        SCOPED_TRACE(stored);
        Set(kSubmitMaxSecondsName, stored);
        EXPECT_TRUE(SubmitRequest(Job("/"), profile_, Bounded()));
        EXPECT_EQ(GetSubmitErrorText(), "");
        EXPECT_EQ(server_.RequestCount(), ++requests);
    }
}

}  // namespace
