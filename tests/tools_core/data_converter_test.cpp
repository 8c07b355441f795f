// The data converter's operations on text and on files, without a window.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/regular_file.h"
#include "support/blocking_paths.h"
#include "support/test_env.h"
#include "tools/core/data_converter.h"
#include "widgets/core/modal_seam.h"

using velmora::tools::ConvertOperation;
using velmora::tools::ConvertResult;
using velmora::tools::RunConvertOperation;
using velmora::ui::IDCANCEL;
using velmora::ui::IDOK;
using velmora::ui::ModalKind;
using velmora::ui::ScopedModalOverride;
using velmora::ui::ScriptedModalPresenter;

namespace {

// Any request that reaches the toolkit is a fault in these tests.
class RefusingPresenter : public velmora::ui::ModalPresenter {
public:
    // Fails the running test without stopping it and returns an empty answer, so a stray dialog
    // shows up as a test failure instead of a window; tests pass it as the toolkit while any
    // intended dialog is routed elsewhere.
    velmora::ui::ModalAnswer Present(const velmora::ui::ModalRequest&) override {
        ADD_FAILURE() << "a dialog reached the toolkit";
        return {};
    }
};

// One text conversion and what it must give: output holds the converted text when failed is false,
// and the operation's failure message when it is true.
struct TextCase {
    ConvertOperation operation;
    std::string input;
    std::string output;  // the result, or the failure message
    bool failed;
};

constexpr const char* kEncodeString = "Cannot encode provided string.";
constexpr const char* kDecodeString = "Cannot decode provided string.";

// Runs an operation on typed text with a presenter that refuses every dialog, so text operations
// are checked to finish without asking the user anything.
ConvertResult RunOnText(ConvertOperation operation, const std::string& input) {
    RefusingPresenter toolkit;
    return RunConvertOperation(operation, input, toolkit);
}

// Each case must run, must not ask for the input box to be cleared, and must match both the failed
// flag and the text; SCOPED_TRACE prints the operation number and input, so one failing case among
// many is easy to find.
void ExpectCases(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(c.operation) << " on \"" << c.input
                                        << "\"");
        const ConvertResult result = RunOnText(c.operation, c.input);
        EXPECT_TRUE(result.ran);
        EXPECT_EQ(result.failed, c.failed);
        EXPECT_EQ(result.output, c.output);
        EXPECT_FALSE(result.emptyInput);
    }
}

// Builds the long inputs at the limits below without long literals.
std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

// The limit is on the escaped output: 4095 characters pass and 4096 fail. With 4092 letters and a
// blank the output is 4092 + 3 = 4095 characters and succeeds; with 4093 letters it reaches 4096
// and fails, though the input is only 4094 long. A lone percent sign is kept as it is, not
// escaped.
TEST(DataConverterText, UrlEscapingKeepsItsCharactersAndEscapesEveryOtherByteInLowerCase) {
    const std::string kept = "ABCXYZabcxyz0189!%'()*-./:_~";
    ExpectCases({
        {ConvertOperation::EncodeUrl, kept, kept, false},
        {ConvertOperation::EncodeUrl, "a b&c", "a%20b%26c", false},
        {ConvertOperation::EncodeUrl, "100%", "100%", false},
        {ConvertOperation::EncodeUrl, "\xc3\xa9", "%c3%a9", false},  // each byte of a UTF-8 letter
        {ConvertOperation::EncodeUrl, "+=?#\t\n\x7f\xff", "%2b%3d%3f%23%09%0a%7f%ff", false},
        // At the limit and one beyond, both for kept characters and for escapes.
        {ConvertOperation::EncodeUrl, Repeat('a', 4095), Repeat('a', 4095), false},
        {ConvertOperation::EncodeUrl, Repeat('a', 4096), kEncodeString, true},
        {ConvertOperation::EncodeUrl, Repeat('a', 4092) + " ", Repeat('a', 4092) + "%20", false},
        {ConvertOperation::EncodeUrl, Repeat('a', 4093) + " ", kEncodeString, true},
    });
}

// Hex digits are read in either case, and a plus sign stays a plus. An escape cut short by the
// end, one with a non-hex digit and one giving a 0 byte all fail. The 4095-character limit is on
// the decoded output: 4094 letters plus "%41" is 4097 characters of input but 4095 of output and
// passes, while 4095 letters plus "%41" gives 4096 and fails.
TEST(DataConverterText, UrlDecodingTakesBothCasesKeepsPlusAndFailsOnBrokenEscapes) {
    ExpectCases({
        {ConvertOperation::DecodeUrl, "%41%42", "AB", false},
        {ConvertOperation::DecodeUrl, "%c3%A9%7e", "\xc3\xa9~", false},
        {ConvertOperation::DecodeUrl, "a+b c", "a+b c", false},
        {ConvertOperation::DecodeUrl, "abc%", kDecodeString, true},
        {ConvertOperation::DecodeUrl, "%4", kDecodeString, true},
        {ConvertOperation::DecodeUrl, "%zz", kDecodeString, true},
        {ConvertOperation::DecodeUrl, "%4g", kDecodeString, true},
        {ConvertOperation::DecodeUrl, "a%00b", kDecodeString, true},
        {ConvertOperation::DecodeUrl, Repeat('a', 4095), Repeat('a', 4095), false},
        {ConvertOperation::DecodeUrl, Repeat('a', 4094) + "%41", Repeat('a', 4094) + "A", false},
        {ConvertOperation::DecodeUrl, Repeat('a', 4095) + "%41", kDecodeString, true},
    });
}

// Encoding adds CR LF after each complete 76-character line, including the last one when the input
// fills lines exactly, and nothing after a shorter last line. 57 bytes give 57 / 3 * 4 = 76
// characters, so 57 bytes end in one break, 58 add a padded group after it, and 114 give two full
// lines, each followed by a break. Decoding skips blanks, line breaks and characters outside the
// alphabet, accepts a missing pad, and does not report failure.
TEST(DataConverterText, Base64BreaksAfterEveryFullLineAndDecodesLeniently) {
    const std::string line = "QUFB";  // "AAA"
    std::string fullLine;
    for (int i = 0; i < 19; ++i)
        fullLine += line;  // 57 bytes give 76 characters
    ExpectCases({
        {ConvertOperation::EncodeBase64, "abc", "YWJj", false},
        {ConvertOperation::EncodeBase64, "ab", "YWI=", false},
        {ConvertOperation::EncodeBase64, Repeat('A', 57), fullLine + "\r\n", false},
        {ConvertOperation::EncodeBase64, Repeat('A', 58), fullLine + "\r\nQQ==", false},
        {ConvertOperation::EncodeBase64, Repeat('A', 114), fullLine + "\r\n" + fullLine + "\r\n", false},
        {ConvertOperation::DecodeBase64, "YW Jj", "abc", false},
        {ConvertOperation::DecodeBase64, fullLine + "\r\nQQ==", Repeat('A', 58), false},
        {ConvertOperation::DecodeBase64, "YWI", "ab", false},  // three-character final group
        {ConvertOperation::DecodeBase64, "YQ", "a", false},    // two-character final group
        {ConvertOperation::DecodeBase64, "*!?", "", false},    // never fails
        {ConvertOperation::DecodeBase64, "YQBi", "a", false},  // shown up to the first 0 byte
    });
}

// Encoding gives two upper-case digits per byte, 0 bytes included. Decoding reads either case but
// needs an even number of hex digits with nothing between them, so an odd length, a blank or a
// line break fails the whole input.
TEST(DataConverterText, HexEncodesUpperCaseAndDecodesOnlyPairsOfDigits) {
    ExpectCases({
        {ConvertOperation::EncodeHex, "abc", "616263", false},
        {ConvertOperation::EncodeHex, std::string("\x00\xff\x0a", 3), "00FF0A", false},
        {ConvertOperation::DecodeHex, "4a4B", "JK", false},
        {ConvertOperation::DecodeHex, "ABC", kDecodeString, true},
        {ConvertOperation::DecodeHex, "4a 4b", kDecodeString, true},
        {ConvertOperation::DecodeHex, "4a\n4b", kDecodeString, true},
        {ConvertOperation::DecodeHex, "4g", kDecodeString, true},
        {ConvertOperation::DecodeHex, "41004242", "A", false},  // shown up to the first 0 byte
    });
}

// The file-encoding operations are left out because they read a file and run even with empty text,
// as the file tests below show. For each listed operation, empty text means nothing runs, and the
// refusing presenter shows that no open or save dialog was asked for.
TEST(DataConverterText, EmptyInputGivesNoOutputAndNoMessage) {
    for (const ConvertOperation operation :
         {ConvertOperation::EncodeUrl, ConvertOperation::EncodeBase64, ConvertOperation::EncodeHex,
          ConvertOperation::DecodeUrl, ConvertOperation::DecodeBase64, ConvertOperation::DecodeHex,
          ConvertOperation::DecodeBase64File, ConvertOperation::DecodeHexFile}) {
        const ConvertResult result = RunOnText(operation, "");  // no dialog either
        EXPECT_FALSE(result.ran) << static_cast<int>(operation);
        EXPECT_TRUE(result.output.empty()) << static_cast<int>(operation);
    }
}

// The message depends only on the direction and on whether the source is text or a file, so the
// ten operations share four messages.
TEST(DataConverterText, EachOperationHasItsOwnMessage) {
    using velmora::tools::ConvertFailureMessage;
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::EncodeUrl), "Cannot encode provided string.");
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::EncodeBase64), "Cannot encode provided string.");
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::EncodeHex), "Cannot encode provided string.");
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::EncodeBase64File), "Cannot encode provided file.");
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::EncodeHexFile), "Cannot encode provided file.");
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::DecodeUrl), "Cannot decode provided string.");
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::DecodeBase64), "Cannot decode provided string.");
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::DecodeHex), "Cannot decode provided string.");
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::DecodeBase64File), "Cannot decode provided file.");
    EXPECT_STREQ(ConvertFailureMessage(ConvertOperation::DecodeHexFile), "Cannot decode provided file.");
}

// ---- Files ---------------------------------------------------------------

void WriteBytes(const std::string& path, const std::string& bytes, mode_t mode) {
    {
        // The inner block closes the stream, flushing the bytes, before chmod runs; chmod then
        // sets the exact mode regardless of the umask, which the unchanged-mode checks later
        // compare against.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A fatal assertion in a void helper only returns from the helper, so the calling test carries
    // on after a failed chmod.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// Keeps the permission, set-id and sticky bits only, and gives 0 when stat fails, so a missing
// file never matches an expected mode.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Lists names other than "." and ".." in readdir's order, which is unspecified, so the tests only
// compare the result with an empty list or a single name; a folder that cannot be opened gives an
// empty list.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Each test gets its own 0700 folder inside the test environment and a scripted presenter whose
// answers are queued before each Run and used in order, one per dialog; fileWork_ counts calls of
// the callback passed to the operation.
class DataConverterFile : public testing::Test {
protected:
    // The ASSERT stops the test before its body if the folder already exists or cannot be made.
    void SetUp() override {
        folder_ = env_.Path("files");
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    }

    // The scoped override sends dialogs to modal_ for this call only, and the refusing toolkit
    // catches any dialog that bypasses it. The last argument increments fileWork_, which the tests
    // compare with the number of dialogs answered with a path.
    ConvertResult Run(ConvertOperation operation, const std::string& input) {
        RefusingPresenter toolkit;
        ScopedModalOverride scripted(modal_);
        return RunConvertOperation(operation, input, toolkit, nullptr, [this] { ++fileWork_; });
    }

    testsupport::TestEnvironment env_;
    std::string folder_;
    ScriptedModalPresenter modal_;
    int fileWork_ = 0;
};

// The file holds a 0 byte at position 2 and is encoded whole, not cut there. Its 64 bytes give one
// full 76-character line from the first 57, a CR LF, then 12 characters with two pad signs for the
// last 7 bytes. Both runs set emptyInput, one with typed text and one with none.
TEST_F(DataConverterFile, EncodingAFileEmptiesTheInputAndShowsItsEncoding) {
    const std::string path = folder_ + "/data.bin";
    WriteBytes(path, std::string("ab\0c", 4) + std::string(60, 'A'), 0600);
    // Two answers for the two runs, taken in order.
    modal_.Answer(IDOK, path);
    modal_.Answer(IDOK, path);

    const ConvertResult base64 = Run(ConvertOperation::EncodeBase64File, "typed text");
    EXPECT_FALSE(base64.failed);
    EXPECT_TRUE(base64.emptyInput);
    EXPECT_EQ(base64.output,
              "YWIAY0FBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUF"
              "BQUFBQUFBQUFBQUFBQUFBQUFB\r\nQUFBQUFBQQ==");
    const ConvertResult hex = Run(ConvertOperation::EncodeHexFile, "");
    EXPECT_FALSE(hex.failed);
    EXPECT_TRUE(hex.emptyInput);
    std::string hexOfAs;
    for (int i = 0; i < 60; ++i)
        hexOfAs += "41";
    EXPECT_EQ(hex.output, "61620063" + hexOfAs);
    // Only the first request's kind and wildcard are checked: an open dialog with an empty
    // wildcard.
    ASSERT_EQ(modal_.Requests().size(), 2u);
    EXPECT_EQ(modal_.Requests()[0].kind, ModalKind::OpenFile);
    EXPECT_TRUE(modal_.Requests()[0].wildcard.empty());
    // One callback for each dialog answered with a path.
    EXPECT_EQ(fileWork_, 2);
}

TEST_F(DataConverterFile, DecodingIntoANewFileWritesTheBytesWithTheUmasksMode) {
    // Under umask 027, mode 0666 becomes the 0640 checked below; the old umask is restored once
    // both runs are done so that later tests see it unchanged.
    const mode_t previous = umask(027);
    const std::string base64Path = folder_ + "/from-base64.bin";
    const std::string hexPath = folder_ + "/from-hex.bin";
    modal_.Answer(IDOK, base64Path);
    modal_.Answer(IDOK, hexPath);
    const ConvertResult base64 = Run(ConvertOperation::DecodeBase64File, "YQBi\r\nYw==");
    const ConvertResult hex = Run(ConvertOperation::DecodeHexFile, "610062ff");
    umask(previous);

    // Decoding into a file writes the result there and leaves the output view empty; emptyInput
    // stays false, so the typed text stays in place.
    for (const ConvertResult* result : {&base64, &hex}) {
        EXPECT_TRUE(result->ran);
        EXPECT_FALSE(result->failed);
        EXPECT_TRUE(result->output.empty());  // the output view stays empty
        EXPECT_FALSE(result->emptyInput);
    }
    // Whole bytes, 0 included: only the view cuts at the first 0.
    EXPECT_EQ(testsupport::ReadFileText(base64Path), std::string("a\0bc", 4));
    EXPECT_EQ(testsupport::ReadFileText(hexPath), std::string("a\0b\xff", 4));
    EXPECT_EQ(ModeOf(base64Path), 0640u);
    EXPECT_EQ(ModeOf(hexPath), 0640u);
    ASSERT_EQ(modal_.Requests().size(), 2u);
    EXPECT_EQ(modal_.Requests()[0].kind, ModalKind::SaveFile);
}

// The bad hex is caught before the chosen file is touched: its content, its mode and the folder's
// single entry stay the same, so no partial or temporary file is left. The second half replaces
// the file with "6E6577", which gives "new", and checks that the replacement keeps mode 0604
// instead of one from the umask, again with no stray entry.
TEST_F(DataConverterFile, BadInputLeavesAnExistingFileAsItWasAndNoTemporaryFile) {
    const std::string path = folder_ + "/keep.bin";
    WriteBytes(path, "old bytes", 0604);
    modal_.Answer(IDOK, path);
    const ConvertResult result = Run(ConvertOperation::DecodeHexFile, "not hex");
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.output, "Cannot decode provided file.");
    EXPECT_EQ(testsupport::ReadFileText(path), "old bytes");
    EXPECT_EQ(ModeOf(path), 0604u);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"keep.bin"});

    // Replacing it keeps its mode.
    modal_.Answer(IDOK, path);
    EXPECT_FALSE(Run(ConvertOperation::DecodeHexFile, "6E6577").failed);
    EXPECT_EQ(testsupport::ReadFileText(path), "new");
    EXPECT_EQ(ModeOf(path), 0604u);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"keep.bin"});
}

// Covers a cancelled open, an open of a missing file, a cancelled save and a save into a missing
// folder. The two cancels give no callback and the two paths do, hence fileWork_ is 2 at the end.
TEST_F(DataConverterFile, ACancelledDialogOrAnUnusablePathShowsTheFileMessage) {
    struct Case {
        ConvertOperation operation;
        int answer;
        std::string path;
        const char* message;
    };
    const std::vector<Case> cases = {
        {ConvertOperation::EncodeBase64File, IDCANCEL, "", "Cannot encode provided file."},
        {ConvertOperation::EncodeHexFile, IDOK, folder_ + "/missing.bin", "Cannot encode provided file."},
        {ConvertOperation::DecodeBase64File, IDCANCEL, "", "Cannot decode provided file."},
        {ConvertOperation::DecodeHexFile, IDOK, folder_ + "/no-such-folder/out.bin", "Cannot decode provided file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.operation));
        modal_.Answer(c.answer, c.path);
        // "4142" is valid hex, so the decode cases can fail only on the dialog or the path, not on
        // the text.
        const ConvertResult result = Run(c.operation, "4142");
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.output, c.message);
        EXPECT_FALSE(result.emptyInput);  // no file was opened
    }
    // Every queued answer was used.
    EXPECT_EQ(modal_.Unanswered(), 0u);
    // The failed save created nothing in the folder, neither the target nor a temporary file.
    EXPECT_TRUE(FolderEntries(folder_).empty());
    EXPECT_EQ(fileWork_, 2);  // the dialogs answered with a path
}

// truncate grows the empty file into a sparse one, so a size just past the limit costs no writing
// time or disk space. The failure message gains a second line naming the size limit, and
// ReadConvertFile called directly reports TooLarge.
TEST_F(DataConverterFile, AFileAboveTheLimitFailsWithTheLimitLineWithoutBeingRead) {
    const std::string path = folder_ + "/sparse.bin";
    WriteBytes(path, "", 0600);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(velmora::tools::kConvertFileLimit + 1)), 0);
    modal_.Answer(IDOK, path);
    const ConvertResult result = Run(ConvertOperation::EncodeBase64File, "");
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.output,
              "Cannot encode provided file.\nFiles larger than 64 "
              "MiB are not converted.");
    EXPECT_EQ(velmora::tools::ReadConvertFile(path).status, velmora::tools::FileReadOutcome::Status::TooLarge);

    // At the limit the file is read whole.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(velmora::tools::kConvertFileLimit)), 0);
    // At exactly kConvertFileLimit bytes the file is accepted and every byte returned, so only
    // sizes strictly above the limit are refused.
    const auto atLimit = velmora::tools::ReadConvertFile(path);
    EXPECT_EQ(atLimit.status, velmora::tools::FileReadOutcome::Status::Done);
    EXPECT_EQ(atLimit.bytes.size(), velmora::tools::kConvertFileLimit);
}

TEST_F(DataConverterFile, ANamedPipeOrADeviceIsRefusedAtOnceBothWays) {
    // Four non-regular paths are expected; paths[0] is the named pipe, as the lstat check at the
    // end confirms, and the watchdog watches it.
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(folder_);
    ASSERT_EQ(paths.size(), 4u);
    // The refusal adds "Not read:" and the platform's shared text as a second line, in both
    // directions.
    const std::string line = std::string("\nNot read: ") + velmora::platform::kNotRegularFileText + ".";
    testsupport::PipeWatchdog watchdog({paths[0].path});
    for (const testsupport::NonRegularPath& p : paths) {
        SCOPED_TRACE(p.what);
        modal_.Answer(IDOK, p.path);
        const ConvertResult encoded = Run(ConvertOperation::EncodeHexFile, "typed");
        EXPECT_TRUE(encoded.failed);
        EXPECT_EQ(encoded.output, "Cannot encode provided file." + line);
        EXPECT_FALSE(encoded.emptyInput) << "no file was opened";
        EXPECT_EQ(velmora::tools::ReadConvertFile(p.path).status,
                  velmora::tools::FileReadOutcome::Status::NotRegular);

        // Decoding into the same path must also fail instead of writing to it or replacing it.
        modal_.Answer(IDOK, p.path);
        const ConvertResult decoded = Run(ConvertOperation::DecodeHexFile, "6E6577");
        EXPECT_TRUE(decoded.failed);
        EXPECT_EQ(decoded.output, "Cannot decode provided file." + line);
    }
    // The watchdog must report nothing for the pipe once every case has run.
    EXPECT_FALSE(watchdog.Caught());
    struct stat info {};
    // lstat looks at the path itself without following it, so it would see a regular file if one
    // had taken the pipe's place.
    ASSERT_EQ(lstat(paths[0].path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is not replaced by the decoded file";
}

}  // namespace
