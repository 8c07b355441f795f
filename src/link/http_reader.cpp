#include "link/http_reader.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/diag_log.h"

namespace velmora::link {
using namespace velmora::platform;


HttpReader::HttpReader(velmora::platform::MessageWindowFactory windowFactory, IPCControllerClient& client,
                       HttpReaderClock clock)
    : notificationObserver_(*this, kNotificationMessage),
      connectionInfoObserver_(*this, kConnectionInfoMessage),
      transactionObserver_(*this, kTransactionMessage),
      windowFactory_(std::move(windowFactory)),
      client_(client),
      clock_(std::move(clock)) {}

HttpReader::~HttpReader() {
    Stop();
    DestroyWindow();
}

// --- start and stop ------------------------------------------------------------

bool HttpReader::Start(HttpReaderEvents* sink, int32_t mode) {
    mode_.store(mode);

    // A fresh window: one closed by Stop refuses everything. The old one is
    // closed before the lock is taken, which releases a thread waiting in a
    // send to it while holding the lock shared.
    DestroyWindow();
    std::unique_ptr<MessageWindow> window;
    if (windowFactory_) {
        window = windowFactory_(
            [this](uint32_t message, uintptr_t wParam, intptr_t lParam) { return WindowProc(message, wParam, lParam); });
    }
    {
        std::unique_lock lock(windowLock_);
        window_ = std::move(window);
    }

    bodyHeap_.store(sink != nullptr ? sink->BodyChunkHeap() : nullptr);
    {
        std::lock_guard lock(queueMutex_);
        sink_ = sink;
        ResetQueue(false);
    }
    queueChanged_.notify_all();

    // The client's Stop ends its reader threads; until then those started
    // before keep delivering to the observers.
    if (!readersStarted_ || !client_.IsStarted()) {
        client_.StartReader(kNotificationChannelName, notificationObserver_);
        client_.StartReader(kConnectionInfoChannelName, connectionInfoObserver_);
        client_.StartReader(kTransactionChannelName, transactionObserver_);
        readersStarted_ = true;
    }
    if (!client_.Start()) return false;
    return client_.TakeUiAliveMutex(kUiAliveWaitMs);
}

void HttpReader::Stop() {
    {
        std::lock_guard lock(queueMutex_);
        ResetQueue(true);
    }
    queueChanged_.notify_all();
    // Releases the sends waiting for the window and refuses the later ones.
    // Only the owning thread replaces the window, so no lock is needed here.
    if (window_) window_->Close();
}

void HttpReader::DestroyWindow() {
    if (!window_) return;
    window_->Close();
    std::unique_ptr<MessageWindow> window;
    {
        std::unique_lock lock(windowLock_);
        window = std::move(window_);
    }
    window.reset();
}

// --- the window --------------------------------------------------------------------

intptr_t HttpReader::SendToWindow(uint32_t message, MessageBuffer& buffer) {
    std::shared_lock lock(windowLock_);
    if (!window_) return 0;
    return window_->Send(message, reinterpret_cast<uintptr_t>(&buffer), reinterpret_cast<intptr_t>(this));
}

bool HttpReader::PostToWindow(uint32_t message) {
    std::shared_lock lock(windowLock_);
    return window_ && window_->Post(message, 0, reinterpret_cast<intptr_t>(this));
}

bool HttpReader::SetDrainTimer(uint32_t intervalMs) {
    std::shared_lock lock(windowLock_);
    return window_ && window_->SetTimer(kDrainTimerId, intervalMs);
}

HttpReaderEvents* HttpReader::ActiveSink() const {
    std::lock_guard lock(queueMutex_);
    return stopped_ ? nullptr : sink_;
}

void HttpReader::Observer::OnData(MessageBuffer& message) {
    if (message_ == kTransactionMessage && reader_.mode_.load() == kQueuedMode) {
        reader_.EnqueueTransaction(message);
    } else {
        reader_.SendToWindow(message_, message);
    }
}

intptr_t HttpReader::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const bool fromThisReader = lParam == reinterpret_cast<intptr_t>(this);
    auto* buffer = reinterpret_cast<MessageBuffer*>(wParam);
    switch (message) {
        case kNotificationMessage:
            if (!fromThisReader || buffer == nullptr) return 0;
            if (HttpReaderEvents* sink = ActiveSink()) DispatchNotificationMessage(*buffer, *sink);
            return 0;
        case kConnectionInfoMessage:
            if (!fromThisReader || buffer == nullptr) return 0;
            if (HttpReaderEvents* sink = ActiveSink()) DispatchConnectionInfoMessage(*buffer, *sink);
            return 0;
        case kTransactionMessage:
            if (!fromThisReader) return 0;
            if (mode_.load() == kQueuedMode) {
                DrainQueue();
            } else if (buffer != nullptr) {
                DispatchTransaction(*buffer);
            }
            return 0;
        case velmora::platform::kTimerMessage:
            if (wParam != kDrainTimerId) return 0;
            // Timers repeat until killed; a pass sets it again when it must.
            if (window_) window_->KillTimer(kDrainTimerId);
            if (mode_.load() == kQueuedMode) DrainQueue();
            return 0;
        default:
            return 0;
    }
}

// --- the queue -----------------------------------------------------------------------

void HttpReader::ClearQueue() {
    queue_.clear();
    queuedBytes_ = 0;
}

void HttpReader::SignalSpace() { ++spaceSignals_; }

void HttpReader::ResetQueue(bool stopped) {
    stopped_ = stopped;
    ClearQueue();
    drainPosted_ = false;
    draining_ = false;
    fullSinceTick_ = 0;
    fullLogged_ = false;
    SignalSpace();
}

bool HttpReader::IsQueueFull(uint32_t size) const {
    return queue_.size() >= kMaxQueuedMessages || uint64_t{queuedBytes_} + size > kMaxQueuedBytes;
}

size_t HttpReader::QueuedMessageCount() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

uint32_t HttpReader::QueuedByteCount() const {
    std::lock_guard lock(queueMutex_);
    return queuedBytes_;
}

bool HttpReader::EnqueueTransaction(MessageBuffer& message) {
    const int32_t length = message.Size();
    if (length < 0 || static_cast<uint32_t>(length) > kMaxQueuedBytes) return false;
    const uint32_t size = static_cast<uint32_t>(length);
    if (size > 0 && message.Data() == nullptr) return false;

    // Read here, off the UI thread: the drain only calls the slots. A body
    // chunk's bytes are copied once, to where the sink keeps them.
    MessageBuffer view = MessageBuffer::Wrap(message.Bytes());
    QueuedMessage copy{ReadTransactionMessage(view, bodyHeap_.load()), size};

    std::unique_lock lock(queueMutex_);
    while (!stopped_) {
        if (IsQueueFull(size)) {
            const int64_t now = clock_.TickCountMs();
            if (fullSinceTick_ == 0) fullSinceTick_ = now;
            if (lastDequeueTick_ == 0) lastDequeueTick_ = now;
            const uint64_t signalsSeen = spaceSignals_;
            if (!fullLogged_ && now - fullSinceTick_ >= kFullLogAfterMs && now - lastDequeueTick_ >= kFullLogAfterMs) {
                fullLogged_ = true;
                const size_t queued = queue_.size();
                const uint32_t queuedBytes = queuedBytes_;
                lock.unlock();
                LogDiagnostic(
                    "HTTP transaction FIFO is full and reader is blocked. queuedEvents=%u, queuedBytes=%u, "
                    "nextItemSize=%u",
                    static_cast<unsigned>(queued), queuedBytes, size);
                lock.lock();
            }
            // While this thread waits, its channel is not read: the engine waits too.
            queueChanged_.wait_for(lock, std::chrono::milliseconds(kSpaceWaitMs),
                                   [&] { return stopped_ || spaceSignals_ != signalsSeen; });
            continue;
        }

        queue_.push_back(std::move(copy));
        queuedBytes_ += size;
        fullSinceTick_ = 0;
        fullLogged_ = false;
        const bool post = !drainPosted_ && !draining_;
        if (post) drainPosted_ = true;
        lock.unlock();
        return post ? PostDrain(true) : true;
    }
    return false;
}

bool HttpReader::PostDrain(bool retry) {
    if (PostToWindow(kTransactionMessage)) return true;
    bool logged = false;
    for (;;) {
        {
            std::lock_guard lock(queueMutex_);
            if (stopped_) return false;
        }
        if (!logged) {
            LogDiagnostic("HTTP transaction drain PostMessage failed: the message window is closed.");
            logged = true;
        }
        if (!retry) {
            // On the owning thread a short timer stands in for the message.
            if (SetDrainTimer(1)) return true;
            LogDiagnostic("HTTP transaction drain SetTimer fallback failed: the message window is closed.");
            std::lock_guard lock(queueMutex_);
            if (!stopped_) drainPosted_ = false;
            return false;
        }
        {
            std::unique_lock lock(queueMutex_);
            if (queueChanged_.wait_for(lock, std::chrono::milliseconds(kSpaceWaitMs), [&] { return stopped_; })) {
                return false;
            }
        }
        if (PostToWindow(kTransactionMessage)) return true;
    }
}

void HttpReader::PauseDrain() {
    std::lock_guard lock(queueMutex_);
    paused_ = true;
}

void HttpReader::ResumeDrain() {
    {
        std::lock_guard lock(queueMutex_);
        paused_ = false;
    }
    PostDrain(false);
}

void HttpReader::DispatchTransaction(MessageBuffer& message) {
    if (HttpReaderEvents* sink = ActiveSink()) DispatchTransactionMessage(message, *sink);
}

uint32_t HttpReader::RearmIntervalMs(int64_t cadenceStart, int64_t passEnd, int64_t frequency) const {
    const int64_t dueIn = cadenceStart + kRearmIntervalMs * frequency / 1000 - passEnd;
    const int64_t dueInMs = dueIn <= 0 ? 0 : (dueIn * 1000 + frequency / 2) / frequency;
    constexpr int64_t kRoomMs = static_cast<int64_t>(kRearmIntervalMs) - kPassMaxMs;
    return static_cast<uint32_t>(std::clamp<int64_t>(dueInMs, kRoomMs, kRearmIntervalMs));
}

void HttpReader::DrainQueue() {
    {
        std::unique_lock lock(queueMutex_);
        if ((paused_ && !stopped_) || draining_) return;
        draining_ = true;
        drainPosted_ = false;
        if (stopped_) {
            ClearQueue();
            draining_ = false;
            SignalSpace();
            lock.unlock();
            queueChanged_.notify_all();
            return;
        }
    }

    const int64_t frequency = clock_.HighResFrequency();
    const bool timed = frequency > 0;
    const int64_t passStart = timed ? clock_.HighResCounter() : 0;
    // A pass its timer brought late keeps the cadence of the time it was due,
    // unless it is more than a period behind.
    const int64_t period = kRearmIntervalMs * frequency / 1000;
    const bool onCadence = rearmDue_ != 0 && rearmDue_ <= passStart && passStart - rearmDue_ <= period;
    const int64_t cadenceStart = onCadence ? rearmDue_ : passStart;
    rearmDue_ = 0;
    int taken = 0;
    uint64_t passBytes = 0;
    for (;;) {
        QueuedMessage message;
        bool took = false;
        {
            // Stop has emptied the queue already; a pause ends the pass
            // after the message being dispatched.
            std::lock_guard lock(queueMutex_);
            if (stopped_ || paused_ || queue_.empty() || taken >= kPassMaxMessages) break;
            const uint32_t size = queue_.front().Size;
            if (taken == 0 || passBytes + size <= kPassMaxBytes) {
                message = std::move(queue_.front());
                queue_.pop_front();
                queuedBytes_ -= std::min(size, queuedBytes_);
                passBytes += size;
                ++taken;
                lastDequeueTick_ = clock_.TickCountMs();
                took = true;
            }
        }
        if (!took) break;

        if (HttpReaderEvents* sink = ActiveSink()) DispatchTransactionRecord(std::move(message.Record), *sink);
        if (timed && (clock_.HighResCounter() - passStart) * 1000 >= kPassMaxMs * frequency) break;
    }

    bool rearm = false;
    {
        std::lock_guard lock(queueMutex_);
        // Producers waiting for room are woken once per pass, not once per
        // message: waking them for every message taken would have them
        // fight the pass for the lock (several times slower under a flood).
        if (taken > 0) SignalSpace();
        draining_ = false;
        if (!stopped_ && !paused_ && !queue_.empty()) {
            drainPosted_ = true;
            rearm = true;
        }
    }
    if (taken > 0) queueChanged_.notify_all();
    if (!rearm) return;
    uint32_t interval = kRearmIntervalMs;
    if (timed) {
        const int64_t passEnd = clock_.HighResCounter();
        interval = RearmIntervalMs(cadenceStart, passEnd, frequency);
        // Due on the cadence even when the room after this pass sets the
        // timer later: the next pass then makes that time up.
        rearmDue_ = cadenceStart + period;
    }
    if (SetDrainTimer(interval)) return;
    rearmDue_ = 0;
    LogDiagnostic("HTTP transaction drain SetTimer failed: the message window is closed.");
    {
        std::lock_guard lock(queueMutex_);
        if (!stopped_) drainPosted_ = false;
    }
    PostDrain(false);
}

}  // namespace velmora::link
