#pragma once
// A private folder of a test or benchmark run under $TMPDIR (/tmp when it is
// not set), made with mkdtemp (0700) and removed with everything in it when
// the object goes. Header only: the benchmarks include it too.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// The folder temporary files go to: $TMPDIR, else /tmp.
inline std::string TempRoot() {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : root.string();
}

// Makes a new folder under TempRoot() named `prefix` and six random
// characters; its path, or empty when it could not be made.
inline std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = TempRoot() + "/" + prefix + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

class TempFolder {
public:
    // Path() is empty when the folder could not be made.
    explicit TempFolder(const std::string& prefix) : path_(MakeTempFolder(prefix)) {}
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
