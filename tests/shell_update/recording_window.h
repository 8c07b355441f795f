#pragma once
// A stand-in for the main window: a thread of its own owns a message bus,
// records every message that reaches it and answers WM_UPDATE_AVAILABLE
// with a chosen value (1: the bar was shown) and the toast with 1.
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panes/core/main_ids.h"
#include "platform/message_bus.h"

class RecordingWindow {
public:
    struct Received {
        uint32_t number;
        uintptr_t wParam;
        std::string payload;
    };

    explicit RecordingWindow(intptr_t updateBarAnswer = 1) : updateBarAnswer_(updateBarAnswer) {
        std::promise<std::shared_ptr<velmora::platform::MessageBus>> made;
        auto future = made.get_future();
        thread_ = std::thread([this, &made] {
            const auto bus = std::make_shared<velmora::platform::MessageBus>(
                std::this_thread::get_id(), [this](velmora::platform::BusMessage& m) { Handle(m); },
                [this] { Wake(); });
            made.set_value(bus);
            std::unique_lock<std::mutex> lock(mutex_);
            while (!stop_) {
                changed_.wait(lock, [this] { return stop_ || woken_; });
                woken_ = false;
                lock.unlock();
                bus->DispatchPending();
                lock.lock();
            }
        });
        bus_ = future.get();
    }

    ~RecordingWindow() {
        bus_->Close();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    const std::shared_ptr<velmora::platform::MessageBus>& Bus() const { return bus_; }

    std::vector<Received> Messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

private:
    void Wake() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            woken_ = true;
        }
        changed_.notify_all();
    }

    void Handle(velmora::platform::BusMessage& m) {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back({m.number, m.wParam, std::string(m.payload.begin(), m.payload.end())});
        m.result = m.number == velmora::ui::WM_UPDATE_AVAILABLE ? updateBarAnswer_ : 1;
    }

    const intptr_t updateBarAnswer_;
    std::shared_ptr<velmora::platform::MessageBus> bus_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool woken_ = false;
    bool stop_ = false;
    std::vector<Received> messages_;
};
