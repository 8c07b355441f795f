#pragma once
// The stand-in's log: one line per event (the "ready" line, engine commands,
// settings packets, a program attaching or leaving, a source finishing),
// written whole and flushed at once so that a script or a test reading the
// stream sees each line as soon as it happened. Any thread may write.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora::sim {

class EngineLog {
public:
    // Writes to `stream`, which stays the caller's.
    explicit EngineLog(std::FILE* stream) : stream_(stream) {}
    // Writes to a file opened for appending; Failed() tells whether it could be opened.
    explicit EngineLog(const std::string& path);
    ~EngineLog();
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    bool Failed() const { return stream_ == nullptr; }
    void Line(std::string_view text);

private:
    std::FILE* stream_ = nullptr;
    bool owned_ = false;
    std::mutex lock_;
};

// `bytes` as a quoted text: printable ASCII as it is, a quote and a backslash
// escaped, every other byte as \xHH.
std::string QuoteLogText(std::string_view bytes);

}  // namespace velmora::sim
