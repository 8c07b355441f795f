/*
 * Both classes stand in for the main window when benchmarks run the transaction store without one:
 * every notice and refresh request is accepted and dropped, and the few methods with return values
 * give fixed answers.
 */
#pragma once
// The main window's side of the store's notices and refreshes, for benchmarks
// that run the store without a window: they do nothing.
#include <string>

#include "shell/core/transaction_store.h"

namespace bench {

class QuietNotices : public velmora::ui::IStoreNotices {
public:
    void SetGridEmptyText(velmora::ui::SessionGrid, const std::string&) override {}
    // Reports an active grid with zero rows, whatever the store has added.
    int ActiveGridRowCount() const override { return 0; }
    void HandOverHitCounts(velmora::ui::HitCountList, const velmora::ui::HitCountMap&) override {}
    void ShowJavaMessageBar() override {}
    void ShowMemoryMessageBox(const std::string&) override {}
    void CloseMemoryMessageBox() override {}
    void ShowCaptureState(bool) override {}
};

class QuietRefresh : public velmora::ui::IStoreRefresh {
public:
    // Always reports that no sizing is in progress.
    bool IsSizing() const override { return false; }
    void SetDeferredStatusBar() override {}
    void SetDeferredRefresh(bool) override {}
    void SetDeferredHitCounts(velmora::ui::HitCountList) override {}
    void QueueTransactionRow(velmora::session::HttpTransaction*, bool, int32_t) override {}
    void ScheduleGridRedraw() override {}
    void ArmRefreshTimers(bool) override {}
    void StartTimer(velmora::ui::MainFrameTimer, int) override {}
    // Answers true for every id without starting anything; the timer request below is dropped as
    // well.
    bool FollowResponseBody(uint32_t) override { return true; }
    void StartBodyFollowTimer(int) override {}
    void ForgetLastShownRow() override {}
};

}  // namespace bench
