#pragma once
// The program's end of the engine link in a test: its own client, the engine
// reader in queued mode on an event-loop thread playing the UI thread, and an
// assembling sink.
#include <functional>
#include <string>

#include "support/assembling_sink.h"
#include "link/http_reader.h"
#include "link/ipc_client.h"
#include "platform/event_loop.h"

using namespace velmora::platform;
using namespace velmora::link;

class ProgramSide {
public:
    ProgramSide() : reader_(loop_.Factory(), client) {}
    ~ProgramSide() { Stop(); }
    ProgramSide(const ProgramSide&) = delete;
    ProgramSide& operator=(const ProgramSide&) = delete;

    // Starts the reader (which starts the client and takes the UI-alive mutex).
    bool Start() {
        bool started = false;
        loop_.Invoke([&] { started = reader_.Start(&sink, HttpReader::kQueuedMode); });
        stopped_ = !started;
        return started;
    }
    // The program's shutdown order, on its UI thread.
    void Stop() {
        if (stopped_) return;
        loop_.Invoke([&] {
            reader_.Stop();
            client.Stop();
            reader_.DestroyWindow();
        });
        stopped_ = true;
    }
    // Runs `task` on the UI thread, where the sink lives.
    void OnUiThread(const std::function<void()>& task) { loop_.Invoke(task); }
    // Polls `condition` on the UI thread.
    bool WaitUntil(const std::function<bool(AssemblingSink&)>& condition, int64_t timeoutMs = 60000);

    IPCControllerClient client;
    AssemblingSink sink;

private:
    velmora::platform::EventLoopThread loop_;
    HttpReader reader_;
    bool stopped_ = true;
};
