#include <gtest/gtest.h>

#include "rules/settings_packet.h"

TEST(SettingsPacket, LittleEndianLengthTextAndSaveFlag) {
    const std::string xml = "<Corvantis/>";
    const std::vector<uint8_t> packet = BuildSettingsPacket(xml, 1);
    ASSERT_EQ(packet.size(), xml.size() + 8);
    EXPECT_EQ(packet[0], xml.size());
    EXPECT_EQ(packet[1], 0);
    EXPECT_EQ(packet[2], 0);
    EXPECT_EQ(packet[3], 0);
    EXPECT_EQ(std::string(packet.begin() + 4, packet.end() - 4), xml);
    EXPECT_EQ(std::vector<uint8_t>(packet.end() - 4, packet.end()), (std::vector<uint8_t>{1, 0, 0, 0}));

    const std::string big(0x0304, 'x');
    const std::vector<uint8_t> large = BuildSettingsPacket(big, 0x0A0B0C0D);
    EXPECT_EQ(large[0], 0x04);
    EXPECT_EQ(large[1], 0x03);
    EXPECT_EQ(large[2], 0);
    EXPECT_EQ(std::vector<uint8_t>(large.end() - 4, large.end()),
              (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
}
