#pragma once
// Rules made from the selected session: the commands of the sessions grids'
// row menu and of the ribbon that open a rule editor with a new, unsaved rule
// prefilled from one captured session. One builder per rule family turns a
// command id and the session (or none) into the rule record; one caption
// function per family gives the menu item's text. Nothing here stores a rule.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_records.h"
#include "session/http_transaction.h"
#include "tools/core/chart_rule_values.h"
#include "widgets/core/popup_menu_seam.h"

namespace velmora::ui {

// The command ids of the five families. Ids inside a range without a name
// below run only the family's shared steps and stand in no menu.
namespace quick {
// HTTP filter rules.
inline constexpr int FilterFirst = 33461;
inline constexpr int FilterApp = 33461;
inline constexpr int FilterIpAddress = 33462;
inline constexpr int FilterOrigin = 33463;
inline constexpr int FilterNewRule = 33465;
inline constexpr int FilterMethod = 33466;
inline constexpr int FilterFolder = 33467;
inline constexpr int FilterLast = 33467;
// Highlighting rules.
inline constexpr int HighlightFirst = 33390;
inline constexpr int HighlightDuration = 33390;
inline constexpr int HighlightSize = 33391;
inline constexpr int HighlightSpeed = 33392;
inline constexpr int HighlightUrl = 33393;
inline constexpr int HighlightDomain = 33394;
inline constexpr int HighlightIpAddress = 33395;
inline constexpr int HighlightType = 33396;
inline constexpr int HighlightStatus = 33397;
inline constexpr int HighlightMethod = 33398;
inline constexpr int HighlightApp = 33399;
inline constexpr int HighlightUser = 33400;
inline constexpr int HighlightNewRule = 33401;
inline constexpr int HighlightLast = 33401;
// Auto-responder rules.
inline constexpr int ReplyFirst = 33550;
inline constexpr int ReplyOk = 33550;
inline constexpr int ReplyRedirect = 33551;
inline constexpr int ReplyUnavailable = 33555;
inline constexpr int ReplyFromFile = 33556;
inline constexpr int ReplyNewRule = 33557;
inline constexpr int ReplyLast = 33557;
// TCP redirect rules.
inline constexpr int RedirectFirst = 33430;
inline constexpr int RedirectTo8080 = 33430;
inline constexpr int RedirectTo4430 = 33431;
inline constexpr int RedirectNewRule = 33432;
inline constexpr int RedirectLast = 33432;
// HTTP header-modifier rules.
inline constexpr int ModifierFirst = 33444;
inline constexpr int ModifierCors = 33444;
inline constexpr int ModifierNoCache = 33449;
inline constexpr int ModifierNoCookies = 33450;
inline constexpr int ModifierNewRule = 33451;
inline constexpr int ModifierLast = 33451;
}  // namespace quick

// A chart pane's row menu offers its values (ChartRuleValues) while it is
// open: the highlighting commands then take them instead of the session's.

// The chart value a highlighting command uses: the URL for the URL command,
// the domain and the content type for theirs, empty for any other id.
std::string GetChartRuleValue(const ChartRuleValues& values, int commandId);

// The name every new rule starts with, and the caption of each family's
// new-custom-rule item.
inline constexpr std::string_view kDefaultQuickRuleName = "New rule";
inline constexpr std::string_view kNewCustomRuleCaption = "New custom rule...";

// The colours and boldness every highlighting rule made here gets.
inline constexpr uint32_t kQuickHighlightDarkColor = 0x589ED8;
inline constexpr uint32_t kQuickHighlightWhiteColor = 0x24538E;

// The first 80 code points of `text` and "..." when it has more; a UTF-8
// sequence is never split, and a byte that starts no valid sequence counts as
// one code point.
std::string TruncateWithEllipsis(std::string_view text);
inline constexpr size_t kTruncateCodePoints = 80;

// `session` null means no session: no row or a connection row is selected.
rules::UrlRule BuildQuickFilterRule(int commandId, const session::HttpTransaction* session);
// `chart` non-null means chart mode (the chart menu's values are valid).
rules::HighlightRule BuildQuickHighlightRule(int commandId, const session::HttpTransaction* session,
                                             const ChartRuleValues* chart);
// `replyFile` is the file the user chose for the from-file reply (nothing:
// cancelled or not asked); a file that cannot be opened counts as a cancel.
rules::UrlRule BuildQuickAutoResponderRule(int commandId, const session::HttpTransaction* session,
                                           const std::optional<std::string>& replyFile = std::nullopt);
rules::TcpRedirectRule BuildQuickRedirectRule(int commandId, const session::HttpTransaction* session);
rules::ModifierRule BuildQuickModifierRule(int commandId, const session::HttpTransaction* session);

// The menu captions; empty for an id that stands in no menu.
std::string QuickFilterRuleCaption(int commandId, const session::HttpTransaction* session);
std::string QuickHighlightRuleCaption(int commandId, const session::HttpTransaction* session,
                                      const ChartRuleValues* chart);
std::string QuickAutoResponderRuleCaption(int commandId);
std::string QuickRedirectRuleCaption(int commandId);
std::string QuickModifierRuleCaption(int commandId);

// The five families as sub-menus of the row menu, captioned for `session`.
std::vector<PopupMenuItem> QuickRuleSubMenus(const session::HttpTransaction* session,
                                             const ChartRuleValues* chart);

}  // namespace velmora::ui
