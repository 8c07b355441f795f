#pragma once
// The raw HTTP message editor without its windows: header lines of a head
// edited by name, and the Content-Length header kept in step with the body or
// with a file that stands in for it. Heads and bodies are byte strings, never
// converted; after any merge the head's lines end in CR LF.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::tools {

// Sets header `name` to `value` in `head`. The head is first normalised: CR
// LF becomes LF, each pair of line feeds one (a run of n becomes n/2 rounded
// up), a head of one line end becomes empty, and a last line gets its line
// end. A line matches when its text up to its first ':' equals `name` with
// ASCII letters folded; every match becomes "name: value" (the name as passed),
// and without a match that line is added at the end. An empty `value` removes
// every match instead. The lines of the result end in CR LF.
std::string MergeHeaderLines(std::string_view head, std::string_view name, std::string_view value);

// MergeHeaderLines with `value` in decimal.
std::string SetHeaderNumber(std::string_view head, uint64_t value, std::string_view name);

// MergeHeaderLines with an empty value.
std::string RemoveHeaderLines(std::string_view head, std::string_view name);

// A file's length in bytes, or why it cannot be read.
struct FileLength {
    uint64_t length = 0;
    std::string error;  // empty when the file opened for reading
};

// Opens `path` for reading and takes its length: the whole 64-bit length.
// A folder, a file that does not open, or anything but a regular file (a
// named pipe, a device: refused without waiting) gives an error and length 0.
FileLength ReadFileLength(const std::string& path);

// What the user is told when the body file `path` cannot be read for `reason`.
std::string UnreadableBodyFileNotice(std::string_view path, std::string_view reason);

struct ContentLengthUpdate {
    std::string head;
    bool emptyBodyFile = false;  // a typed body replaces the body file
    std::string notice;          // the body file could not be read; empty otherwise
};

// The head with Content-Length set to the body's length in bytes; with an
// empty body, to the length of the file `bodyFile` names (null where there is
// no body file, as in the composer); without either, or with a file that
// cannot be read, the header removed.
ContentLengthUpdate UpdateContentLength(std::string_view head, std::string_view body, const std::string* bodyFile);

}  // namespace velmora::tools
