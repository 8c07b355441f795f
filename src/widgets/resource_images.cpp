/*
 * Decodes compiled resources into wx images; LoadPngIcon wraps the decoded numbered PNG in a
 * bitmap bundle, which is empty when decoding fails.
 */
#include "widgets/resource_images.h"

#include <wx/mstream.h>

#include "platform/resources.h"

namespace velmora::ui {
using namespace velmora::platform;

wxImage LoadResourceImage(std::string_view name) {
    const auto bytes = FindResource(name);
    if (!bytes || bytes->empty()) return wxImage();
    // Registers the PNG handler once, on first need, because wxBITMAP_TYPE_ANY only tries handlers
    // that are registered.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(bytes->data(), bytes->size());
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY)) return wxImage();
    return image;
}

wxBitmapBundle LoadPngIcon(int id) {
    const wxImage image = LoadResourceImage(PngResourceName(id));
    return image.IsOk() ? wxBitmapBundle(wxBitmap(image)) : wxBitmapBundle();
}

}  // namespace velmora::ui
