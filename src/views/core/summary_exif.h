#pragma once
// The Exif facts the summary shows, read from a JPEG's Exif block (the TIFF
// structure after "Exif\0\0"). The body is untrusted: every offset and count
// is checked against the block, each directory is read once (a directory
// met again ends the walk), and a block with anything unreadable gives no
// facts at all.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora::ui {

struct ExifFacts {
    std::string maker;        // camera maker
    std::string model;        // camera model
    uint32_t width = 0;       // pixel dimensions the camera recorded
    uint32_t height = 0;
    std::string dateTime;     // the original date, or else the file's date
    int orientation = 0;      // 1-8; 0 when absent

    bool operator==(const ExifFacts&) const = default;
};

// The directories a block may hold before the walk stops.
inline constexpr int kMaxExifDirectories = 16;

// None when the block cannot be read.
std::optional<ExifFacts> ReadExifFacts(const uint8_t* block, size_t size);

}  // namespace velmora::ui
