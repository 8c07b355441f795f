// The rules file commands over real stores and files, with a window that
// answers the boxes and dialogs from a script and records the rest.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/regular_file.h"
#include "rules/default_rules.h"
#include "rules/rules_store.h"
#include "shell/core/rules_file_commands.h"
#include "support/blocking_paths.h"
#include "support/file_refusals.h"
#include "support/test_env.h"

namespace {

using namespace velmora::ui;
using velmora::rules::RulesStore;

// Drives RulesFileCommands against a real RulesStore and real files through a scripted
// IRulesFileWindow. ShowModal records every request and pops the queued answers, falling back to
// DefaultAnswer once the queue is empty. Every other window hook only appends a tag to calls, and
// PublishRules also snapshots the store it points at. The fixture seeds the default rules and
// keeps a copy in before, so a refused command can be shown to leave the store untouched. Each
// test then compares the order of boxes, dialogs and hooks in calls with the sequence its command
// must follow.
class RecordingRulesFileWindow : public IRulesFileWindow {
public:
    ModalAnswer ShowModal(const ModalRequest& request) override {
        // Every request is kept whether or not it was scripted, so tests can count the prompts and
        // read the final message box by index.
        requests.push_back(request);
        // Only ProgramBox counts as a box; every other kind, such as the open and save file
        // dialogs, is tagged dialog, and the call-order checks compare these tags.
        calls.push_back(request.kind == ModalKind::ProgramBox ? "box" : "dialog");
        // With no scripted answer left, the request gets DefaultAnswer, so a command that shows
        // more prompts than were scripted is still answered.
        if (answers.empty()) return DefaultAnswer(request);
        ModalAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void PublishRules() override {
        calls.push_back("publish");
        // Copies the store through the pointer, so it must be set before any publish; the fixture
        // points it at its own store, so the copy shows the store at the moment of publishing.
        published.push_back(*store);
    }
    void EmptyResponderAndModifierHits() override { calls.push_back("hits"); }
    void RefreshRulePanes() override { calls.push_back("panes"); }
    void SendEngineCommand(int32_t code) override { calls.push_back("command " + std::to_string(code)); }
    void ResetLayoutAndTheme() override { calls.push_back("layout"); }

    // Queues one answer: a button result and, for file dialogs, the chosen path. Answers are used
    // front first, in the order the command asks.
    void Answer(int result, std::string path = {}) { answers.push_back({result, std::move(path)}); }

    const RulesStore* store = nullptr;
    std::deque<ModalAnswer> answers;
    std::vector<ModalRequest> requests;
    std::vector<std::string> calls;
    // One copy per PublishRules call, kept in call order.
    std::vector<RulesStore> published;
};

// A store whose every list and value differs from a new one.
RulesStore FullStore() {
    RulesStore store;
    velmora::rules::UrlRule filter;
    filter.Name = "filter";
    filter.Id = 7;
    filter.App = "curl";
    store.HttpFilterRules = {filter};
    // Each next id here is one past its rule's id (7 and 8). The reset test checks that the seeded
    // filters start at this 8.
    store.NextHttpFilterId = 8;
    velmora::rules::UrlRule responder;
    responder.Name = "responder";
    responder.Id = 3;
    responder.Url = "http://example.com/";
    store.AutoResponderRules = {responder};
    store.NextAutoResponderId = 4;
    velmora::rules::HostRedirectRule redirect;
    redirect.Name = "redirect";
    redirect.FromHost = "a.example";
    redirect.ToHost = "b.example";
    store.HostRedirectRules = {redirect};
    velmora::rules::ModifierRule modifier;
    modifier.Name = "modifier";
    modifier.Id = 11;
    store.HttpModifierRules = {modifier};
    store.NextHttpModifierId = 12;
    velmora::rules::TcpRedirectRule tcp;
    tcp.Name = "tcp";
    tcp.FromAddr = "10.0.0.1:80";
    tcp.ToAddr = "10.0.0.2:80";
    store.TcpRedirectRules = {tcp};
    velmora::rules::HighlightRule highlight;
    highlight.Name = "highlight";
    store.HighlightRules = {highlight};
    store.CurrentRequest.Method = "POST";
    store.CurrentRequest.Url = "http://composer.example/";
    velmora::rules::ComposerRequest saved;
    saved.Name = "saved";
    saved.Method = "PUT";
    store.SavedRequests = {saved};
    // The reset test expects IsAskedForChat kept at 1 and EnableAnalytics back at 1, so the 0 here
    // shows that the reset rewrote it.
    store.IsAskedForChat = 1;
    store.EnableAnalytics = 0;
    return store;
}

void WriteText(const std::string& path, const std::string& text) {
    // Writes the bytes as given, with no newline translation; the temporary stream flushes and
    // closes at the end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

class RulesFileCommandsTest : public ::testing::Test {
protected:
    // Seeding runs before the copy, so before holds the seeded state that every test starts from.
    // The members are declared with store and window ahead of commands, so both exist when
    // commands is built from them.
    RulesFileCommandsTest() {
        window.store = &store;
        velmora::rules::SeedDefaultRules(store);
        before = store;
    }
    testsupport::TestEnvironment env;
    RulesStore store;
    RulesStore before;
    RecordingRulesFileWindow window;
    RulesFileCommands commands{store, window};
};

TEST_F(RulesFileCommandsTest, ExportReadsBackEqualAndCancelWritesNothing) {
    const std::string path = env.Path("export.xml");
    // The cancelled dialog still supplies a path, so the check below shows that Export writes
    // nothing on cancel even with a path given.
    window.Answer(IDCANCEL, path);
    commands.Export();
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0].kind, ModalKind::SaveFile);
    // The save dialog proposes kRulesFileName as its file name.
    EXPECT_EQ(window.requests[0].fileName, kRulesFileName);

    store = FullStore();
    window.Answer(IDOK, path);
    commands.Export();
    RulesStore back;
    // A result of 1 means the file loaded; the store read back must then equal every list and
    // value that was written.
    ASSERT_EQ(back.LoadFromFile(path, 1), 1);
    EXPECT_EQ(back, store);
    // Two requests are the two save dialogs only: a good export adds no message box.
    EXPECT_EQ(window.requests.size(), 2u) << "no box after a good export";
}

TEST_F(RulesFileCommandsTest, ExportIntoReadOnlyFolderShowsTheErrorAndKeepsTheOldFile) {
    const std::string folder = env.Path("locked");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/rules.xml";
    WriteText(path, "old");
    // Mode 0500 leaves the owner read and execute but no write, so no file can be created, renamed
    // or removed inside the folder.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    {
        // The assertion stops the test when the checks are not active, rather than let the export
        // run without them.
        testsupport::ScopedPermissionChecks checks;
        ASSERT_TRUE(checks.Active());
        window.Answer(IDOK, path);
        commands.Export();
    }
    // Gives write access back to the owner once the export is over.
    chmod(folder.c_str(), 0700);
    // The old content must survive, so a failed export may not truncate or replace the existing
    // file.
    EXPECT_EQ(testsupport::ReadFileText(path), "old");
    ASSERT_EQ(window.requests.size(), 2u);
    // The second request is the error box that follows the dialog, and its text must name the path
    // that failed.
    EXPECT_EQ(window.requests[1].iconKind, MB_ICONERROR);
    EXPECT_NE(window.requests[1].text.find(path), std::string::npos) << window.requests[1].text;
}

TEST_F(RulesFileCommandsTest, ImportRefusalsLeaveTheStoreAlone) {
    // A valid file to cut and bend.
    const std::string valid = FullStore().ToXmlString();
    // The seeded defaults serialize to more than 4096 bytes, so a cut at 4096 bytes lands partway
    // through the document.
    RulesStore large;
    velmora::rules::SeedDefaultRules(large);
    const std::string largeText = large.ToXmlString();
    ASSERT_GT(largeText.size(), 4096u);
    std::string wrongRoot = valid;
    // 10 is the length of "<Corvantis" and 11 the length of "</Corvantis", so only the root names
    // change and the text stays well formed.
    wrongRoot.replace(wrongRoot.find("<Corvantis"), 10, "<Elsewhere");
    wrongRoot.replace(wrongRoot.rfind("</Corvantis"), 11, "</Elsewhere");
    std::string missingSection = valid;
    {
        // Removes the whole TcpRedirector element, from its opening tag through the end of its
        // closing tag, and leaves the rest of the document valid.
        const size_t from = missingSection.find("<TcpRedirector");
        const size_t end = missingSection.find("</TcpRedirector>");
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        missingSection.erase(from, end + std::string("</TcpRedirector>").size() - from);
    }
    // A directory whose name ends in .xml, so its type and not its name is what must refuse it.
    const std::string folder = env.Path("a folder.xml");
    std::filesystem::create_directory(folder);
    const std::string huge = env.Path("huge.xml");
    {
        WriteText(huge, valid);
        // Extends the file with zero bytes to 17 MiB, past the 16 MiB limit named in the expected
        // reason.
        ASSERT_EQ(truncate(huge.c_str(), 17 * 1024 * 1024), 0);
    }

    // An empty answers list means the loop scripts OK at the question and then OK at the dialog
    // with the case's path.
    struct Case {
        const char* name;
        std::vector<ModalAnswer> answers;  // question, dialog
        std::string content;               // written to the file unless empty
        std::string path;                  // the file when not written here
        const char* reason;                // in the message; null: no message
    };
    const std::string file = env.Path("import.xml");
    const Case cases[] = {
        {"cancel at the question", {{IDCANCEL, {}}}, valid, file, nullptr},
        {"cancel at the dialog", {{IDOK, {}}, {IDCANCEL, file}}, valid, file, nullptr},
        {"random bytes", {}, testsupport::RandomBytes(3000, 5), file, "Error"},
        {"cut at 4 KB", {}, largeText.substr(0, 4096), file, "Line number"},
        {"wrong root", {}, wrongRoot, file, "root"},
        {"missing section", {}, missingSection, file, "section"},
        {"a folder", {}, "", folder, "folder"},
        {"17 MiB", {}, "", huge, "16 MiB"},
        {"missing file", {}, "", env.Path("none.xml"), "No such file"},
    };
    // Refused at once, with the same reason as any other file no regular file.
    std::vector<Case> refusals;
    // Four paths that exist but are not regular files, each expected to be refused with
    // kNotRegularFileText.
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(env.Root());
    ASSERT_EQ(paths.size(), 4u);
    for (const testsupport::NonRegularPath& p : paths)
        refusals.push_back({p.what, {}, "", p.path, velmora::platform::kNotRegularFileText});
    // The watchdog lives until the end of the test, so it covers every import in the loop below.
    testsupport::PipeWatchdog watchdog({paths[0].path});
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), refusals.begin(), refusals.end());
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        // Each case starts with empty records, so its request indices and call order are its own.
        // published is never cleared, so a publish in any case fails the check below.
        window.requests.clear();
        window.calls.clear();
        // Cases with empty content use paths prepared above or paths that do not exist; the shared
        // import.xml is rewritten for each case that has content.
        if (!c.content.empty()) WriteText(c.path, c.content);
        if (c.answers.empty()) {
            window.Answer(IDOK);
            window.Answer(IDOK, c.path);
        } else {
            for (const ModalAnswer& a : c.answers) window.answers.push_back(a);
        }
        commands.Import();
        // Drops any answers a case did not use, so they cannot leak into the next case.
        window.answers.clear();
        EXPECT_EQ(store, before);
        EXPECT_TRUE(window.published.empty());
        if (c.reason == nullptr) {
            // A cancel shows only the prompts that were answered and no message after them.
            EXPECT_EQ(window.requests.size(), c.answers.size());
            continue;
        }
        // Every refusal follows the question box and the open dialog with exactly one error box
        // and calls no other hook.
        ASSERT_EQ(window.calls, (std::vector<std::string>{"box", "dialog", "box"}));
        const ModalRequest& message = window.requests[2];
        EXPECT_EQ(message.iconKind, MB_ICONERROR);
        // An rfind at position 0 checks that the message begins with kImportRulesInvalid; the
        // specific reason appears later in the text.
        EXPECT_EQ(message.text.rfind(kImportRulesInvalid, 0), 0u) << message.text;
        EXPECT_NE(message.text.find(c.reason), std::string::npos) << message.text;
    }
}

TEST_F(RulesFileCommandsTest, ImportOfAValidFileCopiesEverythingAndPublishesOnce) {
    const std::string path = env.Path("good.xml");
    const RulesStore imported = FullStore();
    // The file is written by ExportRulesFile directly rather than by the commands, so only the
    // import path is exercised here.
    ASSERT_TRUE(velmora::rules::ExportRulesFile(path, imported));
    window.Answer(IDOK);
    window.Answer(IDOK, path);
    commands.Import();
    EXPECT_EQ(store, imported);
    ASSERT_EQ(window.published.size(), 1u);
    EXPECT_EQ(window.published[0], imported) << "published after the copy";
    // The publish comes before the hit counts are emptied and the panes are refreshed, and the
    // last box is the restart notice.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"box", "dialog", "publish", "hits", "panes", "box"}));
    EXPECT_EQ(window.requests[0].iconKind, MB_ICONQUESTION);
    // The question can be cancelled, while the final restart notice cannot.
    EXPECT_TRUE(window.requests[0].withCancel);
    EXPECT_EQ(window.requests[1].kind, ModalKind::OpenFile);
    EXPECT_EQ(window.requests.back().text, kRestartAfterRulesChange);
    EXPECT_EQ(window.requests.back().iconKind, MB_ICONINFORMATION);
    EXPECT_FALSE(window.requests.back().withCancel);
}

TEST_F(RulesFileCommandsTest, ResetKeepsIdsRequestAndChatFlagAndSeedsTheDefaults) {
    store = FullStore();
    const RulesStore old = store;
    // Cancelling the confirmation changes nothing and calls nothing beyond the box.
    window.Answer(IDCANCEL);
    commands.Reset();
    EXPECT_EQ(store, old) << "cancelled";
    EXPECT_EQ(window.calls, (std::vector<std::string>{"box"}));

    window.calls.clear();
    window.Answer(IDOK);
    commands.Reset();
    // The next ids, the composer's current request and the chat flag survive the reset, while
    // analytics goes back to 1.
    EXPECT_EQ(store.NextAutoResponderId, old.NextAutoResponderId);
    EXPECT_EQ(store.NextHttpModifierId, old.NextHttpModifierId);
    EXPECT_EQ(store.CurrentRequest, old.CurrentRequest);
    EXPECT_EQ(store.IsAskedForChat, 1);
    EXPECT_EQ(store.EnableAnalytics, 1);
    // The filter and highlight lists hold only the seeded defaults, 36 and 19 rules; every other
    // list is emptied.
    EXPECT_EQ(store.HttpFilterRules.size(), 36u);
    EXPECT_EQ(store.HighlightRules.size(), 19u);
    EXPECT_TRUE(store.AutoResponderRules.empty());
    EXPECT_TRUE(store.HostRedirectRules.empty());
    EXPECT_TRUE(store.HttpModifierRules.empty());
    EXPECT_TRUE(store.TcpRedirectRules.empty());
    EXPECT_TRUE(store.SavedRequests.empty());
    // The seeded filter rules took their Ids after the old next Id.
    EXPECT_EQ(store.HttpFilterRules.front().Id, old.NextHttpFilterId);
    // Reset follows the same publish, hits and panes sequence as import, then sends an engine
    // command and resets layout and theme before the final box.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"box", "publish", "hits", "panes", "command 3", "layout", "box"}));
    ASSERT_EQ(window.published.size(), 1u);
    // The published copy equals the final store, so nothing in the store changes after publishing.
    EXPECT_EQ(window.published[0], store);
}

}  // namespace
