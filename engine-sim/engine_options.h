#pragma once
// The command line of velmora-engine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/channel_host.h"
#include "traffic_generator.h"

namespace velmora::sim {

// Where the traffic comes from.
enum class TrafficSource {
    Generator,  // the synthetic generator
    Session,    // a session file, replayed
    LogFolder,  // an engine log folder, replayed
};

struct EngineOptions {
    TrafficSource Source = TrafficSource::Generator;
    std::string SessionPath;       // --session
    std::string LogFolderPath;     // --log-folder
    GeneratorSettings Generator;   // --count, --rate, --seed, --sizes, --protocols, --inbound, --notify
    // Replays are sent at this many transactions a second (0: as fast as the
    // channel takes them); the generator takes its own rate.
    double ReplayRate = 0;
    link::ChannelParameters Ring;        // --slots-per-segment, --slot-size, --max-segments, --growth-read-limit, --flags
    std::string LogPath;           // --log: engine log lines go there instead of stdout
    bool AwaitRules = false;       // --await-rules: traffic starts after the first settings packet
    bool Help = false;             // --help
};

// The smallest slot that holds a whole packet, and the largest segment this
// stand-in makes (1 GiB): a bigger one is refused as unusable.
constexpr uint32_t kMinSlotSize = link::kPacketHeaderSize + link::kMaxPayloadLength;
constexpr uint64_t kMaxSegmentBytes = uint64_t{1} << 30;

// Reads the arguments (without the program name). On a problem, `error` gets
// one line naming it and the result is empty.
std::optional<EngineOptions> ParseEngineOptions(const std::vector<std::string>& arguments, std::string& error);

// Whether the ring's geometry is usable; `error` names the problem.
bool CheckRingParameters(const link::ChannelParameters& ring, std::string& error);

// What --help prints.
std::string EngineUsageText();

}  // namespace velmora::sim
