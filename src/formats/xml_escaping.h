#pragma once
// The escaping shared by the program's XML files (session file, rules XML,
// XML export): text attributes are URL-escaped, and texts kept in CDATA
// sections are escaped so that they survive the section's end marker and the
// parser's line-end normalisation.
#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}

namespace velmora::formats {

// Replaces every occurrence of `from` in `text`, searching left to right and
// resuming after each inserted replacement. An empty `from` changes nothing.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// `value` URL-escaped: the bytes ! ' ( ) * - . / 0-9 : A-Z _ a-z ~ stay as
// they are and every other byte, the percent sign included, becomes '%' and
// two lower-case hexadecimal digits (so a text of such bytes alone comes back
// three times as long). The form bodies of the online services use it too.
std::string EscapeAttributeText(std::string_view value);

// Sets the attribute to EscapeAttributeText(value).
void SetEscapedAttribute(tinyxml2::XMLElement* element, const char* name, std::string_view value);

// The attribute's text with every '%' and two hexadecimal digits (either
// case) decoded; `defaultValue` when the attribute is absent. When a '%' is
// not followed by two hexadecimal digits, or a sequence decodes to a NUL
// byte, the attribute's raw text is returned unchanged.
std::string GetEscapedAttribute(const tinyxml2::XMLElement* element, const char* name,
                                std::string_view defaultValue = {});

// The decoding of GetEscapedAttribute, for an attribute text at hand.
std::string UnescapeAttributeText(std::string_view raw);

// Escapes a text for a CDATA section, in this order: every "<![CDATA" becomes
// "\<\!\[\CDATA", every "]]" becomes "\]\]" (searching from the left; in an
// odd run of three or more ']' closed by '>' the lone ']' goes before the last
// "\]\]" instead of behind it, so that no "]]>" ends the section early), then
// each backslash is doubled and each CR becomes a backslash and 'r'. The
// result never holds "]]>" or a CR.
void EscapeCDataText(std::string& text);

// Appends the escaped form of `text` to `out` (EscapeCDataText without a
// copy of the text).
void AppendEscapedCDataText(std::string_view text, std::string& out);

// Undoes EscapeCDataText, in this order: "\r" becomes CR and "\\" one
// backslash (any other byte, a lone final backslash too, is copied), then
// "\<\!\[\CDATA" becomes "<![CDATA" and "\]\]" becomes "]]".
void UnescapeCDataText(std::string& text);

// The same from `text` into `out`, which must hold text.size() bytes (the
// text never grows); returns the size of the result.
size_t UnescapeCDataText(std::string_view text, char* out);

// Whether a CDATA section carries `text` through EscapeCDataText and
// UnescapeCDataText unchanged. It does not when the text holds a NUL byte
// (the section ends there), one of the escape forms "\]\]" or "\<\!\[\CDATA"
// itself (they come back as "]]" and "<![CDATA"), or "\]]]>" (it comes back
// as "]]\]>").
bool SurvivesCDataEscaping(std::string_view text);

// Loads the XML file at `path` into `document` through platform/regular_file.h:
// no open waits on a named pipe or a device, and anything but a regular file
// is refused. False when the file was not opened, with `openProblem` saying
// why; otherwise true, and `document.Error()` tells whether it parsed.
bool LoadXmlFile(tinyxml2::XMLDocument& document, const std::string& path, std::string& openProblem);

}  // namespace velmora::formats
