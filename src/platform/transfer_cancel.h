#pragma once
// Cancelling the program's libcurl transfers from another thread.
#include <atomic>

namespace velmora::platform {

// Raises `cancel` and wakes every transfer waiting with it as its cancel flag
// (PerformTransfer in curl_transfer.h): each ends within milliseconds. Safe on
// any thread; never waits for a transfer.
void CancelTransfer(std::atomic<bool>& cancel);

}  // namespace velmora::platform
