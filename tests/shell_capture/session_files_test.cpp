// Saving and opening session files, the replay's mends and the log-folder
// import, through scripted boxes and dialogs and private files.
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "capture_fixture.h"
#include "formats/session_file.h"
#include "rules/rule_matching.h"
#include "platform/regular_file.h"
#include "support/blocking_paths.h"
#include "support/file_refusals.h"
#include "support/traffic_check.h"
#include "traffic_generator.h"
#include "widgets/core/string_resources.h"

namespace capturetest {
namespace {

using namespace std::string_literals;
using Items = std::vector<std::unique_ptr<SessionItem>>;

// Generated transactions of every kind, numbered as a capture numbers them,
// with comments, error and bookmark flags here and there. The same
// arguments give the same items.
Items GeneratedItems(uint64_t count, uint64_t seed) {
    velmora::sim::GeneratorSettings settings;
    settings.Seed = seed;
    settings.Count = count;
    settings.Rate = 0;
    settings.Sizes = velmora::sim::SizeMix::Mixed;
    velmora::sim::TrafficGenerator generator(settings);
    Items items;
    uint32_t client = 0, server = 0;
    while (auto t = generator.Next()) {
        SessionItem& item = *t->Item;
        // Ids are one-based positions, so the item at index i has Id i + 1; the round-trip test
        // compares by index and removes Ids 1 to count on that basis.
        item.Id = static_cast<uint32_t>(items.size() + 1);
        item.App = velmora::rules::MakeAppLabel(t->ProcessName, item.Is64bit != 0);
        (item.IsClient ? item.ClientId : item.ServerId) = item.IsClient ? 40 + ++client : 70 + ++server;
        item.DeriveProtocolVersion();
        // The three flags follow separate divisors, so they overlap. For example, Id 20 gets an
        // error and a bookmark but no comment, and Id 60 gets all three.
        if (item.Id % 3 == 0) item.Comment = "note " + std::to_string(item.Id);
        if (item.Id % 4 == 0) item.IsError = 1;
        if (item.Id % 5 == 0) item.IsBookmarked = 1;
        // The reference `item` stays valid after the move, because only ownership of the same
        // object passes into `items`.
        items.push_back(std::move(t->Item));
    }
    return items;
}

// A missing or unreadable file gives an empty string, because nothing is copied from a buffer that
// never opened; the tests use an empty result to mean "not written".
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream replaces any earlier content and is flushed and closed at the end of this
// statement, so a later ReadFile sees the text.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class SessionFiles : public CaptureTest {
protected:
    std::string PathOf(const std::string& name) const { return env.Root() + "/" + name; }
    // The answer is queued before the command runs, because the scripted modal hands queued
    // answers to the boxes in the order the command raises them.
    void Save(const std::string& path) {
        modal.Answer(IDOK, path);
        control.OnSaveSessions();
    }
    // Opens `path`, saying OK to the question when one comes.
    void Open(const std::string& path) {
        // The discard question only comes when the store holds records; queuing an answer for it
        // otherwise would hand the file dialog the wrong answer and shift every answer after it.
        if (store.Count() != 0) modal.Answer(IDOK);
        modal.Answer(IDOK, path);
        control.OnOpenSessions();
    }
    // Needs at least one recorded request, since back() on an empty list is undefined.
    const ModalRequest& LastRequest() const { return modal.Requests().back(); }
};

TEST_F(SessionFiles, ASavedFileOpensWithEveryRecordWhole) {
    constexpr uint64_t kCount = 60;
    Items items = GeneratedItems(kCount, 41);
    // A second list from the same seed serves as the reference, so the comparison does not rest on
    // whatever the replay does to `items`.
    const Items expected = GeneratedItems(kCount, 41);
    // What the run covers: bodies, frames, gRPC messages and events.
    std::set<std::string> covered;
    // The covered set shows that this seed and count really produce every content kind, so the
    // round trip cannot pass while skipping one.
    for (const auto& item : expected) {
        if (!item->Grpc().RequestGrpcMessages.empty() || !item->Grpc().ResponseGrpcMessages.empty()) covered.insert("grpc");
        if (!item->Sse().SseEvents.empty()) covered.insert("events");
        for (const MessagePart* part : {&item->Request, &item->Response})
            for (const ContentBlock& block : part->Blocks) covered.insert(block.IsWebSocket ? "frames" : "bodies");
    }
    EXPECT_EQ(covered, (std::set<std::string>{"bodies", "events", "frames", "grpc"}));
    control.ReplaySessions(items);
    ASSERT_EQ(store.Count(), kCount);
    const std::string path = PathOf("saved");
    Save(path);
    // Saving raises only the save dialog, with the default name and filter and no question.
    ASSERT_EQ(modal.Requests().size(), 1u);
    EXPECT_EQ(modal.Requests()[0].kind, ModalKind::SaveFile);
    EXPECT_EQ(modal.Requests()[0].fileName, kSessionFileName);
    EXPECT_EQ(modal.Requests()[0].wildcard, kSessionFileFilter);
    EXPECT_EQ(window.waitCursor, 0);
    // The default extension was added.
    ASSERT_FALSE(ReadFile(path + ".xml").empty());

    // Capture is restarted here so the open can be seen stopping it again.
    store.SetCaptureStopped(false);
    const CaptureTotals savedTotals = store.Totals();
    Open(path + ".xml");
    // The three requests are the save dialog, the discard question and the open dialog, in that
    // order.
    ASSERT_EQ(modal.Requests().size(), 3u);
    EXPECT_EQ(modal.Requests()[1].kind, ModalKind::ProgramBox);
    EXPECT_EQ(modal.Requests()[1].text, LoadStringResource(IDS_DISCARD_SESSIONS_QUESTION));
    EXPECT_EQ(modal.Requests()[1].iconKind, MB_ICONQUESTION);
    EXPECT_TRUE(modal.Requests()[1].withCancel);
    EXPECT_EQ(modal.Requests()[2].kind, ModalKind::OpenFile);
    EXPECT_TRUE(store.IsCaptureStopped());
    EXPECT_FALSE(store.IsReplaying());

    ASSERT_EQ(store.Count(), kCount);
    // Records come back in saved order, so index i of the store pairs with index i of `expected`.
    for (uint32_t i = 0; i < kCount; ++i) {
        const SessionItem& want = *expected[i];
        const HttpTransaction& got = *store.Transactions()[i];
        SCOPED_TRACE("record " + std::to_string(want.Id));
        EXPECT_EQ(got.Id, want.Id);
        ExpectSameTransaction(want, want.App, got, 0);
        EXPECT_EQ(got.ClientId, want.ClientId);
        EXPECT_EQ(got.ServerId, want.ServerId);
        EXPECT_EQ(got.Comment, want.Comment);
        EXPECT_EQ(got.IsError, want.IsError);
        EXPECT_EQ(got.IsBookmarked, want.IsBookmarked);
        // Outbound records are timed against the store's earliest start, while inbound ones are
        // not checked here.
        if (got.IsClient) {
            EXPECT_EQ(got.Timings.captureStart, store.Totals().EarliestStart);
        }
    }
    EXPECT_EQ(store.Totals().BytesSent, savedTotals.BytesSent);
    EXPECT_EQ(store.Totals().BytesReceived, savedTotals.BytesReceived);
    EXPECT_EQ(store.Totals().EarliestStart, savedTotals.EarliestStart);
    // Each grid suspension the open made was undone.
    EXPECT_EQ(window.outbound.suspended + window.inbound.suspended, 0);
    // Bookmarked records had their icon cell redrawn in both grids.
    EXPECT_EQ(window.outbound.Count("icon 5"), 2u);  // once per replay
    EXPECT_EQ(window.inbound.Count("icon 5"), 2u);
    // The refresh follows the batch.
    EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::RefreshPanes));
    EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::StatusBar));

    // Removing replayed records takes out what the replay counted.
    std::vector<uint32_t> all;
    // This covers every record, because GeneratedItems numbers them from 1 without gaps.
    for (uint32_t id = 1; id <= kCount; ++id) all.push_back(id);
    control.RemoveTransactions(all);
    // Both byte totals drop to zero, which shows the replay's counts were added to the same totals
    // that removal subtracts from.
    EXPECT_EQ(store.Totals().BytesSent, 0);
    EXPECT_EQ(store.Totals().BytesReceived, 0);
}

// The dialog asks about the name as typed; the extension is added after it, so
// the save itself asks before it replaces the file of the final name.
TEST_F(SessionFiles, ASaveAsksBeforeReplacingTheFileItsAddedExtensionNames) {
    Items items = GeneratedItems(5, 7);
    control.ReplaySessions(items);
    const std::string typed = PathOf("trace");
    // The dialog returns the name without an extension, and the save adds ".xml" to it, giving the
    // file that already exists here.
    const std::string final = typed + ".xml";
    const std::string old = "<old session file/>";
    WriteText(final, old);

    // The first answer goes to the save dialog and the second to the replace question.
    modal.Answer(IDOK, typed);
    modal.Answer(IDCANCEL);  // keep the old file
    control.OnSaveSessions();
    ASSERT_EQ(modal.Requests().size(), 2u);
    EXPECT_EQ(modal.Requests()[1].kind, ModalKind::ProgramBox);
    // The question names only the final file name, not its folder.
    EXPECT_EQ(modal.Requests()[1].text, "A file named \"trace.xml\" already exists. Do you want to replace it?");
    EXPECT_EQ(modal.Requests()[1].iconKind, MB_ICONQUESTION);
    EXPECT_TRUE(modal.Requests()[1].withCancel);
    EXPECT_EQ(ReadFile(final), old);
    EXPECT_EQ(window.waitCursor, 0);
    // A saved file would log a line starting with "status message"; rfind at position 0 tests for
    // that prefix.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("status message", 0) == 0; }), 0)
        << "nothing was saved";

    // Same name again, but this time OK replaces the file.
    modal.Answer(IDOK, typed);
    modal.Answer(IDOK);  // replace it
    control.OnSaveSessions();
    ASSERT_EQ(modal.Requests().size(), 4u);
    EXPECT_NE(ReadFile(final), old);
    // The status bar says where the sessions went.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "status message: Sessions saved to " + final);
    Items loaded;
    // Loading the file independently, outside the control, shows that the replaced file holds all
    // five records.
    ASSERT_TRUE(velmora::formats::LoadSessionFile(loaded, final, nullptr));
    EXPECT_EQ(loaded.size(), 5u);

    // A name the dialog already asked about, and a new final name, go without a question.
    modal.Answer(IDOK, final);
    control.OnSaveSessions();
    modal.Answer(IDOK, PathOf("fresh"));
    control.OnSaveSessions();
    // Four earlier requests plus one save dialog for each of the last two saves. Neither raises a
    // replace question, even though the first of them overwrites an existing file.
    EXPECT_EQ(modal.Requests().size(), 6u);
    // Every queued answer was consumed, so no box was expected that did not come.
    EXPECT_EQ(modal.Unanswered(), 0u);
    EXPECT_FALSE(ReadFile(PathOf("fresh.xml")).empty());
}

TEST_F(SessionFiles, TheQuestionComesOnlyWithRecordsAndCancelChangesNothing) {
    // This record is added before the replay; after the replay the store holds three records.
    Add(1, true, 1000);
    Items items = GeneratedItems(3, 5);
    control.ReplaySessions(items);
    const std::string path = PathOf("three.xml");
    Save(path);
    // Pointer identity of the first record shows later that nothing was reloaded or replaced.
    const HttpTransaction* first = store.Transactions()[0].get();

    // Cancel at the discard question stops the command before any file dialog.
    modal.Answer(IDCANCEL);
    control.OnOpenSessions();
    EXPECT_EQ(LastRequest().text, LoadStringResource(IDS_DISCARD_SESSIONS_QUESTION));
    // OK to the question, then cancel at the file dialog: the store still must not change.
    modal.Answer(IDOK);
    modal.Answer(IDCANCEL);
    control.OnOpenSessions();
    EXPECT_EQ(LastRequest().kind, ModalKind::OpenFile);
    EXPECT_EQ(store.Transactions()[0].get(), first);
    EXPECT_EQ(store.Count(), 3u);

    // With the store empty, the next open goes straight to the file dialog.
    control.ClearSessions();
    const size_t asked = modal.Requests().size();
    modal.Answer(IDOK, path);
    control.OnOpenSessions();
    // Exactly one more request, the file dialog, and no discard question.
    ASSERT_EQ(modal.Requests().size(), asked + 1);
    EXPECT_EQ(LastRequest().kind, ModalKind::OpenFile);
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_EQ(modal.Unanswered(), 0u);
}

TEST_F(SessionFiles, ADamagedFileShowsTheStandardBoxAndLeavesTheStore) {
    Items items = GeneratedItems(8, 6);
    control.ReplaySessions(items);
    const std::string path = PathOf("whole.xml");
    Save(path);
    const std::string whole = ReadFile(path);
    // Capture is running, so the checks below show that a failed open does not stop it.
    store.SetCaptureStopped(false);
    const HttpTransaction* first = store.Transactions()[0].get();

    // The three inputs are the saved file cut in half, a root element cut off after its opening
    // tag, and text that is not XML.
    for (const std::string& damaged : {whole.substr(0, whole.size() / 2), "<VelmoraSession Version=\"3\"><Http"s,
                                       "not a session"s}) {
        SCOPED_TRACE(damaged.substr(0, 40));
        WriteText(PathOf("damaged.xml"), damaged);
        Open(PathOf("damaged.xml"));
        // Load failures use the standard box kind, unlike the program box used for questions and
        // save errors.
        EXPECT_EQ(LastRequest().kind, ModalKind::StandardBox);
        EXPECT_EQ(LastRequest().iconKind, MB_ICONERROR);
        // The text must start with the load-failure text; details may follow it.
        EXPECT_EQ(LastRequest().text.rfind(kSessionLoadFailedText, 0), 0u) << LastRequest().text;
        EXPECT_EQ(store.Count(), 8u);
        EXPECT_EQ(store.Transactions()[0].get(), first);
        EXPECT_FALSE(store.IsCaptureStopped());
    }
    EXPECT_EQ(window.waitCursor, 0);
}

// A file whose root holds no session, and a named pipe or device chosen as
// the file: the box says why, and the sessions shown stay.
TEST_F(SessionFiles, AFileWithNoSessionOrNoRegularFileSaysSoAndKeepsTheSessions) {
    Items items = GeneratedItems(5, 3);
    control.ReplaySessions(items);
    store.SetCaptureStopped(false);
    const HttpTransaction* first = store.Transactions()[0].get();
    // The specific reason comes after a blank line following the load-failure text.
    const std::string noSession = "\n\n"s + kNoSessionInFileText;
    // Each case pairs file content with the reason expected in the box: a root holding only text,
    // an empty root, and a root holding an unknown element.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"<VelmoraSession Version=\"3\">only text, and more text</VelmoraSession>", noSession},
        {"<VelmoraSession/>", noSession},
        {"<?xml version=\"1.0\"?>\n<VelmoraSession Version=\"3\"><Other/>text</VelmoraSession>\n", noSession},
    };
    // The contents are written first, and then each pair's first member is replaced by its path,
    // so the loop below sees a path and a reason for every case.
    for (size_t i = 0; i < cases.size(); ++i) WriteText(PathOf("empty" + std::to_string(i) + ".xml"), cases[i].first);
    for (size_t i = 0; i < cases.size(); ++i) cases[i].first = PathOf("empty" + std::to_string(i) + ".xml");
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(env.Root());
    // The non-regular paths add four more cases, each expecting the not-a-regular-file text.
    ASSERT_EQ(paths.size(), 4u);
    for (const testsupport::NonRegularPath& p : paths)
        cases.emplace_back(p.path, "cannot be opened: "s + velmora::platform::kNotRegularFileText);

    // The watchdog is given the first non-regular path, and it must report nothing caught once all
    // cases have run.
    testsupport::PipeWatchdog watchdog({paths[0].path});
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        Open(path);
        EXPECT_EQ(LastRequest().kind, ModalKind::StandardBox);
        EXPECT_EQ(LastRequest().iconKind, MB_ICONERROR);
        EXPECT_EQ(LastRequest().text.rfind(kSessionLoadFailedText, 0), 0u) << LastRequest().text;
        // The reason may appear anywhere after the prefix.
        EXPECT_NE(LastRequest().text.find(reason), std::string::npos) << LastRequest().text;
        EXPECT_EQ(store.Count(), 5u);
        EXPECT_EQ(store.Transactions()[0].get(), first);
        EXPECT_FALSE(store.IsCaptureStopped());
    }
    EXPECT_FALSE(watchdog.Caught());
    EXPECT_EQ(window.waitCursor, 0);
}

// Above 64 MiB the open shows its progress, and a cancel leaves the
// sessions and capture as they were and says nothing; a smaller file opens
// without a progress window.
TEST_F(SessionFiles, AFileAbove64MiBShowsProgressAndACancelKeepsTheSessions) {
    // A five-record file is saved first. The store is then replaced with eight other records, so a
    // successful open shows up as a count of five.
    Items small = GeneratedItems(5, 9);
    control.ReplaySessions(small);
    Save(PathOf("small.xml"));
    Items items = GeneratedItems(8, 6);
    control.ReplaySessions(items);
    std::string large = ReadFile(PathOf("small.xml"));
    const size_t firstRecord = large.find("<Http");
    ASSERT_NE(firstRecord, std::string::npos);
    // Inserting kSessionProgressFileBytes newlines before the first record pushes the file over
    // the progress threshold, and the later successful open shows the file still loads.
    large.insert(firstRecord, std::string(kSessionProgressFileBytes, '\n'));
    WriteText(PathOf("large.xml"), large);
    store.SetCaptureStopped(false);
    const HttpTransaction* first = store.Transactions()[0].get();

    // Cancel at the first progress step, then at the second.
    for (const size_t cancelAt : {1, 2}) {
        // CancelAt counts over all steps recorded so far, so it is set relative to the current
        // number of steps.
        window.progress.CancelAt = window.progress.Steps.size() + cancelAt;
        Open(PathOf("large.xml"));
        EXPECT_EQ(LastRequest().kind, ModalKind::OpenFile);  // no box after the cancel
        // Progress stops at the cancelling step; no further steps are reported.
        EXPECT_EQ(window.progress.Steps.size(), window.progress.CancelAt);
        EXPECT_EQ(store.Count(), 8u);
        EXPECT_EQ(store.Transactions()[0].get(), first);
        EXPECT_FALSE(store.IsCaptureStopped());
    }
    // One progress window for each cancelled open, and both were closed again.
    ASSERT_EQ(window.progress.Requests.size(), 2u);
    EXPECT_EQ(window.progress.Requests[0].title, "Open Sessions");
    EXPECT_TRUE(window.progress.Requests[0].canCancel);
    EXPECT_EQ(window.progress.Open, 0u);
    EXPECT_EQ(window.waitCursor, 0);

    // With no cancel and a cleared step list, the next open runs to the end.
    window.progress.CancelAt = 0;
    window.progress.Steps.clear();
    Open(PathOf("large.xml"));
    EXPECT_EQ(store.Count(), 5u);
    EXPECT_TRUE(store.IsCaptureStopped());
    // Shown by thousandths: at most one update for each, and the last at the end.
    ASSERT_GE(window.progress.Steps.size(), 2u);
    EXPECT_LE(window.progress.Steps.size(), 1001u);
    // The last step reports the whole file size as both done and total.
    EXPECT_EQ(window.progress.Steps.back(), (ScriptedProgressPresenter::Step{large.size(), large.size()}));

    // The five-record file is below the threshold, so no new progress window appears.
    const size_t shown = window.progress.Requests.size();
    Open(PathOf("small.xml"));
    EXPECT_EQ(store.Count(), 5u);
    EXPECT_EQ(window.progress.Requests.size(), shown);
    EXPECT_EQ(modal.Unanswered(), 0u);
}

TEST_F(SessionFiles, ASaveThatFailsShowsTheWritersTextAndKeepsTheOldFile) {
    Items items = GeneratedItems(4, 7);
    control.ReplaySessions(items);
    const std::string folder = PathOf("locked");
    // The file is put in its own folder so that only the folder's mode changes.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/" + kSessionFileName;
    WriteText(path, "old");
    // The folder is made read-only while the existing file keeps its content; the save must fail
    // and leave that content.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    {
        testsupport::ScopedPermissionChecks checks;
        // The failure this test expects depends on permission checks being in force, so the test
        // stops if they are not.
        ASSERT_TRUE(checks.Active());
        Save(path);
    }
    // The folder's write permission is restored after the save.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(LastRequest().kind, ModalKind::ProgramBox);
    EXPECT_EQ(LastRequest().iconKind, MB_ICONERROR);
    // The box starts with the save-failed text, a blank line, and the writer's reason.
    const std::string prefix = std::string(LoadStringResource(IDS_SESSION_SAVE_FAILED)) + "\n\nCannot open file for writing: ";
    EXPECT_EQ(LastRequest().text.rfind(prefix, 0), 0u) << LastRequest().text;
    // Something must follow the prefix, namely the writer's detail.
    EXPECT_GT(LastRequest().text.size(), prefix.size());
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(store.Count(), 4u);
}

// An item made by hand: outbound unless told, with a body block.
std::unique_ptr<SessionItem> Item(uint32_t id, int64_t sendStart, bool isClient = true) {
    auto item = std::make_unique<SessionItem>();
    item->Id = id;
    // Anything other than an explicit false makes the item outbound.
    item->IsClient = isClient ? 1 : 0;
    item->App = "tool x64";
    item->Url = "http://www.example.com/" + std::to_string(id);
    item->Request.Header = "GET /" + std::to_string(id) + " HTTP/1.1\r\n\r\n";
    item->Response.Header = "HTTP/1.1 200 OK\r\n\r\n";
    item->StatusCode = "HTTP/1.1 200 OK";
    // The second time is sendStart + 50 when sendStart is positive, and 0 otherwise; for example,
    // 5000 gives 5050.
    item->Timings = Times(sendStart, sendStart > 0 ? sendStart + 50 : 0);
    const std::string body = "body of " + std::to_string(id);
    // Only the response gets a chunk; the request has no blocks.
    item->Response.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), sendStart);
    item->Response.ContentSizeRaw = static_cast<uint32_t>(body.size());
    return item;
}

TEST_F(SessionFiles, ARecordOutOfSendStartOrderOrWithoutOneIsKept) {
    Items items;
    // Starts are 5000, 0, 3000, 900 (inbound), -20 and 4000, so the list is neither sorted nor all
    // positive.
    items.push_back(Item(1, 5000));
    items.push_back(Item(2, 0));
    items.push_back(Item(3, 3000));
    items.push_back(Item(4, 900, false));  // inbound: not part of the smallest start
    items.push_back(Item(5, -20));
    items.push_back(Item(6, 4000));
    control.ReplaySessions(items);
    ASSERT_EQ(store.Count(), 6u);
    // The earliest start counts only outbound items with a positive start. Items 2 and 5 drop out,
    // and so does inbound item 4 at 900, leaving min(5000, 3000, 4000) = 3000.
    EXPECT_EQ(store.Totals().EarliestStart, 3000);
    // The latest end is item 1's 5000 + 50.
    EXPECT_EQ(store.Totals().LatestEnd, 5050);
    for (const auto& t : store.Transactions()) {
        // Every record, including those with a zero or negative start, keeps its one body block.
        ASSERT_EQ(t->Response.Blocks.size(), 1u) << t->Id;
        if (t->IsClient) {
            EXPECT_EQ(t->Timings.captureStart, 3000) << t->Id;
        }
    }
    // Live traffic afterwards is measured against the same start.
    store.SetCaptureStopped(false);
    // A live request starting at 2000, before the earliest start of 3000, is not added.
    store.OnRequestHeaders(RequestHead(9, true, 2000));
    EXPECT_EQ(store.Count(), 6u);
    // A live request starting at 6000 is after that start, so it is added.
    store.OnRequestHeaders(RequestHead(9, true, 6000));
    EXPECT_EQ(store.Count(), 7u);
}

TEST_F(SessionFiles, AnExceptionInTheReplayLeavesNothingHalfWay) {
    Items items;
    items.push_back(Item(1, 1000));
    items.push_back(Item(2, 1100));
    items[1]->IsBookmarked = 1;
    items.push_back(Item(3, 1200));
    const std::string path = PathOf("bookmarked.xml");
    // The file is written with the format function directly, without going through the control.
    ASSERT_TRUE(velmora::formats::SaveSessionFile({items[0].get(), items[1].get(), items[2].get()}, path));
    store.SetCaptureStopped(false);
    // Item 2 is bookmarked, and bookmarked records redraw their icon cell, so the replay throws
    // when it reaches that item.
    window.outbound.throwOnIconCell = true;

    Open(path);
    EXPECT_EQ(LastRequest().kind, ModalKind::ProgramBox);
    // The box text is the load-failure text alone, with no detail appended.
    EXPECT_EQ(LastRequest().text, LoadStringResource(IDS_SESSION_LOAD_FAILED));
    EXPECT_EQ(LastRequest().iconKind, MB_ICONERROR);
    // The replay flag, capture state, grid suspensions and wait cursor are all back in their
    // resting states.
    EXPECT_FALSE(store.IsReplaying());
    EXPECT_TRUE(store.IsCaptureStopped());
    EXPECT_EQ(window.outbound.suspended, 0);
    EXPECT_EQ(window.inbound.suspended, 0);
    EXPECT_EQ(window.waitCursor, 0);
    // With capture stopped and no replay, live traffic is dropped.
    const size_t count = store.Count();
    store.OnRequestHeaders(RequestHead(9, true, 5000));
    EXPECT_EQ(store.Count(), count);
}

TEST_F(SessionFiles, AnItemTheGuardRefusesGivesNothingToAnOlderRecordOfItsId) {
    Items items;
    // Both items share Id 7; the second carries a request chunk, a comment, a modified flag and
    // client Id 99.
    items.push_back(Item(7, 1000));
    items.push_back(Item(7, 1100));
    items[1]->Request.AppendChunk(1, "second", 6, 1100);
    items[1]->Comment = "second";
    items[1]->IsModified = 1;
    items[1]->ClientId = 99;
    // Two readings per item: the second item's head meets the limit.
    overLimitAtReading = probes.readings + 3;
    control.ReplaySessions(items);
    // Only the first item became a record.
    ASSERT_EQ(store.Count(), 1u);
    const HttpTransaction& older = *store.Transactions()[0];
    // None of the refused item's request chunk, comment, modified flag or client Id reached the
    // older record.
    EXPECT_TRUE(older.Request.Blocks.empty());
    EXPECT_EQ(older.Response.Blocks.size(), 1u);
    EXPECT_TRUE(older.Comment.empty());
    EXPECT_EQ(older.IsModified, 0);
    EXPECT_NE(older.ClientId, 99u);
}

TEST_F(SessionFiles, AnImportLoadsUnderTheReplayFlagAndStopsCapture) {
    TestImporter importer(store);
    window.importer = &importer;
    // Two outbound heads at 2000 and 1500 and one inbound head at 100. The importer reports 1500
    // as its smallest start.
    importer.heads = {RequestHead(1, true, 2000), RequestHead(2, true, 1500), RequestHead(3, false, 100)};
    importer.smallest = 1500;
    // This record must be gone after the import, because the question discards existing sessions.
    Add(50, true, 10);

    // The first answer goes to the discard question and the second to the folder picker.
    modal.Answer(IDOK);
    modal.Answer(IDOK, "/logs/one");
    control.OnImportLogFolder();
    EXPECT_EQ(modal.Requests()[0].text, LoadStringResource(IDS_DISCARD_SESSIONS_QUESTION));
    EXPECT_EQ(modal.Requests()[1].kind, ModalKind::FolderPicker);
    EXPECT_EQ(importer.folder, "/logs/one");
    // The replay flag was set while each of the three heads arrived.
    EXPECT_EQ(importer.replayingSeen, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(store.IsReplaying());
    EXPECT_TRUE(store.IsCaptureStopped());
    EXPECT_EQ(store.FindTransaction(50), nullptr);
    ASSERT_EQ(store.Count(), 3u);
    // The earliest start equals the importer's smallest, 1500; the inbound head at 100 does not
    // lower it.
    EXPECT_EQ(store.Totals().EarliestStart, 1500);
    EXPECT_EQ(window.outbound.suspended, 0);

    // Again, with capture stopped: everything loads.
    modal.Answer(IDOK);
    // The store already holds records, so the question is asked again before the picker.
    modal.Answer(IDOK, "/logs/two");
    control.OnImportLogFolder();
    EXPECT_EQ(store.Count(), 3u);
    // Record 2's capture start is the smallest outbound start, 1500.
    EXPECT_EQ(store.FindTransaction(2)->Timings.captureStart, 1500);

    // An exception: the load-failure box, the flag cleared, capture stopped.
    store.SetCaptureStopped(false);
    // The importer throws after its first head.
    importer.throwAfterFirst = true;
    modal.Answer(IDOK);
    modal.Answer(IDOK, "/logs/three");
    control.OnImportLogFolder();
    // The box text is the load-failure text alone.
    EXPECT_EQ(LastRequest().text, LoadStringResource(IDS_SESSION_LOAD_FAILED));
    EXPECT_EQ(LastRequest().iconKind, MB_ICONERROR);
    EXPECT_FALSE(store.IsReplaying());
    EXPECT_TRUE(store.IsCaptureStopped());
    EXPECT_EQ(window.outbound.suspended, 0);
    EXPECT_EQ(window.waitCursor, 0);

    // Cancel at the picker changes nothing; without an importer the command does nothing.
    const size_t count = store.Count();
    // OK at the question and cancel at the picker: the store count stays as it was.
    modal.Answer(IDOK);
    modal.Answer(IDCANCEL);
    control.OnImportLogFolder();
    EXPECT_EQ(store.Count(), count);
    // Without an importer the command raises no box at all.
    window.importer = nullptr;
    const size_t asked = modal.Requests().size();
    control.OnImportLogFolder();
    EXPECT_EQ(modal.Requests().size(), asked);
}

// From kLogImportProgressTransactions on, the import shows its progress by
// transactions, and a cancel stops it with what arrived kept.
TEST_F(SessionFiles, ALargeImportShowsProgressAndStopsAtACancel) {
    TestImporter importer(store);
    window.importer = &importer;
    // This yields one head fewer than the progress threshold.
    for (uint32_t id = 1; id < kLogImportProgressTransactions; ++id) importer.heads.push_back(RequestHead(id, true, id));
    // The store is empty, so no discard question is asked; only the picker gets an answer.
    modal.Answer(IDOK, "/logs/short");
    control.OnImportLogFolder();
    EXPECT_EQ(store.Count(), kLogImportProgressTransactions - 1);
    // Below the threshold no progress window appears.
    EXPECT_TRUE(window.progress.Requests.empty());

    // This head brings the count up to the threshold.
    importer.heads.push_back(RequestHead(kLogImportProgressTransactions, true, 1));
    // The store now holds records, so the discard question comes first.
    modal.Answer(IDOK);
    modal.Answer(IDOK, "/logs/full");
    control.OnImportLogFolder();
    EXPECT_EQ(store.Count(), kLogImportProgressTransactions);
    ASSERT_EQ(window.progress.Requests.size(), 1u);
    EXPECT_EQ(window.progress.Requests[0].title, "Import Log Folder");
    // One progress step for each transaction.
    ASSERT_EQ(window.progress.Steps.size(), kLogImportProgressTransactions);
    // The first step reports one transaction done out of the total.
    EXPECT_EQ(window.progress.Steps[0], (ScriptedProgressPresenter::Step{1, kLogImportProgressTransactions}));

    // Cancel at the tenth step of this run; the ten transactions that arrived are kept.
    window.progress.CancelAt = window.progress.Steps.size() + 10;
    modal.Answer(IDOK);
    modal.Answer(IDOK, "/logs/cancelled");
    control.OnImportLogFolder();
    EXPECT_EQ(store.Count(), 10u);
    EXPECT_FALSE(store.IsReplaying());
    EXPECT_TRUE(store.IsCaptureStopped());
    // The progress window was closed after the cancel.
    EXPECT_EQ(window.progress.Open, 0u);
    EXPECT_EQ(modal.Unanswered(), 0u);
}

}  // namespace
}  // namespace capturetest
