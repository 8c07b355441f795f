#pragma once
// Commands to the capture engine, written on the engine-command channel. The
// engine carries them out and never answers.
//
// On the wire (one message, so it must fit one packet): the code, two 32-bit
// integers and two strings (each a 32-bit length and its bytes), all
// little-endian, in that order.
#include <cstdint>
#include <string>

#include "link/ipc_client.h"
#include "link/message_buffer.h"

namespace velmora::link {

// The codes the program sends.
enum EngineCommandCode : int32_t {
    kEngineCommandUserName = 2,                // first string: the user's name
    kEngineCommandInstallRootCertificate = 3,  // install or reinstall the root certificate; settings reset
    kEngineCommandUiStarted = 9,               // the main window made, its engine reader running
    kEngineCommandUiClosing = 10,              // the main window is going away
    kEngineCommandUiReady = 11,                // right after kEngineCommandUiStarted
};

struct EngineCommand {
    int32_t Code = 0;
    int32_t FirstInteger = 0;   // 0 in every command the program sends
    int32_t SecondInteger = 0;  // 0 in every command the program sends
    std::string FirstString;    // the command's text argument
    std::string SecondString;   // empty in every command the program sends

    // The command's bytes, field by field.
    MessageBuffer ToMessage() const;
    // The command read from `message` at its cursor, as the engine reads it;
    // missing fields read as 0 or empty.
    static EngineCommand Read(MessageBuffer& message);
    // Writes the command on the engine-command channel: the result of
    // IPCControllerClient::Send (from the UI thread, whether it was queued).
    bool Send(IPCControllerClient& client = IPCControllerClient::Instance()) const;
    // Sends the command that is only its code.
    static bool SendCode(int32_t code, IPCControllerClient& client = IPCControllerClient::Instance());
};

// The longest user name sent: a longer one is sent empty.
inline constexpr size_t kMaxEngineUserNameLength = 99;

// Sends kEngineCommandUserName with the effective user's name (empty when it
// cannot be read or is longer than kMaxEngineUserNameLength bytes).
bool SendUserNameToEngine(IPCControllerClient& client = IPCControllerClient::Instance());

}  // namespace velmora::link
