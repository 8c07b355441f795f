// The find window's search over 1,000,000 synthetic sessions (the count can
// be given as the first argument): request and response heads of realistic
// size, a small body on most sessions and a larger one in 4 KiB blocks on
// some. Printed for a text found nowhere (so every row is read), per scope
// and case mode: the time of one search over all rows, sessions per second
// and MB/s of the bytes in scope (target at least 500 MB/s for head texts and
// for content); then a whole-word search for a word that stands inside many
// longer words and never alone, so that most of its hits are rejected.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/find_in_sessions.h"
#include "session/http_transaction.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;
using velmora::session::MessagePart;

namespace {

const char* const kHosts[] = {"api.example.com", "www.example.org", "cdn.static-files.net", "login.accounts.test",
                              "telemetry.vendor.io", "img.photos.example"};
const char* const kWords[] = {"alpha", "order", "customer", "invoice", "delivery", "payment", "account", "history"};

uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    x ^= x >> 16;
    return x;
}

std::string RequestHead(uint32_t n) {
    const char* host = kHosts[n % 6];
    std::string head = (n % 7 == 0 ? "POST /api/v2/" : "GET /api/v2/") + std::string(kWords[n % 8]) + "/" +
                       std::to_string(Mix(n) % 100000) + "?lang=en-US&page=" + std::to_string(n % 40) + " HTTP/1.1\r\n";
    head += "Host: " + std::string(host) + "\r\n";
    head += "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
            "Safari/537.36\r\n";
    head += "Accept: application/json, text/plain, */*\r\nAccept-Language: en-US,en;q=0.9\r\n";
    head += "Accept-Encoding: gzip, deflate, br\r\nConnection: keep-alive\r\n";
    head += "Cookie: sid=" + std::to_string(Mix(n + 7)) + "; prefs=dark; region=eu-west\r\n";
    head += "Referer: https://" + std::string(host) + "/app/" + kWords[(n + 3) % 8] + "\r\n\r\n";
    return head;
}

std::string ResponseHead(uint32_t n) {
    std::string head = n % 11 == 0 ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n";
    head += "Server: nginx/1.25.3\r\nDate: Mon, 14 Dec 2026 12:00:00 GMT\r\n";
    head += "Content-Type: application/json; charset=utf-8\r\nContent-Length: " + std::to_string(n % 900) + "\r\n";
    head += "Cache-Control: private, max-age=0, no-cache\r\nVary: Accept-Encoding, Origin\r\n";
    head += "X-Request-Id: " + std::to_string(Mix(n)) + "-" + std::to_string(Mix(n + 1)) + "\r\n";
    head += "Strict-Transport-Security: max-age=31536000; includeSubDomains\r\n\r\n";
    return head;
}

// JSON-like text of about `size` bytes.
std::string Body(uint32_t n, size_t size) {
    std::string body = "{\"items\":[";
    for (uint32_t i = 0; body.size() < size; ++i) {
        body += "{\"id\":" + std::to_string(Mix(n + i) % 100000) + ",\"name\":\"" + kWords[(n + i) % 8] +
                "\",\"version\":\"server-" + std::to_string(i) + "\",\"everything\":true},";
    }
    body += "]}";
    return body;
}

// Blocks of at most `blockSize` bytes, each ending before an item's "{", so
// that no word is cut in two (a cut word would stand alone at a block's edge).
void AddBlocks(MessagePart& part, const std::string& body, size_t blockSize) {
    for (size_t at = 0; at < body.size();) {
        size_t length = body.size() - at;
        if (length > blockSize) {
            const size_t cut = body.rfind('{', at + blockSize - 1);
            length = cut != std::string::npos && cut > at ? cut - at : blockSize;
        }
        part.AppendChunk(1, body.data() + at, static_cast<uint32_t>(length), 0);
        at += length;
    }
}

class VectorRows : public FindRows {
public:
    explicit VectorRows(const std::vector<std::unique_ptr<HttpTransaction>>& sessions) : sessions_(sessions) {}
    int RowCount() const override { return static_cast<int>(sessions_.size()); }
    const HttpTransaction* RowTransaction(int row) const override { return sessions_[row].get(); }
    void FocusRow(int) override {}

private:
    const std::vector<std::unique_ptr<HttpTransaction>>& sessions_;
};

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::vector<std::unique_ptr<HttpTransaction>> sessions;
    sessions.reserve(static_cast<size_t>(count));
    double headBytes = 0;
    double contentBytes = 0;
    for (long i = 0; i < count; ++i) {
        const auto n = static_cast<uint32_t>(i);
        auto t = std::make_unique<HttpTransaction>();
        t->Id = n + 1;
        t->Request.Header = RequestHead(n);
        t->Response.Header = ResponseHead(n);
        const uint32_t kind = Mix(n) % 100;
        if (n % 7 == 0) AddBlocks(t->Request, Body(n, 160), 4096);
        if (kind < 3) AddBlocks(t->Response, Body(n, 8000 + Mix(n) % 16000), 4096);  // larger, in blocks
        else if (kind < 92) AddBlocks(t->Response, Body(n, 200 + Mix(n) % 700), 4096);
        headBytes += static_cast<double>(t->Request.Header.size() + t->Response.Header.size());
        contentBytes += static_cast<double>(t->Request.ContentBytes + t->Response.ContentBytes);
        sessions.push_back(std::move(t));
    }
    std::printf("%ld sessions: %.1f MB of head texts, %.1f MB of content\n", count, headBytes / 1e6,
                contentBytes / 1e6);

    VectorRows rows(sessions);
    const auto run = [&](const FindRequest& request, double bytes, const char* what) {
        SessionsSearch search;
        const auto start = std::chrono::steady_clock::now();
        const FindOutcome outcome = search.FindNext(rows, request);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-38s %-10s %8.1f ms %12.0f sessions/s %8.0f MB/s%s\n", what,
                    request.matchCase ? "match case" : "any case", seconds * 1e3, static_cast<double>(count) / seconds,
                    bytes / 1e6 / seconds, outcome == FindOutcome::Found ? "  (found!)" : "");
    };
    struct Scope {
        FindScope scope;
        const char* name;
        double bytes;
    } const scopes[] = {{FindScope::HeadsAndContent, "heads and content, found nowhere", headBytes + contentBytes},
                        {FindScope::HeadsOnly, "heads only, found nowhere", headBytes},
                        {FindScope::ContentOnly, "content only, found nowhere", contentBytes}};
    for (const Scope& scope : scopes)
        for (const bool matchCase : {false, true}) run({"session-token-absent", scope.scope, matchCase, false}, scope.bytes, scope.name);
    // "ver" stands in server, version, every, Vary, deliVERy: always inside a longer word.
    for (const bool matchCase : {false, true})
        run({"ver", FindScope::HeadsAndContent, matchCase, true}, headBytes + contentBytes, "whole word \"ver\", rejected often");
    return 0;
}
