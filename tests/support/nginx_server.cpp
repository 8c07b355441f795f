/*
 * Runs a real nginx as a child process for tests. The constructor creates a throwaway CA and a
 * localhost leaf certificate with openssl in the given folder. Start then writes an nginx.conf
 * with three loopback servers (TLS with HTTP/2, TLS with HTTP/1.1, cleartext HTTP/2), spawns nginx
 * in the foreground and polls until all three ports accept, making at most five attempts with
 * fresh ports. A failed step leaves its reason and the tool's log in failure_. The destructor
 * stops nginx, and the log accessors read back files that nginx writes into the folder.
 */
#include "support/nginx_server.h"
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

// Reads the file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts `arguments` (the program at `path`, else found on PATH) with its
// output appended to `log`; the child's id, or -1. The child is killed when
// the thread that started it ends (a test that crashes leaves no server).
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& log, const char* path = nullptr) {
    // Everything the child uses is made before fork: between fork and exec a
    // threaded process may only make system calls.
    std::vector<char*> argv;
    // The pointers point into `arguments`, which the caller keeps alive past the fork, so the
    // child's argv stays valid until exec.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    // The parent gets back the child's id, or -1 when fork fails; only the child runs past this
    // line.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, the death signal would never arrive, so the
    // child leaves at once.
    if (::getppid() != parent) ::_exit(127);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Stdout and stderr both go to the log; dup2 clears close-on-exec on the copies, so only the
    // original descriptor closes at exec.
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
    if (path != nullptr) {
        ::execv(path, argv.data());
    } else {
        ::execvp(argv[0], argv.data());
    }
    ::_exit(127);
}

// Runs a program to its end; true when it exited 0.
bool Run(const std::vector<std::string>& arguments, const std::string& log) {
    const pid_t pid = Spawn(arguments, log);
    if (pid < 0) return false;
    int status = 0;
    // Retries the wait when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Accepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return connected;
}

bool MakeCertificates(const std::string& f) {
    const std::string log = f + "/openssl.log";
    const std::vector<std::string> newKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    std::ofstream(f + "/leaf.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                                      "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n";
    std::vector<std::string> ca = {"openssl", "req", "-x509"};
    ca.insert(ca.end(), newKey.begin(), newKey.end());
    ca.insert(ca.end(), {"-keyout", f + "/ca.key", "-out", f + "/ca.pem", "-days", "2", "-subj", "/CN=Velmora Test CA",
                         "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                         "keyUsage=critical,keyCertSign,cRLSign"});
    std::vector<std::string> request = {"openssl", "req"};
    request.insert(request.end(), newKey.begin(), newKey.end());
    request.insert(request.end(), {"-keyout", f + "/leaf.key", "-out", f + "/leaf.csr", "-subj", "/CN=localhost"});
    // The steps run in order (CA, then leaf key and request, then signing by the CA), stop at the
    // first failure, and all log into openssl.log.
    return Run(ca, log) && Run(request, log) &&
           Run({"openssl", "x509", "-req", "-in", f + "/leaf.csr", "-CA", f + "/ca.pem", "-CAkey", f + "/ca.key",
                "-CAcreateserial", "-out", f + "/leaf.pem", "-days", "2", "-extfile", f + "/leaf.ext"},
               log);
}

// One server block: "/" answers with `name`, "/to-http" redirects to `httpPort`, "/fields" writes
// with the fields format, anything else gets 404; an "ssl" option adds the leaf certificate.
std::string Server(uint16_t port, const std::string& listenOptions, const std::string& name, uint16_t httpPort,
                   const std::string& f) {
    std::string text = "  server {\n    listen 127.0.0.1:" + std::to_string(port) + " " + listenOptions + ";\n";
    if (listenOptions.find("ssl") != std::string::npos)
        text += "    ssl_certificate " + f + "/leaf.pem;\n    ssl_certificate_key " + f + "/leaf.key;\n";
    text += "    location = / { return 200 \"" + name + "\\n\"; }\n";
    text += "    location = /to-http { return 302 http://127.0.0.1:" + std::to_string(httpPort) + "/; }\n";
    text += "    location = /fields { access_log " + f + "/fields.log fields; return 200 \"fields\\n\"; }\n";
    text += "    location / { return 404; }\n  }\n";
    return text;
}

}  // namespace

NginxServer::NginxServer(const std::string& folder) : folder_(folder) {
    ::mkdir(folder_.c_str(), 0700);
    ::mkdir((folder_ + "/temp").c_str(), 0700);
    // Without certificates nginx cannot start its TLS servers, so no start is tried.
    if (!MakeCertificates(folder_)) {
        failure_ = "openssl: " + ReadFile(folder_ + "/openssl.log");
        return;
    }
    // A port taken by another process between the choice and nginx's bind
    // makes nginx end at once; new ports are tried then.
    for (int attempt = 0; attempt < 5 && !Start(); ++attempt) {
    }
}

bool NginxServer::Start() {
    // Ports of 127.0.0.1 that were free a moment ago.
    tlsHttp2Port_ = RefusedLoopbackPort();
    tlsHttp11Port_ = RefusedLoopbackPort();
    h2cPort_ = RefusedLoopbackPort();
    const std::string& f = folder_;
    // daemon off and master_process off keep nginx as the spawned process, so the pid waited on
    // and signalled is nginx itself.
    std::ofstream(f + "/nginx.conf", std::ios::trunc)
        << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << f << "/nginx.pid;\nerror_log " << f
        << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
        << "  log_format plain '$server_port $request $status';\n"
        << "  log_format fields '$server_port $server_protocol connection=$http_connection "
           "keep-alive=$http_keep_alive upgrade=$http_upgrade x-kept=$http_x_kept';\n"
        << "  access_log " << f << "/access.log plain;\n"
        << "  client_body_temp_path " << f << "/temp/body;\n  proxy_temp_path " << f << "/temp/proxy;\n"
        << "  fastcgi_temp_path " << f << "/temp/fastcgi;\n  uwsgi_temp_path " << f << "/temp/uwsgi;\n"
        << "  scgi_temp_path " << f << "/temp/scgi;\n"
        << Server(tlsHttp2Port_, "ssl http2", "tls-h2", h2cPort_, f)
        << Server(tlsHttp11Port_, "ssl", "tls-http11", h2cPort_, f) << Server(h2cPort_, "http2", "h2c", h2cPort_, f)
        << "}\n";

    const std::string out = f + "/nginx.out";
    // nginx lives in /usr/sbin, which a test's PATH may lack.
    const pid_t pid =
        Spawn({"nginx", "-p", f, "-c", f + "/nginx.conf", "-e", f + "/error.log"}, out, "/usr/sbin/nginx");
    if (pid < 0) {
        failure_ = "nginx could not be started";
        return false;
    }
    // Polls every 20 ms for up to 20 s. If nginx exits early, for example after a failed bind,
    // waitpid reaps it and this attempt fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            failure_ = "nginx ended: " + ReadFile(out) + ReadFile(f + "/error.log");
            return false;
        }
        if (Accepts(tlsHttp2Port_) && Accepts(tlsHttp11Port_) && Accepts(h2cPort_)) {
            pid_ = pid;
            failure_.clear();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    failure_ = "nginx did not listen in time";
    return false;
}

NginxServer::~NginxServer() {
    // pid_ is set only by a successful Start, so a server that never started has nothing to stop.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Gives nginx up to ten seconds to end after SIGTERM, then kills it and reaps it.
    while (waitpid(pid_, nullptr, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Lines follow the plain format: server port, request line, status.
std::string NginxServer::AccessLog() const { return ReadFile(folder_ + "/access.log"); }

// Only requests to "/fields" write here, one line each with the port, protocol and the listed
// request headers.
std::string NginxServer::FieldsLog() const { return ReadFile(folder_ + "/fields.log"); }

}  // namespace testsupport
