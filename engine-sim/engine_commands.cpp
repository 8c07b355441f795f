// The program's engine commands, as the stand-in logs them.
#include "engine_commands.h"

#include "link/engine_command.h"
#include "link/message_buffer.h"
#include "engine_log.h"

namespace velmora::sim {
using namespace velmora::link;
using namespace velmora::platform;

namespace {

// Maps each known command code to its text; any other value gives "unknown code", so a message
// with an unlisted code still yields a full log line rather than failing.
const char* Meaning(int32_t code) {
    switch (code) {
        case kEngineCommandUserName: return "user name";
        case kEngineCommandInstallRootCertificate: return "install the root certificate: only logged, nothing is installed";
        case kEngineCommandUiStarted: return "program started";
        case kEngineCommandUiClosing: return "program closing";
        case kEngineCommandUiReady: return "program ready";
        default: return "unknown code";
    }
}

}  // namespace

// Reads one EngineCommand from the message and builds the line as "command", the code, its meaning
// in parentheses, both integers, then both strings passed through QuoteLogText. For example, code
// 3 appears as "command 3 (install the root certificate: only logged, nothing is installed)"
// followed by the integers and the quoted strings.
std::string DescribeEngineCommand(std::span<const std::byte> message) {
    MessageBuffer buffer = MessageBuffer::Wrap(message);
    const EngineCommand command = EngineCommand::Read(buffer);
    return "command " + std::to_string(command.Code) + " (" + Meaning(command.Code) + ") " +
           std::to_string(command.FirstInteger) + " " + std::to_string(command.SecondInteger) + " " +
           QuoteLogText(command.FirstString) + " " + QuoteLogText(command.SecondString);
}

}  // namespace velmora::sim
