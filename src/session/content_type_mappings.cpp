/*
 * Maps file extensions to MIME types, and a head's Content-Type to a text view's syntax kind, by
 * scanning two fixed tables from the front. The second mapping first turns the Content-Type into
 * an extension with GetContentFileExtension and then matches that extension.
 */
#include "session/content_type_mappings.h"

#include <array>
#include <string>
#include <utility>

#include "platform/ascii_case.h"
#include "session/content_extension.h"

namespace velmora::session {
using namespace velmora::platform;

namespace {

// Read only from extension to type: exe and msi share one type, so a type cannot lead back to a
// single extension.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kMimeTypes{{
    {"jpg", "image/jpeg"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"xml", "application/xml"},
    {"html", "text/html"},
    {"js", "application/javascript"},
    {"css", "text/css"},
    {"pdf", "application/pdf"},
    {"exe", "application/octet-stream"},
    {"msi", "application/octet-stream"},
}};

constexpr std::string_view kUnknownMimeType = "text/text";

// svg shares Xml with xml; HttpHeads has no entry, so it never comes from here.
constexpr std::array<std::pair<std::string_view, LexerKind>, 6> kLexerKinds{{
    {"html", LexerKind::Html},
    {"css", LexerKind::Css},
    {"js", LexerKind::JavaScript},
    {"json", LexerKind::Json},
    {"xml", LexerKind::Xml},
    {"svg", LexerKind::Xml},
}};

}  // namespace

std::string_view MimeTypeFromExtension(std::string_view extension) {
    for (const auto& [known, mimeType] : kMimeTypes) {
        if (EqualsNoCase(extension, known)) return mimeType;
    }
    return kUnknownMimeType;
}

LexerKind LexerKindFromHeaders(std::string_view head) {
    // The extension comes lower-cased; it is compared whole and exactly.
    const std::string extension = GetContentFileExtension(head, "");
    // The default passed is empty, so a head without a Content-Type gives an empty extension,
    // which matches no entry and ends in None.
    for (const auto& [known, kind] : kLexerKinds) {
        if (extension == known) return kind;
    }
    return LexerKind::None;
}

}  // namespace velmora::session
