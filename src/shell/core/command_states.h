#pragma once
// The enable state of the main window's commands: which rule each command
// follows, and what each rule asks of a small state of the window. The
// window reads that state with lookups only (update events come at every
// idle time) and asks IsCommandEnabled for each command it shows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora::ui {

enum class CommandRule {
    Always,
    SessionRow,        // a selected row with a transaction of its own
    StoredSession,     // ... whose transaction is still in the store
    AnyRecords,        // the store or the row queue holds a record
    Certificate,       // the root certificate is not installed
    CopyRequestBody,   // stored session; the request is an image type or text
    CopyResponseBody,  // the same for the response
    SaveRequestBody,   // stored session; the request holds content bytes
    SaveResponseBody,  // the same for the response
    RemoveSelected,    // the active grid has a selected row
    CopyCellText,      // the last right click was on a cell with text
    CompareSelection,  // two selected rows, each a stored session
};

// The kind of the first selected row of the active grid.
enum class SelectedRowKind { None, Connection, Session };

// What a side of the selected session offers to the body commands.
struct BodySideFacts {
    bool imageHead = false;     // the head names an image content type
    bool text = false;          // the body reads as text
    uint64_t contentBytes = 0;  // bytes of content the side holds
};

struct CommandState {
    SelectedRowKind row = SelectedRowKind::None;
    bool stored = false;  // the selected session's id is found in the store
    BodySideFacts request;
    BodySideFacts response;
    bool anyRecords = false;
    bool certificateInstalled = false;
    bool clickedCellText = false;
    size_t selectedRows = 0;
    bool comparableSelection = false;  // CanCompareSelection (shell/core/compare_files.h)
};

bool IsCommandEnabled(CommandRule rule, const CommandState& state);

// The commands of one rule.
struct CommandRuleIds {
    CommandRule rule;
    std::span<const int> ids;
};
// Every rule with its commands; each command is in one rule only.
std::span<const CommandRuleIds> CommandRuleTable();
// The rule of a command; none for a command that is enabled while the
// window handles it.
std::optional<CommandRule> CommandRuleOf(int id);

// The ids that only carry an enable state (the ribbon's groups and pop-ups,
// whose items are the commands): they have a rule and never a handler.
std::span<const int> EnableStateOnlyIds();

}  // namespace velmora::ui
