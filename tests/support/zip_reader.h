#pragma once
// The members of a zip archive the program wrote (a workbook), read whole:
// every member through formats/zip_reading.h, so the archive's end record,
// directory, local headers, sizes and CRCs are all checked.
#include <map>
#include <optional>
#include <string>

namespace testsupport {

// The archive's members by name; nothing when the file is no whole zip
// archive (`error`, when given, says what is wrong).
std::optional<std::map<std::string, std::string>> ReadZipArchive(const std::string& path,
                                                                 std::string* error = nullptr);

}  // namespace testsupport
