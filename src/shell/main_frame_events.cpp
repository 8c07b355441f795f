// The engine reader's slots and what the store of captured transactions asks
// of the window. Every slot goes to the store.
#include "shell/main_frame.h"

#include <algorithm>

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

void CMainFrame::OnRequestContent(const BodyChunkRecord& chunk) { store_.OnRequestContent(chunk); }
void CMainFrame::OnRequestContentOwned(BodyChunkRecord chunk) { store_.OnRequestContentOwned(std::move(chunk)); }
void CMainFrame::OnResponseContent(const BodyChunkRecord& chunk) { store_.OnResponseContent(chunk); }
void CMainFrame::OnResponseContentOwned(BodyChunkRecord chunk) { store_.OnResponseContentOwned(std::move(chunk)); }
void CMainFrame::OnGrpcMessage(const GrpcMessageChunkRecord& record) { store_.OnGrpcMessage(record); }
void CMainFrame::OnWebSocketFrame(const WebSocketFrameChunkRecord& record) { store_.OnWebSocketFrame(record); }
void CMainFrame::OnSseEventChunk(const SseEventChunkRecord& record) { store_.OnSseEventChunk(record); }
void CMainFrame::OnSseSummary(const SseSummaryRecord& record) { store_.OnSseSummary(record); }
void CMainFrame::OnSseFinalResponseState(const SseFinalStateRecord& record) {
    store_.OnSseFinalResponseState(record);
}

// ---- the refresh: the row queue, the refresh timers and the sizing pause
// are not built yet, so the window neither sizes in a pause nor owes work ----

bool CMainFrame::IsSizing() const { return false; }
void CMainFrame::SetDeferredStatusBar() {}
void CMainFrame::SetDeferredRefresh(bool) {}
void CMainFrame::SetDeferredHitCounts(HitCountList) {}
void CMainFrame::QueueTransactionRow(session::HttpTransaction*, bool, int32_t) {}
void CMainFrame::ScheduleGridRedraw() {}
void CMainFrame::StartTimer(MainFrameTimer, int) {}
// The views' last shown row comes with the selection feed.
void CMainFrame::ForgetLastShownRow() {}

// ---- the body follow-up (timer 7) ----

bool CMainFrame::FollowResponseBody(uint32_t transactionId) {
    const bool wasPending = m_bodyFollowPending;
    m_bodyFollowPending = true;
    m_bodyFollowForce = true;
    m_bodyFollowIds.insert(transactionId);
    return wasPending;
}

void CMainFrame::StartBodyFollowTimer(int milliseconds) {
    const int id = static_cast<int>(MainFrameTimer::RestoreSelection);
    auto& timer = timers_[id];
    if (!timer) timer = std::make_unique<wxTimer>(this, id);
    timer->StartOnce(milliseconds);
}

void CMainFrame::OnBodyFollowTimer() {
    if (auto timer = timers_.find(static_cast<int>(MainFrameTimer::RestoreSelection)); timer != timers_.end())
        timer->second->Stop();
    if (!m_bodyFollowPending) return;
    const std::set<uint32_t> ids = std::move(m_bodyFollowIds);
    const bool force = m_bodyFollowForce;
    m_bodyFollowIds.clear();
    m_bodyFollowPending = m_bodyFollowForce = false;
    const CGridControl* grid = GetActiveGrid();
    if (grid == nullptr) return;
    const std::vector<uint32_t> selected =
        SelectedRowIds(grid == outboundGrid_.get() ? SessionGrid::Outbound : SessionGrid::Inbound);
    if (std::any_of(selected.begin(), selected.end(), [&](uint32_t id) { return ids.count(id) != 0; }))
        ArmRefreshTimers(force);
}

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
void CMainFrame::ShowCaptureState(bool) {}

}  // namespace velmora::ui
