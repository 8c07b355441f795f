/*
 * Describes the ribbon as constant tables: pages hold panels, panels hold buttons, and a button
 * may carry a drop-down menu of items, each naming a command and its text. RibbonPages hands out
 * the page table as it is, RibbonCommandIds flattens every button and menu command into one list,
 * and RibbonButtonOf and RibbonMenuOf search the same tables for a single command. Several buttons
 * use bare numbers, which are the same ids the image tables in ribbon_images.cpp key their icons
 * by.
 */
#include "shell/core/ribbon_layout.h"

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"
#include "shell/core/quick_rules.h"

namespace velmora::ui {

namespace {

// A menu item is a command and the text shown for it; the Export button below drops this list.
constexpr RibbonMenuItemSpec kExportMenu[] = {
    {cmd::ExportSpreadsheet, "Spreadsheet"},
    {cmd::ExportJson, "JSON file"},
    {cmd::ExportXml, "XML file"},
    {cmd::ExportTsv, "Tab-separated text"},
};

// The group buttons carry only an enable state of their own: a click drops
// the menu of the commands they group.
constexpr RibbonMenuItemSpec kSessionMenu[] = {
    {cmd::SaveSessions, "Save the sessions"},
    {cmd::ImportLogFolder, "Import an engine log folder"},
};
constexpr RibbonMenuItemSpec kSaveBodyMenu[] = {
    {cmd::SaveRequestBody, "Request body"},
    {cmd::SaveResponseBody, "Response body"},
};
// The Copy button's eight items; each is a command of its own and appears in RibbonCommandIds next
// to the button.
constexpr RibbonMenuItemSpec kCopyMenu[] = {
    {cmd::CopyRows, "Rows"},
    {cmd::CopyUrls, "URLs"},
    {cmd::CopyDomains, "Domains"},
    {cmd::CopyContentTypes, "Content types"},
    {cmd::CopyIpAddresses, "IP addresses"},
    {cmd::CopyHeads, "Request and response heads"},
    {cmd::CopyRequestBody, "Request body"},
    {cmd::CopyResponseBody, "Response body"},
};
constexpr RibbonMenuItemSpec kBookmarksMenu[] = {
    {cmd::ToggleBookmark, "Toggle bookmark"},
    {cmd::NextBookmark, "Next bookmark"},
    {cmd::ClearBookmarks, "Clear bookmarks"},
};
constexpr RibbonMenuItemSpec kViewPanesMenu[] = {
    {cmd::ShowRequestView, "Request view"},
    {cmd::ShowResponseView, "Response view"},
};

// A row is command, label and tooltip, then an optional menu and kind; rows that leave these out
// take the defaults. Numbered buttons share their id with the SVG icon table, which is how the
// image list finds their icons.
constexpr RibbonButtonSpec kSessionButtons[] = {
    {cmd::OpenSessions, "Open", "Open a session file"},
    {32836, "Session", "Save the sessions or import an engine log folder", kSessionMenu},
    {cmd::ExportMenu, "Export", "Export the sessions", kExportMenu},
    {33429, "Save body", "Save the request or response body", kSaveBodyMenu},
};
constexpr RibbonButtonSpec kEditButtons[] = {
    {cmd::Find, "Find", "Find text in the sessions"},
    {57634, "Copy", "Copy parts of the selected sessions", kCopyMenu},
    {cmd::SelectAll, "Select all", "Select every session"},
    {cmd::RemoveSelected, "Remove", "Remove the selected sessions"},
    {33357, "Bookmarks", "Bookmark sessions and go from one to the next", kBookmarksMenu},
};
constexpr RibbonButtonSpec kToolButtons[] = {
    {cmd::ShowComposer, "Composer", "Compose and send a request"},
    {cmd::SendToComposer, "Resubmit", "Edit the selected session in the composer"},
    {cmd::ShowConverter, "Converter", "Encode and decode text"},
};
// The quick-rule buttons on the Rules page borrow these buttons' images through their command ids.
constexpr RibbonButtonSpec kRuleButtons[] = {
    {cmd::ShowFilterList2, "Filter", "Hide sessions by rules"},
    {cmd::ShowHighlightingList, "Highlight", "Colour sessions by rules"},
    {cmd::ShowAutoResponderList, "Auto-responder", "Answer requests with prepared responses"},
    {cmd::ShowModifierList, "Modifier", "Change requests and responses on the way"},
    {cmd::ShowRedirectorList, "Redirector", "Send connections to another address"},
};
// A new rule of each kind, prefilled from the selected session.
constexpr RibbonButtonSpec kQuickRuleButtons[] = {
    {quick::FilterNewRule, "Filter", "A new filter rule for the selected session's URL"},
    {quick::HighlightNewRule, "Highlight", "A new highlighting rule"},
    {quick::ReplyNewRule, "Auto-responder", "A new auto-responder rule for the selected session's URL"},
    {quick::ModifierNewRule, "Modifier", "A new header-modifier rule for the selected session's URL"},
    {quick::RedirectNewRule, "Redirector", "A new TCP redirect rule from the selected session's address"},
};
// Group by connection is the only Check button here; the other buttons take the default kind.
constexpr RibbonButtonSpec kPaneButtons[] = {
    {cmd::ShowSummary, "Summary", "Show the summary of the selected session"},
    {cmd::ShowStructure, "Structure", "Show the sessions as a tree of hosts and paths"},
    {32854, "Panes", "Show or hide the view panes", kViewPanesMenu},
    {cmd::GroupByConnection, "Group by connection", "Show the sessions of the active list under their connections",
     {}, RibbonButtonKind::Check},
};
constexpr RibbonButtonSpec kChartButtons[] = {
    {cmd::ShowTimeline, "Timeline", "Show when the sessions ran"},
    {cmd::ShowDomains, "Domains", "Show the busiest domains"},
    {cmd::ShowContentTypes, "Types", "Show the most frequent content types"},
    {cmd::ShowLongest, "Durations", "Show the longest sessions"},
    {cmd::ShowLargest, "Sizes", "Show the largest sessions"},
};
constexpr RibbonButtonSpec kLayoutButtons[] = {
    {cmd::LayoutBottom, "Bottom", "Views below the sessions"},
    {cmd::LayoutRight, "Right", "Views beside the sessions"},
    {cmd::ResetLayoutAndTheme, "Reset", "Reset the layout and the theme"},
};
constexpr RibbonButtonSpec kThemeButtons[] = {
    {cmd::ThemeLight, "Light", "Light colours"},
    {cmd::ThemeDark, "Dark", "Dark colours"},
};
// The Feedback form and Survey buttons drop these two-item menus, and each menu offers a way to
// dismiss.
constexpr RibbonMenuItemSpec kFeedbackFormMenu[] = {
    {cmd::MissedFeatures, "Tell us what you miss"},
    {cmd::DismissMissedFeatures, "Don't ask again"},
};
constexpr RibbonMenuItemSpec kSurveyMenu[] = {
    {cmd::TakeSurvey, "Take the survey"},
    {cmd::DismissSurvey, "Not now"},
};
constexpr RibbonMenuItemSpec kHelpDocumentsMenu[] = {
    {cmd::HelpOverview, "Overview"},
    {cmd::HelpGettingStarted, "Getting started"},
    {cmd::HelpFaq, "Questions and answers"},
    {cmd::HelpManual, "Manual"},
    {cmd::HelpApi, "Programming interface"},
};
// Share logs and Open shared logs are marked Small; the rest of the Help panel takes the default
// kind.
constexpr RibbonButtonSpec kHelpButtons[] = {
    {cmd::WebSite, "Web site", "Open the web site"},
    {cmd::HelpDocumentsMenu, "Help", "Open the help documents", kHelpDocumentsMenu},
    {cmd::Support, "Support", "Ask for support"},
    {cmd::FeedbackPage, "Feedback", "Send feedback"},
    {cmd::ShareLogs, "Share logs", "Upload the sessions and get an id to share them by", {}, RibbonButtonKind::Small},
    {cmd::OpenSharedLogs, "Open shared logs", "Open sessions shared by their id", {}, RibbonButtonKind::Small},
    {cmd::FeedbackFormMenu, "Feedback form", "Tell us which features you miss", kFeedbackFormMenu},
    {cmd::SurveyMenu, "Survey", "Take a short survey about the program", kSurveyMenu},
    {cmd::PresentationOffer, "Presentation", "Book a presentation of the program"},
    {cmd::InstallRootCertificate, "Certificate", "Install the root certificate"},
    {cmd::CheckForUpdates, "Updates", "Check for a newer version now"},
    {cmd::About, "About", "About the program"},
};

// Each panel pairs its title with a button table, and a page lists its panels in the order given
// here.
constexpr RibbonPanelSpec kHomePanels[] = {
    {"Sessions", kSessionButtons}, {"Edit", kEditButtons}, {"Tools", kToolButtons}, {"Rules", kRuleButtons}};
constexpr RibbonPanelSpec kViewPanels[] = {
    {"Panes", kPaneButtons}, {"Charts", kChartButtons}, {"Layout", kLayoutButtons}, {"Theme", kThemeButtons}};
// The Rules page has one panel, whose buttons make a new rule from the selected session.
constexpr RibbonPanelSpec kQuickRulePanels[] = {{"New rule", kQuickRuleButtons}};
constexpr RibbonPanelSpec kHelpPanels[] = {{"Help", kHelpButtons}};

// The array order, not the id, is the order RibbonPages yields: Rules comes third here even though
// its id is kFirstRibbonPageId + 3, after Help's + 2.
constexpr RibbonPageSpec kPages[] = {
    {kFirstRibbonPageId, "Home", kHomePanels},
    {kFirstRibbonPageId + 1, "View", kViewPanels},
    {kFirstRibbonPageId + 3, "Rules", kQuickRulePanels},
    {kFirstRibbonPageId + 2, "Help", kHelpPanels},
};

}  // namespace

// The span views the static table, so it stays valid for the program's whole run.
std::span<const RibbonPageSpec> RibbonPages() { return kPages; }

// Capture toggling and clearing come first even though no page holds them. The rest follow in
// page, panel and button order, each button before its menu items, with no check for repeats.
std::vector<int> RibbonCommandIds() {
    std::vector<int> ids = {cmd::ToggleCapture, cmd::ClearSessions};
    for (const RibbonPageSpec& page : kPages)
        for (const RibbonPanelSpec& panel : page.panels)
            for (const RibbonButtonSpec& button : panel.buttons) {
                ids.push_back(button.command);
                for (const RibbonMenuItemSpec& item : button.menu) ids.push_back(item.command);
            }
    return ids;
}

// A linear search in the same order as RibbonCommandIds. The first matching button wins, and menu
// items are not searched, so a command found only in a menu gives null.
const RibbonButtonSpec* RibbonButtonOf(int command) {
    for (const RibbonPageSpec& page : kPages)
        for (const RibbonPanelSpec& panel : page.panels)
            for (const RibbonButtonSpec& button : panel.buttons)
                if (button.command == command) return &button;
    return nullptr;
}

std::span<const RibbonMenuItemSpec> RibbonMenuOf(int command) {
    const RibbonButtonSpec* button = RibbonButtonOf(command);
    // An unknown command and a button without a menu both give an empty span.
    return button != nullptr ? button->menu : std::span<const RibbonMenuItemSpec>{};
}

}  // namespace velmora::ui
