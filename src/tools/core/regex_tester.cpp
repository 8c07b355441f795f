/*
 * Runs the regex tester. It unescapes \r, \n and \t in the pattern, replacement and text, searches
 * from the start, and, when there is a replacement, builds the text with every match replaced,
 * expanding $ forms as ECMAScript's global replace does. All searches of one evaluation share one
 * RegexWorkBudget, so a costly pattern or long text ends in the Invalid line or the
 * invalid-replace text rather than running on. The evaluation entry points differ only in which
 * inputs they take and what they return. The remaining functions map text sources to captions and
 * to a transaction's request or response texts.
 */
#include "tools/core/regex_tester.h"

#include <algorithm>

#include "session/body_text.h"
#include "session/http_transaction.h"

namespace velmora::ui {

using rules::CompiledRegex;
using rules::RegexMatch;
using rules::RegexSearchResult;
using rules::RegexWorkBudget;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends `replacement` for `match` of `text`, its $ forms expanded.
void ExpandReplacement(std::string_view replacement, std::string_view text, const RegexMatch& match,
                       std::string& out) {
    // groups[0] is the whole match, so captures counts only the numbered groups; an empty groups
    // vector gives 0.
    const size_t captures = match.groups.empty() ? 0 : match.groups.size() - 1;
    const auto appendGroup = [&](size_t group) {
        if (match.Took(group)) {
            const auto [begin, end] = match.groups[group];
            // Offsets are checked against the text before slicing, so a group that did not take
            // part, or lies outside the text, adds nothing.
            if (begin <= end && end <= text.size()) out.append(text.substr(begin, end - begin));
        }
    };
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        // A lone $ at the very end is copied as it is.
        if (c != '$' || i + 1 == replacement.size()) {
            out.push_back(c);
            continue;
        }
        const char next = replacement[i + 1];
        if (next == '$') {
            out.push_back('$');
            ++i;
        } else if (next == '&') {
            appendGroup(0);
            ++i;
        } else if (next == '`') {
            // $` adds the text before the match and $' the text after it, each position clamped to
            // the text's length.
            out.append(text.substr(0, std::min(match.Begin(), text.size())));
            ++i;
        } else if (next == '\'') {
            out.append(text.substr(std::min(match.End(), text.size())));
            ++i;
        } else if (IsDigit(next)) {
            // Two digits are used only when they name an existing group: with three captures,
            // "$12" is group 1 followed by a literal 2.
            size_t digits = i + 2 < replacement.size() && IsDigit(replacement[i + 2]) ? 2 : 1;
            size_t index = static_cast<size_t>(next - '0');
            if (digits == 2) {
                const size_t two = index * 10 + static_cast<size_t>(replacement[i + 2] - '0');
                if (two > captures) {
                    digits = 1;
                } else {
                    index = two;
                }
            }
            // $0 and numbers above the group count stay literal, so "$5" with two groups is copied
            // as "$5".
            if (index >= 1 && index <= captures) {
                appendGroup(index);
            } else {
                out.append(replacement.substr(i, 1 + digits));
            }
            i += digits;
        } else {
            // An unknown form such as "$x" keeps its $, and the next pass copies the x.
            out.push_back('$');
        }
    }
}

// Every match from the start, as ECMAScript's global replace finds them, with
// their replacements, into `out` (its room kept from the last evaluation);
// false when a search reached a limit or the text grew too long. `first` is
// the outcome of the search from the start, `match` its match.
bool ReplaceMatches(const CompiledRegex& regex, std::string_view replacement, std::string_view text,
                    RegexWorkBudget& budget, RegexSearchResult first, RegexMatch& match, std::string& out) {
    out.clear();
    out.reserve(text.size());
    size_t copied = 0;
    // The loop starts from the caller's first result, so the search from the start is not run
    // twice.
    for (RegexSearchResult result = first; result != RegexSearchResult::NoMatch;) {
        if (result == RegexSearchResult::LimitReached) return false;
        const size_t begin = match.Begin();
        const size_t end = std::max(match.End(), begin);
        // A match that begins inside text already copied, or ends past the text, is skipped and
        // adds nothing.
        if (begin >= copied && end <= text.size()) {
            out.append(text.substr(copied, begin - copied));
            ExpandReplacement(replacement, text, match, out);
            copied = end;
            // The size cap is checked after each match, so a replacement that multiplies the text
            // stops early.
            if (out.size() > kRegexTesterMaxReplacedBytes) return false;
        }
        // An empty match moves the next search on by one byte.
        const size_t next = end + (end == begin ? 1 : 0);
        // Beyond the end there is nothing left to search; an empty match at the very end has
        // already been replaced above.
        if (next > text.size()) break;
        result = regex.FindAt(text, next, budget, match);
    }
    // Appends the tail after the last match, or the whole text when nothing matched.
    out.append(text.substr(std::min(copied, text.size())));
    return true;
}

// A search that used up the budget shows the same line as an invalid pattern.
RegexSearchLine LineOf(RegexSearchResult result) {
    switch (result) {
        case RegexSearchResult::Match: return RegexSearchLine::Found;
        case RegexSearchResult::NoMatch: return RegexSearchLine::NotFound;
        case RegexSearchResult::LimitReached: break;
    }
    return RegexSearchLine::Invalid;
}

// The search from the start and, with a replacement, the replaced text: the
// replacement starts from the search's match.
void SearchAndReplace(std::string_view pattern, std::string_view replacement, std::string_view text,
                      RegexWorkBudget& budget, RegexTesterResult& result) {
    result.replaced.clear();
    const CompiledRegex regex(pattern);
    if (!regex.IsValid()) {
        result.line = RegexSearchLine::Invalid;
        // For an invalid pattern, the replace box shows the invalid text only when a replacement
        // was typed.
        if (!replacement.empty()) result.replaced = kReplaceInvalidText;
        return;
    }
    RegexMatch match;
    // This first search gives the search line and also seeds the replacement, so its budget cost
    // is paid once.
    const RegexSearchResult first = regex.FindAt(text, 0, budget, match);
    result.line = LineOf(first);
    if (replacement.empty()) return;
    if (!ReplaceMatches(regex, replacement, text, budget, first, match, result.replaced))
        result.replaced = kReplaceInvalidText;
}

// One pass does what replacing every \r, then every \n, then every \t does:
// a replacement yields a control character, which never starts or ends
// another of the three sequences. `text` itself when it has none of them (a
// body of megabytes is then not copied), else the unescaped text in `storage`.
std::string_view Unescaped(std::string_view text, std::string& storage) {
    storage.clear();
    size_t copied = 0;
    // The loop ends when no backslash is left, or when the last one is the final character, which
    // is then kept as it is.
    for (size_t at = text.find('\\'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('\\', at)) {
        const char next = text[at + 1];
        if (next != 'r' && next != 'n' && next != 't') {
            // The next backslash may start a sequence ("\\n").
            ++at;
            continue;
        }
        // Storage is reserved only when the first sequence is found, so text without one allocates
        // nothing.
        if (copied == 0) storage.reserve(text.size());
        storage.append(text.substr(copied, at - copied));
        storage.push_back(next == 'r' ? '\r' : next == 'n' ? '\n' : '\t');
        // Scanning resumes after the two characters, so a produced control character is never
        // rescanned: a, backslash, n, b becomes a, line feed, b.
        at += 2;
        copied = at;
    }
    // When no sequence is found, the caller's own text is returned, so that text must outlive the
    // view.
    if (copied == 0) return text;
    storage.append(text.substr(copied));
    return storage;
}

}  // namespace

std::string UnescapeControlChars(std::string_view text) {
    std::string storage;
    // The view is copied out because storage is destroyed when the function returns.
    return std::string(Unescaped(text, storage));
}

std::string_view SearchLineText(RegexSearchLine line) {
    switch (line) {
        case RegexSearchLine::Found: return kSearchFoundText;
        case RegexSearchLine::NotFound: return kSearchNotFoundText;
        case RegexSearchLine::Invalid: return kSearchInvalidText;
        case RegexSearchLine::Empty: break;
    }
    return {};
}

COLORREF SearchLineColor(RegexSearchLine line) {
    return ParseHexColor(line == RegexSearchLine::Found ? kSearchFoundColor : kSearchOtherColor);
}

RegexSearchLine EvaluateSearch(std::string_view pattern, std::string_view text, RegexWorkBudget& budget) {
    std::string patternStorage, textStorage;
    const std::string_view unescapedPattern = Unescaped(pattern, patternStorage);
    const std::string_view unescapedText = Unescaped(text, textStorage);
    // An empty pattern or text, after unescaping, gives the Empty line without compiling anything.
    if (unescapedPattern.empty() || unescapedText.empty()) return RegexSearchLine::Empty;
    RegexTesterResult result;
    // With an empty replacement, SearchAndReplace returns after the first search.
    SearchAndReplace(unescapedPattern, {}, unescapedText, budget, result);
    return result.line;
}

std::string EvaluateReplace(std::string_view pattern, std::string_view replacement, std::string_view text,
                            RegexWorkBudget& budget) {
    std::string patternStorage, replacementStorage, textStorage;
    const std::string_view unescapedPattern = Unescaped(pattern, patternStorage);
    const std::string_view unescapedReplacement = Unescaped(replacement, replacementStorage);
    const std::string_view unescapedText = Unescaped(text, textStorage);
    // Any empty input, the replacement included, returns an empty text without searching.
    if (unescapedPattern.empty() || unescapedReplacement.empty() || unescapedText.empty()) return {};
    RegexTesterResult result;
    SearchAndReplace(unescapedPattern, unescapedReplacement, unescapedText, budget, result);
    return std::move(result.replaced);
}

void EvaluateRegexTester(std::string_view pattern, std::string_view replacement, std::string_view text,
                         RegexTesterResult& result, uint64_t workBudget) {
    // One budget covers the first search and every later search made by the replacement.
    RegexWorkBudget budget(workBudget);
    std::string patternStorage, replacementStorage, textStorage;
    const std::string_view unescapedPattern = Unescaped(pattern, patternStorage);
    const std::string_view unescapedText = Unescaped(text, textStorage);
    // The result is reset first, so an early return never leaves a reused result with the previous
    // evaluation's line or text.
    result.line = RegexSearchLine::Empty;
    result.replaced.clear();
    if (unescapedPattern.empty() || unescapedText.empty()) return;
    // Unlike EvaluateReplace, an empty replacement still runs the search and only leaves replaced
    // empty.
    SearchAndReplace(unescapedPattern, Unescaped(replacement, replacementStorage), unescapedText, budget, result);
}

RegexTesterResult EvaluateRegexTester(std::string_view pattern, std::string_view replacement, std::string_view text,
                                      uint64_t workBudget) {
    RegexTesterResult result;
    EvaluateRegexTester(pattern, replacement, text, result, workBudget);
    return result;
}

std::string_view RegexTextSourceCaption(RegexTextSource source) {
    switch (source) {
        case RegexTextSource::RequestHead: return "Request Headers";
        case RegexTextSource::RequestContent: return "Request Content";
        case RegexTextSource::ResponseHead: return "Response Headers";
        case RegexTextSource::ResponseContent: return "Response Content";
        case RegexTextSource::CustomText: break;
    }
    // CustomText, and any value outside the listed ones, falls through to this caption.
    return "Custom Text";
}

RegexTextSource RegexTextSourceAt(int index) {
    // An index outside the list, such as -1 for no selection, gives CustomText.
    return index >= 0 && index < kRegexTextSourceCount ? static_cast<RegexTextSource>(index)
                                                        : RegexTextSource::CustomText;
}

RegexTextSource RegexTextSourceOfSide(int sideIndex) {
    // Side 0 is the request headers; any other side index maps to the response headers.
    return sideIndex == 0 ? RegexTextSource::RequestHead : RegexTextSource::ResponseHead;
}

std::optional<std::string> RegexSourceText(RegexTextSource source, const session::HttpTransaction* transaction) {
    // Without a transaction no source has text; CustomText also gives none, so the caller keeps
    // its own text.
    if (transaction == nullptr) return std::nullopt;
    switch (source) {
        case RegexTextSource::RequestHead: return transaction->Request.Header;
        case RegexTextSource::RequestContent: return session::GetContentText(transaction->Request);
        case RegexTextSource::ResponseHead: return transaction->Response.Header;
        case RegexTextSource::ResponseContent: return session::GetContentText(transaction->Response);
        case RegexTextSource::CustomText: break;
    }
    return std::nullopt;
}

}  // namespace velmora::ui
