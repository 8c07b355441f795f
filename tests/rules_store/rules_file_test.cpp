/*
 * Exercises writing a store to a file and loading it back. ExportRulesFile must produce exactly
 * the text of ToXmlString, with mode 0600 even over a wider file, and by default writes the
 * process-wide store. On failure it must leave the old file in place and no temporary file behind.
 * LoadFromFile returns 1 on success and 0 otherwise, and a 0 result must leave the store as it
 * was. That covers missing, empty, unparsable and wrongly rooted files, and paths that are not
 * regular files. Its second argument decides whether a document lacking sections is refused.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/regular_file.h"
#include "rules/default_rules.h"
#include "rules/rules_store.h"
#include "support/blocking_paths.h"
#include "support/scoped_rules_store.h"
#include "support/test_env.h"

using namespace velmora::rules;

namespace {

// Binary mode writes the text byte for byte with no line-end translation; the temporary stream is
// flushed and closed at the end of the statement.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The defaults plus one modifier rule, and a composer body with CR LF and a percent sign, so every
// round trip passes through the text escaping.
RulesStore SeededStore() {
    RulesStore store;
    SeedDefaultRules(store);
    ModifierRule modifier;
    modifier.Id = 1;
    modifier.RequestHeaders = {{"X-A", "1 2", "REPLACE"}};
    store.HttpModifierRules.push_back(modifier);
    store.NextHttpModifierId = 2;
    store.CurrentRequest.Content = "body\r\n100%";
    return store;
}

// Files larger than `bytes` cannot be written while it lives; the write fails
// with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    // The current limit and the old SIGXFSZ handler are saved first so the destructor can put both
    // back. The signal is ignored before the limit is lowered. Only the soft limit changes,
    // keeping the hard limit so the restore can raise it again.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        // applied_ records whether setrlimit succeeded, so the test can stop instead of passing
        // for another reason.
        applied_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Restoring both here lets later tests write files of any size and receive SIGXFSZ as before.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    bool Applied() const { return applied_; }

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
    bool applied_ = false;
};

}  // namespace

TEST(RulesFile, ExportThenImportWithCheckReadsBackEqual) {
    testsupport::TestEnvironment env;
    const RulesStore written = SeededStore();
    const std::string path = env.Path("rules.xml");
    ASSERT_TRUE(ExportRulesFile(path, written));
    // The file must hold exactly what ToXmlString produces, so the export adds no header or other
    // text of its own.
    EXPECT_EQ(testsupport::ReadFileText(path), written.ToXmlString());

    RulesStore read;
    // Check 1 requires all eight sections, which ToXmlString writes even for empty lists.
    ASSERT_EQ(read.LoadFromFile(path, 1), 1);
    EXPECT_TRUE(read == written);
}

TEST(RulesFile, ExportIsOwnerOnlyAlsoOverAWiderFile) {
    // The store keeps the composer's request with its credential lines.
    testsupport::TestEnvironment env;
    RulesStore written = SeededStore();
    written.CurrentRequest.Headers = "Authorization: Basic dTpw\r\nCookie: s=1\r\n";
    const std::string path = env.Path("rules.xml");
    // The first pass creates the file. The second writes over a file first set to 0644, which must
    // end up 0600 rather than keep its old mode.
    for (const bool existing : {false, true}) {
        if (existing) {
            WriteText(path, "previous");
            ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        }
        ASSERT_TRUE(ExportRulesFile(path, written));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The mask 07777 also covers the setuid, setgid and sticky bits, so those must be clear as
        // well.
        EXPECT_EQ(info.st_mode & 07777, 0600u) << (existing ? "over a 0644 file" : "new file");
        RulesStore read;
        ASSERT_EQ(read.LoadFromFile(path, 1), 1);
        EXPECT_EQ(read.CurrentRequest, written.CurrentRequest);
    }
}

TEST(RulesFile, ExportUsesTheProcessWideStoreByDefault) {
    testsupport::TestEnvironment env;
    const std::string path = env.Path("default.xml");
    {
        const testsupport::ScopedRulesStore kept;
        // The change is made while a ScopedRulesStore guard is held. The default IsAskedForChat is
        // 0, so reading back 5 shows that the shared store was the one written.
        RulesStore::Instance().IsAskedForChat = 5;
        EXPECT_TRUE(ExportRulesFile(path));
    }

    RulesStore read;
    ASSERT_EQ(read.LoadFromFile(path, 1), 1);
    EXPECT_EQ(read.IsAskedForChat, 5);
}

TEST(RulesFile, FailedExportLeavesThePreviousFile) {
    testsupport::TestEnvironment env;
    const std::string path = env.Path("rules.xml");
    // Exporting into a folder that does not exist must fail without creating that folder, and an
    // empty path must fail too.
    EXPECT_FALSE(ExportRulesFile(env.Path("missing/rules.xml"), SeededStore()));
    EXPECT_FALSE(std::filesystem::exists(env.Path("missing")));
    EXPECT_FALSE(ExportRulesFile("", SeededStore()));

    WriteText(path, "previous");
    {
        // 64 bytes is far below the size of a seeded store's text, so the write fails partway
        // through.
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.Applied());
        EXPECT_FALSE(ExportRulesFile(path, SeededStore()));
    }
    // The old content survives, which requires the export to write elsewhere first and replace the
    // file only after the write succeeds.
    EXPECT_EQ(testsupport::ReadFileText(path), "previous");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env.Root()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left behind
}

TEST(RulesFile, FilesThatCannotBeReadChangeNothing) {
    testsupport::TestEnvironment env;
    const RulesStore before = SeededStore();
    const std::string unparsable = env.Path("bad.xml");
    WriteText(unparsable, "<Corvantis><HttpFilter></Corvantis>");
    const std::string empty = env.Path("empty.xml");
    WriteText(empty, "");
    const std::string otherRoot = env.Path("other.xml");
    WriteText(otherRoot, "<Settings><HttpFilter/></Settings>");

    // An empty path is included as well. Each path is tried with check 0 and check 1, and the
    // store must compare equal to before after every attempt.
    for (const std::string& path : {env.Path("absent.xml"), unparsable, empty, otherRoot, std::string()}) {
        SCOPED_TRACE(path);
        for (int check : {0, 1}) {
            RulesStore store = before;
            EXPECT_EQ(store.LoadFromFile(path, check), 0);
            EXPECT_TRUE(store == before);
        }
    }
    // A named pipe or a device in the file's place is refused without waiting.
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(env.Root());
    // Four non-regular entries are expected, and the first one is the path handed to the watchdog.
    ASSERT_EQ(paths.size(), 4u);
    testsupport::PipeWatchdog watchdog({paths[0].path});
    for (const testsupport::NonRegularPath& p : paths) {
        SCOPED_TRACE(p.what);
        RulesStore store = before;
        std::string problem;
        // The third argument receives the reason text, which must be kNotRegularFileText for every
        // kind of entry.
        EXPECT_EQ(store.LoadFromFile(p.path, 0, &problem), 0);
        EXPECT_EQ(problem, velmora::platform::kNotRegularFileText);
        EXPECT_TRUE(store == before);
    }
    // Caught must stay false once every load has returned.
    EXPECT_FALSE(watchdog.Caught());
}

TEST(RulesFile, StartupLoadWithoutEngineSectionKeepsDefaults) {
    testsupport::TestEnvironment env;
    const std::string path = env.Path("settings.xml");
    // The file has CR LF line ends and only an HttpFilter section, so only check 0 accepts it.
    WriteText(path, "<Corvantis>\r\n  <HttpFilter>\r\n    <Rule Id=\"4\" Name=\"x\"/>\r\n  </HttpFilter>\r\n</Corvantis>\r\n");
    RulesStore store;
    ASSERT_EQ(store.LoadFromFile(path, 0), 1);
    // Without an HttpEngine section, both engine flags keep the values of a new store, 0 and 1.
    EXPECT_EQ(store.IsAskedForChat, 0);
    EXPECT_EQ(store.EnableAnalytics, 1);
    ASSERT_EQ(store.HttpFilterRules.size(), 1u);

    // Seeding after such a load fills only the empty highlighting list.
    SeedDefaultRules(store);
    // The loaded rule with Id 4 keeps the filter list non-empty, so seeding adds no filter rule
    // and leaves the counter that the load set.
    EXPECT_EQ(store.HttpFilterRules.size(), 1u);
    EXPECT_EQ(store.HighlightRules.size(), 19u);
    EXPECT_EQ(store.NextHttpFilterId, 5);  // the next new filter rule gets 5
}
