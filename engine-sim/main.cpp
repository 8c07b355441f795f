// velmora-engine: the capture-engine stand-in.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine_host.h"
#include "engine_log.h"
#include "engine_options.h"
#include "replay_sources.h"

using namespace velmora::sim;
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::session;
using namespace velmora::rules;

namespace {

int Fail(const std::string& problem, int code) {
    std::fprintf(stderr, "velmora-engine: %s\n", problem.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Every thread inherits the blocked signals; only the main thread takes
    // them, with sigwait, and stops the stand-in in order.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    const std::optional<EngineOptions> options =
        ParseEngineOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) return Fail(error + " (see --help)", 2);
    if (options->Help) {
        std::fputs(EngineUsageText().c_str(), stdout);
        return 0;
    }

    std::unique_ptr<TransactionSource> source;
    switch (options->Source) {
        case TrafficSource::Generator:
            source = std::make_unique<GeneratorSource>(options->Generator);
            break;
        case TrafficSource::Session: {
            std::optional<std::vector<SourceTransaction>> replay = LoadSessionReplay(options->SessionPath, error);
            if (!replay) return Fail(error, 1);
            source = std::make_unique<ReplaySource>(std::move(*replay), options->ReplayRate);
            break;
        }
        case TrafficSource::LogFolder: {
            std::optional<std::vector<SourceTransaction>> replay = LoadLogFolderReplay(options->LogFolderPath, error);
            if (!replay) return Fail(error, 1);
            source = std::make_unique<ReplaySource>(std::move(*replay), options->ReplayRate);
            break;
        }
    }

    std::unique_ptr<EngineLog> log = options->LogPath.empty() ? std::make_unique<EngineLog>(stdout)
                                                             : std::make_unique<EngineLog>(options->LogPath);
    if (log->Failed()) return Fail("cannot open the log file " + options->LogPath, 1);

    EngineHostOptions hostOptions;
    hostOptions.Ring = options->Ring;
    hostOptions.AwaitRules = options->AwaitRules;
    EngineHost host(*log, hostOptions);
    if (!host.Start(error)) return Fail(error, 1);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    host.RunSource(std::move(source));

    int signalNumber = 0;
    while (sigwait(&stopSignals, &signalNumber) != 0) {
    }
    log->Line(std::string("stopping on ") + (signalNumber == SIGINT ? "SIGINT" : "SIGTERM"));
    host.Stop();
    log->Line("stopped");
    return 0;
}
