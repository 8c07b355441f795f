// The stand-in's log.
#include "engine_log.h"

namespace velmora::sim {

// The log owns this stream and closes it in the destructor; if fopen fails, stream_ stays null,
// Failed() reports it and Line writes nothing.
EngineLog::EngineLog(const std::string& path) : stream_(std::fopen(path.c_str(), "a")), owned_(true) {}

EngineLog::~EngineLog() {
    if (owned_ && stream_ != nullptr) std::fclose(stream_);
}

void EngineLog::Line(std::string_view text) {
    if (stream_ == nullptr) return;
    // The lock covers the text, newline and flush together, so lines from different threads never
    // interleave.
    std::lock_guard lock(lock_);
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

// Example: byte 0x0a becomes \x0a, with the high nibble first and lowercase digits.
std::string QuoteLogText(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out + "\"";
}

}  // namespace velmora::sim
