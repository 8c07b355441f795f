// The request composer's texts without a window: a fresh request, the Host
// header from the URL, the texts a captured session gives, what one Send hands
// to the transport and what it remembers in the rules store.
#include "tools/core/composer_model.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/rules_store.h"
#include "session/http_transaction.h"

using namespace velmora::tools;
using velmora::rules::ComposerRequest;
using velmora::rules::RulesStore;
using velmora::rules::SettingsSendResult;
using velmora::session::HttpTransaction;
using velmora::session::LexerKind;

namespace {

TEST(ComposerModel, NewRequestHasTheDefaultLinesAndNoFinalLineEnd) {
    const ComposerTexts texts = NewComposerRequest("Corvantis/1.2.3");
    EXPECT_EQ(texts.method, "GET");
    EXPECT_EQ(texts.url, "http://");
    EXPECT_EQ(texts.head, "User-Agent: Corvantis/1.2.3\r\nAccept: */*");
    EXPECT_EQ(texts.body, "");
    EXPECT_EQ(GetBodyLexerKind(texts), LexerKind::None);
}

TEST(ComposerModel, HostHeaderFollowsTheUrlsHostAndPort) {
    const struct Case {
        const char* url;
        const char* head;  // the head after UpdateHostHeader on "Accept: */*"
    } cases[] = {
        {"http://example.com:8080/x", "Accept: */*\r\nHost: example.com:8080\r\n"},
        {"http://example.com/x", "Accept: */*\r\nHost: example.com\r\n"},
        {"https://example.com/x", "Accept: */*\r\nHost: example.com\r\n"},
        {"http://example.com:443/", "Accept: */*\r\nHost: example.com\r\n"},
        {"https://example.com:80/", "Accept: */*\r\nHost: example.com\r\n"},
        {"https://example.com:8443", "Accept: */*\r\nHost: example.com:8443\r\n"},
        {"http://[::1]:8080/", "Accept: */*\r\nHost: [::1]:8080\r\n"},
        {"http://[2001:db8::5]/", "Accept: */*\r\nHost: [2001:db8::5]\r\n"},
        {"http://user:pw@example.com:81/", "Accept: */*\r\nHost: example.com:81\r\n"},
        // No scheme, no host: the head is left as it is (not even normalised).
        {"example.com/path", "Accept: */*"},
        {"http://", "Accept: */*"},
        {"", "Accept: */*"},
        {" http://example.com/", "Accept: */*"},  // split as typed: a leading blank is no scheme
    };
    for (const Case& c : cases) {
        // The aggregate order is method, url, head, body.
        ComposerTexts texts{"GET", c.url, "Accept: */*", ""};
        // The URL is streamed into the failure message so that a failing case names itself.
        EXPECT_EQ(UpdateHostHeader(texts).head, c.head) << c.url;
    }
    // An existing Host line is replaced, not repeated.
    EXPECT_EQ(UpdateHostHeader({"GET", "http://b.test:9/", "Host: a.test\r\nX: 1\r\n", ""}).head,
              "Host: b.test:9\r\nX: 1\r\n");
}

// The host limit is exclusive: a host of kSubmitUrlPartBuffer - 1 characters comes back whole,
// while one of exactly kSubmitUrlPartBuffer characters gives nullopt.
TEST(ComposerModel, HostLongerThanTheTransportsBufferSetsNoHeader) {
    const std::string fits(kSubmitUrlPartBuffer - 1, 'a');
    const std::string tooLong(kSubmitUrlPartBuffer, 'a');
    EXPECT_EQ(ComposerHostValue("http://" + fits + "/"), fits);
    EXPECT_EQ(ComposerHostValue("http://" + tooLong + "/"), std::nullopt);
}

// A CR, LF, DEL or tab inside the host makes ComposerHostValue give nullopt. UpdateHostHeader then
// returns the head untouched, without even the trailing CRLF, so none of those bytes reach the
// head.
TEST(ComposerModel, AHostWithAControlByteAddsNoHeaderLine) {
    for (const char* url : {"http://a\r\nX-Extra;1/", "http://a\nb/", "http://a\x7f.test/", "http://a\tb:81/"}) {
        EXPECT_EQ(ComposerHostValue(url), std::nullopt) << url;
        EXPECT_EQ(UpdateHostHeader({"GET", url, "Accept: */*", ""}).head, "Accept: */*") << url;
    }
}

// Fills a transaction with a fixed POST to shop.test:8080 and the given raw head. The transaction
// is returned by reference so the call can be passed straight to ComposerTextsFromTransaction.
HttpTransaction& WithRequest(HttpTransaction& t, std::string head, std::string body) {
    t.Method = "POST";
    t.Url = "http://shop.test:8080/cart?id=4";
    t.Request.Header = std::move(head);
    // The body goes in as a single chunk, and only when it is non-empty, so the empty-body cases
    // leave the request with no data at all.
    if (!body.empty()) t.Request.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0);
    return t;
}

// The first head line, the request line, is dropped and the rest is rewritten with CRLF line ends.
// A stale Host line is replaced by one from the URL, and Content-Length is recomputed from the
// body, so "a=1&b=2" gives 7. A binary body is not shown, and an empty shown body gets no
// Content-Length line at all.
TEST(ComposerModel, SessionTextsDropTheRequestLineThenMergeHostAndLength) {
    const struct Case {
        const char* what;
        std::string head;
        std::string body;
        std::string composedHead;
        std::string composedBody;
    } cases[] = {
        {"text body", "POST /cart?id=4 HTTP/1.1\r\nHost: old\r\nContent-Length: 1\r\n", "a=1&b=2",
         "Host: shop.test:8080\r\nContent-Length: 7\r\n", "a=1&b=2"},
        {"head without a line feed", "POST /cart HTTP/1.1", "", "Host: shop.test:8080\r\n", ""},
        {"binary body gives none", "POST / HTTP/1.1\r\nContent-Length: 4\r\nX: y\r\n", std::string("\x00\x01\x02\xff", 4),
         "X: y\r\nHost: shop.test:8080\r\n", ""},
        {"LF only head", "POST / HTTP/1.1\nAccept: a\n", "hi", "Accept: a\r\nHost: shop.test:8080\r\nContent-Length: 2\r\n",
         "hi"},
    };
    for (const Case& c : cases) {
        HttpTransaction t;
        // A fresh transaction per case keeps one case's body chunk from reaching the next.
        const ComposerTexts texts = ComposerTextsFromTransaction(WithRequest(t, c.head, c.body));
        EXPECT_EQ(texts.method, "POST") << c.what;
        EXPECT_EQ(texts.url, "http://shop.test:8080/cart?id=4") << c.what;
        EXPECT_EQ(texts.head, c.composedHead) << c.what;
        EXPECT_EQ(texts.body, c.composedBody) << c.what;
    }
}

// The stored Content-Length of 99 is replaced by 7, the byte count of {"a":1}. The File field
// plays no part in the texts. The application/json type makes the body lexer Json.
TEST(ComposerModel, LoadedRequestGetsItsContentLengthRecomputed) {
    ComposerRequest stored;
    stored.Method = "PUT";
    stored.Url = "http://a.test/";
    stored.Headers = "Content-Type: application/json\r\nContent-Length: 99\r\n";
    stored.Content = "{\"a\":1}";
    stored.File = "/ignored";
    const ComposerTexts texts = LoadComposerRequest(stored);
    EXPECT_EQ(texts.head, "Content-Type: application/json\r\nContent-Length: 7\r\n");
    EXPECT_EQ(texts.body, stored.Content);
    EXPECT_EQ(GetBodyLexerKind(texts), LexerKind::Json);

    // A store that never remembered a request: its default method and URL,
    // an empty head and body.
    const ComposerTexts fresh = LoadComposerRequest(RulesStore().CurrentRequest);
    EXPECT_EQ(fresh, (ComposerTexts{"GET", "http://", "", ""}));
}

// The job gets a trimmed, upper-cased method, the URL without its trailing blank and CRLF, and
// headers without the leading empty line and final CRLF. The remembered copy keeps the raw method
// and URL and the head as shown after the updates. Content-Length goes from 1 to 5, the length of
// "body!", and Host is still derived from the URL despite its trailing " \r\n".
TEST(ComposerModel, SendTrimsTheJobButRemembersTheTextsAsTyped) {
    const ComposerTexts typed{" post\t", "http://api.test:81/v1 \r\n", "\r\nAccept: */*\r\nContent-Length: 1\r\n",
                              "body!"};
    const ComposerSend send = PrepareComposerSend(typed, 2);
    // The head after the updates: Host added, Content-Length corrected.
    EXPECT_EQ(send.shown.head, "\r\nAccept: */*\r\nContent-Length: 5\r\nHost: api.test:81\r\n");
    EXPECT_EQ(send.job.Method, "POST");
    EXPECT_EQ(send.job.Url, "http://api.test:81/v1");
    EXPECT_EQ(send.job.Headers, "Accept: */*\r\nContent-Length: 5\r\nHost: api.test:81");
    EXPECT_EQ(send.job.Body, "body!");
    EXPECT_EQ(send.job.ProtocolMode, 2);
    ASSERT_TRUE(send.remembered.has_value());
    EXPECT_EQ(send.remembered->Method, " post\t");
    EXPECT_EQ(send.remembered->Url, typed.url);
    EXPECT_EQ(send.remembered->Headers, send.shown.head);
    EXPECT_EQ(send.remembered->Content, "body!");
    EXPECT_EQ(send.remembered->Enabled, 1);
    EXPECT_EQ(send.remembered->Name, "");
    // BuildComposerRequest itself trims nothing.
    EXPECT_EQ(BuildComposerRequest(typed, "n").Url, typed.url);
}

// Without a scheme no Host line is added. Only the Content-Length rewrite touches the head, giving
// it a trailing CRLF, which the job's headers drop again.
TEST(ComposerModel, UrlWithoutSchemeGetsNoHostAndGoesOutAsTyped) {
    const ComposerSend send = PrepareComposerSend({"GET", "example.test", "Accept: */*", ""}, 0);
    EXPECT_EQ(send.shown.head, "Accept: */*\r\n");  // normalised by the Content-Length removal only
    EXPECT_EQ(send.job.Url, "example.test");
    EXPECT_EQ(send.job.Headers, "Accept: */*");
}

TEST(ComposerModel, ProtocolModeKeepsOneAndTwoOnly) {
    // Any value other than 1 or 2 becomes 0, so 3 and -1 give 0.
    for (auto [value, mode] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}})
        EXPECT_EQ(ComposerProtocolMode(value), mode) << value;
    // The clamp also applies inside PrepareComposerSend, where 7 becomes 0.
    EXPECT_EQ(PrepareComposerSend({}, 7).job.ProtocolMode, 0);
}

// A body of exactly kMaxRememberedBodyBytes is remembered and one byte more is not. Either way the
// job carries the whole body, and the head gets Host before Content-Length because it started
// empty.
TEST(ComposerModel, OnlyBodiesUpToTheLimitAreRemembered) {
    for (auto [size, remembered] : {std::pair{kMaxRememberedBodyBytes, true}, {kMaxRememberedBodyBytes + 1, false}}) {
        const ComposerSend send = PrepareComposerSend({"POST", "http://a.test/", "", std::string(size, 'x')}, 0);
        EXPECT_EQ(send.remembered.has_value(), remembered) << size;
        EXPECT_EQ(send.job.Body.size(), size);
        EXPECT_EQ(send.shown.head, "Host: a.test\r\nContent-Length: " + std::to_string(size) + "\r\n");
    }
}

TEST(ComposerModel, RememberingKeepsCredentialsAndGivesBackOnATooLargeStore) {
    RulesStore store;
    ComposerRequest previous;
    previous.Method = "GET";
    previous.Url = "http://old.test/";
    store.CurrentRequest = previous;

    ComposerRequest request;
    request.Method = "POST";
    request.Url = "http://new.test/";
    request.Headers = "Authorization: Basic dTpw\r\nProxy-Authorization: Basic eDp5\r\nCookie: s=1\r\n";
    request.Content = "x";

    ComposerRequest seenByPublish;
    // The publish callback runs after CurrentRequest already holds the new request, credential
    // headers included. A successful result with a size of 100 leaves the store as published and
    // returns an empty note.
    const std::string fits = RememberComposerRequest(store, request, [&] {
        seenByPublish = store.CurrentRequest;
        return SettingsSendResult{true, 100};
    });
    EXPECT_EQ(fits, "");
    EXPECT_EQ(seenByPublish, request);
    EXPECT_EQ(store.CurrentRequest, request);

    ComposerRequest other = request;
    other.Url = "http://other.test/";
    // A failed result whose size is one past kMaxSettingsXmlBytes makes RememberComposerRequest
    // put back the request held before the call and return kComposerNotRememberedNote.
    const std::string note = RememberComposerRequest(store, other, [] {
        return SettingsSendResult{false, velmora::rules::kMaxSettingsXmlBytes + 1};
    });
    EXPECT_EQ(note, kComposerNotRememberedNote);
    EXPECT_EQ(store.CurrentRequest, request);
}

}  // namespace
