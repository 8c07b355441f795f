#pragma once
// The one reader and the one styled writer of JSON texts that the views show:
// the tree view, the body tabs and the stream messages all parse and
// pretty-print through these, so they agree on what is JSON and on its layout.
#include <string>
#include <string_view>

#include <json/value.h>

namespace velmora::ui {

// Parses `text` as one JSON value with comments allowed (and kept, so that
// the writer prints them) and any value at the root; text after the root
// value is ignored. False with the reader's formatted error messages in
// `error` on a syntax error, or with the exception's message when the reader
// gives up (nesting beyond its depth limit, no memory); `value` is then
// unspecified. Never throws. `keepComments` false skips the comments (a
// reader whose value is not written out again; the value is the same).
bool ReadJson(std::string_view text, Json::Value& value, std::string& error, bool keepComments = true);

// The value in the styled writer's layout (members one a line, indented by
// three blanks), with every character from U+0080 up written as itself in
// UTF-8 where the writer escapes it as \uXXXX. Escapes of control
// characters, quotes, backslashes and unpaired surrogates stay. Empty only
// when memory runs out. Strings of the value should be valid UTF-8: the
// writer replaces bytes that are not by U+FFFD.
std::string WriteStyledJson(const Json::Value& value);

// The styled writer's text with its \uXXXX escapes of characters from
// U+0080 up (a surrogate pair for one character) turned into UTF-8. Only
// escapes inside strings are read; comments are copied as they are; any
// other escape stays, an unpaired surrogate too.
std::string RestoreUtf8Escapes(std::string_view styled);

struct JsonFormatResult {
    bool ok = false;
    std::string text;  // the formatted JSON when ok, else empty
};

// `text` pretty-printed when it is valid UTF-8, parses, and its root is an
// object or an array; otherwise ok false (a scalar, empty text, invalid JSON,
// nesting too deep, bytes that are not UTF-8), and the caller shows the text
// as it is.
JsonFormatResult TryFormatJson(std::string_view text);

// TryFormatJson always through the general reader and the styled writer
// (which TryFormatJson takes for a text that is not plain JSON, see
// ReadPlainJsonTree); the same result, slower.
JsonFormatResult TryFormatJsonThroughReader(std::string_view text);

}  // namespace velmora::ui
