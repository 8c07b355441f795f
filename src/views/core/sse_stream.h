#pragma once
// The list of a Server-Sent-Events response: one item per completed event,
// in the order the transaction stores them, every row in the response group.
#include <string_view>

#include "session/http_transaction.h"
#include "session/session_item.h"
#include "views/core/stream_display.h"

namespace velmora::ui {

inline constexpr std::string_view kSseProtocol = "SSE";

// The type of an event that names none; the pane's type filter offers it.
inline constexpr std::string_view kSseDefaultEventType = "Message";
// The Pretty text of an event without data.
inline constexpr std::string_view kSseNoDataText = "(no data)";
// Captions of the rows only events have.
inline constexpr std::string_view kSseEventRowCaption = "Event";
inline constexpr std::string_view kSseIdRowCaption = "ID";

// The item of `event`, numbered `number`: received, its type (or "Message"),
// its data's size, offset, preview, Pretty (formatted when the data is a
// JSON object or array), Raw (the data up to its first zero byte) and Hex
// texts, and its rows.
StreamDisplayItem BuildSseEventItem(const session::HttpTransaction* transaction,
                                    const session::SseEventRecord& event, int number);

// The view of the transaction's events ("SSE"; protocol only without a
// transaction). Its items carry what the list shows (number, received, type,
// size, offset, preview); their rows, texts and preferred tab wait for
// BuildSseItemDetails (DetailsReady false): a long stream's refresh then
// costs the list rows of what was added.
StreamView BuildSseStreamView(const session::HttpTransaction* transaction);
// The same view, built with the help of the view on display of the same
// transaction: its items whose event and offset base did not change are
// taken over, up to the first that did. `shown` is consumed.
StreamView BuildSseStreamView(const session::HttpTransaction* transaction, StreamView&& shown);

// Gives an item of the transaction's view whose details wait the rows, texts
// and preferred tab BuildSseEventItem makes (DetailsReady then true). False,
// the item unchanged, when the details are there already, the transaction no
// longer holds the item's event as it was when the item was built, or memory
// runs out.
bool BuildSseItemDetails(const session::HttpTransaction* transaction, StreamDisplayItem& item);

}  // namespace velmora::ui
