#pragma once
// What the chart window tests share: the window fed by the stand-in under the
// theme cache, a chart's pane shown and waited for, and the chart's report.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "frame_fixture.h"
#include "shell/tab_group_layer.h"
#include "support/gui/gui_test.h"
#include "tools/charts_dlg.h"

class ChartPanesWindow : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        SetCurrentThemeCache(&themeCache_);
    }
    void TearDown() override {
        MainFrameWithStandInProcess::TearDown();
        SetCurrentThemeCache(nullptr);
    }

    bool IsOnScreen(PaneId id) const {
        const wxWindow* window = frame_->DockLayer()->ContentWindow(id);
        return window != nullptr && window->IsShownOnScreen();
    }
    // Shows the pane of chart Dlg and waits until its chart is on screen.
    template <class Dlg>
    Dlg* ShowChart(PaneId id) {
        frame_->ShowToolPane(ToInt(id));
        Dlg* chart = nullptr;
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                chart = frame_->ToolDialog<Dlg>();
                return chart != nullptr && chart->View() != nullptr && IsOnScreen(id);
            },
            std::chrono::seconds(30)))
            << ToInt(id);
        return chart;
    }
    static const ReportModel& Model(const CChartsBaseDlg* chart) { return chart->View()->Report()->GetModel(); }
    // The number of sessions the chart's first summary row gives; -1 without summary rows.
    static int CountSummary(const CChartsBaseDlg* chart) {
        const auto& footers = Model(chart).GetPinnedRecords(RecordPin::Footer);
        return footers.empty() ? -1 : std::stoi(Model(chart).GetCaption(*footers.front(), 1));
    }
};
