// The pane protocol's defaults and the host's forwarding, without a window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/grid_control.h"
#include "panes/tool_pane_host.h"
#include "recording_dialog.h"

using namespace velmora::ui;
using namespace velmora::rules;
using panetest::DialogLog;
using panetest::RecordingDlg;

namespace {

// A pane dialog that overrides only what it must.
class MinimalDlg : public CPaneBaseDlg {
public:
    // The id handed to the base constructor; the test's last check reads it back through
    // TemplateId() on a fresh dialog.
    static constexpr int kTemplateId = 9002;
    // No main window is given, and none of the protocol calls below makes a window, so GetHandle()
    // stays null for every case.
    MinimalDlg() : CPaneBaseDlg(kTemplateId, nullptr) {}
    void OnThemeChanged() override {}
    std::string GetSettingsSection() const override { return "Settings\\Minimal"; }
};

TEST(PaneProtocol, TheDialogsDefaultsKeepOutboundOnlyForTheRowsOperations) {
    // One default entry is listed twice: only the outbound flag is checked, so the rows' contents
    // and duplicates do not matter.
    const GridRowEntry entry;
    const std::vector<const GridRowEntry*> rows = {&entry, &entry};
    EXPECT_TRUE(MinimalDlg().outbound) << "after construction";

    // Each case makes one protocol call on its own fresh dialog and gives the outbound value
    // expected afterwards; a fresh dialog starts at true.
    const struct {
        const char* name;
        std::function<void(MinimalDlg&)> call;
        bool outboundAfter;
    } cases[] = {
        {"ShowRecords", [&](MinimalDlg& d) { d.ShowRecords(rows, false); }, false},
        {"ShowRecords empty", [&](MinimalDlg& d) { d.ShowRecords({}, false); }, false},
        {"WantsRecords", [&](MinimalDlg& d) { EXPECT_TRUE(d.WantsRecords(rows, false)); }, false},
        {"ShowRecord", [&](MinimalDlg& d) { d.ShowRecord(&entry, false); }, true},
        {"ShowRecord none", [&](MinimalDlg& d) { d.ShowRecord(nullptr, false); }, true},
        {"SelectItem", [](MinimalDlg& d) { d.SelectItem(3); }, true},
        {"Reload", [](MinimalDlg& d) { d.Reload(); }, true},
        {"LoadRule Url", [](MinimalDlg& d) { d.LoadRule(UrlRule{}); }, true},
        {"LoadRule Highlight", [](MinimalDlg& d) { d.LoadRule(HighlightRule{}); }, true},
        {"LoadRule Modifier", [](MinimalDlg& d) { d.LoadRule(ModifierRule{}); }, true},
        {"LoadRule TcpRedirect", [](MinimalDlg& d) { d.LoadRule(TcpRedirectRule{}); }, true},
        {"EditRule", [](MinimalDlg& d) { d.EditRule(0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MinimalDlg dialog;
        c.call(dialog);
        // Only the row calls store their flag: ShowRecords and WantsRecords with false end at
        // false, while ShowRecord, SelectItem, Reload, LoadRule and EditRule leave the constructed
        // true.
        EXPECT_EQ(dialog.outbound, c.outboundAfter);
        EXPECT_EQ(dialog.GetHandle(), nullptr) << "no window is made";
        // The stored value follows each call: TRUE comes back too.
        if (!c.outboundAfter) {
            dialog.ShowRecords(rows, true);
            EXPECT_TRUE(dialog.outbound);
        }
    }
    EXPECT_EQ(MinimalDlg().TemplateId(), MinimalDlg::kTemplateId);
}

// Every call reaches the dialog object with its arguments unchanged, while
// neither host nor dialog has a window.
TEST(PaneProtocol, TheHostForwardsEveryCallBeforeItWasEverShown) {
    DialogLog log;
    // The host owns a RecordingDlg that writes into log; neither host nor dialog has a window yet.
    CPaneToolsBase<RecordingDlg> host(nullptr, &log);
    EXPECT_EQ(host.side, 1);
    ASSERT_NE(host.Dialog(), nullptr);
    EXPECT_EQ(host.GetHandle(), nullptr);

    const GridRowEntry first, second;
    const std::vector<const GridRowEntry*> rows = {&first, &second};
    UrlRule url;
    url.Name = "u";
    HighlightRule highlight;
    highlight.Name = "h";
    ModifierRule modifier;
    modifier.Name = "m";
    TcpRedirectRule redirect;
    redirect.Name = "t";

    host.ShowRecords(rows, false);
    // Pointers are compared in order, so the dialog must get the very rows and order given, not
    // copies of the entries.
    EXPECT_EQ(log.rows, rows);
    EXPECT_FALSE(log.outboundArg);
    host.ShowRecord(&second, true);
    EXPECT_EQ(log.row, &second);
    EXPECT_TRUE(log.outboundArg);
    // Both answers are tried so the host's return value is shown to come from the dialog; rows are
    // cleared first so each pass proves the call arrived again.
    for (const bool answer : {true, false}) {
        log.wants = answer;
        log.rows.clear();
        EXPECT_EQ(host.WantsRecords(rows, false), answer);
        EXPECT_EQ(log.rows, rows);
    }
    host.Reload();
    host.SelectItem(7);
    host.LoadRule(url);
    host.LoadRule(highlight);
    host.LoadRule(modifier);
    host.LoadRule(redirect);
    host.EditRule(-1);
    host.OnThemeChanged();  // no dialog window: not passed on
    // The row calls log only their names (the rows and flag go to separate fields), while the
    // others log their arguments; WantsRecords appears twice from the loop.
    const std::vector<std::string> expected = {
        "ShowRecords", "ShowRecord", "WantsRecords", "WantsRecords", "Reload", "SelectItem 7", "LoadRule Url u",
        "LoadRule Highlight h", "LoadRule Modifier m", "LoadRule TcpRedirect t", "EditRule -1"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(log.themeChanges, 0);
    // creates stays 0: forwarding a call never builds the dialog's window.
    EXPECT_EQ(log.creates, 0);
    EXPECT_EQ(host.GetHandle(), nullptr);
    EXPECT_EQ(host.Dialog()->GetHandle(), nullptr);
}

TEST(PaneProtocol, AHostNeverShownDeletesItsDialogOnce) {
    DialogLog log;
    { CPaneToolsBase<RecordingDlg> host(nullptr, &log); }
    // One dialog is made and deleted once; windowsDestroyed stays 0 because the dialog never had a
    // window.
    EXPECT_EQ(log.constructed, 1);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(log.windowsDestroyed, 0);
}

}  // namespace
