/*
 * Edits the header lines of a raw HTTP head by name and keeps its Content-Length in step with a
 * body or a body file. MergeHeaderLines does the work: it normalises the head to LF-ended lines,
 * then rebuilds it line by line with CR LF endings, replacing or dropping the lines whose name
 * matches. SetHeaderNumber and RemoveHeaderLines are thin wrappers over it. UpdateContentLength
 * chooses between those two after measuring the body, or, when the body is empty, the file through
 * ReadFileLength.
 */
#include "tools/core/http_message_edit.h"

#include <sys/stat.h>
#include <unistd.h>

#include "formats/xml_escaping.h"
#include "platform/ascii_case.h"
#include "platform/regular_file.h"

namespace velmora::tools {

namespace {

constexpr std::string_view kContentLength = "Content-Length";

std::string NormalizedForMerge(std::string_view head) {
    std::string text(head);
    // CR LF is folded first so that the next step sees only bare LFs; blank lines then collapse,
    // so the blank line ending a head is not copied back as an empty line.
    formats::ReplaceAll(text, "\r\n", "\n");
    formats::ReplaceAll(text, "\n\n", "\n");
    // A head that was only a line end would otherwise yield one empty line, emitted as a lone CR
    // LF.
    if (text == "\n") text.clear();
    // Giving the last line its LF means the find in the loop always succeeds, so end is never
    // npos.
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

// The line's header name: its text up to the first ':'; none without a colon.
bool LineNamesHeader(std::string_view line, std::string_view name) {
    const size_t colon = line.find(':');
    return colon != std::string_view::npos && platform::EqualsNoCase(line.substr(0, colon), name);
}

}  // namespace

std::string MergeHeaderLines(std::string_view head, std::string_view name, std::string_view value) {
    const std::string text = NormalizedForMerge(head);
    std::string newLine;
    if (!value.empty()) {
        newLine.assign(name);
        newLine += ": ";
        newLine += value;
        newLine += "\r\n";
    }
    std::string merged;
    // The extra eighth of the text leaves room for each LF growing into CR LF.
    merged.reserve(text.size() + newLine.size() + text.size() / 8);
    bool matched = false;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);  // every line ends in LF after normalising
        const std::string_view line(text.data() + start, end - start);
        // Every matching line is handled, not only the first: each duplicate becomes its own copy
        // of newLine, or disappears when the value is empty.
        if (LineNamesHeader(line, name)) {
            matched = true;
            merged += newLine;
        } else {
            merged += line;
            merged += "\r\n";
        }
        start = end + 1;
    }
    // A header not already present is added after all other lines; for a removal, newLine is empty
    // and this adds nothing.
    if (!matched) merged += newLine;
    return merged;
}

std::string SetHeaderNumber(std::string_view head, uint64_t value, std::string_view name) {
    return MergeHeaderLines(head, name, std::to_string(value));
}

std::string RemoveHeaderLines(std::string_view head, std::string_view name) {
    return MergeHeaderLines(head, name, {});
}

FileLength ReadFileLength(const std::string& path) {
    FileLength result;
    platform::FileOpenProblem problem;
    struct stat status {};
    const int fd = platform::OpenRegularFileForReading(path, &problem, &status);
    // A failed open reports the helper's problem text, and length stays 0.
    if (fd < 0) {
        result.error = problem.Text();
        return result;
    }
    result.length = static_cast<uint64_t>(status.st_size);
    ::close(fd);
    return result;
}

std::string UnreadableBodyFileNotice(std::string_view path, std::string_view reason) {
    std::string notice = "The file \"";
    notice += path;
    notice += "\" cannot be read (";
    notice += reason;
    notice += "), so the response has no Content-Length header.";
    return notice;
}

ContentLengthUpdate UpdateContentLength(std::string_view head, std::string_view body, const std::string* bodyFile) {
    ContentLengthUpdate update;
    uint64_t count = body.size();
    // A typed body takes precedence over the file: its length is used, and the flag tells the
    // caller to clear the body file.
    if (count != 0) {
        update.emptyBodyFile = bodyFile != nullptr && !bodyFile->empty();
    } else if (bodyFile != nullptr && !bodyFile->empty()) {
        const FileLength file = ReadFileLength(*bodyFile);
        count = file.length;
        if (!file.error.empty()) update.notice = UnreadableBodyFileNotice(*bodyFile, file.error);
    }
    // With no body and no file, or with an unreadable file, count is 0 and the header is removed;
    // an empty body with a 1024-byte file gives "Content-Length: 1024".
    update.head = count != 0 ? SetHeaderNumber(head, count, kContentLength) : RemoveHeaderLines(head, kContentLength);
    return update;
}

}  // namespace velmora::tools
