#pragma once
// Transactions and sessions-grid rows for the chart tests: each session made
// with its timing and sizes, found again by its id as the main window's store
// finds it, and forgotten to stand for a session removed meanwhile.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "link/timing_block.h"
#include "session/http_transaction.h"
#include "tools/core/chart_report.h"

namespace charttest {

struct SessionSpec {
    velmora::link::TimingBlock timing;
    uint32_t requestBody = 0;
    uint32_t responseBody = 0;
    uint32_t webSocketBytes = 0;  // on each side
    std::string requestHead = "GET / HTTP/1.1\r\n";
    std::string responseHead = "HTTP/1.1 200 OK\r\n";
};

// A timing that starts connecting at `start` and has every phase 10 ms long.
inline velmora::link::TimingBlock Phases(int64_t start) {
    return {start, start + 10, start + 20, start + 30, start + 40, start + 50, 0, 0};
}

class ChartSessions {
public:
    // A new session with the next id (from 1) and the URL "http://host/<id>".
    velmora::session::HttpTransaction& Add(const SessionSpec& spec) {
        auto& t = transactions_.emplace_back();
        t.Id = static_cast<uint32_t>(transactions_.size());
        t.Url = "http://host/" + std::to_string(t.Id);
        t.Timings = spec.timing;
        t.Request.Header = spec.requestHead;
        t.Response.Header = spec.responseHead;
        t.Request.ContentSizeRaw = spec.requestBody;
        t.Response.ContentSizeRaw = spec.responseBody;
        t.Request.WebSocketBytesOnWire = spec.webSocketBytes;
        t.Response.WebSocketBytesOnWire = spec.webSocketBytes;
        byId_[t.Id] = &t;
        entries_.push_back({t.Id, &t, nullptr});
        return t;
    }
    // The session is found no more by its id.
    void Forget(uint32_t id) { byId_.erase(id); }

    velmora::ui::TransactionLookup Lookup() {
        return [this](uint32_t id) -> const velmora::session::HttpTransaction* {
            auto it = byId_.find(id);
            return it == byId_.end() ? nullptr : it->second;
        };
    }
    // Every session's row, in the order they were added.
    std::vector<const velmora::ui::GridRowEntry*> Rows() const {
        std::vector<const velmora::ui::GridRowEntry*> rows;
        for (const auto& entry : entries_) rows.push_back(&entry);
        return rows;
    }
    velmora::session::HttpTransaction& At(size_t index) { return transactions_[index]; }

private:
    std::deque<velmora::session::HttpTransaction> transactions_;
    std::deque<velmora::ui::GridRowEntry> entries_;
    std::map<uint32_t, velmora::session::HttpTransaction*> byId_;
};

}  // namespace charttest
