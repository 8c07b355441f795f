// The engine reader's slots and the window notices of the store of captured
// transactions. Every slot goes to the store.
#include "shell/main_frame.h"

#include "session/body_heap.h"
#include "shell/main_ribbon.h"

namespace velmora::ui {
using namespace velmora::link;

namespace {

// The records keep the body chunks they are handed in the body heap: the
// reader cuts them from it, so a live chunk is copied once, out of the
// engine's message, onto pages the heap maps a region at a time.
uint8_t* AllocateBodyChunk(uint32_t length) noexcept { return session::AllocateBodyBytes(length).release(); }
void FreeBodyChunk(uint8_t* bytes) noexcept { session::FreeBodyBytes{}(bytes); }
constexpr ChunkHeap kBodyChunkHeap{&AllocateBodyChunk, &FreeBodyChunk};

}  // namespace

void CMainFrame::OnTransactionFiltered(uint32_t value, uint32_t ruleId) { store_.OnTransactionFiltered(value, ruleId); }
void CMainFrame::OnTransactionModified(uint32_t transactionId) { store_.OnTransactionModified(transactionId); }
void CMainFrame::OnAutoResponderRuleHit(uint32_t ruleId) { store_.OnAutoResponderRuleHit(ruleId); }
void CMainFrame::OnModifierRuleHit(uint32_t ruleId) { store_.OnModifierRuleHit(ruleId); }
void CMainFrame::OnDriverActive(uint32_t active) { store_.OnDriverActive(active); }
void CMainFrame::OnConnectionInfo(const ConnectionInfoRecord& record) { store_.OnConnectionInfo(record); }
void CMainFrame::OnRequestHeaders(const RequestHeadersRecord& record) { store_.OnRequestHeaders(record); }
void CMainFrame::OnResponseHeaders(const ResponseHeadersRecord& record) { store_.OnResponseHeaders(record); }

bool CMainFrame::OnRequestContent(const BodyChunkRecord& chunk) { return store_.OnRequestContent(chunk); }
bool CMainFrame::OnRequestContentOwned(BodyChunkRecord chunk) {
    return store_.OnRequestContentOwned(std::move(chunk));
}
bool CMainFrame::OnResponseContent(const BodyChunkRecord& chunk) { return store_.OnResponseContent(chunk); }
bool CMainFrame::OnResponseContentOwned(BodyChunkRecord chunk) {
    return store_.OnResponseContentOwned(std::move(chunk));
}
const ChunkHeap* CMainFrame::BodyChunkHeap() const { return &kBodyChunkHeap; }
void CMainFrame::OnGrpcMessage(const GrpcMessageChunkRecord& record) { store_.OnGrpcMessage(record); }
void CMainFrame::OnGrpcMessageOwned(GrpcMessageChunkRecord record) { store_.OnGrpcMessageOwned(std::move(record)); }
void CMainFrame::OnWebSocketFrame(const WebSocketFrameChunkRecord& record) { store_.OnWebSocketFrame(record); }
void CMainFrame::OnWebSocketFrameOwned(WebSocketFrameChunkRecord record) {
    store_.OnWebSocketFrameOwned(std::move(record));
}
void CMainFrame::OnSseEventChunk(const SseEventChunkRecord& record) { store_.OnSseEventChunk(record); }
void CMainFrame::OnSseEventChunkOwned(SseEventChunkRecord record) { store_.OnSseEventChunkOwned(std::move(record)); }
void CMainFrame::OnSseSummary(const SseSummaryRecord& record) { store_.OnSseSummary(record); }
void CMainFrame::OnSseFinalResponseState(const SseFinalStateRecord& record) {
    store_.OnSseFinalResponseState(record);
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


void CMainFrame::ShowMemoryMessageBox(const std::string& text) {
    if (memoryBox_) memoryBox_->Destroy();
    memoryBox_ = new CMessageBoxDlg(wxString::FromUTF8(text), false, MB_ICONINFORMATION, this);
    memoryBox_->CentreOnParent();
    memoryBox_->ShowModeless();
}

void CMainFrame::CloseMemoryMessageBox() {
    if (memoryBox_) memoryBox_->Destroy();
}

// The ribbon's capture button comes with capture control.
void CMainFrame::ShowCaptureState(bool stopped) {
    if (ribbon_) ribbon_->ShowCaptureState(stopped);
}

}  // namespace velmora::ui
