/*
 * Implements ScopedPermissionChecks by clearing the effective bits of the three
 * file-permission-override capabilities with raw capget/capset, and setting them back in the
 * destructor. Non-root processes count as already checked and are left as they are. capset on pid
 * 0 acts on the calling thread only, so the object should be destroyed on the thread that made it.
 */
#include "support/file_permissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The capabilities that let a process pass file permission checks.
constexpr unsigned kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

bool SetOverridesEffective(bool effective) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (const unsigned cap : kOverrides) {
        const unsigned bit = 1u << (cap % 32);
        if (effective) {
            // Only a bit that is also permitted is set again, since capset refuses an effective
            // bit outside the permitted set.
            data[cap / 32].effective |= bit & data[cap / 32].permitted;
        } else {
            data[cap / 32].effective &= ~bit;
        }
    }
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ScopedPermissionChecks::ScopedPermissionChecks() {
    if (geteuid() != 0) {
        active_ = true;
        return;
    }
    lowered_ = SetOverridesEffective(false);
    active_ = lowered_;
}

ScopedPermissionChecks::~ScopedPermissionChecks() {
    if (lowered_) SetOverridesEffective(true);
}

}  // namespace testsupport
