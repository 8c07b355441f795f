#pragma once
// A private nginx for tests of TLS, HTTP/2 and h2c: one foreground process
// (no daemon, no master) in a folder of the test, listening on ephemeral
// ports of 127.0.0.1, answering every request by `return`. Its CA and leaf
// certificate (127.0.0.1, localhost) are made with openssl when it starts.
// The system's nginx service plays no part. nginx is killed when the thread
// that made the server ends, so a test that crashes leaves no server behind:
// make it on the thread that uses it to the end.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace testsupport {

class NginxServer {
public:
    // Makes the certificates and the configuration in `folder` (created) and
    // starts nginx; IsRunning tells whether every listener accepts.
    explicit NginxServer(const std::string& folder);
    // Stops nginx and reaps it; no process is left.
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool IsRunning() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Why it is not running (the step that failed, nginx's error log).
    const std::string& Failure() const { return failure_; }

    // "listen ... ssl http2": TLS offering h2 and HTTP/1.1 by ALPN.
    uint16_t TlsHttp2Port() const { return tlsHttp2Port_; }
    // "listen ... ssl": TLS with HTTP/1.1 only.
    uint16_t TlsHttp11Port() const { return tlsHttp11Port_; }
    // "listen ... http2": h2c with prior knowledge only.
    uint16_t H2cPort() const { return h2cPort_; }

    // The CA certificate that signed the leaf.
    std::string CaFile() const { return folder_ + "/ca.pem"; }
    // One line per request: "<port> <request line> <status>".
    std::string AccessLog() const;

    // The requests to "/fields", each as "<port> <protocol> connection=<value>
    // keep-alive=<value> upgrade=<value> x-kept=<value>" ("-" for none); they
    // are not in AccessLog.
    std::string FieldsLog() const;

    // Every listener answers "/" with 200 and the listener's name, "/fields"
    // with 200, "/to-http" with a 302 to an http:// URL, and everything else
    // with 404.

private:
    bool Start();

    std::string folder_;
    std::string failure_;
    pid_t pid_ = -1;
    uint16_t tlsHttp2Port_ = 0;
    uint16_t tlsHttp11Port_ = 0;
    uint16_t h2cPort_ = 0;
};

}  // namespace testsupport
