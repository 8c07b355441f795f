// The sessions grids' find window over the real main window's outbound grid
// while velmora-engine's generator feeds it: hits row after row in the order
// the grid shows them, the grid's focus following, and one box for a text
// found nowhere.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/direction_grids.h"
#include "grid/find_grid_content_dlg.h"
#include "session/http_transaction.h"
#include "support/engine_process.h"
#include "widgets/core/modal_seam.h"

using std::chrono::seconds;
using velmora::session::HttpTransaction;

namespace {

class LiveFindInSessions : public MainFrameWithTestEngine {
protected:
    // The stand-in makes the engine's objects itself: no test engine here.
    void SetUp() override { ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath())); }
    void TearDown() override {
        if (window_ != nullptr) window_->Destroy();
        if (frame_ != nullptr) CloseFrame(frame_);
    }

    std::unique_ptr<EngineProcess> standIn_;
    CMainFrame* frame_ = nullptr;
    CFindGridContentDlg* window_ = nullptr;
};

TEST_F(LiveFindInSessions, AHostIsFoundRowAfterRowInDisplayOrderAndATextFoundNowhereGivesOneBox) {
    constexpr size_t kCount = 600;
    standIn_ = std::make_unique<EngineProcess>(
        env_, std::vector<std::string>{"--count", std::to_string(kCount), "--seed", "62", "--rate", "120", "--sizes",
                                       "small", "--inbound", "0", "--protocols", "http1=100"});
    ASSERT_TRUE(standIn_->WaitReady()) << standIn_->Stderr();
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    CGridControl* grid = frame_->OutboundGrid();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return grid->GetRowCount() >= 60; }, seconds(60)));
    const TransactionStore& store = frame_->Store();
    // The lambda holds the store by reference, so it is valid only while frame_ is open.
    window_ = new CFindGridContentDlg(frame_, [&store](uint32_t id) -> const HttpTransaction* {
        return store.FindTransaction(id);
    });
    window_->SetGrid(grid);
    window_->Show();
    ScriptedModalPresenter presenter;
    ScopedModalOverride modal(presenter);

    const std::string host = "cdn.example.net";
    window_->Edit()->ChangeValue(host);
    // HeadsOnly makes a hit depend on the request header, which holdsHost checks.
    window_->Scope()->SetSelection(static_cast<int>(FindScope::HeadsOnly));
    const ReportModel& model = dynamic_cast<CDirectionGrid&>(*grid).GetCore().Model();
    // Follows the same path as the search: row, record, entry, stored transaction; a row without
    // an entry or transaction never counts as holding the host.
    const auto holdsHost = [&](int row) {
        const GridRowEntry* entry = grid->GetRowEntry(model.GetRowRecord(row));
        const HttpTransaction* t = entry != nullptr ? store.FindTransaction(entry->transactionId) : nullptr;
        return t != nullptr && t->Request.Header.find("Host: " + host) != std::string::npos;
    };
    int previous = -1;
    for (int hit = 0; hit < 8; ++hit) {
        SCOPED_TRACE(hit);
        window_->FindNext();
        const ReportRecord* focused = model.GetFocusedRecord();
        ASSERT_NE(focused, nullptr);
        const int row = model.GetRowIndex(focused);
        // Each hit must lie strictly below the previous one, and the loop below checks that no row
        // between them holds the host, so the hits are consecutive matches in display order.
        ASSERT_GT(row, previous);
        EXPECT_TRUE(holdsHost(row));
        for (int between = previous + 1; between < row; ++between) EXPECT_FALSE(holdsHost(between)) << between;
        // The selection must be reduced to the focused row alone.
        EXPECT_EQ(model.GetSelectedRecords(), std::vector<ReportRecord*>{const_cast<ReportRecord*>(focused)});
        // The next search must start one row past this hit.
        EXPECT_EQ(window_->NextRow(), row + 1);
        previous = row;
        testsupport::PumpPendingEvents();  // rows keep arriving between the searches
    }
    EXPECT_TRUE(presenter.Requests().empty());

    window_->Edit()->ChangeValue("found-nowhere-in-any-session");
    // A text found nowhere, searched across heads and content, must give exactly one information
    // box and leave no row focused.
    window_->Scope()->SetSelection(static_cast<int>(FindScope::HeadsAndContent));
    window_->FindNext();
    EXPECT_LT(store.Count(), kCount) << "searched while the stand-in still sends";
    ASSERT_EQ(presenter.Requests().size(), 1u);
    EXPECT_EQ(presenter.Requests()[0].iconKind, unsigned(MB_ICONINFORMATION));
    EXPECT_EQ(model.GetFocusedRecord(), nullptr);
}

}  // namespace
