#pragma once
// Heads and bodies written to files: the save-body commands, the texts the
// session compare writes and the body-file exports. Every write is checked; a full disk or a
// failing device reports false.
#include <cstdio>
#include <string>
#include <string_view>

#include "session/session_item.h"

namespace velmora::formats {

// Writes, when writeHead is set, `head` up to its first NUL; then, when `part`
// is given and holds body bytes, every block's bytes in order. Flushes the
// file. False when the file is null or a write or the flush failed.
bool WriteMessagePart(std::FILE* file, std::string_view head, const session::MessagePart* part, bool writeHead);

// Writes the request side, CR LF, then the response side. A side is its head
// (when writeHeads) followed by its body (when writeBodies); the CR LF is
// always written. False for no transaction, a null file, or a failed write.
bool WriteTransactionText(std::FILE* file, const session::SessionItem* transaction, bool writeHeads,
                          bool writeBodies);

// Body sides of SaveContentToFile.
constexpr int kRequestSide = 0;
constexpr int kResponseSide = 1;

// Creates (or truncates) the file at `path` and writes the body of one side
// (kRequestSide or kResponseSide), every block as stored. False, creating no
// file, for no transaction, another side, or a side without body bytes; false
// also when the file cannot be created, a write fails or closing it fails
// (what was written then stays), and when anything but a regular file is in
// the path's place (a named pipe, a device: refused without waiting). errno
// tells why, and `problem` (when given) as a message shows it.
bool SaveContentToFile(const session::SessionItem* transaction, const std::string& path, int side,
                       std::string* problem = nullptr);

// The same body bytes written to the open descriptor `fd` (which stays open).
// False for no transaction, another side, a side without body bytes (errno
// EINVAL for these) or a failed write (errno tells why).
bool SaveContentToDescriptor(const session::SessionItem* transaction, int fd, int side);

}  // namespace velmora::formats
