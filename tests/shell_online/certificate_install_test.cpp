// The certificate installation over a stand-in engine's channels, scripted
// boxes and a recording submit function, and the sample bodies.
#include "shell/core/certificate_install.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <tinyxml2.h>

#include <atomic>
#include <memory>
#include <sstream>

#include "link/engine_command.h"
#include "platform/profile.h"
#include "rules/data_folder.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "shell/core/usage_counters.h"
#include "widgets/core/web_base.h"
#include "support/engine_host.h"
#include "support/loopback_http_server.h"
#include "widgets/core/rules_publish.h"
#include "widgets/core/user_agent.h"

namespace {

using namespace velmora::ui;
using velmora::rules::RulesStore;
using velmora::tools::SubmitJob;

// Checks that the built-in JSON and XML sample bodies load and parse with their fruit fields, then
// runs the CA certificate installation through a CertificateInstallSteps bundle whose callbacks
// the fixture wires to the engine client, the rules store, a scripted modal presenter and a
// job-recording submit function. The fixture's events_ vector records the order of the box, the
// sample traffic and the usage stat, and installed_ holds the installed flag across calls, so a
// second InstallCaCertificate in one test sees the certificate as already installed. NextCommand
// and NextSaveFlag read back what reached the engine's command and settings channels.
TEST(SamplesResourceTest, TheSamplesParseWithTheirFields) {
    Json::Value json;
    std::istringstream jsonText(LoadSamplesResource(kJsonSampleResource));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), jsonText, &json, nullptr));
    EXPECT_EQ(json["fruit"]["name"].asString(), "Apple");
    EXPECT_EQ(json["fruit"]["size"].asString(), "Large");
    EXPECT_EQ(json["fruit"]["color"].asString(), "Red");
    EXPECT_EQ(json["fruit"]["description"].asString(),
              "This is a sample JSON that demonstrates the capabilities of the Velmora to intercept and display "
              "JSON files.");

    const std::string xml = LoadSamplesResource(kXmlSampleResource);
    // rfind with a start position of 0 can only match at the beginning, so this checks that the
    // XML declaration is the very first text of the resource.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // The newline and four-space indent before <name> must be present, so the resource text keeps
    // its layout and not only its elements.
    EXPECT_NE(xml.find("\n    <name>Apple</name>"), std::string::npos);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* fruit = document.RootElement();
    ASSERT_NE(fruit, nullptr);
    EXPECT_STREQ(fruit->Name(), "fruit");
    EXPECT_STREQ(fruit->FirstChildElement("name")->GetText(), "Apple");
    EXPECT_STREQ(fruit->FirstChildElement("size")->GetText(), "Large");
    EXPECT_STREQ(fruit->FirstChildElement("color")->GetText(), "Red");
    EXPECT_STREQ(fruit->FirstChildElement("description")->GetText(),
                 "This is a sample XML that demonstrates the capabilities of the Velmora to intercept and display "
                 "XML files.");

    // Ids that name no sample resource load as an empty string rather than failing; 234 and 237
    // sit next to the ids 235 and 236 used as post bodies below.
    for (int id : {0, 234, 237, -1}) EXPECT_EQ(LoadSamplesResource(id), "") << id;
}

// Runs the engine and client from EngineClientTest and names a loopback HTTP server as the web
// base in the user profile, so the sample jobs are built against a known address.
class CertificateInstallTest : public testsupport::EngineClientTest {
protected:
    void SetUp() override {
        // The store is a singleton and publishRules sends whatever it holds, so it is reset before
        // and after each test to keep one test's rules out of the next.
        RulesStore::Instance() = RulesStore();
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        profile_.WriteString(kWebBaseSection, kWebBaseValue, server_.BaseUrl());
        ASSERT_NO_FATAL_FAILURE(StartEngineAndClient());
    }
    void TearDown() override { RulesStore::Instance() = RulesStore(); }

    // Each call builds a fresh bundle whose callbacks capture this, so all runs write to the same
    // installed_, events_ and jobs_ and a test can call InstallCaCertificate twice in a row.
    CertificateInstallSteps Steps() {
        CertificateInstallSteps steps;
        steps.isInstalled = [this] { return installed_; };
        steps.markInstalled = [this] { installed_ = true; };
        steps.sendInstallCommand = [this] {
            velmora::link::EngineCommand::SendCode(velmora::link::kEngineCommandInstallRootCertificate, client_);
        };
        // The tests expect save flag 1 on the settings channel after this call.
        steps.publishRules = [this] { PublishRulesOutcome(RulesStore::Instance(), 1, client_); };
        // Logs "box" before showing it; the request still ends up in modal_.Requests(), which the
        // tests inspect.
        steps.runModal = [this](const ModalRequest& request) {
            events_.push_back("box");
            return RunModal(request, unattended_);
        };
        steps.certificatePath = [] { return velmora::rules::GetCaCertificatePath(); };
        // SampleTrafficThread runs synchronously on the test thread with a cancel flag that is
        // never set; the submit function only records each job and reports success, so nothing
        // goes over the network.
        steps.startSampleTraffic = [this] {
            events_.push_back("samples");
            std::atomic<bool> cancel{false};
            SampleTrafficThread(WebBaseAddress(), GetUserAgent(),
                                [this](const SubmitJob& job) {
                                    jobs_.push_back(job);
                                    return true;
                                },
                                cancel);
        };
        steps.storeUsageStat = [this] {
            events_.push_back("stat");
            usage_.StoreUsageStat();
        };
        return steps;
    }

    // The engine's next command code and settings save flag; -1 when none came.
    int NextCommand() {
        // A missing packet gives -1, which the tests use to prove that no further packet arrived
        // on the channel.
        const auto packet = engine_.ReadPacket(velmora::link::kEngineCommandChannelName, 2000);
        if (!packet) return -1;
        velmora::link::MessageBuffer message = packet->Message();
        // The first 32-bit integer of the message is the command code compared against
        // kEngineCommandInstallRootCertificate.
        return message.ReadInt32();
    }
    int NextSaveFlag() {
        const auto packet = engine_.ReadPacket(velmora::link::kSettingsChannelName, 2000);
        if (!packet) return -1;
        std::string_view xml;
        uint32_t saveFlag = 0;
        // The payload splits into the settings XML and the save flag; only the flag is returned.
        EXPECT_TRUE(velmora::rules::ParseSettingsPacket(packet->payload, xml, saveFlag));
        return static_cast<int>(saveFlag);
    }

    testsupport::LoopbackHttpServer server_;
    velmora::platform::Profile profile_;
    UsageOnceFlags flags_;
    // Declared after profile_ and flags_ because it is built from them; members are constructed in
    // declaration order.
    UsageCounters usage_{profile_, [] { return false; }, flags_};
    ScriptedModalPresenter modal_;
    // Declared after modal_, which it is built from.
    ScopedModalOverride override_{modal_};
    UnattendedModalPresenter unattended_;
    bool installed_ = false;
    std::vector<std::string> events_;
    std::vector<SubmitJob> jobs_;
};

TEST_F(CertificateInstallTest, TheFirstTimeTellsTheUserAndSendsTheSamples) {
    EXPECT_TRUE(InstallCaCertificate(Steps()));
    EXPECT_TRUE(installed_);
    EXPECT_EQ(NextCommand(), velmora::link::kEngineCommandInstallRootCertificate);
    EXPECT_EQ(NextSaveFlag(), 1);
    EXPECT_EQ(NextSaveFlag(), -1);  // one packet
    ASSERT_EQ(modal_.Requests().size(), 1u);
    const ModalRequest& box = modal_.Requests()[0];
    EXPECT_EQ(box.kind, ModalKind::StandardBox);
    EXPECT_EQ(box.iconKind, MB_ICONINFORMATION);
    EXPECT_NE(box.text.find("VELMORA CA for DEBUG ONLY"), std::string::npos);
    EXPECT_NE(box.text.find(velmora::rules::GetCaCertificatePath()), std::string::npos);
    // The box comes before the samples and the stat is stored last.
    EXPECT_EQ(events_, (std::vector<std::string>{"box", "samples", "stat"}));
    EXPECT_FALSE(profile_.GetString("", "Stat").empty());

    const std::string ua = "User-Agent: " + GetUserAgent();
    const std::string base = server_.BaseUrl();
    // Only the JSON and XML posts carry a content type and the user agent; the four GETs have
    // neither headers nor body.
    const struct Expected {
        std::string url, method, headers, body;
    } expected[] = {
        {base + "/samples/json", "POST", "Content-Type: application/json\r\n" + ua, LoadSamplesResource(235)},
        {base + "/samples/xml", "POST", "Content-Type: application/xml\r\n" + ua, LoadSamplesResource(236)},
        {base + "/samples/html", "GET", "", ""},
        {base + "/samples/css", "GET", "", ""},
        {base + "/samples/js", "GET", "", ""},
        {base + "/samples/png", "GET", "", ""},
    };
    ASSERT_EQ(jobs_.size(), std::size(expected));
    for (size_t i = 0; i < jobs_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs_[i].Url, expected[i].url);
        EXPECT_EQ(jobs_[i].Method, expected[i].method);
        EXPECT_EQ(jobs_[i].Headers, expected[i].headers);
        EXPECT_EQ(jobs_[i].Body, expected[i].body);
        // Every recorded job carries protocol mode 2.
        EXPECT_EQ(jobs_[i].ProtocolMode, 2);
    }
    // Guards the body comparison above from passing because both sides are empty.
    EXPECT_FALSE(jobs_[0].Body.empty());

    // The second time: the command and the rules only.
    events_.clear();
    jobs_.clear();
    // installed_ is now true, so the box and the samples are skipped while the command, the rules
    // and the stat still happen; the modal count stays at 1.
    EXPECT_TRUE(InstallCaCertificate(Steps()));
    EXPECT_EQ(NextCommand(), velmora::link::kEngineCommandInstallRootCertificate);
    EXPECT_EQ(NextSaveFlag(), 1);
    EXPECT_EQ(modal_.Requests().size(), 1u);
    EXPECT_EQ(events_, std::vector<std::string>{"stat"});
    EXPECT_TRUE(jobs_.empty());
}

TEST_F(CertificateInstallTest, TheDefaultWebBaseGetsNoSample) {
    // Without the profile value WebBaseAddress falls back to kDefaultWebBase, for which the
    // samples step still runs but submits no job.
    profile_.DeleteValue(kWebBaseSection, kWebBaseValue);
    ASSERT_EQ(WebBaseAddress(), kDefaultWebBase);
    EXPECT_TRUE(InstallCaCertificate(Steps()));
    EXPECT_EQ(events_, (std::vector<std::string>{"box", "samples", "stat"}));
    EXPECT_TRUE(jobs_.empty());
}

TEST(SampleRequestTest, AReservedHostOrNoBaseSendsNothing) {
    int sent = 0;
    // Counts each call and always reports success, so sent equals the number of submitted jobs.
    const SampleSubmit submit = [&](const SubmitJob&) { return ++sent > 0; };
    // An empty base and .invalid hosts in any letter case, with a port or a trailing dot, are all
    // refused before submitting.
    for (const char* base : {"", "https://www.velmora.invalid", "http://x.invalid:80", "http://INVALID."})
        SendSampleRequest(base, "/samples/html", "GET", "", "", submit);
    EXPECT_EQ(sent, 0);
    // A loopback base is submitted even on port 1, since the submit function only records and
    // nothing has to listen there.
    SendSampleRequest("http://127.0.0.1:1", "/samples/html", "GET", "", "", submit);
    EXPECT_EQ(sent, 1);
}

}  // namespace
