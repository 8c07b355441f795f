/*
 * Decides per record whether it passes the word filter and the value filter. The constructor
 * lower-cases the words and values. For each visible, filterable column it also works out, per
 * word, whether a number cell's caption could hold that word. Passes runs the word stage first and
 * then the value stage. Cell classes and captions are read lazily into the caller's Scratch, at
 * most once per column per record. The filter keeps only a reference to the model, which must
 * outlive it.
 */
#include "grid/core/record_filter.h"

#include <algorithm>

#include "grid/core/report_model.h"
#include "platform/ascii_case.h"
#include "platform/white_space.h"

namespace velmora::ui {

using namespace velmora::platform;

namespace {

// Per word column, within one record: not yet looked at, no cell (never matches), a number cell
// not yet captioned, another class read, or caption read into the scratch.
enum ColumnRead : unsigned char { kUnread = 0, kNoCell = 1, kNumberCell = 2, kClassRead = 3, kCaptionRead = 4 };

// The categories that the value "web" stands for in an exact-match column.
bool IsWebCategoryNoCase(std::string_view text) {
    return EqualsNoCase(text, "html") || EqualsNoCase(text, "javascript") || EqualsNoCase(text, "css") ||
           EqualsNoCase(text, "image");
}

// `cell` in any letter case against a lower-cased value.
bool ValuePasses(std::string_view lowerValue, std::string_view cell, bool exact) {
    if (exact) {
        // In an exact column "web" passes only html, javascript, css and image in any case; a cell
        // whose text is "web" itself does not pass.
        if (lowerValue == "web") return IsWebCategoryNoCase(cell);
        return EqualsNoCase(lowerValue, cell);
    }
    // Non-exact values are prefixes: the value "ja" passes "JavaScript".
    return StartsWithNoCase(cell, lowerValue);
}

void LowerInPlace(std::string& text) {
    for (char& c : text) c = AsciiToLower(c);
}

}  // namespace

std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        if (!text.empty()) pieces.emplace_back(text);
        return pieces;
    }
    for (;;) {
        const size_t at = text.find(delimiter);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(text.substr(0, at));
        // The search resumes after the whole delimiter, so matches never overlap: "aa" in "aaa"
        // gives "" and then "a".
        text.remove_prefix(at + delimiter.size());
    }
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
}

std::vector<std::string> SplitFilterWords(std::string_view filterText) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < filterText.size()) {
        // Only blanks and tabs separate words; a newline or other white space stays inside a word.
        const size_t start = filterText.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) break;
        size_t end = filterText.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = filterText.size();
        words.push_back(AsciiLowerCopy(filterText.substr(start, end - start)));
        pos = end;
    }
    return words;
}

namespace {

// Every letter of the word is one the value can show or one of the format's own text.
bool LettersMayShow(std::string_view format, std::string_view valueLetters, std::string_view lowerWord) {
    for (const char c : lowerWord) {
        // Digits, punctuation and non-ASCII bytes never rule a word out.
        if (c < 'a' || c > 'z') continue;
        if (valueLetters.find(c) != std::string_view::npos) continue;
        // Example: format "%.2f kB", word "mb": 'm' is neither a value letter nor in the format,
        // so false; "1.5kb" passes through 'b' and 'k'.
        if (FindNoCase(format, std::string_view(&c, 1)) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

bool NumberCaptionMayContain(std::string_view format, std::string_view lowerWord) {
    // A formatted double holds digits, signs, blanks, a decimal separator and,
    // from the conversions and the plain fallback, only the letters of "inf",
    // "nan", exponents and hexadecimal digits; anything else comes from the
    // format's own text. Letters are the safe test: no locale writes its
    // decimal separator as one.
    return LettersMayShow(format, "abcdefinpx", lowerWord);
}

bool NumberCaptionMayContain(std::string_view format, const NumberFormat& compiled, std::string_view lowerWord) {
    return LettersMayShow(format, compiled.ValueLetters(), lowerWord);
}

RecordFilter::RecordFilter(const ReportModel& model, std::string_view filterText, const ColumnValueFilterMap& values,
                           const ExactMatchColumnSet& exactMatch)
    : model_(model), words_(SplitFilterWords(filterText)) {
    // Word columns exist only when there are words; PassesWords returns early otherwise.
    if (!words_.empty()) {
        for (int position = 0; position < model.GetColumnCount(); ++position) {
            const ReportColumn* column = model.GetColumn(position);
            // Hidden columns are not searched by words, but a value filter on a filterable column
            // still applies while it is hidden.
            if (!column->IsVisible() || !column->IsFilterable()) continue;
            WordColumn wordColumn{column->GetItemIndex(), {}};
            for (const std::string& word : words_) {
                // One flag per word, indexed like words_. A column with no number format gets true
                // for every word, so its number cells are always captioned.
                wordColumn.numberMayContain.push_back(
                    column->GetNumberFormat().empty() ||
                    NumberCaptionMayContain(column->GetNumberFormat(), column->GetCompiledNumberFormat(), word));
            }
            wordColumns_.push_back(std::move(wordColumn));
        }
    }
    for (const auto& [item, joined] : values) {
        if (joined.empty()) continue;
        const ReportColumn* column = model.FindColumn(item);
        if (!column || !column->IsFilterable()) continue;
        // Values are lower-cased here, so ValuePasses compares a lower-case value against a cell
        // in any case.
        ValueEntry entry{item, exactMatch.count(item) != 0, SplitString(joined, "\n")};
        for (std::string& value : entry.values) LowerInPlace(value);
        valueEntries_.push_back(std::move(entry));
    }
}

bool RecordFilter::Passes(const ReportRecord& record, Scratch& scratch) const {
    return PassesWords(record, scratch) && PassesValues(record, scratch);
}

bool RecordFilter::PassesWords(const ReportRecord& record, Scratch& scratch) const {
    if (words_.empty()) return true;
    const size_t columns = wordColumns_.size();
    // The scratch only grows and is reused across records. The state is reset for every record,
    // while stale buffers stay as storage.
    if (scratch.captions.size() < columns) {
        scratch.captions.resize(columns);
        scratch.buffers.resize(columns);
    }
    scratch.state.assign(columns, kUnread);
    // A cell whose number came from an override may not follow the column's format.
    const bool mayTrustFormats = !model_.HasCellOverrides(record);
    for (size_t w = 0; w < words_.size(); ++w) {
        const std::string& word = words_[w];
        bool found = false;
        for (size_t c = 0; c < columns && !found; ++c) {
            const WordColumn& column = wordColumns_[c];
            unsigned char& state = scratch.state[c];
            if (state == kUnread) {
                const CellClass cls = model_.GetCellClass(record, column.item);
                state = cls == CellClass::None ? kNoCell : cls == CellClass::Number ? kNumberCell : kClassRead;
            }
            if (state == kNoCell) continue;
            // The format proves the caption cannot hold this word, so the cell is never formatted
            // for it.
            if (state == kNumberCell && mayTrustFormats && !column.numberMayContain[w]) continue;
            std::string_view& caption = scratch.captions[c];
            if (state != kCaptionRead) {
                // buffers[c] may back the view, so it must stay untouched until the record is
                // done; later words reuse the caption.
                caption = model_.GetCaptionView(record, column.item, scratch.buffers[c]);
                state = kCaptionRead;
            }
            found = ContainsNoCase(caption, word);
        }
        if (!found) return false;
    }
    return true;
}

bool RecordFilter::PassesValues(const ReportRecord& record, Scratch& scratch) const {
    for (const ValueEntry& entry : valueEntries_) {
        // A record with no cell in this column is not hidden by this column's values.
        if (model_.GetCellClass(record, entry.item) == CellClass::None) continue;
        std::string_view cell = TrimWhiteSpace(model_.GetCaptionView(record, entry.item, scratch.caption));
        // An empty or blank caption is compared as "[Empty]", which the lower-cased value
        // "[empty]" matches.
        if (cell.empty()) cell = kEmptyCellValue;
        const bool passed = std::any_of(entry.values.begin(), entry.values.end(), [&](const std::string& value) {
            return ValuePasses(value, cell, entry.exact);
        });
        // Every entry must pass: entries are joined by and, a column's values by or.
        if (!passed) return false;
    }
    return true;
}

}  // namespace velmora::ui
