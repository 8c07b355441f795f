/*
 * Reads every member of a zip archive into a map keyed by name. The file is opened, its directory
 * is read with ReadZipDirectory, and each member is streamed through ReadZipMember into a string.
 * The whole flag stops the chain at the first failure, and problem says why. The descriptor is
 * closed on every path before the members, or the error "path: problem", go back.
 */
#include "support/zip_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "formats/zip_reading.h"

namespace testsupport {

using namespace velmora::formats;

std::optional<std::map<std::string, std::string>> ReadZipArchive(const std::string& path, std::string* error) {
    std::string problem;
    std::map<std::string, std::string> members;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool whole = fd >= 0;
    if (!whole) problem = "cannot be opened";
    std::vector<ZipEntry> entries;
    if (whole) whole = ReadZipDirectory(fd, entries, problem);
    for (size_t i = 0; whole && i < entries.size(); ++i) {
        std::string content;
        const auto keep = [&](const char* data, size_t size) {
            content.append(data, size);
            return true;
        };
        whole = ReadZipMember(fd, entries[i], keep, problem);
        if (whole && !members.emplace(entries[i].name, std::move(content)).second) {
            problem = entries[i].name + ": named twice";
            whole = false;
        }
    }
    if (fd >= 0) close(fd);
    if (whole) return members;
    if (error) *error = path + ": " + problem;
    return std::nullopt;
}

}  // namespace testsupport
