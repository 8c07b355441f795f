// The tools that read what the user pastes or a session brings: the data
// converter's codecs (URL escaping, Base64, hexadecimal, each way), the
// regular-expression tester's evaluation (search and replacement under one
// work budget) and the rule editors' address check.
//
// Beyond surviving: each encoding decodes back to its bytes (the URL one for
// bytes it does not keep as they are); a decoding's limits hold; a pattern
// that does not compile reads as invalid, and replacing every match by
// itself gives the text back; an address the check takes parses, port and
// scope aside, as the C library parses addresses, and a plain address the
// C library takes is taken.
#include <arpa/inet.h>

#include <string>

#include "fuzz_input.h"
#include "rules/compiled_regex.h"
#include "tools/core/data_converter.h"
#include "tools/core/ip_address_check.h"
#include "tools/core/regex_tester.h"

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::tools;

namespace {

using Status = ConvertOutcome::Status;

void CheckCodecs(std::string_view bytes) {
    const ConvertOutcome hex = EncodeHexText(bytes);
    FUZZ_CHECK(hex.status == Status::Done && hex.bytes.size() == 2 * bytes.size());
    const ConvertOutcome unhex = DecodeHexText(hex.bytes);
    FUZZ_CHECK(unhex.status == Status::Done && unhex.bytes == bytes);
    const ConvertOutcome decodedHex = DecodeHexText(bytes);
    if (decodedHex.status == Status::Done) {
        std::string upper(bytes);
        for (char& c : upper) c = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
        FUZZ_CHECK(EncodeHexText(decodedHex.bytes).bytes == upper);
    }

    if (!bytes.empty()) {
        const ConvertOutcome base64 = EncodeBase64Lines(bytes);
        FUZZ_CHECK(base64.status == Status::Done);
        for (size_t at = kBase64LineLength; at < base64.bytes.size(); at += kBase64LineLength + 2) {
            FUZZ_CHECK(base64.bytes.compare(at, 2, "\r\n") == 0);
        }
        const ConvertOutcome unbase64 = DecodeBase64Text(base64.bytes);
        FUZZ_CHECK(unbase64.status == Status::Done && unbase64.bytes == bytes);
    }
    const ConvertOutcome decodedBase64 = DecodeBase64Text(bytes);
    FUZZ_CHECK(decodedBase64.status == Status::Done);
    FUZZ_CHECK(decodedBase64.bytes.size() <= bytes.size());
    FUZZ_CHECK(ShownText(decodedBase64.bytes).find('\0') == std::string_view::npos);

    const ConvertOutcome escaped = EscapeUrl(bytes);
    if (escaped.status == Status::Done) {
        FUZZ_CHECK(escaped.bytes.size() <= kUrlResultLimit);
        // '%' is kept as it is and a 0 byte does not decode: the rest comes back.
        if (bytes.find_first_of(std::string_view("%\0", 2)) == std::string_view::npos) {
            const ConvertOutcome unescaped = UnescapeUrl(escaped.bytes);
            FUZZ_CHECK(unescaped.status == Status::Done && unescaped.bytes == bytes);
        }
    } else {
        FUZZ_CHECK(escaped.status == Status::Failed && escaped.bytes.empty());
    }
    const ConvertOutcome unescaped = UnescapeUrl(bytes);
    if (unescaped.status == Status::Done) {
        FUZZ_CHECK(unescaped.bytes.size() <= kUrlResultLimit && unescaped.bytes.size() <= bytes.size());
        FUZZ_CHECK(unescaped.bytes.find('\0') == std::string::npos || bytes.find('\0') != std::string_view::npos);
    }
}

void CheckRegexTester(std::string_view pattern, std::string_view replacement, std::string_view text,
                      uint64_t budget) {
    const ui::RegexTesterResult result = ui::EvaluateRegexTester(pattern, replacement, text, budget);
    FUZZ_CHECK(result.replaced.size() <= ui::kRegexTesterMaxReplacedBytes);
    if (pattern.empty() || text.empty()) FUZZ_CHECK(result.line == ui::RegexSearchLine::Empty);
    if (replacement.empty()) FUZZ_CHECK(result.replaced.empty());
    const std::string unescaped = ui::UnescapeControlChars(pattern);
    if (!pattern.empty() && !text.empty() && !rules::CompiledRegex(unescaped).IsValid()) {
        FUZZ_CHECK(result.line == ui::RegexSearchLine::Invalid);
        if (!replacement.empty()) FUZZ_CHECK(result.replaced == ui::kReplaceInvalidText);
    }
    // Every match replaced by itself: the text as unescaped, or a limit reached.
    rules::RegexWorkBudget work(budget);
    const std::string same = ui::EvaluateReplace(pattern, "$&", text, work);
    if (!pattern.empty() && !text.empty() && same != ui::kReplaceInvalidText) {
        FUZZ_CHECK(same == ui::UnescapeControlChars(text));
    }
}

bool Decimal(std::string_view text, unsigned long limit) {
    if (text.empty()) return false;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > limit) return false;
    }
    return true;
}

bool Parses(int family, std::string_view text) {
    unsigned char address[16];
    return text.find('\0') == std::string_view::npos && inet_pton(family, std::string(text).c_str(), address) == 1;
}

// The IPv6 address with an optional "%scope".
bool ParsesAsScopedIpv6(std::string_view text) {
    const size_t percent = text.find('%');
    if (percent == std::string_view::npos) return Parses(AF_INET6, text);
    return Parses(AF_INET6, text.substr(0, percent)) && Decimal(text.substr(percent + 1), ~0ul);
}

void CheckIpAddress(std::string_view text) {
    const bool valid = ui::IsValidIpAddress(text);
    if (Parses(AF_INET, text) || Parses(AF_INET6, text)) FUZZ_CHECK(valid);
    if (!valid) return;
    if (text.starts_with('[')) {
        const size_t close = text.find(']');
        FUZZ_CHECK(close != std::string_view::npos && ParsesAsScopedIpv6(text.substr(1, close - 1)));
        const std::string_view after = text.substr(close + 1);
        FUZZ_CHECK(after.empty() || (after[0] == ':' && Decimal(after.substr(1), 65535)));
    } else if (!ParsesAsScopedIpv6(text)) {
        const size_t colon = text.find(':');
        FUZZ_CHECK(Parses(AF_INET, text.substr(0, colon)));
        if (colon != std::string_view::npos) FUZZ_CHECK(Decimal(text.substr(colon + 1), 65535));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t choice = in.U8();
    switch (choice % 3) {
        case 0:
            CheckCodecs(in.RestText());
            break;
        case 1: {
            const std::string_view pattern = in.PieceText(256);
            const std::string_view replacement = in.PieceText(64);
            // A smaller budget than the window's keeps an input to milliseconds;
            // the limits it reaches are the same code.
            const uint64_t budget = uint64_t{1} << (16 + in.U8() % 10);
            CheckRegexTester(pattern, replacement, in.RestText(), budget);
            break;
        }
        case 2:
            CheckIpAddress(in.RestText().substr(0, 128));
            break;
    }
    return 0;
}
