#include "platform/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velmora::platform {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

// $<xdgVar>/<tail>, else $HOME/<homeFallback>/<tail>; empty when neither is set.
std::string XdgPath(const char* xdgVar, const char* homeFallback, const char* tail) {
    std::string base = Env(xdgVar);
    if (base.empty()) {
        const std::string home = Env("HOME");
        if (home.empty()) return {};
        base = home + "/" + homeFallback;
    }
    return base + "/" + tail;
}

std::string Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string DataFolderPath() {
    const std::string own = Env("VELMORA_DATA_DIR");
    if (!own.empty()) return own;
    return XdgPath("XDG_DATA_HOME", ".local/share", "Corvantis");
}

std::string LogFolderPath() {
    const std::string own = Env("VELMORA_LOG_DIR");
    if (!own.empty()) return own;
    return XdgPath("XDG_STATE_HOME", ".local/state", "Corvantis/Logs");
}

std::string ConfigFolderPath() { return XdgPath("XDG_CONFIG_HOME", ".config", "Ostrandt/Corvantis"); }

std::string SystemConfigFolderPath() {
    const std::string own = Env("VELMORA_SYSTEM_CONFIG_DIR");
    return own.empty() ? std::string("/etc/xdg/Ostrandt/Corvantis") : own;
}

bool CreateFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    struct stat st{};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileAtomically(const std::string& path, const std::string& data, std::string* error,
                         unsigned newFileMode) {
    auto fail = [&](int err) {
        if (error) *error = std::strerror(err);
        return false;
    };
    std::string tmpl = Folder(path) + "/." + path.substr(path.rfind('/') + 1) + ".XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) return fail(errno);

    mode_t mode = static_cast<mode_t>(newFileMode);
    struct stat st{};
    if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    fchmod(fd, mode);

    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            close(fd);
            unlink(tmpl.c_str());
            return fail(err);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 && errno != EINVAL) {
        const int err = errno;
        close(fd);
        unlink(tmpl.c_str());
        return fail(err);
    }
    if (close(fd) != 0) {
        const int err = errno;
        unlink(tmpl.c_str());
        return fail(err);
    }
    if (rename(tmpl.c_str(), path.c_str()) != 0) {
        const int err = errno;
        unlink(tmpl.c_str());
        return fail(err);
    }
    return true;
}

}  // namespace velmora::platform
