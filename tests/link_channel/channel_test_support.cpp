/*
 * Helpers shared by the channel tests: conversion between text and bytes, numbered messages that
 * can be checked for damage, listings of the shared-memory files a test leaves under /dev/shm, a
 * direct mapping of a channel's header words, and a thread that reads one channel. NumberedMessage
 * and ParseNumberedMessage work as a pair, since the parser recomputes the same pattern byte for
 * each position. ReadingThread opens its own endpoint in its constructor and starts its thread
 * only if that open succeeds. The thread ends when a read returns nothing or the callback returns
 * false, and Stop or the destructor joins it.
 */
#include "channel_test_support.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;


namespace channeltest {

std::vector<std::byte> Bytes(std::string_view text) {
    const auto* begin = reinterpret_cast<const std::byte*>(text.data());
    return std::vector<std::byte>(begin, begin + text.size());
}

std::string Text(std::span<const std::byte> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

namespace {
// The byte depends on writer, sequence and position, so a byte moved, lost or taken from another
// message usually fails the check. The result keeps the low 8 bits; for example, writer 1,
// sequence 2, position 8 gives 131 + 14 + 8 = 153.
std::byte PatternByte(uint32_t writer, uint32_t sequence, size_t position) {
    return static_cast<std::byte>((writer * 131 + sequence * 7 + position) & 0xFF);
}
}  // namespace

std::vector<std::byte> NumberedMessage(uint32_t writer, uint32_t sequence, size_t length) {
    // Lengths under 8 are raised to 8 so the two numbers always fit. A length of 0 gives an 8-byte
    // message with no pattern bytes.
    std::vector<std::byte> message(std::max<size_t>(length, 8));
    // Both numbers are copied in the machine's own byte order, which is the order
    // ParseNumberedMessage reads them back in.
    std::memcpy(message.data(), &writer, 4);
    std::memcpy(message.data() + 4, &sequence, 4);
    for (size_t i = 8; i < message.size(); ++i) message[i] = PatternByte(writer, sequence, i);
    return message;
}

std::optional<std::pair<uint32_t, uint32_t>> ParseNumberedMessage(std::span<const std::byte> message) {
    if (message.size() < 8) return std::nullopt;
    uint32_t writer = 0, sequence = 0;
    std::memcpy(&writer, message.data(), 4);
    std::memcpy(&sequence, message.data() + 4, 4);
    // Every byte after the first 8 must match the pattern, so a message of exactly 8 bytes passes
    // with whatever numbers it holds.
    for (size_t i = 8; i < message.size(); ++i) {
        if (message[i] != PatternByte(writer, sequence, i)) return std::nullopt;
    }
    return std::make_pair(writer, sequence);
}

std::vector<std::string> ObjectsInNamespace(const std::string& ns) {
    std::vector<std::string> names;
    // If /dev/shm cannot be opened, the result is an empty list.
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* entry = readdir(dir)) {
            if (std::string_view(entry->d_name).starts_with(ns)) names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    // The list is sorted so that comparisons with expected vectors do not depend on directory
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

bool ObjectExists(std::string_view windowsName) {
    // The check is made once, at the moment of the call.
    return access(("/dev/shm" + KernelObjectName(windowsName)).c_str(), F_OK) == 0;
}

HeaderWords::HeaderWords(const std::string& baseName)
    : mapping_(SharedMapping::Open(baseName + std::string(kHeaderSuffix), sizeof(ChannelHeader))) {}

ReadingThread::ReadingThread(const std::string& baseName, std::function<bool(std::span<const std::byte>)> onMessage)
    : stop_(Event::CreateLocal(EventReset::Manual)), onMessage_(std::move(onMessage)) {
    // On failure, ended_ is set at once so WaitForEnd returns true straight away and Stop finds no
    // thread to join.
    opened_ = channel_.Open(baseName);
    if (!opened_) {
        ended_ = true;
        return;
    }
    thread_ = std::thread([this] {
        // The buffer is sized to kSlotCopyLimit, which is the most one ReadPacket copies out of a
        // slot.
        std::vector<std::byte> copy(kSlotCopyLimit);
        PacketReassembler reassembler;
        while (true) {
            // stop_ is passed to ReadPacket so that Stop can end a read that is blocked on an
            // empty channel.
            const std::optional<uint32_t> copied = channel_.ReadPacket(copy, &stop_);
            if (!copied) break;
            // Feed returns true only when a message is complete. The span handed to the callback
            // points into the reassembler's storage, which the next Feed reuses.
            if (reassembler.Feed(std::span(copy.data(), *copied)) && !onMessage_(reassembler.Message())) break;
        }
        // ended_ is set after the loop and is atomic, so WaitForEnd can poll it from the test
        // thread.
        ended_ = true;
    });
}

ReadingThread::~ReadingThread() { Stop(); }

void ReadingThread::Stop() {
    // The event is manual-reset, so it stays set for any wait the thread begins after this call.
    stop_.Set();
    if (thread_.joinable()) thread_.join();
}

bool ReadingThread::WaitForEnd(int64_t timeoutMs) {
    const bool ended = testsupport::WaitUntil([&] { return ended_.load(); }, std::chrono::milliseconds(timeoutMs));
    // The thread is joined here once it has ended, so a later Stop has nothing to wait for.
    if (ended && thread_.joinable()) thread_.join();
    return ended;
}

}  // namespace channeltest
