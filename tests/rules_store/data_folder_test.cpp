/*
 * Checks how the data folder is chosen and which paths are derived from it. An explicit
 * VELMORA_DATA_DIR wins and is created with mode 0700. Without it, XDG_DATA_HOME plus "/Corvantis"
 * is used. With none of the variables set, HOME included, every path comes back empty. Each test
 * builds a TestEnvironment and sets or clears variables through ScopedVariable objects.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rules/data_folder.h"
#include "support/scoped_variable.h"
#include "support/test_env.h"

using namespace velmora::rules;

namespace {

// True only when stat succeeds and the entry is a directory, so a missing path and a plain file of
// the same name both give false.
bool IsFolder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TEST(DataFolder, VariableWinsAndFolderIsCreated) {
    testsupport::TestEnvironment env;
    const std::string own = env.Path("own/nested");
    testsupport::ScopedVariable data("VELMORA_DATA_DIR", own.c_str());
    // The folder must not exist beforehand, otherwise the next checks could not show that
    // GetDataFolder created it, including the intermediate "own" level.
    ASSERT_FALSE(IsFolder(own));
    EXPECT_EQ(GetDataFolder(), own);
    EXPECT_TRUE(IsFolder(own));
    struct stat st{};
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    // Only the permission bits are compared, masked with 0777, so file-type bits in st_mode play
    // no part; the created folder must be owner-only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(GetRulesFilePath(), own + "/settings.xml");
}

TEST(DataFolder, XdgFolderWhenNoVariable) {
    testsupport::TestEnvironment env;
    // Passing nullptr clears the variable so that the XDG fallback is reached.
    testsupport::ScopedVariable data("VELMORA_DATA_DIR", nullptr);
    const std::string xdg = env.Path("xdg-data");
    testsupport::ScopedVariable xdgData("XDG_DATA_HOME", xdg.c_str());
    EXPECT_EQ(GetDataFolder(), xdg + "/Corvantis");
    EXPECT_TRUE(IsFolder(xdg + "/Corvantis"));
}

TEST(DataFolder, CertificatePresenceFollowsTheFile) {
    testsupport::TestEnvironment env;
    const std::string path = GetCaCertificatePath();
    EXPECT_EQ(path, env.DataDir() + "/Cert/SSL/VELMORA CA for DEBUG ONLY 3.cer");
    // The path is built even though no file exists yet, and the presence check must report false
    // for it.
    EXPECT_FALSE(IsCaCertificatePresent());

    std::filesystem::create_directories(env.DataDir() + "/Cert/SSL");
    std::ofstream(path) << "certificate";
    EXPECT_TRUE(IsCaCertificatePresent());
    std::filesystem::remove(path);
    EXPECT_FALSE(IsCaCertificatePresent());
    std::filesystem::create_directory(path);  // a folder of that name is no certificate
    EXPECT_FALSE(IsCaCertificatePresent());
}

TEST(DataFolder, NoFolderGivesEmptyPaths) {
    testsupport::TestEnvironment env;
    testsupport::ScopedVariable data("VELMORA_DATA_DIR", nullptr);
    testsupport::ScopedVariable xdgData("XDG_DATA_HOME", nullptr);
    // With HOME also cleared there is no base left, so GetDataFolder yields an empty string, and
    // the rules path, certificate path and presence check all follow it.
    testsupport::ScopedVariable home("HOME", nullptr);
    EXPECT_EQ(GetDataFolder(), "");
    EXPECT_EQ(GetRulesFilePath(), "");
    EXPECT_EQ(GetCaCertificatePath(), "");
    EXPECT_FALSE(IsCaCertificatePresent());
}
