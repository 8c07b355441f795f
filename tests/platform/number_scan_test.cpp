// Integers read as the C library's "%lld" reads them, whether the quick path
// for plain decimals or strtoll does the reading.
#include "platform/number_scan.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

using namespace velmora::platform;

namespace {

using velmora::platform::ScanInt32;
using velmora::platform::ScanInt64;
using velmora::platform::ScanUInt32;

TEST(NumberScanTest, IntegersReadAsTheCLibraryReadsThem) {
    const std::string texts[] = {
        "0", "7", "-0", "-7", "42xyz", "007", "123456789012345678", "-123456789012345678",
        "1234567890123456789",  // 19 digits: past the quick path, still in range
        "9223372036854775807", "9223372036854775808", "-9223372036854775809", "99999999999999999999999",
        " 12", "\t-3", "+5", "-", "", "x1", "--1", "- 1", "1 2", "2147483648", "-2147483649", "4294967296",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE("\"" + text + "\"");
        char* end = nullptr;
        const long long expected = std::strtoll(text.c_str(), &end, 10);
        const size_t expectedConsumed = static_cast<size_t>(end - text.c_str());
        size_t consumed = 99;
        const auto value = ScanInt64(std::string_view(text), consumed);
        if (expectedConsumed == 0) {
            EXPECT_FALSE(value.has_value());
            continue;
        }
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, expected);
        EXPECT_EQ(consumed, expectedConsumed);
        const long long clamped = expected > INT32_MAX ? INT32_MAX : expected < INT32_MIN ? INT32_MIN : expected;
        EXPECT_EQ(ScanInt32(text), clamped);
        EXPECT_EQ(ScanUInt32(text), expected > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(expected));
    }
    // A view ends where it ends, also before more digits.
    EXPECT_EQ(ScanInt64(std::string_view("12345").substr(0, 2)), 12);
}

}  // namespace

// Doubles read as strtod reads them in the "C" locale, also those that take
// the short road (plain decimal fractions).
TEST(NumberScanTest, DoublesReadAsStrtodReadsThem) {
    const char* const texts[] = {"0", "-0", "5", "5.5", "-12.250", "0.1", ".5", "-.5", "5.", "123456789012345678.9",
                                 "0.30000000000000004", "1e3", "1.5E-2", "0x1p3", "0x", "+7", " 8.5", "\t-3",
                                 "12abc", "1.2.3", "inf", "-Infinity", "nan", "1e999", "", "-", ".", "abc", "5,5",
                                 "2.5 kB", "99999999999999999999999999999999.5"};
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(c, nullptr);
    for (const char* text : texts) {
        char* end = nullptr;
        const double expected = strtod_l(text, &end, c);
        const std::optional<double> read = velmora::platform::ScanDouble(text);
        if (end == text) {
            EXPECT_FALSE(read.has_value()) << '"' << text << '"';
            continue;
        }
        ASSERT_TRUE(read.has_value()) << '"' << text << '"';
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(*read)) << '"' << text << '"';
        } else {
            EXPECT_EQ(std::signbit(*read), std::signbit(expected)) << '"' << text << '"';
            EXPECT_EQ(*read, expected) << '"' << text << '"';
        }
    }
    freelocale(c);
}
