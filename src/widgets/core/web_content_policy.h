#pragma once
// Captured HTML is untrusted: before the web view shows it, it gets a content
// security policy that loads nothing from anywhere and runs no script. Inline
// styles and data: images stay, so a page still looks like itself.
#include <string>
#include <string_view>

namespace velmora::ui {

inline constexpr const char* kCapturedPagePolicy =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline' data:; font-src data:; "
    "media-src data:; base-uri 'none'; form-action 'none'";

// `html` with a <meta> element carrying kCapturedPagePolicy as its very first
// element: after a leading document type declaration, else at the start. A
// policy that comes later in the page can only narrow it further.
std::string WithCapturedPagePolicy(std::string_view html);

}  // namespace velmora::ui
