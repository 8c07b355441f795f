#pragma once
// Bodies and message parts for the image tests, encoded by wxWidgets.
#include <wx/image.h>

#include <string>
#include <vector>

#include "session/message_part.h"
#include "support/image_fixtures.h"

namespace imagetest {

using testsupport::Bytes;

// An image whose left half is red and right half green (top row), with a
// blue bottom row, so rotations and mirrors show.
wxImage Pattern(int width, int height);

// `image` encoded by the toolkit as `type`.
Bytes Encode(const wxImage& image, wxBitmapType type);

// A GIF animation through the toolkit's GIF writer: `frames` frames of
// width x height in alternating colours, `delayMs` apart.
Bytes EncodeGifAnimation(int width, int height, int frames, int delayMs);

// A response head with this content type.
std::string Head(const std::string& contentType);

// A part holding `body` in two chunks.
velmora::session::MessagePart Part(const Bytes& body);

}  // namespace imagetest
