// Reading permessage-deflate's parameters from a response head.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/permessage_deflate.h"

using namespace velmora::session;

namespace {

// Wraps the given header lines in a 101 response head and ends it with the blank line.
std::string HeadWith(const std::string& headerLines) {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + headerLines +
           "\r\n";
}

struct NegotiationCase {
    const char* name;
    std::string headerLines;
    bool negotiated;
    bool usable;
    bool clientNoContextTakeover;
    bool serverNoContextTakeover;
    int32_t clientBits;
    int32_t serverBits;
    std::string_view note;
};

// A missing extension header leaves the deflate extension not negotiated but usable. An invalid
// bits value makes it unusable and leaves both bits at 15. The older deflate-frame offer wins only
// when it comes first. Header and parameter names match without regard to case, and a bits
// parameter without a value or with empty quotes keeps 15.
TEST(WebSocketNegotiationTest, HeadsNegotiateAsTheirExtensionLinesSay) {
    const std::vector<NegotiationCase> cases = {
        {"no header", "Sec-WebSocket-Accept: abc\r\n", false, true, false, false, 15, 15, ""},
        {"empty header value", "Sec-WebSocket-Extensions:\r\n", false, true, false, false, 15, 15, ""},
        {"no parameters", "Sec-WebSocket-Extensions: permessage-deflate\r\n", true, true, false, false, 15, 15,
         kNoteExtensionAvailable},
        {"client bits without value",
         "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n", true, true, false, false,
         15, 15, kNoteExtensionAvailable},
        {"both bits valid",
         "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits=8; server_max_window_bits=12\r\n",
         true, true, false, false, 8, 12, kNoteExtensionAvailable},
        {"quoted server bits", "Sec-WebSocket-Extensions: permessage-deflate; server_max_window_bits=\"10\"\r\n",
         true, true, false, false, 15, 10, kNoteExtensionAvailable},
        {"leading zero digits", "Sec-WebSocket-Extensions: permessage-deflate; server_max_window_bits=009\r\n",
         true, true, false, false, 15, 9, kNoteExtensionAvailable},
        {"client bits 7", "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits=7\r\n", true,
         false, false, false, 15, 15, kNoteInvalidClientWindowBits},
        {"client bits 16", "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits=16\r\n", true,
         false, false, false, 15, 15, kNoteInvalidClientWindowBits},
        {"client bits 1x", "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits=1x\r\n", true,
         false, false, false, 15, 15, kNoteInvalidClientWindowBits},
        {"client bits huge",
         "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits=99999999999999999999\r\n", true,
         false, false, false, 15, 15, kNoteInvalidClientWindowBits},
        {"server bits signed", "Sec-WebSocket-Extensions: permessage-deflate; server_max_window_bits=+9\r\n",
         true, false, false, false, 15, 15, kNoteInvalidServerWindowBits},
        {"server bits empty quotes",
         "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits=9; server_max_window_bits=\"\"\r\n",
         true, true, false, false, 9, 15, kNoteExtensionAvailable},
        {"both invalid reports the client first",
         "Sec-WebSocket-Extensions: permessage-deflate; server_max_window_bits=3; client_max_window_bits=30\r\n",
         true, false, false, false, 15, 15, kNoteInvalidClientWindowBits},
        {"no context takeover both",
         "Sec-WebSocket-Extensions: permessage-deflate; client_no_context_takeover; "
         "SERVER_NO_CONTEXT_TAKEOVER=x\r\n",
         true, true, true, true, 15, 15, kNoteExtensionAvailable},
        {"server no context takeover only",
         "Sec-WebSocket-Extensions: permessage-deflate;; server_no_context_takeover ;\r\n", true, true, false,
         true, 15, 15, kNoteExtensionAvailable},
        {"several lines joined",
         "Sec-WebSocket-Extensions: foo; bar=1\r\nX-Other: permessage-deflate\r\n"
         "  sec-websocket-EXTENSIONS  : permessage-deflate; server_max_window_bits=11\r\n",
         true, true, false, false, 15, 11, kNoteExtensionAvailable},
        {"older extension first",
         "Sec-WebSocket-Extensions: x-webkit-deflate-frame\r\nSec-WebSocket-Extensions: permessage-deflate\r\n",
         false, false, false, false, 15, 15, kNoteDeflateFrameUnsupported},
        {"older extension after",
         "Sec-WebSocket-Extensions: permessage-deflate; client_no_context_takeover, x-webkit-deflate-frame\r\n",
         true, true, true, false, 15, 15, kNoteExtensionAvailable},
        {"unknown offers passed over",
         "Sec-WebSocket-Extensions: mux; quota=\"1,2\", Permessage-Deflate ; server_max_window_bits=13\r\n", true,
         true, false, false, 15, 13, kNoteExtensionAvailable},
        {"only unknown offers", "Sec-WebSocket-Extensions: mux, deflate-stream\r\n", false, true, false, false,
         15, 15, ""},
        {"bare LF lines", "Sec-WebSocket-Extensions: permessage-deflate; server_max_window_bits=14\n", true, true,
         false, false, 15, 14, kNoteExtensionAvailable},
    };
    for (const NegotiationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each head is parsed on its own, so no case depends on the one before it.
        const WebSocketNegotiation n = NegotiateWebSocketDeflate(HeadWith(c.headerLines));
        EXPECT_EQ(n.Negotiated, c.negotiated);
        EXPECT_EQ(n.Usable, c.usable);
        EXPECT_EQ(n.ClientNoContextTakeover, c.clientNoContextTakeover);
        EXPECT_EQ(n.ServerNoContextTakeover, c.serverNoContextTakeover);
        EXPECT_EQ(n.ClientMaxWindowBits, c.clientBits);
        EXPECT_EQ(n.ServerMaxWindowBits, c.serverBits);
        EXPECT_EQ(n.Note, c.note);
    }
}

// Values are joined with "," exactly as found, so " a" and "b " become " a,b ". A head without a
// line ending is still read.
TEST(WebSocketNegotiationTest, ExtensionLinesAreJoinedUntrimmed) {
    EXPECT_EQ(GetWebSocketExtensionsHeader(""), "");
    EXPECT_EQ(GetWebSocketExtensionsHeader(HeadWith("Sec-WebSocket-Extensions: a\r\nsec-websocket-extensions:b \r\n")),
              " a,b ");
    // A colon inside the value does not move the name's end.
    EXPECT_EQ(GetWebSocketExtensionsHeader("Sec-WebSocket-Extensions: a=\"x:y\""), " a=\"x:y\"");
    // The header name must match whole: a prefixed name such as X-Sec-WebSocket-Extensions does
    // not count.
    EXPECT_EQ(GetWebSocketExtensionsHeader("X-Sec-WebSocket-Extensions: a\r\n"), "");
}

TEST(WebSocketNegotiationTest, SplittingKeepsQuotedDelimiters) {
    // An empty input still yields one empty piece, and a trailing delimiter yields an empty last
    // piece. Pieces are trimmed, and delimiters inside quotes stay part of their piece.
    EXPECT_EQ(SplitQuoted("", ','), std::vector<std::string>{""});
    EXPECT_EQ(SplitQuoted(" a , \"b,c\" ,", ','), (std::vector<std::string>{"a", "\"b,c\"", ""}));
    EXPECT_EQ(SplitQuoted("a;b", ','), std::vector<std::string>{"a;b"});

    // The first item, the extension name, is skipped and empty items are dropped. Names are
    // trimmed and lowercased and the quotes are stripped from values. The later a=2 replaces the
    // earlier A="1", and a lone quote is kept as the value.
    const auto params = ParseWebSocketExtensionParams({"permessage-deflate", "", "A = \"1\"", "b", "a=2", "c=\""});
    EXPECT_EQ(params, (std::map<std::string, std::string>{{"a", "2"}, {"b", ""}, {"c", "\""}}));
}

TEST(WebSocketNegotiationTest, WindowBitsAcceptEightToFifteen) {
    // A leading zero is accepted, so "08" parses to 8.
    for (const char* good : {"8", "15", "08"}) {
        int32_t bits = 15;
        EXPECT_TRUE(ParseWindowBits(good, bits)) << good;
        EXPECT_EQ(bits, std::stoi(good));
    }
    // Spaces, signs, trailing characters and values outside 8 to 15 are rejected, and `bits` keeps
    // its earlier value of 12.
    for (const char* bad : {"7", "16", " 9", "9 ", "-9", "1x", "0"}) {
        int32_t bits = 12;
        EXPECT_FALSE(ParseWindowBits(bad, bits)) << bad;
        EXPECT_EQ(bits, 12);
    }
    int32_t bits = 12;
    // An empty value, as from a bits parameter given with no "=", is accepted and leaves the
    // current value unchanged.
    EXPECT_TRUE(ParseWindowBits("", bits));
    EXPECT_EQ(bits, 12);
}

}  // namespace
