// The engine reader's slots. Until the store of captured transactions stands
// they keep nothing: each event is counted and let go, so the link, its
// lock, its flow control and the shutdown still run for real.
#include "shell/main_frame.h"

namespace velmora::ui {
using namespace velmora::link;

void CMainFrame::OnTransactionFiltered(uint32_t, uint32_t) { ++engineEventsDropped_; }
void CMainFrame::OnTransactionModified(uint32_t) { ++engineEventsDropped_; }
void CMainFrame::OnAutoResponderRuleHit(uint32_t) { ++engineEventsDropped_; }
void CMainFrame::OnModifierRuleHit(uint32_t) { ++engineEventsDropped_; }
void CMainFrame::OnDriverActive(uint32_t) { ++engineEventsDropped_; }

void CMainFrame::OnConnectionInfo(const ConnectionInfoRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnRequestHeaders(const RequestHeadersRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnRequestContent(const BodyChunkRecord&) { ++engineEventsDropped_; }
// The chunk's bytes are freed with `chunk`.
void CMainFrame::OnRequestContentOwned(BodyChunkRecord) { ++engineEventsDropped_; }
void CMainFrame::OnResponseHeaders(const ResponseHeadersRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnResponseContent(const BodyChunkRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnResponseContentOwned(BodyChunkRecord) { ++engineEventsDropped_; }
void CMainFrame::OnGrpcMessage(const GrpcMessageChunkRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnWebSocketFrame(const WebSocketFrameChunkRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnSseEventChunk(const SseEventChunkRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnSseSummary(const SseSummaryRecord&) { ++engineEventsDropped_; }
void CMainFrame::OnSseFinalResponseState(const SseFinalStateRecord&) { ++engineEventsDropped_; }

}  // namespace velmora::ui
