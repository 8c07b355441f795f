#pragma once
// Images from the program's compiled resources.
#include <wx/bmpbndl.h>
#include <wx/image.h>

#include <string_view>

namespace velmora::ui {

// The image of the resource `name` (PNG, or any other format wx reads); an
// invalid image when the resource is missing or cannot be read.
wxImage LoadResourceImage(std::string_view name);

// The numbered PNG image `id` at its natural size; an empty bundle when it is
// missing or cannot be read.
wxBitmapBundle LoadPngIcon(int id);

}  // namespace velmora::ui
