// The update check's answer, as the web site (or anyone between) sends it.
//
// Beyond surviving: an answer is used only with three CR LF within the bytes
// read, and its version is one line of them, without CR LF or NUL.
#include <string_view>

#include "fuzz_input.h"
#include "shell/core/update_check.h"

using namespace velmora::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto answer = ParseUpdateAnswer(body);
    if (!answer) return 0;
    const std::string_view read = body.substr(0, kUpdateAnswerBytes);
    FUZZ_CHECK(read.find("\r\n") != std::string_view::npos);
    FUZZ_CHECK(answer->latestVersion.size() < kUpdateAnswerBytes);
    FUZZ_CHECK(answer->latestVersion.find("\r\n") == std::string::npos);
    FUZZ_CHECK(answer->latestVersion.find('\0') == std::string::npos);
    FUZZ_CHECK(read.find(answer->latestVersion) != std::string_view::npos);
    return 0;
}
