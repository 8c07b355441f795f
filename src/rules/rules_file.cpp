/*
 * Holds a rules file that failed to read at start-up until the rules are next saved. The four
 * functions share one function-local record: ReadRulesFileAtStart resets it and stores the failing
 * path, SetAsideDamagedRulesFile moves that file and stores its new name, and the other two only
 * report the record.
 */
#include "rules/rules_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/diag_log.h"
#include "platform/folders.h"

namespace velmora::rules {
using namespace velmora::platform;

namespace {

// Only the UI thread reads and publishes the rules.
struct DamagedRulesFile {
    // Path of the damaged file still waiting to be set aside; empty when none is held.
    std::string held;
    // The name the file was moved to; stays empty when it vanished before the move.
    std::string copy;
};

DamagedRulesFile& Damaged() {
    static DamagedRulesFile state;
    return state;
}

}  // namespace

RulesFileReading ReadRulesFileAtStart(RulesStore& store, const std::string& path) {
    DamagedRulesFile& damaged = Damaged();
    // Resetting forgets the state of any earlier read, the last copy's name included.
    damaged = {};
    RulesFileReading reading;
    struct stat st{};
    // A file stat cannot see counts as Missing, and nothing is held.
    if (path.empty() || stat(path.c_str(), &st) != 0) return reading;
    if (store.LoadFromFile(path, 0, &reading.problem) == 1) {
        reading.result = RulesFileReading::Result::Read;
        reading.problem.clear();
        return reading;
    }
    reading.result = RulesFileReading::Result::Damaged;
    damaged.held = path;
    LogDiagnostic("Rules file %s cannot be read (%s); its rules are not applied, and it is set aside before "
                  "the rules are next saved",
                  path.c_str(), reading.problem.c_str());
    return reading;
}

std::string HeldDamagedRulesFile() { return Damaged().held; }

bool SetAsideDamagedRulesFile() {
    DamagedRulesFile& damaged = Damaged();
    if (damaged.held.empty()) return true;
    std::string error;
    const std::string copy = SetFileAside(damaged.held, &error);
    struct stat st{};
    // Failure only matters while the file still exists; a file gone already counts as set aside.
    if (copy.empty() && stat(damaged.held.c_str(), &st) == 0) {
        LogDiagnostic("Rules file %s could not be set aside (%s); the rules are not saved over it",
                      damaged.held.c_str(), error.c_str());
        return false;
    }
    damaged.copy = copy;
    damaged.held.clear();
    return true;
}

std::string DamagedRulesFileCopy() { return Damaged().copy; }

}  // namespace velmora::rules
