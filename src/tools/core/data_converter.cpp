/*
 * Runs the data converter's ten operations. RunConvertOperation sends the file encodings to
 * EncodeFile, which asks for a file through the modal seam and reads it with ReadConvertFile. The
 * file decodings go to DecodeIntoFile, which decodes in memory and then writes through an
 * AtomicFileWriter, and the text operations go straight to RunCodec. Each codec returns a
 * ConvertOutcome, which FromOutcome or FailWith turns into the ConvertResult the view shows. A
 * failure shows the operation's one message, sometimes followed by a limit line. startFileWork
 * runs only once a file has been chosen.
 */
#include "tools/core/data_converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/base64.h"
#include "platform/folders.h"
#include "platform/regular_file.h"
#include "widgets/core/modal_seam.h"

namespace velmora::tools {

namespace {

// Hex encoding writes uppercase digits, while URL escaping uses the lowercase table below.
// Decoding accepts both cases.
constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kHexLower[] = "0123456789abcdef";

ConvertOutcome Failed() {
    return {ConvertOutcome::Status::Failed, {}};
}
ConvertOutcome OutOfMemory() {
    return {ConvertOutcome::Status::OutOfMemory, {}};
}

// Gives -1 for anything that is not a hex digit, and callers treat that as failure.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// '%' is kept, so already escaped text such as "a%20b" passes through unchanged. The c != 0 test
// is needed because strchr also finds the terminating 0 and would otherwise keep a 0 byte.
bool KeptInUrl(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("!%'()*-./:_~", c) != nullptr;
}

bool IsEncodeOperation(ConvertOperation operation) {
    switch (operation) {
        case ConvertOperation::EncodeUrl:
        case ConvertOperation::EncodeBase64:
        case ConvertOperation::EncodeBase64File:
        case ConvertOperation::EncodeHex:
        case ConvertOperation::EncodeHexFile:
            return true;
        default:
            return false;
    }
}

// File and text variants share one codec. A value outside the enum falls through to Failed.
ConvertOutcome RunCodec(ConvertOperation operation, std::string_view input) {
    switch (operation) {
        case ConvertOperation::EncodeUrl:
            return EscapeUrl(input);
        case ConvertOperation::DecodeUrl:
            return UnescapeUrl(input);
        case ConvertOperation::EncodeBase64:
        case ConvertOperation::EncodeBase64File:
            return EncodeBase64Lines(input);
        case ConvertOperation::DecodeBase64:
        case ConvertOperation::DecodeBase64File:
            return DecodeBase64Text(input);
        case ConvertOperation::EncodeHex:
        case ConvertOperation::EncodeHexFile:
            return EncodeHexText(input);
        case ConvertOperation::DecodeHex:
        case ConvertOperation::DecodeHexFile:
            return DecodeHexText(input);
    }
    return Failed();
}

// Example: EncodeBase64File on a file that is too large gives "Cannot encode provided file." then
// a newline then kFileLimitLine.
ConvertResult FailWith(ConvertOperation operation, std::string_view limitLine = {}) {
    ConvertResult result;
    result.ran = true;
    result.failed = true;
    result.output = ConvertFailureMessage(operation);
    if (!limitLine.empty()) {
        result.output += "\n";
        result.output += limitLine;
    }
    return result;
}

// The line under the failure message when the chosen path is no regular file.
std::string NotRegularFileLine() {
    std::string line = "Not read: ";
    line += platform::kNotRegularFileText;
    line += '.';
    return line;
}

// Only the text decodings DecodeBase64 and DecodeHex are cut at the first 0 byte. File decodings
// never come here, and encoded output is shown whole.
ConvertResult FromOutcome(ConvertOperation operation, ConvertOutcome outcome) {
    if (outcome.status == ConvertOutcome::Status::Failed) return FailWith(operation);
    if (outcome.status == ConvertOutcome::Status::OutOfMemory) return FailWith(operation, kMemoryLimitLine);
    ConvertResult result;
    result.ran = true;
    const bool decoded = operation == ConvertOperation::DecodeBase64 || operation == ConvertOperation::DecodeHex;
    result.output = decoded ? std::string(ShownText(outcome.bytes)) : std::move(outcome.bytes);
    return result;
}

// If the dialog is cancelled or returns an empty path, the message is shown, startFileWork is not
// called and the input is kept.
ConvertResult EncodeFile(ConvertOperation operation, ui::ModalPresenter& toolkit, void* parent,
                         const std::function<void()>& startFileWork) {
    ui::ModalRequest request;
    request.kind = ui::ModalKind::OpenFile;
    request.text = "Choose the file to encode";
    request.parent = parent;
    const ui::ModalAnswer answer = ui::RunModal(request, toolkit);
    if (answer.result != ui::IDOK || answer.path.empty()) return FailWith(operation);
    if (startFileWork) startFileWork();

    FileReadOutcome file = ReadConvertFile(answer.path);
    ConvertResult result;
    // CannotOpen and NotRegular return straight away, so the input view is not emptied. The cases
    // that break out below do empty it.
    switch (file.status) {
        case FileReadOutcome::Status::CannotOpen:
            return FailWith(operation);
        case FileReadOutcome::Status::NotRegular:
            return FailWith(operation, NotRegularFileLine());
        case FileReadOutcome::Status::TooLarge:
            result = FailWith(operation, kFileLimitLine);
            break;
        case FileReadOutcome::Status::ReadFailed:
            result = FailWith(operation);
            break;
        case FileReadOutcome::Status::OutOfMemory:
            result = FailWith(operation, kMemoryLimitLine);
            break;
        case FileReadOutcome::Status::Done:
            result = FromOutcome(operation, RunCodec(operation, file.bytes));
            break;
    }
    // The file is open: the input gives way to it whatever the reading gave.
    result.emptyInput = true;
    return result;
}

// The caller has already returned early on empty input, so `input` is never empty here.
ConvertResult DecodeIntoFile(ConvertOperation operation, std::string_view input, ui::ModalPresenter& toolkit,
                             void* parent, const std::function<void()>& startFileWork) {
    ui::ModalRequest request;
    request.kind = ui::ModalKind::SaveFile;
    request.text = "Save the decoded bytes as";
    request.parent = parent;
    const ui::ModalAnswer answer = ui::RunModal(request, toolkit);
    if (answer.result != ui::IDOK || answer.path.empty()) return FailWith(operation);
    if (startFileWork) startFileWork();

    // Decoded in memory first: a failure leaves the chosen file as it was.
    ConvertOutcome decoded = RunCodec(operation, input);
    if (decoded.status == ConvertOutcome::Status::Failed) return FailWith(operation);
    if (decoded.status == ConvertOutcome::Status::OutOfMemory) return FailWith(operation, kMemoryLimitLine);

    platform::AtomicFileWriter writer;
    // The new file gets 0666 less the umask. An open failure is reported with the not-regular line
    // only when the writer's error number says so.
    if (!writer.Open(answer.path, NewFileModeFromUmask())) {
        // A named pipe or a device in the chosen file's place is not replaced.
        const bool notRegular = writer.ErrorNumber() == platform::kNotRegularFileError;
        return notRegular ? FailWith(operation, NotRegularFileLine()) : FailWith(operation);
    }
    // A failed write or commit shows the plain message. On success nothing is shown: ran is true,
    // failed is false and output is empty.
    if (!writer.Write(decoded.bytes.data(), decoded.bytes.size()) || !writer.Commit()) return FailWith(operation);
    ConvertResult result;
    result.ran = true;
    return result;
}

}  // namespace

// Example: DecodeHexFile is a file decoding, so it gives kCannotDecodeFile.
const char* ConvertFailureMessage(ConvertOperation operation) {
    const bool encode = IsEncodeOperation(operation);
    if (IsFileOperation(operation)) return encode ? kCannotEncodeFile : kCannotDecodeFile;
    return encode ? kCannotEncodeString : kCannotDecodeString;
}

bool IsFileOperation(ConvertOperation operation) {
    return operation == ConvertOperation::EncodeBase64File || operation == ConvertOperation::EncodeHexFile ||
           operation == ConvertOperation::DecodeBase64File || operation == ConvertOperation::DecodeHexFile;
}

// Each byte adds 1 or 3 characters, and the check comes before each addition, so the result never
// passes kUrlResultLimit and the whole operation fails instead of cutting. Example: 1365 spaces
// give exactly 4095 characters, and 1366 fail.
ConvertOutcome EscapeUrl(std::string_view bytes) {
    std::string out;
    out.reserve(kUrlResultLimit);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (KeptInUrl(c)) {
            if (out.size() + 1 > kUrlResultLimit) return Failed();
            out.push_back(ch);
        } else {
            if (out.size() + 3 > kUrlResultLimit) return Failed();
            out.push_back('%');
            out.push_back(kHexLower[c >> 4]);
            out.push_back(kHexLower[c & 0x0F]);
        }
    }
    return {ConvertOutcome::Status::Done, std::move(out)};
}

// '+' is copied as it is. Only %XX sequences are decoded, with hex digits in either case.
ConvertOutcome UnescapeUrl(std::string_view text) {
    std::string out;
    out.reserve(std::min(text.size(), kUrlResultLimit));
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '%') {
            // There must be two characters after the '%': "%4" at the end of the text fails.
            if (i + 2 >= text.size()) return Failed();
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return Failed();
            ch = static_cast<char>(high * 16 + low);
            // "%00" fails, but a literal 0 byte in the text is copied like any other byte.
            if (ch == 0) return Failed();
            i += 2;
        }
        if (out.size() + 1 > kUrlResultLimit) return Failed();
        out.push_back(ch);
    }
    return {ConvertOutcome::Status::Done, std::move(out)};
}

// Empty input gives Done with empty bytes. An empty encoding of non-empty input is taken as an
// allocation failure.
ConvertOutcome EncodeBase64Lines(std::string_view bytes) {
    if (bytes.empty()) return {};
    try {
        const std::string plain = platform::Base64Encode(bytes);
        if (plain.empty()) return OutOfMemory();
        std::string out;
        out.reserve(plain.size() + plain.size() / kBase64LineLength * 2);
        for (size_t at = 0; at < plain.size(); at += kBase64LineLength) {
            const size_t length = std::min(kBase64LineLength, plain.size() - at);
            out.append(plain, at, length);
            // A CR LF follows every full line, including a full last line. Example: 57 bytes
            // encode to 76 characters plus CR LF, and 58 bytes encode to 80 characters, written as
            // 76, CR LF, then 4.
            if (length == kBase64LineLength) out += "\r\n";
        }
        return {ConvertOutcome::Status::Done, std::move(out)};
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

// The buffer is sized by Base64DecodedMaxLength and cut to what Base64DecodeTo wrote. This path
// never returns Failed; only an allocation failure is reported.
ConvertOutcome DecodeBase64Text(std::string_view text) {
    try {
        std::string out(platform::Base64DecodedMaxLength(text.size()), '\0');
        out.resize(platform::Base64DecodeTo(text, out.data()));
        return {ConvertOutcome::Status::Done, std::move(out)};
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

// Two uppercase digits per byte: byte 10 becomes "0A". Empty input gives an empty result.
ConvertOutcome EncodeHexText(std::string_view bytes) {
    try {
        std::string out;
        out.reserve(bytes.size() * 2);
        for (const char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            out.push_back(kHexUpper[c >> 4]);
            out.push_back(kHexUpper[c & 0x0F]);
        }
        return {ConvertOutcome::Status::Done, std::move(out)};
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

// Odd lengths fail at once. Every pair must be two hex digits, with no spaces allowed, so "0a"
// gives byte 10 and "0 a0" fails.
ConvertOutcome DecodeHexText(std::string_view text) {
    if (text.size() % 2 != 0) return Failed();
    try {
        std::string out;
        out.reserve(text.size() / 2);
        for (size_t i = 0; i < text.size(); i += 2) {
            const int high = HexValue(text[i]);
            const int low = HexValue(text[i + 1]);
            if (high < 0 || low < 0) return Failed();
            out.push_back(static_cast<char>(high * 16 + low));
        }
        return {ConvertOutcome::Status::Done, std::move(out)};
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

// With no 0 byte, find returns npos and the whole view is kept.
std::string_view ShownText(std::string_view decoded) {
    return decoded.substr(0, decoded.find('\0'));
}

FileReadOutcome ReadConvertFile(const std::string& path) {
    FileReadOutcome result;
    platform::FileOpenProblem problem;
    struct stat st {};
    const int fd = platform::OpenRegularFileForReading(path, &problem, &st);
    if (fd < 0) {
        result.status = problem.notRegular ? FileReadOutcome::Status::NotRegular : FileReadOutcome::Status::CannotOpen;
        return result;
    }
    // The size comes from the stat the open call filled in. The limit is checked before any
    // allocation, and a file of exactly 64 MiB is still read.
    if (static_cast<uint64_t>(st.st_size) > kConvertFileLimit) {
        ::close(fd);
        result.status = FileReadOutcome::Status::TooLarge;
        return result;
    }
    try {
        result.bytes.resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        result.status = FileReadOutcome::Status::OutOfMemory;
        return result;
    }
    size_t got = 0;
    while (got < result.bytes.size()) {
        const ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
        // An interrupted read is retried. Any other error, or end of file, stops the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // A file that shrank while read, or grew past its size, is not the whole
    // file.
    char extra = 0;
    // The one-byte read must return 0 (end of file) to prove no bytes were added after the size
    // was taken.
    const bool whole = got == result.bytes.size() && ::read(fd, &extra, 1) == 0;
    ::close(fd);
    if (!whole) {
        result.bytes.clear();
        result.status = FileReadOutcome::Status::ReadFailed;
    }
    return result;
}

// The "e" mode opens the file close-on-exec. Reading the Umask line does not change the process's
// umask.
unsigned NewFileModeFromUmask() {
    unsigned mask = 0;
    bool found = false;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                found = true;
                break;
            }
        }
        std::fclose(status);
    }
    if (!found) {
        // umask only reports the mask by setting a new one, so 022 is set and the previous mask
        // restored at once.
        const mode_t previous = ::umask(022);
        ::umask(previous);
        mask = previous;
    }
    // Example: a umask of 022 gives 0644, and 077 gives 0600.
    return 0666u & ~mask;
}

ConvertResult RunConvertOperation(ConvertOperation operation, std::string_view input, ui::ModalPresenter& toolkit,
                                  void* parent, const std::function<void()>& startFileWork) {
    // File encodings read no input, so they run even when the input view is empty.
    if (operation == ConvertOperation::EncodeBase64File || operation == ConvertOperation::EncodeHexFile) {
        return EncodeFile(operation, toolkit, parent, startFileWork);
    }
    // Empty input gives a default result with ran false, so nothing is shown and no dialog opens.
    if (input.empty()) return {};
    if (operation == ConvertOperation::DecodeBase64File || operation == ConvertOperation::DecodeHexFile) {
        return DecodeIntoFile(operation, input, toolkit, parent, startFileWork);
    }
    return FromOutcome(operation, RunCodec(operation, input));
}

}  // namespace velmora::tools
