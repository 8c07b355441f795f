#pragma once
// The two small mappings between content types and what the user interface
// does with a body: the MIME type a file's extension announces (a response
// built from a file), and the syntax kind a text view colours a body with.
#include <string_view>

namespace velmora::session {

// The MIME type for a file extension given without the dot, compared after
// lower-casing: jpg, png, gif, xml, html, js, css, pdf, exe and msi are known;
// every other extension, the empty one included, gives "text/text".
std::string_view MimeTypeFromExtension(std::string_view extension);

// The syntax kind of the text views.
enum class LexerKind : int {
    None = 0,
    Html = 1,
    Css = 2,
    JavaScript = 3,
    Json = 4,
    Xml = 5,
    HttpHeads = 6,  // the views' own choice for heads; never derived from a Content-Type
};

// The kind for the body that goes with `head`, from the file extension its
// Content-Type value maps to: html, css, js, json, xml and svg (as XML);
// None for any other extension and for a head without a Content-Type.
LexerKind LexerKindFromHeaders(std::string_view head);

}  // namespace velmora::session
