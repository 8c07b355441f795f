// An engine log folder's pieces read from buffers: a details file's path
// (names, hour and date folders, sort keys) and its text (lines, values,
// the transaction's details), with the request body's size and whether a
// response head exists.
//
// Beyond surviving: a path split into folder and details name gives them
// back; a path's last segment is what follows its last separator; a details
// name's number prints to a name that reads the same number; hours stay
// within the day; only a details file's path has a sort key; the path order
// is a strict order; keys and values are trimmed, and a value without
// escapes reads back unchanged.
#include <string>

#include "formats/log_folder.h"
#include "fuzz_input.h"
#include "platform/white_space.h"

using namespace velmora::formats;
using namespace velmora::fuzz;
using velmora::platform::TrimWhiteSpace;

namespace {

// Paths split at both, as folders copied from Windows need.
constexpr std::string_view kSeparators = "/\\";

void CheckPath(std::string_view path, std::string_view other) {
    uint32_t number = 0;
    std::string prefix;
    const bool split = SplitDetailsFilePath(number, path, prefix);
    if (split) {
        // The folder ends at the last separator.
        FUZZ_CHECK(path.substr(0, prefix.size()) == prefix);
        FUZZ_CHECK(!prefix.empty() && kSeparators.find(prefix.back()) != std::string_view::npos);
        FUZZ_CHECK(path.find_first_of(kSeparators, prefix.size()) == std::string_view::npos);
        uint32_t again = 0;
        FUZZ_CHECK(ParseDetailsFileName(path.substr(prefix.size()), again) && again == number);
        const std::string printed = TransactionFilePath(prefix, number, kDetailsFileSuffix);
        uint32_t printedNumber = 0;
        std::string printedPrefix;
        FUZZ_CHECK(SplitDetailsFilePath(printedNumber, printed, printedPrefix));
        FUZZ_CHECK(printedNumber == number && printedPrefix == prefix);
    } else {
        FUZZ_CHECK(number == 0 && prefix.empty());
    }
    std::string rest, segment;
    if (PopLastPathSegment(path, rest, segment)) {
        // rest, one separator, the segment, then only separators.
        FUZZ_CHECK(!segment.empty() && segment.find_first_of(kSeparators) == std::string::npos);
        FUZZ_CHECK(path.starts_with(rest) && rest.size() + 1 + segment.size() <= path.size());
        FUZZ_CHECK(kSeparators.find(path[rest.size()]) != std::string_view::npos);
        FUZZ_CHECK(path.substr(rest.size() + 1, segment.size()) == segment);
        FUZZ_CHECK(path.find_first_not_of(kSeparators, rest.size() + 1 + segment.size()) == std::string_view::npos);
    }
    int32_t hour = -1;
    if (ParseHourFolder(std::string(path), hour)) FUZZ_CHECK(hour >= 0 && hour <= 23);
    LogFileSortKey key;
    if (ParseLogFileSortKey(path, key)) {
        FUZZ_CHECK(key.Hour >= 0 && key.Hour <= 23);
        FUZZ_CHECK(split && key.Number == number);
    }
    const std::string a(path), b(other);
    FUZZ_CHECK(!CompareLogFilePaths(a, a));
    FUZZ_CHECK(!(CompareLogFilePaths(a, b) && CompareLogFilePaths(b, a)));
}

void CheckDetails(std::string_view text, uint64_t requestBodyLength, bool hasResponseHead) {
    DetailsMap map;
    AddDetailsLines(text, map);
    for (const auto& [key, value] : map) {
        FUZZ_CHECK(key.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
        FUZZ_CHECK(TrimWhiteSpace(key) == key && TrimWhiteSpace(value) == value);
        FUZZ_CHECK(HasDetailsKey(map, key));
        const std::string unescaped = GetDetailsString(map, key);
        if (value.find('\\') == std::string::npos) FUZZ_CHECK(unescaped == value);
        FUZZ_CHECK(unescaped.size() <= value.size());
        GetDetailsInt(map, key, -7);
        GetDetailsUInt32(map, key);
    }
    TransactionDetails details;
    ReadDetailsFile(map, requestBodyLength, hasResponseHead, details);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t control = in.U8();
    const uint64_t requestBodyLength = control & 2 ? in.U64() : in.U16();
    const std::string_view path = in.PieceText(1024);
    const std::string_view other = in.PieceText(1024);
    CheckPath(path, other);
    CheckDetails(in.RestText(), requestBodyLength, control & 1);
    return 0;
}
