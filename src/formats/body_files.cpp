/*
 * Writes transaction heads and bodies to stdio files or raw descriptors. WriteMessagePart and
 * WriteTransactionText stream a side's head and stored content blocks into a FILE and flush it.
 * SaveContentToFile opens a regular file and hands the descriptor to SaveContentToDescriptor,
 * which writes one side's blocks. BodySide decides, for both save paths, whether there is anything
 * to write.
 */
#include "formats/body_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/regular_file.h"

namespace velmora::formats {
using namespace velmora::link;
using namespace velmora::session;
using velmora::platform::FileOpenProblem;
using velmora::platform::OpenRegularFileForWriting;

namespace {

bool WriteBytes(std::FILE* file, std::string_view bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteBytes(int fd, std::string_view bytes) {
    // write(2) may take fewer bytes than asked. The loop drops what was written and sends the
    // rest, and it also retries after a signal.
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO is set to give callers a reason.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes the bytes of every block of `part` in order to `target` (a file or a
// descriptor); stops at the first write that fails.
template <typename Target>
bool WriteBlocks(Target target, const MessagePart& part) {
    for (const ContentBlock& block : part.Blocks) {
        if (!block.Payload || block.Length == 0) continue;
        if (!WriteBytes(target, {reinterpret_cast<const char*>(block.Payload.get()), block.Length})) {
            return false;
        }
    }
    return true;
}

// The side of `transaction` whose body the SaveContent functions write;
// null when there is nothing to write.
const MessagePart* BodySide(const SessionItem* transaction, int side) {
    if (!transaction || (side != kRequestSide && side != kResponseSide)) return nullptr;
    const MessagePart& part = side == kRequestSide ? transaction->Request : transaction->Response;
    return part.ContentBytes != 0 ? &part : nullptr;
}

// When there is no NUL, find gives npos and substr keeps the whole text.
std::string_view UpToFirstNul(std::string_view text) { return text.substr(0, text.find('\0')); }

bool WriteSide(std::FILE* file, const MessagePart& side, bool writeHeads, bool writeBodies) {
    return WriteMessagePart(file, side.Header, writeBodies ? &side : nullptr, writeHeads);
}

}  // namespace

bool WriteMessagePart(std::FILE* file, std::string_view head, const MessagePart* part, bool writeHead) {
    if (!file) return false;
    bool written = !writeHead || WriteBytes(file, UpToFirstNul(head));
    if (written && part && part->ContentBytes != 0) written = WriteBlocks(file, *part);
    // The flush is attempted even after a failed write, so buffered bytes are pushed out either
    // way.
    return std::fflush(file) == 0 && written;
}

bool WriteTransactionText(std::FILE* file, const SessionItem* transaction, bool writeHeads,
                          bool writeBodies) {
    if (!file || !transaction) return false;
    // The && chain stops at the first failed write, so the CR LF and the response side are then
    // not written.
    const bool written = WriteSide(file, transaction->Request, writeHeads, writeBodies) &&
                         WriteBytes(file, "\r\n") &&
                         WriteSide(file, transaction->Response, writeHeads, writeBodies);
    return std::fflush(file) == 0 && written;
}

bool SaveContentToFile(const SessionItem* transaction, const std::string& path, int side, std::string* problem) {
    auto fail = [&](int error, std::string reason) {
        if (problem) *problem = std::move(reason);
        errno = error;
        return false;
    };
    // Checked before opening, so a call with nothing to write neither creates nor truncates a
    // file.
    if (!BodySide(transaction, side)) return fail(EINVAL, "nothing to write");
    FileOpenProblem opened;
    const int fd = OpenRegularFileForWriting(path, 0666, &opened);
    if (fd < 0) return fail(opened.error, opened.Text());
    const bool written = SaveContentToDescriptor(transaction, fd, side);
    // Saved before close, because close may change errno.
    const int writeError = errno;
    // A failed close is reported ahead of a failed write.
    if (close(fd) != 0) return fail(errno, std::strerror(errno));
    if (!written) return fail(writeError, writeError != 0 ? std::strerror(writeError) : "nothing to write");
    return true;
}

bool SaveContentToDescriptor(const SessionItem* transaction, int fd, int side) {
    const MessagePart* part = BodySide(transaction, side);
    if (!part) {
        errno = EINVAL;
        return false;
    }
    return WriteBlocks(fd, *part);
}

}  // namespace velmora::formats
