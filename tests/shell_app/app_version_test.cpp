/*
 * Tests the version helpers. The version and the title come from the build's VELMORA_VERSION.
 * CompareVersions writes the order of two four-part strings only when both parse. ReadMachineGuid
 * turns a machine id file into a stable 32-character lowercase hex value that is not the raw id.
 */
#include "shell/core/app_version.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/test_env.h"

using namespace velmora::ui;

namespace {

TEST(AppVersion, TitleIsTheNameAndTheBuildsFourPartVersion) {
    EXPECT_EQ(GetFileVersionString(), VELMORA_VERSION);
    EXPECT_EQ(GetAppVersionTitle(), std::string("Velmora ") + VELMORA_VERSION);
    // Starts at 7, not 0, so the check below proves that equal versions write 0.
    int result = 7;
    EXPECT_TRUE(CompareVersions(GetFileVersionString(), GetFileVersionString(), result));
    EXPECT_EQ(result, 0);
}

TEST(AppVersion, CompareVersionsTable) {
    struct Case {
        const char* a;
        const char* b;
        bool parsed;
        int result;  // 99: untouched
    };
    // Parts compare as numbers, so 10 beats 9. Text after the fourth part is ignored, while three
    // parts, an empty string or a leading word fail to parse.
    const Case cases[] = {
        {"1.2.3.4", "1.2.3.4", true, 0},
        {"1.2.3.4", "1.2.3.5", true, -1},
        {"1.2.10.0", "1.2.9.99", true, 1},
        {"2.0.0.0", "1.99.99.99", true, 1},
        {"1.-1.0.0", "1.0.0.0", true, -1},  // signed numbers
        {"1.2.3.4 beta", "1.2.3.4", true, 0},
        {"1.2.3", "1.2.3.4", false, 99},
        {"1.2.3.4", "", false, 99},
        {"Velmora 1.2.3.4", "1.2.3.4", false, 99},
    };
    for (const Case& c : cases) {
        int result = 99;
        EXPECT_EQ(CompareVersions(c.a, c.b, result), c.parsed) << c.a << " / " << c.b;
        EXPECT_EQ(result, c.result) << c.a << " / " << c.b;
    }
}

TEST(MachineGuid, StablePerMachineIdAndNeverTheRawId) {
    testsupport::TestEnvironment env;
    const std::string rawA = "0123456789abcdef0123456789abcdef";
    const std::string rawB = "fedcba9876543210fedcba9876543210";
    const std::string pathA = env.Path("machine-a"), pathB = env.Path("machine-b");
    std::ofstream(pathA) << rawA << "\n";
    std::ofstream(pathB) << rawB << "\n";

    const std::string a = ReadMachineGuid(pathA);
    ASSERT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(ReadMachineGuid(pathA), a);
    EXPECT_NE(ReadMachineGuid(pathB), a);
    EXPECT_NE(a, rawA);
    // Not even the first eight characters of the raw id may show through.
    EXPECT_EQ(a.find(rawA.substr(0, 8)), std::string::npos);
    EXPECT_EQ(ReadMachineGuid(env.Path("missing")), "");
}

}  // namespace
