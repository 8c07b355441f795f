// The OK of the filter, TCP redirector and modifier rule editors over a real
// store, a recording main window and a link to a test engine: what is stored,
// what the engine receives and what the main window is told, in which order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "link/engine_command.h"
#include "link/ipc_client.h"
#include "platform/profile.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "shell/core/usage_counters.h"
#include "support/engine_host.h"
#include "tools/core/filter_rule_editor.h"
#include "tools/core/modifier_rule_editor.h"
#include "tools/core/tcp_redirect_rule_editor.h"
#include "widgets/core/modal_seam.h"

using namespace velmora::ui;
using velmora::rules::ModifierRule;
using velmora::rules::RulesStore;
using velmora::rules::TcpRedirectRule;
using velmora::rules::UrlRule;

namespace {

using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;

UrlRule FilterRule(std::string name, std::string url, std::string ip = {}) {
    UrlRule rule;
    rule.Name = std::move(name);
    rule.UrlMatch = 1;
    rule.Url = std::move(url);
    rule.IpAddr = std::move(ip);
    return rule;
}

// Fixture that starts a test engine and its client, opens the user profile and seeds the store
// with one rule, Id 7 and disabled, with next Id 8, so saves can be checked against what the
// store, engine and main window receive.
class RuleEditorSaveTest : public testsupport::EngineClientTest {
protected:
    // ASSERT_NO_FATAL_FAILURE stops the setup when the engine or client fails to start, so no test
    // runs against a half-built link.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEngineAndClient());
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        // The seeded rule has Id 7 and Enabled 0, so an edit can show that both are kept; a new
        // rule should take Id 8 from NextHttpFilterId.
        UrlRule old = FilterRule("old", "old.example");
        old.Id = 7;
        old.Enabled = 0;
        store_.HttpFilterRules = {old};
        store_.NextHttpFilterId = 8;
        // A snapshot of the seeded store, copied back into store_ before each table case so one
        // case's save does not carry into the next.
        initial_ = store_;
    }

    // Builds the outlets CarryRuleEditorSave writes through: the engine client, the scripted
    // message boxes, a null slot, a sender that records every message, and a callback that marks
    // the FilterOut feature in the usage counters.
    RuleEditorOutlets Outlets() {
        return {client_, boxes_, nullptr,
                [this](uint32_t number, uintptr_t wParam, intptr_t lParam) {
                    sent_.emplace_back(number, wParam, lParam);
                    // The engine packets are read inside the done message's send.
                    // packetsBeforeDone_ is therefore true only if the settings XML and then the
                    // user-name command had both arrived by the time the main window heard, each
                    // within 2000 ms.
                    if (number == WM_RULE_EDITOR_DONE) {
                        // The engine has the store and the user name before the main window hears.
                        xmlAtDone_ = TakeSettingsXml(2000);
                        packetsBeforeDone_ = xmlAtDone_.has_value() && TakeUserNameCommand(2000);
                    }
                    // The changed message carries the rule by pointer in lParam, so it is copied
                    // inside the callback; the test keeps it after the send returns.
                    if (number == WM_RULES_CHANGED && lParam != 0)
                        changedRule_ = *reinterpret_cast<const UrlRule*>(lParam);
                    return intptr_t{0};
                },
                [this] { usage_.MarkFeatureUsed(UsageFeature::FilterOut); }};
    }

    // Reads one packet from the settings channel. Returns nullopt on a timeout, on a payload that
    // does not parse, or on a flag other than 1; otherwise returns the store's XML.
    std::optional<std::string> TakeSettingsXml(int timeoutMs) {
        const std::optional<testsupport::HostPacket> packet = engine_.ReadPacket(kSettingsChannelName, timeoutMs);
        if (!packet) return std::nullopt;
        std::string_view xml;
        uint32_t flag = 0;
        if (!velmora::rules::ParseSettingsPacket(packet->payload, xml, flag) || flag != 1) return std::nullopt;
        return std::string(xml);
    }
    // True only when a command packet arrives in time and its first int32 is the user-name
    // command.
    bool TakeUserNameCommand(int timeoutMs) {
        const std::optional<testsupport::HostPacket> packet = engine_.ReadPacket(kEngineCommandChannelName, timeoutMs);
        if (!packet) return false;
        MessageBuffer message = packet->Message();
        return message.ReadInt32() == velmora::link::kEngineCommandUserName;
    }
    // Nothing reached the engine or the main window.
    void ExpectNothingSent() {
        // A message box is not recorded here; only sends through the outlet are.
        EXPECT_TRUE(sent_.empty());
        // Waits 300 ms on the settings channel and 50 ms on commands, so a packet that arrives
        // late still fails the check.
        EXPECT_FALSE(engine_.ReadPacket(kSettingsChannelName, 300));
        EXPECT_FALSE(engine_.ReadPacket(kEngineCommandChannelName, 50));
    }
    // The filter-out usage note is the TmFout entry in the profile's unnamed section, read as 0
    // when absent.
    int64_t FilterOutNote() const { return profile_.GetInt("", "TmFout", 0); }

    RulesStore store_;
    RulesStore initial_;
    std::vector<Message> sent_;
    bool packetsBeforeDone_ = false;
    std::optional<std::string> xmlAtDone_;  // the store the engine had when the main window heard
    std::optional<UrlRule> changedRule_;
    // Members are built in declaration order, so boxes_ exists before override_ refers to it, and
    // profile_ and onceFlags_ exist before usage_ takes them.
    ScriptedModalPresenter boxes_;
    ScopedModalOverride override_{boxes_};
    Profile profile_;
    UsageOnceFlags onceFlags_;
    UsageCounters usage_{profile_, [] { return false; }, onceFlags_};
};

TEST_F(RuleEditorSaveTest, FilterOkRefusesOrStoresPublishesAndTellsTheMainWindow) {
    UrlRule untrimmed = FilterRule(" spaced ", " a.example ", "");
    untrimmed.App = " chrome.exe ";
    untrimmed.Method = "get ";
    const struct {
        const char* name;
        int editIndex;  // -1: a new rule
        UrlRule shown;
        std::string message;  // empty: saved
        int savedIndex;
    } cases[] = {
        {"empty name", -1, FilterRule("", "x"), std::string(kRuleNameRequired), -1},
        {"host name as address", -1, FilterRule("n", "x", "localhost"), std::string(kFilterIpAddressInvalid), -1},
        {"blank as address", 0, FilterRule("n", "x", " "), std::string(kFilterIpAddressInvalid), -1},
        {"empty address, new rule", -1, FilterRule("new", "a.example"), "", 1},
        {"address, new rule", -1, FilterRule("new", "a.example", "fe80::1%3"), "", 1},
        {"texts kept as typed", -1, untrimmed, "", 1},
        {"edited rule", 0, FilterRule("renamed", "b.example", "10.0.0.1"), "", 0},
    };
    // Each case restores the store and clears the recordings, so a refused case can compare
    // against an untouched store.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_ = initial_;
        sent_.clear();
        changedRule_.reset();
        packetsBeforeDone_ = false;
        const RulesStore before = store_;
        RuleEditIndex<UrlRule> index;
        // An editIndex of 0 tracks the seeded rule, so the OK writes back to it; -1 leaves the
        // index empty and the rule is added as new.
        if (c.editIndex >= 0) index.Track(c.editIndex, store_.HttpFilterRules[c.editIndex]);
        const size_t boxesBefore = boxes_.Requests().size();

        const RuleEditorSave save = SaveFilterRule(store_, index, c.shown);
        CarryRuleEditorSave(save, store_, Outlets());

        // A refused save shows exactly one information box without Cancel, holding the refusal
        // text, and leaves the store and the tracked index unchanged with nothing sent.
        if (!c.message.empty()) {
            EXPECT_EQ(save.message, c.message);
            ASSERT_EQ(boxes_.Requests().size(), boxesBefore + 1);
            EXPECT_EQ(boxes_.Requests().back().text, c.message);
            EXPECT_EQ(boxes_.Requests().back().iconKind, MB_ICONINFORMATION);
            EXPECT_FALSE(boxes_.Requests().back().withCancel);
            EXPECT_EQ(store_, before);
            EXPECT_EQ(index.Index(), c.editIndex);
            ExpectNothingSent();
            continue;
        }
        EXPECT_EQ(boxes_.Requests().size(), boxesBefore);
        ASSERT_EQ(save.index, c.savedIndex);
        // Every text field is stored as shown: the untrimmed case keeps its leading and trailing
        // blanks and the lower-case method.
        const UrlRule& saved = store_.HttpFilterRules.at(c.savedIndex);
        EXPECT_EQ(saved.Name, c.shown.Name);
        EXPECT_EQ(saved.UrlMatch, c.shown.UrlMatch);
        EXPECT_EQ(saved.Url, c.shown.Url);
        EXPECT_EQ(saved.App, c.shown.App);
        EXPECT_EQ(saved.Method, c.shown.Method);
        EXPECT_EQ(saved.IpAddr, c.shown.IpAddr);
        // A new rule takes Id 8 from NextHttpFilterId, which becomes 9, and is enabled. The seeded
        // rule at index 0 stays as it was.
        if (c.editIndex < 0) {
            EXPECT_EQ(saved.Id, 8);
            EXPECT_EQ(saved.Enabled, 1);
            EXPECT_EQ(store_.NextHttpFilterId, 9);
            EXPECT_EQ(store_.HttpFilterRules[0], before.HttpFilterRules[0]);
        } else {
            EXPECT_EQ(saved.Id, 7);       // kept
            EXPECT_EQ(saved.Enabled, 0);  // kept
            EXPECT_EQ(store_.NextHttpFilterId, 8);
            EXPECT_EQ(store_.HttpFilterRules.size(), 1u);
        }
        // After the save the index tracks the stored rule, so a second OK from the same editor
        // overwrites it instead of adding another.
        EXPECT_EQ(index.TargetIn(store_.HttpFilterRules), c.savedIndex);
        // The store, then command 2, then done 175 with the index, then changed 1 with the rule.
        EXPECT_TRUE(packetsBeforeDone_);
        EXPECT_EQ(xmlAtDone_, store_.ToXmlString());
        // Exactly two messages: done with wParam 175 and the saved index in lParam, then
        // rules-changed with wParam 1 and the saved rule.
        ASSERT_EQ(sent_.size(), 2u);
        EXPECT_EQ(sent_[0], (Message{WM_RULE_EDITOR_DONE, 175, c.savedIndex}));
        EXPECT_EQ(std::get<0>(sent_[1]), WM_RULES_CHANGED);
        EXPECT_EQ(std::get<1>(sent_[1]), 1u);
        EXPECT_EQ(changedRule_, saved);
    }
}

TEST_F(RuleEditorSaveTest, FilterPublishSendsTheWholeStoreAndASecondOkOverwrites) {
    RuleEditIndex<UrlRule> index;
    CarryRuleEditorSave(SaveFilterRule(store_, index, FilterRule("first", "a.example")), store_, Outlets());
    // The first new filter rule sets the filter-out note to 1.
    EXPECT_EQ(FilterOutNote(), 1);
    sent_.clear();
    // The second OK of the same editor overwrites the rule it saved.
    CarryRuleEditorSave(SaveFilterRule(store_, index, FilterRule("second", "b.example")), store_, Outlets());
    const std::string afterSecond = store_.ToXmlString();
    ASSERT_EQ(store_.HttpFilterRules.size(), 2u);
    EXPECT_EQ(store_.HttpFilterRules[1].Name, "second");
    EXPECT_EQ(store_.HttpFilterRules[1].Id, 8);
    EXPECT_EQ(store_.NextHttpFilterId, 9);
    EXPECT_EQ(sent_.front(), (Message{WM_RULE_EDITOR_DONE, 175, 1}));

    // Once per run: another new rule leaves a cleared note alone.
    ASSERT_TRUE(profile_.WriteInt("", "TmFout", 0));
    index.Forget();
    CarryRuleEditorSave(SaveFilterRule(store_, index, FilterRule("third", "c.example")), store_, Outlets());
    EXPECT_EQ(store_.HttpFilterRules.size(), 3u);
    EXPECT_EQ(FilterOutNote(), 0);

    // Each publish is the whole store as that OK left it.
    EXPECT_EQ(xmlAtDone_, store_.ToXmlString());
    // The later publish differs from the store after the second OK, so each publish carries the
    // whole store as that OK left it.
    EXPECT_NE(xmlAtDone_, afterSecond);

    // A store too large for the engine: the error box; the rule stays saved and the OK goes on.
    sent_.clear();
    index.Forget();
    // A URL of kMaxSettingsXmlBytes makes the store's XML larger than the engine takes.
    const std::string huge(velmora::rules::kMaxSettingsXmlBytes, 'u');
    CarryRuleEditorSave(SaveFilterRule(store_, index, FilterRule("huge", huge)), store_, Outlets());
    EXPECT_EQ(store_.HttpFilterRules.back().Url, huge);
    ASSERT_FALSE(boxes_.Requests().empty());
    EXPECT_EQ(boxes_.Requests().back().iconKind, MB_ICONERROR);
    // No valid settings packet was there when done was sent, yet the rule is stored, an error box
    // is shown and both messages still go out.
    EXPECT_FALSE(xmlAtDone_);
    EXPECT_EQ(sent_.size(), 2u);
}

// When the tracked rule no longer sits at its index, the save appends instead of overwriting
// whatever now occupies that place.
TEST_F(RuleEditorSaveTest, AnEditedRuleThatLeftItsPlaceIsSavedAsANewRule) {
    const UrlRule a = FilterRule("a", "a"), b = FilterRule("b", "b"), c = FilterRule("c", "c");
    const struct {
        const char* name;
        std::vector<UrlRule> listAfterLoad;
    } cases[] = {
        {"deleted", {a, c}},
        {"list replaced", {FilterRule("q", "q"), FilterRule("r", "r")}},
        {"index past the end", {a}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        store_.HttpFilterRules = {a, b, c};
        RuleEditIndex<UrlRule> index;
        index.Track(1, store_.HttpFilterRules[1]);  // the editor shows b
        store_.HttpFilterRules = k.listAfterLoad;
        const RuleEditorSave save = SaveFilterRule(store_, index, FilterRule("b edited", "b"));
        ASSERT_FALSE(save.Refused());
        EXPECT_TRUE(save.newRule);
        ASSERT_EQ(store_.HttpFilterRules.size(), k.listAfterLoad.size() + 1);
        EXPECT_EQ(store_.HttpFilterRules.back().Name, "b edited");
        // The earlier entries keep their order and content; only the appended rule is new.
        EXPECT_TRUE(std::equal(k.listAfterLoad.begin(), k.listAfterLoad.end(), store_.HttpFilterRules.begin()));
    }
}

// TCP redirect saves trim blanks, including tabs and line feeds, from the name and both addresses.
// Each address is checked on its own, so IPv4 and IPv6 may be mixed.
TEST_F(RuleEditorSaveTest, TcpOkTrimsChecksBothAddressesAndSendsNoChangeMessage) {
    const auto rule = [](std::string name, std::string from, std::string to) {
        TcpRedirectRule r;
        r.Name = std::move(name);
        r.FromAddr = std::move(from);
        r.ToAddr = std::move(to);
        return r;
    };
    const std::string bad(kRedirectAddressesInvalid);
    const struct {
        const char* name;
        TcpRedirectRule shown;
        std::string message;
        TcpRedirectRule stored;
    } cases[] = {
        {"blanks trimmed", rule("  web\t", " 10.0.0.1 ", "\t10.0.0.2\n"), "", rule("web", "10.0.0.1", "10.0.0.2")},
        {"IPv4 to IPv6", rule("six", "10.0.0.1", "::1"), "", rule("six", "10.0.0.1", "::1")},
        {"IPv6 to IPv4", rule("four", "[::1]:80", "127.0.0.1:8080"), "", rule("four", "[::1]:80", "127.0.0.1:8080")},
        {"name of blanks", rule("   ", "10.0.0.1", "10.0.0.2"), std::string(kRuleNameRequired), {}},
        {"from empty", rule("n", "", "10.0.0.2"), bad, {}},
        {"to empty", rule("n", "10.0.0.1", "  "), bad, {}},
        {"from a host name", rule("n", "localhost", "10.0.0.2"), bad, {}},
        {"to shortened", rule("n", "10.0.0.1", "127.1"), bad, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent_.clear();
        packetsBeforeDone_ = false;
        store_.TcpRedirectRules.clear();
        RuleEditIndex<TcpRedirectRule> index;
        const RuleEditorSave save = SaveTcpRedirectRule(store_, index, c.shown);
        CarryRuleEditorSave(save, store_, Outlets());
        EXPECT_EQ(save.message, c.message);
        if (!c.message.empty()) {
            EXPECT_EQ(boxes_.Requests().back().text, c.message);
            EXPECT_TRUE(store_.TcpRedirectRules.empty());
            ExpectNothingSent();
            continue;
        }
        ASSERT_EQ(store_.TcpRedirectRules.size(), 1u);
        EXPECT_EQ(store_.TcpRedirectRules[0], c.stored);
        EXPECT_TRUE(packetsBeforeDone_);
        // A TCP save sends only done, with wParam 169 and the rule's index, and no rules-changed
        // message.
        EXPECT_EQ(sent_, (std::vector<Message>{{WM_RULE_EDITOR_DONE, 169, 0}}));
    }
    // No TCP save set the filter-out note.
    EXPECT_EQ(FilterOutNote(), 0);
}

TEST_F(RuleEditorSaveTest, ModifierOkReadsTheGridsAndTakesTheNextId) {
    store_.NextHttpModifierId = 4;
    ModifierRuleForm form;
    // FillHeaderEditGrid with no edits yields the editor's blank rows; row 49 of the response grid
    // is written below, so there are at least fifty.
    form.requestRows = FillHeaderEditGrid({});
    form.responseRows = FillHeaderEditGrid({});
    RuleEditIndex<ModifierRule> index;

    form.url = "a.example";
    // The name is checked before the URL. Neither refusal adds a rule.
    EXPECT_EQ(SaveModifierRule(store_, index, form).message, kRuleNameRequired);
    form.name = "mod";
    form.url.clear();
    EXPECT_EQ(SaveModifierRule(store_, index, form).message, kModifierUrlRequired);
    EXPECT_TRUE(store_.HttpModifierRules.empty());

    form.url = " a.example";
    form.urlMatch = 4;
    // Grid rows are action, name and value. They are stored trimmed as name, value, action, and
    // blank rows are left out.
    form.requestRows[3] = {"APPEND", " X-Added: ", " 1 "};
    form.responseRows[49] = {"REMOVE", "Server", ""};
    const RuleEditorSave save = SaveModifierRule(store_, index, form);
    CarryRuleEditorSave(save, store_, Outlets());
    ASSERT_EQ(store_.HttpModifierRules.size(), 1u);
    const ModifierRule& rule = store_.HttpModifierRules[0];
    EXPECT_EQ(rule.Id, 4);
    EXPECT_EQ(store_.NextHttpModifierId, 5);
    // The URL keeps its leading blank, unlike the header cells.
    EXPECT_EQ(rule.Url, " a.example");
    EXPECT_EQ(rule.UrlMatch, 4);
    EXPECT_EQ(rule.RequestHeaders, (std::vector<velmora::rules::HeaderEdit>{{"X-Added", "1", "APPEND"}}));
    EXPECT_EQ(rule.ResponseHeaders, (std::vector<velmora::rules::HeaderEdit>{{"Server", "", "REMOVE"}}));
    EXPECT_TRUE(packetsBeforeDone_);
    // A modifier save sends done with wParam 171 and the index, and no rules-changed message.
    EXPECT_EQ(sent_, (std::vector<Message>{{WM_RULE_EDITOR_DONE, 171, 0}}));

    // The tab a rule opens on.
    EXPECT_EQ(ModifierRuleFirstTab(rule), 0);
    ModifierRule responseOnly;
    responseOnly.ResponseHeaders = rule.ResponseHeaders;
    EXPECT_EQ(ModifierRuleFirstTab(responseOnly), 1);
    EXPECT_EQ(ModifierRuleFirstTab(ModifierRule{}), 0);
}

TEST(RuleEditorTexts, FieldBytesKeepLoadedBytesWhileTheFieldShowsThem) {
    // When the field still shows the loaded bytes one character per byte (é encoded as C3 A9 for
    // byte E9), the loaded bytes are kept; once the text differs, the typed text is taken.
    EXPECT_EQ(FieldBytes("caf\xc3\xa9", "caf\xe9"), "caf\xe9");  // shown one character per byte
    EXPECT_EQ(FieldBytes("caf", "caf\xe9"), "caf");                // edited: as typed
    EXPECT_EQ(FieldBytes("caf\xc3\xa9", "caf\xc3\xa9"), "caf\xc3\xa9");
    // The help link puts the page name in both the path and utm_term.
    EXPECT_EQ(RuleEditorHelpPage("httpfilter"),
              "/manual/httpfilter.html?utm_source=app&utm_medium=ruledlg&utm_term=httpfilter&utm_campaign=desktop");
}

}  // namespace
