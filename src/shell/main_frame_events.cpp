// The engine reader's slots and what the store of captured transactions asks
// of the window. The head and notice slots go to the store; the body,
// stream-message and event-stream slots keep nothing yet: each of their
// events is counted and let go (an owned chunk frees itself).
#include "shell/main_frame.h"

#include "shell/main_ribbon.h"

namespace velmora::ui {
using namespace velmora::link;

void CMainFrame::OnTransactionFiltered(uint32_t value, uint32_t ruleId) { store_.OnTransactionFiltered(value, ruleId); }
void CMainFrame::OnTransactionModified(uint32_t transactionId) { store_.OnTransactionModified(transactionId); }
void CMainFrame::OnAutoResponderRuleHit(uint32_t ruleId) { store_.OnAutoResponderRuleHit(ruleId); }
void CMainFrame::OnModifierRuleHit(uint32_t ruleId) { store_.OnModifierRuleHit(ruleId); }
void CMainFrame::OnDriverActive(uint32_t active) { store_.OnDriverActive(active); }
void CMainFrame::OnConnectionInfo(const ConnectionInfoRecord& record) { store_.OnConnectionInfo(record); }
void CMainFrame::OnRequestHeaders(const RequestHeadersRecord& record) { store_.OnRequestHeaders(record); }
void CMainFrame::OnResponseHeaders(const ResponseHeadersRecord& record) { store_.OnResponseHeaders(record); }

void CMainFrame::OnRequestContent(const BodyChunkRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnRequestContentOwned(BodyChunkRecord) { ++engineEventsDropped_; }
void CMainFrame::OnResponseContent(const BodyChunkRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnResponseContentOwned(BodyChunkRecord) { ++engineEventsDropped_; }
void CMainFrame::OnGrpcMessage(const GrpcMessageChunkRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnWebSocketFrame(const WebSocketFrameChunkRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnSseEventChunk(const SseEventChunkRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnSseSummary(const SseSummaryRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnSseFinalResponseState(const SseFinalStateRecord&) { ++engineEventsDropped_; }

// ---- the refresh: the row queue, the refresh timers and the sizing pause
// are not built yet, so the window neither sizes in a pause nor owes work ----

bool CMainFrame::IsSizing() const { return false; }
void CMainFrame::SetDeferredStatusBar() {}
void CMainFrame::SetDeferredRefresh() {}
void CMainFrame::SetDeferredHitCounts(HitCountList) {}
void CMainFrame::QueueTransactionRow(session::HttpTransaction*, bool, int64_t) {}
void CMainFrame::ScheduleGridRedraw() {}
void CMainFrame::StartTimer(MainFrameTimer, int) {}

// ---- the window notices ----

void CMainFrame::SetGridEmptyText(SessionGrid grid, const std::string& text) {
    CGridControl* target = grid == SessionGrid::Outbound ? outboundGrid_.get() : inboundGrid_.get();
    if (target != nullptr) target->SetEmptyText(wxString::FromUTF8(text));
}

int CMainFrame::ActiveGridRowCount() const {
    const CGridControl* grid = GetActiveGrid();
    return grid != nullptr ? grid->GetRowCount() : -1;
}

// The rule-list panes come with the rule tools.
void CMainFrame::HandOverHitCounts(HitCountList, const HitCountMap&) {}
// The message bars come with their own work.
void CMainFrame::ShowJavaMessageBar() {}

void CMainFrame::ShowMemoryMessageBox(const std::string& text) {
    if (memoryBox_) memoryBox_->Destroy();
    memoryBox_ = new CMessageBoxDlg(wxString::FromUTF8(text), false, MB_ICONINFORMATION, this);
    memoryBox_->CentreOnParent();
    memoryBox_->ShowModeless();
}

// The ribbon's capture button comes with capture control.
void CMainFrame::ShowCaptureState(bool stopped) {
    if (ribbon_) ribbon_->ShowCaptureState(stopped);
}

}  // namespace velmora::ui
