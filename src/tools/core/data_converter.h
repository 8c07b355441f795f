#pragma once
// The data converter's toolkit-free half: URL escaping, Base64 and
// hexadecimal, each way, on text and on files. Bytes go in; the result bytes
// or the operation's one failure message come out.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::ui {
class ModalPresenter;
}

namespace velmora::tools {

enum class ConvertOperation {
    EncodeUrl = 0,
    EncodeBase64 = 1,
    EncodeBase64File = 2,
    EncodeHex = 3,
    EncodeHexFile = 4,
    DecodeUrl = 5,
    DecodeBase64 = 6,
    DecodeBase64File = 7,
    DecodeHex = 8,
    DecodeHexFile = 9,
};

inline constexpr char kCannotEncodeString[] = "Cannot encode provided string.";
inline constexpr char kCannotEncodeFile[] = "Cannot encode provided file.";
inline constexpr char kCannotDecodeString[] = "Cannot decode provided string.";
inline constexpr char kCannotDecodeFile[] = "Cannot decode provided file.";

// The largest file the converter reads, and the line that follows the file
// message when a chosen file is larger.
inline constexpr uint64_t kConvertFileLimit = uint64_t{64} << 20;
inline constexpr char kFileLimitLine[] = "Files larger than 64 MiB are not converted.";
// The line that follows the message when the result cannot be allocated.
inline constexpr char kMemoryLimitLine[] = "The result does not fit in the memory available.";

// The longest text the URL operations give.
inline constexpr size_t kUrlResultLimit = 4095;
// Base64 text gets a CR LF after every full line of this many characters.
inline constexpr size_t kBase64LineLength = 76;

// The failure message of `operation`.
const char* ConvertFailureMessage(ConvertOperation operation);
bool IsFileOperation(ConvertOperation operation);

// The outcome of one operation on bytes.
struct ConvertOutcome {
    enum class Status { Done, Failed, OutOfMemory };
    Status status = Status::Done;
    std::string bytes;  // the result when Done
};

// The codecs. Each gives the whole result; the decodings keep 0 bytes (the
// views cut them, see ShownText).
ConvertOutcome EscapeUrl(std::string_view bytes);
ConvertOutcome UnescapeUrl(std::string_view text);
ConvertOutcome EncodeBase64Lines(std::string_view bytes);
ConvertOutcome DecodeBase64Text(std::string_view text);
ConvertOutcome EncodeHexText(std::string_view bytes);
ConvertOutcome DecodeHexText(std::string_view text);

// Decoded bytes as the output view shows them: up to the first 0 byte.
std::string_view ShownText(std::string_view decoded);

// Reads a whole file of at most kConvertFileLimit bytes without reading past
// the limit. Anything but a regular file (a named pipe, a device) is refused
// without waiting.
struct FileReadOutcome {
    enum class Status { Done, CannotOpen, NotRegular, TooLarge, ReadFailed, OutOfMemory };
    Status status = Status::Done;
    std::string bytes;
};
FileReadOutcome ReadConvertFile(const std::string& path);

// The mode a new file gets: 0666 less the process's umask.
unsigned NewFileModeFromUmask();

// What the output view shows after an operation, and whether the input view
// is emptied (a file encoding empties it once the file is open).
struct ConvertResult {
    bool ran = false;     // false: empty input, nothing shown and no message
    bool failed = false;  // `output` is the failure message (and limit line)
    bool emptyInput = false;
    std::string output;
};

// Runs `operation` on the input view's bytes. The file dialogs go through
// the modal seam (RunModal with `toolkit`, owned by `parent`); `startFileWork`
// is called once a file has been chosen, before it is read or written (the
// window shows its wait cursor from then on).
ConvertResult RunConvertOperation(ConvertOperation operation, std::string_view input, ui::ModalPresenter& toolkit,
                                  void* parent = nullptr, const std::function<void()>& startFileWork = {});

}  // namespace velmora::tools
