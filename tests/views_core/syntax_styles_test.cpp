// The text view's colouring tables: lexers and keyword sets per kind, fold
// properties and markers, the palette per theme and every kind style.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "views/core/syntax_styles.h"

using namespace velmora::ui;
using velmora::session::LexerKind;

namespace {

// Splits a 0xRRGGBB literal into its high, middle and low bytes and passes them to MakeColorRef in
// that order, so 0xFF6400 becomes MakeColorRef(0xFF, 0x64, 0x00); the tables below can then be
// written in that hex order.
constexpr COLORREF Rgb(unsigned rrggbb) {
    return MakeColorRef((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// Marks a style row with no light background; -1 lies outside every 24-bit colour, which is why
// lightBack is a signed long while the colour columns are unsigned.
constexpr long kNone = -1;

// One expected style of one kind in both themes; there is no dark background column because every
// dark style is checked to have none.
struct ExpectedStyle {
    LexerKind kind;
    int style;
    // Foreground in the light theme, as 0xRRGGBB for Rgb.
    unsigned lightFore;
    // Light background as 0xRRGGBB, or kNone when the style must carry no background at all.
    long lightBack;
    // Foreground in the dark theme; the dark background is always expected empty.
    unsigned darkFore;
};

// One row per line of the style table, as written there.
const ExpectedStyle kExpectedStyles[] = {
    {LexerKind::Html, 1, 0x0000FF, kNone, 0xFF6400},  // SCE_H_TAG
    {LexerKind::Html, 2, 0x000000, kNone, 0xFF6400},  // SCE_H_TAGUNKNOWN
    {LexerKind::Html, 3, 0xFF0000, kNone, 0xFF6400},  // SCE_H_ATTRIBUTE
    {LexerKind::Html, 4, 0x000000, kNone, 0xFF6400},  // SCE_H_ATTRIBUTEUNKNOWN
    {LexerKind::Html, 5, 0xFF0000, kNone, 0xD8FA3C},  // SCE_H_NUMBER
    {LexerKind::Html, 6, 0x8000FF, kNone, 0x61CE3C},  // SCE_H_DOUBLESTRING
    {LexerKind::Html, 7, 0x8000FF, kNone, 0x61CE3C},  // SCE_H_SINGLESTRING
    {LexerKind::Html, 9, 0x008000, kNone, 0xAEAEAE},  // SCE_H_COMMENT
    {LexerKind::Html, 10, 0x000000, 0xFEFDE0, 0xD8FA3C},  // SCE_H_ENTITY
    {LexerKind::Html, 11, 0x0000FF, kNone, 0xFF6400},  // SCE_H_TAGEND
    {LexerKind::Html, 17, 0xFF8000, kNone, 0xD8FA3C},  // SCE_H_CDATA
    {LexerKind::Html, 19, 0xFF8000, 0xFEFDE0, 0xD8FA3C},  // SCE_H_VALUE
    {LexerKind::Html, 21, 0x000000, 0xA6CAF0, 0x61CE3C},  // SCE_H_SGML_DEFAULT
    {LexerKind::Css, 1, 0x0000FF, kNone, 0xFF6400},  // SCE_CSS_TAG
    {LexerKind::Css, 2, 0xFF0000, kNone, 0xFF6400},  // SCE_CSS_CLASS
    {LexerKind::Css, 3, 0xFF8000, kNone, 0xFF6400},  // SCE_CSS_PSEUDOCLASS
    {LexerKind::Css, 4, 0xFF8080, kNone, 0xFF6400},  // SCE_CSS_UNKNOWN_PSEUDOCLASS
    {LexerKind::Css, 5, 0x000000, kNone, 0xFBDE2D},  // SCE_CSS_OPERATOR
    {LexerKind::Css, 6, 0x8080C0, kNone, 0x8DA6CE},  // SCE_CSS_IDENTIFIER
    {LexerKind::Css, 7, 0x000000, kNone, 0x8DA6CE},  // SCE_CSS_UNKNOWN_IDENTIFIER
    {LexerKind::Css, 8, 0x000000, kNone, 0xD8FA3C},  // SCE_CSS_VALUE
    {LexerKind::Css, 9, 0x008000, kNone, 0xAEAEAE},  // SCE_CSS_COMMENT
    {LexerKind::Css, 10, 0x0080FF, kNone, 0xFF6400},  // SCE_CSS_ID
    {LexerKind::Css, 11, 0xFF0000, kNone, 0xFBDE2D},  // SCE_CSS_IMPORTANT
    {LexerKind::Css, 12, 0x0080FF, kNone, 0xFBDE2D},  // SCE_CSS_DIRECTIVE
    {LexerKind::JavaScript, 1, 0x008000, kNone, 0xAEAEAE},  // SCE_C_COMMENT
    {LexerKind::JavaScript, 2, 0x008000, kNone, 0xAEAEAE},  // SCE_C_COMMENTLINE
    {LexerKind::JavaScript, 3, 0x008080, kNone, 0xAEAEAE},  // SCE_C_COMMENTDOC
    {LexerKind::JavaScript, 4, 0xFF8000, kNone, 0xD8FA3C},  // SCE_C_NUMBER
    {LexerKind::JavaScript, 5, 0x0000FF, kNone, 0xFBDE2D},  // SCE_C_WORD
    {LexerKind::JavaScript, 6, 0x808080, kNone, 0x61CE3C},  // SCE_C_STRING
    {LexerKind::JavaScript, 7, 0x808080, kNone, 0x61CE3C},  // SCE_C_CHARACTER
    {LexerKind::JavaScript, 10, 0x000080, kNone, 0xFBDE2D},  // SCE_C_OPERATOR
    {LexerKind::JavaScript, 13, 0x000000, kNone, 0xD8FA3C},  // SCE_C_VERBATIM
    {LexerKind::JavaScript, 14, 0x000000, kNone, 0x61CE3C},  // SCE_C_REGEX
    {LexerKind::JavaScript, 15, 0x008080, kNone, 0xAEAEAE},  // SCE_C_COMMENTLINEDOC
    {LexerKind::JavaScript, 16, 0x8000FF, kNone, 0xFBDE2D},  // SCE_C_WORD2
    {LexerKind::JavaScript, 17, 0x008080, kNone, 0xAEAEAE},  // SCE_C_COMMENTDOCKEYWORD
    {LexerKind::JavaScript, 18, 0x008080, kNone, 0xAEAEAE},  // SCE_C_COMMENTDOCKEYWORDERROR
    {LexerKind::Json, 1, 0xFF0000, kNone, 0x5E8DF7},  // SCE_JSON_NUMBER
    {LexerKind::Json, 2, 0x800000, kNone, 0x61CE3C},  // SCE_JSON_STRING
    {LexerKind::Json, 3, 0x800000, kNone, 0x61CE3C},  // SCE_JSON_STRINGEOL
    {LexerKind::Json, 4, 0x0000FF, kNone, 0xFF6400},  // SCE_JSON_PROPERTYNAME
    {LexerKind::Json, 5, 0xE3E0F3, kNone, 0xF1F1E6},  // SCE_JSON_ESCAPESEQUENCE
    {LexerKind::Json, 6, 0xFF00E9, kNone, 0x737687},  // SCE_JSON_LINECOMMENT
    {LexerKind::Json, 7, 0xFF00E9, kNone, 0x737687},  // SCE_JSON_BLOCKCOMMENT
    {LexerKind::Json, 8, 0x8000FF, kNone, 0xF1C03A},  // SCE_JSON_OPERATOR
    {LexerKind::Json, 9, 0x800000, kNone, 0x61CE3C},  // SCE_JSON_URI
    {LexerKind::Json, 10, 0xE3E0F3, kNone, 0xF1F1E6},  // SCE_JSON_COMPACTIRI
    {LexerKind::Json, 11, 0x008000, kNone, 0x5FECBE},  // SCE_JSON_KEYWORD
    {LexerKind::Json, 12, 0xE3E0F3, kNone, 0xF1F1E6},  // SCE_JSON_LDKEYWORD
    {LexerKind::Json, 13, 0xD19F9C, kNone, 0x924A65},  // SCE_JSON_ERROR
    {LexerKind::Xml, 1, 0x0000FF, kNone, 0xFF6400},  // SCE_H_TAG
    {LexerKind::Xml, 2, 0x0000FF, kNone, 0xFF6400},  // SCE_H_TAGUNKNOWN
    {LexerKind::Xml, 3, 0xFF0000, kNone, 0xFF6400},  // SCE_H_ATTRIBUTE
    {LexerKind::Xml, 4, 0xFF0000, kNone, 0xFF6400},  // SCE_H_ATTRIBUTEUNKNOWN
    {LexerKind::Xml, 5, 0xFF0000, kNone, 0xD8FA3C},  // SCE_H_NUMBER
    {LexerKind::Xml, 6, 0x800000, kNone, 0x61CE3C},  // SCE_H_DOUBLESTRING
    {LexerKind::Xml, 7, 0x800000, kNone, 0x61CE3C},  // SCE_H_SINGLESTRING
    {LexerKind::Xml, 9, 0x008000, kNone, 0xAEAEAE},  // SCE_H_COMMENT
    {LexerKind::Xml, 10, 0x000000, 0xFEFDE0, 0xD8FA3C},  // SCE_H_ENTITY
    {LexerKind::Xml, 11, 0x0000FF, kNone, 0xFF6400},  // SCE_H_TAGEND
    {LexerKind::Xml, 12, 0xFF0000, 0xFFFF00, 0x7F90AA},  // SCE_H_XMLSTART
    {LexerKind::Xml, 13, 0xFF0000, 0xFFFF00, 0x7F90AA},  // SCE_H_XMLEND
    {LexerKind::Xml, 17, 0xFF8000, kNone, 0xD8FA3C},  // SCE_H_CDATA
    {LexerKind::Xml, 21, 0x000000, 0xA6CAF0, 0x61CE3C},  // SCE_H_SGML_DEFAULT
    {LexerKind::HttpHeads, 0, 0x006000, kNone, 0x61CE3C},  // SCE_MAKE_DEFAULT
    {LexerKind::HttpHeads, 4, 0x600000, kNone, 0xFF6400},  // SCE_MAKE_OPERATOR
    {LexerKind::HttpHeads, 5, 0x600000, kNone, 0xFF6400},  // SCE_MAKE_TARGET
};

// Splits on any run of whitespace by stream extraction, so repeated spaces never yield empty words
// and an empty list gives an empty vector; the double-space check further down is therefore needed
// separately.
std::vector<std::string> Words(std::string_view list) {
    std::istringstream in{std::string(list)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

// Each kind number maps to one lexer id and an ordered list of keyword sets; kinds 0 and 7 and the
// out-of-range values -1 and 1000 all fall back to lexer 1 with no sets.
TEST(SyntaxStylesTest, LexerAndKeywordSetsPerKind) {
    // The kind is an int so that values outside the enum can be cast in below.
    struct Case {
        int kind;
        int lexer;
        std::vector<std::pair<int, std::string_view>> sets;
    };
    const Case cases[] = {
        {0, 1, {}},
        {1, 4, {{0, kHtmlNames}, {1, kJavaScriptKeywords}}},
        {2, 38, {{0, kCssPropertyNames}, {1, kCssPseudoClasses}}},
        {3, 3, {{0, kJavaScriptKeywords}, {1, kBrowserNames}, {2, kJavaScriptGlobals}}},
        {4, 120, {{0, "false null true"}}},
        {5, 5, {}},
        {6, 11, {}},
        {7, 1, {}},
        {-1, 1, {}},
        {1000, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const LexerChoice choice = LexerChoiceFor(static_cast<LexerKind>(c.kind));
        EXPECT_EQ(choice.lexerId, c.lexer);
        // ASSERT rather than EXPECT so the loop below never indexes past the end of keywordSets.
        ASSERT_EQ(choice.keywordSets.size(), c.sets.size());
        for (size_t i = 0; i < c.sets.size(); ++i) {
            // Both the set index and its word list are compared in position, so the order of sets
            // is part of the contract.
            EXPECT_EQ(choice.keywordSets[i].index, c.sets[i].first);
            EXPECT_EQ(choice.keywordSets[i].words, c.sets[i].second);
        }
    }
}

TEST(SyntaxStylesTest, KeywordListsHoldTheirWords) {
    // The two standard lists: alphabetical, lower case, unique, within their bounds.
    struct Bound {
        std::string_view list;
        std::string_view first, last;
        size_t maxLength;
    };
    // Each list is held to a first word, a last word and a maximum total size in bytes (2820 and
    // 3984), counting the separating spaces.
    for (const Bound& b : {Bound{kHtmlNames, "!doctype", "xmp", 2820}, Bound{kCssPropertyNames, "align-content", "z-index", 3984}}) {
        const std::vector<std::string> words = Words(b.list);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.front(), b.first);
        EXPECT_EQ(words.back(), b.last);
        EXPECT_LE(b.list.size(), b.maxLength);
        // Sortedness here, together with adjacent_find finding no equal neighbours on the next
        // line, proves every word is unique.
        EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
        EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
        // Only ASCII capitals are looked for; the lists are expected to hold no other letters.
        for (const std::string& w : words) EXPECT_EQ(w.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << w;
        // Single spaces only: the component splits on each.
        EXPECT_EQ(b.list.find("  "), std::string_view::npos);
    }
    const std::vector<std::string> html = Words(kHtmlNames);
    // binary_search is valid only because sortedness was checked above; if that check fails, these
    // spot checks may also report words as missing.
    for (const char* word : {"onclick", "href", "div", "table", "onload"})
        EXPECT_TRUE(std::ranges::binary_search(html, std::string(word))) << word;
    const std::vector<std::string> css = Words(kCssPropertyNames);
    for (const char* word : {"color", "display", "margin", "font-size"})
        EXPECT_TRUE(std::ranges::binary_search(css, std::string(word))) << word;

    // The fixed lists, counted and sampled at both ends.
    struct Fixed {
        std::string_view list;
        size_t count;
        std::string_view first, last;
    };
    // These lists are pinned by count and end words only; they are not held to the sorted,
    // lower-case rules, as the globals list starting with "Array" shows.
    for (const Fixed& f : {Fixed{kJavaScriptKeywords, 66, "abstract", "yield"},
                           Fixed{kCssPseudoClasses, 39, "active", "visited"},
                           Fixed{kBrowserNames, 97, "alert", "window"},
                           Fixed{kJavaScriptGlobals, 17, "Array", "valueOf"}}) {
        const std::vector<std::string> words = Words(f.list);
        // Streaming the first word names the list when its count is wrong.
        EXPECT_EQ(words.size(), f.count) << f.first;
        EXPECT_EQ(words.front(), f.first);
        EXPECT_EQ(words.back(), f.last);
    }
}

TEST(SyntaxStylesTest, FoldPropertiesAndMarkersInOrder) {
    // Values are compared as strings, and vector equality is positional, so the same pairs in
    // another order fail.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"fold", "1"}, {"fold.html", "1"}, {"fold.preprocessor", "1"}, {"fold.html.preprocessor", "1"},
        {"fold.hypertext.comment", "1"}, {"fold.hypertext.heredoc", "1"}, {"fold.cpp", "1"},
        {"fold.cpp.syntax.based", "1"}, {"fold.compact", "1"}, {"fold.comment", "1"}, {"fold.at.else", "1"},
        {"fold.symbols", "3"}, {"fold.margin.width", "20"}, {"fold.on.open", "1"}, {"fold.flags", "64"},
        {"fold.highlight", "1"}};
    std::vector<std::pair<std::string, std::string>> actual;
    for (const LexerProperty& p : FoldProperties()) actual.emplace_back(p.name, p.value);
    EXPECT_EQ(actual, expected);

    // Pairs of (marker number, symbol) in exactly the order FoldMarkers returns them.
    const std::vector<std::pair<int, int>> markers = {{31, 14}, {30, 12}, {29, 9}, {28, 10}, {25, 13}, {26, 15}, {27, 11}};
    std::vector<std::pair<int, int>> actualMarkers;
    for (const FoldMarker& m : FoldMarkers()) actualMarkers.emplace_back(m.number, m.symbol);
    EXPECT_EQ(actualMarkers, markers);
}

// Light and Dark always produce fixed palettes whatever came before; any other theme value returns
// the palette passed in unchanged.
TEST(SyntaxStylesTest, PaletteFollowsLightAndDarkAndKeepsOtherwise) {
    // An empty previous palette shows the light palette does not depend on it.
    const SyntaxPalette light = SyntaxPaletteFor(ThemeId::Light, {});
    EXPECT_EQ(light, (SyntaxPalette{ThemeId::Light, Rgb(0x0C0C0C), Rgb(0xFFFFFF), Rgb(0xA0A0A0), Rgb(0x80C6FF)}));
    // Passing the light palette as the previous one shows Dark replaces it wholesale rather than
    // merging.
    const SyntaxPalette dark = SyntaxPaletteFor(ThemeId::Dark, light);
    EXPECT_EQ(dark, (SyntaxPalette{ThemeId::Dark, Rgb(0xF8F8F8), Rgb(0x252525), Rgb(0x4B4B4B), Rgb(0x204080)}));
    EXPECT_EQ(InitialSyntaxPalette(), light);
    // Values the test treats as neither Light nor Dark; each must hand back whichever palette it
    // was given.
    for (const int other : {1, 3, 9, -1}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(SyntaxPaletteFor(static_cast<ThemeId>(other), dark), dark);
        EXPECT_EQ(SyntaxPaletteFor(static_cast<ThemeId>(other), light), light);
    }
}

TEST(SyntaxStylesTest, EveryKindStyleInBothThemes) {
    // Groups pointers to the table rows by kind, keeping table order because push_back follows the
    // array, so the rows line up with KindStyleColours by position.
    std::map<int, std::vector<const ExpectedStyle*>> byKind;
    for (const ExpectedStyle& e : kExpectedStyles) byKind[static_cast<int>(e.kind)].push_back(&e);
    for (int kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        // operator[] creates an empty vector for a kind without rows, so such a kind must return
        // no styles in either theme.
        const auto& rows = byKind[kind];
        for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
            const std::vector<StyleColour> styles = KindStyleColours(static_cast<LexerKind>(kind), theme);
            // ASSERT stops before rows[i] or styles[i] could be read out of range.
            ASSERT_EQ(styles.size(), rows.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(rows[i]->style);
                EXPECT_EQ(styles[i].style, rows[i]->style);
                if (theme == ThemeId::Light) {
                    EXPECT_EQ(styles[i].fore, Rgb(rows[i]->lightFore));
                    if (rows[i]->lightBack == kNone) {
                        EXPECT_FALSE(styles[i].back.has_value());
                    } else {
                        // Reached only after kNone is excluded, so the cast passes only real
                        // 0xRRGGBB values to Rgb.
                        EXPECT_EQ(styles[i].back, Rgb(static_cast<unsigned>(rows[i]->lightBack)));
                    }
                } else {
                    EXPECT_EQ(styles[i].fore, Rgb(rows[i]->darkFore));
                    // Dark styles never set a background, whatever the light row has.
                    EXPECT_FALSE(styles[i].back.has_value());
                }
            }
        }
    }
    // Kind 0 has no rows in the table, so the loop above checked that it returns nothing.
    EXPECT_TRUE(byKind[0].empty());
    // A kind beyond 7 also yields an empty list rather than failing.
    EXPECT_TRUE(KindStyleColours(static_cast<LexerKind>(9), ThemeId::Light).empty());

    EXPECT_EQ(LineNumberStyleColour(ThemeId::Light), (StyleColour{33, Rgb(0x333333), Rgb(0xF8F8F8)}));
    EXPECT_EQ(LineNumberStyleColour(ThemeId::Dark), (StyleColour{33, Rgb(0xAAAAAA), Rgb(0x333333)}));
    EXPECT_EQ(IndentGuideStyleColour(), (StyleColour{37, Rgb(0xAAAAAA), std::nullopt}));
}
