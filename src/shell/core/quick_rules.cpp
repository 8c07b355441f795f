/*
 * Builds the rules offered by the quick-rule context menu (filter, highlighting, auto-responder,
 * TCP redirect, header modifier) from the selected session or from chart values, plus the menu
 * captions for the same commands. Each Build function starts from the default name and stops early
 * without a session, and each caption function mirrors its builder's naming. The two must be kept
 * in step: both go through HighlightFieldOf, WithValue and the shared captions, so a menu item and
 * the rule it creates read alike. QuickRuleSubMenus assembles the five submenus, computing every
 * caption when the menu is built.
 */
#include "shell/core/quick_rules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "formats/url_folder.h"
#include "grid/core/column_kind.h"
#include "platform/number_format.h"
#include "platform/regular_file.h"
#include "platform/text_bytes.h"
#include "rules/rule_matching.h"
#include "session/content_type_mappings.h"
#include "session/transaction_texts.h"

namespace velmora::ui {

using namespace velmora::session;
using rules::HeaderEdit;
using rules::HighlightOperator;
using rules::HighlightRule;
using rules::MatchMode;
using rules::ModifierRule;
using rules::TcpRedirectRule;
using rules::UrlRule;

namespace {

namespace caption {
// These texts appear both in rule names and in menu captions, so a change here changes both.
constexpr std::string_view App = "Application";
constexpr std::string_view IpAddress = "IP address";
constexpr std::string_view UrlBeginsWith = "URL begins with";
constexpr std::string_view Method = "Method";
constexpr std::string_view DurationAtLeast = "Duration at least";
constexpr std::string_view SizeAtLeast = "Size at least";
constexpr std::string_view SpeedAtMost = "Speed at most";
constexpr std::string_view Domain = "Domain";
constexpr std::string_view Type = "Type";
constexpr std::string_view Status = "Status";
constexpr std::string_view User = "User";
}  // namespace caption

// Used as the ToAddr of redirect rules and in their captions, so the two stay equal.
constexpr std::string_view kRedirectTarget8080 = "127.0.0.1:8080";
constexpr std::string_view kRedirectTarget4430 = "127.0.0.1:4430";

// For example, ("Method", "GET") gives "Method = GET".
std::string WithValue(std::string_view fieldCaption, std::string_view value) {
    std::string text(fieldCaption);
    text += " = ";
    text += value;
    return text;
}

// Numeric highlight values are written with exactly three decimals, for both the rule value and
// its caption.
std::string Decimals3(double value) { return platform::FormatFixedDecimals(value, 3); }

// ---- highlighting -----------------------------------------------------------

// One highlighting command in session mode: the cell it compares, how, and
// the value read from the session with the unit its caption shows.
struct HighlightField {
    // A ColumnKind, stored as int32_t because HighlightRule::Column has that type.
    int32_t column = 0;
    HighlightOperator op = HighlightOperator::StartsWith;
    std::string_view fieldCaption;
    std::string_view unit;  // after the value in captions and names; empty: none
};

// Returns nothing for HighlightNewRule and for unknown ids, and callers then leave the rule at its
// defaults. Speed compares "at most", so slow sessions are marked. Duration and size compare "at
// least", and the remaining fields use "starts with".
std::optional<HighlightField> HighlightFieldOf(int commandId) {
    using enum ColumnKind;
    using Op = HighlightOperator;
    const auto field = [](ColumnKind column, Op op, std::string_view fieldCaption, std::string_view unit = {}) {
        return HighlightField{static_cast<int32_t>(column), op, fieldCaption, unit};
    };
    switch (commandId) {
        case quick::HighlightDuration: return field(Duration, Op::NumberAtLeast, caption::DurationAtLeast, " s");
        case quick::HighlightSize: return field(Size, Op::NumberAtLeast, caption::SizeAtLeast, " KB");
        case quick::HighlightSpeed: return field(Speed, Op::NumberAtMost, caption::SpeedAtMost, " KB/s");
        case quick::HighlightUrl: return field(Url, Op::StartsWith, caption::UrlBeginsWith);
        case quick::HighlightDomain: return field(Domain, Op::StartsWith, caption::Domain);
        case quick::HighlightIpAddress: return field(IpAddress, Op::StartsWith, caption::IpAddress);
        case quick::HighlightType: return field(Type, Op::StartsWith, caption::Type);
        case quick::HighlightStatus: return field(Status, Op::StartsWith, caption::Status);
        case quick::HighlightMethod: return field(Method, Op::StartsWith, caption::Method);
        case quick::HighlightApp: return field(Application, Op::StartsWith, caption::App);
        case quick::HighlightUser: return field(User, Op::StartsWith, caption::User);
        default: return std::nullopt;
    }
}

// The four byte counters summed in 64 bits: a 32-bit sum overflows on large
// sessions.
double SessionKilobytes(const HttpTransaction& session) {
    // The first operand is uint64_t, so each addition is done in 64 bits. 1536 bytes gives 1.5,
    // shown as "1.500".
    const uint64_t bytes = uint64_t{session.Request.ContentSizeRaw} + session.Request.WebSocketBytesOnWire +
                           session.Response.ContentSizeRaw + session.Response.WebSocketBytesOnWire;
    return static_cast<double>(bytes) / 1024;
}

// Each value is in the unit its caption shows: duration in seconds, size in KB, and speed divided
// by 1024 for KB/s. The cases must match HighlightFieldOf; any other id gives an empty string.
std::string HighlightValue(int commandId, const HttpTransaction& session) {
    switch (commandId) {
        case quick::HighlightDuration: return Decimals3(GetDurationSeconds(&session));
        case quick::HighlightSize: return Decimals3(SessionKilobytes(session));
        case quick::HighlightSpeed: return Decimals3(GetThroughput(&session) / 1024);
        case quick::HighlightUrl: return formats::GetUrlOrigin(&session);
        case quick::HighlightDomain: return session.ServerName;
        case quick::HighlightIpAddress: return session.IpAddr;
        case quick::HighlightType: return session.ResponseContentType;
        case quick::HighlightStatus: return session.StatusCode;
        case quick::HighlightMethod: return session.Method;
        case quick::HighlightApp: return rules::StripArchSuffix(session.App);
        case quick::HighlightUser: return session.User;
        default: return {};
    }
}

// The only commands for which chart values exist (URL, domain, content type), matching
// GetChartRuleValue's cases.
bool IsChartCommand(int commandId) {
    return commandId == quick::HighlightUrl || commandId == quick::HighlightDomain ||
           commandId == quick::HighlightType;
}

// ---- auto-responder ---------------------------------------------------------

std::string HtmlReplyBody(std::string_view status) {
    // A small HTML page whose heading repeats the status text, with CRLF line ends.
    std::string body = "<html>\r\n <body>\r\n  <h1>";
    body += status;
    body += "</h1>\r\n  <h2>Reply by Velmora</h2>\r\n </body>\r\n</html>";
    return body;
}

// Content-Length is taken from the body already built, so the body must be made first. The head
// has no trailing CRLF.
std::string HtmlReplyHead(std::string_view statusLine, const std::string& body) {
    std::string head(statusLine);
    head += "\r\nContent-Type: text/html\r\nContent-Length: ";
    head += std::to_string(body.size());
    return head;
}

// The extension of the last path segment, after its last dot; empty for none.
std::string_view FileExtension(std::string_view path) {
    // The dot is searched only in the last segment: "/a/b.tar.gz" gives "gz", "/a.b/c" gives "",
    // and "x." gives "".
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// Fills the from-file reply when a regular file opens for reading (a named
// pipe or a device is refused without waiting); false leaves the rule as it was.
bool FillReplyFromFile(UrlRule& rule, const std::string& path) {
    // The file is opened only to test it and to get its size from the same stat, then closed at
    // once. Content-Length is the size at this moment.
    struct stat status {};
    const int fd = velmora::platform::OpenRegularFileForReading(path, nullptr, &status);
    if (fd < 0) return false;
    close(fd);
    const auto size = static_cast<uint64_t>(status.st_size);
    // The reply head goes in App and the file path in IpAddr. The MIME type comes from the
    // extension alone, not from the file's contents.
    rule.App = "HTTP/1.1 200 OK\r\nContent-Type: ";
    rule.App += MimeTypeFromExtension(FileExtension(path));
    rule.App += "\r\nContent-Length: ";
    rule.App += std::to_string(size);
    rule.IpAddr = path;
    return true;
}

void AppendEdit(std::vector<HeaderEdit>& edits, std::string_view name, std::string_view value,
                std::string_view action) {
    // The action is the text "APPEND" or "REMOVE"; removals pass an empty value.
    edits.push_back(HeaderEdit{std::string(name), std::string(value), std::string(action)});
}

}  // namespace

// Any id other than the three chart commands gives an empty string.
std::string GetChartRuleValue(const ChartRuleValues& values, int commandId) {
    switch (commandId) {
        case quick::HighlightUrl: return values.Url;
        case quick::HighlightDomain: return values.Domain;
        case quick::HighlightType: return values.ContentType;
        default: return {};
    }
}

// Keeps the first kTruncateCodePoints code points and appends "...". If the limit were 3, "abcd"
// would give "abc..." and "abc" would stay "abc".
std::string TruncateWithEllipsis(std::string_view text) {
    size_t at = 0;
    for (size_t kept = 0; kept < kTruncateCodePoints; ++kept) {
        if (at >= text.size()) return std::string(text);
        const size_t length = platform::Utf8SequenceLength(text, at);
        // A length of 0 (an invalid byte) still advances one byte, so the loop always ends.
        at += length == 0 ? 1 : length;
    }
    // Text that ends exactly at the limit is returned whole, without an ellipsis.
    if (at >= text.size()) return std::string(text);
    std::string cut(text.substr(0, at));
    cut += "...";
    return cut;
}

// ---- builders ----------------------------------------------------------------

UrlRule BuildQuickFilterRule(int commandId, const HttpTransaction* session) {
    // A missing session or an unknown id gives a rule with only the default name. FilterNewRule
    // keeps that name but matches the session's exact URL.
    UrlRule rule;
    rule.Name = kDefaultQuickRuleName;
    if (session == nullptr) return rule;
    switch (commandId) {
        case quick::FilterApp:
            rule.App = rules::StripArchSuffix(session->App);
            rule.Name = WithValue(caption::App, rule.App);
            break;
        case quick::FilterIpAddress:
            rule.IpAddr = session->IpAddr;
            rule.Name = WithValue(caption::IpAddress, rule.IpAddr);
            break;
        case quick::FilterOrigin:
            // The rule keeps the full origin, while the menu caption truncates it, so the name can
            // be longer than the menu text.
            rule.Url = formats::GetUrlOrigin(session);
            rule.UrlMatch = static_cast<int32_t>(MatchMode::StartsWith);
            rule.Name = WithValue(caption::UrlBeginsWith, rule.Url);
            break;
        case quick::FilterNewRule:
            rule.Url = session->Url;
            rule.UrlMatch = static_cast<int32_t>(MatchMode::Exact);
            break;
        case quick::FilterMethod:
            rule.Method = session->Method;
            rule.Name = WithValue(caption::Method, rule.Method);
            break;
        case quick::FilterFolder:
            rule.Url = formats::GetUrlFolder(session);
            rule.UrlMatch = static_cast<int32_t>(MatchMode::StartsWith);
            rule.Name = WithValue(caption::UrlBeginsWith, rule.Url);
            break;
        default: break;
    }
    return rule;
}

// Every quick highlight is bold and uses the two theme colours; the chart values take precedence
// over the session.
HighlightRule BuildQuickHighlightRule(int commandId, const HttpTransaction* session, const ChartRuleValues* chart) {
    HighlightRule rule;
    rule.Name = kDefaultQuickRuleName;
    rule.Bold = 1;
    rule.DarkThemeColor = kQuickHighlightDarkColor;
    rule.WhiteThemeColor = kQuickHighlightWhiteColor;
    // In chart mode every command uses "starts with". Non-chart ids get an empty Val1 and keep the
    // default column and name.
    if (chart != nullptr) {
        rule.Expression = static_cast<int32_t>(HighlightOperator::StartsWith);
        rule.Val1 = GetChartRuleValue(*chart, commandId);
        if (IsChartCommand(commandId)) {
            // Each of the three chart ids has a HighlightFieldOf case, so the optional holds a
            // value here.
            const HighlightField field = *HighlightFieldOf(commandId);
            rule.Column = field.column;
            rule.Name = WithValue(field.fieldCaption, rule.Val1);
        }
        return rule;
    }
    const std::optional<HighlightField> field = HighlightFieldOf(commandId);
    if (session == nullptr || !field) return rule;
    rule.Column = field->column;
    rule.Expression = static_cast<int32_t>(field->op);
    rule.Val1 = HighlightValue(commandId, *session);
    // The unit goes only in the name: duration 2.5 s gives Val1 "2.500" and the name "Duration at
    // least = 2.500 s".
    rule.Name = WithValue(field->fieldCaption, rule.Val1 + std::string(field->unit));
    return rule;
}

UrlRule BuildQuickAutoResponderRule(int commandId, const HttpTransaction* session,
                                    const std::optional<std::string>& replyFile) {
    UrlRule rule;
    rule.Name = kDefaultQuickRuleName;
    if (session == nullptr) return rule;
    // Every reply matches only the session's exact URL. The reply head goes in App and its body in
    // Method.
    rule.Url = session->Url;
    rule.UrlMatch = static_cast<int32_t>(MatchMode::Exact);
    switch (commandId) {
        case quick::ReplyOk:
            rule.Name = "200 OK";
            rule.Method = HtmlReplyBody("200 OK");
            rule.App = HtmlReplyHead("HTTP/1.1 200 OK", rule.Method);
            break;
        case quick::ReplyRedirect:
            rule.Name = "302 Found (redirect to 127.0.0.1:8080)";
            // A redirect has a head only, with no body.
            rule.App = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:8080";
            break;
        case quick::ReplyUnavailable:
            rule.Name = "503 Service Unavailable";
            rule.Method = HtmlReplyBody("503 Service Unavailable");
            rule.App = HtmlReplyHead("HTTP/1.1 503 Service Unavailable", rule.Method);
            break;
        case quick::ReplyFromFile:
            rule.Name = "Reply from a file";
            // Without a file, or when it fails to open, App stays empty while the name is still
            // "Reply from a file".
            if (replyFile) FillReplyFromFile(rule, *replyFile);
            break;
        // A custom rule starts from an empty 200 reply and keeps the default name.
        case quick::ReplyNewRule: rule.App = "HTTP/1.1 200 OK\r\nContent-Length: 0"; break;
        default: break;
    }
    return rule;
}

TcpRedirectRule BuildQuickRedirectRule(int commandId, const HttpTransaction* session) {
    TcpRedirectRule rule;
    rule.Name = kDefaultQuickRuleName;
    // The 8080 target is the default even without a session or for RedirectNewRule.
    rule.ToAddr = kRedirectTarget8080;
    if (session == nullptr) return rule;
    rule.FromAddr = session->IpAddr;
    if (commandId == quick::RedirectTo8080 || commandId == quick::RedirectTo4430) {
        rule.ToAddr = commandId == quick::RedirectTo8080 ? kRedirectTarget8080 : kRedirectTarget4430;
        rule.Name = "Redirect " + session->IpAddr + " to " + rule.ToAddr;
    }
    return rule;
}

ModifierRule BuildQuickModifierRule(int commandId, const HttpTransaction* session) {
    ModifierRule rule;
    rule.Name = kDefaultQuickRuleName;
    if (session == nullptr) return rule;
    rule.Url = session->Url;
    rule.UrlMatch = static_cast<int32_t>(MatchMode::Exact);
    switch (commandId) {
        case quick::ModifierCors:
            // The name is the menu caption, so the rule reads exactly as the item the user chose.
            rule.Name = QuickModifierRuleCaption(commandId);
            AppendEdit(rule.ResponseHeaders, "Access-Control-Allow-Origin", "*", "APPEND");
            AppendEdit(rule.ResponseHeaders, "Access-Control-Allow-Methods", "GET,POST,PUT,DELETE,HEAD,OPTIONS",
                       "APPEND");
            AppendEdit(rule.ResponseHeaders, "Access-Control-Allow-Headers", "Content-Type", "APPEND");
            break;
        case quick::ModifierNoCache:
            rule.Name = QuickModifierRuleCaption(commandId);
            // Caching is disabled in both directions: request headers ask for no cache, and
            // response headers forbid storing.
            AppendEdit(rule.RequestHeaders, "Cache-Control", "no-cache, no-store", "APPEND");
            AppendEdit(rule.RequestHeaders, "Pragma", "no-cache", "APPEND");
            AppendEdit(rule.ResponseHeaders, "Cache-Control", "no-cache, no-store, must-revalidate", "APPEND");
            AppendEdit(rule.ResponseHeaders, "Pragma", "no-cache", "APPEND");
            AppendEdit(rule.ResponseHeaders, "Expires", "0", "APPEND");
            break;
        case quick::ModifierNoCookies:
            rule.Name = QuickModifierRuleCaption(commandId);
            // Removes both cookie response headers as well as the request's Cookie header.
            AppendEdit(rule.RequestHeaders, "Cookie", "", "REMOVE");
            AppendEdit(rule.ResponseHeaders, "Set-Cookie", "", "REMOVE");
            AppendEdit(rule.ResponseHeaders, "Set-Cookie2", "", "REMOVE");
            break;
        default: break;
    }
    return rule;
}

// ---- captions ----------------------------------------------------------------

std::string QuickFilterRuleCaption(int commandId, const HttpTransaction* session) {
    // Without a session the caption shows the field text alone, with no " = ".
    const auto shown = [&](std::string_view fieldCaption, const std::string& value) {
        return session == nullptr ? std::string(fieldCaption) : WithValue(fieldCaption, value);
    };
    switch (commandId) {
        case quick::FilterApp: return shown(caption::App, session ? rules::StripArchSuffix(session->App) : "");
        case quick::FilterIpAddress: return shown(caption::IpAddress, session ? session->IpAddr : "");
        case quick::FilterOrigin:
            // Long origins and folders are cut for the menu only; the builders keep the full
            // value.
            return shown(caption::UrlBeginsWith, TruncateWithEllipsis(formats::GetUrlOrigin(session)));
        case quick::FilterMethod: return shown(caption::Method, session ? session->Method : "");
        case quick::FilterFolder:
            return shown(caption::UrlBeginsWith, TruncateWithEllipsis(formats::GetUrlFolder(session)));
        case quick::FilterNewRule: return std::string(kNewCustomRuleCaption);
        default: return {};
    }
}

std::string QuickHighlightRuleCaption(int commandId, const HttpTransaction* session, const ChartRuleValues* chart) {
    // Checked first because HighlightFieldOf has no case for HighlightNewRule.
    if (commandId == quick::HighlightNewRule) return std::string(kNewCustomRuleCaption);
    const std::optional<HighlightField> field = HighlightFieldOf(commandId);
    if (!field) return {};
    if (chart != nullptr) {
        // Non-chart commands show the bare field text in chart mode, matching the builder, which
        // fills no value for them.
        if (!IsChartCommand(commandId)) return std::string(field->fieldCaption);
        return WithValue(field->fieldCaption, GetChartRuleValue(*chart, commandId));
    }
    if (session == nullptr) return std::string(field->fieldCaption);
    return WithValue(field->fieldCaption, HighlightValue(commandId, *session) + std::string(field->unit));
}

std::string QuickAutoResponderRuleCaption(int commandId) {
    switch (commandId) {
        case quick::ReplyOk: return "200 OK";
        case quick::ReplyRedirect: return "302 Found";
        case quick::ReplyUnavailable: return "503 Service Unavailable";
        // The menu text ends in "...", but the rule name set by the builder does not.
        case quick::ReplyFromFile: return "Reply from a file...";
        case quick::ReplyNewRule: return std::string(kNewCustomRuleCaption);
        default: return {};
    }
}

std::string QuickRedirectRuleCaption(int commandId) {
    switch (commandId) {
        // Built from the same targets the builder writes into ToAddr.
        case quick::RedirectTo8080: return "Redirect to " + std::string(kRedirectTarget8080);
        case quick::RedirectTo4430: return "Redirect to " + std::string(kRedirectTarget4430);
        case quick::RedirectNewRule: return std::string(kNewCustomRuleCaption);
        default: return {};
    }
}

std::string QuickModifierRuleCaption(int commandId) {
    switch (commandId) {
        case quick::ModifierCors: return "Add CORS response headers";
        case quick::ModifierNoCache: return "Disable caching";
        case quick::ModifierNoCookies: return "Remove cookies";
        case quick::ModifierNewRule: return std::string(kNewCustomRuleCaption);
        default: return {};
    }
}

// Always five submenus in this fixed order, each ending with its new-rule item. Captions are
// computed now from `session` and `chart`, so the menu must be rebuilt when the selection changes.
std::vector<PopupMenuItem> QuickRuleSubMenus(const HttpTransaction* session, const ChartRuleValues* chart) {
    using Item = PopupMenuItem;
    // captionOf is generic, so both the capturing lambdas and the plain caption functions can be
    // passed.
    const auto items = [](std::initializer_list<int> ids, auto captionOf) {
        std::vector<PopupMenuItem> list;
        for (int id : ids) list.push_back(Item::Command(id, captionOf(id)));
        return list;
    };
    return {
        Item::SubMenu("Filter rule",
                      items({quick::FilterApp, quick::FilterIpAddress, quick::FilterOrigin, quick::FilterFolder,
                             quick::FilterMethod, quick::FilterNewRule},
                            [&](int id) { return QuickFilterRuleCaption(id, session); })),
        Item::SubMenu("Highlighting rule",
                      items({quick::HighlightDuration, quick::HighlightSize, quick::HighlightSpeed, quick::HighlightUrl,
                             quick::HighlightDomain, quick::HighlightIpAddress, quick::HighlightType,
                             quick::HighlightStatus, quick::HighlightMethod, quick::HighlightApp, quick::HighlightUser,
                             quick::HighlightNewRule},
                            [&](int id) { return QuickHighlightRuleCaption(id, session, chart); })),
        Item::SubMenu("Auto-responder rule",
                      items({quick::ReplyOk, quick::ReplyRedirect, quick::ReplyUnavailable, quick::ReplyFromFile,
                             quick::ReplyNewRule},
                            QuickAutoResponderRuleCaption)),
        Item::SubMenu("TCP redirect rule",
                      items({quick::RedirectTo8080, quick::RedirectTo4430, quick::RedirectNewRule},
                            QuickRedirectRuleCaption)),
        Item::SubMenu("Header modifier rule",
                      items({quick::ModifierCors, quick::ModifierNoCache, quick::ModifierNoCookies,
                             quick::ModifierNewRule},
                            QuickModifierRuleCaption)),
    };
}

}  // namespace velmora::ui
