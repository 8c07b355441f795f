/*
 * Reads a zip archive through an open file descriptor using positioned reads only, so the
 * descriptor's file offset is never moved. ReadZipDirectory finds the end record in the file's
 * last bytes, checks it against the central directory, and turns each directory record into a
 * ZipEntry. ReadZipMember takes one such entry and checks the member's local header against it. It
 * then streams the stored or raw-deflated bytes to a sink in pieces of at most 256 KiB, keeping a
 * running CRC-32 and byte count that must match the entry at the end.
 */
#include "formats/zip_reading.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace velmora::formats {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kLongestComment = 0xFFFF;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kPieceBytes = 256 << 10;

// Fields are little-endian, so the bytes 50 4B 05 06 read by U32 give 0x06054b50. The caller must
// keep at+1 (at+3 for U32) inside bytes.
uint16_t U16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}
uint32_t U32(const std::string& bytes, size_t at) {
    return U16(bytes, at) | static_cast<uint32_t>(U16(bytes, at + 2)) << 16;
}

// Exactly `size` bytes at `offset`.
bool ReadAt(int fd, uint64_t offset, size_t size, std::string& out) {
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

}  // namespace

bool ReadZipDirectory(int fd, std::vector<ZipEntry>& entries, std::string& error) {
    entries.clear();
    struct stat info{};
    if (fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_size) < kEndSize) {
        error = "too short for a zip archive";
        return false;
    }
    const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
    // The end record is 22 bytes and its comment at most 65535 more, so it lies within the last
    // 65557 bytes; a smaller file is read whole.
    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(fileSize, kEndSize + kLongestComment));
    std::string tail;
    if (!ReadAt(fd, fileSize - tailSize, tailSize, tail)) {
        error = "the archive cannot be read";
        return false;
    }
    // The end record sits at the end, followed only by its comment.
    size_t end = std::string::npos;
    // Searches backwards from the last place a 22-byte record fits. It takes the first signature
    // whose comment length (offset 20) reaches exactly the file's end, so with an empty comment
    // the record is the file's last 22 bytes.
    for (size_t at = tailSize - kEndSize + 1; at-- > 0;) {
        if (U32(tail, at) == kEndSignature && at + kEndSize + U16(tail, at + 20) == tailSize) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) {
        error = "the archive has no end record";
        return false;
    }
    const size_t count = U16(tail, end + 10);
    const uint64_t directorySize = U32(tail, end + 12);
    const uint64_t directoryOffset = U32(tail, end + 16);
    // The entry count for this disk (offset 8) must equal the total count. The directory must also
    // end exactly where the end record starts: fileSize - tailSize + end is that record's offset
    // in the file.
    if (U16(tail, end + 8) != count || directoryOffset + directorySize != fileSize - tailSize + end) {
        error = "the end record does not match the directory";
        return false;
    }
    std::string directory;
    if (!ReadAt(fd, directoryOffset, static_cast<size_t>(directorySize), directory)) {
        error = "the directory cannot be read";
        return false;
    }
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        if (directory.size() - at < kDirectoryEntrySize || U32(directory, at) != kDirectorySignature) {
            error = "directory entry " + std::to_string(i + 1) + " is damaged";
            return false;
        }
        ZipEntry entry;
        entry.method = U16(directory, at + 10);
        entry.crc = U32(directory, at + 16);
        entry.packedSize = U32(directory, at + 20);
        entry.size = U32(directory, at + 24);
        // These are the name, extra-field and comment lengths at offsets 28, 30 and 32. Each
        // record is 46 bytes plus these, and only the name is kept.
        const size_t variable = size_t{U16(directory, at + 28)} + U16(directory, at + 30) + U16(directory, at + 32);
        entry.localOffset = U32(directory, at + 42);
        if (directory.size() - at - kDirectoryEntrySize < variable) {
            error = "the directory is cut short";
            return false;
        }
        entry.name = directory.substr(at + kDirectoryEntrySize, U16(directory, at + 28));
        at += kDirectoryEntrySize + variable;
        entries.push_back(std::move(entry));
    }
    if (at != directory.size()) {
        error = "the directory's size differs from its entries";
        return false;
    }
    return true;
}

bool ReadZipMember(int fd, const ZipEntry& entry, const PrintSink& sink, std::string& error) {
    auto fail = [&](const char* what) {
        error = entry.name + ": " + what;
        return false;
    };
    auto refused = [&] {
        error.clear();
        return false;
    };
    std::string header;
    if (!ReadAt(fd, entry.localOffset, kLocalHeaderSize, header) || U32(header, 0) != kLocalSignature) {
        return fail("no local header");
    }
    std::string name;
    const uint64_t nameOffset = uint64_t{entry.localOffset} + kLocalHeaderSize;
    // The local header's method (offset 8) and its name, whose length is at offset 26, must match
    // the directory; its sizes and CRC are not read.
    if (U16(header, 8) != entry.method || !ReadAt(fd, nameOffset, U16(header, 26), name) || name != entry.name) {
        return fail("the local header differs from the directory");
    }
    if (entry.method != 0 && entry.method != 8) return fail("packed by an unknown method");
    // Data starts after the 30-byte header, the name and the local extra field, whose length
    // (offset 28) may differ from the directory's.
    uint64_t offset = nameOffset + U16(header, 26) + U16(header, 28);

    z_stream stream{};
    std::unique_ptr<z_stream, InflateEnd> inflating;
    if (entry.method == 8) {
        // Negative window bits make zlib read raw deflate data with no zlib header or trailer.
        // Once initialised, the stream belongs to inflating, which calls inflateEnd on every later
        // return.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return fail("cannot be inflated");
        inflating.reset(&stream);
    }
    std::string packed;
    std::string plain(entry.method == 8 ? kPieceBytes : 0, '\0');
    uLong crc = crc32(0, nullptr, 0);
    uint64_t left = entry.packedSize;
    uint64_t size = 0;
    // Stored data has no end marker, so it counts as ended from the start. Deflated data ends only
    // when inflate reports Z_STREAM_END.
    bool ended = entry.method == 0;
    auto deliver = [&](const char* data, size_t length) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length));
        size += length;
        return sink(data, length);
    };
    while (left > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, kPieceBytes));
        if (!ReadAt(fd, offset, piece, packed)) return fail("its data is cut short");
        offset += piece;
        left -= piece;
        if (entry.method == 0) {
            if (!deliver(packed.data(), packed.size())) return refused();
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(packed.data());
        stream.avail_in = static_cast<uInt>(packed.size());
        // Until this piece is used up and no output is pending.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(plain.data());
            stream.avail_out = static_cast<uInt>(plain.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR means no progress was possible; with this piece used up, that only means
            // more input is needed.
            if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // wants the next piece
            if (result != Z_OK && result != Z_STREAM_END) return fail("does not inflate");
            ended = result == Z_STREAM_END;
            const size_t produced = plain.size() - stream.avail_out;
            if (produced > 0 && !deliver(plain.data(), produced)) return refused();
        } while (!ended && (stream.avail_in > 0 || stream.avail_out == 0));
        if (ended && (stream.avail_in > 0 || left > 0)) return fail("has data after its end");
    }
    // A deflated entry with packedSize 0 never enters the loop and fails here, while a stored one
    // goes on to the size and CRC check.
    if (!ended) return fail("ends before its deflated data does");
    if (size != entry.size || crc != entry.crc) return fail("differs from its recorded size or CRC");
    return true;
}

}  // namespace velmora::formats
