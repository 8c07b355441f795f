#pragma once
// What the composer transport's tests share: a private profile, no proxy in
// the environment, a loopback server, bounded time limits and a status sink
// that keeps every text.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "support/loopback_http_server.h"
#include "support/test_env.h"
#include "tools/core/submit_request.h"

namespace submittest {

struct RecordingStatus : velmora::tools::SubmitStatusSink {
    void ShowSubmitStatus(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class SubmitFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsListening());
        ASSERT_TRUE(profile_.Open(env_.Path("profile")));
    }

    // Limits that end a send gone wrong well before the test's time-out, yet
    // leave room for a TLS handshake on a loaded machine under a sanitizer.
    static velmora::tools::SubmitOptions Bounded() {
        velmora::tools::SubmitOptions options;
        options.connectTimeout = std::chrono::seconds(20);
        options.stallTimeout = std::chrono::seconds(10);
        return options;
    }

    velmora::tools::SubmitJob Job(const std::string& path, const std::string& method = "GET") const {
        velmora::tools::SubmitJob job;
        job.Url = server_.BaseUrl() + path;
        job.Method = method;
        return job;
    }

    void Set(const char* name, int64_t value) {
        profile_.WriteInt(velmora::tools::kSubmitterSection, name, value);
    }

    testsupport::TestEnvironment env_;  // a private profile, no proxy in the environment
    velmora::platform::Profile profile_;
    testsupport::LoopbackHttpServer server_;
};

}  // namespace submittest
