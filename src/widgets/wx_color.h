#pragma once
// The one conversion from the program's COLORREF values (0x00BBGGRR) to
// wxWidgets colours.
#include <wx/colour.h>

#include "widgets/core/color.h"

namespace velmora::ui {

inline wxColour ToWxColour(COLORREF color) {
    return wxColour(static_cast<unsigned char>(ColorRefRed(color)),
                    static_cast<unsigned char>(ColorRefGreen(color)),
                    static_cast<unsigned char>(ColorRefBlue(color)));
}

}  // namespace velmora::ui
