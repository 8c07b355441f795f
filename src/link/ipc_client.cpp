/*
 * A process-wide client of the engine link: Start opens the UI-alive mutex and five channel
 * endpoints, then runs one sender thread that drains a queue of messages sent from the thread that
 * called Start, while other threads write directly. Reader threads each open their own endpoint,
 * reassemble packets and hand whole messages to an observer. started_, generation_ and readers_
 * change under stateMutex_, the queue under queueMutex_, and the endpoints under endpointLock_
 * (shared for writes, exclusive to open and close). Stop bumps the generation, sets stop_ to end
 * blocked waits, joins every thread and only then closes the endpoints.
 */
#include "link/ipc_client.h"

#include <system_error>
#include <utility>

#include "platform/diag_log.h"
#include "link/packet_reassembly.h"
#include "platform/process_info.h"
#include "platform/thread_name.h"

namespace velmora::link {
using namespace velmora::platform;


namespace {

// How long a reader whose acquire failed for another reason than a stop
// (a data segment that cannot be mapped) waits before it tries again.
constexpr int64_t kReaderRetryMs = 100;

}  // namespace

IPCControllerClient& IPCControllerClient::Instance() {
    // The client may write to the diagnostics log while it stops at exit, so
    // the log's state is made first: statics made earlier go later.
    static const bool logReady = [] {
        IsDiagnosticLogEnabled(DiagnosticRoot::CurrentUser);
        IsDiagnosticLogEnabled(DiagnosticRoot::LocalMachine);
        return true;
    }();
    (void)logReady;
    static IPCControllerClient client;
    return client;
}

// stop_ is manual-reset: once Stop sets it, every wait that watches it ends until Start resets it.
IPCControllerClient::IPCControllerClient() : stop_(Event::CreateLocal(EventReset::Manual)) {}

// Stop handles a started client. destroying_ then ends readers still blocked in WaitForStart and
// makes StartReader refuse new ones, before they are joined.
IPCControllerClient::~IPCControllerClient() {
    Stop();
    std::vector<std::thread> waiting;
    {
        std::lock_guard lock(stateMutex_);
        destroying_ = true;
        waiting.swap(readers_);
    }
    stateChanged_.notify_all();
    for (std::thread& reader : waiting) reader.join();
}

IpcChannel& IPCControllerClient::Endpoint(WriteChannel channel) {
    // Only Settings maps to settings_; any other value writes to engineCommand_.
    return channel == WriteChannel::Settings ? settings_ : engineCommand_;
}

bool IPCControllerClient::Start() {
    std::lock_guard control(controlMutex_);
    // A started client returns true without reopening anything. Sends from the thread recorded
    // here go through the queue.
    if (started_.load()) return true;
    startThreadId_.store(velmora::platform::CurrentThreadId());

    // The mutex survives a failed Start and is opened only when missing; Stop resets it.
    if (!uiAliveMutex_) uiAliveMutex_ = NamedMutex::Open(kUiAliveMutexName);
    if (!uiAliveMutex_) return false;
    {
        std::unique_lock endpoints(endpointLock_);
        const std::pair<IpcChannel*, std::string_view> channels[] = {
            {&settings_, kSettingsChannelName},
            {&engineCommand_, kEngineCommandChannelName},
            {&notification_, kNotificationChannelName},
            {&connectionInfo_, kConnectionInfoChannelName},
            {&transaction_, kTransactionChannelName},
        };
        for (const auto& [endpoint, name] : channels) {
            // Each endpoint's Open closes what it held first, so a later Start can open them
            // again.
            if (!endpoint->Open(name)) return false;
        }
    }

    // Cleared before the sender starts, so the set left by the last Stop does not end the new
    // waits at once.
    stop_.Reset();
    {
        std::lock_guard queue(queueMutex_);
        queue_.clear();
        senderQuit_ = false;
        senderAccepting_ = true;
    }
    // std::thread throws system_error when no thread can start; Send then rejects messages and
    // started_ stays false.
    try {
        sender_ = std::thread(&IPCControllerClient::SenderThread, this);
    } catch (const std::system_error&) {
        std::lock_guard queue(queueMutex_);
        senderAccepting_ = false;
        return false;
    }
    {
        // Stored under stateMutex_ so a reader checking WaitForStart's predicate cannot miss this
        // notify.
        std::lock_guard state(stateMutex_);
        started_.store(true);
    }
    stateChanged_.notify_all();
    return true;
}

bool IPCControllerClient::Stop() {
    std::lock_guard control(controlMutex_);
    std::vector<std::thread> readers;
    {
        std::lock_guard state(stateMutex_);
        if (!started_.load()) return false;
        started_.store(false);
        // The new generation makes ReaderMustEnd true for every reader; it happens before stop_ is
        // set, so a reader woken by stop_ sees it.
        generation_.fetch_add(1);
        readers.swap(readers_);
    }
    stateChanged_.notify_all();
    {
        std::lock_guard queue(queueMutex_);
        senderAccepting_ = false;
        senderQuit_ = true;
        queue_.clear();
    }
    queueChanged_.notify_all();
    // Ends the send in flight and every reader's wait for a slot at once.
    stop_.Set();

    sender_.join();
    for (std::thread& reader : readers) reader.join();

    // The exclusive lock waits for writers holding the shared lock in WriteWhileStarted; stop_ is
    // set, so their waits end quickly.
    std::unique_lock endpoints(endpointLock_);
    for (IpcChannel* endpoint : {&settings_, &engineCommand_, &notification_, &connectionInfo_, &transaction_})
        endpoint->Close();
    // Closing the UI-alive mutex lets it go: the engine sees the program
    // leave, and a later Start opens it anew, in the namespace current then.
    uiAliveMutex_.reset();
    return true;
}

bool IPCControllerClient::TakeUiAliveMutex(int64_t timeoutMs) {
    std::lock_guard control(controlMutex_);
    return uiAliveMutex_ && uiAliveMutex_->Take(timeoutMs);
}

bool IPCControllerClient::Send(WriteChannel channel, const MessageBuffer& message) {
    const int32_t length = message.Size();
    if (length <= 0) return false;
    if (length > static_cast<int32_t>(kMaxPayloadLength)) {
        LogDiagnostic("IPC message too large for one packet, not sent. size=%d, limit=%u", length,
                      kMaxPayloadLength);
        return false;
    }
    // Other threads write at once and get the write's result. The start thread gets true once its
    // message is queued; the write's outcome is not reported back.
    if (velmora::platform::CurrentThreadId() != startThreadId_.load())
        return WriteWhileStarted(channel, message.Bytes());

    // The bytes are copied because the sender writes them after Send returns.
    QueuedMessage queued{channel, std::vector<std::byte>(message.Bytes().begin(), message.Bytes().end())};
    {
        std::lock_guard queue(queueMutex_);
        if (!senderAccepting_) return false;
        queue_.push_back(std::move(queued));
    }
    queueChanged_.notify_one();
    return true;
}

bool IPCControllerClient::WriteWhileStarted(WriteChannel channel, std::span<const std::byte> message) {
    std::shared_lock endpoints(endpointLock_);
    // Checked under the shared lock: once Stop has cleared started_, a writer arriving later fails
    // instead of using endpoints about to close.
    if (!started_.load()) return false;
    return WritePacket(Endpoint(channel), message);
}

bool IPCControllerClient::WritePacket(IpcChannel& endpoint, std::span<const std::byte> message) {
    if (message.empty() || message.size() > kMaxPayloadLength) return false;
    const uint32_t length = static_cast<uint32_t>(message.size());
    // A message always goes as fragment 1 of 1. Example: 100 bytes give header {1, 1, 100, 100},
    // and the write must copy 116 bytes.
    const PacketHeader header{1, 1, length, length};
    const std::optional<uint32_t> copied = endpoint.WritePacket(header, message, kSendBudgetMs, &stop_);
    if (!copied) return false;
    const uint32_t expected = kPacketHeaderSize + length;
    // Fewer bytes mean the slot was smaller than header plus payload, so the packet was cut; that
    // counts as failure.
    if (*copied < expected) {
        LogDiagnostic("IPC write returned partial packet. written=%lu, expected=%lu",
                      static_cast<unsigned long>(*copied), static_cast<unsigned long>(expected));
        return false;
    }
    return true;
}

void IPCControllerClient::SenderThread() {
    SetCurrentThreadName("vm-link-send");
    for (;;) {
        QueuedMessage next;
        {
            std::unique_lock queue(queueMutex_);
            // senderQuit_ is tested first, so messages still queued at a stop are dropped. The
            // write's result is ignored.
            queueChanged_.wait(queue, [&] { return senderQuit_ || !queue_.empty(); });
            if (senderQuit_) return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        WriteWhileStarted(next.channel, next.bytes);
    }
}

void IPCControllerClient::StartReader(std::string_view baseName, IIPCObserver& observer) {
    std::lock_guard state(stateMutex_);
    if (destroying_) return;
    try {
        // The reader keeps the generation current now and ends once Stop changes it. A thread that
        // cannot start is dropped silently and runningReaders_ stays unchanged.
        readers_.emplace_back(&IPCControllerClient::ReaderThread, this, std::string(baseName), &observer,
                              generation_.load());
        runningReaders_.fetch_add(1);
    } catch (const std::system_error&) {
    }
}

bool IPCControllerClient::ReaderMustEnd(uint64_t generation) const {
    return generation_.load() != generation;
}

bool IPCControllerClient::WaitForStart(uint64_t generation) {
    std::unique_lock state(stateMutex_);
    stateChanged_.wait(state, [&] { return started_.load() || destroying_ || ReaderMustEnd(generation); });
    // False when destruction began or a Stop passed since the reader's generation was taken.
    return started_.load() && !ReaderMustEnd(generation);
}

void IPCControllerClient::ReaderThread(std::string baseName, IIPCObserver* observer, uint64_t generation) {
    SetCurrentThreadName("vm-link-read");
    IpcChannel channel;
    if (channel.Open(baseName) && WaitForStart(generation)) {
        // kSlotCopyLimit is the most ReadPacket copies from one slot.
        std::vector<std::byte> slot(kSlotCopyLimit);
        PacketReassembler reassembler;
        while (!ReaderMustEnd(generation)) {
            const std::optional<uint32_t> copied = channel.ReadPacket(slot, &stop_);
            if (ReaderMustEnd(generation)) break;
            if (!copied) {
                // With the channel's own stop-all event set, the engine ended the channel.
                // Otherwise stop_ or an unmappable segment ended the read: the wait returns at
                // once when stop_ is set, and the generation check then ends the loop.
                if (channel.IsStopSignalled(nullptr)) {
                    LogDiagnostic("IPC channel %s withdrawn by the engine (stop-all event set); its reader ends",
                                  baseName.c_str());
                    break;
                }
                stop_.Wait(kReaderRetryMs);
                continue;
            }
            if (*copied == 0) continue;
            // Feed returns true when a message is complete. The observer runs on this reader
            // thread.
            if (reassembler.Feed(std::span<const std::byte>(slot.data(), *copied))) {
                MessageBuffer message = MessageBuffer::Wrap(reassembler.Message());
                observer->OnData(message);
            }
        }
    }
    // Reached also when Open or WaitForStart failed, so the count always drops.
    channel.Close();
    runningReaders_.fetch_sub(1);
}

}  // namespace velmora::link
