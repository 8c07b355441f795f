#pragma once
// What the summary pane lists, as plain values: items of (category path,
// caption, value) in the order the grid shows them, and the rules of its
// item operations. The pane turns the list into categories and read-only
// items; nothing here knows about windows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ui {

// The categories an item sits in, outermost first.
using SummaryCategory = std::vector<std::string>;

struct SummaryFact {
    SummaryCategory category;
    std::string caption;
    std::string value;

    bool operator==(const SummaryFact&) const = default;
};

// The values of the item operations; numbers follow the process locale.
// A whole number, empty for 0.
std::string SummaryIntValue(int64_t value);
// Kilobytes with three decimals.
std::string SummaryKbValue(double kilobytes);
// The same, empty for 0.
std::string SummaryOptionalKbValue(double kilobytes);
// A percentage with one decimal and a percent sign.
std::string SummaryRatioValue(double percent);
// The compression ratio of `packed` bytes that unpack to `unpacked`, as a
// percentage saved.
double CompressionPercent(double packed, double unpacked);

class SummaryFactList {
public:
    // Adds an item as it stands.
    void AddItem(const SummaryCategory& category, std::string_view caption, std::string value);
    // A number, added when it is not 0 or when `force` is set (then with an
    // empty value for 0).
    void AddIntItem(const SummaryCategory& category, std::string_view caption, int64_t value, bool force);
    // Captured bytes shown as UTF-8; added when not empty or when forced.
    void AddTextItem(const SummaryCategory& category, std::string_view caption, std::string_view text, bool force);
    // Always added.
    void AddKbItem(const SummaryCategory& category, std::string_view caption, double kilobytes);
    // Always added, with an empty value for 0.
    void AddOptionalKbItem(double kilobytes, const SummaryCategory& category, std::string_view caption);

    void Append(const SummaryFactList& other);
    const std::vector<SummaryFact>& Facts() const { return facts_; }
    bool Empty() const { return facts_.empty(); }

private:
    std::vector<SummaryFact> facts_;
};

}  // namespace velmora::ui
