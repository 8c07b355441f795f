/*
 * Builds the images, encoded bodies, response heads and two-chunk message parts that the image
 * tests feed to the viewer and the summary pane. Every body is encoded by a wxWidgets image
 * handler into memory, and an empty vector means the toolkit refused to encode.
 */
#include "image_test_support.h"

#include <wx/imaggif.h>
#include <wx/anidecod.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include "views/image_decoding.h"

namespace imagetest {

wxImage Pattern(int width, int height) {
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A one-row image gets no blue row. For odd widths the green half is the wider: width
            // 5 gives red at x 0-1 and green at x 2-4.
            if (y == height - 1 && height > 1) image.SetRGB(x, y, 0, 0, 255);
            else if (x < width / 2) image.SetRGB(x, y, 255, 0, 0);
            else image.SetRGB(x, y, 0, 255, 0);
        }
    return image;
}

Bytes Encode(const wxImage& image, wxBitmapType type) {
    wxMemoryOutputStream out;
    // GIF bodies go through WithGifPalette first. A failed save returns an empty body, never a
    // partial one.
    if (!(type == wxBITMAP_TYPE_GIF ? velmora::ui::WithGifPalette(image) : image).SaveFile(out, type)) return {};
    Bytes bytes(size_t(out.GetSize()));
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

Bytes EncodeGifAnimation(int width, int height, int frames, int delayMs) {
    wxImageArray images;
    for (int i = 0; i < frames; ++i) {
        wxImage image(width, height);
        // Even frames are red and odd frames green, so consecutive frames always differ.
        image.SetRGB(wxRect(0, 0, width, height), i % 2 ? 0 : 255, i % 2 ? 255 : 0, 0);
        images.Add(velmora::ui::WithGifPalette(image));
    }
    wxMemoryOutputStream out;
    // The false turns verbose output off, and delayMs applies to every frame.
    if (!wxGIFHandler().SaveAnimation(images, &out, false, delayMs)) return {};
    Bytes bytes(size_t(out.GetSize()));
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

std::string Head(const std::string& contentType) {
    // Content-Length is always 1, whatever the body's real size.
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: 1\r\n\r\n";
}

velmora::session::MessagePart Part(const Bytes& body) {
    velmora::session::MessagePart part;
    // Splits at half, rounded down: 5 bytes give chunks of 2 and 3, 1 byte gives only the second
    // chunk, and an empty body gives none.
    const uint32_t half = uint32_t(body.size() / 2);
    if (half > 0) part.AppendChunk(1, body.data(), half, 0);
    if (body.size() > half) part.AppendChunk(2, body.data() + half, uint32_t(body.size() - half), 0);
    return part;
}

}  // namespace imagetest
