#pragma once
// The cells' texts as measured and shaped once: for each font of the report
// view and each text, its extent and a Pango layout that draws it again
// without shaping. Shaping a text costs far more than drawing it, and a paint
// draws mostly the texts the paint before drew. Bounded: it starts afresh
// when full. The paint manager empties it when its font or theme changes.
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
typedef struct _cairo cairo_t;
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
    struct Entry {
        wxSize extent{-1, -1};
        PangoLayout* layout = nullptr;  // made when first drawn
    };
    Entry& Find(FontSlot slot, std::string_view text);
    void ClearTexts();
    // Brings the layouts' Pango context in step with `cr`: only when the
    // transformation or the font options differ from those last taken, as
    // taking them again has every layout shaped anew.
    void FollowCairoContext(cairo_t* cr);
    // The Cairo context to measure and draw `text` on; null where the
    // toolkit's own calls are to do it.
    static cairo_t* CairoContextOf(wxDC& dc, const wxFont& font, std::string_view text);
    // The entry's layout, made on first use.
    PangoLayout* LayoutOf(Entry& entry, cairo_t* cr, const wxFont& font, std::string_view text);
    // The cut of `text` (one line, valid UTF-8) drawn on `cr`.
    std::string CutToWidth(wxDC& dc, cairo_t* cr, FontSlot slot, const wxFont& font, std::string_view text,
                           int maxWidth);

    std::unordered_map<std::string, Entry> texts_;
    std::unordered_map<std::string, std::string> shortened_;  // by slot, width and text
    std::string key_;
    PangoContext* pango_ = nullptr;  // of every layout; made from the first context drawn on
    double matrix_[6] = {};           // the transformation and font options it follows
    cairo_font_options_t* surfaceOptions_ = nullptr;
    cairo_font_options_t* contextOptions_ = nullptr;
    cairo_font_options_t* scratch_ = nullptr;
};

}  // namespace velmora::ui
