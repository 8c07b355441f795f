// The composer transport against a private nginx: TLS, HTTP/2 offered,
// refused and required, h2c with prior knowledge, certificate checks.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <thread>

#include "platform/web_request.h"
#include "submit_fixture.h"
#include "support/nginx_server.h"

using namespace velmora::tools;
using namespace testsupport;

namespace {

class SubmitTlsTest : public submittest::SubmitFixture {
protected:
    void SetUp() override {
        SubmitFixture::SetUp();
        ASSERT_TRUE(nginx_.IsRunning()) << nginx_.Failure();
    }

    SubmitOptions Trusting(submittest::RecordingStatus* status = nullptr) const {
        SubmitOptions options = Bounded();
        options.caFile = nginx_.CaFile();
        options.status = status;
        return options;
    }

    static SubmitJob At(const std::string& scheme, uint16_t port, const std::string& path, int mode,
                        const std::string& headers = {}) {
        SubmitJob job;
        job.Url = scheme + "://127.0.0.1:" + std::to_string(port) + path;
        job.ProtocolMode = mode;
        job.Headers = headers;
        return job;
    }

    // The access log's lines of one listener: "<request line> <status>".
    std::vector<std::string> Logged(uint16_t port) const {
        std::vector<std::string> lines;
        std::istringstream log(nginx_.AccessLog());
        const std::string prefix = std::to_string(port) + " ";
        for (std::string line; std::getline(log, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
        return lines;
    }

    // nginx writes a request's line after it has answered: waits (bounded)
    // until the listener logged at least `count` lines.
    std::vector<std::string> WaitLogged(uint16_t port, size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> lines = Logged(port);
        while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lines = Logged(port);
        }
        return lines;
    }

    // What the listener logged for the sends since it had `before` lines,
    // once a marker request sent now has arrived: nothing can come later.
    std::vector<std::string> LoggedSince(uint16_t port, size_t before, const std::string& scheme) {
        EXPECT_TRUE(SubmitRequest(At(scheme, port, "/marker", scheme == "http" ? 2 : 0), profile_, Trusting()));
        std::vector<std::string> lines = WaitLogged(port, before + 1);
        while (!lines.empty() && lines.back().rfind("GET /marker ", 0) != 0 &&
               lines.size() < before + 100) {  // the marker is last once it is there
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lines = Logged(port);
        }
        EXPECT_FALSE(lines.empty());
        if (lines.empty()) return lines;
        lines.pop_back();
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())),
                                        lines.end());
    }

    NginxServer nginx_{env_.Path("nginx")};
};

TEST_F(SubmitTlsTest, ProtocolModesOverTls) {
    struct Case {
        const char* name;
        std::string scheme;
        uint16_t port;
        int mode;
        const char* carriedBy;  // null: the send fails
        const char* logged;     // the listener's access log line; null: none
    };
    const Case cases[] = {
        {"h2 offered and taken", "https", nginx_.TlsHttp2Port(), 0, "HTTP/2", "GET / HTTP/2.0 200"},
        {"HTTP/1.1 only", "https", nginx_.TlsHttp2Port(), 1, "HTTP/1.1", "GET / HTTP/1.1 200"},
        {"h2 required and taken", "https", nginx_.TlsHttp2Port(), 2, "HTTP/2", "GET / HTTP/2.0 200"},
        {"upper-case scheme", "HTTPS", nginx_.TlsHttp2Port(), 0, "HTTP/2", "GET / HTTP/2.0 200"},
        {"h2 offered, not taken", "https", nginx_.TlsHttp11Port(), 0, "HTTP/1.1", "GET / HTTP/1.1 200"},
        {"h2 required, not taken", "https", nginx_.TlsHttp11Port(), 2, nullptr, nullptr},
        {"h2c by prior knowledge", "http", nginx_.H2cPort(), 2, "HTTP/2", "GET / HTTP/2.0 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Logged(c.port).size();
        submittest::RecordingStatus status;
        const bool sent = SubmitRequest(At(c.scheme, c.port, "/", c.mode), profile_, Trusting(&status));
        const std::string error = GetSubmitErrorText();
        EXPECT_EQ(sent, c.carriedBy != nullptr) << error;
        if (c.carriedBy) {
            ASSERT_FALSE(status.texts.empty());
            EXPECT_EQ(status.texts.back(), std::string("Finished receiving response. Sent via ") + c.carriedBy + ".");
        } else {
            EXPECT_NE(error, "");
            // Refused before the request left: no header text was shown either.
            EXPECT_EQ(status.texts, std::vector<std::string>{"Connecting 127.0.0.1 ..."});
        }
        const std::string markerScheme = c.port == nginx_.H2cPort() ? "http" : "https";
        const auto lines = LoggedSince(c.port, before, markerScheme);
        EXPECT_EQ(lines, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }
}

TEST_F(SubmitTlsTest, PriorKnowledgeNeverFallsBackToHttp11) {
    server_.AnswerAlways(ScriptedAnswer::Ok("HTTP/1.1 only"));
    EXPECT_FALSE(SubmitRequest(At("http", server_.Port(), "/", 2), profile_, Bounded()));
    EXPECT_NE(GetSubmitErrorText(), "");
    const auto requests = server_.Requests();
    ASSERT_FALSE(requests.empty());
    for (const RecordedRequest& r : requests) {
        EXPECT_EQ(r.method, "PRI");  // the HTTP/2 preface, read as a request line
        EXPECT_EQ(r.target, "*");
    }
}

TEST_F(SubmitTlsTest, ConnectionFieldsAreNotSentOverHttp2) {
    const std::string fields = "Connection: close\r\nKeep-Alive: timeout=5\r\nUpgrade: websocket\r\nX-Kept: 1";
    struct Case {
        std::string scheme;
        uint16_t port;
        int mode;
        std::string logged;
    };
    const std::string tls = std::to_string(nginx_.TlsHttp2Port()) + " ";
    const std::string h2c = std::to_string(nginx_.H2cPort()) + " ";
    const Case cases[] = {
        {"https", nginx_.TlsHttp2Port(), 0, tls + "HTTP/2.0 connection=- keep-alive=- upgrade=- x-kept=1"},
        {"https", nginx_.TlsHttp2Port(), 2, tls + "HTTP/2.0 connection=- keep-alive=- upgrade=- x-kept=1"},
        {"http", nginx_.H2cPort(), 2, h2c + "HTTP/2.0 connection=- keep-alive=- upgrade=- x-kept=1"},
        // HTTP/1.1 carries them as written.
        {"https", nginx_.TlsHttp2Port(), 1,
         tls + "HTTP/1.1 connection=close keep-alive=timeout=5 upgrade=websocket x-kept=1"},
    };
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_TRUE(SubmitRequest(At(c.scheme, c.port, "/fields", c.mode, fields), profile_, Trusting()))
            << GetSubmitErrorText();
        expected += c.logged + "\n";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (nginx_.FieldsLog().size() < expected.size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(nginx_.FieldsLog(), expected);
    }
}

TEST_F(SubmitTlsTest, CertificatesAreAlwaysChecked) {
    const uint16_t port = nginx_.TlsHttp2Port();
    EXPECT_FALSE(SubmitRequest(At("https", port, "/", 0), profile_, Bounded()));
    const std::string error = GetSubmitErrorText();
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;

    velmora::platform::WebResponse response;
    velmora::platform::WebRequestOptions options;
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/";
    EXPECT_FALSE(velmora::platform::WebRequest("GET", url, std::nullopt, {}, &response, options));
    EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
    EXPECT_EQ(LoggedSince(port, 0, "https"), std::vector<std::string>{});

    options.caFile = nginx_.CaFile();
    EXPECT_TRUE(velmora::platform::WebRequest("GET", url, std::nullopt, {}, &response, options)) << response.error;
    EXPECT_EQ(response.body, "tls-h2\n");
    // localhost is in the certificate too.
    EXPECT_TRUE(SubmitRequest(At("https", port, "/", 0), profile_, Trusting()));
    SubmitJob byName = At("https", port, "/", 0);
    byName.Url = "https://localhost:" + std::to_string(port) + "/";
    EXPECT_TRUE(SubmitRequest(byName, profile_, Trusting())) << GetSubmitErrorText();
}

TEST_F(SubmitTlsTest, RedirectFromHttpsToHttpIsRefused) {
    EXPECT_FALSE(SubmitRequest(At("https", nginx_.TlsHttp2Port(), "/to-http", 0), profile_, Trusting()));
    EXPECT_NE(GetSubmitErrorText(), "");
    EXPECT_EQ(LoggedSince(nginx_.TlsHttp2Port(), 0, "https"), std::vector<std::string>{"GET /to-http HTTP/2.0 302"});
    // The http:// target was never asked.
    EXPECT_EQ(LoggedSince(nginx_.H2cPort(), 0, "http"), std::vector<std::string>{});
}

}  // namespace

namespace {

TEST(NginxServerTest, LeavesNoProcess) {
    TestEnvironment env;
    pid_t pid = -1;
    {
        NginxServer nginx(env.Path("nginx"));
        ASSERT_TRUE(nginx.IsRunning()) << nginx.Failure();
        pid = nginx.Pid();
        EXPECT_EQ(::kill(pid, 0), 0);
    }
    EXPECT_EQ(::kill(pid, 0), -1);  // reaped, not a zombie
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
