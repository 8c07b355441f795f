#pragma once
// The search of the sessions grids' find window, free of any toolkit: whether
// a head text or the content blocks of a message part hold the text (match
// case, whole word), and the walk over the rows a grid shows, row after row
// from where the last search stopped, wrapping once. UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::session {
struct HttpTransaction;
struct MessagePart;
}  // namespace velmora::session

namespace velmora::ui {

struct GridRowEntry;
class ReportModel;
class ReportRecord;

// What a search looks at; the values are the scope box's item indices.
enum class FindScope : int { HeadsAndContent = 0, HeadsOnly = 1, ContentOnly = 2 };

// Whether `pattern` occurs in `head`. Without `matchCase` ASCII letters fold
// (the pattern is expected lower-cased, see PrepareFindPattern); bytes of
// 0x80 and above compare as they are. With `wholeWord` the bytes either side
// of a hit must be ASCII punctuation or white space, or the text's ends; an
// empty pattern then matches nothing. Without it an empty pattern matches.
bool MatchInHeadText(std::string_view head, std::string_view pattern, bool matchCase, bool wholeWord);

// Whether one content block of `part` holds `pattern`, as stored, through
// FindTextInBuffer (so only ASCII text is found there); a hit never spans two
// blocks. Whole word as for head texts, with the block's ends as the text's
// ends. An empty pattern matches nothing.
bool MatchInContentBlocks(const session::MessagePart& part, const std::string& pattern, bool matchCase,
                          bool wholeWord);

// The search text as the matches take it: lower-cased (ASCII) unless `matchCase`.
std::string PrepareFindPattern(std::string_view text, bool matchCase);

struct FindRequest {
    std::string text;
    FindScope scope = FindScope::HeadsAndContent;
    bool matchCase = false;
    bool wholeWord = false;
};

// Whether `transaction` matches the request in its scope: the request's, then
// the response's head text, then their content. `pattern` is PrepareFindPattern's.
bool TransactionMatches(const session::HttpTransaction& transaction, const FindRequest& request,
                        const std::string& pattern);

// The rows a search walks: the rows a grid shows, in display order.
class FindRows {
public:
    virtual ~FindRows() = default;
    virtual int RowCount() const = 0;
    // The stored transaction of a row; null for a row without an entry or
    // whose transaction is no longer stored.
    virtual const session::HttpTransaction* RowTransaction(int row) const = 0;
    // Makes the row the focused and only selected one; -1 clears the focus.
    virtual void FocusRow(int row) = 0;
};

// The displayed rows of a sessions grid's report: `entryOf` gives a row's
// entry (the grid's), `lookup` the stored transaction of its id (the store).
class ReportFindRows : public FindRows {
public:
    using EntryOf = std::function<const GridRowEntry*(const ReportRecord* record)>;
    using Lookup = std::function<const session::HttpTransaction*(uint32_t id)>;
    ReportFindRows(ReportModel& model, EntryOf entryOf, Lookup lookup)
        : model_(model), entryOf_(std::move(entryOf)), lookup_(std::move(lookup)) {}

    int RowCount() const override;
    const session::HttpTransaction* RowTransaction(int row) const override;
    void FocusRow(int row) override;

protected:
    ReportModel& model_;
    EntryOf entryOf_;
    Lookup lookup_;
};

enum class FindOutcome { Found, NotFound };

// Where the next search starts and the walk itself.
class SessionsSearch {
public:
    // From the next row to the last: the first matching row is focused and
    // the next search starts after it. When none matches the focus is
    // cleared; a search that did not start at the first row then starts
    // over from it once. NotFound only when the search from the first row
    // found nothing (the caller says so).
    FindOutcome FindNext(FindRows& rows, const FindRequest& request);
    // The next search starts at the first row (the grid was cleared).
    void ResetSearch() { nextRow_ = 0; }
    int NextRow() const { return nextRow_; }

private:
    int nextRow_ = 0;
};

}  // namespace velmora::ui
