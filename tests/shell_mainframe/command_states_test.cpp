// The enable rules of the main window's commands over the window's state:
// each state of the table enables exactly the rules it lists.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"
#include "shell/core/command_states.h"

using namespace velmora::ui;

namespace {

// The rules the table test checks in every case; a rule left out of this array is never compared,
// whatever a case's enabled set says about it.
constexpr CommandRule kAllRules[] = {
    CommandRule::Always,          CommandRule::SessionRow,       CommandRule::StoredSession,
    CommandRule::AnyRecords,      CommandRule::Certificate,      CommandRule::CopyRequestBody,
    CommandRule::CopyResponseBody, CommandRule::SaveRequestBody, CommandRule::SaveResponseBody,
    CommandRule::RemoveSelected,  CommandRule::CopyCellText,
};

// A stored session with one selected row whose sides are as given.
CommandState StoredSession(BodySideFacts request, BodySideFacts response) {
    // Starts from a default CommandState, which the "no certificate" case shows enables only
    // Always and Certificate; the fields set below turn it into a selected, stored session.
    CommandState state;
    state.row = SelectedRowKind::Session;
    state.stored = true;
    state.request = request;
    state.response = response;
    state.anyRecords = true;
    // With the certificate installed Certificate stays off, so no session case lists it.
    state.certificateInstalled = true;
    state.selectedRows = 1;
    return state;
}

// One row of the table: a name for the failure message, a state, and the exact set of rules that
// must be on; every other rule in kAllRules must be off.
struct StateCase {
    std::string name;
    CommandState state;
    std::set<CommandRule> enabled;
};

TEST(CommandStates, EachStateEnablesExactlyItsRules) {
    using R = CommandRule;
    const BodySideFacts imageOnly{.imageHead = true, .text = false, .contentBytes = 0};
    const BodySideFacts textOnly{.imageHead = false, .text = true, .contentBytes = 0};
    // Neither flag but one byte: the cases expect such a side to enable Save and not Copy, while
    // the image-only and text-only sides, with zero bytes, enable Copy and not Save.
    const BodySideFacts neitherWithBytes{.imageHead = false, .text = false, .contentBytes = 1};
    const BodySideFacts empty{};

    CommandState nothing;
    nothing.certificateInstalled = true;
    CommandState withoutCertificate;  // no records, no row, nothing clicked
    // Copied from nothing, so the certificate stays installed and only the record flag differs.
    CommandState onlyQueued = nothing;
    onlyQueued.anyRecords = true;
    CommandState connection = nothing;
    connection.row = SelectedRowKind::Connection;
    connection.stored = true;  // a connection row is no session, stored or not
    // Full sides and two selected rows still enable no body or cell rule and no AnyRecords: a
    // connection row adds only RemoveSelected.
    connection.request = connection.response = {true, true, 5};
    connection.selectedRows = 2;
    CommandState notStored = StoredSession({true, true, 5}, {true, true, 5});
    // A session row that is not stored keeps SessionRow but loses StoredSession and every body
    // rule, though both sides hold image, text and bytes.
    notStored.stored = false;
    CommandState twoSelectedWithCell = StoredSession(empty, empty);
    twoSelectedWithCell.selectedRows = 2;
    // Empty sides enable no body rule, so CopyCellText is the only rule added to the session
    // rules.
    twoSelectedWithCell.clickedCellText = true;

    // The rules each stored session case enables whatever its sides hold.
    const std::set<R> session = {R::Always, R::AnyRecords, R::RemoveSelected, R::SessionRow, R::StoredSession};
    // Takes the base set by value, so each case gets its own copy and session stays unchanged.
    const auto with = [](std::set<R> rules, std::initializer_list<R> more) {
        rules.insert(more);
        return rules;
    };
    const std::vector<StateCase> cases = {
        {"nothing", nothing, {R::Always}},
        {"no certificate", withoutCertificate, {R::Always, R::Certificate}},
        {"records only queued", onlyQueued, {R::Always, R::AnyRecords}},
        {"connection row", connection, {R::Always, R::RemoveSelected}},
        {"row not stored", notStored, {R::Always, R::AnyRecords, R::RemoveSelected, R::SessionRow}},
        {"image request, text response", StoredSession(imageOnly, textOnly),
         with(session, {R::CopyRequestBody, R::CopyResponseBody})},
        {"sides neither image nor text, with bytes", StoredSession(neitherWithBytes, neitherWithBytes),
         with(session, {R::SaveRequestBody, R::SaveResponseBody})},
        {"bytes on the request only", StoredSession(neitherWithBytes, empty), with(session, {R::SaveRequestBody})},
        {"text on the response only", StoredSession(empty, textOnly), with(session, {R::CopyResponseBody})},
        {"two selected, cell text, empty sides", twoSelectedWithCell, with(session, {R::CopyCellText})},
    };
    // Compares both ways for each rule: a rule that is on but not listed fails just like one that
    // is listed but off; the message names the case and the rule's number.
    for (const StateCase& c : cases)
        for (CommandRule rule : kAllRules)
            EXPECT_EQ(IsCommandEnabled(rule, c.state), c.enabled.contains(rule))
                << c.name << ", rule " << static_cast<int>(rule);
}

TEST(CommandStates, EveryCommandHasOneRuleAndTheGroupsHaveTheirs) {
    // Counts how many table entries name each command id.
    std::map<int, int> rulesOf;
    for (const CommandRuleIds& entry : CommandRuleTable())
        for (int id : entry.ids) {
            ++rulesOf[id];
            EXPECT_EQ(CommandRuleOf(id), entry.rule) << id;
        }
    // A count above one means an id sits in two entries.
    for (const auto& [id, count] : rulesOf) EXPECT_EQ(count, 1) << id;
    // Every id in EnableStateOnlyIds must also have a rule in the table.
    for (int id : EnableStateOnlyIds()) EXPECT_TRUE(rulesOf.contains(id)) << id;
    // Commands outside the table are enabled while the window handles them.
    for (int id : {cmd::ToggleCapture, cmd::ShowStructure, cmd::ExportXml, cmd::About})
        EXPECT_FALSE(CommandRuleOf(id).has_value()) << id;
    // The two install commands take different rules: the Bar one is always enabled, the other only
    // as Certificate allows.
    EXPECT_EQ(CommandRuleOf(cmd::InstallRootCertificate), CommandRule::Certificate);
    EXPECT_EQ(CommandRuleOf(cmd::InstallRootCertificateBar), CommandRule::Always);
}

}  // namespace
