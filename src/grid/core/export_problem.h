#pragma once
// A file an export could not write, and why.
#include <string>
#include <vector>

namespace velmora::ui {

struct ExportProblem {
    std::string path;    // the file (its full path, as the export built it)
    std::string reason;  // why it was not written, e.g. the C library's message
};

// The files of one export command that could not be written, in the order met.
using ExportProblems = std::vector<ExportProblem>;

}  // namespace velmora::ui
