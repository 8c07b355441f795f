#pragma once
// A text box that edits bytes (a rule's texts, a pattern): the bytes are shown
// as UTF-8 (platform::BytesToUtf8), and a value the user left as it was shown
// reads back as the very bytes given, also where they were not UTF-8.
#include <wx/textctrl.h>

#include <string>
#include <string_view>

#include "platform/text_bytes.h"
#include "widgets/wx_text.h"

namespace velmora::ui {

class ByteTextBox {
public:
    explicit ByteTextBox(wxTextCtrl* box = nullptr) : box_(box) {}
    void Attach(wxTextCtrl* box) { box_ = box; }
    wxTextCtrl* Box() const { return box_; }

    // Shows `bytes` without a text-change event.
    void Show(std::string_view bytes) {
        bytes_.assign(bytes);
        shown_ = BytesToWx(bytes);
        if (box_ != nullptr) box_->ChangeValue(shown_);
    }
    // The box's value as bytes.
    std::string Read() const {
        if (box_ == nullptr) return bytes_;
        const wxString value = box_->GetValue();
        return value == shown_ ? bytes_ : value.utf8_string();
    }

private:
    wxTextCtrl* box_;
    std::string bytes_;
    wxString shown_;
};

}  // namespace velmora::ui
