#pragma once
// The invariants of the Server-Sent Events a transaction still assembles from
// their chunks (session/record_stream_state.h), shared by the targets that
// feed it chunks.
//
// An event that never had a gap keeps no received map: every byte it holds
// arrived, in Data and, after it, in the pieces handed over whole; a final
// chunk would have completed it. The first gap makes the map, one mark per
// byte of Data, after the pieces were joined to Data; a final chunk fixed the
// length of an event still pending with a map below a byte that never came.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz_input.h"
#include "session/http_transaction.h"

namespace velmora::fuzz {

// One pending event. `walkMarks` also reads the received map byte by byte (up
// to 256 KiB an event): the marks, their count and the gap below the length.
inline void CheckPendingSseEvent(const session::SsePartialEvent& event, bool walkMarks) {
    uint64_t pieceBytes = 0;
    for (const link::OwnedBytes& piece : event.Pieces) {
        FUZZ_CHECK(piece.Length > 0 && piece.Data != nullptr);
        pieceBytes += piece.Length;
    }
    FUZZ_CHECK(pieceBytes == event.PieceBytes);
    FUZZ_CHECK(event.HeldBytes() <= session::kMaxSseEventBytes);
    FUZZ_CHECK(event.ExpectedLength == -1 ||
               (event.ExpectedLength >= 0 && static_cast<uint32_t>(event.ExpectedLength) <= event.HeldBytes()));
    if (event.ReceivedMap.empty()) {
        FUZZ_CHECK(event.ReceivedCount == event.HeldBytes());
        FUZZ_CHECK(event.ExpectedLength == -1);
        return;
    }
    FUZZ_CHECK(event.Pieces.empty() && event.PieceBytes == 0);
    FUZZ_CHECK(event.ReceivedMap.size() == event.Data.size());
    FUZZ_CHECK(event.ReceivedCount <= event.Data.size());
    if (!walkMarks) return;
    FUZZ_CHECK(std::all_of(event.ReceivedMap.begin(), event.ReceivedMap.end(), [](uint8_t m) { return m <= 1; }));
    const auto received = std::count(event.ReceivedMap.begin(), event.ReceivedMap.end(), uint8_t{1});
    FUZZ_CHECK(static_cast<uint32_t>(received) == event.ReceivedCount);
    if (event.ExpectedLength >= 0) {
        FUZZ_CHECK(std::memchr(event.ReceivedMap.data(), 0, static_cast<size_t>(event.ExpectedLength)) != nullptr);
    }
}

// Every pending event of `t`, the limits on them and their byte account.
inline void CheckPendingSseEvents(const session::HttpTransaction& t, bool walkMarks) {
    FUZZ_CHECK(t.PendingSseEvents().size() <= session::kMaxPendingSseEvents);
    FUZZ_CHECK(t.PendingSseBytes() <= session::kMaxPendingSseBytes);
    uint64_t charged = 0;
    for (const auto& [number, event] : t.PendingSseEvents()) {
        FUZZ_CHECK(number > 0);
        CheckPendingSseEvent(event, walkMarks);
        charged += event.Charge();
    }
    FUZZ_CHECK(charged == t.PendingSseBytes());
}

}  // namespace velmora::fuzz
