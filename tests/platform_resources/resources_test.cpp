// The compiled resource table against the files under src/resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "support/test_env.h"

using namespace velmora::platform;
namespace fs = std::filesystem;

namespace {

const fs::path kResourceDir = fs::path(VELMORA_SOURCE_DIR) / "src" / "resources";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string AsString(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ResourceTable, HoldsEveryFileByItsNameWithExactlyItsBytes) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kResourceDir)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().lexically_relative(kResourceDir).generic_string();
        files.insert(name);
        const auto bytes = FindResource(name);
        ASSERT_TRUE(bytes.has_value()) << name;
        EXPECT_EQ(AsString(*bytes), ReadFile(entry.path())) << name;
    }
    ASSERT_FALSE(files.empty());
    // Nothing else: a removed file leaves the table too.
    const auto names = ResourceNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), files);
    // The numbered images are named by their id.
    EXPECT_EQ(PngResourceName(2026), "png/2026.png");
    EXPECT_TRUE(FindResource(PngResourceName(2026)).has_value());
}

TEST(ResourceTable, UnknownNamesGiveNothing) {
    for (const char* name : {"", "png", "png/", "png/2026", "PNG/2026.png", "png/2026.png ", "/png/2026.png",
                             "png/99999.png", "zzz"})
        EXPECT_FALSE(FindResource(name).has_value()) << '"' << name << '"';
}

// The generator takes whatever lies in the folder: a file in a new subfolder,
// and an empty one, appear in the table with no list to edit.
TEST(ResourceTable, TheGeneratorTakesEveryFileOfTheFolder) {
    testsupport::TestEnvironment env;
    const fs::path dir = env.Path("resources");
    fs::create_directories(dir / "new" / "deeper");
    std::ofstream(dir / "new" / "deeper" / "added.bin", std::ios::binary) << std::string("\x00\xff\x10", 3);
    std::ofstream(dir / "empty.txt", std::ios::binary);
    const fs::path output = env.Path("resource_table.cpp");
    const std::string command = std::string("cmake -DRESOURCE_DIR=") + dir.string() + " -DOUTPUT=" +
                                output.string() + " -P " + VELMORA_SOURCE_DIR + "/cmake/embed_resources.cmake";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string table = ReadFile(output);
    EXPECT_NE(table.find("{\"new/deeper/added.bin\", kData1, 3}"), std::string::npos) << table;
    EXPECT_NE(table.find("0x00,0xff,0x10,"), std::string::npos) << table;
    EXPECT_NE(table.find("{\"empty.txt\", kData0, 0}"), std::string::npos) << table;
    EXPECT_NE(table.find("kResourceCount = 2;"), std::string::npos) << table;
}

}  // namespace
