/*
 * Packs an engine command as three 32-bit integers followed by two strings, reads it back in the
 * same order, and sends it on the engine-command channel of an IPC controller client. Read must
 * consume the fields exactly as ToMessage appends them, so a change to one needs the same change
 * to the other.
 */
#include "link/engine_command.h"

#include "platform/process_info.h"

namespace velmora::link {
using namespace velmora::platform;

MessageBuffer EngineCommand::ToMessage() const {
    MessageBuffer message;
    message.AppendInt32(Code);
    message.AppendInt32(FirstInteger);
    message.AppendInt32(SecondInteger);
    message.AppendString(FirstString);
    message.AppendString(SecondString);
    return message;
}

// Consumes five fields from the buffer's current read position.
EngineCommand EngineCommand::Read(MessageBuffer& message) {
    EngineCommand command;
    command.Code = message.ReadInt32();
    command.FirstInteger = message.ReadInt32();
    command.SecondInteger = message.ReadInt32();
    command.FirstString = message.ReadString();
    command.SecondString = message.ReadString();
    return command;
}

bool EngineCommand::Send(IPCControllerClient& client) const {
    return client.Send(WriteChannel::EngineCommand, ToMessage());
}

bool SendUserNameToEngine(IPCControllerClient& client) {
    EngineCommand command;
    command.Code = kEngineCommandUserName;
    command.FirstString = velmora::platform::CurrentUserName();
    // A user name longer than kMaxEngineUserNameLength is sent as an empty string rather than cut.
    if (command.FirstString.size() > kMaxEngineUserNameLength) command.FirstString.clear();
    return command.Send(client);
}

// Sends a command with only its code set; the integers and strings keep their defaults.
bool EngineCommand::SendCode(int32_t code, IPCControllerClient& client) {
    EngineCommand command;
    command.Code = code;
    return command.Send(client);
}

}  // namespace velmora::link
