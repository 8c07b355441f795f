#include "grid/cell_text_cache.h"

#include <hb-ot.h>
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
    for (PangoContext* context : {pango_, shaping_}) {
        if (context != nullptr) g_object_unref(context);
    }
    if (noAttributes_ != nullptr) pango_attr_list_unref(noAttributes_);
    for (cairo_font_options_t* options : {surfaceOptions_, contextOptions_, scratch_}) {
        if (options != nullptr) cairo_font_options_destroy(options);
    }
}

void CellTextCache::Clear() {
    ClearTexts();
    ClearAsciiItems();
    shortened_.clear();
}

size_t CellTextCache::MaskedTexts() const {
    return static_cast<size_t>(
        std::count_if(texts_.begin(), texts_.end(), [](const auto& text) { return text.second.mask != nullptr; }));
}

void CellTextCache::ClearAsciiItems() {
    for (AsciiItem& kept : asciiItems_) {
        pango_font_description_free(kept.description);
        if (kept.item != nullptr) pango_item_free(kept.item);
    }
    asciiItems_.clear();
}

void CellTextCache::FreeEntry(Entry& entry) {
    if (entry.layout != nullptr) g_object_unref(entry.layout);
    entry.layout = nullptr;
    if (entry.mask != nullptr) cairo_surface_destroy(entry.mask);
    entry.mask = nullptr;
    entry.coverage = Coverage::Unknown;
    entry.draws = 0;
    for (const ShapedRun& run : entry.runs) {
        pango_item_free(run.item);
        pango_glyph_string_free(run.glyphs);
    }
    entry.runs.clear();
    entry.way = Way::Unknown;
}

void CellTextCache::ClearTexts() {
    for (auto& [text, entry] : texts_) FreeEntry(entry);
    texts_.clear();
    for (const auto& [font, plain] : maskFonts_) cairo_scaled_font_destroy(font);
    maskFonts_.clear();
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
    cairo_t* cr = CairoContextOf(dc, font, text);
    if (cr != nullptr) FollowCairoContext(cr);
    Entry& entry = Find(slot, text);
    if (entry.extent.x >= 0) return entry.extent;
    // Measured as the toolkit measures its own texts: the logical size of
    // the text's layout (or of the runs that layout would have), rounded up
    // to whole pixels.
    if (cr != nullptr) Prepare(entry, font, text);
    if (entry.way == Way::Runs) return entry.extent;
    if (cr != nullptr) {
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
            FollowCairoContext(cr);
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
    Entry& whole = Find(slot, text);
    Prepare(whole, font, text);
    if (whole.way == Way::Runs) {
        // The clusters of the shaped runs, as a layout of them iterates them:
        // a run starts a cluster, and so does every glyph marked to.
        int sum = 0;
        bool first = true;
        for (const ShapedRun& run : whole.runs) {
            for (int i = 0; i < run.glyphs->num_glyphs && widths.size() < length; ++i) {
                const PangoGlyphInfo& glyph = run.glyphs->glyphs[i];
                if (!first && (i == 0 || glyph.attr.is_cluster_start)) widths.push_back(PANGO_PIXELS(sum));
                first = false;
                sum += glyph.geometry.width;
            }
        }
        if (widths.size() < length) widths.push_back(PANGO_PIXELS(sum));
    } else {
        PangoLayoutIter* iter = pango_layout_get_iter(LayoutOf(whole, cr, font, text));
        int sum = 0;
        do {
            PangoRectangle rect;
            pango_layout_iter_get_cluster_extents(iter, nullptr, &rect);
            sum += rect.width;
            widths.push_back(PANGO_PIXELS(sum));
        } while (pango_layout_iter_next_cluster(iter) && widths.size() < length);
        pango_layout_iter_free(iter);
    }
    while (widths.size() < length) widths.push_back(widths.back());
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
        shaping_ = pango_cairo_create_context(cr);
        noAttributes_ = pango_attr_list_new();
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
        pango_cairo_update_context(cr, shaping_);
        ClearTexts();  // shaped for the context before
        ClearAsciiItems();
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

bool CellTextCache::IsPlainLine(const wxFont& font, std::string_view text) {
    if (text.empty() || font.GetUnderlined() || font.GetStrikethrough()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t' || c == '\r' || c == '\n') return false;
        // U+2028 and U+2029, the line and the paragraph separator.
        if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9'))
            return false;
    }
    return true;
}

void CellTextCache::Prepare(Entry& entry, const wxFont& font, std::string_view text) {
    if (entry.way != Way::Unknown) return;
    entry.way = IsPlainLine(font, text) && ShapeLine(entry, font, text) ? Way::Runs : Way::Layout;
}

bool CellTextCache::ShapeLine(Entry& entry, const wxFont& font, std::string_view text) {
    // What a layout without a width does with one line: itemize with the
    // direction the text starts with, shape each item (positions rounded as
    // the context asks), place the runs side by side and take the union of
    // their logical rectangles and the origin as the line's.
    const PangoFontDescription* description = font.GetNativeFontInfo()->description;
    if (!pango_font_description_equal(pango_context_get_font_description(shaping_), description))
        pango_context_set_font_description(shaping_, description);
    const int length = static_cast<int>(text.size());
    // The direction a layout with an automatic one takes: the call is marked
    // old, and the layout itself still decides so.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    PangoDirection direction = pango_find_base_dir(text.data(), length);
#pragma GCC diagnostic pop
    if (direction == PANGO_DIRECTION_NEUTRAL) direction = pango_context_get_base_dir(shaping_);
    GList* items = nullptr;
    if (PangoItem* ascii = AsciiItemFor(description, direction, text)) {
        PangoItem* item = pango_item_copy(ascii);
        item->offset = 0;
        item->length = length;
        item->num_chars = length;
        items = g_list_prepend(nullptr, item);
    } else {
        items = pango_itemize_with_base_dir(shaping_, direction, text.data(), 0, length, noAttributes_, nullptr);
    }
    bool leftToRight = true;
    for (GList* item = items; item != nullptr; item = item->next)
        leftToRight = leftToRight && static_cast<PangoItem*>(item->data)->analysis.level % 2 == 0;
    if (!leftToRight) {  // the layout reorders the runs: left to it
        g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
        return false;
    }
    const PangoShapeFlags flags =
        pango_context_get_round_glyph_positions(shaping_) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
    int left = 0, right = 0, top = 0, bottom = 0, x = 0;
    for (GList* node = items; node != nullptr; node = node->next) {
        auto* item = static_cast<PangoItem*>(node->data);
        PangoGlyphString* glyphs = pango_glyph_string_new();
        pango_shape_item(item, text.data(), length, nullptr, glyphs, flags);
        PangoRectangle logical;
        pango_glyph_string_extents(glyphs, item->analysis.font, nullptr, &logical);
        left = std::min(left, x + logical.x);
        right = std::max(right, x + logical.x + logical.width);
        top = std::min(top, logical.y);
        bottom = std::max(bottom, logical.y + logical.height);
        x += logical.width;
        entry.runs.push_back({item, glyphs});
    }
    g_list_free(items);  // the runs own the items
    entry.left = left;
    entry.baseline = -top;
    entry.extent = wxSize(static_cast<int>(std::ceil(static_cast<double>(right - left) / PANGO_SCALE)),
                          static_cast<int>(std::ceil(static_cast<double>(bottom - top) / PANGO_SCALE)));
    return true;
}

PangoItem* CellTextCache::AsciiItemFor(const PangoFontDescription* description, int direction,
                                       std::string_view text) {
    // Left to right only (a text without letters takes the context's
    // direction, weakly left to right unless set): in a right-to-left
    // paragraph digits and the neutrals around them take levels of their own.
    if (direction != PANGO_DIRECTION_LTR && direction != PANGO_DIRECTION_WEAK_LTR) return nullptr;
    bool letters = false;
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) return nullptr;
        letters = letters || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    for (const AsciiItem& kept : asciiItems_) {
        if (kept.letters == letters && kept.direction == direction &&
            pango_font_description_equal(kept.description, description))
            return kept.item;
    }
    // Every character the class can hold, itemized as one text: when they
    // make one item, each comes from the same font at the same level, and so
    // do those of any text of the class.
    std::string all;
    for (char c = 0x20; c <= 0x7E; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letters || !letter) all.push_back(c);
    }
    GList* items = pango_itemize_with_base_dir(shaping_, static_cast<PangoDirection>(direction), all.data(), 0,
                                               static_cast<int>(all.size()), noAttributes_, nullptr);
    AsciiItem kept;
    kept.description = pango_font_description_copy(description);
    kept.letters = letters;
    kept.direction = direction;
    if (items != nullptr && items->next == nullptr) {
        auto* item = static_cast<PangoItem*>(items->data);
        if (item->analysis.level == 0 && item->length == static_cast<int>(all.size())) {
            kept.item = item;
            items->data = nullptr;
        }
    }
    g_list_free_full(items, [](gpointer item) {
        if (item != nullptr) pango_item_free(static_cast<PangoItem*>(item));
    });
    asciiItems_.push_back(kept);
    return kept.item;
}

PangoLayout* CellTextCache::LayoutOf(Entry& entry, cairo_t* cr, const wxFont& font, std::string_view text) {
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
    FollowCairoContext(cr);
    Entry& entry = Find(slot, text);
    Prepare(entry, font, text);
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    if (entry.way == Way::Runs) {
        if (!DrawMasked(entry, cr, x, y)) ShowRuns(cr, entry, x, y);
        return;
    }
    PangoLayout* layout = LayoutOf(entry, cr, font, text);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

void CellTextCache::ShowRuns(cairo_t* cr, const Entry& entry, double x, double y) {
    // Each run from the current point on the line's baseline, where the
    // layout's renderer puts it.
    int offset = entry.left;
    for (const ShapedRun& run : entry.runs) {
        cairo_move_to(cr, x + static_cast<double>(offset) / PANGO_SCALE,
                      y + static_cast<double>(entry.baseline) / PANGO_SCALE);
        pango_cairo_show_glyph_string(cr, run.item->analysis.font, run.glyphs);
        offset += pango_glyph_string_get_width(run.glyphs);
    }
}

bool CellTextCache::DrawMasked(Entry& entry, cairo_t* cr, int x, int y) {
    // Cairo puts each glyph at its position rounded to a whole pixel (halves
    // upwards, so a whole shift of the position shifts the pixel), and
    // what a glyph covers there depends only on the position's fraction; the
    // glyphs of one text either cover no pixel twice or are gathered into
    // one mask first. So the mask of a text's coverage, rendered once and
    // laid at a whole-pixel shift through the same colour, gives the pixels
    // of drawing its glyphs there: where the context's user space is its
    // image's pixels shifted by whole pixels, clipped to whole-pixel
    // rectangles, with the usual operator. A text drawn once is not worth a mask.
    if (entry.mask == nullptr && ++entry.draws < 2) return false;
    if (entry.coverage == Coverage::Unknown) entry.coverage = CoverageOf(entry);
    if (entry.coverage != Coverage::Plain) return false;
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    const double shiftX = matrix.x0 + offsetX, shiftY = matrix.y0 + offsetY;
    const auto whole = [](double value) { return value == std::floor(value); };
    if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0 || scaleX != 1 || scaleY != 1 ||
        !whole(shiftX) || !whole(shiftY))
        return false;
    if (entry.mask == nullptr && !MakeMask(entry)) {
        entry.coverage = Coverage::Other;
        return false;
    }
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    bool pixels = clip->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; pixels && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        pixels = whole(r.x) && whole(r.y) && whole(r.width) && whole(r.height);
    }
    cairo_rectangle_list_destroy(clip);
    if (!pixels) return false;
    cairo_mask_surface(cr, entry.mask, x + entry.maskLeft, y + entry.maskTop);
    return true;
}

CellTextCache::Coverage CellTextCache::CoverageOf(const Entry& entry) {
    for (const ShapedRun& run : entry.runs) {
        // Colour glyphs and the boxes for characters no font has are not
        // a coverage.
        for (int i = 0; i < run.glyphs->num_glyphs; ++i) {
            const PangoGlyph glyph = run.glyphs->glyphs[i].glyph;
            if (glyph != PANGO_GLYPH_EMPTY && (glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) return Coverage::Other;
        }
        PangoFont* font = run.item->analysis.font;
        hb_face_t* face = hb_font_get_face(pango_font_get_hb_font(font));
        if (hb_ot_color_has_layers(face) || hb_ot_color_has_png(face) || hb_ot_color_has_svg(face))
            return Coverage::Other;
        cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
        if (scaled == nullptr || !DrawsAsMask(entry, scaled)) return Coverage::Other;
    }
    return Coverage::Plain;
}

bool CellTextCache::MakeMask(Entry& entry) {
    // Rendered over the runs' ink with two pixels more on each side (a
    // glyph's image may reach a little past its ink), then cut to what it covers.
    int left = 0, top = 0, right = 0, bottom = 0, offset = entry.left;
    bool first = true;
    for (const ShapedRun& run : entry.runs) {
        PangoRectangle ink;
        pango_glyph_string_extents(run.glyphs, run.item->analysis.font, &ink, nullptr);
        if (ink.width > 0 && ink.height > 0) {
            const int x0 = offset + ink.x, y0 = entry.baseline + ink.y;
            left = first ? x0 : std::min(left, x0);
            top = first ? y0 : std::min(top, y0);
            right = first ? x0 + ink.width : std::max(right, x0 + ink.width);
            bottom = first ? y0 + ink.height : std::max(bottom, y0 + ink.height);
            first = false;
        }
        offset += pango_glyph_string_get_width(run.glyphs);
    }
    constexpr int kMargin = 2;
    const auto floorPixels = [](int units) { return static_cast<int>(std::floor(static_cast<double>(units) / PANGO_SCALE)); };
    const auto ceilPixels = [](int units) { return static_cast<int>(std::ceil(static_cast<double>(units) / PANGO_SCALE)); };
    entry.maskLeft = floorPixels(left) - kMargin;
    entry.maskTop = floorPixels(top) - kMargin;
    const int width = ceilPixels(right) + kMargin - entry.maskLeft;
    const int height = ceilPixels(bottom) + kMargin - entry.maskTop;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(mask);
    ShowRuns(cr, entry, -entry.maskLeft, -entry.maskTop);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    // The pixels covered, kept as small as they are (laying the mask costs
    // by its area); none may be on the outermost ones: the glyphs would be cut.
    const unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS || data == nullptr) {
        cairo_surface_destroy(mask);
        return false;
    }
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    const auto covered = [](unsigned char alpha) { return alpha != 0; };
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
        const unsigned char* first = std::find_if(row, row + width, covered);
        if (first == row + width) continue;
        const auto last = std::find_if(std::make_reverse_iterator(row + width), std::make_reverse_iterator(first), covered);
        x0 = std::min(x0, static_cast<int>(first - row));
        x1 = std::max(x1, static_cast<int>(last.base() - row) - 1);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 >= 0 && (x0 == 0 || y0 == 0 || x1 == width - 1 || y1 == height - 1)) {
        cairo_surface_destroy(mask);
        return false;
    }
    if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // nothing visible: one clear pixel
    cairo_surface_t* kept = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0 + 1, y1 - y0 + 1);
    unsigned char* to = cairo_image_surface_get_data(kept);
    const int keptStride = cairo_image_surface_get_stride(kept);
    for (int y = y0; y <= y1; ++y)
        std::copy_n(data + static_cast<ptrdiff_t>(y) * stride + x0, x1 - x0 + 1,
                    to + static_cast<ptrdiff_t>(y - y0) * keptStride);
    cairo_surface_mark_dirty(kept);
    cairo_surface_destroy(mask);
    entry.mask = kept;
    entry.maskLeft += x0;
    entry.maskTop += y0;
    return true;
}

bool CellTextCache::DrawsAsMask(const Entry& entry, cairo_scaled_font_t* font) {
    for (const auto& [known, plain] : maskFonts_) {
        if (known == font) return plain;
    }
    // Drawn both ways in black on white, the text's glyphs in this font
    // (rendered in colour per subpixel, say, they would differ).
    Entry probe;
    probe.runs = entry.runs;
    probe.left = entry.left;
    probe.baseline = entry.baseline;
    bool plain = MakeMask(probe);
    if (plain) {
        const int width = cairo_image_surface_get_width(probe.mask);
        const int height = cairo_image_surface_get_height(probe.mask);
        cairo_surface_t* images[2] = {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                                      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)};
        for (int way = 0; way < 2; ++way) {
            cairo_t* cr = cairo_create(images[way]);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            if (way == 0) ShowRuns(cr, probe, -probe.maskLeft, -probe.maskTop);
            else cairo_mask_surface(cr, probe.mask, 0, 0);
            cairo_destroy(cr);
            cairo_surface_flush(images[way]);
        }
        const int stride = cairo_image_surface_get_stride(images[0]);
        plain = std::equal(cairo_image_surface_get_data(images[0]),
                           cairo_image_surface_get_data(images[0]) + static_cast<ptrdiff_t>(stride) * height,
                           cairo_image_surface_get_data(images[1]));
        for (cairo_surface_t* image : images) cairo_surface_destroy(image);
        cairo_surface_destroy(probe.mask);
    }
    probe.runs.clear();  // the entry's
    maskFonts_.emplace_back(cairo_scaled_font_reference(font), plain);
    return plain;
}

}  // namespace velmora::ui
