// Names, shared mappings and the owner and mode check of kernel objects.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/kernel_objects.h"
#include "support/kernel_test_helpers.h"
#include "support/test_env.h"

using namespace velmora::platform;

using namespace velmora::platform;
using testsupport::ChildProcess;
using testsupport::KernelObjectCleanup;
using testsupport::TestEnvironment;

// Each case maps a Windows-style name by removing one leading "Global\" or "Local\" prefix,
// matched case by case, and turning every backslash and slash into an underscore. The result is
// "/", then the namespace, then that rest. For example, "Global\a\b/c" becomes "a\b/c" after the
// prefix goes, then "a_b_c", then "/" + ns + "a_b_c".
TEST(KernelObjectName, FollowsTheNameRule) {
    TestEnvironment env;
    // The expected names put this test environment's namespace straight after the leading slash.
    const std::string ns = env.Namespace();
    struct Case {
        const char* windowsName;
        const char* rest;
    };
    const Case cases[] = {
        {"Global\\VelmoraIpcSettings_mem", "VelmoraIpcSettings_mem"},
        {"Global\\VelmoraIpcHttpTransaction_data_12", "VelmoraIpcHttpTransaction_data_12"},
        {"Local\\VelmoraSingleInstance", "VelmoraSingleInstance"},
        {"VelmoraUiStarted", "VelmoraUiStarted"},
        {"Global\\a\\b/c", "a_b_c"},
        {"Local\\Global\\x", "Global_x"},    // only one prefix is removed
        {"global\\x", "global_x"},           // prefixes are matched exactly
        {"Session\\1\\Name", "Session_1_Name"},
        {"/lead/slash", "_lead_slash"},
        {"Global\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KernelObjectName(c.windowsName), "/" + ns + c.rest) << c.windowsName;
    }

    // With the variable unset, nothing is put between the slash and the mapped rest.
    unsetenv("VELMORA_IPC_NAMESPACE");  // the environment restores it
    EXPECT_EQ(KernelObjectName("Global\\VelmoraUiStarted"), "/VelmoraUiStarted");
    // An empty namespace gives the same result as no namespace: "Local\A/B" loses its prefix and
    // its slash becomes an underscore, giving "/A_B".
    setenv("VELMORA_IPC_NAMESPACE", "", 1);
    EXPECT_EQ(KernelObjectName("Local\\A/B"), "/A_B");
}

TEST(SharedMapping, CreatorAndOpenerShareBytesAcrossProcesses) {
    TestEnvironment env;
    KernelObjectCleanup cleanup;
    // The cleanup returns the name it was given and removes the object of that name when the test
    // ends.
    const std::string name = cleanup.Add("Global\\TestShared_mem");

    // Before anything is created, both kinds of open report a missing object instead of creating
    // one.
    EXPECT_FALSE(SharedMapping::Open(name, 48)) << "missing mapping";
    EXPECT_FALSE(SharedObject::Open(name));

    bool created = false;
    // The created flag tells a fresh object apart from one that already existed; here nothing
    // existed yet.
    std::optional<SharedMapping> mapping = SharedMapping::CreateOrOpen(name, 4096, &created);
    ASSERT_TRUE(mapping);
    EXPECT_TRUE(created);
    ASSERT_EQ(mapping->Size(), 4096u);
    // Offset 4092 holds the last 4-byte word of the 4096-byte object.
    EXPECT_EQ(mapping->Word(4092).load(), 0u) << "a new object reads as zeros";

    struct stat st {};
    // The object shows up under /dev/shm at its mapped name, with owner-only mode 0600 and the
    // asked-for size.
    ASSERT_EQ(stat(("/dev/shm" + KernelObjectName(name)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 4096);

    mapping->Word(8).store(0x12345678);
    // Each nonzero return code names the step that failed in the child. The child sees the
    // parent's word 8, writes word 12, and must be told by CreateOrOpen that it did not create the
    // object. It then adds to word 4092 for the parent to read back.
    ChildProcess child([&] {
        std::optional<SharedMapping> mine = SharedMapping::Open(name, 48);
        if (!mine || mine->Word(8).load() != 0x12345678) return 1;
        mine->Word(12).store(0xCAFE);
        bool again = true;
        std::optional<SharedMapping> whole = SharedMapping::CreateOrOpen(name, 4096, &again);
        if (!whole || again) return 2;
        whole->Word(4092).fetch_add(7);
        return 0;
    });
    // Wait yields the child's return code, so 0 means every check in the child passed.
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(mapping->Word(12).load(), 0xCAFEu);
    EXPECT_EQ(mapping->Word(4092).load(), 7u);

    // The existing object has 4096 bytes, so asking for 8192 fails rather than mapping past its
    // end.
    EXPECT_FALSE(SharedMapping::Open(name, 8192)) << "an object that stays smaller is refused";

    // After the move, the bytes stay reachable through the new owner.
    std::optional<SharedMapping> moved = std::move(mapping);
    EXPECT_EQ(moved->Word(8).load(), 0x12345678u);
}

// The object is created with size 0 and only sized 60 ms later. Both opening paths must wait for
// the size instead of failing or mapping an empty object.
TEST(SharedMapping, OpenerWaitsForTheCreatorToSizeTheObject) {
    TestEnvironment env;
    KernelObjectCleanup cleanup;
    // Each pass uses its own name, because the first pass's object stays until the cleanup runs.
    for (const bool createOrOpen : {false, true}) {
        const std::string name = cleanup.Add(createOrOpen ? "Global\\TestLate_b" : "Global\\TestLate_a");
        // A creator caught between its exclusive create and its ftruncate.
        const int fd = shm_open(KernelObjectName(name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // The sleep makes the open below start while the object still has size 0.
        std::thread creator([fd] {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            EXPECT_EQ(ftruncate(fd, 4096), 0);
        });
        // Starting at true means a false afterwards comes from CreateOrOpen itself.
        bool created = true;
        std::optional<SharedMapping> mapping =
            createOrOpen ? SharedMapping::CreateOrOpen(name, 4096, &created) : SharedMapping::Open(name, 4096);
        // The join comes before close, so the descriptor is still open when ftruncate uses it.
        creator.join();
        close(fd);
        ASSERT_TRUE(mapping) << name;
        EXPECT_EQ(mapping->Size(), 4096u);
        if (createOrOpen) {
            EXPECT_FALSE(created);
        }
        // A store past the object's real end would raise SIGBUS, so this shows the mapping is
        // backed up to its last word.
        mapping->Word(4092).store(1);  // the whole mapping is backed
    }
}

// Every kind of object counts as missing when it is writable by others or
// owned by someone else; reading rights for others do not matter.
TEST(KernelObjectCheck, ForeignOrWritableObjectsCountAsMissing) {
    TestEnvironment env;
    KernelObjectCleanup cleanup;
    struct Case {
        const char* label;
        // Returns 0 on success, as fchmod and fchown do, so any failure to make the change stops
        // the case.
        std::function<int(int fd)> change;  // 0 when the change was made
        bool accepted;
        bool needsRoot;
    };
    const Case cases[] = {
        {"owner only", [](int fd) { return fchmod(fd, 0600); }, true, false},
        {"readable by all", [](int fd) { return fchmod(fd, 0644); }, true, false},
        {"group-writable", [](int fd) { return fchmod(fd, 0620); }, false, false},
        {"other-writable", [](int fd) { return fchmod(fd, 0602); }, false, false},
        {"world-writable", [](int fd) { return fchmod(fd, 0666); }, false, false},
        {"another owner", [](int fd) { return fchown(fd, 65534, 65534); }, false, true},
    };
    // A new name per case keeps one case's changed object out of the next case.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsRoot && geteuid() != 0) {
            std::printf("skipped \"%s\": changing the owner needs root\n", c.label);
            continue;
        }
        const std::string name = cleanup.Add("Global\\TestCheck_" + std::to_string(index++));
        {
            // An event (16 bytes with its magic) fits every kind of object.
            std::optional<Event> event = Event::CreateOrOpen(name, EventReset::Manual);
            // The created object is changed through its own descriptor. Leaving the block closes
            // every handle, so the checks below open it afresh.
            ASSERT_TRUE(event);
            std::optional<SharedObject> object = SharedObject::Open(name);
            ASSERT_TRUE(object);
            ASSERT_EQ(c.change(object->Descriptor()), 0);
        }
        // Each kind of open and create must refuse exactly the cases marked as not accepted, and
        // accept the others.
        EXPECT_EQ(SharedObject::Open(name).has_value(), c.accepted);
        EXPECT_EQ(SharedObject::CreateOrOpen(name, 16).has_value(), c.accepted);
        EXPECT_EQ(SharedMapping::Open(name, 16).has_value(), c.accepted);
        EXPECT_EQ(SharedMapping::CreateOrOpen(name, 16).has_value(), c.accepted);
        EXPECT_EQ(Event::CreateOrOpen(name, EventReset::Manual).has_value(), c.accepted);
        EXPECT_EQ(NamedMutex::Open(name).has_value(), c.accepted);
        EXPECT_EQ(NamedMutex::Create(name).has_value(), c.accepted);
        // The single-instance lock is the user's own file: no object of its
        // name stands in its way.
        EXPECT_TRUE(SingleInstanceLock::Acquire(name).has_value());
        // A description comes back only for a refused object, and its text names either the
        // foreign owner or the write access of others.
        const std::optional<std::string> foreign = DescribeForeignKernelObject({name});
        EXPECT_EQ(foreign.has_value(), !c.accepted) << foreign.value_or("");
        if (foreign) {
            const std::string object = KernelObjectName(name);
            EXPECT_EQ(*foreign, c.needsRoot ? object + " belongs to the user nobody (uid 65534)"
                                            : object + " can be written by other users");
        }
    }
}
