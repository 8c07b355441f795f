/*
 * Builds HTTP sessions with bodies for the export tests and reads a folder tree back as a map.
 * MakeBodySession fills a transaction's URL, heads and both message parts, and AddBody splits each
 * body into chunks. MakeRawSession reuses it with a placeholder URL, then overwrites the host and
 * path. SnapshotTree walks a directory without following links and records each entry's kind, plus
 * the bytes of regular files, so tests can compare trees as maps. Pointers hands out raw pointers
 * while the caller keeps ownership.
 */
#include "exports_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace exports_test {

namespace fs = std::filesystem;

namespace {

void AddBody(velmora::session::MessagePart& part, const std::string& body) {
    // The piece size rounds up, so at most three chunks cover the body. For example, 10 bytes give
    // pieces of 4, which makes chunks at offsets 0, 4 and 8 of 4, 4 and 2 bytes. An empty body
    // gives a piece of 0, but the loop condition is false at once, so no chunk is added.
    const size_t piece = (body.size() + 2) / 3;
    for (size_t at = 0; at < body.size(); at += piece) {
        const std::string chunk = body.substr(at, piece);
        // Each chunk is placed at its byte offset. The helper stops the test here if appending
        // returns a negative value.
        ASSERT_GE(part.AppendChunk(static_cast<int32_t>(at), chunk.data(), static_cast<uint32_t>(chunk.size()), 1),
                  0);
    }
    // The raw size is the whole body length even when no chunk was added.
    part.ContentSizeRaw = static_cast<uint32_t>(body.size());
}

}  // namespace

std::unique_ptr<HttpTransaction> MakeBodySession(uint32_t id, const std::string& url,
                                                 const std::string& requestHead, const std::string& requestBody,
                                                 const std::string& responseHead,
                                                 const std::string& responseBody) {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = id;
    t->Url = url;
    t->SetUrlDisplayStrings(url);
    t->Request.Header = requestHead;
    t->Response.Header = responseHead;
    AddBody(t->Request, requestBody);
    AddBody(t->Response, responseBody);
    return t;
}

std::unique_ptr<HttpTransaction> MakeRawSession(uint32_t id, const std::string& host, const std::string& path,
                                                const std::string& responseHead,
                                                const std::string& responseBody) {
    // The URL and request line only serve to build the session. Host and path are then replaced,
    // so they can hold names no URL parse would produce.
    auto t = MakeBodySession(id, "http://placeholder/", "GET / HTTP/1.1\r\n\r\n", "", responseHead, responseBody);
    t->ServerName = host;
    t->UrlPath = path;
    return t;
}

std::string ResponseHead(const std::string& contentType) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\n\r\n";
}

std::map<std::string, std::string> SnapshotTree(const std::string& root, const std::string& skip) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        // A match is the skip path itself or anything starting with it plus a slash. So skip
        // "chosen" leaves out "chosen/a" but keeps "chosenx".
        if (!skip.empty() && (relative == skip || relative.rfind(skip + "/", 0) == 0)) {
            // Recursion into a skipped real directory is cancelled so nothing beneath it is
            // visited. A link is never recursed into by this iterator.
            if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
            continue;
        }
        // symlink_status describes the link itself, so a link to a directory is recorded as
        // "link:" rather than "dir".
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            entries[relative] = "link:" + fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(status)) {
            entries[relative] = "dir";
        } else if (fs::is_regular_file(status)) {
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            entries[relative] = "file:" + bytes.str();
        } else {
            entries[relative] = "other";
        }
    }
    return entries;
}

std::vector<HttpTransaction*> Pointers(const std::vector<std::unique_ptr<HttpTransaction>>& owned) {
    std::vector<HttpTransaction*> pointers;
    for (const auto& t : owned) pointers.push_back(t.get());
    return pointers;
}

}  // namespace exports_test
