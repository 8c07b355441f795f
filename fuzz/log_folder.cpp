// An engine log folder's pieces read from buffers: a details file's path
// (names, hour and date folders, sort keys) and its text (lines, values,
// the transaction's details), with the request body's size and whether a
// response head exists.
//
// Beyond surviving: a path split into folder and details name gives them
// back; a details name's number prints to a name that reads the same number;
// hours stay within the day; the path order is a strict order; a value
// without escapes reads back unchanged.
#include <string>

#include "formats/log_folder.h"
#include "fuzz_input.h"

using namespace velmora::formats;
using namespace velmora::fuzz;

namespace {

void CheckPath(std::string_view path, std::string_view other) {
    uint32_t number = 0;
    std::string prefix;
    if (SplitDetailsFilePath(number, path, prefix)) {
        FUZZ_CHECK(path.substr(0, prefix.size()) == prefix);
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
        FUZZ_CHECK(rest.size() < path.size());
        FUZZ_CHECK(segment.find_first_of("/\\") == std::string::npos);
    }
    int32_t hour = -1;
    if (ParseHourFolder(std::string(path), hour)) FUZZ_CHECK(hour >= 0 && hour <= 23);
    LogFileSortKey key;
    if (ParseLogFileSortKey(path, key)) {
        FUZZ_CHECK(key.Hour >= 0 && key.Hour <= 23);
        FUZZ_CHECK(key.Number == number);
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
