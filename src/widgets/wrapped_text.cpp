/*
 * Breaks text into lines that fit a pixel width in a device context's font, and draws those lines
 * top-down in a rectangle. WrapText splits on line feeds, keeps empty paragraphs as empty lines
 * and collapses runs of spaces. It then adds words to a line until the next one would overflow.
 * DrawWrappedText stops at the first line that would start below the rectangle.
 */
#include "widgets/wrapped_text.h"

#include <wx/tokenzr.h>

#include <algorithm>

namespace velmora::ui {

WrappedText WrapText(wxDC& dc, const wxString& text, int width) {
    WrappedText wrapped;
    const int lineHeight = dc.GetCharHeight();
    const auto add = [&](const wxString& line) {
        wrapped.lines.push_back(line);
        wrapped.size.x = std::max(wrapped.size.x, dc.GetTextExtent(line).x);
    };
    wxStringTokenizer paragraphs(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (paragraphs.HasMoreTokens()) {
        wxString line;
        wxStringTokenizer words(paragraphs.GetNextToken(), " ", wxTOKEN_STRTOK);
        while (words.HasMoreTokens()) {
            const wxString word = words.GetNextToken();
            const wxString longer = line.empty() ? word : line + " " + word;
            // The first word of a line is always taken, so a word wider than width still gets a
            // line of its own.
            if (!line.empty() && dc.GetTextExtent(longer).x > width) {
                add(line);
                line = word;
            } else {
                line = longer;
            }
        }
        add(line);
    }
    wrapped.size.y = lineHeight * static_cast<int>(wrapped.lines.size());
    return wrapped;
}

void DrawWrappedText(wxDC& dc, const WrappedText& text, const wxRect& rect) {
    wxDCClipper clip(dc, rect);
    const int lineHeight = dc.GetCharHeight();
    int y = rect.y;
    for (const wxString& line : text.lines) {
        if (y >= rect.GetBottom() + 1) break;
        dc.DrawText(line, rect.x, y);
        y += lineHeight;
    }
}

}  // namespace velmora::ui
