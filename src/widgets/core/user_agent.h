#pragma once
// The name the program gives itself in the requests it sends.
#include <string>

namespace velmora::ui {

// The application's title, "/" and the build's four-part version
// ("Velmora/1.2.3.4").
std::string GetUserAgent();

}  // namespace velmora::ui
