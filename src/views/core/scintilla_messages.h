/*
 * Names the Scintilla editing component's message numbers and constants that the text view passes
 * to its raw message function, grouped by text, caret, styles, wrapping, annotations, margins,
 * folding and lexers. Nothing here is called; it holds only constants and two plain structs. Each
 * value must stay the component's own, because the component acts on the bare number, and a wrong
 * one sends a different message.
 */
#pragma once
// The editing component's messages and constants that the text view sends,
// with the numbers of the component's documented interface. Every call to the
// component goes through its raw message function with these numbers, so each
// step can be read back and checked message by message.
namespace velmora::ui::sci {

// Text.
inline constexpr int SCI_ADDTEXT = 2001;
// SCI_CLEARALL removes all text, but does nothing while the document is read-only.
inline constexpr int SCI_CLEARALL = 2004;
// SCI_GETLENGTH counts bytes, not characters, so a UTF-8 text with multi-byte characters is longer
// than its character count.
inline constexpr int SCI_GETLENGTH = 2006;
inline constexpr int SCI_GETCURRENTPOS = 2008;
inline constexpr int SCI_GETSTYLEAT = 2010;
inline constexpr int SCI_SELECTALL = 2013;
inline constexpr int SCI_GOTOPOS = 2025;
// With SC_CP_UTF8, positions move over whole UTF-8 characters rather than single bytes.
inline constexpr int SCI_SETCODEPAGE = 2037;
inline constexpr int SCI_GETCODEPAGE = 2137;
inline constexpr int SCI_GETREADONLY = 2140;
inline constexpr int SCI_GETFIRSTVISIBLELINE = 2152;
inline constexpr int SCI_GETLINECOUNT = 2154;
inline constexpr int SCI_SETSEL = 2160;
inline constexpr int SCI_GETSELTEXT = 2161;
inline constexpr int SCI_LINEFROMPOSITION = 2166;
inline constexpr int SCI_POSITIONFROMLINE = 2167;
inline constexpr int SCI_SETREADONLY = 2171;
// SCI_EMPTYUNDOBUFFER drops all recorded undo steps, so SCI_CANUNDO reports false until the next
// edit.
inline constexpr int SCI_EMPTYUNDOBUFFER = 2175;
inline constexpr int SCI_COPY = 2178;
inline constexpr int SCI_PASTE = 2179;
inline constexpr int SCI_SETTEXT = 2181;
// SCI_GETTEXT takes the buffer length, counting the terminating NUL, as its first argument.
inline constexpr int SCI_GETTEXT = 2182;
inline constexpr int SCI_GETTEXTLENGTH = 2183;
inline constexpr int SCI_GETSELECTIONEMPTY = 2650;
inline constexpr int SCI_GETXOFFSET = 2398;
inline constexpr int SCI_SETMODEVENTMASK = 2359;
// Undo collection set to false stops recording edits; steps already recorded stay.
inline constexpr int SCI_SETUNDOCOLLECTION = 2012;
inline constexpr int SCI_CANUNDO = 2174;
inline constexpr int SCI_GETMODEVENTMASK = 2378;
inline constexpr int SCI_GETSELECTIONSTART = 2143;
inline constexpr int SCI_GETSELECTIONEND = 2145;
// Fills text (end - start bytes and a NUL) with the bytes of [start, end).
inline constexpr int SCI_GETTEXTRANGE = 2162;
// CharacterRange and TextRange must match the component's own range structs field for field, since
// it reads them through the pointer passed with SCI_GETTEXTRANGE.
struct CharacterRange {
    long start;
    long end;
};
struct TextRange {
    CharacterRange range;
    // Must point to at least end - start + 1 writable bytes.
    char* text;
};

// Caret and selection.
inline constexpr int SCI_SETSELBACK = 2068;
inline constexpr int SCI_SETCARETFORE = 2069;
inline constexpr int SCI_GETCARETFORE = 2138;
inline constexpr int SCI_SETCARETWIDTH = 2188;
inline constexpr int SCI_GETCARETWIDTH = 2189;
inline constexpr int SCI_SETCARETSTYLE = 2512;
inline constexpr int SCI_GETCARETSTYLE = 2513;

// Styles.
inline constexpr int SCI_STYLECLEARALL = 2050;
inline constexpr int SCI_STYLESETFORE = 2051;
inline constexpr int SCI_STYLESETBACK = 2052;
inline constexpr int SCI_STYLESETSIZE = 2055;
inline constexpr int SCI_STYLESETFONT = 2056;
inline constexpr int SCI_STYLEGETFORE = 2481;
inline constexpr int SCI_STYLEGETBACK = 2482;
inline constexpr int SCI_STYLEGETSIZE = 2485;
inline constexpr int SCI_STYLEGETFONT = 2486;
inline constexpr int SCI_SETINDENTATIONGUIDES = 2132;
inline constexpr int SCI_GETINDENTATIONGUIDES = 2133;
// SCI_TEXTWIDTH gives the pixel width of a text as drawn in a given style.
inline constexpr int SCI_TEXTWIDTH = 2276;

inline constexpr int STYLE_DEFAULT = 32;
inline constexpr int STYLE_LINENUMBER = 33;
inline constexpr int STYLE_INDENTGUIDE = 37;
// Guides also cross blank lines, up to the greater indent of the next or previous non-empty line.
inline constexpr int SC_IV_LOOKBOTH = 3;
inline constexpr int SC_CP_UTF8 = 65001;
inline constexpr int SC_CARETSTYLE_LINE = 1;

// Wrapping and the horizontal extent.
inline constexpr int SCI_SETWRAPMODE = 2268;
inline constexpr int SCI_GETWRAPMODE = 2269;
inline constexpr int SCI_SETSCROLLWIDTH = 2274;
inline constexpr int SCI_GETSCROLLWIDTH = 2275;
inline constexpr int SCI_SETWRAPVISUALFLAGS = 2460;
inline constexpr int SCI_GETWRAPVISUALFLAGS = 2461;
// With tracking on, the horizontal scroll width grows to the widest line drawn so far and does not
// shrink on its own.
inline constexpr int SCI_SETSCROLLWIDTHTRACKING = 2516;
inline constexpr int SCI_GETSCROLLWIDTHTRACKING = 2517;
inline constexpr int SC_WRAP_NONE = 0;
// Breaks lines between any two characters, not only at word boundaries.
inline constexpr int SC_WRAP_CHAR = 2;
// Draws a mark at the end of each wrapped subline.
inline constexpr int SC_WRAPVISUALFLAG_END = 1;

// Annotations: notes drawn under a line, not part of the text.
inline constexpr int SCI_ANNOTATIONSETTEXT = 2540;
inline constexpr int SCI_ANNOTATIONSETSTYLE = 2542;
inline constexpr int SCI_ANNOTATIONCLEARALL = 2547;
inline constexpr int SCI_ANNOTATIONSETVISIBLE = 2548;
// Given to SCI_ANNOTATIONSETVISIBLE, draws each annotation inside a box.
inline constexpr int ANNOTATION_BOXED = 2;

// Margins.
inline constexpr int SCI_SETMARGINTYPEN = 2240;
inline constexpr int SCI_GETMARGINTYPEN = 2241;
inline constexpr int SCI_SETMARGINWIDTHN = 2242;
inline constexpr int SCI_GETMARGINWIDTHN = 2243;
inline constexpr int SCI_SETMARGINMASKN = 2244;
inline constexpr int SCI_GETMARGINMASKN = 2245;
inline constexpr int SCI_SETMARGINSENSITIVEN = 2246;
inline constexpr int SCI_GETMARGINSENSITIVEN = 2247;
inline constexpr int SC_MARGIN_SYMBOL = 0;
// The margin mask whose bits are the folding marker numbers SC_MARKNUM_FOLDEREND to
// SC_MARKNUM_FOLDEROPEN, so a margin given it shows fold markers.
inline constexpr unsigned SC_MASK_FOLDERS = 0xFE000000u;

// Markers and folding.
inline constexpr int SCI_MARKERDEFINE = 2040;
inline constexpr int SCI_MARKERSETFORE = 2041;
inline constexpr int SCI_MARKERSETBACK = 2042;
inline constexpr int SCI_MARKERSYMBOLDEFINED = 2529;
inline constexpr int SCI_GETFOLDLEVEL = 2223;
inline constexpr int SCI_GETLINEVISIBLE = 2228;
inline constexpr int SCI_GETFOLDEXPANDED = 2230;
inline constexpr int SCI_TOGGLEFOLD = 2231;
inline constexpr int SCI_SETFOLDFLAGS = 2233;
inline constexpr int SCI_SETFOLDMARGINCOLOUR = 2290;
inline constexpr int SCI_SETFOLDMARGINHICOLOUR = 2291;
inline constexpr int SC_FOLDFLAG_LINEAFTER_CONTRACTED = 16;
// A line's fold level has this flag set when the line opens a fold; test it with a bitwise and.
inline constexpr int SC_FOLDLEVELHEADERFLAG = 0x2000;

inline constexpr int SC_MARK_VLINE = 9;
inline constexpr int SC_MARK_LCORNER = 10;
inline constexpr int SC_MARK_TCORNER = 11;
inline constexpr int SC_MARK_BOXPLUS = 12;
inline constexpr int SC_MARK_BOXPLUSCONNECTED = 13;
inline constexpr int SC_MARK_BOXMINUS = 14;
inline constexpr int SC_MARK_BOXMINUSCONNECTED = 15;
// Each of these marker numbers is given one of the SC_MARK_* shapes above with SCI_MARKERDEFINE.
inline constexpr int SC_MARKNUM_FOLDEREND = 25;
inline constexpr int SC_MARKNUM_FOLDEROPENMID = 26;
inline constexpr int SC_MARKNUM_FOLDERMIDTAIL = 27;
inline constexpr int SC_MARKNUM_FOLDERTAIL = 28;
inline constexpr int SC_MARKNUM_FOLDERSUB = 29;
inline constexpr int SC_MARKNUM_FOLDER = 30;
inline constexpr int SC_MARKNUM_FOLDEROPEN = 31;

// Lexers.
inline constexpr int SCI_SETLEXER = 4001;
inline constexpr int SCI_GETLEXER = 4002;
inline constexpr int SCI_COLOURISE = 4003;
// Key and value go as NUL-terminated strings; SCI_GETPROPERTYINT returns a property as a number,
// or its second argument when the property is unset.
inline constexpr int SCI_SETPROPERTY = 4004;
inline constexpr int SCI_SETKEYWORDS = 4005;
inline constexpr int SCI_GETPROPERTYINT = 4010;

// SCLEX_NULL styles nothing, leaving all text in the default style.
inline constexpr int SCLEX_NULL = 1;
inline constexpr int SCLEX_CPP = 3;
inline constexpr int SCLEX_HTML = 4;
inline constexpr int SCLEX_XML = 5;
inline constexpr int SCLEX_MAKEFILE = 11;
inline constexpr int SCLEX_CSS = 38;
inline constexpr int SCLEX_JSON = 120;

}  // namespace velmora::ui::sci
