// The stand-in's command line: what each option sets, and one line naming
// each problem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_options.h"

using namespace velmora::sim;
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// One command line sets every generator and ring field; "0x10" shows that --seed takes a hex
// prefix (16), and --rate=0 and --notify=100 show the name=value form beside the separate-value
// form.
TEST(EngineOptions, ReadsEveryOption) {
    std::string error;
    const std::optional<EngineOptions> options = ParseEngineOptions(
        {"--count", "12", "--rate=0", "--seed", "0x10", "--sizes", "large", "--protocols", "grpc=2,sse=1",
         "--inbound", "25", "--notify=100", "--slots-per-segment", "8", "--slot-size", "24576", "--max-segments",
         "3", "--growth-read-limit", "5", "--flags", "0", "--log", "/tmp/x.log", "--await-rules"},
        error);
    ASSERT_TRUE(options) << error;
    // Generator options given without --session or --log-folder make the generator the source.
    EXPECT_EQ(options->Source, TrafficSource::Generator);
    EXPECT_EQ(options->Generator.Count, 12u);
    EXPECT_EQ(options->Generator.Rate, 0);
    EXPECT_EQ(options->Generator.Seed, 16u);
    EXPECT_EQ(options->Generator.Sizes, SizeMix::Large);
    // The --protocols list sets only the weights it names; Http1, not named, stays 0.
    EXPECT_EQ(options->Generator.Protocols.Grpc, 2u);
    EXPECT_EQ(options->Generator.Protocols.Sse, 1u);
    EXPECT_EQ(options->Generator.Protocols.Http1, 0u);
    EXPECT_EQ(options->Generator.InboundPercent, 25u);
    EXPECT_EQ(options->Generator.NotifyPercent, 100u);
    EXPECT_EQ(options->Ring.SlotsPerSegment, 8u);
    EXPECT_EQ(options->Ring.SlotSize, 24576u);
    EXPECT_EQ(options->Ring.MaxSegments, 3u);
    EXPECT_EQ(options->Ring.GrowthReadLimit, 5u);
    EXPECT_EQ(options->Ring.Flags, 0u);
    EXPECT_EQ(options->LogPath, "/tmp/x.log");
    EXPECT_TRUE(options->AwaitRules);

    // With only --log-folder given, the source switches to the folder, and ReplayRate is 0 since
    // --rate is absent.
    const std::optional<EngineOptions> replay = ParseEngineOptions({"--log-folder", "/logs"}, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->Source, TrafficSource::LogFolder);
    EXPECT_EQ(replay->LogFolderPath, "/logs");
    EXPECT_EQ(replay->ReplayRate, 0);

    // --help still parses beside a --slot-size of 1 that would otherwise be refused, so help is
    // reported instead of an error.
    const std::optional<EngineOptions> help = ParseEngineOptions({"--help", "--slot-size", "1"}, error);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->Help);
    // Every option named here must appear somewhere in the usage text.
    for (const char* option : {"--session", "--log-folder", "--count", "--rate", "--seed", "--sizes", "--protocols",
                               "--inbound", "--notify", "--await-rules", "--slots-per-segment", "--slot-size",
                               "--max-segments", "--growth-read-limit", "--flags", "--log", "--help"}) {
        EXPECT_NE(EngineUsageText().find(option), std::string::npos) << option;
    }
}

// Each case must fail, and its error must contain the phrase and stay on one line. As worked
// numbers, 65536 × 65537 slots is 4,295,032,832, just past 2^32 = 4,294,967,296; and 65536 slots
// of at least 24336 bytes each already come to 1,594,884,096 bytes, about 1.49 GiB.
TEST(EngineOptions, NamesEachProblem) {
    // arguments is a whole command line; problem is a substring the error must contain, not the
    // full message.
    const struct {
        std::vector<std::string> arguments;
        const char* problem;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--count", "12x"}, "bad number \"12x\" for --count"},
        {{"--count", "-1"}, "bad number \"-1\" for --count"},
        {{"--rate", "-2"}, "bad number \"-2\" for --rate"},
        {{"--seed"}, "option --seed needs a value"},
        {{"--inbound", "101"}, "bad number \"101\" for --inbound"},
        {{"--sizes", "huge"}, "bad size mix \"huge\""},
        {{"--protocols", "http3=1"}, "bad protocol mix item \"http3=1\""},
        {{"--protocols", "http1=0"}, "weight 0"},
        {{"--slot-size", "24335"}, "--slot-size must hold a whole packet (at least 24336 bytes)"},
        {{"--slot-size", "99999999999"}, "bad number \"99999999999\" for --slot-size"},
        {{"--slots-per-segment", "0"}, "--slots-per-segment must be at least 1"},
        {{"--max-segments", "0"}, "--max-segments must be at least 1"},
        {{"--slots-per-segment", "65536", "--max-segments", "65537"}, "below 2^32 slots"},
        {{"--slots-per-segment", "65536"}, "would exceed 1 GiB"},
        {{"--session", "a", "--log-folder", "b"}, "exclude each other"},
        {{"--session", "a", "--count", "3"}, "--count applies to the generator only"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Streaming c.problem names the case when a parse wrongly succeeds.
        EXPECT_FALSE(ParseEngineOptions(c.arguments, error)) << c.problem;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        // One problem, one line: the error never holds a newline.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
