#pragma once
// Sessions with bodies for the export tests, and views of a folder tree.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session/http_transaction.h"

namespace exports_test {

using velmora::session::HttpTransaction;

// A session of `url` (its host and path split as the main window does) with
// the given heads and bodies; a body is stored in three chunks (so a file
// must join them), none when empty.
std::unique_ptr<HttpTransaction> MakeBodySession(uint32_t id, const std::string& url,
                                                 const std::string& requestHead, const std::string& requestBody,
                                                 const std::string& responseHead,
                                                 const std::string& responseBody);

// The same with the host and path set directly, for names no URL would give.
std::unique_ptr<HttpTransaction> MakeRawSession(uint32_t id, const std::string& host, const std::string& path,
                                                const std::string& responseHead,
                                                const std::string& responseBody);

// A response head with this Content-Type.
std::string ResponseHead(const std::string& contentType);

// Every entry below `root` by its path relative to `root`, never following a
// symbolic link: "dir", "file:<bytes>", "link:<target>" or "other". Entries
// under `skip` (a relative path) are left out.
std::map<std::string, std::string> SnapshotTree(const std::string& root, const std::string& skip = {});

// The raw pointers of `owned`, for the exports' lists.
std::vector<HttpTransaction*> Pointers(const std::vector<std::unique_ptr<HttpTransaction>>& owned);

}  // namespace exports_test
