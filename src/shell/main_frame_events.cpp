// The engine reader's slots. Until the store of captured transactions stands
// they keep nothing: each event is counted and let go, so the link, its
// lock, its flow control and the shutdown still run for real.
#include "shell/main_frame.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

void CMainFrame::OnTransactionFiltered(uint32_t, uint32_t) { ++engineEventsDropped_; }
void CMainFrame::OnTransactionModified(uint32_t) { ++engineEventsDropped_; }
void CMainFrame::OnAutoResponderRuleHit(uint32_t) { ++engineEventsDropped_; }
void CMainFrame::OnModifierRuleHit(uint32_t) { ++engineEventsDropped_; }
void CMainFrame::OnDriverActive(uint32_t) { ++engineEventsDropped_; }

void CMainFrame::OnConnectionInfo(uint32_t, uint32_t, const std::string&, const std::string&, uint32_t,
                                  const std::string&, uint32_t, uint32_t, const TimingBlock*, uint32_t, uint32_t) {
    ++engineEventsDropped_;
}

void CMainFrame::OnRequestHeaders(uint32_t, uint32_t, const std::string&, const std::string&, uint32_t, uint32_t,
                                  const std::string&, const std::string&, const std::string&, uint32_t, uint32_t,
                                  const TimingBlock*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                  const std::string&, uint32_t, const std::string&, const std::string&,
                                  const std::string&, const std::string&, const std::string&, uint32_t) {
    ++engineEventsDropped_;
}

void CMainFrame::OnRequestContent(uint32_t, uint32_t, const uint8_t*, uint32_t, int64_t) { ++engineEventsDropped_; }
// The chunk's bytes are freed with `data`.
void CMainFrame::OnRequestContentOwned(uint32_t, uint32_t, OwnedBytes, int64_t) { ++engineEventsDropped_; }

void CMainFrame::OnResponseHeaders(uint32_t, const std::string&, const std::string&, uint32_t, uint32_t,
                                   const TimingBlock*, uint32_t, uint32_t, uint32_t, const std::string&,
                                   const std::string&, const std::string&, const std::string&, uint32_t) {
    ++engineEventsDropped_;
}

void CMainFrame::OnResponseContent(uint32_t, uint32_t, const uint8_t*, uint32_t, int64_t) { ++engineEventsDropped_; }
void CMainFrame::OnResponseContentOwned(uint32_t, uint32_t, OwnedBytes, int64_t) { ++engineEventsDropped_; }

void CMainFrame::OnGrpcMessage(const GrpcMessageChunkRecord*) { ++engineEventsDropped_; }
void CMainFrame::OnWebSocketFrame(const WebSocketFrameChunkRecord*) { ++engineEventsDropped_; }
void CMainFrame::OnSseEventChunk(const SseEventChunkRecord*) { ++engineEventsDropped_; }
void CMainFrame::OnSseSummary(const SseSummaryRecord*) { ++engineEventsDropped_; }
void CMainFrame::OnSseFinalResponseState(const SseFinalStateRecord*) { ++engineEventsDropped_; }

}  // namespace velmora::ui
