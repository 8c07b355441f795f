// Names, shared-memory objects and mappings of the engine link.
#include "platform/kernel_objects.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace velmora::platform {

namespace {

// How long an opener waits for the creator to size an object it found too small.
constexpr int64_t kSizeWaitMs = 500;
// How often CreateOrOpen starts again when the object vanishes between its
// failed exclusive create and its open.
constexpr int kCreateOrOpenAttempts = 8;

// Owned by our effective user and not writable by group or others.
bool IsTrusted(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool WaitForSize(int fd, size_t size) {
    const int64_t deadline = TickCountMs() + kSizeWaitMs;
    while (true) {
        struct stat st {};
        if (fstat(fd, &st) != 0) return false;
        if (static_cast<size_t>(st.st_size) >= size) return true;
        if (TickCountMs() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Opens an existing object read-write: the descriptor, -1 when it is missing
// or fails the check (errno is left from the open in the first case).
int OpenTrusted(const std::string& name) {
    const int fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0) return -1;
    if (!IsTrusted(fd)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

}  // namespace

std::string KernelObjectName(std::string_view windowsName) {
    for (std::string_view prefix : {std::string_view("Global\\"), std::string_view("Local\\")}) {
        if (windowsName.starts_with(prefix)) {
            windowsName.remove_prefix(prefix.size());
            break;
        }
    }
    const char* ns = std::getenv("VELMORA_IPC_NAMESPACE");
    std::string name = "/";
    if (ns) name += ns;
    for (const char c : windowsName) name += (c == '\\' || c == '/') ? '_' : c;
    return name;
}

namespace {

// "the user bob (uid 1001)", or "the user with uid 1001" without a name.
std::string DescribeUser(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return "the user " + std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
    return "the user with uid " + std::to_string(uid);
}

}  // namespace

std::optional<std::string> DescribeForeignKernelObject(std::initializer_list<std::string_view> windowsNames) {
    // Shared-memory objects are the files of /dev/shm on Linux; an object
    // another user made owner-only cannot even be opened to look at it.
    constexpr const char* kShmFolder = "/dev/shm";
    DIR* folder = opendir(kShmFolder);
    if (folder == nullptr) return std::nullopt;
    std::vector<std::string> prefixes;
    for (std::string_view name : windowsNames) prefixes.push_back(KernelObjectName(name).substr(1));
    std::optional<std::string> found;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view file = entry->d_name;
        bool named = false;
        for (const std::string& prefix : prefixes) named = named || file.starts_with(prefix);
        if (!named) continue;
        struct stat st {};
        if (fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const std::string object = "/" + std::string(file);
        if (st.st_uid != geteuid()) {
            found = object + " belongs to " + DescribeUser(st.st_uid);
            break;
        }
        if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            found = object + " can be written by other users";
            break;
        }
    }
    closedir(folder);
    return found;
}

bool UnlinkKernelObject(std::string_view windowsName) {
    return shm_unlink(KernelObjectName(windowsName).c_str()) == 0;
}

// ---------------------------------------------------------------------------

std::optional<SharedObject> SharedObject::Open(std::string_view windowsName) {
    const int fd = OpenTrusted(KernelObjectName(windowsName));
    if (fd < 0) return std::nullopt;
    return SharedObject(fd);
}

std::optional<SharedObject> SharedObject::CreateOrOpen(std::string_view windowsName, size_t size,
                                                       bool* created) {
    const std::string name = KernelObjectName(windowsName);
    for (int attempt = 0; attempt < kCreateOrOpenAttempts; ++attempt) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            // The umask may have taken bits away; the mode is exactly 0600.
            if (fchmod(fd, 0600) != 0 || (size > 0 && ftruncate(fd, static_cast<off_t>(size)) != 0)) {
                close(fd);
                shm_unlink(name.c_str());
                return std::nullopt;
            }
            if (created) *created = true;
            return SharedObject(fd);
        }
        if (errno != EEXIST) return std::nullopt;
        fd = OpenTrusted(name);
        if (fd < 0) {
            if (errno == ENOENT) continue;  // removed meanwhile: create it again
            return std::nullopt;            // there, but not ours to use
        }
        if (!WaitForSize(fd, size)) {
            close(fd);
            return std::nullopt;
        }
        if (created) *created = false;
        return SharedObject(fd);
    }
    return std::nullopt;
}

SharedObject::SharedObject(SharedObject&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SharedObject& SharedObject::operator=(SharedObject&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SharedObject::~SharedObject() {
    if (fd_ >= 0) close(fd_);
}

// ---------------------------------------------------------------------------

std::optional<SharedMapping> SharedMapping::Map(std::optional<SharedObject> object, size_t size) {
    if (!object || size == 0) return std::nullopt;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, object->Descriptor(), 0);
    if (data == MAP_FAILED) return std::nullopt;
    return SharedMapping(std::move(*object), static_cast<std::byte*>(data), size);
}

std::optional<SharedMapping> SharedMapping::Open(std::string_view windowsName, size_t size) {
    std::optional<SharedObject> object = SharedObject::Open(windowsName);
    if (object && !WaitForSize(object->Descriptor(), size)) return std::nullopt;
    return Map(std::move(object), size);
}

std::optional<SharedMapping> SharedMapping::CreateOrOpen(std::string_view windowsName, size_t size,
                                                         bool* created) {
    return Map(SharedObject::CreateOrOpen(windowsName, size, created), size);
}

SharedMapping::SharedMapping(SharedMapping&& other) noexcept
    : object_(std::move(other.object_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

SharedMapping& SharedMapping::operator=(SharedMapping&& other) noexcept {
    if (this != &other) {
        if (data_) munmap(data_, size_);
        object_ = std::move(other.object_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SharedMapping::~SharedMapping() {
    if (data_) munmap(data_, size_);
}

}  // namespace velmora::platform
