/*
 * Joins the application title string resource, a '/' and the VELMORA_VERSION macro, which the
 * build must define.
 */
#include "widgets/core/user_agent.h"

#include "widgets/core/string_resources.h"

namespace velmora::ui {

#ifndef VELMORA_VERSION
#error "VELMORA_VERSION must be set by the build"
#endif

std::string GetUserAgent() { return std::string(LoadStringResource(IDS_APP_TITLE)) + "/" + VELMORA_VERSION; }

}  // namespace velmora::ui
