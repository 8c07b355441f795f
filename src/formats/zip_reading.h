#pragma once
// Reading zip archives (the container of workbooks) to check what was
// written: the central directory, and one member's data streamed piece by
// piece, stored or deflated, checked against its recorded size and CRC. No
// ZIP64, no encryption.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/streamed_print.h"

namespace velmora::formats {

struct ZipEntry {
    std::string name;
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint32_t crc = 0;
    uint32_t packedSize = 0;
    uint32_t size = 0;
    uint32_t localOffset = 0;  // of the member's local header
};

// The archive's central directory in `fd` (an open file); false when the end
// record cannot be found or does not agree with the directory, or the
// directory is cut short (`error` says what is wrong).
bool ReadZipDirectory(int fd, std::vector<ZipEntry>& entries, std::string& error);

// Hands the member's data to `sink` in order, in pieces. False when its local
// header disagrees with the entry, its data is cut short, does not inflate
// to its recorded size or CRC, or the sink refuses a piece (`error` says
// which; empty for the sink's refusal).
bool ReadZipMember(int fd, const ZipEntry& entry, const PrintSink& sink, std::string& error);

}  // namespace velmora::formats
