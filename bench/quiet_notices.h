#pragma once
// The main window's side of the store's notices, for benchmarks that run the
// store without a window: it does nothing.
#include <string>

#include "shell/core/transaction_store.h"

namespace bench {

class QuietNotices : public velmora::ui::IStoreNotices {
public:
    void SetGridEmptyText(velmora::ui::SessionGrid, const std::string&) override {}
    int ActiveGridRowCount() const override { return 0; }
    void HandOverHitCounts(velmora::ui::HitCountList, const velmora::ui::HitCountMap&) override {}
    void ShowJavaMessageBar() override {}
    void ShowMemoryMessageBox(const std::string&) override {}
    void ShowCaptureState(bool) override {}
};

}  // namespace bench
