#pragma once
// File permission checks for tests that need a folder or file to refuse them.
// Root passes every such check through its capabilities; this lowers those
// capabilities for the calling thread while the object lives, so that the
// permission bits count as they do for any other user.
namespace testsupport {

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

}  // namespace testsupport
