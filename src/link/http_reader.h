#pragma once
// The engine reader: brings the messages of the engine's three incoming
// channels onto the UI thread and turns each into one call of an
// HttpReaderEvents slot.
//
// Notifications and connection records cross synchronously: the channel's
// reader thread sends a message to the reader's hidden window and waits until
// the UI thread has handled it. Transaction messages come in floods and cross
// through a bounded queue (queued mode): the reader thread reads the message
// into its record (a body chunk's bytes going straight to the sink's body
// heap) and queues that, waiting while the queue is full (so a stalled UI throttles
// the engine's channel instead of exhausting memory), and the UI thread drains
// it in passes limited by count, bytes and time, re-armed by a 10 ms timer,
// so that input and painting get their turn between passes. In direct mode
// transaction messages are sent like notifications.
//
// Threads. The owning thread of the hidden window plays the UI thread: Start,
// Stop, PauseDrain, ResumeDrain, DestroyWindow and the destructor run there
// (the event-loop window also takes them from other threads). The observers
// run on the client's reader threads. The queue lock guards the queue, its
// counters and flags only; it is never held while dispatching, waiting, or
// writing a diagnostics line.
//
// Order of use: construct; Start once the owner's window exists; maybe pause
// and resume; at the end Stop, then the client's Stop, then DestroyWindow.
// Stop closes the window, so a reader thread blocked in a send returns at
// once and the client's Stop can join it; no slot is called after Stop.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "link/http_reader_events.h"
#include "link/ipc_client.h"
#include "link/message_buffer.h"
#include "link/owned_bytes.h"
#include "platform/clock.h"
#include "platform/message_window.h"

namespace velmora::link {

// The clocks the engine reader reads; tests replace them.
struct HttpReaderClock {
    std::function<int64_t()> TickCountMs = velmora::platform::TickCountMs;
    std::function<int64_t()> HighResCounter = velmora::platform::HighResCounter;
    std::function<int64_t()> HighResFrequency = velmora::platform::HighResFrequency;
};

class HttpReader {
public:
    // Start's modes: 1 queued; any other value sends transaction messages
    // directly, as notifications are.
    static constexpr int32_t kDirectMode = 0;
    static constexpr int32_t kQueuedMode = 1;

    // The hidden window's messages (wParam: the message's MessageBuffer, or 0
    // for a drain request; lParam: the reader) and its drain timer.
    static constexpr uint32_t kNotificationMessage = 2025;
    static constexpr uint32_t kConnectionInfoMessage = 2026;
    static constexpr uint32_t kTransactionMessage = 2027;
    static constexpr uintptr_t kDrainTimerId = 1;

    // Queue bounds; a longer message is refused.
    static constexpr size_t kMaxQueuedMessages = 4096;
    static constexpr uint32_t kMaxQueuedBytes = 33554432;
    // Budget of one drain pass: messages, bytes (its first message exempt)
    // and time. While messages remain the pass re-arms the drain timer so
    // that passes keep a kRearmIntervalMs cadence: the next pass is due
    // kRearmIntervalMs after this one was due (its timer's due time, or its
    // start when a post asked for it), yet never sooner than
    // kRearmIntervalMs - kPassMaxMs after this one ended, the room painting
    // and input always get between passes. Measured from the pass's end
    // instead, a pass's own time and its timer's lateness would come off
    // every period's 256 messages. A pass that runs late keeps its place in
    // the cadence, so the passes after it make the time up, each still that
    // room after the one before; one more than a period late (the UI thread
    // was held) starts the cadence afresh rather than crowding passes.
    static constexpr int kPassMaxMessages = 256;
    static constexpr uint32_t kPassMaxBytes = 4194304;
    static constexpr int64_t kPassMaxMs = 4;
    static constexpr uint32_t kRearmIntervalMs = 10;
    // A producer on a full queue waits until a pass that took messages ends
    // (or Stop), looking again at least every kSpaceWaitMs; it writes one
    // diagnostics line per full period once kFullLogAfterMs passed without a
    // message taken.
    static constexpr int64_t kSpaceWaitMs = 500;
    static constexpr int64_t kFullLogAfterMs = 5000;
    // How long Start waits for the UI-alive mutex.
    static constexpr int64_t kUiAliveWaitMs = 500;

    // `windowFactory` makes the hidden window (on the calling thread's
    // toolkit, in Start); `client` gives the channels and must outlive the
    // reader.
    HttpReader(velmora::platform::MessageWindowFactory windowFactory, IPCControllerClient& client,
               HttpReaderClock clock = {});
    // Stops the reader and destroys a window the owner left.
    ~HttpReader();
    HttpReader(const HttpReader&) = delete;
    HttpReader& operator=(const HttpReader&) = delete;

    // Keeps `sink` (not owned) and the mode, empties the queue and makes a
    // fresh hidden window (a window left from before is destroyed). Then
    // starts the client's reader threads on the notification, connection-info
    // and transaction channels (unless they still run from an earlier Start
    // of a client not stopped since), starts the client, and takes the
    // engine's UI-alive mutex, waiting at most kUiAliveWaitMs; this process
    // keeps it until it ends. False when the client cannot start or the
    // mutex stays held by another.
    bool Start(HttpReaderEvents* sink, int32_t mode);
    // Refuses every later message, drops the queued ones, releases a producer
    // waiting on a full queue and closes the window: a reader thread waiting
    // in a send returns at once, and no slot is called from now on. The
    // client's reader threads keep running until the client's Stop.
    void Stop();

    // Asks the window for a drain pass. On a failed post: false at once when
    // stopped; with `retry`, posts again every kSpaceWaitMs until it succeeds
    // or the reader stops; without, arms the drain timer at 1 ms instead
    // (owning thread only).
    bool PostDrain(bool retry);
    // While paused no pass runs and a running pass stops after its message;
    // messages keep queueing. Resuming posts a drain for what waits. The flag
    // survives Stop and Start.
    void PauseDrain();
    void ResumeDrain();

    // The hidden window (null before Start or after DestroyWindow); owning thread.
    velmora::platform::MessageWindow* Window() const { return window_.get(); }
    // Closes and destroys the hidden window: the owner's last step.
    void DestroyWindow();

    // The observers the client's reader threads call.
    IIPCObserver& NotificationObserver() { return notificationObserver_; }
    IIPCObserver& ConnectionInfoObserver() { return connectionInfoObserver_; }
    IIPCObserver& TransactionObserver() { return transactionObserver_; }

    // What the transaction observer does in queued mode, on a reader thread:
    // reads the message (ReadTransactionMessage: a damaged one is dropped
    // and logged here, and still takes its place) and puts its record at the
    // back of the queue, waiting while the queue is full (kMaxQueuedMessages,
    // or kMaxQueuedBytes with this message), and asks for a drain when none
    // is pending or running. False when the message is longer than
    // kMaxQueuedBytes (at once), when the reader is stopped (also while
    // waiting), or when the drain could not be asked.
    bool EnqueueTransaction(MessageBuffer& message);

    // Messages and bytes waiting in the queue (for tests and the benchmark).
    size_t QueuedMessageCount() const;
    uint32_t QueuedByteCount() const;

private:
    class Observer : public IIPCObserver {
    public:
        Observer(HttpReader& reader, uint32_t message) : reader_(reader), message_(message) {}
        void OnData(MessageBuffer& message) override;

    private:
        HttpReader& reader_;
        uint32_t message_;
    };

    // The window's handler, on the owning thread.
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Sends or posts to the window; 0 or false when there is none or it refuses.
    intptr_t SendToWindow(uint32_t message, MessageBuffer& buffer);
    bool PostToWindow(uint32_t message);
    bool SetDrainTimer(uint32_t intervalMs);
    // The re-arm interval for a pass whose cadence counts from `cadenceStart`
    // and which ended at `passEnd` (high-resolution counter values).
    uint32_t RearmIntervalMs(int64_t cadenceStart, int64_t passEnd, int64_t frequency) const;
    // The sink while running; null once stopped.
    HttpReaderEvents* ActiveSink() const;

    bool IsQueueFull(uint32_t size) const;  // under the lock
    void DrainQueue();
    void DispatchTransaction(MessageBuffer& message);
    // Empties the queue; under the lock.
    void ClearQueue();
    // Start's and Stop's common step: an empty queue, no drain pending or
    // running, not full; producers woken. Under the lock (notify after).
    void ResetQueue(bool stopped);
    // What "set the space event" is here: wakes producers waiting for room.
    void SignalSpace();  // under the lock; notify after releasing it

    Observer notificationObserver_;
    Observer connectionInfoObserver_;
    Observer transactionObserver_;

    velmora::platform::MessageWindowFactory windowFactory_;
    IPCControllerClient& client_;
    const HttpReaderClock clock_;

    // Written on the owning thread under windowLock_ taken exclusively; other
    // threads use the window under it taken shared. A thread may hold it
    // shared while waiting in a send: the window is always closed (which
    // releases that send) before the lock is taken exclusively.
    mutable std::shared_mutex windowLock_;
    std::unique_ptr<velmora::platform::MessageWindow> window_;

    std::atomic<int32_t> mode_{kDirectMode};
    bool readersStarted_ = false;  // owning thread

    // The sink, the queue and its state, under queueMutex_.
    mutable std::mutex queueMutex_;
    HttpReaderEvents* sink_ = nullptr;
    std::condition_variable queueChanged_;  // room appeared, or stopped
    uint64_t spaceSignals_ = 0;             // counts the wake-ups for room
    // A queued message, read as it arrived (a body chunk's bytes are in the
    // sink's body heap already); `Size` is the message's length, what the
    // byte bound counts.
    struct QueuedMessage {
        TransactionRecord Record;
        uint32_t Size = 0;
    };
    std::deque<QueuedMessage> queue_;       // oldest first
    // The sink's body heap, asked at Start; the reader threads cut the body
    // chunks from it.
    std::atomic<const ChunkHeap*> bodyHeap_{nullptr};
    uint32_t queuedBytes_ = 0;
    bool drainPosted_ = false;  // a drain request (message or timer) is pending
    bool draining_ = false;     // a pass runs
    bool stopped_ = true;       // nothing is taken before Start or after Stop
    bool paused_ = false;
    int64_t fullSinceTick_ = 0;     // 0 while the queue is not full
    int64_t lastDequeueTick_ = 0;
    // When the next pass is due on the cadence (high-resolution counter), 0
    // when no pass re-armed the timer; owning thread.
    int64_t rearmDue_ = 0;
    bool fullLogged_ = false;
};

}  // namespace velmora::link
