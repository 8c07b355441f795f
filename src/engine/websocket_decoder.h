#pragma once
// The permessage-deflate decoding state of one transaction's WebSocket
// messages. A transaction creates it when it first decodes a message and
// destroys it with itself; code that creates or destroys one includes this
// header, everything else knows the type by name only.
struct WebSocketDecoderState {};
