#pragma once
// The side of a transaction that a request or response view shows, and what
// the views ask of that side before they fill a tab.
#include "session/message_part.h"
#include "session/session_item.h"

namespace velmora::ui {

// The request view (pane 1011) and the response view (pane 1012).
enum class ViewSide : int { Request = 1, Response = 2 };

// The request or the response part of `transaction`.
const session::MessagePart& SidePart(const session::SessionItem& transaction, ViewSide side);

// Whether the side's body is still arriving: the response of a
// Server-Sent-Events session until its final state or its summary came;
// any other part while it holds fewer body bytes than its unzipped size.
// False without a transaction.
bool IsContentIncomplete(const session::SessionItem* transaction, ViewSide side);

}  // namespace velmora::ui
