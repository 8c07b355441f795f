/*
 * Tests captured HTTP transactions for a search text and walks a grid's rows to the next one that
 * holds it. FindNext prepares the pattern once per call, TransactionMatches tries the head texts
 * and then the content blocks as the scope allows, and SessionsSearch keeps the row where the next
 * call starts. ReportFindRows turns a row into its transaction through the two functions it holds.
 */
#include "grid/core/find_in_sessions.h"

#include <algorithm>

#include "grid/core/report_model.h"
#include "grid/core/grid_row_entry.h"
#include "platform/ascii_case.h"
#include "platform/first_byte_scanner.h"
#include "session/http_transaction.h"
#include "widgets/core/find_text.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// ASCII punctuation or white space; bytes of 0x80 and above are neither.
bool IsWordBoundary(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
           (b >= 0x7B && b <= 0x7E) || b == ' ' || (b >= '\t' && b <= '\r');
}

// A hit at [hit, hit + length) of a text of `size` bytes stands as a word.
bool IsBoundedHit(const char* text, size_t size, size_t hit, size_t length) {
    return (hit == 0 || IsWordBoundary(text[hit - 1])) && (hit + length >= size || IsWordBoundary(text[hit + length]));
}

// After a hit that is no whole word: past its end, and at least one byte on.
size_t ResumeAfter(size_t hit, size_t length) { return std::max(hit + length, hit + 1); }

}  // namespace

std::string PrepareFindPattern(std::string_view text, bool matchCase) {
    return matchCase ? std::string(text) : AsciiLowerCopy(text);
}

bool MatchInHeadText(std::string_view head, std::string_view pattern, bool matchCase, bool wholeWord) {
    if (pattern.empty()) return !wholeWord;
    if (head.size() < pattern.size()) return false;
    const size_t last = head.size() - pattern.size();  // the last position a hit can start at
    // Only the first `last + 1` bytes are scanned for the pattern's first byte, case-folded
    // without `matchCase`, so every candidate has room for the whole pattern; the loop ends once
    // Next gives a position past `last`.
    FirstByteScanner scanner(head.data(), last + 1, pattern[0], !matchCase);
    for (size_t hit = scanner.Next(0); hit <= last; hit = scanner.Next(hit + 1)) {
        const std::string_view candidate = head.substr(hit, pattern.size());
        if (matchCase ? candidate != pattern : !EqualsNoCase(candidate, pattern)) continue;
        if (!wholeWord || IsBoundedHit(head.data(), head.size(), hit, pattern.size())) return true;
        // Minus one because the loop's step adds one back: with a 2-byte pattern rejected at 5,
        // the scan goes on from 7.
        hit = ResumeAfter(hit, pattern.size()) - 1;
    }
    return false;
}

bool MatchInContentBlocks(const MessagePart& part, const std::string& pattern, bool matchCase, bool wholeWord) {
    if (pattern.empty()) return false;
    for (const ContentBlock& block : part.Blocks) {
        const char* data = reinterpret_cast<const char*>(block.Payload.get());
        if (data == nullptr || block.Length == 0) continue;
        std::int64_t from = 0;
        while (true) {
            // The search starts at `from` within the block's Length bytes; a negative result means
            // no further hit in this block, and the next block starts over at 0.
            const std::int64_t hit = FindTextInBuffer(data, pattern.c_str(), from, block.Length, block.Length, matchCase);
            if (hit < 0) break;
            if (!wholeWord || IsBoundedHit(data, block.Length, static_cast<size_t>(hit), pattern.size())) return true;
            from = static_cast<std::int64_t>(ResumeAfter(static_cast<size_t>(hit), pattern.size()));
        }
    }
    return false;
}

bool TransactionMatches(const HttpTransaction& transaction, const FindRequest& request, const std::string& pattern) {
    // The first match returns, so later parts go unsearched; ContentOnly skips the head texts and
    // HeadsOnly the content blocks.
    if (request.scope != FindScope::ContentOnly) {
        if (MatchInHeadText(transaction.Request.Header, pattern, request.matchCase, request.wholeWord) ||
            MatchInHeadText(transaction.Response.Header, pattern, request.matchCase, request.wholeWord))
            return true;
    }
    if (request.scope != FindScope::HeadsOnly) {
        if (MatchInContentBlocks(transaction.Request, pattern, request.matchCase, request.wholeWord) ||
            MatchInContentBlocks(transaction.Response, pattern, request.matchCase, request.wholeWord))
            return true;
    }
    return false;
}

int ReportFindRows::RowCount() const { return model_.GetRowCount(); }

const HttpTransaction* ReportFindRows::RowTransaction(int row) const {
    const ReportRecord* record = model_.GetRowRecord(row);
    const GridRowEntry* entry = record != nullptr && entryOf_ ? entryOf_(record) : nullptr;
    return entry != nullptr && lookup_ ? lookup_(entry->transactionId) : nullptr;
}

void ReportFindRows::FocusRow(int row) {
    // A negative row passes null, which clears the focus and leaves the selection as it is.
    ReportRecord* record = row >= 0 ? model_.GetRowRecord(row) : nullptr;
    if (record != nullptr) model_.SelectRows({record});
    model_.SetFocusedRecord(record);
}

FindOutcome SessionsSearch::FindNext(FindRows& rows, const FindRequest& request) {
    const std::string pattern = PrepareFindPattern(request.text, request.matchCase);
    const int start = nextRow_;
    for (const int count = rows.RowCount(); nextRow_ < count; ++nextRow_) {
        const HttpTransaction* transaction = rows.RowTransaction(nextRow_);
        if (transaction == nullptr || !TransactionMatches(*transaction, request, pattern)) continue;
        rows.FocusRow(nextRow_);
        ++nextRow_;
        return FindOutcome::Found;
    }
    // The focus is cleared before the wrap even when the wrapped pass then finds a row. Example:
    // ten rows, nextRow_ 7, only row 3 matching: rows 7 to 9 fail, the walk restarts at 0, focuses
    // row 3 and leaves nextRow_ at 4. The recursion goes one level deep, since its pass starts at
    // 0.
    rows.FocusRow(-1);
    if (start == 0) return FindOutcome::NotFound;
    nextRow_ = 0;
    return FindNext(rows, request);
}

}  // namespace velmora::ui
