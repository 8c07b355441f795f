#pragma once
// The conversions between the program's COLORREF values (0x00BBGGRR) and
// wxWidgets colours.
#include <wx/colour.h>

#include "widgets/core/color.h"

namespace velmora::ui {

inline wxColour ToWxColour(COLORREF color) {
    return wxColour(static_cast<unsigned char>(ColorRefRed(color)),
                    static_cast<unsigned char>(ColorRefGreen(color)),
                    static_cast<unsigned char>(ColorRefBlue(color)));
}

inline COLORREF ToColorRef(const wxColour& colour) {
    return MakeColorRef(colour.Red(), colour.Green(), colour.Blue());
}

}  // namespace velmora::ui
