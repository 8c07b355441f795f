#pragma once
// An engine reader under test: a stand-in engine (mutex and channels) in the
// test's own kernel-object namespace, a client, an event-loop thread playing
// the UI thread, a recording sink, and a window that notes what the reader
// asks of it (drain posts, timers) and which drain pass each slot call
// belongs to.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "link/http_reader.h"
#include "platform/event_loop.h"
#include "support/recording_sink.h"
#include "support/engine_host.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;

namespace readertest {


inline constexpr std::chrono::milliseconds kPatience{30000};

// What the reader did with its window, and the pass of every slot call.
class WindowLog {
public:
    // Called as the drain timer's tick begins, before the reader sees it.
    std::function<void()> onDrainTick;

    void HandlerBegins(uint32_t message, uintptr_t wParam) {
        const bool tick = message == velmora::platform::kTimerMessage && wParam == HttpReader::kDrainTimerId;
        if (tick && onDrainTick) onDrainTick();
        if (message == HttpReader::kTransactionMessage || tick) pass_.fetch_add(1);
    }
    void Posted(uint32_t message) {
        if (message == HttpReader::kTransactionMessage) drainPosts_.fetch_add(1);
    }
    void TimerSet(uintptr_t id, uint32_t intervalMs) {
        std::lock_guard lock(mutex_);
        timers_.emplace_back(id, intervalMs);
    }
    // Called for each slot call, on the window's thread.
    void NoteCall() {
        std::lock_guard lock(mutex_);
        callPasses_.push_back(pass_.load());
    }

    size_t NotedCalls() const {
        std::lock_guard lock(mutex_);
        return callPasses_.size();
    }
    int DrainPosts() const { return drainPosts_.load(); }
    std::vector<std::pair<uintptr_t, uint32_t>> Timers() const {
        std::lock_guard lock(mutex_);
        return timers_;
    }
    // How many slot calls each pass that made any made, in order.
    std::vector<int> CallsPerPass() const {
        std::lock_guard lock(mutex_);
        std::vector<int> sizes;
        int last = -1;
        for (int pass : callPasses_) {
            if (pass != last) sizes.push_back(0);
            ++sizes.back();
            last = pass;
        }
        return sizes;
    }

private:
    std::atomic<int> pass_{0};
    std::atomic<int> drainPosts_{0};
    mutable std::mutex mutex_;
    std::vector<std::pair<uintptr_t, uint32_t>> timers_;
    std::vector<int> callPasses_;
};

class ObservedWindow : public MessageWindow {
public:
    ObservedWindow(std::unique_ptr<MessageWindow> inner, WindowLog& log) : inner_(std::move(inner)), log_(log) {}
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        return inner_->Send(message, wParam, lParam);
    }
    bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        const bool posted = inner_->Post(message, wParam, lParam);
        if (posted) log_.Posted(message);
        return posted;
    }
    bool SetTimer(uintptr_t id, uint32_t intervalMs) override {
        const bool set = inner_->SetTimer(id, intervalMs);
        if (set) log_.TimerSet(id, intervalMs);
        return set;
    }
    bool KillTimer(uintptr_t id) override { return inner_->KillTimer(id); }
    void Close() override { inner_->Close(); }
    bool IsOwningThread() const override { return inner_->IsOwningThread(); }

private:
    std::unique_ptr<MessageWindow> inner_;
    WindowLog& log_;
};

// Clocks the test moves by hand.
struct FakeClock {
    std::atomic<int64_t> tick{1000};
    std::atomic<int64_t> counter{0};
    std::atomic<int64_t> frequency{1000};

    HttpReaderClock Make() {
        return {[this] { return tick.load(); }, [this] { return counter.load(); }, [this] { return frequency.load(); }};
    }
};

// Size of a body-chunk message beyond its data.
inline constexpr uint32_t kBodyMessageOverhead = 4 + 80 + 4 + 4;

inline constexpr uint32_t kSmallMessageSize = kBodyMessageOverhead + 8;

// A request-body message of `size` bytes in all whose packet id is `sequence`.
inline MessageBuffer SizedMessage(uint32_t sequence, uint32_t size = kSmallMessageSize) {
    BodyChunkRecord record;
    record.Head.TransactionId = 1;
    record.PacketId = sequence;
    record.Length = size - kBodyMessageOverhead;
    record.Data.Allocate(record.Length, true);
    return BuildRequestContentMessage(record);
}

class ReaderRig {
public:
    explicit ReaderRig(HttpReaderClock clock = {}) {
        EXPECT_TRUE(engine.CreateAll());
        sink.afterCall = [this](const SlotCall&) { log.NoteCall(); };
        reader = std::make_unique<HttpReader>(
            [this](MessageWindow::Handler handler) -> std::unique_ptr<MessageWindow> {
                auto inner = loop.CreateMessageWindow(
                    [this, handler = std::move(handler)](uint32_t message, uintptr_t wParam, intptr_t lParam) {
                        log.HandlerBegins(message, wParam);
                        return handler(message, wParam, lParam);
                    });
                return std::make_unique<ObservedWindow>(std::move(inner), log);
            },
            client, std::move(clock));
    }
    // The shutdown order of the program, on the window's thread.
    ~ReaderRig() {
        OnLoop([this] {
            reader->Stop();
            client.Stop();
            reader->DestroyWindow();
        });
        reader.reset();
    }

    void OnLoop(const std::function<void()>& task) { EXPECT_TRUE(loop.Invoke(task)); }
    bool Start(int32_t mode) {
        bool started = false;
        OnLoop([&] { started = reader->Start(&sink, mode); });
        return started;
    }
    // Pauses the drain and queues messages numbered from 0 with the given
    // sizes; false when one was refused.
    bool PauseAndQueue(const std::vector<uint32_t>& sizes) {
        OnLoop([this] { reader->PauseDrain(); });
        for (uint32_t i = 0; i < sizes.size(); ++i) {
            MessageBuffer message = SizedMessage(i, sizes[i]);
            if (!reader->EnqueueTransaction(message)) return false;
        }
        return true;
    }
    bool PauseAndQueue(uint32_t count) { return PauseAndQueue(std::vector<uint32_t>(count, kSmallMessageSize)); }
    // Engine side: writes one message on an incoming channel.
    bool Write(std::string_view channel, const MessageBuffer& message) {
        return engine.Host(channel).WriteMessage(message.Bytes(), 5000);
    }

    testsupport::TestEnvironment env;
    testsupport::TestEngine engine;
    IPCControllerClient client;
    EventLoopThread loop;
    WindowLog log;
    RecordingSink sink;
    std::unique_ptr<HttpReader> reader;
};

// The packet ids of the body chunks the sink received, in order (the field
// after the transaction head's four).
inline std::vector<uint32_t> ReceivedSequence(const RecordingSink& sink) {
    std::vector<uint32_t> sequence;
    for (const SlotCall& call : sink.Calls()) {
        const std::string& wire = call.args.at(4);
        uint32_t packetId = 0;
        for (size_t i = 0; i < 4 && i < wire.size(); ++i) packetId |= uint32_t(uint8_t(wire[i])) << (8 * i);
        sequence.push_back(packetId);
    }
    return sequence;
}

}  // namespace readertest
