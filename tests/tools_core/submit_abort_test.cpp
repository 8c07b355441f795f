// The composer transport's ends: the abort flag, the stall time, and several
// sends at once on their own threads.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "submit_fixture.h"
#include "support/nginx_server.h"

using namespace velmora::tools;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {

// Answers every connection with a head and then a body that never ends,
// until the client leaves or the server stops.
class EndlessBodyServer {
public:
    EndlessBodyServer() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listenFd_, 4) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~EndlessBodyServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listenFd_ >= 0) ::close(listenFd_);
    }
    uint16_t Port() const { return port_; }

private:
    bool Wait(int fd, short events) {
        pollfd p{fd, events, 0};
        while (!stop_)
            if (::poll(&p, 1, 50) > 0) return true;
        return false;
    }
    void Serve() {
        while (Wait(listenFd_, POLLIN)) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            char request[4096];
            if (Wait(fd, POLLIN) && ::recv(fd, request, sizeof request, 0) > 0) {
                const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
                bool open = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
                const std::string chunk(16384, 'x');
                while (open && Wait(fd, POLLOUT)) open = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
            }
            ::close(fd);
        }
    }

    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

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

TEST_F(SubmitAbortTest, AnEndlessBodyEndsSoonAfterTheFlag) {
    EndlessBodyServer endless;
    ASSERT_NE(endless.Port(), 0);
    std::atomic<bool> abort{false};
    WaitableStatus status;
    SubmitOptions options = Bounded();
    options.abort = &abort;
    options.status = &status;
    SubmitJob job;
    job.Url = "http://127.0.0.1:" + std::to_string(endless.Port()) + "/";
    auto send = SendAsync(job, profile_, options);
    ASSERT_TRUE(status.WaitFor("Receiving response content..."));
    abort = true;
    // libcurl looks at the flag about once a second; a generous bound for a loaded machine.
    ASSERT_EQ(send.wait_for(15s), std::future_status::ready);
    const auto [sent, error] = send.get();
    EXPECT_FALSE(sent);
    EXPECT_EQ(error, "The send was cancelled.");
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
