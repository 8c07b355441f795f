// The rules file at start-up, through the program's own start-up environment
// and a test engine that reads the settings packets.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "link/ipc_client.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "rules/data_folder.h"
#include "rules/rules_file.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "shell/core/app_environment.h"
#include "shell/core/app_startup.h"
#include "shell/core/app_version.h"
#include "support/engine_host.h"
#include "support/engine_process.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::rules;
using namespace velmora::ui;

namespace {

// One settings packet as the engine read it: the rules XML and the save flag, which is 0 on the
// start-up publish and 1 on a save in these tests.
struct SettingsPacket {
    std::string xml;
    uint32_t saveFlag = 0;
};

// A main window that does nothing and reports success, so start-up runs without any real UI.
struct QuietWindow : IMainWindow {
    bool CreateMainWindow(bool) override { return true; }
    void HideMainWindow() override {}
    void ResetLayoutAndTheme() override {}
    void ShowMainWindow() override {}
};

// The real start-up against a test engine in its own namespace and folders.
class RealStartup {
public:
    RealStartup() {
        // The store is a process-wide singleton, and resetting it here and in the destructor keeps
        // one case's rules out of the next.
        RulesStore::Instance() = RulesStore();
        EXPECT_TRUE(engine_.CreateAll());
        rulesFile_ = GetRulesFilePath();
    }
    ~RealStartup() {
        if (app_) app_->ExitInstance();
        app_.reset();
        IPCControllerClient::Instance().Stop();
        RulesStore::Instance() = RulesStore();
    }

    // A profile of this version: start-up publishes once, with save flag 0.
    void StoreSameVersionProfile() {
        Profile p;
        ASSERT_TRUE(p.Open(Profile::UserProfilePath()));
        // Without this stored version, start-up also sends a seeding save, as the second test
        // shows.
        p.WriteInt("", kFirstRunValue, 0);
        p.WriteString("", kAppVersionValue, GetAppVersionTitle());
    }

    bool Start() {
        // The application is built only here, after the test has written the profile and rules
        // file that start-up reads.
        app_.emplace(*environment_, boxes_, flags_);
        return app_->InitInstance([this] { return &window_; });
    }

    // The next settings packet the engine reads; nullopt when none comes.
    std::optional<SettingsPacket> NextPacket(int64_t timeoutMs = 5000) {
        // The engine waits up to timeoutMs for a packet on the settings channel. A packet that
        // fails to parse is recorded as a test failure but is still returned.
        const auto packet = engine_.ReadPacket(kSettingsChannelName, timeoutMs);
        if (!packet) return std::nullopt;
        std::string_view xml;
        SettingsPacket read;
        EXPECT_TRUE(ParseSettingsPacket(packet->payload, xml, read.saveFlag));
        read.xml = std::string(xml);
        return read;
    }

    // The files beside the rules file whose names mark a set-aside copy.
    std::vector<std::string> Copies() const {
        std::vector<std::string> copies;
        // rfind at position 0 can only match at the start, so this keeps just the names that begin
        // with the set-aside prefix.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(rulesFile_).parent_path()))
            if (entry.path().filename().string().rfind("settings.xml.damaged-", 0) == 0)
                copies.push_back(entry.path().string());
        return copies;
    }

    const std::string& RulesFile() const { return rulesFile_; }
    const ScriptedModalPresenter& Boxes() const { return boxes_; }

private:
    testsupport::TestEnvironment env_;
    testsupport::TestEngine engine_;
    std::string rulesFile_;
    std::unique_ptr<IStartupEnvironment> environment_ = MakeProgramStartupEnvironment();
    ScriptedModalPresenter boxes_;
    // Declared after boxes_, so it is built after the presenter it points at and destroyed before
    // it. While it lives, boxes are recorded in boxes_.
    ScopedModalOverride override_{boxes_};
    UsageOnceFlags flags_;
    QuietWindow window_;
    // Empty until Start, so a test can prepare files first, and the destructor exits only an
    // application that was started.
    std::optional<ApplicationCore> app_;
};

// A valid rules document with `count` filter rules.
std::string RulesWithFilters(int count) {
    // Built through a fresh store rather than the singleton, so the test's own rules never leak
    // into the running state.
    RulesStore store;
    for (int i = 1; i <= count; ++i) {
        UrlRule rule;
        rule.Id = i;
        rule.Name = "Filter rule number " + std::to_string(i);
        rule.App = "background-program-" + std::to_string(i) + ".exe";
        store.HttpFilterRules.push_back(rule);
    }
    return store.ToXmlString();
}

TEST(RulesFileStartup, ADamagedFileIsToldSentAsEmptyAndSetAsideOnlyByTheFirstSave) {
    const std::string random = testsupport::RandomBytes(4096, 7);
    const std::string valid = RulesWithFilters(100);
    struct Case {
        const char* name;
        std::string text;
        const char* said;  // what the box says failed
    };
    // Each case must make start-up show one box that names the file, what failed to parse and that
    // the rules were not applied.
    const Case cases[] = {
        {"random bytes", random, "Line number="},
        {"cut at 4 KB", valid.substr(0, 4096), "Line number="},
        {"wrong root element", "<Settings><HttpFilter/></Settings>", "no \"Corvantis\" root element"},
        {"duplicate attribute", "<Corvantis>\n<HttpFilter>\n<Rule Id=\"1\" Id=\"2\"/>\n</HttpFilter>\n</Corvantis>",
         "Line number=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case gives each case its own folders, engine and empty store.
        RealStartup f;
        f.StoreSameVersionProfile();
        WriteFile(f.RulesFile(), c.text);

        ASSERT_TRUE(f.Start());
        ASSERT_EQ(f.Boxes().Requests().size(), 1u);
        const ModalRequest& box = f.Boxes().Requests()[0];
        EXPECT_EQ(box.kind, ModalKind::StandardBox);
        EXPECT_NE(box.text.find(f.RulesFile()), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.said), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("not applied"), std::string::npos) << box.text;

        // Start-up still publishes, but it sends the empty store rather than anything from the
        // damaged file, with save flag 0.
        const auto first = f.NextPacket();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->saveFlag, 0u);
        EXPECT_EQ(first->xml, RulesStore().ToXmlString()) << "the empty store";
        EXPECT_TRUE(testsupport::ReadFileText(f.RulesFile()) == c.text) << "untouched until the first save";
        EXPECT_TRUE(f.Copies().empty());

        // The first change of a rule saves: the old file goes aside first.
        UrlRule rule;
        rule.Name = "new";
        RulesStore::Instance().HttpFilterRules.push_back(rule);
        // Sending with flag 1 is the save. Afterwards the damaged text exists only as its one
        // set-aside copy.
        ASSERT_TRUE(RulesStore::Instance().SendToEngine(1));
        const std::vector<std::string> copies = f.Copies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(testsupport::ReadFileText(copies[0]) == c.text) << "the copy is byte for byte";
        EXPECT_FALSE(std::filesystem::exists(f.RulesFile()));
        const auto saved = f.NextPacket();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->saveFlag, 1u);
        EXPECT_EQ(saved->xml, RulesStore::Instance().ToXmlString());
        // Later saves find nothing more to set aside.
        ASSERT_TRUE(RulesStore::Instance().SendToEngine(1));
        // A second save finds the rules file already moved, so the copy count stays at one.
        EXPECT_EQ(f.Copies().size(), 1u);
    }
}

TEST(RulesFileStartup, OnANewVersionTheSeedingSaveSetsTheDamagedFileAsideAndTheBoxNamesTheCopy) {
    // No profile of this version is stored here, so start-up follows its first publish with a
    // seeding save (flag 1) that does the setting aside.
    RealStartup f;
    const std::string damaged = "<Corvantis><HttpFilter>";
    WriteFile(f.RulesFile(), damaged);
    ASSERT_TRUE(f.Start());

    const auto first = f.NextPacket();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->saveFlag, 0u);
    EXPECT_EQ(first->xml, RulesStore().ToXmlString());
    const auto seeded = f.NextPacket();
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->saveFlag, 1u);
    const std::vector<std::string> copies = f.Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(testsupport::ReadFileText(copies[0]), damaged);
    ASSERT_EQ(f.Boxes().Requests().size(), 1u);
    // The box names the copy's path, which exists only after the seeding save.
    EXPECT_NE(f.Boxes().Requests()[0].text.find(copies[0]), std::string::npos) << f.Boxes().Requests()[0].text;
}

TEST(RulesFileStartup, RulesTooLargeForOnePacketAreToldWithBothSizesAndNothingIsSentOrDropped) {
    RealStartup f;
    // 436 rules pass the packet limit, and the assertion below checks this rather than assuming
    // it.
    const std::string large = RulesWithFilters(436);
    ASSERT_GT(large.size(), kMaxSettingsXmlBytes);
    f.StoreSameVersionProfile();
    WriteFile(f.RulesFile(), large);

    ASSERT_TRUE(f.Start());
    ASSERT_EQ(f.Boxes().Requests().size(), 1u);
    const std::string& text = f.Boxes().Requests()[0].text;
    // The box gives both the file's size and the limit, each followed by " bytes".
    EXPECT_NE(text.find(std::to_string(large.size()) + " bytes"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(kMaxSettingsXmlBytes) + " bytes"), std::string::npos) << text;
    // Half a second without a packet is taken to mean that none was sent.
    EXPECT_FALSE(f.NextPacket(500)) << "no packet at all";
    // The rules still load into the store in full. Only the sending is refused, and the file is
    // left as it was.
    EXPECT_EQ(RulesStore::Instance().HttpFilterRules.size(), 436u);
    EXPECT_EQ(testsupport::ReadFileText(f.RulesFile()), large);
}

TEST(RulesFileStartup, AValidFileIsSentAsReadWithoutABox) {
    RealStartup f;
    const std::string valid = RulesWithFilters(20);
    f.StoreSameVersionProfile();
    WriteFile(f.RulesFile(), valid);

    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(f.Boxes().Requests().empty());
    const auto first = f.NextPacket();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->saveFlag, 0u);
    EXPECT_EQ(first->xml, valid);
    // A 300 ms wait with no second packet shows that a valid same-version start-up publishes
    // exactly once and saves nothing.
    EXPECT_FALSE(f.NextPacket(300));
    EXPECT_EQ(testsupport::ReadFileText(f.RulesFile()), valid);
    EXPECT_TRUE(f.Copies().empty());
}

}  // namespace
