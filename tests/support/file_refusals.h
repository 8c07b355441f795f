#pragma once
// Making the file system refuse a test's writes: permission bits that count
// even for root, and a file-size limit that makes writes fail part way.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// Root passes every permission check through its capabilities; this lowers
// those capabilities for the calling thread while the object lives, so that
// the permission bits count as they do for any other user.
class ScopedPermissionChecks {
public:
    ScopedPermissionChecks();
    ~ScopedPermissionChecks();
    ScopedPermissionChecks(const ScopedPermissionChecks&) = delete;
    ScopedPermissionChecks& operator=(const ScopedPermissionChecks&) = delete;

    // Whether permission bits are now checked for this thread (false when the
    // capabilities could not be lowered).
    bool Active() const { return active_; }

private:
    bool lowered_ = false;
    bool active_ = false;
};

// Runs `body` in a child process whose files cannot grow beyond `limitBytes`
// (a write past it fails with EFBIG) and returns the text `body` returned;
// nothing when the child did not end normally or could not hand the text back.
std::optional<std::string> RunWithFileSizeLimit(size_t limitBytes, const std::function<std::string()>& body);

}  // namespace testsupport
