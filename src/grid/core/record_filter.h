#pragma once
// The two stages that decide whether a record passes a report's filters: the
// word filter (every word of the filter text occurs in some visible,
// filterable column) and the per-column value filter that the filter strip
// fills. Both read captions only; case folding is ASCII.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/core/cell_format.h"

namespace velmora::ui {

class ReportModel;
class ReportRecord;

// Per-column value filter: column item index -> the accepted values joined by
// "\n". An entry with an empty string is ignored.
using ColumnValueFilterMap = std::map<int, std::string>;
// Item indices of the columns whose values are compared whole, with the "web"
// group, instead of as prefixes.
using ExactMatchColumnSet = std::set<int>;

// The caption of an empty cell as the value filter sees it.
inline constexpr std::string_view kEmptyCellValue = "[Empty]";

// Splits `text` at every occurrence of `delimiter`: the text before each one
// is a piece (possibly empty); what follows the last one is a piece only when
// not empty. So "a\n\nb" gives "a", "", "b"; "a\n" gives "a"; "\n" gives one
// empty piece; "" gives none. An empty delimiter gives the text as one piece
// (none for an empty text).
std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter);

// The filter text's words: split at blanks and tabs, lower-cased, empty
// words dropped.
std::vector<std::string> SplitFilterWords(std::string_view filterText);

// True when a caption formatted from a number with `format` (a printf-style
// format with one floating conversion, or one that falls back to the plain
// value) could contain `lowerWord`.
bool NumberCaptionMayContain(std::string_view format, std::string_view lowerWord);
// The same, sharper: only the letters that `compiled` (made from `format`)
// can write for a value count beside the format's own text.
bool NumberCaptionMayContain(std::string_view format, const NumberFormat& compiled, std::string_view lowerWord);

// The filters of one pass, resolved against the model's columns. Build it
// after the columns, the filter text or the value filter changed.
class RecordFilter {
public:
    RecordFilter(const ReportModel& model, std::string_view filterText, const ColumnValueFilterMap& values,
                 const ExactMatchColumnSet& exactMatch);

    // Something would hide a record.
    bool IsActive() const { return !words_.empty() || !valueEntries_.empty(); }

    // Per-thread buffers of Passes.
    struct Scratch {
        std::vector<std::string> buffers;         // per word column: a caption made for the pass
        std::vector<std::string_view> captions;   // per word column: the caption read
        std::vector<unsigned char> state;         // per word column: what has been read
        std::string caption;
    };
    // The record passes both stages.
    bool Passes(const ReportRecord& record, Scratch& scratch) const;

private:
    struct WordColumn {
        int item;
        // Per word: a number cell's caption could hold it.
        std::vector<bool> numberMayContain;
    };
    struct ValueEntry {
        int item;
        bool exact;
        std::vector<std::string> values;  // lower-cased
    };

    bool PassesWords(const ReportRecord& record, Scratch& scratch) const;
    bool PassesValues(const ReportRecord& record, Scratch& scratch) const;

    const ReportModel& model_;
    std::vector<std::string> words_;
    std::vector<WordColumn> wordColumns_;
    std::vector<ValueEntry> valueEntries_;
};

}  // namespace velmora::ui
