#include "grid/cell_text_cache.h"

#include <pango/pangocairo.h>
#include <wx/control.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace velmora::ui {

CellTextCache::~CellTextCache() {
    Clear();
    if (pango_ != nullptr) g_object_unref(pango_);
    for (cairo_font_options_t* options : {surfaceOptions_, contextOptions_, scratch_}) {
        if (options != nullptr) cairo_font_options_destroy(options);
    }
}

void CellTextCache::Clear() {
    ClearTexts();
    shortened_.clear();
}

void CellTextCache::ClearTexts() {
    for (auto& [text, entry] : texts_) {
        if (entry.layout != nullptr) g_object_unref(entry.layout);
    }
    texts_.clear();
}

CellTextCache::Entry& CellTextCache::Find(FontSlot slot, std::string_view text) {
    key_.assign(1, static_cast<char>(slot));
    key_.append(text);
    const auto found = texts_.find(key_);
    if (found != texts_.end()) return found->second;
    // Only the measured texts start afresh: a cut text handed out by
    // Ellipsize is still being measured and drawn.
    if (texts_.size() >= kMaxTexts) ClearTexts();
    return texts_.emplace(key_, Entry{}).first->second;
}

wxSize CellTextCache::Measure(wxDC& dc, FontSlot slot, const wxFont& font, std::string_view text) {
    Entry& entry = Find(slot, text);
    if (entry.extent.x >= 0) return entry.extent;
    // Measured on the layout that will draw the text, as the toolkit measures
    // its own: the layout's logical size, rounded up to whole pixels.
    if (cairo_t* cr = CairoContextOf(dc, font, text)) {
        PangoLayout* layout = LayoutOf(entry, cr, font, text);
        int width = 0, height = 0;
        pango_layout_get_size(layout, &width, &height);
        entry.extent = wxSize(static_cast<int>(std::ceil(static_cast<double>(width) / PANGO_SCALE)),
                              static_cast<int>(std::ceil(static_cast<double>(height) / PANGO_SCALE)));
    } else {
        wxCoord width = 0, height = 0;
        dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size()), &width, &height);
        entry.extent = wxSize(width, height);
    }
    return entry.extent;
}

std::string_view CellTextCache::Ellipsize(wxDC& dc, FontSlot slot, const wxFont& font, std::string_view text,
                                          int maxWidth) {
    key_.assign(1, static_cast<char>(slot));
    key_.append(std::to_string(maxWidth));
    key_.push_back(':');
    key_.append(text);
    auto found = shortened_.find(key_);
    if (found == shortened_.end()) {
        if (shortened_.size() >= kMaxTexts) shortened_.clear();
        std::string key = key_;
        std::string cut;
        if (cairo_t* cr = CairoContextOf(dc, font, text)) {
            cut = CutToWidth(dc, cr, slot, font, text, maxWidth);
        } else {
            cut = wxControl::Ellipsize(wxString::FromUTF8(text.data(), text.size()), dc, wxELLIPSIZE_END, maxWidth,
                                       wxELLIPSIZE_FLAGS_NONE)
                      .utf8_string();
        }
        found = shortened_.emplace(std::move(key), std::move(cut)).first;
    }
    return found->second;
}

std::string CellTextCache::CutToWidth(wxDC& dc, cairo_t* cr, FontSlot slot, const wxFont& font,
                                      std::string_view text, int maxWidth) {
    // The toolkit's way: the widths of the first 1, 2, ... characters (by
    // the layout's clusters, each rounded to pixels as it adds up), then the
    // longest start whose estimate with "..." fits and whose measured
    // extent fits too; at least the first character stays.
    if (maxWidth <= 0) return {};
    std::vector<size_t> starts;  // byte offset of each character
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    const size_t length = starts.size();
    if (length <= 1) return std::string(text);
    std::vector<int> widths;
    widths.reserve(length);
    {
        PangoLayoutIter* iter = pango_layout_get_iter(LayoutOf(Find(slot, text), cr, font, text));
        int sum = 0;
        do {
            PangoRectangle rect;
            pango_layout_iter_get_cluster_extents(iter, nullptr, &rect);
            sum += rect.width;
            widths.push_back(PANGO_PIXELS(sum));
        } while (pango_layout_iter_next_cluster(iter) && widths.size() < length);
        pango_layout_iter_free(iter);
        while (widths.size() < length) widths.push_back(widths.back());
    }
    if (widths.back() <= maxWidth) return std::string(text);
    constexpr std::string_view kEllipsis = "...";
    const int ellipsisWidth = Measure(dc, slot, font, kEllipsis).x;
    std::string candidate;
    for (size_t kept = length - 1; kept > 0; --kept) {
        if (ellipsisWidth + widths[kept - 1] > maxWidth) continue;
        candidate.assign(text.substr(0, starts[kept]));
        candidate.append(kEllipsis);
        if (Measure(dc, slot, font, candidate).x <= maxWidth) return candidate;
    }
    candidate.assign(text.substr(0, starts[1]));
    candidate.append(kEllipsis);
    return candidate;
}

void CellTextCache::FollowCairoContext(cairo_t* cr) {
    if (pango_ == nullptr) {
        pango_ = pango_cairo_create_context(cr);  // takes cr's transformation and options
        surfaceOptions_ = cairo_font_options_create();
        contextOptions_ = cairo_font_options_create();
        scratch_ = cairo_font_options_create();
    } else {
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        const double now[6] = {matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0};
        bool same = std::equal(std::begin(now), std::end(now), std::begin(matrix_));
        cairo_surface_get_font_options(cairo_get_target(cr), scratch_);
        same = same && cairo_font_options_equal(scratch_, surfaceOptions_);
        cairo_get_font_options(cr, scratch_);
        same = same && cairo_font_options_equal(scratch_, contextOptions_);
        if (same) return;
        pango_cairo_update_context(cr, pango_);
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    const double taken[6] = {matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0};
    std::copy(std::begin(taken), std::end(taken), std::begin(matrix_));
    cairo_surface_get_font_options(cairo_get_target(cr), surfaceOptions_);
    cairo_get_font_options(cr, contextOptions_);
}

cairo_t* CellTextCache::CairoContextOf(wxDC& dc, const wxFont& font, std::string_view text) {
    // Contexts that are not Cairo's, texts of several lines (which the
    // toolkit draws line by line) and texts Pango does not take as UTF-8
    // (a NUL inside, for one) go the toolkit's way.
    if (!font.IsOk() || text.find('\n') != std::string_view::npos ||
        !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return nullptr;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (gc == nullptr || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer()) return nullptr;
    return static_cast<cairo_t*>(gc->GetNativeContext());
}

PangoLayout* CellTextCache::LayoutOf(Entry& entry, cairo_t* cr, const wxFont& font, std::string_view text) {
    FollowCairoContext(cr);
    if (entry.layout == nullptr) {
        entry.layout = pango_layout_new(pango_);
        pango_layout_set_font_description(entry.layout, font.GetNativeFontInfo()->description);
        pango_layout_set_text(entry.layout, text.data(), static_cast<int>(text.size()));
        font.GTKSetPangoAttrs(entry.layout);
    }
    return entry.layout;
}

void CellTextCache::Draw(wxDC& dc, FontSlot slot, const wxFont& font, std::string_view text, int x, int y,
                         const wxColour& colour) {
    // The toolkit's own path shapes the text anew in a new layout and then
    // measures it once more; here the kept layout is shown as that path shows
    // its new one, on the same Cairo context.
    cairo_t* cr = dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT ? CairoContextOf(dc, font, text) : nullptr;
    if (cr == nullptr) {
        dc.SetTextForeground(colour);
        dc.DrawText(wxString::FromUTF8(text.data(), text.size()), x, y);
        return;
    }
    PangoLayout* layout = LayoutOf(Find(slot, text), cr, font, text);
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

}  // namespace velmora::ui
