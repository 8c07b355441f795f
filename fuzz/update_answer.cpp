// The update check's answer, as the web site (or anyone between) sends it.
//
// Beyond surviving: an answer is given exactly when three CR LF lie within the
// bytes read (up to the first NUL), and its version is the second line of
// them, without CR LF or NUL.
#include <string_view>

#include "fuzz_input.h"
#include "shell/core/update_check.h"

using namespace velmora::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string_view read = body.substr(0, kUpdateAnswerBytes);
    read = read.substr(0, read.find('\0'));
    size_t lineEnds = 0;
    for (size_t at = read.find("\r\n"); at != std::string_view::npos; at = read.find("\r\n", at + 2)) ++lineEnds;

    const auto answer = ParseUpdateAnswer(body);
    FUZZ_CHECK(answer.has_value() == (lineEnds >= 3));
    if (!answer) return 0;
    const std::string& version = answer->latestVersion;
    FUZZ_CHECK(version.find("\r\n") == std::string::npos);
    FUZZ_CHECK(version.find('\0') == std::string::npos);
    FUZZ_CHECK(read.substr(read.find("\r\n") + 2).starts_with(version + "\r\n"));
    return 0;
}
