#pragma once
// How the text view colours a text: the lexer and keyword sets of each
// syntax kind, the fold properties and fold markers, and the colour of every
// style in the light and the dark theme. Pure tables; the view hands them to
// the editing component in the order given here.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "session/content_type_mappings.h"
#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

// The four colours the view keeps from the theme. `theme` is the theme they
// came from (always Light or Dark); the kind styles follow it.
struct SyntaxPalette {
    ThemeId theme = ThemeId::Light;
    COLORREF text = 0;
    COLORREF back = 0;
    COLORREF foldSymbol = 0;
    COLORREF selection = 0;
    bool operator==(const SyntaxPalette&) const = default;
};

// The palette of Light or Dark; any other theme value gives `previous` unchanged.
SyntaxPalette SyntaxPaletteFor(ThemeId theme, const SyntaxPalette& previous);
// The palette a view starts with, before its first theme (Light's).
SyntaxPalette InitialSyntaxPalette();

struct KeywordSet {
    int index;
    std::string_view words;  // space-separated
};

// The component's lexer and the keyword sets of one kind. Values outside
// the enumeration give the null lexer without keyword sets.
struct LexerChoice {
    int lexerId;
    std::vector<KeywordSet> keywordSets;
};
LexerChoice LexerChoiceFor(session::LexerKind kind);

// The keyword lists.
extern const std::string_view kHtmlNames;
extern const std::string_view kJavaScriptKeywords;
extern const std::string_view kCssPropertyNames;
extern const std::string_view kCssPseudoClasses;
extern const std::string_view kBrowserNames;
extern const std::string_view kJavaScriptGlobals;
extern const std::string_view kJsonKeywords;

struct LexerProperty {
    std::string_view name;
    std::string_view value;
};
// The fold properties, set on every lexer change in this order.
std::span<const LexerProperty> FoldProperties();

// One fold marker: its number and symbol. Each gets the back colour as
// foreground and the fold-symbol colour as background.
struct FoldMarker {
    int number;
    int symbol;
};
std::span<const FoldMarker> FoldMarkers();

// The margin that holds the fold symbols (the only one that takes clicks),
// the line-number margin, and their widths when shown.
inline constexpr int kLineNumberMargin = 0;
inline constexpr int kFoldMargin = 1;
inline constexpr int kFoldMarginWidth = 16;
inline constexpr int kLineNumberMarginMinimumWidth = 1;

// The styles 0 to 63 that take the palette's text and back colours.
inline constexpr int kLexerStyleCount = 64;

struct StyleColour {
    int style;
    COLORREF fore;
    std::optional<COLORREF> back;  // the palette's back colour when absent
    bool operator==(const StyleColour&) const = default;
};

// The line-number style (33) and the indentation-guide style (37; no own back).
StyleColour LineNumberStyleColour(ThemeId theme);
StyleColour IndentGuideStyleColour();

// The styles of a kind in a theme (Light or Dark), in table order; empty for
// None and for values outside the enumeration.
std::vector<StyleColour> KindStyleColours(session::LexerKind kind, ThemeId theme);

}  // namespace velmora::ui
