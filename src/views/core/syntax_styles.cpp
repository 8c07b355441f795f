/*
 * Holds the colour tables, keyword lists, fold settings and theme palettes that the text view
 * hands to the editing component. LexerChoiceFor maps a lexer kind to a lexer id and its keyword
 * sets, and StylesOf maps it to a table of themed styles. KindStyleColours turns that table into
 * StyleColour values for one theme. Light rows may carry a back colour; dark rows never do.
 * Palettes and the line-number colour depend only on the theme, while fold properties and markers
 * are the same for every theme.
 */
#include "views/core/syntax_styles.h"

#include <array>

#include "views/core/scintilla_messages.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

// A colour written as 0xRRGGBB, as the tables below give them.
constexpr COLORREF Rgb(unsigned rrggbb) {
    // Splits the 24-bit value into bytes, red in the high byte. For example, 0x204080 gives red
    // 0x20, green 0x40 and blue 0x80. The masks drop any bits above the low 24.
    return MakeColorRef((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// One row of a style table: the component style number, the light-theme foreground, an optional
// light-theme background and the dark-theme foreground. There is no dark background column, so a
// dark style never gets its own back colour.
struct ThemedStyle {
    int style;
    unsigned lightFore;
    // Signed so that -1 can mark "no back colour". Every colour in the tables is below 0x1000000,
    // so each stays positive.
    int lightBack;  // -1: none
    unsigned darkFore;
};

// Compared by KindStyleColours. No table colour is negative, so a real colour never equals it.
constexpr int kNoBack = -1;

// Rows are tied to component styles only by their style number. Row order becomes output order,
// and a style number missing from the table gets no entry from it.
constexpr ThemedStyle kHtmlStyles[] = {
    {1, 0x0000FF, kNoBack, 0xFF6400},   {2, 0x000000, kNoBack, 0xFF6400},   {3, 0xFF0000, kNoBack, 0xFF6400},
    {4, 0x000000, kNoBack, 0xFF6400},   {5, 0xFF0000, kNoBack, 0xD8FA3C},   {6, 0x8000FF, kNoBack, 0x61CE3C},
    {7, 0x8000FF, kNoBack, 0x61CE3C},   {9, 0x008000, kNoBack, 0xAEAEAE},   {10, 0x000000, 0xFEFDE0, 0xD8FA3C},
    {11, 0x0000FF, kNoBack, 0xFF6400},  {17, 0xFF8000, kNoBack, 0xD8FA3C},  {19, 0xFF8000, 0xFEFDE0, 0xD8FA3C},
    {21, 0x000000, 0xA6CAF0, 0x61CE3C},
};

// Same layout as the HTML table, with no light back colours.
constexpr ThemedStyle kCssStyles[] = {
    {1, 0x0000FF, kNoBack, 0xFF6400},  {2, 0xFF0000, kNoBack, 0xFF6400},  {3, 0xFF8000, kNoBack, 0xFF6400},
    {4, 0xFF8080, kNoBack, 0xFF6400},  {5, 0x000000, kNoBack, 0xFBDE2D},  {6, 0x8080C0, kNoBack, 0x8DA6CE},
    {7, 0x000000, kNoBack, 0x8DA6CE},  {8, 0x000000, kNoBack, 0xD8FA3C},  {9, 0x008000, kNoBack, 0xAEAEAE},
    {10, 0x0080FF, kNoBack, 0xFF6400}, {11, 0xFF0000, kNoBack, 0xFBDE2D}, {12, 0x0080FF, kNoBack, 0xFBDE2D},
};

constexpr ThemedStyle kJavaScriptStyles[] = {
    {1, 0x008000, kNoBack, 0xAEAEAE},  {2, 0x008000, kNoBack, 0xAEAEAE},  {3, 0x008080, kNoBack, 0xAEAEAE},
    {4, 0xFF8000, kNoBack, 0xD8FA3C},  {5, 0x0000FF, kNoBack, 0xFBDE2D},  {6, 0x808080, kNoBack, 0x61CE3C},
    {7, 0x808080, kNoBack, 0x61CE3C},  {10, 0x000080, kNoBack, 0xFBDE2D}, {13, 0x000000, kNoBack, 0xD8FA3C},
    {14, 0x000000, kNoBack, 0x61CE3C}, {15, 0x008080, kNoBack, 0xAEAEAE}, {16, 0x8000FF, kNoBack, 0xFBDE2D},
    {17, 0x008080, kNoBack, 0xAEAEAE}, {18, 0x008080, kNoBack, 0xAEAEAE},
};

// Same layout again. Rows of one table may repeat a colour under different style numbers.
constexpr ThemedStyle kJsonStyles[] = {
    {1, 0xFF0000, kNoBack, 0x5E8DF7},  {2, 0x800000, kNoBack, 0x61CE3C},  {3, 0x800000, kNoBack, 0x61CE3C},
    {4, 0x0000FF, kNoBack, 0xFF6400},  {5, 0xE3E0F3, kNoBack, 0xF1F1E6},  {6, 0xFF00E9, kNoBack, 0x737687},
    {7, 0xFF00E9, kNoBack, 0x737687},  {8, 0x8000FF, kNoBack, 0xF1C03A},  {9, 0x800000, kNoBack, 0x61CE3C},
    {10, 0xE3E0F3, kNoBack, 0xF1F1E6}, {11, 0x008000, kNoBack, 0x5FECBE}, {12, 0xE3E0F3, kNoBack, 0xF1F1E6},
    {13, 0xD19F9C, kNoBack, 0x924A65},
};

// Styles 10, 12, 13 and 21 carry a light back colour. As everywhere, the dark column gives
// foreground only.
constexpr ThemedStyle kXmlStyles[] = {
    {1, 0x0000FF, kNoBack, 0xFF6400},   {2, 0x0000FF, kNoBack, 0xFF6400},   {3, 0xFF0000, kNoBack, 0xFF6400},
    {4, 0xFF0000, kNoBack, 0xFF6400},   {5, 0xFF0000, kNoBack, 0xD8FA3C},   {6, 0x800000, kNoBack, 0x61CE3C},
    {7, 0x800000, kNoBack, 0x61CE3C},   {9, 0x008000, kNoBack, 0xAEAEAE},   {10, 0x000000, 0xFEFDE0, 0xD8FA3C},
    {11, 0x0000FF, kNoBack, 0xFF6400},  {12, 0xFF0000, 0xFFFF00, 0x7F90AA}, {13, 0xFF0000, 0xFFFF00, 0x7F90AA},
    {17, 0xFF8000, kNoBack, 0xD8FA3C},  {21, 0x000000, 0xA6CAF0, 0x61CE3C},
};

// Table for HTTP heads. LexerChoiceFor pairs this kind with the component's makefile lexer. Only
// styles 0, 4 and 5 get colours.
constexpr ThemedStyle kHeadStyles[] = {
    {0, 0x006000, kNoBack, 0x61CE3C},
    {4, 0x600000, kNoBack, 0xFF6400},
    {5, 0x600000, kNoBack, 0xFF6400},
};

// Returns a span over the static array. None, and any value outside the enumeration (which falls
// out of the switch), gives an empty span. KindStyleColours then returns an empty vector.
std::span<const ThemedStyle> StylesOf(LexerKind kind) {
    switch (kind) {
        case LexerKind::Html: return kHtmlStyles;
        case LexerKind::Css: return kCssStyles;
        case LexerKind::JavaScript: return kJavaScriptStyles;
        case LexerKind::Json: return kJsonStyles;
        case LexerKind::Xml: return kXmlStyles;
        case LexerKind::HttpHeads: return kHeadStyles;
        case LexerKind::None: break;
    }
    return {};
}

// Name and value pairs, both kept as text. FoldProperties returns this array unchanged, so this
// order is the order the view sets them in.
constexpr LexerProperty kFoldProperties[] = {
    {"fold", "1"},
    {"fold.html", "1"},
    {"fold.preprocessor", "1"},
    {"fold.html.preprocessor", "1"},
    {"fold.hypertext.comment", "1"},
    {"fold.hypertext.heredoc", "1"},
    {"fold.cpp", "1"},
    {"fold.cpp.syntax.based", "1"},
    {"fold.compact", "1"},
    {"fold.comment", "1"},
    {"fold.at.else", "1"},
    {"fold.symbols", "3"},
    {"fold.margin.width", "20"},
    {"fold.on.open", "1"},
    {"fold.flags", "64"},
    {"fold.highlight", "1"},
};

// Seven pairs of component marker number and symbol, all taken from the component's constants and
// returned as they stand by FoldMarkers.
constexpr FoldMarker kFoldMarkers[] = {
    {sci::SC_MARKNUM_FOLDEROPEN, sci::SC_MARK_BOXMINUS},
    {sci::SC_MARKNUM_FOLDER, sci::SC_MARK_BOXPLUS},
    {sci::SC_MARKNUM_FOLDERSUB, sci::SC_MARK_VLINE},
    {sci::SC_MARKNUM_FOLDERTAIL, sci::SC_MARK_LCORNER},
    {sci::SC_MARKNUM_FOLDEREND, sci::SC_MARK_BOXPLUSCONNECTED},
    {sci::SC_MARKNUM_FOLDEROPENMID, sci::SC_MARK_BOXMINUSCONNECTED},
    {sci::SC_MARKNUM_FOLDERMIDTAIL, sci::SC_MARK_TCORNER},
};

}  // namespace

// Keyword set 0 of the HTML lexer: lower-case element and attribute names mixed in one
// space-separated list.
const std::string_view kHtmlNames =
    "!doctype a abbr accept accept-charset accesskey acronym action address align alink allow alt applet "
    "archive area article aside async audio autocapitalize autocomplete autofocus autoplay b background "
    "base basefont bdi bdo bgcolor big blockquote body border br button canvas caption cellpadding "
    "cellspacing center char charoff charset checked cite class classid clear code codebase codetype col "
    "colgroup color cols colspan compact content contenteditable controls coords crossorigin data "
    "datalist datetime dd declare decoding default defer del details dfn dialog dir dirname disabled div "
    "dl download draggable dt em embed enctype enterkeyhint face fieldset figcaption figure font footer "
    "for form formaction formenctype formmethod formnovalidate formtarget frame frameborder frameset h1 "
    "h2 h3 h4 h5 h6 head header headers height hgroup hidden high hr href hreflang hspace html "
    "http-equiv i id iframe img inert input inputmode ins integrity ismap itemprop kbd kind label lang "
    "language legend li link list loading longdesc loop low main map marginheight marginwidth mark max "
    "maxlength media menu meta meter method min minlength multiple muted name nav noframes nohref "
    "noresize noscript noshade novalidate nowrap object ol onabort onafterprint onbeforeprint "
    "onbeforeunload onblur oncancel oncanplay oncanplaythrough onchange onclick onclose oncontextmenu "
    "oncopy oncuechange oncut ondblclick ondrag ondragend ondragenter ondragleave ondragover ondragstart "
    "ondrop ondurationchange onemptied onended onerror onfocus onhashchange oninput oninvalid onkeydown "
    "onkeypress onkeyup onload onloadeddata onloadedmetadata onloadstart onmessage onmousedown "
    "onmousemove onmouseout onmouseover onmouseup onmousewheel onoffline ononline onpagehide onpageshow "
    "onpaste onpause onplay onplaying onpopstate onprogress onratechange onreset onresize onscroll "
    "onsearch onseeked onseeking onselect onstalled onstorage onsubmit onsuspend ontimeupdate ontoggle "
    "onunload onvolumechange onwaiting onwheel open optgroup optimum option output p param pattern "
    "picture ping placeholder playsinline poster pre preload profile progress q readonly referrerpolicy "
    "rel required rev reversed rows rowspan rp rt ruby rules s samp sandbox scheme scope script "
    "scrolling search section select selected shape size sizes slot small source span spellcheck src "
    "srcdoc srclang srcset standby start step strike strong style sub summary sup tabindex table target "
    "tbody td template text textarea tfoot th thead time title tr track translate tt type u ul usemap "
    "valign value valuetype var version video vlink vspace wbr width wrap xmp";

// Used twice by LexerChoiceFor: as set 1 of the HTML lexer and as set 0 of the JavaScript kind. It
// also holds true and false.
const std::string_view kJavaScriptKeywords =
    "abstract async await boolean break byte case catch char class const continue debugger default delete do "
    "double else enum export extends final finally float for from function goto if implements import in "
    "instanceof int interface let long native new null of package private protected public return short static "
    "super switch synchronized this throw throws transient try typeof var void volatile while with true false "
    "prototype yield";

// Set 0 of the CSS lexer. The pseudo-classes go into set 1.
const std::string_view kCssPropertyNames =
    "align-content align-items align-self all animation animation-delay animation-direction "
    "animation-duration animation-fill-mode animation-iteration-count animation-name "
    "animation-play-state animation-timing-function appearance aspect-ratio backdrop-filter "
    "backface-visibility background background-attachment background-blend-mode background-clip "
    "background-color background-image background-origin background-position background-repeat "
    "background-size block-size border border-block border-block-color border-block-end "
    "border-block-start border-block-style border-block-width border-bottom border-bottom-color "
    "border-bottom-left-radius border-bottom-right-radius border-bottom-style border-bottom-width "
    "border-collapse border-color border-image border-image-outset border-image-repeat "
    "border-image-slice border-image-source border-image-width border-inline border-inline-color "
    "border-inline-end border-inline-start border-inline-style border-inline-width border-left "
    "border-left-color border-left-style border-left-width border-radius border-right border-right-color "
    "border-right-style border-right-width border-spacing border-style border-top border-top-color "
    "border-top-left-radius border-top-right-radius border-top-style border-top-width border-width "
    "bottom box-decoration-break box-shadow box-sizing break-after break-before break-inside "
    "caption-side caret-color clear clip clip-path color column-count column-fill column-gap column-rule "
    "column-rule-color column-rule-style column-rule-width column-span column-width columns contain "
    "content counter-increment counter-reset cursor direction display empty-cells filter flex flex-basis "
    "flex-direction flex-flow flex-grow flex-shrink flex-wrap float font font-family "
    "font-feature-settings font-kerning font-size font-size-adjust font-stretch font-style font-variant "
    "font-variant-caps font-variant-numeric font-weight gap grid grid-area grid-auto-columns "
    "grid-auto-flow grid-auto-rows grid-column grid-column-end grid-column-gap grid-column-start "
    "grid-gap grid-row grid-row-end grid-row-gap grid-row-start grid-template grid-template-areas "
    "grid-template-columns grid-template-rows hanging-punctuation height hyphens image-rendering "
    "inline-size inset isolation justify-content justify-items justify-self left letter-spacing "
    "line-break line-height list-style list-style-image list-style-position list-style-type margin "
    "margin-block margin-block-end margin-block-start margin-bottom margin-inline margin-inline-end "
    "margin-inline-start margin-left margin-right margin-top mask mask-image max-block-size max-height "
    "max-inline-size max-width min-block-size min-height min-inline-size min-width mix-blend-mode "
    "object-fit object-position opacity order orphans outline outline-color outline-offset outline-style "
    "outline-width overflow overflow-anchor overflow-wrap overflow-x overflow-y overscroll-behavior "
    "padding padding-block padding-block-end padding-block-start padding-bottom padding-inline "
    "padding-inline-end padding-inline-start padding-left padding-right padding-top page-break-after "
    "page-break-before page-break-inside perspective perspective-origin place-content place-items "
    "place-self pointer-events position quotes resize right rotate row-gap scale scroll-behavior "
    "scroll-margin scroll-padding scroll-snap-align scroll-snap-type scrollbar-color scrollbar-width "
    "shape-outside tab-size table-layout text-align text-align-last text-decoration "
    "text-decoration-color text-decoration-line text-decoration-style text-indent text-justify "
    "text-overflow text-shadow text-transform text-underline-position top transform transform-origin "
    "transform-style transition transition-delay transition-duration transition-property "
    "transition-timing-function translate unicode-bidi user-select vertical-align visibility white-space "
    "widows width will-change word-break word-spacing word-wrap writing-mode z-index";

// Pseudo-class names written without their leading colon.
const std::string_view kCssPseudoClasses =
    "active after before check checked disabled empty enabled first first-child first-letter first-line "
    "first-of-type focus hover indeterminate invalid lang last-child last-of-type left link not nth-child "
    "nth-last-child nth-of-type nth-last-of-type only-child only-of-type optional read-only read-write required "
    "right root selection target valid visited";

// Set 1 of the JavaScript kind. Entries keep their mixed case, for example clearInterval.
const std::string_view kBrowserNames =
    "alert all anchor anchors area assign blur button checkbox clearInterval clearTimeout clientInformation "
    "close closed confirm constructor crypto decodeURI decodeURIComponent defaultStatus document element "
    "elements embed embeds encodeURI encodeURIComponent escape event fileUpload focus form forms frame "
    "innerHeight innerWidth layer layers link location mimeTypes navigate navigator frames frameRate hidden "
    "history image images offscreenBuffering onblur onclick onerror onfocus onkeydown onkeypress onkeyup "
    "onmouseover onload onmouseup onmousedown onsubmit open opener option outerHeight outerWidth packages "
    "pageXOffset pageYOffset parent parseFloat parseInt password pkcs11 plugin prompt propertyIsEnum radio reset "
    "screenX screenY scroll secure select self setInterval setTimeout status submit taint text textarea top "
    "unescape untaint window";

// Set 2 of the JavaScript kind, the last of its three sets.
const std::string_view kJavaScriptGlobals =
    "Array Date eval hasOwnProperty Infinity isFinite isNaN isPrototypeOf Math NaN Number Object prototype "
    "String toString undefined valueOf";

// The JSON kind's only set, index 0.
const std::string_view kJsonKeywords = "false null true";

// Only Light and Dark build a palette. Any other theme value returns previous, so a view keeps its
// current colours. The fields are, in order: theme, text, back, fold symbol and selection.
SyntaxPalette SyntaxPaletteFor(ThemeId theme, const SyntaxPalette& previous) {
    switch (theme) {
        case ThemeId::Light: return {ThemeId::Light, Rgb(0x0C0C0C), Rgb(0xFFFFFF), Rgb(0xA0A0A0), Rgb(0x80C6FF)};
        case ThemeId::Dark: return {ThemeId::Dark, Rgb(0xF8F8F8), Rgb(0x252525), Rgb(0x4B4B4B), Rgb(0x204080)};
        default: return previous;
    }
}

// The default-constructed previous is never returned, because ThemeId::Light always matches its
// case.
SyntaxPalette InitialSyntaxPalette() { return SyntaxPaletteFor(ThemeId::Light, {}); }

// JavaScript uses the component's C++ lexer with three keyword sets. HTTP heads use the makefile
// lexer, and XML its own lexer, both with no keyword sets. None and out-of-range values leave the
// switch and get the null lexer.
LexerChoice LexerChoiceFor(LexerKind kind) {
    switch (kind) {
        case LexerKind::Html: return {sci::SCLEX_HTML, {{0, kHtmlNames}, {1, kJavaScriptKeywords}}};
        case LexerKind::Css: return {sci::SCLEX_CSS, {{0, kCssPropertyNames}, {1, kCssPseudoClasses}}};
        case LexerKind::JavaScript:
            return {sci::SCLEX_CPP, {{0, kJavaScriptKeywords}, {1, kBrowserNames}, {2, kJavaScriptGlobals}}};
        case LexerKind::Json: return {sci::SCLEX_JSON, {{0, kJsonKeywords}}};
        case LexerKind::Xml: return {sci::SCLEX_XML, {}};
        case LexerKind::HttpHeads: return {sci::SCLEX_MAKEFILE, {}};
        case LexerKind::None: break;
    }
    return {sci::SCLEX_NULL, {}};
}

// Both accessors return spans over static arrays, so the spans stay valid for the whole run.
std::span<const LexerProperty> FoldProperties() { return kFoldProperties; }

std::span<const FoldMarker> FoldMarkers() { return kFoldMarkers; }

// Only Dark gets the dark pair; Light and any other value get the light colours. This differs from
// SyntaxPaletteFor, which keeps the previous palette for other values.
StyleColour LineNumberStyleColour(ThemeId theme) {
    if (theme == ThemeId::Dark) return {sci::STYLE_LINENUMBER, Rgb(0xAAAAAA), Rgb(0x333333)};
    return {sci::STYLE_LINENUMBER, Rgb(0x333333), Rgb(0xF8F8F8)};
}

// The foreground is the same in every theme. nullopt leaves the back to the palette's back colour.
StyleColour IndentGuideStyleColour() { return {sci::STYLE_INDENTGUIDE, Rgb(0xAAAAAA), std::nullopt}; }

// Emits one StyleColour per table row, in table order. Dark rows take darkFore and never a back
// colour. Any theme other than Dark takes lightFore, plus lightBack unless it is kNoBack. Example:
// HTML style 10 gives fore 0x000000 on back 0xFEFDE0 in light, and fore 0xD8FA3C with no back in
// dark.
std::vector<StyleColour> KindStyleColours(LexerKind kind, ThemeId theme) {
    const bool dark = theme == ThemeId::Dark;
    std::vector<StyleColour> styles;
    for (const ThemedStyle& entry : StylesOf(kind)) {
        if (dark) {
            styles.push_back({entry.style, Rgb(entry.darkFore), std::nullopt});
        } else {
            std::optional<COLORREF> back;
            // The check runs first, so -1 never reaches Rgb. The cast keeps real colours
            // unchanged.
            if (entry.lightBack != kNoBack) back = Rgb(static_cast<unsigned>(entry.lightBack));
            styles.push_back({entry.style, Rgb(entry.lightFore), back});
        }
    }
    return styles;
}

}  // namespace velmora::ui
