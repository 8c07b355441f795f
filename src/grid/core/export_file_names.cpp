#include "grid/core/export_file_names.h"

#include <algorithm>

#include "platform/text_bytes.h"
#include "platform/white_space.h"
#include "rules/tokenizer.h"
#include "session/content_extension.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::rules;
using namespace velmora::session;

namespace {

// The extension of a body file whose head names no known content type.
constexpr std::string_view kDefaultBodyExtension = "log";

// Control bytes and the path separators of either system become '_'.
std::string ReplacePathBytes(std::string_view text) {
    std::string clean(text);
    for (char& ch : clean) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F || ch == '/' || ch == '\\') ch = '_';
    }
    return clean;
}

// The longest start of `text` of at most `limit` bytes that does not end
// inside a well-formed UTF-8 sequence.
std::string_view CutAtCharacter(std::string_view text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t length = std::max<size_t>(Utf8SequenceLength(text, end), 1);
        if (end + length > limit) break;
        end += length;
    }
    return text.substr(0, end);
}

// "<prefix><name>" plus the dotted extension when the whole path does not
// already hold it; `name` is cut when the file name would pass the limit.
std::string BuildFilePath(const std::string& directory, std::string_view head, const std::string& prefix,
                          std::string_view name) {
    const std::string dotted = "." + ReplacePathBytes(GetContentFileExtension(head, kDefaultBodyExtension));
    auto build = [&](std::string_view fileName) {
        std::string path = directory + "/" + prefix;
        path += fileName;
        if (path.find(dotted) == std::string::npos) path += dotted;
        return path;
    };
    const std::string cleanName = ReplacePathBytes(name);
    std::string path = build(cleanName);
    if (FileNameOfPath(path).size() > kMaxNameBytes) {
        // The extension is at most 16 bytes and the prefix at most 21, so
        // the cut name leaves room for both.
        const size_t fixed = prefix.size() + dotted.size();
        path = build(CutAtCharacter(cleanName, fixed < kMaxNameBytes ? kMaxNameBytes - fixed : 0));
    }
    return path;
}

}  // namespace

UrlPathSegments SplitUrlPathSegments(std::string_view urlPath) {
    if (!urlPath.empty() && urlPath.front() == '/') urlPath.remove_prefix(1);
    UrlPathSegments segments;
    CTokenizer tokens(std::string(urlPath), "/");
    while (tokens.HasMore()) {
        std::string segment = tokens.NextTokenQuoted(false);
        segment.erase(0, segment.find_first_not_of(kCWhiteSpace));
        if (segment.empty()) break;
        if (!tokens.HasMore()) {
            segments.name = std::move(segment);
            break;
        }
        segments.directories.push_back(std::move(segment));
    }
    return segments;
}

std::string CleanDirectoryName(std::string_view name) {
    std::string clean = ReplacePathBytes(name);
    if (clean.empty() || clean == "." || clean == "..") return "_";
    if (clean.size() > kMaxNameBytes) clean.resize(CutAtCharacter(clean, kMaxNameBytes).size());
    return clean;
}

std::string BuildBodyFilePath(const std::string& folder, std::string_view head, std::string_view name,
                              std::string_view sideWord, uint32_t transactionId) {
    const std::string prefix = "[" + std::to_string(transactionId) + "_" + std::string(sideWord) + "]";
    return BuildFilePath(folder, head, prefix, name);
}

std::string BuildTreeFilePath(const std::string& directory, std::string_view head, std::string_view name,
                              std::string_view sideWord) {
    return BuildFilePath(directory, head, "[" + std::string(sideWord) + "]", name);
}

std::string_view FileNameOfPath(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace velmora::ui
