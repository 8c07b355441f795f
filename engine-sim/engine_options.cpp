// The command line of velmora-engine.
#include "engine_options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace velmora::sim {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// Succeeds only when the whole text is one number with nothing left over, so "12abc" or " 12" is
// refused; an out-of-range value fails through from_chars' error code.
template <typename Number>
bool ReadNumber(const std::string& text, Number& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    int base = 10;
    const char* begin = text.data();
    if constexpr (std::is_integral_v<Number>) {
        // Integers take a 0x or 0X prefix as hexadecimal: "0x1F" reads as 31. A bare "0x" is too
        // short for this branch, parses as "0" in base 10 and is refused because the "x" is left
        // over.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            begin += 2;
        }
        const auto [at, problem] = std::from_chars(begin, end, value, base);
        return problem == std::errc() && at == end;
    } else {
        const auto [at, problem] = std::from_chars(begin, end, value);
        // from_chars accepts "inf" and "nan" for floating types, so isfinite is needed to refuse
        // them.
        return problem == std::errc() && at == end && std::isfinite(value);
    }
}

// "http1=40,http2=30,...": the weights named; the others become 0.
bool ReadProtocolMix(const std::string& text, ProtocolMix& mix, std::string& error) {
    // Maps each accepted name, matched case-sensitively, to the ProtocolMix field it sets.
    const std::map<std::string, uint32_t ProtocolMix::*> names{
        {"http1", &ProtocolMix::Http1}, {"http2", &ProtocolMix::Http2}, {"websocket", &ProtocolMix::WebSocket},
        {"grpc", &ProtocolMix::Grpc},   {"sse", &ProtocolMix::Sse},     {"failed", &ProtocolMix::Failed}};
    // Starting from all zeros is what makes unnamed kinds 0; a kind named twice keeps the last
    // weight.
    ProtocolMix read{0, 0, 0, 0, 0, 0};
    size_t start = 0;
    // Using <= means a trailing comma leaves one more empty item, which is refused, and an empty
    // text yields a single empty item, also refused. Example: "http1=40," fails on the item "".
    while (start <= text.size()) {
        // find returns npos for the last item; clamping to the size makes that item run to the
        // end.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const size_t equals = item.find('=');
        const auto name = names.find(item.substr(0, equals));
        uint32_t weight = 0;
        if (equals == std::string::npos || name == names.end() || !ReadNumber(item.substr(equals + 1), weight)) {
            error = "bad protocol mix item \"" + item + "\" (use http1, http2, websocket, grpc, sse, failed = weight)";
            return false;
        }
        read.*(name->second) = weight;
        // After the last item, comma equals the size, so start passes it and the loop ends.
        start = comma + 1;
    }
    // Refused when Total() is 0, so the generator never gets a mix with nothing to pick.
    if (read.Total() == 0) {
        error = "the protocol mix gives every kind the weight 0";
        return false;
    }
    // The caller's mix is written only on success; on any error it keeps its earlier value.
    mix = read;
    return true;
}

}  // namespace

// The checks run in order and the first failing one sets `error`; true only when all pass.
bool CheckRingParameters(const ChannelParameters& ring, std::string& error) {
    if (ring.SlotsPerSegment == 0) {
        error = "--slots-per-segment must be at least 1";
    } else if (ring.SlotSize < kMinSlotSize) {
        error = "--slot-size must hold a whole packet (at least " + std::to_string(kMinSlotSize) + " bytes)";
    } else if (ring.MaxSegments == 0) {
        error = "--max-segments must be at least 1";
    } else if (uint64_t{ring.SlotsPerSegment} * ring.MaxSegments > UINT32_MAX) {
        error = "--slots-per-segment times --max-segments must stay below 2^32 slots";
    } else if (DataSegmentLayout(ring.SlotsPerSegment, ring.SlotSize).size > kMaxSegmentBytes) {
        error = "a data segment of --slots-per-segment slots of --slot-size bytes would exceed 1 GiB";
    } else {
        return true;
    }
    return false;
}

// Options are read left to right; a later repeat of an option overwrites the earlier value.
std::optional<EngineOptions> ParseEngineOptions(const std::vector<std::string>& arguments, std::string& error) {
    EngineOptions options;
    bool countGiven = false;
    bool rateGiven = false;
    size_t at = 0;
    // The value of the option at `at`, given as "--name=value" or "--name value".
    auto value = [&](const std::string& name, const std::string& inlineValue, bool hasInline,
                     std::string& out) -> bool {
        if (hasInline) {
            out = inlineValue;
            return true;
        }
        // A value-taking option given last, such as a final "--count", has no value to take.
        if (at + 1 >= arguments.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        // Advancing `at` here consumes the value, so the loop's own increment moves past it. The
        // next argument is taken as the value even if it begins with "--".
        out = arguments[++at];
        return true;
    };
    auto number = [&](const std::string& name, const std::string& text, auto& target) -> bool {
        if (!ReadNumber(text, target)) {
            error = "bad number \"" + text + "\" for " + name;
            return false;
        }
        return true;
    };

    for (; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        const size_t equals = argument.find('=');
        // Only arguments starting with "--" are split at '='. "-h=1" stays whole and is an unknown
        // option, and "--rate=" gives an empty value that ReadNumber refuses.
        const bool hasInline = argument.rfind("--", 0) == 0 && equals != std::string::npos;
        const std::string name = hasInline ? argument.substr(0, equals) : argument;
        const std::string inlineValue = hasInline ? argument.substr(equals + 1) : std::string();
        std::string text;

        if (name == "--help" || name == "-h") {
            options.Help = true;
        } else if (name == "--await-rules") {
            options.AwaitRules = true;
        } else if (name == "--session") {
            if (!value(name, inlineValue, hasInline, options.SessionPath)) return std::nullopt;
            // Source follows whichever of --session and --log-folder comes last; giving both is
            // refused after the loop.
            options.Source = TrafficSource::Session;
        } else if (name == "--log-folder") {
            if (!value(name, inlineValue, hasInline, options.LogFolderPath)) return std::nullopt;
            options.Source = TrafficSource::LogFolder;
        } else if (name == "--log") {
            if (!value(name, inlineValue, hasInline, options.LogPath)) return std::nullopt;
        } else if (name == "--count") {
            if (!value(name, inlineValue, hasInline, text) || !number(name, text, options.Generator.Count))
                return std::nullopt;
            countGiven = true;
        } else if (name == "--rate") {
            double rate = 0;
            if (!value(name, inlineValue, hasInline, text) || !number(name, text, rate)) return std::nullopt;
            // A double accepts a sign, so negatives are refused here; "-0" compares equal to 0 and
            // passes.
            if (rate < 0) {
                error = "bad number \"" + text + "\" for --rate (it cannot be negative)";
                return std::nullopt;
            }
            // One --rate sets both rates. Which one is used depends on the chosen Source.
            options.Generator.Rate = options.ReplayRate = rate;
            rateGiven = true;
        } else if (name == "--seed") {
            if (!value(name, inlineValue, hasInline, text) || !number(name, text, options.Generator.Seed))
                return std::nullopt;
        } else if (name == "--sizes") {
            if (!value(name, inlineValue, hasInline, text)) return std::nullopt;
            // Names are matched exactly, so "Small" is refused.
            if (text == "small") options.Generator.Sizes = SizeMix::Small;
            else if (text == "mixed") options.Generator.Sizes = SizeMix::Mixed;
            else if (text == "large") options.Generator.Sizes = SizeMix::Large;
            else {
                error = "bad size mix \"" + text + "\" (use small, mixed or large)";
                return std::nullopt;
            }
        } else if (name == "--protocols") {
            if (!value(name, inlineValue, hasInline, text) ||
                !ReadProtocolMix(text, options.Generator.Protocols, error))
                return std::nullopt;
        } else if (name == "--inbound" || name == "--notify") {
            uint32_t percent = 0;
            if (!value(name, inlineValue, hasInline, text) || !number(name, text, percent)) return std::nullopt;
            // The percentage is unsigned, so ReadNumber already refuses a minus sign; this check
            // catches values above 100.
            if (percent > 100) {
                error = "bad number \"" + text + "\" for " + name + " (a share from 0 to 100)";
                return std::nullopt;
            }
            (name == "--inbound" ? options.Generator.InboundPercent : options.Generator.NotifyPercent) = percent;
        } else if (name == "--slots-per-segment" || name == "--slot-size" || name == "--max-segments" ||
                   name == "--growth-read-limit" || name == "--flags") {
            // Every ring word is read as an unsigned 32-bit number; whether the geometry is usable
            // is checked once after the loop.
            uint32_t word = 0;
            if (!value(name, inlineValue, hasInline, text) || !number(name, text, word)) return std::nullopt;
            ChannelParameters& ring = options.Ring;
            (name == "--slots-per-segment" ? ring.SlotsPerSegment
             : name == "--slot-size"       ? ring.SlotSize
             : name == "--max-segments"    ? ring.MaxSegments
             : name == "--growth-read-limit" ? ring.GrowthReadLimit
                                           : ring.Flags) = word;
        } else {
            // Positional arguments also land here, since every accepted name begins with a dash.
            error = "unknown option \"" + argument + "\"";
            return std::nullopt;
        }
    }
    // --help skips the consistency and ring checks, but an unknown option or a bad value earlier
    // on the line still fails first.
    if (options.Help) return options;
    if (!options.SessionPath.empty() && !options.LogFolderPath.empty()) {
        error = "--session and --log-folder exclude each other";
        return std::nullopt;
    }
    // --count is refused with a replay even when it is 0.
    if (options.Source != TrafficSource::Generator && countGiven) {
        error = "--count applies to the generator only";
        return std::nullopt;
    }
    // With no --rate, replays are sent as fast as the channel takes them; the generator keeps its
    // own default.
    if (options.Source != TrafficSource::Generator && !rateGiven) options.ReplayRate = 0;
    // Checking the ring after the loop makes the order of the ring options irrelevant.
    if (!CheckRingParameters(options.Ring, error)) return std::nullopt;
    return options;
}

std::string EngineUsageText() {
    return R"(Usage: velmora-engine [options]

A stand-in for the capture engine. It creates the engine's shared-memory
objects in $VELMORA_IPC_NAMESPACE, prints "ready", keeps the rules the program
publishes in settings.xml in the data folder, logs the program's engine
commands and sends traffic while a program is attached. SIGINT or SIGTERM
end it; it removes every object it made.

Traffic (the synthetic generator unless a replay is chosen):
  --session FILE           replay a session file
  --log-folder DIR         replay an engine log folder (searched recursively)
  --count N                transactions to generate; 0 (default) has no end
  --rate N                 transactions a second (default 20 for the generator,
                           as fast as the channel takes them for replays);
                           0: as fast as the channel takes them
  --seed N                 seed of the generator (default 1)
  --sizes MIX              small, mixed (default) or large bodies
  --protocols LIST         weights, e.g. http1=40,http2=30,websocket=8,grpc=10,
                           sse=8,failed=4 (the default); kinds not named get 0
  --inbound PERCENT        share of requests served by a local process (default 10)
  --notify PERCENT         share of transactions that raise a notification of
                           type 2, 3 or 4 (default 5)
  --await-rules            start the traffic once the program published its rules

Channels (each of the five rings):
  --slots-per-segment N    slots in one data segment (default 32)
  --slot-size N            bytes in one slot, at least 24336 (default 24336)
  --max-segments N         most data segments (default 4)
  --growth-read-limit N    the ring grows only while the read index is at most N
                           (default 4294967295)
  --flags N                the ring's flags word (default 2: lock-free lookups)

Other:
  --log FILE               write the engine's log lines to FILE instead of stdout
  --help                   show this text
)";
}

}  // namespace velmora::sim
