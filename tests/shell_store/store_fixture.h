#pragma once
// A transaction store over fake seams: the refresh and the window notices
// write each call as one line of a log, the clock and the memory reading are
// values the test sets. Usage notes and the Java note go to a real profile in
// the test's private folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/engine_messages.h"
#include "platform/diag_log.h"
#include "platform/profile.h"
#include "shell/core/transaction_store.h"
#include "shell/core/usage_counters.h"
#include "support/test_env.h"

namespace storetest {

using namespace velmora::link;
using namespace velmora::platform;
using namespace velmora::session;
using namespace velmora::ui;

using Log = std::vector<std::string>;

inline const char* ListName(HitCountList list) {
    switch (list) {
        case HitCountList::HttpFilter: return "filter";
        case HitCountList::AutoResponder: return "autoresponder";
        case HitCountList::Modifier: return "modifier";
    }
    return "?";
}

class FakeRefresh : public IStoreRefresh {
public:
    bool sizing = false;
    Log log;

    bool IsSizing() const override { return sizing; }
    void SetDeferredStatusBar() override { log.push_back("owe status bar"); }
    void SetDeferredRefresh() override { log.push_back("owe refresh"); }
    void SetDeferredHitCounts(HitCountList list) override { log.push_back(std::string("owe hits ") + ListName(list)); }
    void QueueTransactionRow(HttpTransaction* t, bool isNew, int64_t delta) override {
        log.push_back(std::string(isNew ? "new row " : "changed row ") + std::to_string(t->Id) + " " +
                      std::to_string(delta));
    }
    void ScheduleGridRedraw() override { log.push_back("grid redraw"); }
    void ArmRefreshTimers(bool force) override { log.push_back(force ? "arm refresh force" : "arm refresh"); }
    void StartTimer(MainFrameTimer timer, int ms) override {
        log.push_back("timer " + std::to_string(static_cast<int>(timer)) + " " + std::to_string(ms));
    }
};

class FakeNotices : public IStoreNotices {
public:
    int activeRows = 0;
    Log log;
    std::vector<HitCountMap> handedOver;

    void SetGridEmptyText(SessionGrid grid, const std::string& text) override {
        log.push_back(std::string(grid == SessionGrid::Outbound ? "outbound text: " : "inbound text: ") + text);
    }
    int ActiveGridRowCount() const override { return activeRows; }
    void HandOverHitCounts(HitCountList list, const HitCountMap& hits) override {
        log.push_back(std::string("hits to ") + ListName(list));
        handedOver.push_back(hits);
    }
    void ShowJavaMessageBar() override { log.push_back("java bar"); }
    void ShowMemoryMessageBox(const std::string& text) override { log.push_back("memory box: " + text); }
    void ShowCaptureState(bool stopped) override { log.push_back(stopped ? "capture stopped" : "capture running"); }
};

// The guard's clock and memory reading.
struct FakeProbes {
    uint32_t tick = 1000;
    std::optional<uint64_t> privateBytes = uint64_t{100} << 20;
    int readings = 0;
};

inline TimingBlock Times(int64_t sendStart, int64_t recvEnd = 0) {
    TimingBlock t;
    t.conStart = sendStart > 0 ? sendStart - 5 : 0;
    t.conEnd = sendStart > 0 ? sendStart - 1 : 0;
    t.sendStart = sendStart;
    t.sendEnd = sendStart;
    t.recvStart = recvEnd;
    t.recvEnd = recvEnd;
    t.reserved = 77;
    return t;
}

inline RequestHeadersRecord RequestHead(uint32_t id, bool isClient, int64_t sendStart,
                                        const std::string& url = "http://www.example.com/index.html",
                                        uint32_t rawSize = 0) {
    RequestHeadersRecord r;
    r.Head.TransactionId = id;
    r.Head.Timing = Times(sendStart);
    r.Head.Time = sendStart;
    r.ProcessName = "browser";
    r.Is64bit = 1;
    r.IsClient = isClient ? 1 : 0;
    r.Url = url;
    r.RequestHead = "GET /index.html HTTP/1.1\r\nHost: www.example.com\r\n\r\n";
    r.ContentSizeRaw = rawSize;
    r.ContentSizeUnzip = rawSize;
    return r;
}

inline ResponseHeadersRecord ResponseHead(uint32_t id, int64_t sendStart, int64_t recvEnd, uint32_t rawSize = 0) {
    ResponseHeadersRecord r;
    r.Head.TransactionId = id;
    r.Head.Timing = Times(sendStart, recvEnd);
    r.Head.Time = recvEnd;
    r.StatusCode = "HTTP/1.1 200 OK";
    r.ResponseHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n";
    r.ContentSizeRaw = rawSize;
    r.ContentSizeUnzip = rawSize;
    return r;
}

// A store with capture running, over the fakes and a private profile.
class StoreTest : public testing::Test {
protected:
    StoreTest() {
        profile.Open(Profile::UserProfilePath());
        Restart();
    }

    // A new store over the same profile (as at the next window creation).
    void Restart() {
        store.reset();
        store = std::make_unique<TransactionStore>(
            refresh, notices, usage, profile,
            StoreProbes{[this] { return probes.tick; },
                        [this] {
                            ++probes.readings;
                            return probes.privateBytes;
                        }});
        store->SetCaptureStopped(false);
        notices.log.clear();
    }

    void ClearLogs() {
        refresh.log.clear();
        notices.log.clear();
    }

    // The diagnostics log's lines that hold `text`.
    static std::vector<std::string> DiagnosticLines(const std::string& text) {
        std::vector<std::string> found;
        const std::string all = testsupport::ReadFileText(DiagnosticLogPath());
        size_t at = 0;
        while (at < all.size()) {
            size_t end = all.find('\n', at);
            if (end == std::string::npos) end = all.size();
            const std::string line = all.substr(at, end - at);
            if (line.find(text) != std::string::npos) found.push_back(line);
            at = end + 1;
        }
        return found;
    }

    // A profile value of the root as another reader of the file sees it.
    std::optional<int64_t> StoredNote(const std::string& section, const std::string& name) const {
        Profile reader;
        reader.LoadReadOnly(Profile::UserProfilePath());
        const auto value = reader.Get(section, name);
        if (!value) return std::nullopt;
        return std::get<int64_t>(*value);
    }

    testsupport::TestEnvironment env;
    Profile profile;
    UsageOnceFlags flags;
    UsageCounters usage{profile, [] { return false; }, flags};
    FakeRefresh refresh;
    FakeNotices notices;
    FakeProbes probes;
    std::unique_ptr<TransactionStore> store;
};

}  // namespace storetest
