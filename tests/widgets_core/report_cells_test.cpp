/*
 * Tests how report cells turn values into text. FormatTextValue, FormatNumberValue and
 * FormatLabelValue accept a printf-style format only when it holds exactly the conversions they
 * expect; otherwise they fall back to the plain value or its shortest text. NumberFormat parses a
 * format once and is compared output for output against snprintf, including over thousands of
 * random and near-half values. The cell classes add a caption that overrides the value, a trailing
 * blank for right alignment, null-tolerant text values, and tooltips stored in wrapped form.
 */
#include "widgets/core/cell_format.h"
#include "widgets/core/report_cells.h"
#include "widgets/core/tooltip_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace velmora::ui;

namespace {

struct TextFormatCase {
    const char* format;
    const char* value;
    const char* expected;
};

TEST(CellFormat, TextTakesExactlyOneStringConversion) {
    // The single %s keeps its flags, width and precision, with width and precision counted in
    // UTF-8 characters. The whole format falls back to the plain value for a star width, a length
    // modifier, a precision of 999, any other conversion, a second conversion, or a lone trailing
    // percent sign.
    const TextFormatCase cases[] = {
        {"%s", "abc", "abc"},
        {"[%s]", "abc", "[abc]"},
        {"100%% %s done", "abc", "100% abc done"},
        {"%5s|", "ab", "   ab|"},
        {"%-5s|", "ab", "ab   |"},
        {"%.2s", "abcdef", "ab"},
        {"%.2s", "\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4\xC3\xB6"},  // characters, not bytes
        {"%3s", "\xC3\xA4", "  \xC3\xA4"},
        // Anything but one %s shows the plain value.
        {"no conversion", "abc", "abc"},
        {"%s %s", "abc", "abc"},
        {"%d", "abc", "abc"},
        {"%n", "abc", "abc"},
        {"%*s", "abc", "abc"},
        {"%ls", "abc", "abc"},
        {"%.999s", "abc", "abc"},
        {"trailing %", "abc", "abc"},
        {"", "abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTextValue(c.format, c.value), c.expected) << "format " << c.format;
    }
}

struct NumberFormatCase {
    const char* format;
    double value;
    const char* expected;
};

TEST(CellFormat, NumberTakesExactlyOneFloatingConversion) {
    // The DBL_MAX case has no expected text: with one decimal it writes 309 integer digits, a
    // point and one digit, so only the length of 311 is checked. The fallbacks include %Lf, a star
    // precision, two conversions and a width of 500.
    const NumberFormatCase cases[] = {
        {"%.3f", 1.5, "1.500"},
        {"%.0f ms", 12.6, "13 ms"},
        {"%+08.2f", -3.25, "-0003.25"},
        {"%e", 1234.5, "1.234500e+03"},
        {"%g%%", 0.25, "0.25%"},
        {"%.1f", std::numeric_limits<double>::max(), nullptr},  // long, but fits
        // Anything else shows the shortest text of the value.
        {"%d", 1.5, "1.5"},
        {"%s", 1.5, "1.5"},
        {"%f %f", 1.5, "1.5"},
        {"%Lf", 1.5, "1.5"},
        {"%.*f", 1.5, "1.5"},
        {"plain", 2.0, "2"},
        {"%500f", 1.0, "1"},
    };
    for (const auto& c : cases) {
        const std::string text = FormatNumberValue(c.format, c.value);
        if (c.expected) {
            EXPECT_EQ(text, c.expected) << "format " << c.format;
        } else {
            EXPECT_EQ(text.size(), 309u + 2u) << "format " << c.format;
        }
    }
}

// A format checked once writes what the C library writes, also where its
// own digits are made without it, and says which letters a value can show.
TEST(CellFormat, CheckedFormatWritesWhatTheLibraryWrites) {
    // Each format runs over signed zeros, values on and near rounding halves, whole numbers past
    // the 64-bit integer range, the smallest subnormal, and infinities and NaNs of both signs.
    const char* const formats[] = {"%.3f", "%.0f", "%f", "%.1f kB", "%.9f", "%+.2f", "%8.3f", "%e", "%g", "%a", "%F"};
    const double values[] = {0.0, -0.0, 0.0005, 0.0015, 0.125, 2.5, 3.5, -1.0005, 1234.5678, 1e15 + 0.3, 1e300,
                             // whole numbers, up to and past the largest a 64-bit integer holds
                             1.0, 42.0, -7.0, 123456789.0, 9007199254740993.0, -8.999e18, 9.3e18, 1e19,
                             -4.9e-324, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    // Starts non-empty, so the comparison shows that Format replaces the string rather than
    // appending to it.
    std::string out = "left over";
    for (const char* format : formats) {
        const NumberFormat compiled(format);
        for (const double value : values) {
            char expected[1024];
            std::snprintf(expected, sizeof expected, format, value);
            compiled.Format(value, out);
            EXPECT_EQ(out, expected) << "format " << format << " value " << value;
            EXPECT_EQ(FormatNumberValue(format, value), expected) << "format " << format << " value " << value;
        }
    }
    // A format that NumberFormat cannot use gives the shortest text, just as FormatNumberValue
    // does.
    NumberFormat("%d").Format(1.5, out);
    EXPECT_EQ(out, "1.5");
    // ValueLetters lists, lowercase and sorted, the letters a formatted value may contain. For f
    // and F these are only the letters of inf and nan; e and G add e; and %a or an unusable format
    // give the widest set.
    const struct {
        const char* format;
        const char* letters;
    } letterCases[] = {{"%.3f", "afin"}, {"%F", "afin"}, {"%e", "aefin"}, {"%G", "aefin"}, {"%a", "abcdefinpx"},
                       {"plain", "abcdefinpx"}};
    for (const auto& c : letterCases) EXPECT_EQ(NumberFormat(c.format).ValueLetters(), c.letters) << c.format;
}

// Fixed-point cells over many values: halves and near-halves at every
// number of decimals (where rounding a scaled value goes wrong first),
// whole numbers, tiny and large magnitudes, both signs.
TEST(CellFormat, FixedDecimalsMatchTheLibraryOverManyValues) {
    // A fixed seed keeps the value set the same on every run, so any mismatch can be reproduced.
    std::mt19937_64 random(101);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values;
    for (int i = 0; i < 8000; ++i) {
        const double magnitude = std::pow(10.0, static_cast<int>(random() % 30) - 12);
        values.push_back(unit(random) * magnitude);
        // k + 0.5 units of the last decimal for 0 to 9 decimals, with and
        // without a nudge by one step of the double.
        const int decimals = static_cast<int>(random() % 10);
        // A value of k + 0.5 in the last decimal: with 2 decimals and k of 3 it is 0.035, which a
        // double holds only approximately. The correct rounding therefore depends on the exact
        // binary value, and the two nextafter neighbours test each side of it.
        const double half = (static_cast<double>(random() % 2000000) + 0.5) / std::pow(10.0, decimals);
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
        values.push_back(static_cast<double>(random() % 100000000000ULL));
    }
    const size_t count = values.size();
    // count is taken first, so the loop negates only the original values and does not run into the
    // ones it appends.
    for (size_t i = 0; i < count; ++i) values.push_back(-values[i]);
    // around 2^52, where a double stops holding halves
    for (const double near : {4503599627370495.5, 4503599627370496.0, 4503599627370497.0, 450359962737049.55}) {
        values.push_back(near);
        values.push_back(-near);
    }
    std::string out;
    char expected[1024];
    for (int decimals = 0; decimals <= 10; ++decimals) {
        const std::string format = "%." + std::to_string(decimals) + "f";
        const NumberFormat compiled(format);
        int mismatches = 0;
        for (const double value : values) {
            std::snprintf(expected, sizeof expected, format.c_str(), value);
            compiled.Format(value, out);
            // Only the first five mismatches per format are reported, to keep the output short,
            // while every mismatch is still counted.
            if (out != expected && ++mismatches <= 5) {
                ADD_FAILURE() << "format " << format << " value " << std::hexfloat << value << ": " << out
                              << " against " << expected;
            }
        }
        EXPECT_EQ(mismatches, 0) << format;
    }
}

TEST(CellFormat, LabelTakesTheNumberAndThenTheCount) {
    struct DoubleCase {
        const char* format;
        double number;
        int count;
        const char* expected;
    };
    // The number fills one floating conversion and the count fills an optional %d or %i after it;
    // %% passes through. Any other mix, such as %d first, two floats, a string, or %I64d for the
    // count, gives the shortest text of the number.
    const DoubleCase doubles[] = {
        {"%.1f kb (%d)", 2.0, 3, "2.0 kb (3)"},
        {"%.1f kb", 1.25, 7, "1.2 kb"},
        {"%% %.2f%% of %i", 0.5, -4, "% 0.50% of -4"},
        // Anything else shows the shortest text of the number.
        {"%d kb", 1.5, 3, "1.5"},
        {"%.1f %.1f", 1.5, 3, "1.5"},
        {"%.1f %d %d", 1.5, 3, "1.5"},
        {"%.1f %s", 1.5, 3, "1.5"},
        {"%.1f %I64d", 1.5, 3, "1.5"},
        {"%Lf", 1.5, 3, "1.5"},
        {"no conversion", 1.5, 3, "1.5"},
    };
    for (const auto& c : doubles) EXPECT_EQ(FormatLabelValue(c.format, c.number, c.count), c.expected) << c.format;

    struct IntegerCase {
        const char* format;
        int64_t number;
        int count;
        const char* expected;
    };
    // With an integer number, every integer conversion reads all 64 bits, %d and %ld included, so
    // 4294967297 under %d is not cut to 32 bits. A floating conversion, %I64s, or two integers
    // fall back to the plain number.
    const IntegerCase integers[] = {
        // "%I64d" reads the whole 64-bit value, never as a flag and a width of 64.
        {"%I64d ms", 0, 0, "0 ms"},
        {"%I64d ms", 5000000000, 0, "5000000000 ms"},
        {"%I64d ms", INT64_MAX, 0, "9223372036854775807 ms"},
        {"%I64d ms", INT64_MIN, 0, "-9223372036854775808 ms"},
        {"%lld (%d)", -(int64_t{1} << 40), 12, "-1099511627776 (12)"},
        {"%ld", 4294967296, 0, "4294967296"},
        {"%d", 4294967297, 0, "4294967297"},
        {"%I64d ms %%", 7, 0, "7 ms %"},
        {"%.1f ms", 7, 0, "7"},
        {"%I64s", 7, 0, "7"},
        {"%I64d %I64d", 7, 1, "7"},
    };
    for (const auto& c : integers) EXPECT_EQ(FormatLabelValue(c.format, c.number, c.count), c.expected) << c.format;
}

struct DisplayCase {
    const char* name;
    bool number;          // a number cell, else a text cell
    const char* text;     // text cell value
    double value;         // number cell value
    const char* format;   // nullptr: the cell's default
    const char* caption;  // nullptr: none
    CellAlignment alignment;
    const char* expected;
};

TEST(ReportCells, DisplayTextTable) {
    const auto L = CellAlignment::Left, C = CellAlignment::Center, R = CellAlignment::Right;
    // Right alignment adds one trailing blank after the finished text. A non-empty caption
    // replaces both value and format, an empty one is ignored, and a format that fails the rules
    // above shows the plain value.
    const DisplayCase cases[] = {
        {"text, left", false, "abc", 0, nullptr, nullptr, L, "abc"},
        {"text, centred", false, "abc", 0, nullptr, nullptr, C, "abc"},
        {"text, right gets a blank", false, "abc", 0, nullptr, nullptr, R, "abc "},
        {"text, explicit %s", false, "abc", 0, "%s", nullptr, R, "abc "},
        {"text, other format", false, "abc", 0, "[%s]", nullptr, L, "[abc]"},
        {"text, other format, right", false, "abc", 0, "[%s]", nullptr, R, "[abc] "},
        {"text, bad format", false, "abc", 0, "%d%d%d", nullptr, L, "abc"},
        {"text, caption wins", false, "abc", 0, "[%s]", "shown", L, "shown"},
        {"text, caption, right", false, "abc", 0, nullptr, "shown", R, "shown "},
        {"text, empty caption", false, "abc", 0, "[%s]", "", L, "[abc]"},
        {"number, right", true, nullptr, 1.5, "%.3f", nullptr, R, "1.500 "},
        {"number, left", true, nullptr, 1.5, "%.3f", nullptr, L, "1.500"},
        {"number, unit", true, nullptr, 2048, "%.0f KB", nullptr, L, "2048 KB"},
        {"number, caption wins", true, nullptr, 1.5, "%.3f", "n/a", L, "n/a"},
        {"number, bad format", true, nullptr, 2.25, "%s bytes", nullptr, L, "2.25"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ReportFormattedCell> cell;
        if (c.number) {
            // A number cell takes its format in the constructor, while a text cell keeps %s unless
            // SetFormatString changes it.
            cell = std::make_unique<CXTPReportRecordItemNumberQel>(c.value, c.format ? c.format : "");
        } else {
            cell = std::make_unique<CXTPReportRecordItemTextQel>(c.text);
            if (c.format) cell->SetFormatString(c.format);
        }
        if (c.caption) cell->SetCaption(c.caption);
        EXPECT_EQ(cell->GetDisplayText(c.alignment), c.expected) << c.name;
    }
}

TEST(ReportCells, TextValueFromNullConstructorSetterAndInPlaceEdit) {
    // A null value gives an empty string, in the constructor and in SetValue alike. OnEditChanged
    // stores the edited text as the value that is then displayed.
    CXTPReportRecordItemTextQel cell(static_cast<const char*>(nullptr));
    EXPECT_EQ(cell.GetValue(), "");
    EXPECT_EQ(cell.GetFormatString(), "%s");
    cell.SetValue("first");
    EXPECT_EQ(cell.GetValue(), "first");
    cell.SetValue(static_cast<const char*>(nullptr));
    EXPECT_EQ(cell.GetValue(), "");
    cell.OnEditChanged("edited");
    EXPECT_EQ(cell.GetValue(), "edited");
    EXPECT_EQ(cell.GetDisplayText(CellAlignment::Left), "edited");
}

TEST(ReportCells, TooltipIsStoredWrapped) {
    CXTPReportRecordItemNumberQel cell(1.0, "%.0f");
    const std::string longText(1000, 'x');
    cell.SetTooltip(longText);
    // The tooltip is stored already wrapped: 1000 unbroken characters come back changed, while a
    // short text comes back as given.
    EXPECT_EQ(cell.GetTooltip(), WrapToolTipText(longText));
    EXPECT_NE(cell.GetTooltip(), longText);
    cell.SetTooltip("short");
    EXPECT_EQ(cell.GetTooltip(), "short");
}

}  // namespace
