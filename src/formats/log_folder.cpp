#include "formats/log_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/number_scan.h"
#include "platform/regular_file.h"
#include "platform/white_space.h"

namespace velmora::formats {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

using velmora::platform::ScanInt32;
using velmora::platform::ScanInt64;
using velmora::platform::ScanUInt64;

namespace {

constexpr std::string_view kPathSeparators = "/\\";
constexpr uint64_t kUInt32Max = std::numeric_limits<uint32_t>::max();
constexpr size_t kReadChunk = 64 * 1024;

// Reads integers joined by `separator` as a scanf format of "%d" conversions
// with that character between them would: each number may carry blanks and a
// sign before its digits, values beyond the type's range saturate, and
// reading stops at the first piece that does not fit. Gives how many of
// `values` were set.
template <typename Int>
size_t ScanJoinedIntegers(const std::string& text, char separator, Int* values, size_t count) {
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != separator) return i;
            ++pos;
        }
        size_t consumed = 0;
        std::optional<Int> number;
        if constexpr (std::is_same_v<Int, int64_t>) {
            number = ScanInt64(text.substr(pos), consumed);
        } else {
            static_assert(std::is_same_v<Int, int32_t>);
            number = ScanInt32(text.substr(pos), consumed);
        }
        if (!number) return i;
        values[i] = *number;
        pos += consumed;
    }
    return count;
}

// Opens `path` for reading when it is a regular file of its own: a symbolic
// link is not followed and a FIFO never blocks the open. -1 otherwise, with
// `status` saying why (a folder counts as no file).
int OpenRegularFile(const std::string& path, struct stat& info, TransactionFileStatus& status) {
    FileOpenProblem problem;
    const int fd = OpenRegularFileForReading(path, &problem, &info, LinkRule::Refuse);
    if (fd >= 0) status = TransactionFileStatus::Read;
    else status = problem.notRegular ? TransactionFileStatus::Refused : TransactionFileStatus::Missing;
    return fd;
}

// The names of one folder by their lower-case form, read once while the
// folder stays unchanged: the files of a transaction are looked up there when
// their lower-case names are missing.
class FolderNames {
public:
    // The name `lowerName` stands for in `folder`, written as the folder has it.
    std::optional<std::string> Find(const std::string& folder, const std::string& lowerName) {
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0) return std::nullopt;
        if (folder != folder_ || info.st_mtim.tv_sec != changed_.tv_sec || info.st_mtim.tv_nsec != changed_.tv_nsec) {
            folder_ = folder;
            changed_ = info.st_mtim;
            names_.clear();
            std::error_code error;
            for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                const std::string name = it->path().filename().string();
                names_.emplace(AsciiLowerCopy(name), name);
            }
        }
        const auto found = names_.find(lowerName);
        if (found == names_.end()) return std::nullopt;
        return found->second;
    }

private:
    std::string folder_;
    timespec changed_{};
    std::map<std::string, std::string> names_;
};

// A transaction file name's parts: the number its leading decimal digits
// (at least one) give, and what follows them.
struct TransactionFileName {
    uint32_t Number = 0;
    std::string_view Suffix;
    bool LeadingZero = false;  // more than one digit, the first a zero
};

// Empty when the name starts with no digit or its number needs more than 32 bits.
std::optional<TransactionFileName> SplitTransactionFileName(std::string_view fileName) {
    size_t digits = 0;
    uint64_t value = 0;
    for (; digits < fileName.size() && fileName[digits] >= '0' && fileName[digits] <= '9'; ++digits) {
        value = value * 10 + static_cast<uint64_t>(fileName[digits] - '0');
        if (value > kUInt32Max) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return TransactionFileName{static_cast<uint32_t>(value), fileName.substr(digits),
                               fileName[0] == '0' && digits > 1};
}

// The bit of `suffix` in ListedTransactionFiles; 0 for any other suffix.
uint8_t ListedBit(std::string_view suffix) {
    for (size_t i = 0; i < kTransactionFileSuffixes.size(); ++i) {
        if (kTransactionFileSuffixes[i] == suffix) return static_cast<uint8_t>(1u << i);
    }
    return 0;
}

// Opens the transaction's file with `suffix`; a name that differs only in
// letter case (12_DETAILS.TXT for 12_details.txt) is the same file. With
// `listed` Known, only the names the walk saw are tried.
int OpenTransactionFile(std::string_view folderPrefix, uint32_t number, std::string_view suffix,
                        ListedTransactionFiles listed, struct stat& info, TransactionFileStatus& status) {
    const uint8_t bit = listed.Known ? ListedBit(suffix) : 0;
    const std::string path = TransactionFilePath(folderPrefix, number, suffix);
    status = TransactionFileStatus::Missing;
    if (bit == 0 || (listed.AsWritten & bit) != 0) {
        const int fd = OpenRegularFile(path, info, status);
        if (fd >= 0 || status != TransactionFileStatus::Missing || folderPrefix.empty()) return fd;
    }
    if (bit != 0 && (listed.OtherCase & bit) == 0) return -1;
    thread_local FolderNames names;  // each reading thread keeps its own
    const std::optional<std::string> name =
        names.Find(std::string(folderPrefix), AsciiLowerCopy(std::string_view(path).substr(folderPrefix.size())));
    if (!name) return -1;
    return OpenRegularFile(std::string(folderPrefix) + *name, info, status);
}

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { close(fd_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

// One read(2) that retries after a signal; -1 on an error.
ssize_t ReadSome(int fd, char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace

bool ParseDetailsFileName(std::string_view fileName, uint32_t& number) {
    number = 0;
    const std::optional<TransactionFileName> name = SplitTransactionFileName(fileName);
    if (!name || !EqualsNoCase(name->Suffix, kDetailsFileSuffix)) return false;
    number = name->Number;
    return true;
}

bool SplitDetailsFilePath(uint32_t& number, std::string_view path, std::string& folderPrefix) {
    number = 0;
    folderPrefix.clear();
    const size_t separator = path.find_last_of(kPathSeparators);
    if (separator == std::string_view::npos) return false;
    uint32_t parsed = 0;
    if (!ParseDetailsFileName(path.substr(separator + 1), parsed)) return false;
    number = parsed;
    folderPrefix.assign(path.substr(0, separator + 1));
    return true;
}

bool PopLastPathSegment(std::string_view path, std::string& rest, std::string& segment) {
    const size_t last = path.find_last_not_of(kPathSeparators);
    if (last == std::string_view::npos) return false;
    const std::string_view trimmed = path.substr(0, last + 1);
    const size_t separator = trimmed.find_last_of(kPathSeparators);
    if (separator == std::string_view::npos) return false;
    rest.assign(trimmed.substr(0, separator));
    segment.assign(trimmed.substr(separator + 1));
    return true;
}

bool ParseHourFolder(const std::string& text, int32_t& hour) {
    size_t consumed = 0;
    const auto number = ScanInt32(text, consumed);
    if (!number) return false;
    // A blank in the format matches any run of white space, and "%2s" takes up
    // to two characters up to the next white space.
    std::string_view tail = std::string_view(text).substr(consumed);
    const size_t start = tail.find_first_not_of(kCWhiteSpace);
    if (start == std::string_view::npos) return false;
    tail = tail.substr(start);
    const std::string_view letters = tail.substr(0, std::min<size_t>(2, tail.find_first_of(kCWhiteSpace)));
    if (*number < 1 || *number > 12) return false;
    if (EqualsNoCase(letters, "AM")) {
        hour = *number % 12;
    } else if (EqualsNoCase(letters, "PM")) {
        hour = *number % 12 + 12;
    } else {
        return false;
    }
    return true;
}

bool ParseLogFileSortKey(std::string_view path, LogFileSortKey& key) {
    LogFileSortKey parsed;
    std::string prefix;
    if (!SplitDetailsFilePath(parsed.Number, path, prefix)) return false;
    std::string inHour, inDate, outside;
    std::string numericFolder, hourFolder, dateFolder;
    if (!PopLastPathSegment(prefix, inHour, numericFolder) ||
        !PopLastPathSegment(inHour, inDate, hourFolder) ||
        !PopLastPathSegment(inDate, outside, dateFolder)) {
        return false;
    }
    const uint64_t folder = ScanUInt64(numericFolder).value_or(0);
    if (folder > kUInt32Max) return false;
    parsed.Folder = static_cast<uint32_t>(folder);
    // "%d-%d-%d"; whatever follows the third number is ignored.
    if (ScanJoinedIntegers(dateFolder, '-', parsed.Date.data(), parsed.Date.size()) != parsed.Date.size()) {
        return false;
    }
    if (!ParseHourFolder(hourFolder, parsed.Hour)) return false;
    key = parsed;
    return true;
}

void EnumerateDetailsFiles(const std::string& folder, std::vector<std::string>& paths, LogFolderIndex* index) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string& path = it->path().native();
        if (index) index->Add(path);
        // The name first: asking for the entry's status costs a system call,
        // and most entries are a transaction's other files.
        uint32_t number = 0;
        if (!ParseDetailsFileName(std::string_view(path).substr(path.rfind('/') + 1), number)) continue;
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        if (!statusError && status.type() != fs::file_type::directory) paths.push_back(path);
    }
}

void LogFolderIndex::Add(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return;
    const std::string_view folder = path.substr(0, slash + 1);
    if (!last_ || folder != lastFolder_) {
        const auto found = folders_.find(folder);
        last_ = found != folders_.end() ? &found->second : &folders_[std::string(folder)];
        lastFolder_.assign(folder);
    }
    // Only the number as TransactionFilePath writes it (no leading zero) names
    // a file the readers open.
    const std::optional<TransactionFileName> name = SplitTransactionFileName(path.substr(slash + 1));
    if (!name || name->LeadingZero) return;
    for (size_t i = 0; i < kTransactionFileSuffixes.size(); ++i) {
        if (!EqualsNoCase(name->Suffix, kTransactionFileSuffixes[i])) continue;
        ListedTransactionFiles& files = (*last_)[name->Number];
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        (name->Suffix == kTransactionFileSuffixes[i] ? files.AsWritten : files.OtherCase) |= bit;
        return;
    }
}

ListedTransactionFiles LogFolderIndex::Find(std::string_view folderPrefix, uint32_t number) const {
    const auto folder = folders_.find(folderPrefix);
    if (folder == folders_.end()) return {};
    ListedTransactionFiles files;
    const auto found = folder->second.find(number);
    if (found != folder->second.end()) files = found->second;
    files.Known = true;
    return files;
}

namespace {

bool LessNoCase(const std::string& x, const std::string& y) {
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
        return static_cast<unsigned char>(AsciiToLower(l)) < static_cast<unsigned char>(AsciiToLower(r));
    });
}

// A path with its sort key, read once.
struct KeyedLogPath {
    LogFileSortKey key;
    bool hasKey = false;
    std::string path;

    explicit KeyedLogPath(std::string&& p) : path(std::move(p)) { hasKey = ParseLogFileSortKey(path, key); }
};

bool LessKeyed(const KeyedLogPath& a, const KeyedLogPath& b) {
    if (a.hasKey != b.hasKey) return a.hasKey;
    if (a.hasKey && a.key != b.key) return a.key < b.key;
    return LessNoCase(a.path, b.path);
}

}  // namespace

bool CompareLogFilePaths(const std::string& a, const std::string& b) {
    LogFileSortKey keyA;
    LogFileSortKey keyB;
    const bool hasA = ParseLogFileSortKey(a, keyA);
    const bool hasB = ParseLogFileSortKey(b, keyB);
    if (hasA != hasB) return hasA;
    if (hasA && keyA != keyB) return keyA < keyB;
    return LessNoCase(a, b);
}

void SortLogFilePaths(std::vector<std::string>& paths) {
    std::vector<KeyedLogPath> keyed;
    keyed.reserve(paths.size());
    for (std::string& path : paths) keyed.emplace_back(std::move(path));
    // The same comparisons on the same sequence as sorting the bare paths,
    // so paths that compare equal end up where they would there.
    std::sort(keyed.begin(), keyed.end(), LessKeyed);
    for (size_t i = 0; i < keyed.size(); ++i) paths[i] = std::move(keyed[i].path);
}

bool SplitDetailsLine(std::string_view line, std::string& key, std::string& value) {
    const size_t separator = line.find(": ");
    if (separator == std::string_view::npos || separator == 0) return false;
    key.assign(TrimWhiteSpace(line.substr(0, separator)));
    value.assign(TrimWhiteSpace(line.substr(separator + 2)));
    return true;
}

void AddDetailsLines(std::string_view text, DetailsMap& map) {
    std::string key, value;
    while (!text.empty()) {
        const size_t lineFeed = text.find('\n');
        std::string_view line = text.substr(0, lineFeed);
        if (lineFeed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (SplitDetailsLine(line, key, value)) map.insert_or_assign(key, value);
        if (lineFeed == std::string_view::npos) break;
        text.remove_prefix(lineFeed + 1);
    }
}

bool HasDetailsKey(const DetailsMap& map, std::string_view key) { return map.find(key) != map.end(); }

std::string GetDetailsString(const DetailsMap& map, std::string_view key, std::string_view defaultValue) {
    const auto found = map.find(key);
    if (found == map.end()) return std::string(defaultValue);
    const std::string& value = found->second;
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == '\\' || next == 'n' || next == 'r') {
                text.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : '\\');
                ++i;
                continue;
            }
        }
        text.push_back(value[i]);
    }
    return text;
}

int32_t GetDetailsInt(const DetailsMap& map, std::string_view key, int32_t defaultValue) {
    const auto found = map.find(key);
    if (found == map.end()) return defaultValue;
    return ScanInt32(found->second).value_or(0);
}

uint32_t GetDetailsUInt32(const DetailsMap& map, std::string_view key) {
    const auto found = map.find(key);
    if (found == map.end()) return 0;
    const uint64_t value = ScanUInt64(found->second).value_or(0);
    return value > kUInt32Max ? 0 : static_cast<uint32_t>(value);
}

void ReadDetailsFile(const DetailsMap& map, uint64_t requestBodyLength, bool hasResponseHead,
                     TransactionDetails& details) {
    details.Url = GetDetailsString(map, "Url");
    details.Status = GetDetailsString(map, "Status");
    details.User = GetDetailsString(map, "User");
    details.App = GetDetailsString(map, "App");
    details.IpAddr = GetDetailsString(map, "IpAddr");

    details.Is64Bit = GetDetailsInt(map, "Is64Bit", 0);
    details.IsClient = GetDetailsInt(map, "IsClient", 1);
    details.ConnectionId = GetDetailsUInt32(map, "ConnectionId");
    details.StreamId = GetDetailsUInt32(map, "StreamId");
    details.ProtocolVersion = GetDetailsInt(map, "ProtocolVersion", kProtocolUnknown);

    details.NegotiatedAlpn = GetDetailsString(map, "NegotiatedAlpn");
    details.IsGrpc = GetDetailsInt(map, "IsGrpc", 0);
    details.GrpcService = GetDetailsString(map, "GrpcService");
    details.GrpcMethod = GetDetailsString(map, "GrpcMethod");
    details.GrpcStatus = GetDetailsString(map, "GrpcStatus");
    details.GrpcMessage = GetDetailsString(map, "GrpcMessage");
    details.GrpcEncoding = GetDetailsString(map, "GrpcEncoding");
    details.GrpcAcceptEncoding = GetDetailsString(map, "GrpcAcceptEncoding");

    details.RequestMessageCount = GetDetailsInt(map, "RequestMessageCount", 0);
    details.ResponseMessageCount = GetDetailsInt(map, "ResponseMessageCount", 0);

    details.Timings.Clear();
    int64_t times[6] = {};
    ScanJoinedIntegers(GetDetailsString(map, "Timings"), ':', times, std::size(times));
    details.Timings.conStart = times[0];
    details.Timings.conEnd = times[1];
    details.Timings.sendStart = times[2];
    details.Timings.sendEnd = times[3];
    details.Timings.recvStart = times[4];
    details.Timings.recvEnd = times[5];

    // The unprefixed sizes serve the request side only when there is no
    // response for them to belong to.
    if (HasDetailsKey(map, "RequestRawSize")) {
        details.RequestRawSize = GetDetailsInt(map, "RequestRawSize", 0);
    } else if (!hasResponseHead) {
        details.RequestRawSize = GetDetailsInt(map, "RawSize", 0);
    }
    if (HasDetailsKey(map, "RequestUnzipSize")) {
        details.RequestUnzipSize = GetDetailsInt(map, "RequestUnzipSize", 0);
    } else if (!hasResponseHead) {
        details.RequestUnzipSize = GetDetailsInt(map, "UnzipSize", 0);
    } else if (requestBodyLength > 0) {
        details.RequestUnzipSize = static_cast<int32_t>(
            std::min<uint64_t>(requestBodyLength, std::numeric_limits<int32_t>::max()));
    }
    details.ResponseRawSize =
        GetDetailsInt(map, HasDetailsKey(map, "ResponseRawSize") ? "ResponseRawSize" : "RawSize", 0);
    details.ResponseUnzipSize =
        GetDetailsInt(map, HasDetailsKey(map, "ResponseUnzipSize") ? "ResponseUnzipSize" : "UnzipSize", 0);

    if (details.ProtocolVersion == kProtocolUnknown) {
        details.ProtocolVersion = ProtocolVersionFromEvidence(
            {details.StreamId, details.NegotiatedAlpn, details.IsGrpc, details.GrpcService,
             details.GrpcMethod, details.GrpcStatus, details.GrpcMessage, details.RequestMessageCount,
             details.ResponseMessageCount});
    }
}

std::string TransactionFilePath(std::string_view folderPrefix, uint32_t number, std::string_view suffix) {
    std::string path(folderPrefix);
    path += std::to_string(number);
    path += suffix;
    return path;
}

TransactionFile ReadTransactionFileChecked(std::string_view folderPrefix, uint32_t number, std::string_view suffix,
                                           uint64_t sizeLimit, ListedTransactionFiles listed) {
    TransactionFile file;
    struct stat info {};
    const int fd = OpenTransactionFile(folderPrefix, number, suffix, listed, info, file.Status);
    if (fd < 0) return file;
    const FileCloser closer(fd);
    file.Size = static_cast<uint64_t>(info.st_size);
    if (file.Size >= sizeLimit) {
        file.Status = TransactionFileStatus::TooLarge;
        return file;
    }

    // Read to the end, not just the size seen at opening: the file may grow.
    std::string& content = file.Content;
    content.resize(static_cast<size_t>(info.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == content.size()) content.resize(have + kReadChunk);
        const ssize_t n = ReadSome(fd, content.data() + have, content.size() - have);
        if (n < 0) {
            file.Status = TransactionFileStatus::ReadFailed;
            content.clear();
            return file;
        }
        if (n == 0) break;
        const bool shortRead = static_cast<size_t>(n) < content.size() - have;
        have += static_cast<size_t>(n);
        if (have >= sizeLimit) {
            file.Status = TransactionFileStatus::TooLarge;
            file.Size = have;
            content = std::string();
            return file;
        }
        // A regular file reads short only at its end: no further read needed.
        if (shortRead) break;
    }
    content.resize(have);
    return file;
}

std::string ReadTransactionFile(std::string_view folderPrefix, uint32_t number, std::string_view suffix) {
    return ReadTransactionFileChecked(folderPrefix, number, suffix).Content;
}

bool TransactionFileHasBytes(std::string_view folderPrefix, uint32_t number, std::string_view suffix,
                             ListedTransactionFiles listed) {
    struct stat info {};
    TransactionFileStatus status{};
    const int fd = OpenTransactionFile(folderPrefix, number, suffix, listed, info, status);
    if (fd < 0) return false;
    const FileCloser closer(fd);
    char byte = 0;
    return ReadSome(fd, &byte, 1) == 1;
}

DetailsFileRead LoadDetailsFileText(std::string_view folderPrefix, uint32_t number, std::string& text,
                                    ListedTransactionFiles listed) {
    text.clear();
    struct stat info {};
    TransactionFileStatus status{};
    const int fd = OpenTransactionFile(folderPrefix, number, kDetailsFileSuffix, listed, info, status);
    if (fd < 0) return status == TransactionFileStatus::Refused ? DetailsFileRead::Refused : DetailsFileRead::NotOpened;
    const FileCloser closer(fd);
    if (static_cast<uint64_t>(info.st_size) >= kDetailsFileSizeLimit) return DetailsFileRead::TooLarge;

    // Read whole, within the bound, before any line is taken: a file that
    // grows past the bound while it is read adds nothing.
    // A regular file reads short only at its end, so one read of the size
    // seen at opening and a byte more usually takes it whole.
    text.resize(static_cast<size_t>(info.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == text.size()) text.resize(have + kReadChunk);
        const ssize_t n = ReadSome(fd, text.data() + have, text.size() - have);
        if (n < 0) {
            // The whole lines read before the error.
            text.resize(std::string_view(text.data(), have).rfind('\n') + 1);
            return DetailsFileRead::ReadFailed;
        }
        if (n == 0) break;
        const bool shortRead = static_cast<size_t>(n) < text.size() - have;
        if (have + static_cast<size_t>(n) >= kDetailsFileSizeLimit) {
            text.clear();
            return DetailsFileRead::TooLarge;
        }
        have += static_cast<size_t>(n);
        if (shortRead) break;
    }
    text.resize(have);
    return DetailsFileRead::Read;
}

DetailsFileRead LoadDetailsFile(std::string_view folderPrefix, uint32_t number, DetailsMap& map,
                                ListedTransactionFiles listed) {
    std::string text;
    const DetailsFileRead read = LoadDetailsFileText(folderPrefix, number, text, listed);
    if (read == DetailsFileRead::Read || read == DetailsFileRead::ReadFailed) AddDetailsLines(text, map);
    return read;
}

}  // namespace velmora::formats
