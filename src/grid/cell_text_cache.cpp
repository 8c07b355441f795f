#include "grid/cell_text_cache.h"

#include <pango/pangocairo.h>
#include <wx/control.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

namespace velmora::ui {

CellTextCache::~CellTextCache() { Clear(); }

void CellTextCache::Clear() {
    for (auto& [text, entry] : texts_) {
        if (entry.layout != nullptr) g_object_unref(entry.layout);
    }
    texts_.clear();
    shortened_.clear();
}

CellTextCache::Entry& CellTextCache::Find(FontSlot slot, std::string_view text) {
    key_.assign(1, static_cast<char>(slot));
    key_.append(text);
    const auto found = texts_.find(key_);
    if (found != texts_.end()) return found->second;
    if (texts_.size() >= kMaxTexts) Clear();
    return texts_.emplace(key_, Entry{}).first->second;
}

wxSize CellTextCache::Measure(wxDC& dc, FontSlot slot, const wxFont&, std::string_view text) {
    Entry& entry = Find(slot, text);
    if (entry.extent.x < 0) {
        wxCoord width = 0, height = 0;
        dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size()), &width, &height);
        entry.extent = wxSize(width, height);
    }
    return entry.extent;
}

std::string_view CellTextCache::Ellipsize(wxDC& dc, FontSlot slot, std::string_view text, int maxWidth) {
    key_.assign(1, static_cast<char>(slot));
    key_.append(std::to_string(maxWidth));
    key_.push_back(':');
    key_.append(text);
    auto found = shortened_.find(key_);
    if (found == shortened_.end()) {
        if (shortened_.size() >= kMaxTexts) shortened_.clear();
        const wxString cut =
            wxControl::Ellipsize(wxString::FromUTF8(text.data(), text.size()), dc, wxELLIPSIZE_END, maxWidth);
        found = shortened_.emplace(key_, cut.utf8_string()).first;
    }
    return found->second;
}

void CellTextCache::Draw(wxDC& dc, FontSlot slot, const wxFont& font, std::string_view text, int x, int y,
                         const wxColour& colour) {
    // The toolkit's own path shapes the text anew in a new layout and then
    // measures it once more; here a kept layout is shown as that path shows
    // its new one, on the same Cairo context. Contexts that are not Cairo's,
    // and texts of several lines (which the toolkit draws line by line), go
    // the toolkit's way.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    cairo_t* cr = gc != nullptr && gc->GetRenderer() == wxGraphicsRenderer::GetCairoRenderer()
                      ? static_cast<cairo_t*>(gc->GetNativeContext())
                      : nullptr;
    if (cr == nullptr || dc.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT || !font.IsOk() ||
        text.find('\n') != std::string_view::npos) {
        dc.SetTextForeground(colour);
        dc.DrawText(wxString::FromUTF8(text.data(), text.size()), x, y);
        return;
    }
    Entry& entry = Find(slot, text);
    if (entry.layout == nullptr) {
        entry.layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(entry.layout, font.GetNativeFontInfo()->description);
        pango_layout_set_text(entry.layout, text.data(), static_cast<int>(text.size()));
        font.GTKSetPangoAttrs(entry.layout);
    } else {
        // Another paint's context: the layout is shaped again only when the
        // context's font options or transformation differ.
        pango_cairo_update_layout(cr, entry.layout);
    }
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, entry.layout);
}

}  // namespace velmora::ui
