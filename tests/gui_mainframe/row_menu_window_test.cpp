// The real main window's row menu: a right click in a sessions grid notes the
// clicked cell, shows the session commands through the popup-menu seam, each
// enabled as the window's command states say,
// raises the chosen one on the window and notes "TmCtx" once per run for a
// click on a row.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "grid/core/grid_commands.h"
#include "grid/direction_grids.h"
#include "grid/core/report_model.h"
#include "grid/filter_strip.h"
#include "widgets/edit_with_icon.h"
#include "grid/core/session_report_cells.h"
#include "panes/core/pane_ids.h"
#include "shell/core/row_context_menu.h"
#include "shell/tab_group_layer.h"
#include "shell/core/usage_counters.h"
#include "widgets/active_find_window.h"
#include "widgets/core/popup_menu_seam.h"

namespace {

// An outbound grid with one known row and a fixed clicked cell.
class ClickGrid : public CGridStream {
public:
    static inline int rowRecord = 0;  // its address is the row's record
    const GridRowEntry* GetRowEntry(const void* row) const override { return row == &rowRecord ? &entry_ : nullptr; }
    bool GetClickedItemCaption(wxString& text) const override {
        if (cellText.empty()) return false;
        text = cellText;
        return true;
    }
    wxString cellText;

private:
    GridRowEntry entry_{7, nullptr, &rowRecord};
};

class RowMenuWindow : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        MainFrameWithTestEngine::SetUp();
        SetGridFactory([this](GridKind kind) -> std::unique_ptr<CGridControl> {
            if (kind != GridKind::Stream) return std::make_unique<CGridServer>();
            auto grid = std::make_unique<ClickGrid>();
            grid_ = grid.get();
            return grid;
        });
        // A fresh run as far as the once-per-run notes go.
        GetUsageOnceFlags()->bytes[static_cast<size_t>(UsageFeature::ContextMenu)] = 0;
        GetUsageOnceFlags()->bytes[static_cast<size_t>(UsageFeature::QuickFilter)] = 0;
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
        SetGridFactory({});
    }
    void Notify(GridNotifyCode code, const void* row, int itemControlId = 0) {
        GridNotifyEvent notice(wxEVT_GRID_NOTIFY, kOutboundGridId);
        notice.code = code;
        notice.row = row;
        notice.column = 0;
        notice.itemControlId = itemControlId;
        frame_->ProcessWindowEvent(notice);
    }
    void RightClick(const void* row) { Notify(GridNotifyCode::RightClick, row); }
    bool PaneShown(PaneId pane) {
        wxWindow* window = frame_->DockLayer()->ContentWindow(pane);
        return window != nullptr && window->IsShownOnScreen();
    }

    CMainFrame* frame_ = nullptr;
    ClickGrid* grid_ = nullptr;
};

TEST_F(RowMenuWindow, MenuShowsTheSessionCommandsAndRaisesTheChoiceOnce) {
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    ASSERT_NE(grid_, nullptr);
    int exported = 0;
    frame_->AddCommandHandler(cmd::ExportXml, [&] { ++exported; });

    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scope(menus);
    menus.Choose(cmd::ExportXml);
    menus.Choose(cmd::Find);  // offered but disabled (no records): nothing is raised
    grid_->cellText = "example.com";
    RightClick(&ClickGrid::rowRecord);
    EXPECT_EQ(exported, 1);
    EXPECT_TRUE(frame_->HasClickedCellText());
    EXPECT_EQ(frame_->ClickedCellText(), "example.com");

    // A click on no cell forgets the last cell's text.
    grid_->cellText.clear();
    RightClick(&ClickGrid::rowRecord);
    EXPECT_EQ(exported, 1);
    EXPECT_FALSE(frame_->HasClickedCellText());
    EXPECT_EQ(frame_->ClickedCellText(), "");

    ASSERT_EQ(menus.Requests().size(), 2u);
    const PopupMenuRequest& request = menus.Requests()[0];
    EXPECT_EQ(request.owner, grid_->GetWindow());
    const auto expected = BuildRowContextMenu([](int) { return true; }, frame_->QuickRuleMenus());
    ASSERT_EQ(request.items.size(), expected.size());
    // Without a stored session or records only the handled export and the
    // cell just clicked are enabled.
    for (int id : {cmd::CopyUrls, cmd::CopyCell, cmd::Find, cmd::ExportXml, cmd::ClearSessions}) {
        const PopupMenuItem* item = FindPopupMenuItem(request.items, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->caption, FindPopupMenuItem(expected, id)->caption);
        EXPECT_EQ(item->enabled, id == cmd::ExportXml || id == cmd::CopyCell) << id;
    }
    EXPECT_FALSE(FindPopupMenuItem(menus.Requests()[1].items, cmd::CopyCell)->enabled);
}

TEST_F(RowMenuWindow, ContextMenuIsNotedOncePerRunForAClickOnARow) {
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scope(menus);
    const char* value = UsageFeatureValueName(UsageFeature::ContextMenu);
    ASSERT_STREQ(value, "TmCtx");

    // Outside the rows: no record, and a record the grid has no row for.
    static int unknownRecord = 0;
    RightClick(nullptr);
    RightClick(&unknownRecord);
    EXPECT_EQ(menus.Requests().size(), 2u);
    EXPECT_EQ(profile_.GetInt("", value, 0), 0);
    const std::string statBefore = profile_.GetString("", "Stat");

    RightClick(&ClickGrid::rowRecord);
    EXPECT_EQ(profile_.GetInt("", value, 0), 1);
    EXPECT_NE(profile_.GetString("", "Stat"), statBefore);  // bit 30 joined the packed text
    // Once per run: even a removed value is not written again.
    profile_.DeleteValue("", value);
    RightClick(&ClickGrid::rowRecord);
    EXPECT_EQ(profile_.GetInt("", value, 0), 0);
    EXPECT_EQ(menus.Requests().size(), 4u);
}

// A double click or a stream-messages button on a record the grid has no row
// for is a click outside the rows, as the right click takes it: no pane opens.
TEST_F(RowMenuWindow, DoubleClicksAndMessagesButtonsOutsideTheRowsOpenNoPane) {
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    testsupport::PumpPendingEvents();
    ASSERT_FALSE(PaneShown(PaneId::Summary));
    ASSERT_FALSE(PaneShown(PaneId::MessagesEvents));
    static int unknownRecord = 0;
    for (const void* row : {static_cast<const void*>(nullptr), static_cast<const void*>(&unknownRecord)}) {
        Notify(GridNotifyCode::DoubleClick, row);
        Notify(GridNotifyCode::ItemControlClick, row, kStreamMessagesButtonId);
    }
    testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(PaneShown(PaneId::Summary));
    EXPECT_FALSE(PaneShown(PaneId::MessagesEvents));

    Notify(GridNotifyCode::DoubleClick, &ClickGrid::rowRecord);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return PaneShown(PaneId::Summary); }, std::chrono::seconds(30)));
}

// Typing into a sessions grid's quick filter notes "TmQfilt" once per run;
// the grid still takes the text as its word filter.
TEST_F(RowMenuWindow, TheQuickFilterTextNotesItsUseOncePerRun) {
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    const char* value = UsageFeatureValueName(UsageFeature::QuickFilter);
    ASSERT_STREQ(value, "TmQfilt");
    EXPECT_EQ(profile_.GetInt("", value, 0), 0);
    CGridQuickFilter* strip = frame_->InboundGrid()->GetFilterStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->Bar(), nullptr);
    CEditWithIcon* edit = strip->Bar()->SearchEdit();
    ASSERT_NE(edit, nullptr);

    edit->SetValue("exa");
    EXPECT_EQ(profile_.GetInt("", value, 0), 1);
    EXPECT_EQ(frame_->InboundGrid()->GetReportModel()->GetFilterText(), "exa");
    profile_.DeleteValue("", value);
    edit->SetValue("example");
    EXPECT_EQ(profile_.GetInt("", value, 0), 0);  // once per run
    EXPECT_EQ(frame_->InboundGrid()->GetReportModel()->GetFilterText(), "example");
}

}  // namespace
