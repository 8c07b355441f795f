// The composer's worker: status texts and the done notice reach the owner's
// thread in order through queued calls; Cancel and a new Start end a running
// send, one whose server went quiet at once; a worker destroyed during a stalled send returns promptly, closes the
// connection and lets nothing that was queued reach its owner.
#include "tools/core/submitter_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "support/loopback_http_server.h"
#include "support/streaming_http_server.h"

using namespace velmora::tools;
using namespace std::chrono_literals;

namespace {

// The owner's thread: calls queued by the worker, run when the test says.
class OwnerQueue {
public:
    SubmitterWorker::QueueCall Queue() {
        return [this](std::function<void()> call) {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        };
    }
    // Runs what is queued now; the number of calls run.
    size_t RunQueued() {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(calls_);
        }
        for (auto& call : calls) call();
        return calls.size();
    }
    // Runs queued calls until `done` holds or the time is up.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds timeout = 60s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (RunQueued() == 0) std::this_thread::sleep_for(1ms);
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

struct Seen {
    std::vector<std::string> statuses;
    std::optional<bool> success;
    std::string errorText;
};

SubmitterWorker::Events Record(Seen& seen) {
    return {[&seen](const std::string& text) { seen.statuses.push_back(text); },
            [&seen](bool success, const std::string& errorText) {
                seen.success = success;
                seen.errorText = errorText;
            }};
}

SubmitJob Get(const std::string& url) {
    SubmitJob job;
    job.Url = url;
    job.Method = "GET";
    return job;
}

TEST(SubmitterWorkerConcurrency, StatusTextsThenTheDoneNoticeArriveInOrderOnTheOwnersThread) {
    testsupport::LoopbackHttpServer server;
    server.AnswerAlways(testsupport::ScriptedAnswer::Ok("hello"));
    velmora::platform::Profile profile;
    OwnerQueue owner;
    SubmitterWorker worker(owner.Queue());
    const struct Case {
        std::string url;
        bool success;
        bool errorText;
        const char* lastStatus;
    } cases[] = {
        {server.BaseUrl() + "/a", true, false, "Finished receiving response. Sent via HTTP/1.1."},
        {"http://127.0.0.1:" + std::to_string(testsupport::RefusedLoopbackPort()) + "/", false, true,
         "Connecting 127.0.0.1 ..."},
    };
    for (const Case& c : cases) {
        Seen seen;
        worker.Start(Get(c.url), profile, {}, Record(seen));
        ASSERT_TRUE(owner.RunUntil([&] { return seen.success.has_value(); })) << c.url;
        EXPECT_EQ(*seen.success, c.success) << c.url;
        EXPECT_EQ(!seen.errorText.empty(), c.errorText) << c.url << ": " << seen.errorText;
        ASSERT_FALSE(seen.statuses.empty()) << c.url;
        EXPECT_EQ(seen.statuses.front(), "Connecting 127.0.0.1 ...") << c.url;
        EXPECT_EQ(seen.statuses.back(), c.lastStatus) << c.url;
    }
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST(SubmitterWorkerConcurrency, DestroyedDuringAStalledSendReturnsPromptlyAndReachesNoOwner) {
    testsupport::LoopbackHttpServer server;
    server.AnswerAlways(testsupport::ScriptedAnswer::Stall());
    velmora::platform::Profile profile;
    OwnerQueue owner;
    auto seen = std::make_unique<Seen>();
    auto worker = std::make_unique<SubmitterWorker>(owner.Queue());
    SubmitOptions options;
    options.stallTimeout = 120s;  // only the abort ends it in time
    worker->Start(Get(server.BaseUrl() + "/stall"), profile, options, Record(*seen));
    ASSERT_TRUE(server.WaitForRequests(1, 60s));
    ASSERT_TRUE(owner.RunUntil([&] { return !seen->statuses.empty(); }));

    const auto start = std::chrono::steady_clock::now();
    worker.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(server.WaitForStallsLeft(1, 30s));
    // The owner is gone too; whatever the worker queued must not touch it.
    seen.reset();
    owner.RunQueued();
}

// Cancel ends a body that never ends; the done notice says so and the thread
// is gone by then. A Start while a send runs aborts it, and only the new
// send's notices arrive.
TEST(SubmitterWorkerConcurrency, CancelAndANewStartEndARunningSend) {
    testsupport::StreamingHttpServer endless;
    ASSERT_NE(endless.Port(), 0);
    velmora::platform::Profile profile;
    OwnerQueue owner;
    SubmitterWorker worker(owner.Queue());
    SubmitOptions options;
    options.stallTimeout = 120s;  // only the abort ends it in time
    const auto receiving = [](const Seen& seen) {
        return !seen.statuses.empty() && seen.statuses.back() == "Receiving response content...";
    };

    Seen cancelled;
    worker.Start(Get(endless.Url()), profile, options, Record(cancelled));
    ASSERT_TRUE(owner.RunUntil([&] { return receiving(cancelled); }));
    EXPECT_TRUE(worker.IsRunning());
    const auto start = std::chrono::steady_clock::now();
    worker.Cancel();
    ASSERT_TRUE(owner.RunUntil([&] { return cancelled.success.has_value(); }, 20s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(*cancelled.success);
    EXPECT_EQ(cancelled.errorText, "The send was cancelled.");
    EXPECT_FALSE(worker.IsRunning());

    Seen replaced;
    worker.Start(Get(endless.Url()), profile, options, Record(replaced));
    ASSERT_TRUE(owner.RunUntil([&] { return receiving(replaced); }));
    testsupport::LoopbackHttpServer server;
    server.AnswerAlways(testsupport::ScriptedAnswer::Ok("hello"));
    Seen next;
    worker.Start(Get(server.BaseUrl() + "/"), profile, options, Record(next));
    ASSERT_TRUE(owner.RunUntil([&] { return next.success.has_value(); }));
    EXPECT_TRUE(*next.success);
    EXPECT_FALSE(replaced.success.has_value());
    EXPECT_TRUE(owner.RunUntil([&] { return endless.ClientsLeft() == 2u; }, 20s)) << endless.ClientsLeft();
}

// A send whose server went quiet after the head and part of the body ends at
// once on Cancel, and a new Start, which waits for the running send on the
// owner's thread, returns at once. (A cancel seen only at libcurl's progress
// calls, a fifth of a second apart while nothing arrives, fails the bound.)
TEST(SubmitterWorkerConcurrency, CancelAndANewStartEndAQuietSendAtOnce) {
    testsupport::LoopbackHttpServer server;
    server.SetScript([](const testsupport::RecordedRequest& r) {
        return r.target == "/next" ? testsupport::ScriptedAnswer::Ok("hello")
                                   : testsupport::ScriptedAnswer::RawThenStall(
                                         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
    });
    velmora::platform::Profile profile;
    OwnerQueue owner;
    SubmitterWorker worker(owner.Queue());
    SubmitOptions options;
    options.stallTimeout = 120s;  // only the abort ends it in time
    constexpr auto kAtOnce = 100ms;
    const auto receiving = [](const Seen& seen) {
        return !seen.statuses.empty() && seen.statuses.back() == "Receiving response content...";
    };

    Seen cancelled;
    worker.Start(Get(server.BaseUrl() + "/cancel"), profile, options, Record(cancelled));
    ASSERT_TRUE(owner.RunUntil([&] { return receiving(cancelled); }));
    auto start = std::chrono::steady_clock::now();
    worker.Cancel();
    ASSERT_TRUE(owner.RunUntil([&] { return cancelled.success.has_value(); }, 20s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kAtOnce);
    EXPECT_EQ(cancelled.errorText, "The send was cancelled.");
    EXPECT_TRUE(server.WaitForStallsLeft(1, 20s));

    Seen replaced;
    worker.Start(Get(server.BaseUrl() + "/replaced"), profile, options, Record(replaced));
    ASSERT_TRUE(owner.RunUntil([&] { return receiving(replaced); }));
    Seen next;
    start = std::chrono::steady_clock::now();
    worker.Start(Get(server.BaseUrl() + "/next"), profile, options, Record(next));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kAtOnce);
    ASSERT_TRUE(owner.RunUntil([&] { return next.success.has_value(); }));
    EXPECT_TRUE(*next.success);
    EXPECT_FALSE(replaced.success.has_value());
    EXPECT_TRUE(server.WaitForStallsLeft(2, 20s));
}

}  // namespace
