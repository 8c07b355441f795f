#pragma once
// Word-wrapped text in a device context: broken at spaces and line feeds to
// a width, with no mnemonic prefix ("&") handling. A word wider than the
// width stands on a line of its own.
#include <wx/dc.h>

#include <vector>

namespace velmora::ui {

struct WrappedText {
    std::vector<wxString> lines;
    wxSize size;  // the widest line and the lines' height, with the context's font
};

// The text broken into lines of at most `width` pixels with `dc`'s font.
WrappedText WrapText(wxDC& dc, const wxString& text, int width);

// The lines drawn from the top left of `rect`, clipped to it, in `dc`'s font
// and text colour.
void DrawWrappedText(wxDC& dc, const WrappedText& text, const wxRect& rect);

}  // namespace velmora::ui
