/*
 * Splits a string into delimiter-separated tokens from a moving position, and converts tokens to
 * numbers or booleans. Every typed read consumes exactly one token through NextToken, even when
 * conversion fails. SetText resets the position, while SetDelimiters keeps it, so a caller can
 * change delimiters partway through a text.
 */
#include "rules/tokenizer.h"

#include <algorithm>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/number_scan.h"

namespace velmora::rules {
using namespace velmora::platform;

namespace {
// Lets a decimal comma parse like a point: "3,5" is scanned as "3.5".
std::string WithCommasAsPoints(std::string token) {
    std::replace(token.begin(), token.end(), ',', '.');
    return token;
}
}  // namespace

CTokenizer::CTokenizer(std::string text, std::string delimiters)
    : text_(std::move(text)), delimiters_(std::move(delimiters)) {}

CTokenizer::~CTokenizer() = default;

std::string CTokenizer::NextToken() {
    // Past the end, every call returns an empty string, so only HasMore tells an empty token from
    // the end.
    if (position_ >= text_.size()) return {};
    const size_t delimiter = text_.find_first_of(delimiters_, position_);
    if (delimiter == std::string::npos) {
        std::string token = text_.substr(position_);
        position_ = text_.size();
        return token;
    }
    std::string token = text_.substr(position_, delimiter - position_);
    // Skips exactly one delimiter, so with "," as the set, "a,,b" yields "a", "", "b".
    position_ = delimiter + 1;
    return token;
}

std::string CTokenizer::NextTokenQuoted(bool quoted) {
    if (!quoted) return NextToken();
    const size_t open = text_.find('"', position_);
    if (open == std::string::npos) {
        position_ = text_.size();
        return {};
    }
    const size_t close = text_.find('"', open + 1);
    if (close == std::string::npos) {
        position_ = text_.size();
        return text_.substr(open + 1);
    }
    std::string token = text_.substr(open + 1, close - open - 1);
    // Anything between the closing quote and the next delimiter is dropped: "\"x y\"z,w" yields "x
    // y", then "w".
    const size_t delimiter = text_.find_first_of(delimiters_, close + 1);
    position_ = delimiter == std::string::npos ? text_.size() : delimiter + 1;
    return token;
}

int32_t CTokenizer::ReadInt(int32_t defaultValue) {
    return velmora::platform::ScanInt32(NextToken()).value_or(defaultValue);
}

// Scans exactly as ReadInt does, so values stay 32-bit.
int32_t CTokenizer::ReadLong(int32_t defaultValue) {
    return velmora::platform::ScanInt32(NextToken()).value_or(defaultValue);
}

float CTokenizer::ReadFloat(float defaultValue) {
    return velmora::platform::ScanFloat(WithCommasAsPoints(NextToken())).value_or(defaultValue);
}

double CTokenizer::ReadDouble(double defaultValue) {
    return velmora::platform::ScanDouble(WithCommasAsPoints(NextToken())).value_or(defaultValue);
}

bool CTokenizer::ReadBool(bool defaultValue) {
    const std::string token = NextToken();
    // Numbers are tried first, so "2" gives true and "0" gives false before any word is compared.
    if (const auto number = velmora::platform::ScanInt32(token)) return *number != 0;
    if (velmora::platform::EqualsNoCase(token, "true")) return true;
    if (velmora::platform::EqualsNoCase(token, "false")) return false;
    return defaultValue;
}

bool CTokenizer::HasMore() const { return position_ != text_.size(); }

void CTokenizer::SetDelimiters(std::string delimiters) { delimiters_ = std::move(delimiters); }

void CTokenizer::SetText(std::string text) {
    text_ = std::move(text);
    position_ = 0;
}

}  // namespace velmora::rules
