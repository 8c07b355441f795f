// A value picker over the real main window's outbound grid: its choice goes
// to the engine through the process's link, and its close request reaches
// both sessions grids through the window's message bus.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "grid/c_grid.h"
#include "grid/core/facets.h"
#include "grid/filter_fields_dlg.h"
#include "grid/filter_strip.h"
#include "grid/picker_list.h"
#include "recording_grid.h"
#include "rules/settings_packet.h"

namespace {

using std::chrono::seconds;

// Which grid heard of a picker's close request (1 outbound, 0 inbound) and its serial.
using ClosingLog = std::vector<std::pair<int, uint64_t>>;

class PickerClosingGrid : public RecordingGrid {
public:
    PickerClosingGrid(int isClient, ClosingLog& log) : RecordingGrid(isClient), isClient_(isClient), log_(log) {}
    void OnValuePickerClosed(uint64_t serial) override { log_.push_back({isClient_, serial}); }

private:
    int isClient_;
    ClosingLog& log_;
};

class ValuePickerWindow : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainFrameWithTestEngine::SetUp());
        SetGridFactory([this](GridKind kind) -> std::unique_ptr<CGridControl> {
            return std::make_unique<PickerClosingGrid>(kind == GridKind::Stream ? 1 : 0, log_);
        });
        // The window runs on the process's link, which the rules are published through.
        frame_ = CreateShownFrame(false, profile_, IPCControllerClient::Instance());
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        if (popup_ != nullptr) popup_->Destroy();
        if (frame_ != nullptr) CloseFrame(frame_);
        SetGridFactory({});
        IPCControllerClient::Instance().Stop();
    }

    CMainFrame* frame_ = nullptr;
    CFilterFieldsDlg* popup_ = nullptr;
    ClosingLog log_;
};

TEST_F(ValuePickerWindow, AChoiceReachesTheEngineAndBothGridsHearTheCloseRequest) {
    CGrid* report = frame_->OutboundGrid()->GetReport();
    ASSERT_NE(report, nullptr);
    report->GetModel().ColumnValueFilters[0] = "old.example";
    popup_ = new CFilterFieldsDlg(report);
    ASSERT_TRUE(popup_->Create(report));
    popup_->Move(report->GetScreenPosition() + wxPoint(10, 10));
    popup_->Fill({.column = 0, .searchCue = "", .noneFoundText = "none", .kind = FacetValueKind::ColumnValues});
    ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return popup_->IsShownOnScreen(); }, seconds(30)));
    ASSERT_EQ(popup_->List()->GetCount(), 1);
    ASSERT_EQ(popup_->List()->GetSelection(), 0);  // the current value, offered though no row holds it
    // Whatever the window sent on the settings channel so far.
    while (engine_.ReadPacket(kSettingsChannelName, 200)) {
    }

    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    popup_->HandleWindowEvent(enter);

    const auto packet = engine_.ReadPacket(kSettingsChannelName, 30000);
    ASSERT_TRUE(packet.has_value());
    std::string_view xml;
    uint32_t saveFlag = 0;
    ASSERT_TRUE(velmora::rules::ParseSettingsPacket(std::span<const std::byte>(packet->payload), xml, saveFlag));
    EXPECT_EQ(saveFlag, 1u);
    ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return log_.size() >= 2; }, seconds(30)));
    EXPECT_EQ(log_, (ClosingLog{{1, popup_->Serial()}, {0, popup_->Serial()}}));
    EXPECT_EQ(report->GetModel().ColumnValueFilters.at(0), "old.example");
}

// The real sessions grids with their filter strips.
class FilterStripsWindow : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainFrameWithTestEngine::SetUp());
        frame_ = CreateShownFrame(false, profile_, IPCControllerClient::Instance());
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
        IPCControllerClient::Instance().Stop();
    }
    CMainFrame* frame_ = nullptr;
};

TEST_F(FilterStripsWindow, EscInAnOutboundPickerClosesItThroughTheWindowAndLeavesTheInboundStrip) {
    ASSERT_TRUE(frame_->OutboundGrid()->HasFilterStrip());
    ASSERT_TRUE(frame_->InboundGrid()->HasFilterStrip());
    CFiltersDlg* outbound = frame_->OutboundGrid()->GetFilterStrip()->Bar();
    CFiltersDlg* inbound = frame_->InboundGrid()->GetFilterStrip()->Bar();
    outbound->OpenFacetPicker(kDomainFacetControl);
    CFilterFieldsDlg* picker = outbound->Picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([picker] { return picker->IsShownOnScreen(); }, seconds(30)));

    wxKeyEvent esc(wxEVT_CHAR_HOOK);
    esc.m_keyCode = WXK_ESCAPE;
    picker->HandleWindowEvent(esc);
    ASSERT_TRUE(testsupport::PumpEventsUntil([outbound] { return outbound->Picker() == nullptr; }, seconds(30)));
    EXPECT_EQ(outbound->OpenFacetId(), 0);
    EXPECT_EQ(inbound->Picker(), nullptr);
    EXPECT_EQ(inbound->OpenFacetId(), 0);
}

}  // namespace
