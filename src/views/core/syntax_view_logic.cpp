/*
 * Covers the text view's option persistence, context-menu model, bar layout and handling of
 * over-long lines, with no toolkit calls. Options go through one process-wide Profile pointer that
 * SetSyntaxOptionProfile installs, under keys built from the option name and control id. Long
 * lines take two paths. Read-only text is split into rows at cut offsets, which TextWithCuts
 * inserts as line feeds and TextWithoutCuts removes again. Editable text keeps only the start of
 * each long line and records which lines were shortened and how long they were.
 */
#include "views/core/syntax_view_logic.h"

#include <algorithm>

#include "platform/profile.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// Not owned. It is null until SetSyntaxOptionProfile is called; while null, reads return defaults
// and stores return false.
Profile* g_optionProfile = nullptr;

}  // namespace

std::string_view SyntaxOptionName(SyntaxOption option) {
    switch (option) {
        case SyntaxOption::WrapMode: return "WrapMode";
        case SyntaxOption::LineNumbers: return "LineNumbers";
        case SyntaxOption::FoldMargin: return "FoldMargin";
        case SyntaxOption::HexView: return "HexView";
    }
    return {};
}

// WrapMode defaults to 0; every other option defaults to 1.
int SyntaxOptionDefault(SyntaxOption option) { return option == SyntaxOption::WrapMode ? 0 : 1; }

// For example, "LineNumbers" and control 1002 give "LineNumbers_1002", so each control keeps its
// own setting.
std::string MakeProfileKey(std::string_view optionName, int controlId) {
    return std::string(optionName) + "_" + std::to_string(controlId);
}

void SetSyntaxOptionProfile(Profile* profile) { g_optionProfile = profile; }

Profile* SyntaxOptionProfile() { return g_optionProfile; }

int ReadSyntaxOption(SyntaxOption option, int controlId) {
    const int fallback = SyntaxOptionDefault(option);
    if (!g_optionProfile) return fallback;
    // The option's default is the fallback, and the clamp range is int's range, matching the cast.
    return static_cast<int>(g_optionProfile->GetIntClamped(kSyntaxOptionSection,
                                                           MakeProfileKey(SyntaxOptionName(option), controlId),
                                                           fallback, ProfileIntRange::Of<int>()));
}

bool StoreSyntaxOption(SyntaxOption option, int controlId, int value) {
    if (!g_optionProfile) return false;
    return g_optionProfile->WriteInt(kSyntaxOptionSection, MakeProfileKey(SyntaxOptionName(option), controlId),
                                     value);
}

// Gives a new wrap mode only when the no-wrap flag changes; calling again with the same flag gives
// nullopt. Entering no-wrap saves the current mode and gives 0, and leaving gives the saved mode
// back. Example: Next(true, 2) gives 0, then Next(false, 0) gives 2.
std::optional<int> NoWrapState::Next(bool noWrap, int currentWrapMode) {
    if (noWrap == active_) return std::nullopt;
    active_ = noWrap;
    if (noWrap) {
        savedWrapMode_ = currentWrapMode;
        return 0;
    }
    return savedWrapMode_;
}

// Copy, Paste, Select All and Word Wrap always come first. Hex View follows unless hideHexToggle
// is set, and Save only when offerSave is set. Find and Find Next always close the list. Word
// Wrap's entry depends on wrapMode being 2 and on noWrap.
std::vector<SyntaxMenuItem> SyntaxMenuItems(const SyntaxViewFlags& flags) {
    std::vector<SyntaxMenuItem> items = {
        {syntax_cmd::Copy, false, false, !flags.selectionEmpty},
        {syntax_cmd::Paste, false, false, !flags.readOnly},
        {syntax_cmd::SelectAll, false, false, true},
        {syntax_cmd::WordWrap, true, flags.wrapMode == 2, !flags.noWrap},
    };
    if (!flags.hideHexToggle) items.push_back({syntax_cmd::HexView, true, flags.hexView, true});
    if (flags.offerSave) items.push_back({syntax_cmd::Save, false, false, true});
    items.push_back({syntax_cmd::Find, false, false, true});
    items.push_back({syntax_cmd::FindNext, false, false, true});
    return items;
}

// Each & comes before the access-key letter. Ids not listed give an empty view.
std::string_view SyntaxCommandCaption(int id) {
    switch (id) {
        case syntax_cmd::Copy: return "&Copy";
        case syntax_cmd::Paste: return "&Paste";
        case syntax_cmd::SelectAll: return "Select &All";
        case syntax_cmd::WordWrap: return "&Word Wrap";
        case syntax_cmd::LineNumbers: return "&Line Numbers";
        case syntax_cmd::FoldMargin: return "F&old Margin";
        case syntax_cmd::HexView: return "&Hex View";
        case syntax_cmd::Save: return "&Save...";
        case syntax_cmd::Find: return "&Find...";
        case syntax_cmd::FindNext: return "Find &Next";
    }
    return {};
}

// Any mode other than 2 counts as unwrapped, so toggling it turns wrapping on.
bool WrapAfterToggle(int wrapMode) { return wrapMode != 2; }

// A width of 0 or below is a hidden margin, so the toggle shows it.
bool MarginAfterToggle(int marginWidth) { return marginWidth <= 0; }

SyntaxLayout LayoutSyntaxView(int width, int height, int bar, int minBarLength, bool verticalShown,
                              bool horizontalShown) {
    // An area smaller than the bars (a pane being laid out) leaves the editor
    // a size of 0 and the bars their least size, reaching past the area: the
    // toolkit refuses smaller ones.
    width = std::max(width, 0);
    height = std::max(height, 0);
    SyntaxLayout layout;
    // Example: a 500x300 area with a 17-pixel bar and both bars shown gives a 483x283 editor. The
    // vertical bar sits at x 483 and is 17x283. The horizontal bar sits at y 283 and is 500x17, so
    // it runs under the corner.
    layout.editor = {0, 0, verticalShown ? std::max(width - bar, 0) : width,
                     horizontalShown ? std::max(height - bar, 0) : height};
    if (verticalShown) {
        layout.verticalBar = {layout.editor.width, 0, bar, std::max(layout.editor.height, minBarLength)};
    }
    if (horizontalShown) layout.horizontalBar = {0, layout.editor.height, std::max(width, minBarLength), bar};
    return layout;
}

// The leading underscore adds one character to the measured text, so the margin is a bit wider
// than the count itself.
std::string LineNumberMeasureText(int lineCount) { return "_" + std::to_string(lineCount); }

// ---- long lines ----

namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// Bytes after which a long row may end, so that the cut falls just past one of them.
bool IsRowEnd(char c) { return c == ';' || c == ',' || c == '}' || c == '>' || c == ' '; }

// Where the row starting at `start` of a line ending at `end` ends.
size_t RowEnd(std::string_view text, size_t start, size_t end) {
    const size_t limit = start + kLongLineRowBytes;
    if (limit >= end) return end;
    // Looks back through at most a quarter of a row, from limit down to limit - kLongLineRowBytes
    // / 4 + 1. The cut goes right after the first break byte found.
    for (size_t at = limit; at > limit - kLongLineRowBytes / 4; --at) {
        if (IsRowEnd(text[at - 1])) return at;
    }
    size_t at = limit;
    // A cut before a continuation byte would split a character; a run of them
    // longer than a character (invalid text) is cut where the row is full.
    while (at > limit - 4 && IsUtf8Continuation(text[at])) --at;
    return IsUtf8Continuation(text[at]) ? limit : at;
}

}  // namespace

// Only lines longer than kLongLineBytes are cut. Offsets point into the original text, ascend, and
// each lies strictly inside its line, so a line split into n rows gives n - 1 cuts. CR and LF each
// end a line here, so a CR LF pair leaves an empty line between them that needs no cut.
std::vector<size_t> LongLineCuts(std::string_view text) {
    std::vector<size_t> cuts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        if (end - start > kLongLineBytes) {
            for (size_t row = RowEnd(text, start, end); row < end; row = RowEnd(text, row, end)) cuts.push_back(row);
        }
        // Steps past one line-end byte; a text ending in a line end simply ends the loop.
        start = end + 1;
    }
    return cuts;
}

std::string TextWithCuts(std::string_view text, const std::vector<size_t>& cuts) {
    std::string shown;
    // Each cut adds exactly one line feed.
    shown.reserve(text.size() + cuts.size());
    size_t from = 0;
    for (const size_t cut : cuts) {
        shown.append(text.substr(from, cut - from));
        shown += '\n';
        from = cut;
    }
    shown.append(text.substr(from));
    return shown;
}

std::string TextWithoutCuts(std::string_view shown, size_t from, const std::vector<size_t>& cuts) {
    // The inserted line feed of cut k stands at cuts[k] + k in the shown text.
    std::string text;
    text.reserve(shown.size());
    size_t k = 0;
    while (k < cuts.size() && cuts[k] + k < from) ++k;
    size_t copied = 0;
    for (; k < cuts.size() && cuts[k] + k < from + shown.size(); ++k) {
        const size_t at = cuts[k] + k - from;
        text.append(shown.substr(copied, at - copied));
        copied = at + 1;
    }
    text.append(shown.substr(copied));
    return text;
}

// Unlike LongLineCuts, this keeps only the first kLongLineBytes of each long line (backed off a
// UTF-8 character) and drops the rest. cutLines counts CR LF as a single line end. If no line is
// long, the result's text stays empty and the caller must show the original text.
EditableShownText CutLongLinesForEditing(std::string_view text) {
    EditableShownText shown;
    size_t start = 0;
    size_t copied = 0;  // bytes of `text` before this are in shown.text
    int line = 0;
    // Uses <= so that an empty text, or a text ending in a line end, still visits its last empty
    // line; the break below ends the loop.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        if (end - start > kLongLineBytes) {
            size_t keep = start + kLongLineBytes;
            // A cut before a continuation byte would split a character.
            while (keep > start + kLongLineBytes - 4 && IsUtf8Continuation(text[keep])) --keep;
            if (IsUtf8Continuation(text[keep])) keep = start + kLongLineBytes;
            shown.text.append(text.substr(copied, keep - copied));
            // Jumping to the line end skips the dropped tail, while the line end itself is copied
            // with the next append.
            copied = end;
            shown.cutLines.push_back(line);
            shown.lineBytes.push_back(end - start);
        }
        if (end >= text.size()) break;
        // CR LF ends one line.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        ++line;
    }
    if (shown.cutLines.empty()) return shown;
    shown.text.append(text.substr(copied));
    return shown;
}

// Builds the message for a shortened line from its full byte count and the kept count
// kLongLineBytes.
std::string CutLineNote(size_t lineBytes) {
    return "This line holds " + std::to_string(lineBytes) + " bytes; only its first " + std::to_string(kLongLineBytes) +
           " are shown.\nThe whole text is kept and is what is saved and sent; it cannot be edited here.";
}

}  // namespace velmora::ui
