#pragma once
// The conversion of the program's stored text (bytes, UTF-8 where they are
// valid) to a wxWidgets string.
#include <string_view>

#include <wx/string.h>

#include "platform/text_bytes.h"

namespace velmora::ui {

inline wxString BytesToWx(std::string_view bytes) {
    return wxString::FromUTF8(velmora::platform::BytesToUtf8(bytes));
}

}  // namespace velmora::ui
