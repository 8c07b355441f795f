#pragma once
// A tool pane's own values in the user's profile: the section its dialog
// names (CPaneBaseDlg::GetSettingsSection, such as "Settings\\DataConverter"),
// in the profile the application hands the pane. A tool keeps nothing of its
// settings anywhere else.
#include <cstdint>
#include <string>

#include "panes/core/pane_application.h"

namespace velmora::ui {

class ToolSettings {
public:
    // `application` outlives this object.
    ToolSettings(IPaneApplication& application, std::string section);

    const std::string& Section() const { return section_; }

    // A missing value, or one of another type, reads as `fallback`.
    int64_t GetInt(const std::string& name, int64_t fallback) const;
    std::string GetString(const std::string& name, const std::string& fallback = {}) const;
    // Written and saved at once; false when the profile could not take it.
    bool WriteInt(const std::string& name, int64_t value);
    bool WriteString(const std::string& name, const std::string& value);

private:
    IPaneApplication& application_;
    std::string section_;
};

}  // namespace velmora::ui
