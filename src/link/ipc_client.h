#pragma once
// The process-wide client of the capture engine's channels.
//
// Start checks that the engine runs: its UI-alive mutex and its five channels
// exist. Send writes one-packet messages to the engine on the settings and
// engine-command channels. StartReader runs a thread per incoming channel that
// reassembles the engine's messages and hands each one to an observer. Stop
// ends everything.
//
// Threads. The thread that called Start (the UI thread) never waits on a
// channel: its Send queues a copy of the message for the client's one sender
// thread, which writes the queued messages in order, each with its own 500 ms
// budget for a free slot. Send from any other thread writes at once and tells
// whether the packet was written. Each reader thread reads through an
// endpoint of its own; one started before Start waits for the start.
//
// Stop sets the stop event (every wait for a slot ends at once), drops the
// queued messages not begun, joins the sender and the reader threads and only
// then closes the endpoints: no thread of the client outlives it. While it
// joins, Stop keeps out only Start, Stop and TakeUiAliveMutex: an observer may
// still Send and may block until another thread (not the one calling Stop)
// lets it go.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/ipc_channel.h"
#include "link/message_buffer.h"
#include "platform/kernel_objects.h"

namespace velmora::link {

// The engine's objects. The UI-alive mutex is made by the engine and held by
// the UI thread while the program runs (the engine reader takes it).
inline constexpr std::string_view kUiAliveMutexName = "Global\\VelmoraUiStarted";
// UI to engine: the rules store.
inline constexpr std::string_view kSettingsChannelName = "Global\\VelmoraIpcSettings";
// UI to engine: EngineCommand records.
inline constexpr std::string_view kEngineCommandChannelName = "Global\\VelmoraIpcEngineCommand";
// Engine to UI: notifications, connection records and transaction messages.
inline constexpr std::string_view kNotificationChannelName = "Global\\VelmoraIpcHttpNotification";
inline constexpr std::string_view kConnectionInfoChannelName = "Global\\VelmoraIpcConnectionInfo";
inline constexpr std::string_view kTransactionChannelName = "Global\\VelmoraIpcHttpTransaction";

// The channels the client writes to.
enum class WriteChannel { Settings, EngineCommand };

// How long a message waits in all for a free slot before it is dropped.
inline constexpr int64_t kSendBudgetMs = 500;

// Receives the complete messages of one incoming channel.
class IIPCObserver {
public:
    virtual ~IIPCObserver() = default;
    // Called on the channel's reader thread with each complete message, its
    // cursor at 0. The bytes are valid only during the call: copy what you keep.
    virtual void OnData(MessageBuffer& message) = 0;
};

class IPCControllerClient {
public:
    // The process's client, made on first use. It is stopped at exit, before
    // the diagnostics log goes away.
    static IPCControllerClient& Instance();

    // A client of its own (tests: one per kernel-object namespace).
    IPCControllerClient();
    // Stops the client and ends every reader thread, started or waiting.
    ~IPCControllerClient();
    IPCControllerClient(const IPCControllerClient&) = delete;
    IPCControllerClient& operator=(const IPCControllerClient&) = delete;

    // True at once when started. Otherwise records the calling thread as the
    // UI thread, opens the UI-alive mutex (never creates it) and the five
    // channels (settings, engine command, notification, connection info,
    // transaction; each open waits up to 500 ms for the engine's mappings),
    // and starts the sender thread. False when the mutex or a channel is
    // missing; what was opened stays for a later Start.
    bool Start();
    // False at once when not started. Otherwise ends the sender and every
    // reader thread (the queued messages not begun are dropped), then closes
    // the channels. Start may be called again afterwards.
    bool Stop();
    bool IsStarted() const { return started_.load(); }

    // Sends `message` (which stays the caller's) as one packet. A message
    // that is empty or longer than kMaxPayloadLength is refused with false on
    // every thread (the longer one with a diagnostics line), as is any message
    // while the client is stopped. From the UI thread: queued for the sender
    // thread, true (whether the engine gets it is not known). From another
    // thread: written at once; true when the whole packet was written, false
    // when no slot came free within kSendBudgetMs or Stop ended the wait.
    bool Send(WriteChannel channel, const MessageBuffer& message);

    // Starts a thread that reads the incoming channel `baseName` and gives
    // each complete message to `observer`, which must outlive the thread (it
    // ends in Stop or the destructor). A reader started before Start waits for
    // it and takes no slot until then. Nothing is reported when the thread
    // cannot be made or the channel cannot be opened.
    void StartReader(std::string_view baseName, IIPCObserver& observer);

    // Takes the UI-alive mutex opened by Start, waiting at most `timeoutMs`.
    // True when this process holds it (an abandoned mutex counts as taken);
    // false when Start has not opened it or it stays held by another.
    bool TakeUiAliveMutex(int64_t timeoutMs);

    // Reader threads started and not yet ended (for tests).
    int RunningReaderCount() const { return runningReaders_.load(); }

private:
    struct QueuedMessage {
        WriteChannel channel;
        std::vector<std::byte> bytes;
    };

    IpcChannel& Endpoint(WriteChannel channel);
    // Writes one packet on `endpoint`: claims a slot within kSendBudgetMs,
    // ended early by the stop event or the channel's stop-all event.
    bool WritePacket(IpcChannel& endpoint, std::span<const std::byte> message);
    // WritePacket on the channel's endpoint while the client is started.
    bool WriteWhileStarted(WriteChannel channel, std::span<const std::byte> message);
    void SenderThread();
    void ReaderThread(std::string baseName, IIPCObserver* observer, uint64_t generation);
    // Waits until the client is started or the reader of `generation` must
    // end; true when started.
    bool WaitForStart(uint64_t generation);
    bool ReaderMustEnd(uint64_t generation) const;

    // Serialises Start, Stop, TakeUiAliveMutex and the destructor.
    std::mutex controlMutex_;
    // Ends every wait for a slot while the client stops. Reset by Start.
    velmora::platform::Event stop_;
    std::optional<velmora::platform::NamedMutex> uiAliveMutex_;
    // The kernel's id of the thread that called Start (0 until then).
    std::atomic<int> startThreadId_{0};

    // The five endpoints, in the order they are opened. Writes take
    // endpointLock_ shared; opening and closing take it exclusively.
    std::shared_mutex endpointLock_;
    IpcChannel settings_;
    IpcChannel engineCommand_;
    IpcChannel notification_;
    IpcChannel connectionInfo_;
    IpcChannel transaction_;

    // Started state, shared with the reader threads. A reader belongs to the
    // generation current when it was made; Stop begins a new generation, which
    // ends the readers of the old one.
    mutable std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    std::atomic<bool> started_{false};
    std::atomic<uint64_t> generation_{0};
    bool destroying_ = false;
    std::vector<std::thread> readers_;
    std::atomic<int> runningReaders_{0};

    // The UI thread's messages, written in order by the sender thread.
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<QueuedMessage> queue_;
    bool senderAccepting_ = false;
    bool senderQuit_ = false;
    std::thread sender_;
};

}  // namespace velmora::link
