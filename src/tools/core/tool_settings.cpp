/*
 * Reads and writes one profile section for a tool pane, forwarding each call to the profile the
 * application returns at that moment, so the object keeps only the application reference and the
 * section name.
 */
#include "tools/core/tool_settings.h"

#include <utility>

#include "platform/profile.h"

namespace velmora::ui {

ToolSettings::ToolSettings(IPaneApplication& application, std::string section)
    : application_(application), section_(std::move(section)) {}

int64_t ToolSettings::GetInt(const std::string& name, int64_t fallback) const {
    return application_.Profile().GetInt(section_, name, fallback);
}

std::string ToolSettings::GetString(const std::string& name, const std::string& fallback) const {
    return application_.Profile().GetString(section_, name, fallback);
}

bool ToolSettings::WriteInt(const std::string& name, int64_t value) {
    return application_.Profile().WriteInt(section_, name, value);
}

bool ToolSettings::WriteString(const std::string& name, const std::string& value) {
    return application_.Profile().WriteString(section_, name, value);
}

}  // namespace velmora::ui
