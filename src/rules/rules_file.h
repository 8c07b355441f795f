#pragma once
// The engine's rules file as the program meets it at start-up. A file that is
// there but cannot be read is never saved over unseen: it stays as it is until
// the rules are next published for saving, and is renamed aside just before.
#include <string>

#include "rules/rules_store.h"

namespace velmora::rules {

struct RulesFileReading {
    enum class Result { Read, Missing, Damaged };
    Result result = Result::Missing;
    // Damaged: what failed (the XML library's text names the line).
    std::string problem;
};

// Reads the rules file at `path` into `store` (without the section check). A
// damaged file is held: the next publish with save flag 1 sets it aside first
// (SetAsideDamagedRulesFile). A file that is missing holds nothing.
RulesFileReading ReadRulesFileAtStart(RulesStore& store, const std::string& path);

// The rules file held as damaged; empty when none is held.
std::string HeldDamagedRulesFile();

// Renames the held file to "<file>.damaged-<UTC time>" and holds nothing
// more. True when nothing is held, the file is gone already or it was moved;
// false when it is still there (one diagnostics line says why): it must then
// not be saved over.
bool SetAsideDamagedRulesFile();

// Where the last SetAsideDamagedRulesFile put the file; empty before.
std::string DamagedRulesFileCopy();

}  // namespace velmora::rules
