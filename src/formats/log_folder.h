#pragma once
// The capture engine's log folders, as the program reads them back.
//
// Each transaction's files lie in a numeric folder, inside an hour folder
// ("3 PM"), inside a date folder ("5-3-2024"), anywhere below the folder the
// user picks. The files are named by the transaction's number followed by one
// of the suffixes below. The details file holds lines of a key, ": " and a
// value; the others hold raw heads, bodies and gRPC metadata.
//
// Paths split at '/' and, for folders copied from Windows, also at '\'.
// Nothing here fails loudly: an unreadable number reads as 0 or the default,
// a missing key gives the default, an unreadable file reads as empty.
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "session/session_item.h"

namespace velmora::formats {

// The suffixes of a transaction's files.
inline constexpr std::string_view kDetailsFileSuffix = "_details.txt";
inline constexpr std::string_view kRequestHeaderFileSuffix = "_request_header.txt";
inline constexpr std::string_view kRequestContentFileSuffix = "_request_content.dat";
inline constexpr std::string_view kResponseHeaderFileSuffix = "_response_header.txt";
inline constexpr std::string_view kResponseContentFileSuffix = "_response_content.dat";
inline constexpr std::string_view kRequestMetadataFileSuffix = "_request_metadata.txt";
inline constexpr std::string_view kResponseMetadataFileSuffix = "_response_metadata.txt";
inline constexpr std::string_view kResponseTrailersFileSuffix = "_response_trailers.txt";

// Every suffix above; a file's place here is its bit in ListedTransactionFiles.
inline constexpr std::array<std::string_view, 8> kTransactionFileSuffixes = {
    kDetailsFileSuffix,         kRequestHeaderFileSuffix,    kRequestContentFileSuffix,
    kResponseHeaderFileSuffix,  kResponseContentFileSuffix,  kRequestMetadataFileSuffix,
    kResponseMetadataFileSuffix, kResponseTrailersFileSuffix,
};

// Which of one transaction's files the walk of its folder saw: bit i stands
// for kTransactionFileSuffixes[i]. A name as TransactionFilePath writes it
// sets the bit in AsWritten; one that differs from it only in letter case
// sets it in OtherCase (both may be set). Whatever bears the name counts,
// folders and links included: opening it decides.
struct ListedTransactionFiles {
    bool Known = false;  // false: nothing was seen, every file is looked for
    uint8_t AsWritten = 0;
    uint8_t OtherCase = 0;
};

// ---------------------------------------------------------------------------
// Names and paths

// True when `fileName` is a details file name: decimal digits (at least one)
// followed by "_details.txt" in any case, the digits' value fitting in 32
// bits. `number` gets that value, or 0 when the test fails.
bool ParseDetailsFileName(std::string_view fileName, uint32_t& number);

// Splits `path` at its last separator. When the name after it is a details
// file name, gives its number and the folder prefix up to and including that
// separator; otherwise false with `number` 0 and `folderPrefix` empty.
bool SplitDetailsFilePath(uint32_t& number, std::string_view path, std::string& folderPrefix);

// Strips every trailing separator from `path`, then splits what is left at its
// last separator into `rest` (without it) and `segment`. False, with both
// outputs untouched, when no separator is left.
bool PopLastPathSegment(std::string_view path, std::string& rest, std::string& segment);

// Reads an hour folder name as "%d %2s" would: a number from 1 to 12, optional
// blanks, then "AM" or "PM" in any case (anything after those two letters is
// ignored). Gives the hour of the day, 0 to 23; false leaves `hour` untouched.
bool ParseHourFolder(const std::string& text, int32_t& hour);

// Where a details file lies in the folder layout; keys order the transactions
// by date folder, hour folder, numeric folder and transaction number.
struct LogFileSortKey {
    std::array<int32_t, 3> Date{};  // the date folder's three numbers, in the order written
    int32_t Hour = 0;               // 0 to 23
    uint32_t Folder = 0;            // the numeric folder
    uint32_t Number = 0;            // the transaction

    auto operator<=>(const LogFileSortKey&) const = default;
};

// The sort key of a details file's full path: the transaction number from the
// file name, then from the innermost outwards the numeric folder (its leading
// unsigned decimal number, 0 without one; fails beyond 32 bits), the hour folder
// and the date folder (three numbers read with "%d-%d-%d"). False, with `key`
// untouched, when any piece is missing or does not parse.
bool ParseLogFileSortKey(std::string_view path, LogFileSortKey& key);

// Appends the full path of every details file below `folder`, searching its
// subfolders depth first in the order the system lists them. Links to folders
// are not followed; folders that cannot be read are passed over. Whatever
// else bears a details file's name is listed (a link or a named pipe, say),
// so that reading it can refuse it and say so.
//
// When `index` is given, every entry is also noted there.
class LogFolderIndex;
void EnumerateDetailsFiles(const std::string& folder, std::vector<std::string>& paths,
                           LogFolderIndex* index = nullptr);

// The transaction files of the folders a walk passed through, by folder and
// transaction number, so that reading a transaction opens only the files that
// were there: a file that appears after the walk is not looked for, one that
// vanished since reads as missing.
class LogFolderIndex {
public:
    // Notes the entry at `path` (its folder up to and including the last '/',
    // then its name); names that are no transaction file are passed over, but
    // the folder counts as walked.
    void Add(std::string_view path);
    // What was seen of transaction `number` in `folderPrefix` (ending in '/');
    // not Known for a folder the walk did not pass through.
    ListedTransactionFiles Find(std::string_view folderPrefix, uint32_t number) const;

private:
    using Transactions = std::unordered_map<uint32_t, ListedTransactionFiles>;
    std::map<std::string, Transactions, std::less<>> folders_;
    Transactions* last_ = nullptr;  // the folder of the entry added last
    std::string lastFolder_;
};

// The order in which a log folder's transactions are taken: paths with a sort
// key by their keys (equal keys by the paths without regard to case), before
// every path without one; those by the paths without regard to case.
bool CompareLogFilePaths(const std::string& a, const std::string& b);

// Sorts `paths` into the order of CompareLogFilePaths, reading each path's
// sort key once: the same order std::sort with that comparison gives.
void SortLogFilePaths(std::vector<std::string>& paths);

// ---------------------------------------------------------------------------
// The details file

// Key to value, one entry per key: a later line replaces an earlier value.
// Keys compare exactly, case included.
using DetailsMap = std::map<std::string, std::string, std::less<>>;

// Splits a details line at its first ": " into the key before it and the value
// after it, each trimmed of white space at both ends. False (outputs untouched)
// when the line has no ": " or begins with it.
bool SplitDetailsLine(std::string_view line, std::string& key, std::string& value);

// Adds every line of a details file's `text` that `SplitDetailsLine` accepts.
// Lines end at LF; a CR before the LF belongs to the line break.
void AddDetailsLines(std::string_view text, DetailsMap& map);

bool HasDetailsKey(const DetailsMap& map, std::string_view key);

// The value of `key` with its escapes undone ("\\" a backslash, "\n" LF, "\r"
// CR; a backslash before anything else, or at the end, stays as it is), or
// `defaultValue` when the key is absent.
std::string GetDetailsString(const DetailsMap& map, std::string_view key,
                             std::string_view defaultValue = {});

// The leading decimal integer of the value (blanks, an optional sign, digits),
// saturated at the signed 32-bit bounds; 0 when the value does not begin with a
// number; `defaultValue` when the key is absent.
int32_t GetDetailsInt(const DetailsMap& map, std::string_view key, int32_t defaultValue);

// The leading unsigned decimal number of the value, read in 64 bits; 0 when
// the key is absent, the value does not begin with a number, or the number
// (a negative one included) does not fit in 32 bits.
uint32_t GetDetailsUInt32(const DetailsMap& map, std::string_view key);

// What the details of one transaction say.
struct TransactionDetails {
    std::string Url;
    std::string Status;  // the response's status line
    std::string User;
    std::string App;
    std::string IpAddr;
    int32_t Is64Bit = 0;
    int32_t IsClient = 1;
    uint32_t ConnectionId = 0;
    uint32_t StreamId = 0;
    int32_t ProtocolVersion = session::kProtocolUnknown;
    std::string NegotiatedAlpn;
    int32_t IsGrpc = 0;
    std::string GrpcService;
    std::string GrpcMethod;
    std::string GrpcStatus;
    std::string GrpcMessage;
    std::string GrpcEncoding;
    std::string GrpcAcceptEncoding;
    int32_t RequestRawSize = 0;
    int32_t RequestUnzipSize = 0;
    int32_t ResponseRawSize = 0;
    int32_t ResponseUnzipSize = 0;
    int32_t RequestMessageCount = 0;
    int32_t ResponseMessageCount = 0;
    link::TimingBlock Timings;  // only the first six times are read
};

// Fills `details` from `map`. `requestBodyLength` is the size of the request
// body file (it stands in for the request's unzipped size when neither key
// gives it and there is a response head; beyond the 32-bit range it counts as
// 2,147,483,647); `hasResponseHead` tells whether the response head file is
// non-empty. The unprefixed "RawSize" and "UnzipSize" always serve the
// response side and serve the request side only without a response head. A
// ProtocolVersion of 0 is derived from the ALPN, stream id and gRPC facts.
// "Timings" holds up to six times joined by ':' (connecting, sending and
// receiving, each start and end); those after the first unreadable one stay 0.
// Start from a default-constructed record.
void ReadDetailsFile(const DetailsMap& map, uint64_t requestBodyLength, bool hasResponseHead,
                     TransactionDetails& details);

// ---------------------------------------------------------------------------
// Files of one transaction

// `folderPrefix` (ending in its separator), the decimal `number` and `suffix`.
std::string TransactionFilePath(std::string_view folderPrefix, uint32_t number, std::string_view suffix);

// Files are opened only when they are regular files of their own: a symbolic
// link in a file's place is not followed (it could lead out of the folder to
// any file the user can read), and a named pipe, device or socket is refused
// without blocking.

// A transaction file's content is never 4 GiB or more.
inline constexpr uint64_t kTransactionFileSizeLimit = uint64_t{1} << 32;
// A details file holds a few short lines; one larger than this is refused
// unread.
inline constexpr uint64_t kDetailsFileSizeLimit = uint64_t{4} << 20;

enum class TransactionFileStatus {
    Read,        // `Content` holds the whole file (perhaps empty)
    Missing,     // no file that can be opened, or a folder in its place
    Refused,     // a symbolic link, named pipe, device or socket in the file's place
    TooLarge,    // the file reached the size limit; `Content` is empty
    ReadFailed,  // reading stopped on an error; `Content` is empty
};

struct TransactionFile {
    TransactionFileStatus Status = TransactionFileStatus::Missing;
    std::string Content;
    uint64_t Size = 0;  // the file's size when it was opened, whether read or not
};

// The whole content, in binary, of the transaction's file with `suffix`, read
// only while it stays below `sizeLimit` bytes. Throws std::bad_alloc when its
// content does not fit in memory.
// With `listed` Known, a file the walk did not see is missing unopened.
TransactionFile ReadTransactionFileChecked(std::string_view folderPrefix, uint32_t number, std::string_view suffix,
                                           uint64_t sizeLimit = kTransactionFileSizeLimit,
                                           ListedTransactionFiles listed = {});

// The content of ReadTransactionFileChecked: empty when the file is missing,
// refused, empty, unreadable or 4 GiB or larger.
std::string ReadTransactionFile(std::string_view folderPrefix, uint32_t number, std::string_view suffix);

// Whether the transaction's file with `suffix` opens as above and holds at
// least one byte, read without loading it.
bool TransactionFileHasBytes(std::string_view folderPrefix, uint32_t number, std::string_view suffix,
                             ListedTransactionFiles listed = {});

enum class DetailsFileRead {
    Read,        // `map` holds the file's entries
    NotOpened,   // there is no details file that can be opened
    ReadFailed,  // reading stopped on an error; `map` holds the lines read before it
    Refused,     // a symbolic link, named pipe, device or socket in its place; `map` is untouched
    TooLarge,    // kDetailsFileSizeLimit bytes or more; `map` is untouched
};

// Reads the transaction's details file into `map`; `listed` as for
// ReadTransactionFileChecked.
DetailsFileRead LoadDetailsFile(std::string_view folderPrefix, uint32_t number, DetailsMap& map,
                                ListedTransactionFiles listed = {});
// The same, giving the text whose lines LoadDetailsFile takes into its map
// (AddDetailsLines), so that a caller may keep it and parse it again later.
DetailsFileRead LoadDetailsFileText(std::string_view folderPrefix, uint32_t number, std::string& text,
                                    ListedTransactionFiles listed = {});

}  // namespace velmora::formats
