#pragma once
// The text view's decisions that need no window: its stored display options,
// the forced no-wrap state, the context menu's items and states, the layout
// of the editor and its two scroll bars, and the view's command numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/report_view_geometry.h"

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {

// The view's commands (menu and keys). Find and Find next carry the main
// window's numbers for the same commands.
namespace syntax_cmd {
inline constexpr int Copy = 57634;
inline constexpr int Paste = 57637;
inline constexpr int SelectAll = 32809;
inline constexpr int WordWrap = 32794;
inline constexpr int LineNumbers = 32796;
inline constexpr int FoldMargin = 32797;
inline constexpr int HexView = 32798;
inline constexpr int Save = 33430;
inline constexpr int Find = 32810;
inline constexpr int FindNext = 32795;
}  // namespace syntax_cmd

// The main window's message after the hex-view option changed.
inline constexpr uint32_t kHexViewChangedMessage = 0x84F;

// ---- stored options ----

// Section of the program's profile that holds the options.
inline constexpr const char* kSyntaxOptionSection = "Settings";

enum class SyntaxOption { WrapMode, LineNumbers, FoldMargin, HexView };

std::string_view SyntaxOptionName(SyntaxOption option);  // "WrapMode", "LineNumbers", ...
int SyntaxOptionDefault(SyntaxOption option);            // 0, 1, 1, 1

// The value name of an option for one control id: "WrapMode_1002".
std::string MakeProfileKey(std::string_view optionName, int controlId);

// The profile the views keep their options in (not owned); null unregisters
// it. The application object registers the program's profile.
void SetSyntaxOptionProfile(velmora::platform::Profile* profile);
velmora::platform::Profile* SyntaxOptionProfile();

// The option of a control id from the registered profile; the default when
// absent, unreadable or without a profile. An option is on when not 0; a
// stored value beyond the range of int reads as the nearest end of it, so it
// never wraps onto 0.
int ReadSyntaxOption(SyntaxOption option, int controlId);
// Writes the option; false without a profile or when the write failed.
bool StoreSyntaxOption(SyntaxOption option, int controlId, int value);

// ---- forced no-wrap ----

// A text may ask to be shown unwrapped whatever the user chose. The user's
// wrap mode is kept while that holds and comes back with the next text that
// does not ask for it.
class NoWrapState {
public:
    // The wrap mode to set for the next text, if it must change: on entering
    // no-wrap the current mode is kept and 0 is returned; on leaving it the kept
    // mode is returned; otherwise nothing.
    std::optional<int> Next(bool noWrap, int currentWrapMode);
    bool Active() const { return active_; }
    int SavedWrapMode() const { return savedWrapMode_; }

private:
    bool active_ = false;
    int savedWrapMode_ = 0;
};

// ---- context menu ----

struct SyntaxViewFlags {
    bool selectionEmpty = true;
    bool readOnly = false;
    int wrapMode = 0;
    bool noWrap = false;
    bool hexView = true;
    bool hideHexToggle = false;
    bool offerSave = false;
};

struct SyntaxMenuItem {
    int id;
    bool checkable;
    bool checked;
    bool enabled;
    bool operator==(const SyntaxMenuItem&) const = default;
};

// The menu's items in order, only those shown, with their states. The
// line-number and fold-margin toggles are never in the menu (keys only).
std::vector<SyntaxMenuItem> SyntaxMenuItems(const SyntaxViewFlags& flags);
// The menu caption of a command ("" for an unknown id).
std::string_view SyntaxCommandCaption(int id);

// What the toggles set: wrap on exactly when the mode is not by character;
// a margin on exactly when its width is 0 or less.
bool WrapAfterToggle(int wrapMode);
bool MarginAfterToggle(int marginWidth);

// ---- layout ----

struct SyntaxLayout {
    ViewRect editor;
    ViewRect verticalBar;    // empty when hidden
    ViewRect horizontalBar;  // empty when hidden
    bool operator==(const SyntaxLayout&) const = default;
};

// The children of a client area of width x height with scroll bars of
// thickness `bar`: the vertical bar on the right (above the horizontal one
// when both show), the horizontal bar along the full bottom, the editor in
// the rest. No size is below 0, and a bar is never shorter than
// `minBarLength` nor thinner than `bar`, even where the area is smaller.
SyntaxLayout LayoutSyntaxView(int width, int height, int bar, int minBarLength, bool verticalShown,
                              bool horizontalShown);

// A bar shows exactly while its range exceeds its page.
inline bool ScrollBarNeeded(int range, int page) { return range > page; }

// The text measured for the line-number margin: "_" and the line count.
std::string LineNumberMeasureText(int lineCount);

// ---- long lines ----

// The editing component measures every character of a line whenever it lays
// the line out (to draw it, to place the caret, to wrap it), about a
// microsecond a byte here: a 2 MiB one-line script would hold the window for
// seconds on every paint. A read-only view therefore shows a line longer than
// kLongLineBytes in rows of at most kLongLineRowBytes, each row ending with an
// inserted line feed; what the view hands out (its text, a copy) leaves the
// inserted line feeds out.
inline constexpr size_t kLongLineBytes = 16 * 1024;
inline constexpr size_t kLongLineRowBytes = 1024;

// The offsets in `text` before which a line feed is shown, ascending; empty
// when no line is longer than kLongLineBytes. A row ends after the last of
// ";,}> " in its final quarter when there is one (a cut between tokens keeps
// the colouring of most rows), else at its full length; never inside a UTF-8
// sequence. Lines end at CR, LF or CR LF.
std::vector<size_t> LongLineCuts(std::string_view text);
// `text` with a line feed before each of `cuts`.
std::string TextWithCuts(std::string_view text, const std::vector<size_t>& cuts);
// The bytes of the shown text's range [from, to) without the line feeds
// inserted at `cuts` (offsets in the original text); `shown` is that range.
std::string TextWithoutCuts(std::string_view shown, size_t from, const std::vector<size_t>& cuts);

// An editable view cannot show a long line in rows (the inserted line feeds
// would become the user's text). It shows the first kLongLineBytes bytes of
// each longer line (never half a character), keeps the whole text for what it
// hands out, and takes no edits while it holds a cut line.
struct EditableShownText {
    std::string text;                // what the view shows; empty when nothing is cut
    std::vector<int> cutLines;       // the lines cut, ascending (0-based; CR, LF and CR LF end a line)
    std::vector<size_t> lineBytes;   // each cut line's whole length in bytes
};
EditableShownText CutLongLinesForEditing(std::string_view text);
// The note shown under a line of `lineBytes` bytes cut for display (two lines).
std::string CutLineNote(size_t lineBytes);

}  // namespace velmora::ui
