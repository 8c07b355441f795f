#pragma once
// File extensions (without the dot) for bodies saved under a generated name,
// taken from the Content-Type a server sent.
#include <string>
#include <string_view>

namespace velmora::session {

// The extension for `contentType` (its subtype, or what the table of known
// subtypes turns it into); `defaultExtension` for an empty type, a type that
// begins with '+', or a result that is not a plain extension: 1 to 16 of
// [a-z0-9._-], no "..", not beginning with '.'.
std::string MimeToExtension(std::string_view defaultExtension, std::string_view contentType);

// MimeToExtension of the head's Content-Type value.
std::string GetContentFileExtension(std::string_view head, std::string_view defaultExtension);

}  // namespace velmora::session
