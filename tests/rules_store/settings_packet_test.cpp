#include <gtest/gtest.h>

#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "support/fresh_process.h"
#include "support/test_env.h"

TEST(SettingsPacket, LittleEndianLengthTextAndSaveFlag) {
    const std::string xml = RulesStore().ToXmlString();
    ASSERT_GT(xml.size(), 255u);
    std::vector<uint8_t> packet;
    ASSERT_TRUE(BuildSettingsPacket(xml, 1, packet));
    ASSERT_EQ(packet.size(), xml.size() + 8);
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.begin() + 4),
              (std::vector<uint8_t>{static_cast<uint8_t>(xml.size() & 0xFF),
                                    static_cast<uint8_t>(xml.size() >> 8), 0, 0}));
    EXPECT_EQ(std::string(packet.begin() + 4, packet.end() - 4), xml);
    EXPECT_EQ(std::vector<uint8_t>(packet.end() - 4, packet.end()), (std::vector<uint8_t>{1, 0, 0, 0}));

    ASSERT_TRUE(BuildSettingsPacket("<x/>", 0x0A0B0C0D, packet));
    EXPECT_EQ(std::vector<uint8_t>(packet.end() - 4, packet.end()),
              (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
}

TEST(SettingsPacket, EmptyDocumentIsNeverBuilt) {
    testsupport::TestEnvironment env;
    testsupport::EnableDiagnosticLog();
    std::vector<uint8_t> packet = {1, 2, 3};
    EXPECT_FALSE(BuildSettingsPacket("", 1, packet));
    EXPECT_TRUE(packet.empty());
    EXPECT_EQ(testsupport::CountLogLines("Rules document could not be printed"), 1);
}
