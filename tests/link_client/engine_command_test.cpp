#include "link/engine_command.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/process_info.h"
#include "support/engine_host.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;

namespace {

using EngineCommandTest = testsupport::EngineClientTest;

// Building a std::string keeps embedded zero bytes, so comparisons cover every byte.
std::string TextOf(std::span<const std::byte> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Fields not set here keep the values of a new EngineCommand.
EngineCommand Command(int32_t code, std::string first = {}) {
    EngineCommand command;
    command.Code = code;
    command.FirstString = std::move(first);
    return command;
}

TEST_F(EngineCommandTest, TheHostReadsTheCommandBytes) {
    ASSERT_NO_FATAL_FAILURE(StartEngineAndClient());

    EngineCommand full = Command(7, "one");
    full.FirstInteger = -1;
    full.SecondInteger = 0x01020304;
    full.SecondString = "two";
    // The expected strings contain zero bytes, so each is built with an explicit length. The 20
    // zero bytes of the first case show that a new command has every field zero or empty.
    const struct Case {
        const char* name;
        EngineCommand command;
        std::string bytes;
    } cases[] = {
        {"a new command", EngineCommand(), std::string(20, '\0')},
        {"user name abc", Command(kEngineCommandUserName, "abc"),
         std::string("\x02\0\0\0\0\0\0\0\0\0\0\0\x03\0\0\0abc\0\0\0\0", 23)},
        {"ui closing", Command(kEngineCommandUiClosing), std::string("\x0A", 1) + std::string(19, '\0')},
        {"every field", full,
         std::string("\x07\0\0\0\xFF\xFF\xFF\xFF\x04\x03\x02\x01\x03\0\0\0one\x03\0\0\0two", 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf(c.command.ToMessage().Bytes()), c.bytes);
        // From the starting thread (queued) and from another (written at once).
        EXPECT_TRUE(c.command.Send(client_));
        EXPECT_TRUE(std::async(std::launch::async, [&] { return c.command.Send(client_); }).get());
        // There are two packets per case, one for each Send above.
        for (int i = 0; i < 2; ++i) {
            const std::optional<testsupport::HostPacket> packet = engine_.ReadPacket(kEngineCommandChannelName, 2000);
            ASSERT_TRUE(packet);
            EXPECT_EQ(TextOf(packet->payload), c.bytes);
            // The engine's side reads back every field.
            MessageBuffer message = packet->Message();
            // Read consumes the fields in the order code, first integer, second integer, first
            // string, second string, the same order the user-name test reads them in.
            const EngineCommand read = EngineCommand::Read(message);
            EXPECT_EQ(read.Code, c.command.Code);
            EXPECT_EQ(read.FirstInteger, c.command.FirstInteger);
            EXPECT_EQ(read.SecondInteger, c.command.SecondInteger);
            EXPECT_EQ(read.FirstString, c.command.FirstString);
            EXPECT_EQ(read.SecondString, c.command.SecondString);
        }
    }
}

TEST_F(EngineCommandTest, UserNameGoesAsCodeTwo) {
    ASSERT_NO_FATAL_FAILURE(StartEngineAndClient());

    const std::string name = velmora::platform::CurrentUserName();
    ASSERT_FALSE(name.empty());
    // The test only applies to user names within kMaxEngineUserNameLength.
    ASSERT_LE(name.size(), kMaxEngineUserNameLength);
    EXPECT_TRUE(SendUserNameToEngine(client_));
    const std::optional<testsupport::HostPacket> packet = engine_.ReadPacket(kEngineCommandChannelName, 2000);
    ASSERT_TRUE(packet);
    MessageBuffer message = packet->Message();
    EXPECT_EQ(message.ReadInt32(), kEngineCommandUserName);
    EXPECT_EQ(message.ReadInt32(), 0);
    EXPECT_EQ(message.ReadInt32(), 0);
    EXPECT_EQ(message.ReadString(), name);
    EXPECT_EQ(message.ReadString(), "");
    // Nothing may follow the second string.
    EXPECT_EQ(message.Remaining(), 0);
}

}  // namespace
