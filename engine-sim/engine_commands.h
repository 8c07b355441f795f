#pragma once
// What the stand-in does with the program's engine commands: it logs each one
// as a line. It carries none of them out; code 3 (install the root
// certificate) in particular installs nothing anywhere.
#include <cstddef>
#include <span>
#include <string>

namespace velmora::sim {

// The log line of one message of the engine-command channel: "command", the
// code, both integers and both strings, and what the code means.
std::string DescribeEngineCommand(std::span<const std::byte> message);

}  // namespace velmora::sim
