// The rows of the headers and trailers tabs, the splitting and order of
// header lines, and the key that keeps the headers tab from refilling.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "session/http_transaction.h"
#include "views/core/header_rows.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;

namespace {

// "name=value" per row, section rows marked with a leading '#'.
std::vector<std::string> Texts(const HeaderRows& rows) {
    std::vector<std::string> texts;
    for (const HeaderRow& row : rows) texts.push_back((row.section ? "#" : "") + row.name + "=" + row.value);
    return texts;
}

// Rows whose names are equal after folding keep no defined order: within
// each run of such rows the texts are sorted, so that only the order between
// names is compared.
std::vector<std::string> WithEqualNamesSorted(const HeaderRows& rows) {
    std::vector<std::string> texts = Texts(rows);
    size_t start = 0;
    // i runs up to rows.size() inclusive, so the final run of equal names is sorted as well.
    for (size_t i = 1; i <= rows.size(); ++i) {
        // Each row is compared with the first row of its run, not with its neighbour, using the
        // same case-insensitive match as the header ordering.
        if (i < rows.size() && velmora::platform::EqualsNoCase(rows[i].name, rows[start].name)) continue;
        std::sort(texts.begin() + static_cast<std::ptrdiff_t>(start), texts.begin() + static_cast<std::ptrdiff_t>(i));
        start = i;
    }
    return texts;
}

// Defaults describe an HTTP/1.1 transaction on stream 0. The cases set only the fields they need
// through designated initializers.
struct SessionTexts {
    int32_t version = velmora::session::kProtocolHttp11;
    uint32_t stream = 0;
    std::string head;
    std::string metadata;
};

// The side under test gets the given head and metadata. The other side gets lines named "z", so
// any row taken from the wrong side shows up in the result. Id 3 gives the key test a transaction
// identity to change later.
std::unique_ptr<HttpTransaction> Make(ViewSide side, const SessionTexts& texts) {
    auto made = std::make_unique<HttpTransaction>();
    HttpTransaction& t = *made;
    t.Id = 3;
    t.ProtocolVersion = texts.version;
    t.StreamId = texts.stream;
    if (side == ViewSide::Request) {
        t.Request.Header = texts.head;
        t.EditGrpc().RequestMetadataRaw = texts.metadata;
        t.Response.Header = "HTTP/1.1 200 OK\r\nZ: response\r\n";
        t.EditGrpc().ResponseMetadataRaw = "z: response";
    } else {
        t.Response.Header = texts.head;
        t.EditGrpc().ResponseMetadataRaw = texts.metadata;
        t.Request.Header = "GET / HTTP/1.1\r\nZ: request\r\n";
        t.EditGrpc().RequestMetadataRaw = "z: request";
    }
    return made;
}

const std::string kH2Head = "GET /p HTTP/2\r\n:method: GET\r\n:path: /p\r\nuser-agent: u\r\n:authority: h\r\n\r\n";

// The first row is always a section row: "[Request]" or "[Response]", with the head's first line
// as its value. HTTP/1.1 fields are sorted by folded name, and lines without ':' are dropped. A
// ":path" line there splits at its first colon, giving an empty name. HTTP/2 sorting with
// pseudo-headers first applies at version 20, or at version 11 with a non-zero stream id. HTTP/3
// metadata is used in text order without engine lines. An empty head yields no rows even when
// metadata exists.
TEST(HeaderRows, TheHeadersTabListsTheFirstLineThenTheFieldsOfTheSide) {
    using R = std::vector<std::string>;
    const R h2Sorted{"#[Request]=GET /p HTTP/2", ":authority=h", ":method=GET", ":path=/p", "user-agent=u"};
    struct Case {
        const char* name;
        ViewSide side;
        SessionTexts texts;
        R rows;
    };
    const Case cases[] = {
        {"HTTP/1.1 sorted, a line without ':' left out",
         ViewSide::Request,
         {.head = "GET / HTTP/1.1\r\nHost: h\r\naccept: */*\r\nUser-Agent: u\r\nno colon\r\n\r\n"},
         {"#[Request]=GET / HTTP/1.1", "accept=*/*", "Host=h", "User-Agent=u"}},
        {"HTTP/1.1 response, repeated names together",
         ViewSide::Response,
         {.head = "HTTP/1.1 200 OK\r\nSet-Cookie: b=2\r\nDate: d\r\nset-cookie: a=1\r\n"},
         {"#[Response]=HTTP/1.1 200 OK", "Date=d", "Set-Cookie=b=2", "set-cookie=a=1"}},
        {"HTTP/1.1 splits pseudo lines at their first ':'",
         ViewSide::Request,
         {.head = "GET / HTTP/1.1\r\n:path: /\r\nb: 2\r\n"},
         {"#[Request]=GET / HTTP/1.1", "=path: /", "b=2"}},
        {"HTTP/2 by version: pseudo-headers first", ViewSide::Request, {.version = 20, .head = kH2Head}, h2Sorted},
        {"HTTP/2-style by stream id", ViewSide::Request, {.version = 11, .stream = 3, .head = kH2Head}, h2Sorted},
        {"HTTP/3 metadata as it stands, without the engine's lines",
         ViewSide::Response,
         {.version = 30,
          .head = "HTTP/3 200\r\nb: head\r\n",
          .metadata = ":status: 200\r\nX-Exhdr-Foo: 1\r\nserver: s\r\n  x-EXHDR-bar: 2\r\n:path: /\r\nbare line\r\nalpha: a"},
         {"#[Response]=HTTP/3 200", ":status=200", ":path=/", "server=s", "bare line=", "alpha=a"}},
        {"metadata of only the engine's lines falls back to the head",
         ViewSide::Response,
         {.version = 20, .head = "HTTP/2 200\r\nz: 1\r\n:status: 200\r\n", .metadata = "x-exhdr-a: 1\r\n\tX-Exhdr-b: 2\r\n"},
         {"#[Response]=HTTP/2 200", ":status=200", "z=1"}},
        {"an empty head shows nothing, not even metadata",
         ViewSide::Response,
         {.version = 20, .head = "", .metadata = "a: 1"},
         {}},
    };
    // Rows whose names are equal except for case keep no defined order, so each such run is sorted
    // before comparing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = Make(c.side, c.texts);
        EXPECT_EQ(WithEqualNamesSorted(BuildHeaderRows(t.get(), c.side)), c.rows);
    }
    EXPECT_TRUE(BuildHeaderRows(nullptr, ViewSide::Response).empty());
}

// Trailer rows put pseudo-headers first and keep the rest in text order. A line without ':'
// becomes a name with an empty value. Only the response side of a non-WebSocket transaction with
// non-blank trailers gets rows, including the "[Trailers]" section row.
TEST(HeaderRows, TrailersKeepTheirTextOrderAndEveryLine) {
    HttpTransaction t;
    t.EditGrpc().TrailersRaw = "grpc-status: 0\r\ngrpc-message: ok\r\nbare\r\n:x: y\r\n";
    EXPECT_EQ(Texts(BuildTrailerRows(&t, ViewSide::Response)),
              (std::vector<std::string>{"#[Trailers]=", ":x=y", "grpc-status=0", "grpc-message=ok", "bare="}));
    EXPECT_TRUE(BuildTrailerRows(&t, ViewSide::Request).empty());
    EXPECT_TRUE(BuildTrailerRows(nullptr, ViewSide::Response).empty());
    t.IsWebsocket = 1;
    EXPECT_TRUE(BuildTrailerRows(&t, ViewSide::Response).empty());
    t.IsWebsocket = 0;
    t.EditGrpc().TrailersRaw = " \r\n\t\r\n ";
    EXPECT_TRUE(BuildTrailerRows(&t, ViewSide::Response).empty()) << "a blank text gives no section row either";
}

// A line of blanks between the fields is a row with an empty name and value,
// in the trailers and in the HTTP/2 metadata block alike.
TEST(HeaderRows, ABlankLineInsideTrailersOrMetadataIsARowWithAnEmptyName) {
    // Here the HTTP/2 metadata is used instead of the head, so "from-head" is absent. Its blank
    // line becomes the "=" row.
    HttpTransaction t;
    t.EditGrpc().TrailersRaw = "grpc-status: 0\r\n \t\r\ngrpc-message: ok";
    EXPECT_EQ(Texts(BuildTrailerRows(&t, ViewSide::Response)),
              (std::vector<std::string>{"#[Trailers]=", "grpc-status=0", "=", "grpc-message=ok"}));

    t.ProtocolVersion = velmora::session::kProtocolHttp2;
    t.Response.Header = "HTTP/2 200\r\n:status: 200\r\nfrom-head: 1\r\n";
    t.EditGrpc().ResponseMetadataRaw = ":status: 200\r\n  \r\ncontent-type: text/plain";
    EXPECT_EQ(Texts(BuildHeaderRows(&t, ViewSide::Response)),
              (std::vector<std::string>{"#[Response]=HTTP/2 200", ":status=200", "=", "content-type=text/plain"}));
    // Metadata of blank lines only is no metadata: the head's fields show.
    t.EditGrpc().ResponseMetadataRaw = " \r\n\t\r\n";
    EXPECT_EQ(Texts(BuildHeaderRows(&t, ViewSide::Response)),
              (std::vector<std::string>{"#[Response]=HTTP/2 200", ":status=200", "from-head=1"}));
}

// A line starting with ':' splits at its second colon; with no second colon it splits at the
// first, leaving an empty name. Other lines split at their first colon, and the value is trimmed.
// A line with no colon at all returns false and leaves both outputs empty.
TEST(HeaderRows, PseudoHeaderLinesSplitAtTheirSecondColon) {
    struct Case {
        std::string line;
        bool split;
        std::string name;
        std::string value;
    };
    const Case cases[] = {
        {":method: GET", true, ":method", "GET"},
        {":a:b:c", true, ":a", "b:c"},
        {":x", true, "", "x"},  // no second ':': split at the first
        {"Host:  h ", true, "Host", "h"},
        {"no colon", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string name, value;
        EXPECT_EQ(SplitPseudoHeaderLine(c.line, name, value), c.split);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(value, c.value);
    }
}

// Pseudo-headers sort before all other names, and names are folded before comparing. That is why
// "[" (0x5B) sorts before "A": "A" folds to 0x61, whereas raw 0x41 would sort first. Names equal
// after folding are less in neither direction. Bytes from 0x80 up compare as unsigned, so 'z'
// (0x7A) sorts before 0xC3. "" is not less than ":" because ":" counts as a pseudo-header.
TEST(HeaderRows, RowsOrderPseudoHeadersFirstThenByFoldedName) {
    struct Case {
        std::string a;
        std::string b;
        bool less;
    };
    const Case cases[] = {
        {":b", "a", true},       {"a", ":b", false},      {":a", ":b", true},
        {"Accept", "host", true}, {"host", "Accept", false}, {"ACCEPT", "accept", false},
        {"accept", "ACCEPT", false}, {"[", "A", true},    // folded before comparing
        {"z", "\xC3\xA9", true}, {"\xC3\xA9", "z", false},  // bytes from 0x80 up are unsigned
        {"", "a", true},         {"", ":", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " < " + c.b);
        EXPECT_EQ(HeaderRowLess({c.a, "2"}, {c.b, "1"}), c.less);
    }
}

TEST(HeaderRows, TheEngineLinesAreRecognisedInAnyCaseAfterBlanks) {
    // An engine line is "x-exhdr-" with its trailing dash, in any case, after optional leading
    // blanks. The prefix must start the line, so "xx-exhdr-" and a value containing it do not
    // count.
    for (const char* line : {"x-exhdr-a: 1", "  X-EXHDR-b", "\tx-Exhdr-"}) EXPECT_TRUE(IsExtraHeaderLine(line)) << line;
    for (const char* line : {"x-exhdr", "a: x-exhdr-b", "xx-exhdr-"}) EXPECT_FALSE(IsExtraHeaderLine(line)) << line;
    // Stripping removes the engine lines and the leading blanks of the kept lines, and leaves no
    // trailing line break.
    EXPECT_EQ(StripExtraHeaderLines("a: 1\r\nx-exhdr-b: 2\r\n c: 3\nX-Exhdr-d"), "a: 1\r\nc: 3");
    EXPECT_EQ(StripExtraHeaderLines("x-exhdr-b: 2\r\n"), "");
}

// NeedsFill returns true on a first call or when the transaction id, head, metadata, protocol
// version or stream id differs from the recorded one, and it then records the new values.
// Appending body data changes none of these, so it does not ask for a refill. A null transaction
// leaves the key invalid, so the next real transaction refills.
TEST(HeaderRows, TheKeyRefillsOnlyForAnotherHeadMetadataOrTransaction) {
    const auto made = Make(ViewSide::Response, {.version = 20, .head = "HTTP/2 200\r\na: 1\r\n", .metadata = "a: 1"});
    HttpTransaction& t = *made;
    HeaderViewKey key;
    EXPECT_TRUE(key.NeedsFill(&t, ViewSide::Response));
    EXPECT_FALSE(key.NeedsFill(&t, ViewSide::Response)) << "the same session again";
    t.Response.AppendChunk(1, "body", 4, 0);
    EXPECT_FALSE(key.NeedsFill(&t, ViewSide::Response)) << "more body";
    t.Response.Header += "b: 2\r\n";
    EXPECT_TRUE(key.NeedsFill(&t, ViewSide::Response)) << "a changed head";
    t.EditGrpc().ResponseMetadataRaw += "\r\nb: 2";
    EXPECT_TRUE(key.NeedsFill(&t, ViewSide::Response)) << "changed metadata";
    t.StreamId = 0;
    t.ProtocolVersion = 11;
    EXPECT_TRUE(key.NeedsFill(&t, ViewSide::Response)) << "another protocol";
    EXPECT_FALSE(key.NeedsFill(&t, ViewSide::Response));
    t.Id = 4;
    EXPECT_TRUE(key.NeedsFill(&t, ViewSide::Response)) << "another transaction";
    key.Invalidate();
    EXPECT_TRUE(key.NeedsFill(&t, ViewSide::Response));
    EXPECT_TRUE(key.NeedsFill(nullptr, ViewSide::Response));
    EXPECT_FALSE(key.IsValid());
    EXPECT_TRUE(key.NeedsFill(&t, ViewSide::Response)) << "after no transaction";
}

}  // namespace
