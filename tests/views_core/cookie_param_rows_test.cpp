// The rows of the cookies, URL-parameter and form-data tabs, read from heads,
// URLs and bodies as they come off the wire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/body_text.h"
#include "session/head_text.h"
#include "views/core/cookie_param_rows.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;

namespace {

// A transaction as the store fills it from its URL and heads.
struct Fixture {
    // Fills the transaction as the store does. The URL display strings must be accepted. The heads
    // are then set, and the method and request Content-Type are read from the request head. The
    // defaults are a bare GET and a bare 200 head.
    explicit Fixture(std::string_view url, std::string requestHead = "GET / HTTP/1.1\r\n\r\n",
                     std::string responseHead = "HTTP/1.1 200 OK\r\n\r\n") {
        EXPECT_TRUE(t.SetUrlDisplayStrings(url)) << url;
        t.Url = url;
        t.Request.Header = std::move(requestHead);
        t.Response.Header = std::move(responseHead);
        // These two reads come after the head assignment, since both parse t.Request.Header.
        t.Method = velmora::session::SplitRequestLine(t.Request.Header);
        t.RequestContentType = velmora::session::GetHeaderValue(t.Request.Header, "content-type:");
    }
    // AppendChunk must not return a negative result. Both declared sizes then equal the bytes
    // held, so the body counts as complete after every call. A test may lower or raise
    // ContentSizeUnzip afterwards to make it incomplete.
    void AddRequestBody(std::string_view body) {
        ASSERT_GE(t.Request.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0), 0);
        t.Request.ContentSizeRaw = t.Request.ContentSizeUnzip = t.Request.ContentBytes;
    }
    HttpTransaction t;
};

// "name=value" for a top-level row, "  name=value" for a child of the row
// listed last before it without indent.
std::vector<std::string> Lines(const NameValueRows& rows) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        const NameValueRow& row = rows[i];
        // Top-level rows also pass this check only if kNoParentRow compares below every index, 0
        // included.
        EXPECT_LT(row.Parent, static_cast<int>(i)) << "a parent comes before its children";
        if (row.Parent != kNoParentRow) {
            EXPECT_EQ(rows[row.Parent].Parent, kNoParentRow) << "one level";
        }
        // The two-space indent is added in front of the name, and the name may itself start with a
        // blank. For example, "; HttpOnly" renders as three spaces before "HttpOnly=".
        lines.push_back((row.Parent == kNoParentRow ? "" : "  ") + row.Name + "=" + row.Value);
    }
    return lines;
}

// Runs AddParamRows on a fresh list, so each case sees only its own rows.
std::vector<std::string> ParamLines(std::string_view text) {
    NameValueRows rows;
    AddParamRows(rows, text);
    return Lines(rows);
}

std::string Repeat(std::string_view piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Escapes are decoded once, and '+' is kept. Any broken escape, including a short one, a non-hex
// one or %00, returns the whole input unchanged. So does an output longer than
// kMaxDecodedValueBytes. The limit cases below trace it: kMax-1 'x' plus "%41" decodes to exactly
// kMax bytes, while kMax 'x' plus "%41" would need kMax+1 and comes back as given.
TEST(UrlDecodeValueTest, DecodesEscapesAndKeepsTheTextWhenOneIsBroken) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // kMaxDecodedValueBytes escapes, decoding to exactly kMaxDecodedValueBytes 'A' bytes, the
    // largest output that fits.
    const std::string at = Repeat("%41", kMaxDecodedValueBytes);
    const Case cases[] = {
        {"a%20b", "a b"},
        {"1+2", "1+2"},  // '+' is not a blank here
        {"%4a%4A%7e", "JJ~"},
        {"%E2%82%ac", "\xE2\x82\xAC"},
        {"%FF%fe", "\xFF\xFE"},  // bytes, whatever they encode
        {"%01", "\x01"},
        {"", ""},
        {"plain", "plain"},
        {"%25", "%"},
        {"%2541", "%41"},  // decoded once only
        // broken escapes leave the whole value as it was
        {"50%", "50%"},
        {"%4", "%4"},
        {"a%4g", "a%4g"},
        {"%G1%20", "%G1%20"},
        {"%%41", "%%41"},
        {"%20%", "%20%"},
        {"a%00b", "a%00b"},
        {"%0", "%0"},
        // the output limit: one byte short of the buffer for the terminator
        {at, std::string(kMaxDecodedValueBytes, 'A')},
        {at + "%41", at + "%41"},
        {std::string(kMaxDecodedValueBytes - 1, 'x') + "%41", std::string(kMaxDecodedValueBytes - 1, 'x') + "A"},
        {std::string(kMaxDecodedValueBytes, 'x') + "%41", std::string(kMaxDecodedValueBytes, 'x') + "%41"},
        {std::string(kMaxDecodedValueBytes, 'x'), std::string(kMaxDecodedValueBytes, 'x')},
        {std::string(kMaxDecodedValueBytes + 1, 'x'), std::string(kMaxDecodedValueBytes + 1, 'x')},
    };
    for (const Case& c : cases) {
        // Shows only the first 40 characters and the length, since the limit cases are long.
        SCOPED_TRACE(::testing::PrintToString(c.text.substr(0, 40)) + " of " + std::to_string(c.text.size()));
        EXPECT_EQ(UrlDecodeValue(c.text), c.expected);
    }
}

TEST(UrlDecodeValueTest, HugeValueComesBackWhole) {
    // 4 << 20 is 4,194,304 escapes, 12 MiB of text, far past the limit. It must come back equal,
    // not cut or partly decoded.
    const std::string huge = Repeat("%41", 4 << 20);
    EXPECT_EQ(UrlDecodeValue(huge), huge);
}

// Only '&' splits pieces, and empty pieces add no row. A piece without '=' becomes a name with an
// empty value, unstripped. With '=', leading blanks go from name and value. The value is decoded;
// the name is not. Decoded bytes that are not UTF-8 show as Latin-1 characters, so "%E4%F6" gives
// ä and ö in UTF-8.
TEST(ParamRowsTest, PiecesBecomeRowsWithDecodedValues) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"q=a%20b&x=1+2&y", {"q=a b", "x=1+2", "y="}},
        {"", {}},
        {"?", {}},
        {"&", {}},
        {"&&a=1&&b=2&", {"a=1", "b=2"}},
        {"?a=1", {"?a=1"}},  // a form body keeps its '?'
        {"??", {"?" "?="}},
        {"  a=  1 &b= x", {"a=1 ", "b=x"}},  // leading blanks go from name and value
        {" y", {" y="}},                      // without '=' the piece stands as it is
        {"a=b=c", {"a=b=c"}},
        {"=v", {"=v"}},
        {"a=", {"a="}},
        {"%41=%41", {"%41=A"}},  // names are not decoded
        {"a=1&a=2&a=1", {"a=1", "a=2", "a=1"}},
        {"v=50%&w=%zz&x=%00", {"v=50%", "w=%zz", "x=%00"}},
        {"q=%E4%F6", {"q=\xC3\xA4\xC3\xB6"}},          // decoded Latin-1 bytes show as their characters
        {"n\xE9=%C3%A9", {"n\xC3\xA9=\xC3\xA9"}},        // UTF-8 stays as it is
        {"json=%7B%22a%22%3A1%7D", {"json={\"a\":1}"}},
        {"a=1;b=2", {"a=1;b=2"}},  // only '&' separates parameters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(ParamLines(c.text), c.lines);
    }
}

// An empty text or a single '?' counts as no query. Anything after one leading '?' counts, a bare
// fragment included.
TEST(ParamRowsTest, HasQueryTextIgnoresOneLeadingQuestionMark) {
    EXPECT_FALSE(HasQueryText(""));
    EXPECT_FALSE(HasQueryText("?"));
    EXPECT_TRUE(HasQueryText("??"));
    EXPECT_TRUE(HasQueryText("?a"));
    EXPECT_TRUE(HasQueryText("#f"));
}

TEST(ParamRowsTest, ManyPiecesGiveOneRowEach) {
    NameValueRows rows;
    // 200000 copies of "k=v%21&": the trailing '&' adds no row, so there is exactly one decoded
    // row per piece.
    AddParamRows(rows, Repeat("k=v%21&", 200000));
    ASSERT_EQ(rows.size(), 200000u);
    EXPECT_EQ(rows.back(), (NameValueRow{"k", "v!", kNoParentRow}));
}

// The request side reads Cookie and Cookie2 fields in any case, in head order. It splits on ';'
// and '&', and every piece is top-level. The response side reads Set-Cookie and Set-Cookie2. There
// the first non-empty piece is the cookie and later pieces are its children. Values are not
// URL-decoded, but Latin-1 bytes become UTF-8. An empty Cookie: field still counts for HasCookies
// though it gives no rows.
TEST(CookieRowsTest, CookieFieldsOfEachSide) {
    struct Case {
        const char* name;
        ViewSide side;
        std::string head;
        bool hasCookies;
        std::vector<std::string> lines;
    };
    const ViewSide req = ViewSide::Request;
    const ViewSide resp = ViewSide::Response;
    const Case cases[] = {
        {"request list", req, "GET / HTTP/1.1\r\nHost: a\r\ncookie: a=1; b=2\r\n\r\n", true, {"a=1", "b=2"}},
        {"Cookie2", req, "GET / HTTP/1.1\r\nCOOKIE2: $Version=\"1\"\r\n\r\n", true, {"$Version=\"1\""}},
        {"fields in head order", req, "GET / HTTP/1.1\r\nCookie: a=1\r\nAccept: */*\r\nCookie: b=2;c\r\n\r\n",
         true, {"a=1", "b=2", "c="}},
        {"request '&'", req, "GET / HTTP/1.1\r\nCookie: a=1&2\r\n\r\n", true, {"a=1", "2="}},
        {"empty pieces", req, "GET / HTTP/1.1\r\nCookie: ;;a=1;&;\r\n\r\n", true, {"a=1"}},
        {"blank piece", req, "GET / HTTP/1.1\r\nCookie: a=1; ;b=\r\n\r\n", true, {"a=1", " =", "b="}},
        {"empty value", req, "GET / HTTP/1.1\r\nCookie:\r\n\r\n", true, {}},
        {"duplicates", req, "GET / HTTP/1.1\r\nCookie: a=1; a=1\r\n\r\n", true, {"a=1", "a=1"}},
        {"value with '='", req, "GET / HTTP/1.1\r\nCookie: t=YWJj==; =x\r\n\r\n", true, {"t=YWJj==", "=x"}},
        {"not decoded", req, "GET / HTTP/1.1\r\nCookie: n=a%20b+c\r\n\r\n", true, {"n=a%20b+c"}},
        {"Latin-1 bytes", req, "GET / HTTP/1.1\r\nCookie: n=\xE9t\xE9\r\n\r\n", true, {"n=\xC3\xA9t\xC3\xA9"}},
        {"set-cookie in a request", req, "GET / HTTP/1.1\r\nSet-Cookie: a=1\r\n\r\n", false, {}},
        {"longer names", req, "GET / HTTP/1.1\r\nX-Cookie: a=1\r\nCookies: b\r\nCookie3: c\r\n\r\n", false, {}},
        {"request line with ':'", req, "GET http://cookie:80/ HTTP/1.1\r\n\r\n", false, {}},
        {"line without colon after a cookie", req, "GET / HTTP/1.1\r\nCookie: a=1\r\n b=2\r\n\r\n", true, {"a=1"}},
        {"bare LF lines", req, "GET / HTTP/1.1\nCookie: a=1\n\n", true, {"a=1"}},
        {"no head", req, "", false, {}},
        {"response cookie with attributes", resp,
         "HTTP/1.1 200 OK\r\nSet-Cookie: id=7; Path=/; HttpOnly\r\n\r\n", true, {"id=7", "  Path=/", "   HttpOnly="}},
        {"two cookies", resp,
         "HTTP/1.1 200 OK\r\nset-cookie: b=2; Secure\r\nContent-Length: 0\r\nSET-COOKIE2: a=1; Version=1\r\n\r\n", true,
         {"b=2", "   Secure=", "a=1", "  Version=1"}},
        {"without separator", resp, "HTTP/1.1 200 OK\r\nSet-Cookie: token\r\n\r\n", true, {"token="}},
        {"response '&'", resp, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1&2\r\n\r\n", true, {"a=1", "  2="}},
        {"trailing separator", resp, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1;\r\n\r\n", true, {"a=1"}},
        {"empty first piece", resp, "HTTP/1.1 200 OK\r\nSet-Cookie: ;a=1; b\r\n\r\n", true, {"a=1", " b="}},
        {"expiry date", resp,
         "HTTP/1.1 200 OK\r\nSet-Cookie: s=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=0\r\n\r\n", true,
         {"s=1", "  Expires=Wed, 21 Oct 2015 07:28:00 GMT", "  Max-Age=0"}},
        {"cookie in a response", resp, "HTTP/1.1 200 OK\r\nCookie: a=1\r\n\r\n", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh transaction per case, with only the case's side given a head; the other side
        // stays empty.
        HttpTransaction t;
        (c.side == req ? t.Request : t.Response).Header = c.head;
        EXPECT_EQ(HasCookies(&t, c.side), c.hasCookies);
        EXPECT_EQ(Lines(BuildCookieRows(&t, c.side)), c.lines);
    }
}

// A null transaction has neither cookies nor rows. A WebSocket session's head still shows the tab,
// but its rows stay empty.
TEST(CookieRowsTest, NoRowsWithoutTransactionOrOnWebSocket) {
    EXPECT_FALSE(HasCookies(nullptr, ViewSide::Request));
    EXPECT_TRUE(BuildCookieRows(nullptr, ViewSide::Response).empty());

    HttpTransaction t;
    t.IsWebsocket = 1;
    t.Request.Header = "GET /chat HTTP/1.1\r\nUpgrade: websocket\r\nCookie: a=1\r\n\r\n";
    EXPECT_TRUE(HasCookies(&t, ViewSide::Request)) << "the tab is there";
    EXPECT_TRUE(BuildCookieRows(&t, ViewSide::Request).empty()) << "and stays empty";
}

TEST(CookieRowsTest, HugeHeadOfManyCookieFields) {
    HttpTransaction t;
    // 100000 fields of two pieces each give 200000 rows, all top-level, the last from the last
    // field.
    t.Request.Header = "GET / HTTP/1.1\r\n" + Repeat("Cookie: a=1; b=2\r\n", 100000) + "\r\n";
    const NameValueRows rows = BuildCookieRows(&t, ViewSide::Request);
    ASSERT_EQ(rows.size(), 200000u);
    EXPECT_EQ(rows.back(), (NameValueRow{"b", "2", kNoParentRow}));
}

// Rows come from the URL's query. One leading '?' is dropped, and a fragment stays in the last
// value. A bare "#frag" becomes a name-only row. "th%E9" decodes to a lone 0xE9 byte, shown as é
// in UTF-8. Null and WebSocket sessions give nothing.
TEST(QueryParamRowsTest, QueryOfTheUrl) {
    struct Case {
        const char* url;
        bool hasParams;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"http://h/p?q=a%20b&x=1+2&y", true, {"q=a b", "x=1+2", "y="}},
        {"http://h/p?", false, {}},
        {"http://h/p", false, {}},
        {"http://h/p??a=1", true, {"?a=1"}},  // one '?' goes
        {"https://h:8443/search?q=caf%C3%A9&q=th%E9#top", true, {"q=caf\xC3\xA9", "q=th\xC3\xA9#top"}},
        {"http://h/p#frag", true, {"#frag="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Fixture f(c.url);
        EXPECT_EQ(HasQueryParams(&f.t), c.hasParams);
        EXPECT_EQ(Lines(BuildQueryParamRows(&f.t)), c.lines);
    }
    EXPECT_FALSE(HasQueryParams(nullptr));
    EXPECT_TRUE(BuildQueryParamRows(nullptr).empty());
    // It has a query, yet a WebSocket session must still give no rows.
    Fixture socket("http://h/chat?room=1");
    socket.t.IsWebsocket = 1;
    EXPECT_TRUE(BuildQueryParamRows(&socket.t).empty());
}

// The tab applies only to a POST, in any case, whose Content-Type is
// application/x-www-form-urlencoded in any case, parameters allowed, with a non-empty text body.
// Control bytes, an empty body, GET, multipart and a missing type all turn it off.
TEST(FormParamRowsTest, FormTabAppliesToUrlencodedTextPosts) {
    struct Case {
        const char* name;
        const char* head;
        std::string body;
        bool applies;
    };
    const Case cases[] = {
        {"plain", "POST /f HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n", "a=1", true},
        {"case and charset", "post /f HTTP/1.1\r\ncontent-type: Application/X-WWW-Form-URLEncoded; charset=UTF-8\r\n\r\n",
         "a=1", true},
        {"binary body", "POST /f HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n",
         std::string("a=\x01\x02", 4), false},
        {"empty body", "POST /f HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n", "", false},
        {"GET", "GET /f HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n", "a=1", false},
        {"multipart", "POST /f HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=x\r\n\r\n", "a=1", false},
        {"no type", "POST /f HTTP/1.1\r\n\r\n", "a=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f("http://h/f", c.head);
        // An empty body adds no chunk, so the body stays absent rather than zero-length.
        if (!c.body.empty()) f.AddRequestBody(c.body);
        EXPECT_EQ(HasFormParams(&f.t), c.applies);
    }
    EXPECT_FALSE(HasFormParams(nullptr));
}

// A complete body stores the key and gives its rows. An incomplete one stores the key with no
// rows. Over the limit, a single row named by kFormattedViewerNote takes their place. Null and
// WebSocket sessions store nothing. The URL's "u=1" never appears: only the body is read.
TEST(FormParamRowsTest, BodyStatesDecideTheRowsAndTheKey) {
    const char* head = "POST /f HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n";

    Fixture complete("http://h/f?u=1", head);
    complete.AddRequestBody("name=J%C3%B6rg+M&empty=&flag");
    FormParamRows form = BuildFormParamRows(&complete.t);
    EXPECT_TRUE(form.StoreKey);
    EXPECT_EQ(Lines(form.Rows), (std::vector<std::string>{"name=J\xC3\xB6rg+M", "empty=", "flag="}));

    Fixture incomplete("http://h/f", head);
    incomplete.AddRequestBody("a=1&b=");
    // 100 bytes declared against the 6 received makes the body incomplete.
    incomplete.t.Request.ContentSizeUnzip = 100;
    form = BuildFormParamRows(&incomplete.t);
    EXPECT_TRUE(form.StoreKey);
    EXPECT_TRUE(form.Rows.empty());

    Fixture large("http://h/f", head);
    // 16384 × 4 bytes = 65536 bytes. 48 such chunks make 3 MiB, over the limit; 32 make 2 MiB,
    // still parsed.
    const std::string chunk = Repeat("k=v&", 16384);  // 64 KiB
    for (int i = 0; i < 48; ++i) large.AddRequestBody(chunk);  // 3 MiB
    form = BuildFormParamRows(&large.t);
    EXPECT_TRUE(form.StoreKey);
    EXPECT_EQ(Lines(form.Rows), std::vector<std::string>{std::string(velmora::session::kFormattedViewerNote) + "="});

    Fixture atLimit("http://h/f", head);
    for (int i = 0; i < 32; ++i) atLimit.AddRequestBody(chunk);  // 2 MiB: still parsed
    form = BuildFormParamRows(&atLimit.t);
    // 32 × 16384 = 524288 pieces, one row each.
    EXPECT_EQ(form.Rows.size(), 32u * 16384u);

    Fixture socket("http://h/f", head);
    socket.AddRequestBody("a=1");
    socket.t.IsWebsocket = 1;
    form = BuildFormParamRows(&socket.t);
    EXPECT_FALSE(form.StoreKey);
    EXPECT_TRUE(form.Rows.empty());

    form = BuildFormParamRows(nullptr);
    EXPECT_FALSE(form.StoreKey);
    EXPECT_TRUE(form.Rows.empty());
}

// Outside an event stream, a side is incomplete only when a non-zero declared size exceeds the
// bytes received. For an SSE session, the response is incomplete until the final state or a
// summary arrives, whatever the sizes say. The request side always goes by sizes. A null
// transaction is never incomplete.
TEST(ViewSideTest, ContentIncompleteWhileBytesOrTheEventStreamAreMissing) {
    struct Case {
        const char* name;
        int isSse;
        int finalState;
        int summary;
        uint32_t unzip;
        uint32_t bytes;
        bool request;
        bool response;
    };
    const Case cases[] = {
        {"no size given", 0, 0, 0, 0, 10, false, false},
        {"all there", 0, 0, 0, 10, 10, false, false},
        {"more than said", 0, 0, 0, 10, 12, false, false},
        {"still arriving", 0, 0, 0, 10, 4, true, true},
        {"event stream open", 1, 0, 0, 0, 0, false, true},
        {"event stream open, request short", 1, 0, 0, 10, 4, true, true},
        {"event stream ended", 1, 1, 0, 10, 4, true, false},
        {"event stream summed up", 1, 0, 1, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction t;
        t.IsSse = c.isSse;
        // Set even when isSse is 0, so the non-SSE rows show these fields are then ignored.
        t.EditSse().SseFinalResponseStateReceived = c.finalState;
        t.EditSse().SseSummaryReceived = c.summary;
        // Both parts get the same sizes, so the two sides differ only by the event-stream rule.
        for (velmora::session::MessagePart* part : {&t.Request, &t.Response}) {
            part->ContentSizeUnzip = c.unzip;
            part->ContentBytes = c.bytes;
        }
        EXPECT_EQ(IsContentIncomplete(&t, ViewSide::Request), c.request);
        EXPECT_EQ(IsContentIncomplete(&t, ViewSide::Response), c.response);
    }
    EXPECT_FALSE(IsContentIncomplete(nullptr, ViewSide::Response));
}

}  // namespace
