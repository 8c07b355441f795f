/*
 * Turns numbers and captured text into the strings the summary grid shows, and appends (category,
 * caption, value) facts to a list in call order. The value helpers decide whether a value is
 * blank: an int of 0 or an optional kilobyte value of 0 prints as an empty string. The Add methods
 * decide whether an item is added at all. Append keeps both lists' order, so a caller builds
 * sections separately and joins them.
 */
#include "views/core/summary_items.h"

#include <algorithm>
#include <cstdio>

#include "platform/text_bytes.h"

namespace velmora::ui {

using namespace velmora::platform;

namespace {

// Formats one double through snprintf into a 64-byte buffer. A negative return gives an empty
// string. A longer result is cut to the 63 characters that fit, because snprintf returns the
// untruncated length.
std::string Printed(const char* format, double value) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, format, value);
    return length > 0 ? std::string(text, std::min(size_t(length), sizeof text - 1)) : std::string();
}

}  // namespace

std::string SummaryIntValue(int64_t value) { return value == 0 ? std::string() : std::to_string(value); }

std::string SummaryKbValue(double kilobytes) { return Printed("%.3f", kilobytes); }

std::string SummaryOptionalKbValue(double kilobytes) {
    return kilobytes == 0 ? std::string() : SummaryKbValue(kilobytes);
}

std::string SummaryRatioValue(double percent) { return Printed("%.1f %%", percent); }

// A result of 0 when unpacked is 0 avoids dividing by zero. Example: packed 250, unpacked 1000
// gives (1000 - 250) * 100 / 1000 = 75. A packed size above the unpacked one gives a negative
// percentage.
double CompressionPercent(double packed, double unpacked) {
    return unpacked == 0 ? 0 : (unpacked - packed) * 100 / unpacked;
}

void SummaryFactList::AddItem(const SummaryCategory& category, std::string_view caption, std::string value) {
    facts_.push_back({category, std::string(caption), std::move(value)});
}

void SummaryFactList::AddIntItem(const SummaryCategory& category, std::string_view caption, int64_t value,
                                 bool force) {
    if (value != 0 || force) AddItem(category, caption, SummaryIntValue(value));
}

void SummaryFactList::AddTextItem(const SummaryCategory& category, std::string_view caption,
                                  std::string_view text, bool force) {
    if (!text.empty() || force) AddItem(category, caption, BytesToUtf8(text));
}

void SummaryFactList::AddKbItem(const SummaryCategory& category, std::string_view caption, double kilobytes) {
    AddItem(category, caption, SummaryKbValue(kilobytes));
}

void SummaryFactList::AddOptionalKbItem(double kilobytes, const SummaryCategory& category,
                                        std::string_view caption) {
    AddItem(category, caption, SummaryOptionalKbValue(kilobytes));
}

void SummaryFactList::Append(const SummaryFactList& other) {
    facts_.insert(facts_.end(), other.facts_.begin(), other.facts_.end());
}

}  // namespace velmora::ui
