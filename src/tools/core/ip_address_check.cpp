#include "tools/core/ip_address_check.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

namespace velmora::ui {

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsPort(std::string_view text) {
    if (!AllDigits(text) || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
    return value <= 65535;
}

// inet_pton reads a C string: a zero byte inside the text would cut it short.
bool Parses(int family, std::string_view text) {
    if (text.empty() || text.find('\0') != std::string_view::npos) return false;
    const std::string copy(text);
    unsigned char address[16];
    return inet_pton(family, copy.c_str(), address) == 1;
}

// An IPv6 address, optionally followed by "%scope".
bool IsIpv6WithScope(std::string_view text) {
    const size_t percent = text.find('%');
    if (percent == std::string_view::npos) return Parses(AF_INET6, text);
    return AllDigits(text.substr(percent + 1)) && Parses(AF_INET6, text.substr(0, percent));
}

}  // namespace

bool IsValidIpAddress(std::string_view text) {
    if (text.empty()) return false;
    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || !IsPort(rest.substr(1)))) return false;
        return IsIpv6WithScope(text.substr(1, close - 1));
    }
    if (Parses(AF_INET, text)) return true;
    // A dotted quad with a port has exactly one colon; an IPv6 address has more.
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos)
        return IsPort(text.substr(colon + 1)) && Parses(AF_INET, text.substr(0, colon));
    return IsIpv6WithScope(text);
}

}  // namespace velmora::ui
