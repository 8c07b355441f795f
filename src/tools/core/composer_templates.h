#pragma once
// The composer's three drop-down menus without their windows: the ready
// sample requests, the user agents and the content types, each a popup menu
// of numbered commands, and what a chosen command does to the composer's
// texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/core/composer_model.h"
#include "widgets/core/popup_menu_seam.h"

namespace velmora::tools {

// The host every sample names (reserved for examples), and the address at it.
inline constexpr std::string_view kComposerExampleHost = "example.com";
inline constexpr std::string_view kComposerExampleEmail = "someone@example.com";
// The plain-text sample's body, and the caption of the plain-text content type.
inline constexpr std::string_view kComposerPlainTextWord = "Text";
// The page the crawler's user agent points to.
inline constexpr std::string_view kCrawlerInfoPage = "http://www.google.com/bot.html";

// Sample commands, in menu order.
enum ComposerSampleCommand : int {
    kSampleRestApi = 1,
    kSampleSoapApi = 2,
    kSampleFormUrlEncoded = 3,
    kSampleFlatText = 4,
    kSampleHtml = 5,
};

// One command of the user-agent or content-type menu: the header value it sets.
struct ComposerMenuChoice {
    int command = 0;
    std::string caption;
    std::string value;
};

// The user agents 1 to 8 (8: the application's title alone).
std::vector<ComposerMenuChoice> ComposerUserAgents();
// The content types 1 to 6.
std::vector<ComposerMenuChoice> ComposerContentTypes();

// The menus as the popup-menu seam shows them.
std::vector<ui::PopupMenuItem> ComposerSamplesMenu();
std::vector<ui::PopupMenuItem> ComposerUserAgentMenu();
std::vector<ui::PopupMenuItem> ComposerContentTypeMenu();

// Sample `command` as a whole request: a fresh request (the program's own
// `userAgent`) turned into a POST of the sample's body to the example host,
// with its Content-Type, Host, Accept, Connection, a browser's User-Agent and
// Content-Length. Nothing for a command the menu does not offer.
std::optional<ComposerTexts> ComposerSampleRequest(int command, std::string_view userAgent);

// `texts` with the header of the chosen user agent or content type set
// (every line of that name replaced; the line added when there is none).
// Nothing for a command the menu does not offer.
std::optional<ComposerTexts> WithComposerUserAgent(const ComposerTexts& texts, int command);
std::optional<ComposerTexts> WithComposerContentType(const ComposerTexts& texts, int command);

}  // namespace velmora::tools
