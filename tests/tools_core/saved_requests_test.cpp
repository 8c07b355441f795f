// The composer's named requests over a real store and a link to a test
// engine: what is kept, what the engine receives, and what the status line is
// told.
#include "tools/core/saved_requests.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <optional>
#include <string>
#include <vector>

#include "link/ipc_client.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "support/engine_host.h"

using namespace velmora::tools;
using velmora::rules::ComposerRequest;
using velmora::rules::RulesStore;

namespace {

// The cases show that the proposed name is the URL's host with any port, path, query and user part
// removed, and that the host keeps its letter case while the scheme is matched in either case. A
// URL with no scheme or with an empty host gives an empty name.
TEST(ProposedRequestNameTest, HostWithoutPortOrEmpty) {
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://h.example:8080/x?y", "h.example"},
        {"https://user:pw@secure.example/", "secure.example"},
        {"HTTP://Upper.Example", "Upper.Example"},
        {"h.example/path", ""},
        {"http://", ""},
        {"", ""},
    };
    // Each failure message names the URL that produced it.
    for (const auto& c : cases) EXPECT_EQ(ProposedRequestName(c.url), c.name) << c.url;
    // These two lines pin the host length limit. A 4097-character host is still proposed as the
    // name, and one more character gives an empty name.
    EXPECT_EQ(ProposedRequestName("http://" + std::string(4097, 'a') + "/"), std::string(4097, 'a'));
    EXPECT_EQ(ProposedRequestName("http://" + std::string(4098, 'a') + "/"), "");
}

// Every test gets a new fixture, so the store and the link to the engine start fresh each time.
// SetUp starts the engine and the client, and a fatal failure there ends the test before its body
// runs.
class SavedRequestsTest : public testsupport::EngineClientTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartEngineAndClient()); }

    // The saved requests of the next settings packet (with the save flag).
    std::optional<std::vector<ComposerRequest>> TakePublished(int timeoutMs = 3000) {
        // An empty optional means no settings packet arrived within the timeout.
        const std::optional<testsupport::HostPacket> packet = engine_.ReadPacket(kSettingsChannelName, timeoutMs);
        if (!packet) return std::nullopt;
        std::string_view xml;
        uint32_t flag = 0;
        // Only a packet that parses and carries save flag 1 counts, so a packet sent for any other
        // purpose reads as nothing published.
        if (!velmora::rules::ParseSettingsPacket(packet->payload, xml, flag) || flag != 1) return std::nullopt;
        tinyxml2::XMLDocument document;
        if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
        RulesStore published;
        // This placeholder entry makes a read that left the list untouched show up as a mismatch,
        // so the list that comes back must come from the packet itself.
        published.SavedRequests.push_back(ComposerRequest{});  // must be replaced
        // Any return value other than 1 counts as a failed read.
        if (published.ReadXml(document, 1) != 1) return std::nullopt;
        return published.SavedRequests;
    }
    // The engine gets 300 ms to stay silent, and any settings packet arriving within that window
    // fails the test.
    void ExpectNoPacket() { EXPECT_FALSE(engine_.ReadPacket(kSettingsChannelName, 300)); }

    // Every request built by this helper uses POST, so a test only varies the URL, the header
    // block and the body.
    static ComposerTexts Texts(std::string url, std::string head, std::string body) {
        return ComposerTexts{"POST", std::move(url), std::move(head), std::move(body)};
    }

    RulesStore store_;
};

// Only the name is trimmed, so "  mine\t" becomes "mine". The URL keeps its spaces, and the header
// block, with its credentials and stale Content-Length, is kept byte for byte.
TEST_F(SavedRequestsTest, SaveKeepsTheRequestWholeUnderTheTrimmedNameAndPublishes) {
    const ComposerTexts secret =
        Texts(" http://h.example/a ", "Authorization: Basic dXNlcjpwdw==\r\nCookie: sid=42\r\nContent-Length: 1",
              "x=1");
    const SaveRequestOutcome first = SaveNamedRequest(store_, client_, secret, "  mine\t");
    EXPECT_TRUE(first.saved);
    EXPECT_EQ(first.status, "");
    ComposerRequest kept;
    kept.Name = "mine";
    kept.Method = "POST";
    kept.Url = " http://h.example/a ";
    kept.Headers = secret.head;
    kept.Content = "x=1";
    EXPECT_EQ(store_.SavedRequests, std::vector<ComposerRequest>{kept});
    EXPECT_EQ(TakePublished(), std::vector<ComposerRequest>{kept});

    // A second save under the same name comes after the first.
    ComposerTexts other = Texts("http://o.example/", "", "");
    // Saving under a name that already exists appends a second entry and leaves the first one
    // unchanged.
    EXPECT_TRUE(SaveNamedRequest(store_, client_, other, "mine").saved);
    ASSERT_EQ(store_.SavedRequests.size(), 2u);
    EXPECT_EQ(store_.SavedRequests[0], kept);
    EXPECT_EQ(store_.SavedRequests[1].Name, "mine");
    EXPECT_EQ(store_.SavedRequests[1].Url, "http://o.example/");
    EXPECT_EQ(TakePublished(), store_.SavedRequests);
}

// Blank names are refused with no status text. A body one byte over kMaxRememberedBodyBytes is
// refused with its own text, and a body of exactly that size is saved.
TEST_F(SavedRequestsTest, BlankNameOrLargeBodySavesNothing) {
    const struct {
        const char* name;
        size_t bodyBytes;
        bool saved;
        std::string_view status;
    } cases[] = {
        {"", 1, false, ""},
        {" \t\r\n", 1, false, ""},
        {"big", kMaxRememberedBodyBytes + 1, false, kSavedRequestBodyTooLarge},
        {"limit", kMaxRememberedBodyBytes, true, ""},
    };
    size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveRequestOutcome outcome =
            SaveNamedRequest(store_, client_, Texts("http://h.example/", "", std::string(c.bodyBytes, 'b')), c.name);
        EXPECT_EQ(outcome.saved, c.saved);
        EXPECT_EQ(outcome.status, c.status);
        if (c.saved) {
            ++count;
            EXPECT_EQ(TakePublished(), store_.SavedRequests);
        } else {
            // A refused save must not publish anything.
            ExpectNoPacket();
        }
        // The count grows only for saved cases, so after all four cases the store holds exactly
        // one request.
        EXPECT_EQ(store_.SavedRequests.size(), count);
    }
}

// Each save adds a body of the largest size allowed, so the settings XML keeps growing until a
// save would overflow the packet. That save is refused and taken back out of the store. Twelve
// attempts bound the loop.
TEST_F(SavedRequestsTest, ASaveThatOverfillsThePacketIsUndone) {
    const std::string body(kMaxRememberedBodyBytes, 'f');
    std::optional<SaveRequestOutcome> refused;
    size_t saved = 0;
    for (int attempt = 0; attempt < 12 && !refused; ++attempt) {
        const SaveRequestOutcome outcome =
            SaveNamedRequest(store_, client_, Texts("http://h.example/", "", body), "n" + std::to_string(attempt));
        if (!outcome.saved) {
            refused = outcome;
            break;
        }
        ++saved;
        ASSERT_EQ(TakePublished(), store_.SavedRequests);
    }
    ASSERT_TRUE(refused) << "twelve 4 KB requests fitted one packet";
    // At least three of these requests must fit in one packet before the refusal comes.
    EXPECT_GE(saved, 3u);
    EXPECT_EQ(refused->status, kSavedRequestsTooLarge);
    // The refused request does not stay in the store, and what remains still serializes within
    // kMaxSettingsXmlBytes.
    EXPECT_EQ(store_.SavedRequests.size(), saved);
    EXPECT_LE(store_.ToXmlString().size(), velmora::rules::kMaxSettingsXmlBytes);
    ExpectNoPacket();
}

// The saved Content-Length of 999 is replaced by the body's real length, 5, and the returned
// header block ends with CRLF. The File field has no effect on the loaded texts.
TEST_F(SavedRequestsTest, LoadByIndexRecomputesContentLength) {
    ComposerRequest saved;
    saved.Name = "a";
    saved.Method = "PUT";
    saved.Url = "http://h.example/put";
    saved.Headers = "Authorization: Bearer t\r\nContent-Length: 999";
    saved.Content = "hello";
    saved.File = "/ignored";
    store_.SavedRequests = {ComposerRequest{}, saved};
    const std::optional<ComposerTexts> loaded = LoadSavedRequest(store_, 1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, (ComposerTexts{"PUT", "http://h.example/put",
                                      "Authorization: Bearer t\r\nContent-Length: 5\r\n", "hello"}));
    // A negative index, one past the end and far past the end all give nothing.
    for (int index : {-1, 2, 100}) EXPECT_FALSE(LoadSavedRequest(store_, index)) << index;
    ExpectNoPacket();
}

TEST_F(SavedRequestsTest, DeleteErasesByIndexAndPublishes) {
    for (const char* name : {"a", "b", "c"}) {
        ComposerRequest request;
        request.Name = name;
        store_.SavedRequests.push_back(request);
    }
    // An index of -1 or one past the end returns nothing, leaves all three entries in place and
    // publishes nothing.
    for (int index : {-1, 3}) {
        EXPECT_FALSE(DeleteSavedRequest(store_, client_, index)) << index;
        EXPECT_EQ(store_.SavedRequests.size(), 3u);
    }
    ExpectNoPacket();

    const std::optional<velmora::ui::RulesPublishOutcome> middle = DeleteSavedRequest(store_, client_, 1);
    ASSERT_TRUE(middle);
    EXPECT_TRUE(middle->sent.handedOver);
    EXPECT_EQ(middle->notice, "");
    ASSERT_EQ(store_.SavedRequests.size(), 2u);
    EXPECT_EQ(store_.SavedRequests[0].Name, "a");
    EXPECT_EQ(store_.SavedRequests[1].Name, "c");
    EXPECT_EQ(TakePublished(), store_.SavedRequests);

    ASSERT_TRUE(DeleteSavedRequest(store_, client_, 1));
    ASSERT_TRUE(DeleteSavedRequest(store_, client_, 0));
    EXPECT_TRUE(store_.SavedRequests.empty());
    // Each delete publishes its own packet. The first one, holding only "a", is taken without
    // being checked, and the second holds the empty list.
    EXPECT_TRUE(TakePublished());
    EXPECT_EQ(TakePublished(), std::vector<ComposerRequest>{});
}

}  // namespace
