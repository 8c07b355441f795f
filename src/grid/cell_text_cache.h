#pragma once
// The cells' texts as measured and shaped once: for each font of the report
// view and each text, its extent and its shaped glyph runs, which draw it
// again without shaping. Shaping a text costs far more than drawing it, and a
// paint draws mostly the texts the paint before drew. A one-line text is
// itemized and shaped directly, as a layout of it would be, without the
// layout's line breaking and bookkeeping; a Pango layout is made only to cut
// a text and for texts a layout treats specially (tabs, line separators, an
// underlined font). A text drawn again is laid as the mask of its glyphs'
// coverage, which costs one composition instead of one a glyph. Bounded: it
// starts afresh when full. The paint manager empties it when its font or
// theme changes.
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoItem PangoItem;
typedef struct _PangoGlyphString PangoGlyphString;
typedef struct _PangoAttrList PangoAttrList;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _cairo_font_options cairo_font_options_t;

namespace velmora::ui {

class CellTextCache {
public:
    // The fonts a report view draws its cells in.
    enum class FontSlot : char { Text = 'n', Bold = 'b', Smaller = 's' };
    static constexpr size_t kMaxTexts = 2048;

    CellTextCache() = default;
    ~CellTextCache();
    CellTextCache(const CellTextCache&) = delete;
    CellTextCache& operator=(const CellTextCache&) = delete;

    void Clear();
    size_t Size() const { return texts_.size(); }
    // How many of the kept texts are drawn through the mask of their coverage.
    size_t MaskedTexts() const;

    // The extent of `text` (UTF-8) in `font`, which the device context has
    // selected, as the context measures it.
    wxSize Measure(wxDC& dc, FontSlot slot, const wxFont& font, std::string_view text);
    // `text` cut to `maxWidth` with an ellipsis at its end, as
    // wxControl::Ellipsize cuts it without mnemonics or tab expansion (an
    // ampersand is text here); the texts cut before are kept with their
    // width. The cut is found on the text's kept layout, so a text is not
    // shaped again to be cut.
    std::string_view Ellipsize(wxDC& dc, FontSlot slot, const wxFont& font, std::string_view text, int maxWidth);
    // Draws `text` with its top left at x, y in `colour`, as wxDC::DrawText
    // draws it in the selected `font` with a transparent text background.
    void Draw(wxDC& dc, FontSlot slot, const wxFont& font, std::string_view text, int x, int y,
              const wxColour& colour);

private:
    // One item of a text, shaped, in the order it is drawn (left to right).
    struct ShapedRun {
        PangoItem* item = nullptr;
        PangoGlyphString* glyphs = nullptr;
    };
    // How a text is drawn: by its shaped runs, or by a layout.
    enum class Way : char { Unknown, Runs, Layout };
    // Whether a text's glyphs are plain coverage (one alpha a pixel) that a
    // mask can keep: not in colour, not one coverage per subpixel, no
    // boxes drawn for characters the font lacks.
    enum class Coverage : char { Unknown, Plain, Other };
    struct Entry {
        wxSize extent{-1, -1};
        Way way = Way::Unknown;
        std::vector<ShapedRun> runs;   // Way::Runs
        int left = 0, baseline = 0;    // where the runs start, right of and below the top left, in Pango units
        PangoLayout* layout = nullptr;  // made to cut the text, or to draw one a layout must draw
        // The runs' coverage, rendered once the text is drawn a second time
        // and laid through the colour from then on (Way::Runs only).
        Coverage coverage = Coverage::Unknown;
        int draws = 0;
        cairo_surface_t* mask = nullptr;
        int maskLeft = 0, maskTop = 0;  // the mask's top left from the text's, in pixels
    };
    Entry& Find(FontSlot slot, std::string_view text);
    void ClearTexts();
    static void FreeEntry(Entry& entry);
    // Brings the Pango contexts in step with `cr`: only when the
    // transformation or the font options differ from those last taken, as
    // taking them again has every text shaped anew (the shaped runs are
    // dropped then).
    void FollowCairoContext(cairo_t* cr);
    // Whether a layout would lay `text` out as one plain line: no tab, no
    // line or paragraph separator, in a font without lines through or under it.
    static bool IsPlainLine(const wxFont& font, std::string_view text);
    // Decides how the entry's text is drawn: itemized and shaped in `font`
    // as a layout of it would be, into the entry's runs, with its extent
    // (the layout's logical size); a text that is not a plain line or runs
    // right to left anywhere is left to a layout.
    void Prepare(Entry& entry, const wxFont& font, std::string_view text);
    bool ShapeLine(Entry& entry, const wxFont& font, std::string_view text);
    // Draws the entry's runs with the text's top left at x, y in the colour
    // set on `cr`, each glyph by itself.
    static void ShowRuns(cairo_t* cr, const Entry& entry, double x, double y);
    // Draws them through the mask of their coverage instead, made when the
    // text is drawn the second time, where `cr` lays a mask with the pixels
    // the glyphs would give; false when they are to be drawn one by one.
    bool DrawMasked(Entry& entry, cairo_t* cr, int x, int y);
    Coverage CoverageOf(const Entry& entry);
    // Renders the entry's runs into a mask cut to the pixels they cover;
    // false when they reach the margin left around their ink.
    static bool MakeMask(Entry& entry);
    // Whether the glyphs of `font` draw one by one as their mask draws: the
    // first text in each font is drawn both ways and compared.
    bool DrawsAsMask(const Entry& entry, cairo_scaled_font_t* font);
    // The Cairo context to measure and draw `text` on; null where the
    // toolkit's own calls are to do it.
    static cairo_t* CairoContextOf(wxDC& dc, const wxFont& font, std::string_view text);
    // The entry's layout, made on first use.
    PangoLayout* LayoutOf(Entry& entry, cairo_t* cr, const wxFont& font, std::string_view text);
    // The cut of `text` (one line, valid UTF-8) drawn on `cr`.
    std::string CutToWidth(wxDC& dc, cairo_t* cr, FontSlot slot, const wxFont& font, std::string_view text,
                           int maxWidth);

    // Every printable ASCII text in one font and one direction is one item
    // as Pango itemizes it: one font, one level, and one script, Latin when
    // it has a letter and Common when not. That item, made once from a text
    // of all such characters, stands in for itemizing each text.
    struct AsciiItem {
        PangoFontDescription* description = nullptr;
        bool letters = false;
        int direction = 0;             // the PangoDirection itemized with
        PangoItem* item = nullptr;     // null: such texts are not one item
    };
    // The item an ASCII text itemizes to, taken from `asciiItems_` or made;
    // null when the text is not all printable ASCII or such texts are not one item.
    PangoItem* AsciiItemFor(const PangoFontDescription* description, int direction, std::string_view text);
    void ClearAsciiItems();

    std::unordered_map<std::string, Entry> texts_;
    std::vector<std::pair<cairo_scaled_font_t*, bool>> maskFonts_;  // referenced; whether DrawsAsMask
    std::vector<AsciiItem> asciiItems_;
    std::unordered_map<std::string, std::string> shortened_;  // by slot, width and text
    std::string key_;
    PangoContext* pango_ = nullptr;  // of every layout; made from the first context drawn on
    PangoContext* shaping_ = nullptr;  // of the texts shaped directly: its font is the text's
    PangoAttrList* noAttributes_ = nullptr;
    double matrix_[6] = {};           // the transformation and font options it follows
    cairo_font_options_t* surfaceOptions_ = nullptr;
    cairo_font_options_t* contextOptions_ = nullptr;
    cairo_font_options_t* scratch_ = nullptr;
};

}  // namespace velmora::ui
