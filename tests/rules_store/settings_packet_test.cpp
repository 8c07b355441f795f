/*
 * These tests pin down the settings packet: a 4-byte little-endian length, then the XML text, then
 * a 4-byte little-endian save flag. The plain tests build and parse packets in memory. The fixture
 * tests start an engine host and a client and read what arrives on the settings channel. They
 * check the fragment count, the kMaxSettingsXmlBytes limit, log lines and the notice
 * PublishRulesOutcome gives. SetUp must run before NextPacket or any send, since it starts engine_
 * and client_.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "support/engine_host.h"
#include "support/fresh_process.h"
#include "widgets/core/data_file_notices.h"
#include "widgets/core/rules_publish.h"

using namespace velmora::rules;
using namespace velmora::platform;
using namespace velmora::link;

namespace {

// Copies the bytes into a vector so EXPECT_EQ can compare them with ExpectedPacket. memcpy is
// skipped for an empty span, whose data() may be null.
std::vector<uint8_t> Bytes(std::span<const std::byte> bytes) {
    std::vector<uint8_t> out(bytes.size());
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

std::vector<uint8_t> ExpectedPacket(const std::string& xml, uint32_t saveFlag) {
    std::vector<uint8_t> out;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(xml.size() >> shift));
    out.insert(out.end(), xml.begin(), xml.end());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(saveFlag >> shift));
    return out;
}

// A store whose XML text is exactly `size` bytes (filter rules, the last one's
// name padded).
RulesStore StoreOfXmlSize(size_t size) {
    RulesStore store;
    UrlRule rule;
    rule.App = "updater-service.exe";
    while (store.ToXmlString().size() + 200 < size) {
        rule.Id = store.NextHttpFilterId++;
        store.HttpFilterRules.push_back(rule);
    }
    const size_t now = store.ToXmlString().size();
    EXPECT_LE(now, size);
    // Each 'n' adds one byte, since it needs no XML escaping, so the text grows by exactly size -
    // now.
    store.HttpFilterRules.back().Name.assign(size - now, 'n');
    EXPECT_EQ(store.ToXmlString().size(), size);
    return store;
}

class SettingsChannelTest : public testsupport::EngineClientTest {
protected:
    void SetUp() override {
        testsupport::EnableDiagnosticLog();
        ASSERT_NO_FATAL_FAILURE(StartEngineAndClient());
    }
    // Returns nullopt when no packet arrives on the settings channel within timeoutMs. Tests that
    // expect silence pass 300 ms.
    std::optional<testsupport::HostPacket> NextPacket(int64_t timeoutMs = 5000) {
        return engine_.ReadPacket(kSettingsChannelName, timeoutMs);
    }
};

}  // namespace

TEST(SettingsPacket, LittleEndianLengthTextAndSaveFlag) {
    const std::string xml = RulesStore().ToXmlString();
    // Over 255 bytes the length word has a nonzero second byte, so a wrong byte order or a
    // one-byte length would show.
    ASSERT_GT(xml.size(), 255u);
    // 0x0A0B0C0D has four distinct bytes, expected on the wire as 0D 0C 0B 0A, so any misordering
    // fails.
    for (uint32_t flag : {0u, 1u, 0x0A0B0C0Du}) {
        MessageBuffer packet;
        ASSERT_TRUE(BuildSettingsPacket(xml, flag, packet));
        EXPECT_EQ(Bytes(packet.Bytes()), ExpectedPacket(xml, flag));
    }
}

// The engine's side reads back what the builder wrote, and refuses a message
// whose length word does not account for every byte.
TEST(SettingsPacket, EngineReadsTheTextAndTheSaveFlag) {
    const std::string xml = RulesStore().ToXmlString();
    MessageBuffer packet;
    ASSERT_TRUE(BuildSettingsPacket(xml, 7, packet));
    std::string_view text;
    uint32_t flag = 0;
    ASSERT_TRUE(ParseSettingsPacket(packet.Bytes(), text, flag));
    EXPECT_EQ(text, xml);
    EXPECT_EQ(flag, 7u);

    // A zero-length text is a valid 8-byte packet and parses to an empty view.
    const std::vector<uint8_t> empty = ExpectedPacket("", 1);
    ASSERT_TRUE(ParseSettingsPacket(std::as_bytes(std::span(empty)), text, flag));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(flag, 1u);

    const std::vector<uint8_t> whole = ExpectedPacket("<Corvantis/>", 0);
    // The packet is 20 bytes: 4 length, 12 text, 4 flag. The cuts fall at nothing, inside the
    // length, inside the text and inside the flag, and each must be refused.
    for (const size_t cut : {size_t{0}, size_t{3}, size_t{7}, whole.size() - 1}) {
        EXPECT_FALSE(ParseSettingsPacket(std::as_bytes(std::span(whole).first(cut)), text, flag)) << cut;
    }
    // One trailing byte more is refused too, so the length must account for every byte exactly.
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    EXPECT_FALSE(ParseSettingsPacket(std::as_bytes(std::span(longer)), text, flag));
}

TEST_F(SettingsChannelTest, StoreArrivesAsOnePacket) {
    RulesStore store;
    store.HttpFilterRules.push_back(UrlRule{});
    // Each flag value is sent and read back in turn, so no packet is left over for the next one.
    for (uint32_t flag : {1u, 0u}) {
        ASSERT_TRUE(store.SendToEngine(flag, client_));
        const auto packet = NextPacket();
        ASSERT_TRUE(packet.has_value());
        EXPECT_EQ(packet->header.FragmentCount, 1u);
        EXPECT_EQ(Bytes(packet->payload), ExpectedPacket(store.ToXmlString(), flag));
    }
}

TEST_F(SettingsChannelTest, LargestStoreGoesOutAndOneByteMoreIsRefused) {
    const RulesStore largest = StoreOfXmlSize(kMaxSettingsXmlBytes);
    ASSERT_TRUE(largest.SendToEngine(1, client_));
    const auto packet = NextPacket();
    ASSERT_TRUE(packet.has_value());
    // The largest allowed store still fits in one packet: the text plus the 8 bytes of framing.
    EXPECT_EQ(packet->payload.size(), kMaxSettingsXmlBytes + 8);

    const RulesStore tooLarge = StoreOfXmlSize(kMaxSettingsXmlBytes + 1);
    // One byte over is refused, nothing reaches the channel, and the refusal is logged exactly
    // once.
    EXPECT_FALSE(tooLarge.SendToEngine(1, client_));
    EXPECT_FALSE(NextPacket(300).has_value());
    EXPECT_EQ(testsupport::CountLogLines("IPC message too large for one packet"), 1);
}

TEST_F(SettingsChannelTest, UnprintableDocumentSendsNothing) {
    // An empty text is refused before anything is sent, and the log names the document rather than
    // the size.
    EXPECT_FALSE(SendSettings("", 1, client_));
    EXPECT_FALSE(NextPacket(300).has_value());
    EXPECT_EQ(testsupport::CountLogLines("Rules document could not be printed"), 1);
}

TEST(SettingsPacket, StoppedClientSendsNothing) {
    testsupport::TestEnvironment env;
    IPCControllerClient client;
    // This client was never started, so the send fails.
    EXPECT_FALSE(RulesStore().SendToEngine(1, client));
    // Nothing to tell the user either: a stopped client is not a refusal.
    const auto outcome = velmora::ui::PublishRulesOutcome(StoreOfXmlSize(kMaxSettingsXmlBytes + 1), 1, client);
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.notice.empty());
}

TEST_F(SettingsChannelTest, PublishTellsOfATooLargeStoreAndSendsNothing) {
    const auto fits = velmora::ui::PublishRulesOutcome(StoreOfXmlSize(kMaxSettingsXmlBytes), 1, client_);
    EXPECT_TRUE(fits.sent);
    EXPECT_TRUE(fits.notice.empty());
    // Reading the packet sent for the store that fits keeps it from being taken as a send from the
    // oversized store.
    ASSERT_TRUE(NextPacket().has_value());

    const auto tooLarge = velmora::ui::PublishRulesOutcome(StoreOfXmlSize(kMaxSettingsXmlBytes + 1), 1, client_);
    EXPECT_FALSE(tooLarge.sent);
    // The notice carries the XML size that was refused, kMaxSettingsXmlBytes + 1.
    EXPECT_EQ(tooLarge.notice, velmora::ui::RulesTooLargeNotice(kMaxSettingsXmlBytes + 1));
    EXPECT_FALSE(NextPacket(300).has_value());
}
