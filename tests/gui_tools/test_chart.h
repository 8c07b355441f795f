#pragma once
// A chart for the tests of the chart base: one bar per finished session,
// sized by the session's size, with the rows it was given recorded.
#include <cstdint>
#include <string>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "session/http_transaction.h"
#include "tools/charts_base_dlg.h"
#include "tools/core/chart_stats.h"

namespace charttest {

class TestChart final : public velmora::ui::CChartsBaseDlg {
public:
    using CChartsBaseDlg::CChartsBaseDlg;
    std::string GetSettingsSection() const override { return "Settings\\ChartTest"; }

    // The transaction ids of the rows each rebuild was given.
    std::vector<std::vector<uint32_t>> built;
    bool ascending = false;

protected:
    void BuildRows(const std::vector<const velmora::ui::GridRowEntry*>& rows) override {
        using namespace velmora::ui;
        ChartReport& chart = BuildingChart();
        chart.AddColumn("URL", 300);
        chart.AddColumn("Size", 200);
        std::vector<uint32_t> ids;
        for (const GridRowEntry* row : rows) {
            ids.push_back(row->transactionId);
            if (row->transaction == nullptr || row->transaction->Timings.recvEnd == 0) continue;
            chart.AddSessionRow(row->transactionId, CChartReportRecordItem(SessionSize(*row->transaction), 0, 0,
                                                             chart.Stats().largestSize, BarLabelKind::Size, "%.1f kb"));
        }
        built.push_back(ids);
    }
    bool IsSortAscending() const override { return ascending; }
};

}  // namespace charttest
