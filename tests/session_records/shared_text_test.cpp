/*
 * Tests of SharedText, a string value whose equal non-empty contents share one entry in a
 * process-wide table. TableSize counts the entries, and an entry goes away once its last holder
 * drops it; empty values never enter the table. SharedText reads like a string, and any edit
 * affects only the holder being edited. The last test writes and copies fields on several threads
 * at once and requires the table to end at the size it began with.
 */
#include "session/shared_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace velmora::session;

namespace {

TEST(SharedTextTest, EqualValuesShareOneCopyThatGoesWithItsLastHolder) {
    // Sizes are measured against this starting count, because other tests in the process may leave
    // entries in the table.
    const size_t before = SharedText::TableSize();
    {
        SharedText a = "shared-text-host.example";
        SharedText b;
        b = std::string("shared-text-host.example");
        SharedText c = a;
        SharedText other = "shared-text-other.example";
        EXPECT_TRUE(a.SharesWith(b));
        EXPECT_TRUE(a.SharesWith(c));
        EXPECT_FALSE(a.SharesWith(other));
        // Three holders of the host value count as one entry, so two distinct values give two
        // entries.
        EXPECT_EQ(SharedText::TableSize(), before + 2);

        // A holder that moves on leaves the others their value.
        b = "shared-text-other.example";
        EXPECT_TRUE(b.SharesWith(other));
        EXPECT_EQ(a, "shared-text-host.example");
        c.clear();
        EXPECT_TRUE(c.empty());
        EXPECT_EQ(a.Get(), "shared-text-host.example");
        // a still holds the host value alone, so its entry remains.
        EXPECT_EQ(SharedText::TableSize(), before + 2);
        a = "";
        EXPECT_EQ(SharedText::TableSize(), before + 1);  // the host's last holder let go

        // The move hands over other's hold on the entry without adding or dropping one.
        SharedText moved = std::move(other);
        EXPECT_TRUE(moved.SharesWith(b));
        EXPECT_EQ(SharedText::TableSize(), before + 1);
    }
    // Leaving the scope destroys every holder, and with them both entries.
    EXPECT_EQ(SharedText::TableSize(), before);

    // Empty texts keep nothing.
    SharedText none = "";
    SharedText copyOfNone = none;
    // Empty values have no entry, so even a copy does not share with its source.
    EXPECT_FALSE(none.SharesWith(copyOfNone));
    EXPECT_EQ(SharedText::TableSize(), before);
}

TEST(SharedTextTest, ReadsAndWritesAsAString) {
    SharedText text = "text/html";
    EXPECT_EQ(text.size(), 9u);
    EXPECT_STREQ(text.c_str(), "text/html");
    EXPECT_EQ(std::string_view(text), "text/html");
    EXPECT_EQ(text.find('/'), 4u);
    EXPECT_EQ(text.rfind('t'), 6u);
    EXPECT_EQ(text.substr(5), "html");
    EXPECT_TRUE(text.starts_with("text/"));
    EXPECT_TRUE(text.ends_with("html"));
    EXPECT_EQ("type " + text, "type text/html");
    EXPECT_EQ(text + "; charset=utf-8", "text/html; charset=utf-8");
    EXPECT_TRUE(text == std::string("text/html"));
    EXPECT_TRUE(std::string_view("text/html") == text);
    EXPECT_FALSE(text == "text/htm");

    // Each edit is applied to a copy. The original must keep its value, which shows an edit never
    // reaches other holders of the same entry.
    const std::function<void(SharedText&)> writes[] = {
        [](SharedText& t) { t += "; q=1"; },
        [](SharedText& t) { t.append("; q=1"); },
        [](SharedText& t) { t.assign(std::string("text/html; q=1")); },
        [](SharedText& t) { t = std::string_view("text/html; q=1x").substr(0, 14); },
    };
    for (size_t i = 0; i < std::size(writes); ++i) {
        SharedText written = text;
        writes[i](written);
        EXPECT_EQ(written.Get(), "text/html; q=1") << "write " << i;
        EXPECT_EQ(text.Get(), "text/html") << "write " << i;
    }

}

// Fields written and copied on several threads at once keep the table whole:
// every value reads back as written and the table ends as it began.
TEST(SharedTextTest, ThreadsWritingAtOnceKeepTheTableWhole) {
    // The threads share values, so they create and drop the same table entries at the same time.
    const size_t before = SharedText::TableSize();
    const std::vector<std::string> values = {"shared-a", "shared-b", "shared-c", "shared-d", "shared-e"};
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    // Each thread counts its failures in its own slot, so the counters themselves never race.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            std::vector<SharedText> fields(8);
            for (int i = 0; i < kRounds; ++i) {
                const std::string& value = values[static_cast<size_t>(i + n) % values.size()];
                SharedText& field = fields[static_cast<size_t>(i) % fields.size()];
                // Each round overwrites a field and copies it, so the thread both drops an old
                // value's hold and takes new holds on the shared value.
                field = value;
                SharedText copy = field;
                if (copy.Get() != value) ++wrong[static_cast<size_t>(n)];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int n = 0; n < kThreads; ++n) EXPECT_EQ(wrong[static_cast<size_t>(n)], 0) << "thread " << n;
    EXPECT_EQ(SharedText::TableSize(), before);
}

}  // namespace
