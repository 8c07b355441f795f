#pragma once
// The request composer without its windows: the four texts the user edits
// (method, URL, head, body) as byte strings, and what the composer's commands
// do with them. The window copies these texts into and out of its editors.
#include <cstddef>
#include <string>
#include <string_view>

#include "rules/rule_records.h"
#include "session/content_type_mappings.h"

namespace velmora::tools {

// The longest body the composer remembers in the rules store (as the last
// sent request or as a saved one); a longer body is still sent.
inline constexpr std::size_t kMaxRememberedBodyBytes = 4096;

struct ComposerTexts {
    std::string method;
    std::string url;
    std::string head;
    std::string body;

    bool operator==(const ComposerTexts&) const = default;
};

// A fresh request: GET, "http://", the User-Agent line with `userAgent` and an
// Accept line (CR LF between them, none after the last), an empty body.
ComposerTexts NewComposerRequest(std::string_view userAgent);

// The texts of a stored request, with Content-Length brought in line with its
// body. The request's File is not used.
ComposerTexts LoadComposerRequest(const rules::ComposerRequest& request);

// A stored request named `name` from the texts as typed (nothing trimmed).
rules::ComposerRequest BuildComposerRequest(const ComposerTexts& texts, std::string_view name);

// The syntax kind of the body, from the head's Content-Type.
session::LexerKind GetBodyLexerKind(const ComposerTexts& texts);

}  // namespace velmora::tools
