#include <gtest/gtest.h>

#include <string>

#include "tools/core/ip_address_check.h"

using velmora::ui::IsValidIpAddress;

namespace {

TEST(IpAddressCheck, AcceptsAddressesWithTheirPortAndScopeFormsOnly) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        // The rule editors' examples.
        {"::1", true},
        {"127.0.0.1", true},
        {"fe80::1%3", true},
        {"[::1]:443", true},
        {"localhost", false},
        {"300.1.1.1", false},
        // Dotted quads at each part's edges, and with a port at its edges.
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"256.0.0.0", false},
        {"1.2.3.256", false},
        {"10.0.0.1:0", true},
        {"10.0.0.1:65535", true},
        {"10.0.0.1:65536", false},
        {"10.0.0.1:", false},
        {"10.0.0.1:8o", false},
        {"10.0.0.1:-1", false},
        // Too few or many parts, an empty part, a leading zero, other bases.
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1..3.4", false},
        {"1.2.3.", false},
        {"01.2.3.4", false},
        {"0x7f.0.0.1", false},
        {"127.1", false},
        {"2130706433", false},
        // Blanks, host names, other bytes.
        {" 127.0.0.1", false},
        {"127.0.0.1 ", false},
        {"127.0.0.1 :80", false},
        {":: 1", false},
        {"example.com", false},
        {"example.com:80", false},
        {std::string("127.0.0.1\0x", 11), false},
        // IPv6: compressed, full, an embedded quad, the unspecified address,
        // two "::", a five-digit group, too many groups.
        {"fe80::", true},
        {"2001:db8:0:0:0:0:0:1", true},
        {"2001:0db8:0000:0000:0000:0000:0000:0001", true},
        {"::ffff:192.168.0.1", true},
        {"::", true},
        {"1::2::3", false},
        {"1:2:3:4:5:6:7:12345", false},
        {"1:2:3:4:5:6:7:8:9", false},
        {"::ffff:192.168.0", false},
        // Scopes: decimal only, and only after an IPv6 address.
        {"fe80::1%", false},
        {"fe80::1%eth0", false},
        {"fe80::1%3a", false},
        {"127.0.0.1%3", false},
        // Brackets, with and without port and scope; an unpaired bracket.
        {"[::1]", true},
        {"[fe80::1%3]", true},
        {"[fe80::1%3]:8080", true},
        {"[::1]:65536", false},
        {"[::1]:", false},
        {"[::1]x", false},
        {"[::1", false},
        {"::1]", false},
        {"[127.0.0.1]", false},
        {"[]", false},
        {"::1:443", true},  // an IPv6 address whose last group is 443, not a port
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidIpAddress(c.text), c.valid) << '"' << c.text << '"';
}

}  // namespace
