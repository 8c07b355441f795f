// The engine stand-in's process: objects, writers, readers, the watch on the
// program and the source thread.
#include "engine_host.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "link/engine_messages.h"
#include "link/ipc_client.h"
#include "link/packet_reassembly.h"
#include "engine_commands.h"
#include "message_plan.h"
#include "platform/clock.h"

namespace velmora::sim {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;
using namespace velmora::rules;


// One outgoing channel and its writer thread.
class ChannelWriter {
public:
    // `attached` tells whether a program is there; `waitAttached` blocks until
    // one is, false when the host stops.
    ChannelWriter(std::function<bool()> waitAttached, size_t limitBytes)
        : waitAttached_(std::move(waitAttached)), limitBytes_(limitBytes) {}
    // Abort runs here, so destroying a writer through reset in ReleaseObjects closes its queue,
    // ends its thread and destroys its channel, in that order.
    ~ChannelWriter() { Abort(); }

    // The thread starts only after the channel exists; when Create fails there is no thread, and
    // Abort's joinable check skips the join.
    bool Create(std::string_view name, const ChannelParameters& ring) {
        if (!channel_.Create(name, ring)) return false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    // Queues a message, waiting while the queue is full; false once closing.
    bool Enqueue(MessageBuffer&& message) {
        const size_t size = static_cast<size_t>(message.Size());
        std::unique_lock lock(lock_);
        // An empty queue accepts a message of any size, so a message larger than limitBytes_
        // cannot wait forever. With a limit of 1000 and 800 queued, a 300-byte message waits; with
        // nothing queued, a 5000-byte one goes in.
        changed_.wait(lock, [&] { return closing_ || queuedBytes_ == 0 || queuedBytes_ + size <= limitBytes_; });
        if (closing_) return false;
        queuedBytes_ += size;
        ++accepted_;
        queue_.push_back(std::move(message));
        // One condition variable serves the writer thread, WaitWritten and blocked enqueuers
        // alike, so every change wakes all of them to recheck.
        changed_.notify_all();
        return true;
    }

    // Waits until everything queued was written; false when `deadline` (tick
    // count) passed first.
    bool WaitWritten(int64_t deadline) {
        std::unique_lock lock(lock_);
        // Done only when the queue is empty and no popped message is still being written. Each
        // wait lasts at most 50 ms so the deadline is rechecked without a notification: 120 ms
        // left waits 50, 50, then 20.
        while (!(queue_.empty() && !writing_)) {
            const int64_t left = deadline - TickCountMs();
            if (left <= 0) return false;
            changed_.wait_for(lock, std::chrono::milliseconds(std::min<int64_t>(left, 50)));
        }
        return true;
    }

    // Refuses further messages and drops what is queued.
    void Close() {
        std::lock_guard lock(lock_);
        closing_ = true;
        // Clearing the byte count wakes any Enqueue blocked on room, and it then returns false. A
        // message already popped by Run is not part of the queue and still finishes.
        queue_.clear();
        queuedBytes_ = 0;
        changed_.notify_all();
    }

    // Ends the thread (a write in progress is cut short) and removes the channel.
    void Abort() {
        Close();
        // stop_ is the event handed to WriteMessage, so a write blocked on a full ring ends; Close
        // alone would not reach it. The join comes before Destroy so the thread never uses a
        // destroyed channel.
        stop_.Set();
        if (thread_.joinable()) thread_.join();
        channel_.Destroy();
    }

    // Wakes the thread to look at the program's presence again.
    void Nudge() { changed_.notify_all(); }

    // Messages queued so far.
    uint64_t Accepted() {
        std::lock_guard lock(lock_);
        return accepted_;
    }

private:
    void Run() {
        while (true) {
            MessageBuffer message;
            {
                std::unique_lock lock(lock_);
                changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
                if (closing_) return;
                message = std::move(queue_.front());
                queue_.pop_front();
                // Set under the same lock as the pop, so WaitWritten never sees an empty queue
                // while a message is in neither place.
                writing_ = true;
            }
            // Written only while a program is there; a full ring waits, never drops.
            if (waitAttached_()) channel_.WriteMessage(message.Bytes(), kWaitForever, &stop_);
            std::lock_guard lock(lock_);
            writing_ = false;
            // Close may have reset the count to 0 while this message was being written; the min
            // keeps the size_t from wrapping. With a count of 0 and a 300-byte message, the count
            // stays 0.
            queuedBytes_ -= std::min(queuedBytes_, static_cast<size_t>(message.Size()));
            changed_.notify_all();
        }
    }

    std::function<bool()> waitAttached_;
    size_t limitBytes_;
    ChannelHost channel_;
    Event stop_ = Event::CreateLocal(EventReset::Manual);
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<MessageBuffer> queue_;
    // Bytes of the queued messages plus the one being written, which is subtracted only after its
    // write.
    size_t queuedBytes_ = 0;
    uint64_t accepted_ = 0;
    bool writing_ = false;
    bool closing_ = false;
    std::thread thread_;
};

// Both events are manual-reset, so once set they stay set for every waiter. stop_ ends the watcher
// and readers, and sourceStop_ ends the source thread.
EngineHost::EngineHost(EngineLog& log, EngineHostOptions options)
    : log_(log),
      options_(options),
      stop_(Event::CreateLocal(EventReset::Manual)),
      sourceStop_(Event::CreateLocal(EventReset::Manual)) {}

EngineHost::~EngineHost() { Stop(); }

namespace {

// The channels whose objects are removed by name before creation and again on release.
const std::array<std::string_view, 5> kChannelNames{kSettingsChannelName, kEngineCommandChannelName,
                                                    kNotificationChannelName, kConnectionInfoChannelName,
                                                    kTransactionChannelName};

// Runs before creation, against leftovers, and again from ReleaseObjects, so both paths remove the
// same set of names.
void RemoveEngineObjects() {
    for (std::string_view name : kChannelNames) RemoveChannelObjects(name);
    UnlinkKernelObject(kUiAliveMutexName);
}

}  // namespace

// Steps run in order: the single-instance lock, the foreign-owner check, removal of leftovers,
// then creation. Once started, a second call returns true.
bool EngineHost::Start(std::string& error) {
    if (started_) return true;
    lock_ = SingleInstanceLock::Acquire(kStandInLockName);
    if (!lock_) {
        error = "another engine stand-in runs in this namespace";
        return false;
    }
    // Another user's objects of these names are never used; they could not
    // be removed either.
    if (const std::optional<std::string> foreign =
            DescribeForeignKernelObject({kUiAliveMutexName, kSettingsChannelName, kEngineCommandChannelName,
                                         kNotificationChannelName, kConnectionInfoChannelName,
                                         kTransactionChannelName})) {
        error = "the engine object " + *foreign + "; another user's objects are not used";
        // Nothing else exists yet, so only the lock is given back.
        lock_.reset();
        return false;
    }
    // Whatever is there was left by a stand-in that died.
    RemoveEngineObjects();

    // Each later failure releases everything created so far, the lock included, and returns false.
    auto fail = [&](std::string problem) {
        error = std::move(problem);
        ReleaseObjects();
        return false;
    };
    uiMutex_ = NamedMutex::Create(kUiAliveMutexName);
    if (!uiMutex_) return fail("cannot create the UI-alive mutex");
    if (!settingsChannel_.Create(kSettingsChannelName, options_.Ring))
        return fail("cannot create the channel " + std::string(kSettingsChannelName));
    if (!commandChannel_.Create(kEngineCommandChannelName, options_.Ring))
        return fail("cannot create the channel " + std::string(kEngineCommandChannelName));
    auto makeWriter = [&](std::unique_ptr<ChannelWriter>& writer, std::string_view name) {
        // Each writer's gate is WaitWriterGate, so writers block while no program is attached.
        writer = std::make_unique<ChannelWriter>([this] { return WaitWriterGate(); }, options_.QueueLimitBytes);
        return writer->Create(name, options_.Ring);
    };
    if (!makeWriter(notifications_, kNotificationChannelName))
        return fail("cannot create the channel " + std::string(kNotificationChannelName));
    if (!makeWriter(connections_, kConnectionInfoChannelName))
        return fail("cannot create the channel " + std::string(kConnectionInfoChannelName));
    if (!makeWriter(transactions_, kTransactionChannelName))
        return fail("cannot create the channel " + std::string(kTransactionChannelName));

    // Threads start last, so the watcher, which uses all three writers, finds them in place.
    // started_ is set only on full success.
    log_.Line(rules_.LoadRulesFile());
    watcher_ = std::thread([this] { WatchProgram(); });
    settingsReader_ = std::thread([this] { ReadSettings(); });
    commandReader_ = std::thread([this] { ReadCommands(); });
    started_ = true;
    return true;
}

bool EngineHost::IsProgramAttached() const {
    std::lock_guard lock(stateLock_);
    return attached_;
}

// Any channel other than Transaction and ConnectionInfo counts as notifications. This reads 0
// after ReleaseObjects has reset the writers.
uint64_t EngineHost::QueuedMessages(EngineChannel channel) const {
    ChannelWriter* writer = channel == EngineChannel::Transaction      ? transactions_.get()
                            : channel == EngineChannel::ConnectionInfo ? connections_.get()
                                                                       : notifications_.get();
    return writer != nullptr ? writer->Accepted() : 0;
}

// False once stopping, so a waiting source ends instead of waiting for a program.
bool EngineHost::WaitUntilAttached() {
    std::unique_lock lock(stateLock_);
    stateChanged_.wait(lock, [&] { return attached_ || stopping_; });
    return !stopping_;
}

bool EngineHost::WaitWriterGate() {
    std::unique_lock lock(stateLock_);
    // Keyed on writersAborted_ rather than stopping_, so writers still write during Stop's drain
    // after stopping_ is set.
    stateChanged_.wait(lock, [&] { return attached_ || writersAborted_; });
    return !writersAborted_;
}

void EngineHost::WatchProgram() {
    // The program holds the mutex while it runs; a probe takes it without
    // waiting and lets go at once.
    do {
        const bool held = uiMutex_->IsHeld();
        bool changed = false;
        {
            std::lock_guard lock(stateLock_);
            // The change is worked out under the lock; logging and notifying happen after it is
            // released.
            changed = held != attached_;
            attached_ = held;
        }
        if (changed) {
            log_.Line(held ? "program attached" : "program left");
            // Each attach queues a DriverActive notification with transaction 0 and value 1.
            if (held) Notify(0, NotificationType::DriverActive, 1, 0);
            stateChanged_.notify_all();
            notifications_->Nudge();
            connections_->Nudge();
            transactions_->Nudge();
        }
    } while (!stop_.Wait(50));
}

void EngineHost::ReadSettings() {
    PacketReassembler reassembler;
    std::vector<std::byte> slot(kSlotCopyLimit);
    while (true) {
        // Returns nothing when stop_ is set or a read fails; only the first case ends the thread,
        // and a failed read is retried.
        const std::optional<uint32_t> copied = settingsChannel_.Endpoint().ReadPacket(slot, &stop_);
        if (!copied) {
            if (stop_.IsSet()) return;
            continue;
        }
        // Feed reports true only once a full message is assembled; partial packets accumulate
        // until then.
        if (reassembler.Feed(std::span(slot.data(), *copied))) {
            // Every transaction numbered from next-id on meets the rules just applied.
            std::string line = rules_.ApplySettingsPacket(reassembler.Message());
            // Before the "; stored in <path>" that ends the line.
            if (line.starts_with("settings applied"))
                line.insert(std::min(line.find(';'), line.size()), " next-id=" + std::to_string(nextId_.load()));
            log_.Line(line);
        }
    }
}

void EngineHost::ReadCommands() {
    PacketReassembler reassembler;
    std::vector<std::byte> slot(kSlotCopyLimit);
    while (true) {
        const std::optional<uint32_t> copied = commandChannel_.Endpoint().ReadPacket(slot, &stop_);
        if (!copied) {
            if (stop_.IsSet()) return;
            continue;
        }
        // Same loop as ReadSettings; each complete command message becomes one log line.
        if (reassembler.Feed(std::span(slot.data(), *copied))) log_.Line(DescribeEngineCommand(reassembler.Message()));
    }
}

void EngineHost::RunSource(std::unique_ptr<TransactionSource> source) {
    // Joining the previous source first keeps one source thread at a time. After stopping_, the
    // given source is destroyed on return.
    if (sourceThread_.joinable()) sourceThread_.join();
    {
        std::lock_guard lock(stateLock_);
        if (stopping_) return;
        // Reset so WaitSourceDone waits for this source.
        sourceDone_ = false;
    }
    source_ = std::move(source);
    sourceThread_ = std::thread([this] { PumpSource(); });
}

// True when the tick is reached and the source is not stopped; false as soon as sourceStop_ is
// set.
bool EngineHost::SleepUntil(int64_t tickMs) {
    while (true) {
        const int64_t left = tickMs - TickCountMs();
        if (left <= 0) return !sourceStop_.IsSet();
        if (sourceStop_.Wait(left)) return false;
    }
}

void EngineHost::PumpSource() {
    if (options_.AwaitRules) {
        // Polls every 20 ms. A stop breaks out, and the loop below then ends at once.
        while (!rules_.HasAppliedPacket()) {
            if (sourceStop_.Wait(20)) break;
        }
    }
    const double rate = source_->Rate();
    int64_t start = TickCountMs();
    uint64_t paced = 0;
    std::optional<int64_t> shift;
    while (!sourceStop_.IsSet()) {
        std::optional<SourceTransaction> transaction = source_->Next();
        if (!transaction) break;
        // Transaction n is due at start + n*1000/rate ms; at 200 a second the 10th is due at
        // start+50. A rate of 0 or less sends without pacing.
        if (rate > 0 && !SleepUntil(start + static_cast<int64_t>(static_cast<double>(paced) * 1000.0 / rate))) break;
        if (!IsProgramAttached()) {
            if (!WaitUntilAttached()) break;
            // Pacing starts afresh after a pause rather than catching up.
            start = TickCountMs();
            paced = 0;
        }
        // A transaction starts at its sendStart, or at its earliest time when
        // it has none; one without any time moves nothing.
        const int64_t now = TickCountMs();
        const TimingBlock& times = transaction->Item->Timings;
        int64_t begins = times.sendStart;
        if (begins == 0) {
            for (const int64_t time : {times.conStart, times.conEnd, times.sendEnd, times.recvStart, times.recvEnd})
                if (time != 0 && (begins == 0 || time < begins)) begins = time;
        }
        // Times come from files: a shift that would not fit leaves the times
        // as they are rather than wrapping them.
        int64_t moveBy = 0;
        // EachStartsNow computes a shift for each timed transaction. Otherwise only the first
        // timed one sets it and the rest keep its offset, which preserves their spacing: with now
        // 1,000,000 and begins 400,000, every later time moves by 600,000.
        if (begins != 0 && (source_->Timing() == SourceTiming::EachStartsNow || !shift))
            shift = __builtin_sub_overflow(now, begins, &moveBy) ? 0 : moveBy;
        // Under EachStartsNow an untimed transaction moves by 0; otherwise it takes the shift so
        // far, or 0 before any is set.
        Emit(*transaction, source_->Timing() == SourceTiming::EachStartsNow && begins == 0 ? 0 : shift.value_or(0));
        ++paced;
    }
    // Done once the writers wrote what the source handed them.
    for (ChannelWriter* writer : {notifications_.get(), connections_.get(), transactions_.get()}) {
        // Waits for each writer to empty in 100 ms slices, giving up once sourceStop_ is set.
        while (!writer->WaitWritten(TickCountMs() + 100) && !sourceStop_.IsSet()) {
        }
    }
    log_.Line("source done: sent=" + std::to_string(sent_.load()) + " filtered=" + std::to_string(filtered_.load()) +
              " transaction-messages=" + std::to_string(transactions_->Accepted()) +
              " notifications=" + std::to_string(notifications_->Accepted()) +
              " connection-records=" + std::to_string(connections_->Accepted()));
    std::lock_guard lock(stateLock_);
    // Set only after the drain above, so WaitSourceDone returns once the messages are written or
    // the source was stopped.
    sourceDone_ = true;
    stateChanged_.notify_all();
}

void EngineHost::Emit(SourceTransaction& transaction, int64_t shift) {
    uint32_t id = nextId_++;
    if (id == 0) id = nextId_++;  // 0 names no transaction
    const SessionItem& item = *transaction.Item;
    // A filtered transaction still uses its id. It gets only a TransactionFiltered notification,
    // with its direction and rule, and no planned messages.
    if (const std::optional<int32_t> rule = rules_.MatchFilter(item, transaction.ProcessName)) {
        Notify(id, NotificationType::TransactionFiltered, item.IsClient ? 1 : 0, *rule);
        ++filtered_;
        return;
    }
    // announcedConnections_ stays sorted, since each insert goes at the lower_bound position. Each
    // non-zero connection is announced once; connection 0 is announced every time and never
    // recorded.
    const auto at = std::lower_bound(announcedConnections_.begin(), announcedConnections_.end(), item.ConnectionId);
    const bool announce = item.ConnectionId == 0 || at == announcedConnections_.end() || *at != item.ConnectionId;
    if (announce && item.ConnectionId != 0) announcedConnections_.insert(at, item.ConnectionId);

    PlanContext context;
    context.TransactionId = id;
    context.Shift = shift;
    context.AnnounceConnection = announce;
    context.LastOutboundSendStart = &lastOutboundSendStart_;
    PlanTransaction(transaction, context, [&](EngineChannel channel, MessageBuffer&& message) {
        ChannelWriter& writer = channel == EngineChannel::Transaction      ? *transactions_
                                : channel == EngineChannel::ConnectionInfo ? *connections_
                                                                           : *notifications_;
        // Enqueue blocks while the queue is full, which holds the source to the pace the writer
        // keeps. Its false result after Close is ignored.
        writer.Enqueue(std::move(message));
    });
    for (const SourceNotification type : transaction.Notifications) {
        if (type == SourceNotification::Modified) {
            Notify(id, NotificationType::TransactionModified, 0, 0);
        } else if (const std::optional<int32_t> rule = rules_.RuleForHit(type, id)) {
            // Modified is always reported; other hit types only when RuleForHit yields a rule,
            // with the source type converted directly to a NotificationType.
            Notify(id, static_cast<NotificationType>(type), 0, *rule);
        }
    }
    ++sent_;
}

void EngineHost::Notify(uint32_t transactionId, NotificationType type, uint32_t value, int32_t ruleId) {
    NotificationRecord record;
    record.TransactionId = transactionId;
    record.Type = static_cast<uint32_t>(type);
    record.Value = value;
    record.RuleId = static_cast<uint32_t>(ruleId);
    // Blocks while the notification queue is full, like any other enqueue.
    notifications_->Enqueue(BuildNotificationMessage(record));
}

bool EngineHost::WaitSourceDone(int64_t timeoutMs) {
    std::unique_lock lock(stateLock_);
    return stateChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return sourceDone_; });
}

// Stop runs in order: stop the source, drain writers for at most DrainMs while a program reads,
// abort the writer gates, close the queues, join the source thread, then stop the watcher and
// readers and release.
void EngineHost::Stop() {
    if (!started_) return;
    {
        std::lock_guard lock(stateLock_);
        stopping_ = true;
    }
    sourceStop_.Set();
    stateChanged_.notify_all();
    // The writers go on with what is queued for a bounded time (the source,
    // which may wait for room in a queue, stops meanwhile), and only while a
    // program is there to read it: without one nothing queued can be written.
    const int64_t deadline = TickCountMs() + options_.DrainMs;
    for (ChannelWriter* writer : {notifications_.get(), connections_.get(), transactions_.get()}) {
        // Ends when the program leaves, the writer empties, or the deadline passes.
        while (IsProgramAttached() && !writer->WaitWritten(std::min(deadline, TickCountMs() + 50)) &&
               TickCountMs() < deadline) {
        }
    }
    {
        std::lock_guard lock(stateLock_);
        // Wakes writers blocked waiting for a program, and their gates return false.
        writersAborted_ = true;
    }
    stateChanged_.notify_all();
    // Closing wakes a source blocked in Enqueue, whose call then returns false, so the join below
    // can finish.
    for (ChannelWriter* writer : {notifications_.get(), connections_.get(), transactions_.get()}) writer->Close();
    if (sourceThread_.joinable()) sourceThread_.join();
    // The watcher may still call Notify until it sees stop_, but the closed queue refuses the
    // message.
    stop_.Set();
    for (std::thread* thread : {&watcher_, &settingsReader_, &commandReader_})
        if (thread->joinable()) thread->join();
    ReleaseObjects();
    started_ = false;
}

void EngineHost::ReleaseObjects() {
    // Resetting a writer runs its destructor, which aborts it. A null writer left by a failed
    // Start is simply skipped.
    notifications_.reset();
    connections_.reset();
    transactions_.reset();
    settingsChannel_.Destroy();
    commandChannel_.Destroy();
    uiMutex_.reset();
    RemoveEngineObjects();
    // The lock goes last: until then no other stand-in can start here.
    UnlinkKernelObject(kStandInLockName);
    lock_.reset();
}

}  // namespace velmora::sim
