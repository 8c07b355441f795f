// The synthetic transactions that grid tests and benchmarks share.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "session/content_category.h"
#include "synthetic_transactions.h"

namespace {

using namespace velmora::session;
using velmora::sim::MakeSyntheticTransactions;
using velmora::sim::SyntheticOptions;

// True when text finishes with end; an end longer than text gives false before compare could index
// out of range.
bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Across 5000 records, ids run from 1 without gaps, client and server ids each count up on their
// own, and the mix must reach many hosts, apps and connections, 13 categories and every checked
// flag.
TEST(SyntheticTransactions, SpreadOverHostsApplicationsCategoriesAndFlags) {
    const auto records = MakeSyntheticTransactions(5000);
    ASSERT_EQ(records.size(), 5000u);
    std::set<std::string> hosts, apps;
    std::set<uint32_t> connections;
    std::set<ContentCategory> categories;
    size_t failedConnections = 0, suffixed = 0, plain = 0, errors = 0, bookmarked = 0, modified = 0, inbound = 0;
    uint32_t expectedId = 1, clients = 0, servers = 0;
    for (const auto& record : records) {
        EXPECT_EQ(record->Id, expectedId++);
        if (record->IsClient != 0) {
            EXPECT_EQ(record->ClientId, ++clients);
        } else {
            EXPECT_EQ(record->ServerId, ++servers);
            ++inbound;
        }
        hosts.insert(record->ServerName);
        apps.insert(record->App);
        connections.insert(record->ConnectionId);
        categories.insert(GetContentCategory(record.get()));
        (EndsWith(record->App, " x64") || EndsWith(record->App, " x86") ? suffixed : plain)++;
        errors += record->IsError != 0;
        modified += record->IsModified != 0;
        if (record->IsBookmarked != 0) {
            ++bookmarked;
            EXPECT_FALSE(record->Comment.empty());
        }
        // A record with a request header but no method is allowed only when it is marked as an
        // error.
        EXPECT_FALSE(record->Method.empty() && record->IsError == 0 && !record->Request.Header.empty());
        // A URL without "://" counts as a failed connection; one with it must have a path.
        if (record->Url.find("://") != std::string::npos) {
            EXPECT_FALSE(record->UrlPath.empty()) << record->Url;
        } else {
            ++failedConnections;
        }
        // Without payloads by default: the sizes stay, the blocks go.
        EXPECT_TRUE(record->Request.Blocks.empty());
        EXPECT_TRUE(record->Response.Blocks.empty());
    }
    EXPECT_GT(hosts.size(), 1000u);
    EXPECT_GE(apps.size(), 20u);
    EXPECT_GT(suffixed, 0u);
    EXPECT_GT(plain, 0u);
    EXPECT_GE(connections.size(), 24u);
    // Thirteen distinct content categories must show up across the records.
    EXPECT_EQ(categories.size(), 13u);
    EXPECT_GT(errors, 0u);
    EXPECT_GT(bookmarked, 0u);
    EXPECT_GT(modified, 0u);
    EXPECT_GT(inbound, 0u);
    EXPECT_GT(failedConnections, 0u);
}

// Seed 3 twice must give equal URLs, apps, bodies and sizes, while seed 4 must change at least one
// URL. KeepPayloads keeps the blocks, so some response must have one.
TEST(SyntheticTransactions, SameSeedSameRecords) {
    SyntheticOptions options;
    options.Seed = 3;
    options.KeepPayloads = true;
    const auto a = MakeSyntheticTransactions(300, options);
    const auto b = MakeSyntheticTransactions(300, options);
    options.Seed = 4;
    const auto c = MakeSyntheticTransactions(300, options);
    ASSERT_EQ(a.size(), b.size());
    size_t withBody = 0, differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->Url, b[i]->Url);
        EXPECT_EQ(a[i]->App, b[i]->App);
        EXPECT_EQ(a[i]->Response.ContentBytes, b[i]->Response.ContentBytes);
        EXPECT_EQ(a[i]->GetTotalSize(), b[i]->GetTotalSize());
        withBody += !a[i]->Response.Blocks.empty();
        differing += a[i]->Url != c[i]->Url;
    }
    EXPECT_GT(withBody, 0u);
    EXPECT_GT(differing, 0u);
}

}  // namespace
