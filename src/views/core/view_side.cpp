/*
 * Picks the request or response part of a transaction, and judges whether that side's body is
 * still arriving.
 */
#include "views/core/view_side.h"

namespace velmora::ui {
using namespace velmora::session;

const MessagePart& SidePart(const SessionItem& transaction, ViewSide side) {
    return side == ViewSide::Request ? transaction.Request : transaction.Response;
}

bool IsContentIncomplete(const SessionItem* transaction, ViewSide side) {
    if (transaction == nullptr) return false;
    // An SSE response is judged only by its two flags, never by byte counts: it stays incomplete
    // until the final state or the summary arrives.
    if (side == ViewSide::Response && transaction->IsSse != 0) {
        return transaction->Sse().SseFinalResponseStateReceived == 0 && transaction->Sse().SseSummaryReceived == 0;
    }
    const MessagePart& part = SidePart(*transaction, side);
    // A part whose ContentSizeUnzip is 0 or less counts as complete. For example, 500 of 1200
    // bytes is incomplete.
    return part.ContentSizeUnzip > 0 && part.ContentBytes < part.ContentSizeUnzip;
}

}  // namespace velmora::ui
