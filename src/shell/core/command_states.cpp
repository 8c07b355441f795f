/*
 * Decides which of the main window's commands are enabled. Commands are sorted into rule arrays,
 * and kRules pairs each array with its CommandRule. CommandRuleTable exposes kRules as it stands.
 * CommandRuleOf turns it, once, into an id-sorted table for a quick lookup of one command's rule.
 * IsCommandEnabled then tests that rule against a CommandState that the window fills in.
 */
#include "shell/core/command_states.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"

namespace velmora::ui {

namespace {

// Commands enabled whatever the window's state; the numeric ids are kept as they stand next to the
// named constants.
constexpr int kAlways[] = {cmd::InstallRootCertificateBar, cmd::JavaHelp, 33322, 33323, 33324, 33325, 33379,
                           32852, 32853, 33476, 32854, 33424, cmd::OpenSharedLogs, 32836, 32894, 50005,
                           cmd::ExportRules, cmd::ImportRules, cmd::ResetRules};
// Commands that only need the first selected row to be a session; the session need not still be in
// the store.
constexpr int kSessionRow[] = {cmd::ExportMenu, 57634, 33357, cmd::ToggleBookmark, cmd::NextBookmark,
                               cmd::ClearBookmarks, 33429, 32789, cmd::SendToComposer, 32937, 32938, 32939};
// The row-copy commands need more than a session row: the session must also still be found in the
// store.
constexpr int kStoredSession[] = {cmd::CopyRows, cmd::CopyUrls, cmd::CopyContentTypes,
                                  cmd::CopyDomains, cmd::CopyIpAddresses, cmd::CopyHeads};
constexpr int kAnyRecords[] = {cmd::Find, cmd::FindNext, cmd::SelectAll, cmd::ClearSessions, cmd::ShareLogs};
constexpr int kCertificate[] = {cmd::InstallRootCertificate};
constexpr int kCopyRequestBody[] = {cmd::CopyRequestBody};
constexpr int kCopyResponseBody[] = {cmd::CopyResponseBody};
constexpr int kSaveRequestBody[] = {cmd::SaveRequestBody};
constexpr int kSaveResponseBody[] = {cmd::SaveResponseBody};
constexpr int kRemoveSelected[] = {cmd::RemoveSelected};
constexpr int kCopyCellText[] = {cmd::CopyCell};
constexpr int kCompareSelection[] = {cmd::CompareHeads, cmd::CompareTransactions};

// This table is the one source for both CommandRuleTable and CommandRuleOf, so adding an id to a
// rule array is enough to give it that rule everywhere. If an id were listed under two rules,
// CommandRuleOf would return the rule that comes first here.
constexpr CommandRuleIds kRules[] = {
    {CommandRule::Always, kAlways},
    {CommandRule::SessionRow, kSessionRow},
    {CommandRule::StoredSession, kStoredSession},
    {CommandRule::AnyRecords, kAnyRecords},
    {CommandRule::Certificate, kCertificate},
    {CommandRule::CopyRequestBody, kCopyRequestBody},
    {CommandRule::CopyResponseBody, kCopyResponseBody},
    {CommandRule::SaveRequestBody, kSaveRequestBody},
    {CommandRule::SaveResponseBody, kSaveResponseBody},
    {CommandRule::RemoveSelected, kRemoveSelected},
    {CommandRule::CopyCellText, kCopyCellText},
    {CommandRule::CompareSelection, kCompareSelection},
};

// The ribbon's groups and pop-ups. The ribbon tab item 9604 is not among
// them: the rules file commands give its state.
constexpr int kEnableStateOnly[] = {cmd::ExportMenu, 57634, 33379, 32852, 32853, 33476, 33357, 32854, 33429,
                                    32789,           33424, 32836, 32894, 50005, 32937, 32938, 32939};

bool IsSessionRow(const CommandState& state) { return state.row == SelectedRowKind::Session; }
// A connection row with `stored` set still fails, because the row kind is tested first.
bool IsStoredSession(const CommandState& state) { return IsSessionRow(state) && state.stored; }

}  // namespace

// Works as a plain switch. The body rules add a per-side fact to the stored-session test. For
// example, take a stored session whose response reads as text but holds 0 content bytes:
// CopyResponseBody is enabled, while SaveResponseBody is not.
bool IsCommandEnabled(CommandRule rule, const CommandState& state) {
    switch (rule) {
        case CommandRule::Always: return true;
        case CommandRule::SessionRow: return IsSessionRow(state);
        case CommandRule::StoredSession: return IsStoredSession(state);
        case CommandRule::AnyRecords: return state.anyRecords;
        case CommandRule::Certificate: return !state.certificateInstalled;
        case CommandRule::CopyRequestBody:
            return IsStoredSession(state) && (state.request.imageHead || state.request.text);
        case CommandRule::CopyResponseBody:
            return IsStoredSession(state) && (state.response.imageHead || state.response.text);
        case CommandRule::SaveRequestBody: return IsStoredSession(state) && state.request.contentBytes > 0;
        case CommandRule::SaveResponseBody: return IsStoredSession(state) && state.response.contentBytes > 0;
        case CommandRule::RemoveSelected: return state.selectedRows > 0;
        case CommandRule::CopyCellText: return state.clickedCellText;
        case CommandRule::CompareSelection: return state.comparableSelection;
    }
    // Reached only for a value outside the listed enumerators, and such a value is disabled.
    return false;
}

std::span<const CommandRuleIds> CommandRuleTable() { return kRules; }

// Every command with its rule, by id: one lookup a command (the window asks
// for each of its commands at every idle time).
std::optional<CommandRule> CommandRuleOf(int id) {
    // Built on the first call from kRules and kept for the rest of the run, so later calls cost
    // only the binary search below.
    static const std::vector<std::pair<int, CommandRule>> byId = [] {
        std::vector<std::pair<int, CommandRule>> all;
        for (const CommandRuleIds& entry : kRules)
            for (int command : entry.ids) all.emplace_back(command, entry.rule);
        // A stable sort keeps the kRules order among equal ids, so lower_bound meets the earlier
        // rule first.
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return all;
    }();
    // Binary search on the id. An id in no rule array returns none, which the header reads as
    // enabled whenever the window handles it.
    const auto at = std::lower_bound(byId.begin(), byId.end(), id, [](const auto& entry, int key) { return entry.first < key; });
    if (at == byId.end() || at->first != id) return std::nullopt;
    return at->second;
}

// These ids also appear in the rule arrays above, which is how CommandRuleOf gives them a rule.
std::span<const int> EnableStateOnlyIds() { return kEnableStateOnly; }

}  // namespace velmora::ui
