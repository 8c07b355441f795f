/*
 * Seeds a rules store from two constant tables. One table holds filter rows, each a display name
 * and a process name. The other holds highlighting rows, each a column, a comparison operator, one
 * or two values, a colour for each theme and a bold flag. SeedDefaultRules copies each table into
 * its list only when that list is empty, so a store that already holds rules keeps exactly what it
 * has. Filter rows take consecutive Ids from the store's counter; highlighting rows get no Id
 * here.
 */
#include "rules/default_rules.h"

#include <string>

#include "rules/rules_store.h"

namespace velmora::rules {

namespace {

// One filter row: the rule's display name and the process name copied into its App field. Both are
// string literals, so they last for the whole program.
struct DefaultFilterRule {
    const char* name;
    const char* app;
};

// Windows process names: engines on that platform report them, and a rules file
// moved from there keeps working.
constexpr DefaultFilterRule kDefaultFilterRules[] = {
    {"Windows Services (svchost)", "svchost.exe"},
    {"UWP Background Tasks", "backgroundTaskHost.exe"},
    {"UWP Runtime Broker", "RuntimeBroker.exe"},
    {"Windows Search / Start (Win11)", "SearchHost.exe"},
    {"Windows Search / Start (Win10)", "SearchApp.exe"},
    {"SmartScreen", "smartscreen.exe"},
    {"Update Orchestrator", "MoUsoCoreWorker.exe"},
    {"Update Medic", "WaaSMedicAgent.exe"},
    {"Compatibility Telemetry", "CompatTelRunner.exe"},
    {"Telemetry (Device Census)", "DeviceCensus.exe"},
    {"COM Surrogate (dllhost)", "dllhost.exe"},
    {"Task Host", "taskhostw.exe"},
    {"Error Reporting", "WerFault.exe"},
    {"Error Reporting Manager", "wermgr.exe"},
    {"Windows Widgets service", "WidgetService.exe"},
    {"Windows Widgets", "Widgets.exe"},
    {"Phone Link", "PhoneExperienceHost.exe"},
    {"Defender (engine)", "MsMpEng.exe"},
    {"Defender (network)", "NisSrv.exe"},
    {"Windows Security", "SecurityHealthService.exe"},
    {"Edge Update", "MicrosoftEdgeUpdate.exe"},
    {"Google Update", "GoogleUpdate.exe"},
    {"OneDrive Updater", "OneDriveStandaloneUpdater.exe"},
    {"Office Click-to-Run", "OfficeClickToRun.exe"},
    {"OneDrive", "OneDrive.exe"},
    {"Dropbox", "Dropbox.exe"},
    {"Google Drive", "GoogleDriveFS.exe"},
    {"Microsoft Teams", "ms-teams.exe"},
    {"Spotify", "Spotify.exe"},
    {"Slack", "Slack.exe"},
    {"Discord", "Discord.exe"},
    {"Outlook", "outlook.exe"},
    {"Microsoft Photos", "microsoft.photos.exe"},
    {"VS PerfWatson", "perfwatson2.exe"},
    {"Git (HTTPS transport)", "git-remote-https.exe"},
    {"Git Credential Manager", "git-credential-manager.exe"},
};

// One highlighting row. The views point at literals or at the header's constants and are copied
// into the rule's own strings when it is seeded; bold is stored as given, 0 or 1.
struct DefaultHighlightRule {
    std::string_view name;
    int32_t column;
    HighlightOperator op;
    std::string_view val1;
    std::string_view val2;
    uint32_t darkColor;
    uint32_t lightColor;
    int32_t bold;
};

using Op = HighlightOperator;
namespace Col = HighlightColumn;

// The status ranges end at the highest codes in use (122, 226, 308), not at x99.
// Size is in kilobytes, Duration in seconds, Speed in kilobytes per second.
constexpr DefaultHighlightRule kDefaultHighlightRules[] = {
    {"HTTP/2 Requests", Col::ProtocolVersion, Op::StartsWith, "HTTP/2", "", 0xD0A969, 0x915F23, 0},
    {"100x Informational", Col::Status, Op::NumberBetween, "100", "122", 0x58B2CF, 0x105B7C, 1},
    {"200x Success", Col::Status, Op::NumberBetween, "200", "226", 0x93C28F, 0x44773A, 1},
    {"300x Redirects", Col::Status, Op::NumberBetween, "300", "308", 0xC2C27B, 0x76762E, 1},
    {"400x Client Errors", Col::Status, Op::NumberBetween, "400", "499", 0x6A70D9, 0x32389F, 1},
    {"500x Server Errors", Col::Status, Op::NumberBetween, "500", "599", 0x6A70D9, 0x32389F, 1},
    {"SSL Connections", Col::Url, Op::StartsWith, "https://", "", 0xD0A969, 0x915F23, 0},
    {"POST Requests", Col::Method, Op::StartsWith, "POST", "", 0x589ED8, 0x24538E, 1},
    {"PUT Requests", Col::Method, Op::StartsWith, "PUT", "", 0x589ED8, 0x24538E, 1},
    {"DELETE Requests", Col::Method, Op::StartsWith, "DELETE", "", 0x4C7ED9, 0x19479E, 1},
    {"System", Col::User, Op::Equal, "system", "", 0xC2A65F, 0x80692B, 0},
    {"Local Service", Col::User, Op::Equal, "local service", "", 0xC2A65F, 0x80692B, 0},
    {"Network Service", Col::User, Op::Equal, "network service", "", 0xC2A65F, 0x80692B, 0},
    {"Svchost.exe", Col::Application, Op::StartsWith, "svchost.exe", "", 0xC2A65F, 0x80692B, 0},
    {"Size", Col::Size, Op::NumberAtLeast, "50", "", 0x6A70D9, 0x32389F, 1},
    {"Duration", Col::Duration, Op::NumberAtLeast, "5", "", 0x6A70D9, 0x32389F, 1},
    {"Speed", Col::Speed, Op::NumberAtMost, "5", "", 0x6A70D9, 0x32389F, 1},
    {kFailedConnectionLabel, Col::Url, Op::StartsWith, kFailedConnectionLabel, "", 0x6A70D9, 0x32389F,
     0},
    {"Velmora Requests", Col::Application, Op::StartsWith, kOwnProcessName, "", 0xD0A969, 0x915F23, 0},
};

}  // namespace

void SeedDefaultRules(RulesStore& store) {
    // A list holding even one rule, enabled or not, is left alone, so seeding a store a second
    // time adds nothing.
    if (store.HttpFilterRules.empty()) {
        for (const auto& row : kDefaultFilterRules) {
            UrlRule rule;
            // Post-increment gives the rule the counter's current value and moves the counter on.
            // With NextHttpFilterId at 1, the 36 rows get Ids 1 through 36 and the counter ends at
            // 37.
            rule.Id = store.NextHttpFilterId++;
            rule.Enabled = 1;
            rule.Name = row.name;
            rule.App = row.app;
            store.HttpFilterRules.push_back(std::move(rule));
        }
    }
    if (store.HighlightRules.empty()) {
        for (const auto& row : kDefaultHighlightRules) {
            HighlightRule rule;
            rule.Name = row.name;
            rule.Enabled = 1;
            // The table has no field for UseRegex or EntireRow, so every seeded row has both set
            // to 0.
            rule.UseRegex = 0;
            rule.EntireRow = 0;
            rule.Column = row.column;
            // The operator is stored as its underlying integer, so the stored number follows the
            // enum's values.
            rule.Expression = static_cast<int32_t>(row.op);
            // The NumberBetween rows give both bounds, for example "200" and "226". Every other
            // row leaves Val2 empty.
            rule.Val1 = row.val1;
            rule.Val2 = row.val2;
            // The table's dark colour goes to DarkThemeColor and its light colour goes to
            // WhiteThemeColor.
            rule.DarkThemeColor = row.darkColor;
            rule.WhiteThemeColor = row.lightColor;
            rule.Bold = row.bold;
            store.HighlightRules.push_back(std::move(rule));
        }
    }
}

}  // namespace velmora::rules
