#pragma once
// What the composer's menus, popups and settings need of the composer
// window: its four texts, and its status line.
#include <string_view>

#include "tools/core/composer_model.h"

namespace velmora::tools {

class IComposerHost {
public:
    virtual ~IComposerHost() = default;

    // The method, URL, head and body as the editors hold them.
    virtual ComposerTexts GetComposerTexts() const = 0;

    // Puts the texts into the editors; the body editor takes the syntax kind
    // the head's Content-Type names.
    virtual void SetComposerTexts(const ComposerTexts& texts) = 0;

    // Shows `text` in the status line (bytes of the program's texts, UTF-8).
    virtual void SetComposerStatus(std::string_view text) = 0;
};

}  // namespace velmora::tools
