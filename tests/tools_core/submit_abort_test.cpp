// The composer transport's ends: the abort flag, the stall time, the bound
// on the whole send, and several sends at once on their own threads.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/transfer_cancel.h"
#include "submit_fixture.h"
#include "support/nginx_server.h"
#include "support/streaming_http_server.h"

using namespace velmora::tools;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {

// Keeps the texts and lets the test wait for one.
class WaitableStatus : public SubmitStatusSink {
public:
    void ShowSubmitStatus(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
        changed_.notify_all();
    }
    bool WaitFor(const std::string& text) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto shown = [&] { return std::find(texts_.begin(), texts_.end(), text) != texts_.end(); };
        return changed_.wait_for(lock, 20s, shown);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
};

using SubmitAbortTest = submittest::SubmitFixture;

// A send on its own thread: its result and error text.
std::future<std::pair<bool, std::string>> SendAsync(const SubmitJob& job, const velmora::platform::Profile& profile,
                                                    const SubmitOptions& options) {
    return std::async(std::launch::async, [job, &profile, options] {
        const bool sent = SubmitRequest(job, profile, options);
        return std::make_pair(sent, GetSubmitErrorText());
    });
}

// A cancel ends a body that never ends, and a response whose server went
// quiet after the head and part of the body, at once. (A cancel seen only at
// libcurl's progress calls, a fifth of a second apart while nothing arrives,
// fails the bound.)
TEST_F(SubmitAbortTest, ACancelEndsTheSendAtOnce) {
    StreamingHttpServer endless;
    ASSERT_NE(endless.Port(), 0);
    server_.AnswerAlways(ScriptedAnswer::RawThenStall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"));
    for (const std::string& url : {endless.Url(), server_.BaseUrl() + "/quiet"}) {
        SCOPED_TRACE(url);
        std::atomic<bool> abort{false};
        WaitableStatus status;
        SubmitOptions options = Bounded();
        options.abort = &abort;
        options.status = &status;
        SubmitJob job;
        job.Url = url;
        auto send = SendAsync(job, profile_, options);
        ASSERT_TRUE(status.WaitFor("Receiving response content..."));
        std::this_thread::sleep_for(50ms);  // the quiet one now waits for more
        const auto start = std::chrono::steady_clock::now();
        velmora::platform::CancelTransfer(abort);
        ASSERT_EQ(send.wait_for(15s), std::future_status::ready);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
        const auto [sent, error] = send.get();
        EXPECT_FALSE(sent);
        EXPECT_EQ(error, "The send was cancelled.");
    }
    EXPECT_TRUE(server_.WaitForStallsLeft(1, 20s));
}

// A body that keeps coming, too slowly for the stall time to end it, ends at
// the profile's bound on the whole send with a text naming it.
TEST_F(SubmitAbortTest, ATricklingBodyEndsAtTheProfilesBound) {
    StreamingHttpServer trickle(200ms);
    ASSERT_NE(trickle.Port(), 0);
    Set(kSubmitMaxSecondsName, 2);
    SubmitJob job;
    job.Url = trickle.Url();
    const auto start = std::chrono::steady_clock::now();
    auto send = SendAsync(job, profile_, Bounded());
    ASSERT_EQ(send.wait_for(30s), std::future_status::ready);
    const auto took = std::chrono::steady_clock::now() - start;
    const auto [sent, error] = send.get();
    EXPECT_FALSE(sent);
    EXPECT_EQ(error, "The send took longer than 2 seconds and was stopped.");
    EXPECT_GE(took, 2s);
    EXPECT_GT(trickle.BodyBytesSent(), 0u);
}

TEST_F(SubmitAbortTest, ARaisedFlagSendsNothing) {
    std::atomic<bool> abort{true};
    SubmitOptions options = Bounded();
    options.abort = &abort;
    EXPECT_FALSE(SubmitRequest(Job("/"), profile_, options));
    EXPECT_EQ(GetSubmitErrorText(), "The send was cancelled.");
    EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(SubmitAbortTest, ASilentServerEndsTheSendAtTheStallTime) {
    SubmitOptions options = Bounded();
    options.stallTimeout = 1s;
    for (const ScriptedAnswer& answer :
         {ScriptedAnswer::Stall(), ScriptedAnswer::RawThenStall("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc")}) {
        server_.AnswerAlways(answer);
        auto send = SendAsync(Job("/"), profile_, options);
        ASSERT_EQ(send.wait_for(20s), std::future_status::ready);
        const auto [sent, error] = send.get();
        EXPECT_FALSE(sent);
        EXPECT_NE(error, "");
    }
}

// Several sends at once, each on its own thread with its own sink and error:
// plain, redirected with cookies, over TLS with HTTP/2, and a failing one.
TEST_F(SubmitAbortTest, Concurrency) {
    NginxServer nginx(env_.Path("nginx"));
    ASSERT_TRUE(nginx.IsRunning()) << nginx.Failure();
    server_.SetScript([](const RecordedRequest& r) {
        return r.target == "/start" ? ScriptedAnswer{302, "Found", {"Set-Cookie: a=1", "Location: /end"}, {}}
                                    : ScriptedAnswer::Ok("end");
    });
    Set("Cookies", 1);
    const std::string tls = "https://127.0.0.1:" + std::to_string(nginx.TlsHttp2Port()) + "/";
    const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedLoopbackPort()) + "/";
    const std::vector<std::string> urls = {server_.BaseUrl() + "/start", tls, refused, server_.BaseUrl() + "/end"};
    constexpr int kRounds = 5;
    std::vector<std::thread> threads;
    std::vector<int> failures(urls.size() * 2, 0);
    for (size_t t = 0; t < failures.size(); ++t)
        threads.emplace_back([&, t] {
            submittest::RecordingStatus status;
            SubmitOptions options = Bounded();
            options.caFile = nginx.CaFile();
            options.status = &status;
            SubmitJob job;
            job.Url = urls[t % urls.size()];
            const bool shouldFail = job.Url == refused;
            for (int round = 0; round < kRounds; ++round) {
                const bool sent = SubmitRequest(job, profile_, options);
                const std::string error = GetSubmitErrorText();
                if (sent == shouldFail || error.empty() != !shouldFail) ++failures[t];
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
    // Both /start threads' redirects arrived with their own cookie.
    size_t withCookie = 0;
    for (const RecordedRequest& r : server_.Requests())
        if (r.target == "/end" && r.Header("Cookie") == "a=1") ++withCookie;
    EXPECT_EQ(withCookie, size_t(2 * kRounds));
}

}  // namespace
