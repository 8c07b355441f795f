/*
 * Pins down the rule sets that SeedDefaultRules puts into a RulesStore. The filter list gets one
 * rule per kFilters row and the highlight list one per kHighlights row, in the same order and with
 * the listed fields. Filter Ids are taken from NextHttpFilterId, which is advanced past them.
 * Seeding fills only lists that are empty, so a second call on a seeded store changes nothing.
 */
#include <gtest/gtest.h>

#include "platform/ascii_case.h"
#include "rules/default_rules.h"
#include "rules/rules_store.h"

using namespace velmora::platform;
using namespace velmora::rules;

namespace {

// Only Name and App vary between expected filter rules; every other field is checked against one
// fixed value in the test.
struct ExpectedFilter {
    const char* name;
    const char* app;
};

// Order matters: row i is compared with HttpFilterRules[i] and must carry Id NextHttpFilterId plus
// i. The 36 rows match the counter step checked after the loop.
const ExpectedFilter kFilters[] = {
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

// Each field maps to a HighlightRule field: column to Column, op to Expression, dark and light to
// the two theme colours, bold to Bold. val2 is set only on the op 7 rows, which carry two values
// such as "100" and "122".
struct ExpectedHighlight {
    const char* name;
    int column;
    int op;
    const char* val1;
    const char* val2;
    uint32_t dark;
    uint32_t light;
    int bold;
};

// The 19 rows are the count the other tests expect after seeding. The last row must stay the
// "velmora" one, because OwnRequestsRuleTakesBothProcessSpellings reads HighlightRules.back().
const ExpectedHighlight kHighlights[] = {
    {"HTTP/2 Requests", 15, 1, "HTTP/2", "", 0xD0A969, 0x915F23, 0},
    {"100x Informational", 13, 7, "100", "122", 0x58B2CF, 0x105B7C, 1},
    {"200x Success", 13, 7, "200", "226", 0x93C28F, 0x44773A, 1},
    {"300x Redirects", 13, 7, "300", "308", 0xC2C27B, 0x76762E, 1},
    {"400x Client Errors", 13, 7, "400", "499", 0x6A70D9, 0x32389F, 1},
    {"500x Server Errors", 13, 7, "500", "599", 0x6A70D9, 0x32389F, 1},
    {"SSL Connections", 9, 1, "https://", "", 0xD0A969, 0x915F23, 0},
    {"POST Requests", 8, 1, "POST", "", 0x589ED8, 0x24538E, 1},
    {"PUT Requests", 8, 1, "PUT", "", 0x589ED8, 0x24538E, 1},
    {"DELETE Requests", 8, 1, "DELETE", "", 0x4C7ED9, 0x19479E, 1},
    {"System", 6, 0, "system", "", 0xC2A65F, 0x80692B, 0},
    {"Local Service", 6, 0, "local service", "", 0xC2A65F, 0x80692B, 0},
    {"Network Service", 6, 0, "network service", "", 0xC2A65F, 0x80692B, 0},
    {"Svchost.exe", 7, 1, "svchost.exe", "", 0xC2A65F, 0x80692B, 0},
    {"Size", 5, 6, "50", "", 0x6A70D9, 0x32389F, 1},
    {"Duration", 4, 6, "5", "", 0x6A70D9, 0x32389F, 1},
    {"Speed", 14, 5, "5", "", 0x6A70D9, 0x32389F, 1},
    {"Connection failed", 9, 1, "Connection failed", "", 0x6A70D9, 0x32389F, 0},
    {"Velmora Requests", 7, 1, "velmora", "", 0xD0A969, 0x915F23, 0},
};

}  // namespace

TEST(DefaultRules, SeedsBothTablesRowByRow) {
    RulesStore store;
    store.NextHttpFilterId = 11;  // Ids come from the counter, not from 1
    SeedDefaultRules(store);

    ASSERT_EQ(store.HttpFilterRules.size(), std::size(kFilters));
    for (size_t i = 0; i < std::size(kFilters); ++i) {
        SCOPED_TRACE(i);
        const UrlRule& rule = store.HttpFilterRules[i];
        EXPECT_EQ(rule.Name, kFilters[i].name);
        EXPECT_EQ(rule.App, kFilters[i].app);
        // With the counter at 11, row 0 gets Id 11 and row 35 gets Id 46, one Id per row in table
        // order.
        EXPECT_EQ(rule.Id, static_cast<int32_t>(11 + i));
        EXPECT_EQ(rule.Enabled, 1);
        EXPECT_EQ(rule.UrlMatch, 0);
        EXPECT_EQ(rule.Url, "");
        EXPECT_EQ(rule.Method, "");
        EXPECT_EQ(rule.IpAddr, "");
    }
    // 36 rows numbered from 11 leave the counter at 47, one past the last Id given.
    EXPECT_EQ(store.NextHttpFilterId, 11 + 36);

    ASSERT_EQ(store.HighlightRules.size(), std::size(kHighlights));
    for (size_t i = 0; i < std::size(kHighlights); ++i) {
        SCOPED_TRACE(i);
        const HighlightRule& rule = store.HighlightRules[i];
        const ExpectedHighlight& want = kHighlights[i];
        EXPECT_EQ(rule.Name, want.name);
        EXPECT_EQ(rule.Column, want.column);
        EXPECT_EQ(rule.Expression, want.op);
        EXPECT_EQ(rule.Val1, want.val1);
        EXPECT_EQ(rule.Val2, want.val2);
        EXPECT_EQ(rule.DarkThemeColor, want.dark);
        EXPECT_EQ(rule.WhiteThemeColor, want.light);
        EXPECT_EQ(rule.Bold, want.bold);
        EXPECT_EQ(rule.Enabled, 1);
        EXPECT_EQ(rule.UseRegex, 0);
        EXPECT_EQ(rule.EntireRow, 0);
    }
    // The label must have 17 characters, the same length as the "Connection failed" value in the
    // highlight table.
    EXPECT_EQ(kFailedConnectionLabel.size(), 17u);
}

TEST(DefaultRules, OwnRequestsRuleTakesBothProcessSpellings) {
    RulesStore store;
    SeedDefaultRules(store);
    // The prefix is the Val1 of the last seeded rule, "velmora".
    const std::string& prefix = store.HighlightRules.back().Val1;
    // StartsWithNoCase takes the text first and the prefix second. Both "velmora" and
    // "VelmoraUI.exe" match regardless of case, while "svchost.exe" does not.
    EXPECT_TRUE(velmora::platform::StartsWithNoCase("velmora", prefix));
    EXPECT_TRUE(velmora::platform::StartsWithNoCase("VelmoraUI.exe", prefix));
    EXPECT_FALSE(velmora::platform::StartsWithNoCase("svchost.exe", prefix));
}

TEST(DefaultRules, ListsThatAreNotEmptyStayAndSecondCallChangesNothing) {
    RulesStore store;
    UrlRule own;
    own.Id = 4;
    own.Name = "mine";
    store.HttpFilterRules.push_back(own);
    // The store already holds a filter rule, so seeding must leave that list and its counter of 5
    // untouched while still filling the empty highlight list with its 19 rules.
    store.NextHttpFilterId = 5;
    SeedDefaultRules(store);
    ASSERT_EQ(store.HttpFilterRules.size(), 1u);
    EXPECT_EQ(store.HttpFilterRules[0].Name, "mine");
    EXPECT_EQ(store.NextHttpFilterId, 5);
    EXPECT_EQ(store.HighlightRules.size(), 19u);

    RulesStore twice;
    SeedDefaultRules(twice);
    // once is a full copy taken after the first seeding; the second call must leave a store equal
    // to it under RulesStore's operator==.
    const RulesStore once = twice;
    SeedDefaultRules(twice);
    EXPECT_TRUE(twice == once);
    // 37 is the starting counter 1 plus the 36 seeded filter rules, and it is unchanged by the
    // second call.
    EXPECT_EQ(twice.NextHttpFilterId, 37);
}
