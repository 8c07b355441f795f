// One profile used by two threads at once: the UI thread and an online
// service's worker read and write the same object.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/test_env.h"

using namespace velmora::platform;

namespace {

TEST(ProfileConcurrencyTest, TwoThreadsReadAndWriteWithoutLosingAWrite) {
    testsupport::TestEnvironment env;
    Profile profile;
    ASSERT_TRUE(profile.Open(Profile::UserProfilePath()));
    constexpr int kWrites = 120;
    const auto work = [&profile](const std::string& own, const std::string& other) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string name = "v" + std::to_string(i);
            profile.WriteInt(own, name, i);
            profile.WriteString("Shared", own, name);  // both threads rewrite one section
            EXPECT_EQ(profile.GetInt(own, name, -1), i);
            // The other thread's value is either not there yet or whole.
            const int64_t seen = profile.GetInt(other, name, i);
            EXPECT_EQ(seen, i);
            if (i % 40 == 0) {
                // A batch on one thread while the other writes.
                ProfileWriteBatch batch(profile);
                profile.WriteInt(own, "batched" + std::to_string(i), i);
                EXPECT_FALSE(profile.Serialize().empty());
            }
        }
    };
    std::thread first(work, "First", "Second");
    std::thread second(work, "Second", "First");
    first.join();
    second.join();

    Profile reread;
    reread.LoadReadOnly(Profile::UserProfilePath());
    for (const char* section : {"First", "Second"}) {
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(reread.GetInt(section, "v" + std::to_string(i), -1), i) << section << " " << i;
        for (int i = 0; i < kWrites; i += 40)
            EXPECT_EQ(reread.GetInt(section, "batched" + std::to_string(i), -1), i) << section << " " << i;
        EXPECT_EQ(reread.GetString("Shared", section), "v" + std::to_string(kWrites - 1));
    }
}

// The lock does not pin the profile in place: the application moves it.
TEST(ProfileConcurrencyTest, MovedProfileKeepsItsValuesAndFile) {
    testsupport::TestEnvironment env;
    Profile first;
    ASSERT_TRUE(first.Open(Profile::UserProfilePath()));
    first.WriteInt("Settings", "UpdateDay", 12);
    Profile moved(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(first.WriteInt("Settings", "Lost", 1));  // a closed profile drops writes
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.GetInt("Settings", "UpdateDay", 0), 12);
    Profile assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.WriteString("Settings", "UpdateVer", "9.0.0.0"));

    Profile reread;
    reread.LoadReadOnly(Profile::UserProfilePath());
    EXPECT_EQ(reread.GetInt("Settings", "UpdateDay", 0), 12);
    EXPECT_EQ(reread.GetString("Settings", "UpdateVer"), "9.0.0.0");
    EXPECT_EQ(reread.GetInt("Settings", "Lost", 0), 0);
}

}  // namespace
