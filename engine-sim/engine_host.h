#pragma once
// The engine stand-in's process: the engine's kernel objects, one writer
// thread per outgoing channel, the readers of the settings and command
// channels, the watch on the program's UI-alive mutex and the thread that
// turns a traffic source into messages.
//
// Objects, all in $VELMORA_IPC_NAMESPACE and owner-only: the stand-in's own
// lock (one stand-in per namespace), the UI-alive mutex and the five
// channels. The mutex is only ever probed: a non-blocking lock released at
// once. Traffic is written only while a program holds it; a full ring makes
// the writer wait, never drop.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/channel_host.h"
#include "link/engine_messages.h"
#include "engine_log.h"
#include "engine_rules.h"
#include "message_plan.h"
#include "platform/kernel_objects.h"
#include "traffic_source.h"

namespace velmora::sim {

// The stand-in's lock: held while it runs, so that a second one in the same
// namespace is refused.
inline constexpr std::string_view kStandInLockName = "Local\\VelmoraEngineStandIn";

// One outgoing channel: a created channel and the thread that writes its
// queued messages in order, only while a program is attached.
class ChannelWriter;

struct EngineHostOptions {
    link::ChannelParameters Ring;
    bool AwaitRules = false;  // the source starts after the first applied settings packet
    // Bytes queued for one channel before the source waits.
    size_t QueueLimitBytes = size_t{64} << 20;
    // How long Stop lets the writers go on writing what is queued to an
    // attached program; with the rest of the stop it stays within 2 s.
    int64_t DrainMs = 1500;
};

class EngineHost {
public:
    EngineHost(EngineLog& log, EngineHostOptions options);
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    // Takes the namespace's stand-in lock, removes what a dead stand-in left,
    // creates the UI-alive mutex and the five channels, and starts the
    // threads. On failure `error` names the problem and nothing is left.
    bool Start(std::string& error);
    // Starts sending `source`'s transactions (one source at a time).
    void RunSource(std::unique_ptr<TransactionSource> source);
    // Waits until the source has handed every transaction to the writers and
    // the writers have written them; false when `timeoutMs` passed first.
    bool WaitSourceDone(int64_t timeoutMs);
    // Stops the source, gives the writers up to DrainMs to finish, ends every
    // thread and removes every object made (data segments included).
    void Stop();

    // Transactions sent and suppressed by filter rules so far.
    uint64_t SentCount() const { return sent_.load(); }
    uint64_t FilteredCount() const { return filtered_.load(); }
    bool IsProgramAttached() const;
    // Messages handed to a channel's writer so far.
    uint64_t QueuedMessages(EngineChannel channel) const;
    EngineRules& Rules() { return rules_; }

private:
    // Ends the writers and removes every object made, the lock last.
    void ReleaseObjects();
    void WatchProgram();
    void ReadSettings();
    void ReadCommands();
    void PumpSource();
    // Hands one transaction to the writers (or suppresses it).
    void Emit(SourceTransaction& transaction, int64_t shift);
    void Notify(uint32_t transactionId, link::NotificationType type, uint32_t value, int32_t ruleId);
    // Blocks until a program is attached; false once the host stops.
    bool WaitUntilAttached();
    // The writers' wait: until a program is attached; false once they must give up.
    bool WaitWriterGate();
    bool SleepUntil(int64_t tickMs);

    EngineLog& log_;
    EngineHostOptions options_;
    std::optional<velmora::platform::SingleInstanceLock> lock_;
    std::optional<velmora::platform::NamedMutex> uiMutex_;
    std::unique_ptr<ChannelWriter> notifications_;
    std::unique_ptr<ChannelWriter> connections_;
    std::unique_ptr<ChannelWriter> transactions_;
    link::ChannelHost settingsChannel_;
    link::ChannelHost commandChannel_;
    velmora::platform::Event stop_;        // ends the readers' waits
    velmora::platform::Event sourceStop_;  // ends the source's waits

    mutable std::mutex stateLock_;
    std::condition_variable stateChanged_;
    bool attached_ = false;
    bool stopping_ = false;
    bool writersAborted_ = false;
    bool sourceDone_ = true;

    EngineRules rules_;
    std::unique_ptr<TransactionSource> source_;
    // Written by the source thread; the settings reader reads it for its log line.
    std::atomic<uint32_t> nextId_ = 1;
    int64_t lastOutboundSendStart_ = 0;
    std::vector<uint32_t> announcedConnections_;  // sorted
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> filtered_{0};

    std::thread watcher_;
    std::thread settingsReader_;
    std::thread commandReader_;
    std::thread sourceThread_;
    bool started_ = false;
};

}  // namespace velmora::sim
