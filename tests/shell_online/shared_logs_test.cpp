// The log-sharing commands over a real store and capture commands, the
// loopback server as web base and scripted boxes and dialogs.
#include "shell/core/shared_logs.h"

#include <chrono>

#include "formats/session_file.h"
#include "platform/diag_log.h"
#include "shell/core/app_version.h"
#include "shell/core/online_services.h"
#include "widgets/core/web_base.h"
#include "shell_capture/capture_fixture.h"
#include "support/loopback_http_server.h"
#include "widgets/core/string_resources.h"

namespace {

using namespace capturetest;
using namespace testsupport;
using namespace std::chrono_literals;

// Drives SharedLogs' share and open commands against the capture fixture's store and control, a
// loopback server as web base and the scripted modal presenter, then checks the server's recorded
// requests, the modal requests shown and the diagnostic log. Sharing asks for consent with a
// dialog, uploads the store's session document and shows the returned id in a second dialog;
// opening asks a question only when the store has records, takes a typed id, downloads the
// document and replays it into the store. Modal answers are queued with Answer or AnswerTexts in
// the order the boxes appear. BusyWindow counts busy-cursor begins against ends and notes the
// count at each modal, so a test can check the cursor is back to zero when a box appears and after
// the command.
class BusyWindow : public ISharedLogsWindow {
public:
    ModalAnswer RunModal(const ModalRequest& request) override {
        busyAtModal.push_back(busy);
        return velmora::ui::RunModal(request, unattended_);
    }
    void BeginBusyCursor() override { ++busy; }
    void EndBusyCursor() override { --busy; }
    int busy = 0;
    std::vector<int> busyAtModal;

private:
    UnattendedModalPresenter unattended_;
};

class SharedLogsTest : public CaptureTest {
protected:
    // The constructor body runs after CaptureTest and the members server and busyWindow are
    // constructed, so profile, server.BaseUrl() and logs are all ready here.
    SharedLogsTest() {
        // Diagnostic logs are switched on so that tests can read what the upload wrote to the log.
        profile.WriteInt("Settings", "EnableDiagnosticLogs", 1);
        profile.WriteString(kWebBaseSection, kWebBaseValue, server.BaseUrl());
        WebRequestOptions options;
        options.connectTimeout = 2s;
        options.totalTimeout = 10s;
        logs.SetRequestOptions(options);
    }

    // A stored record whose request head carries `extraHeader`.
    void AddWithHead(uint32_t id, const std::string& extraHeader) {
        // The head is replaced by a fixed GET with the extra line, so a test can search the stored
        // or uploaded document for that header.
        RequestHeadersRecord head = RequestHead(id, true, 1000 + id);
        head.RequestHead = "GET /index.html HTTP/1.1\r\nHost: www.example.com\r\n" + extraHeader + "\r\n\r\n";
        store.OnRequestHeaders(head);
    }
    std::string Document() const {
        // Rebuilds the session document from the store's records in order, the text the upload is
        // expected to send, so tests can compare bodies and sizes against it.
        std::vector<SessionItem*> items;
        for (const auto& record : store.Transactions()) items.push_back(record.get());
        return velmora::formats::SaveSessionString(items);
    }
    // The boxes and dialogs shown, each as its kind's name and text.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        // DescribeModalRequest gives strings such as "box none: " or "box error: " followed by the
        // text, which the tests match whole.
        for (const ModalRequest& request : modal.Requests()) shown.push_back(DescribeModalRequest(request));
        return shown;
    }

    LoopbackHttpServer server;
    BusyWindow busyWindow;
    // Declared after busyWindow because it is built from it.
    SharedLogs logs{store, control, busyWindow};
};

TEST_F(SharedLogsTest, ConsentNamesWhatIsSharedAndCancelSendsNothing) {
    AddWithHead(1, "Cookie: session=abc");
    AddWithHead(2, "Authorization: Basic eDp5");
    server.AnswerAlways(ScriptedAnswer::Ok("id"));
    // Cancelling the consent dialog must end the command before any upload.
    modal.Answer(IDCANCEL);
    logs.OnShareLogs();
    ASSERT_EQ(modal.Requests().size(), 1u);
    const ModalRequest& consent = modal.Requests()[0];
    EXPECT_EQ(consent.kind, ModalKind::Dialog);
    EXPECT_EQ(consent.text, kShareLogsDialog);
    ASSERT_EQ(consent.texts.size(), 1u);
    const std::string& text = consent.texts[0];
    // The consent text states the record count, the document size in bytes equal to
    // Document().size(), and the kinds of sensitive data that go with it.
    EXPECT_NE(text.find("2 sessions"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(Document().size()) + " bytes"), std::string::npos) << text;
    for (const char* word : {"cookies", "authorization", "credentials", "queries", "user names", "no bodies"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    EXPECT_EQ(server.RequestCount(), 0u);
    // The busy cursor is back to zero after a cancelled share.
    EXPECT_EQ(busyWindow.busy, 0);
}

TEST_F(SharedLogsTest, UploadsTheDocumentAndShowsTheId) {
    const std::string marker = "Cookie: marker=Q7x9ZsecretZ";
    AddWithHead(1, marker);
    AddWithHead(2, "X-Other: 1");
    // The answer is 13 bytes with a NUL after "share-42", so the id shown is cut there.
    server.AnswerAlways(ScriptedAnswer::Ok(std::string("share-42\0junk", 13)));
    // Two OKs are queued: one for the consent dialog and one for the dialog showing the id.
    modal.Answer(IDOK);
    modal.Answer(IDOK);
    logs.OnShareLogs();

    ASSERT_EQ(server.RequestCount(), 1u);
    const std::string body = server.Requests()[0].body;
    EXPECT_EQ(body, Document());
    std::vector<std::unique_ptr<SessionItem>> items;
    // Reloading the body shows the records arrive whole, with the cookie header still in the first
    // record's head.
    ASSERT_TRUE(velmora::formats::LoadSessionString(items, body));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NE(items[0]->Request.Header.find(marker), std::string::npos);

    ASSERT_EQ(modal.Requests().size(), 2u);
    EXPECT_EQ(modal.Requests()[1].text, kShareLogsDoneDialog);
    EXPECT_EQ(modal.Requests()[1].texts, std::vector<std::string>{"share-42"});
    EXPECT_EQ(busyWindow.busy, 0);
    // No busy cursor is up while either dialog is shown.
    EXPECT_EQ(busyWindow.busyAtModal, (std::vector<int>{0, 0}));
    // The diagnostics tell of sizes and outcomes only.
    const std::string log = ReadFileText(velmora::platform::DiagnosticLogPath());
    EXPECT_NE(log.find(std::to_string(body.size()) + " bytes uploaded"), std::string::npos) << log;
    // The log names the upload's size but neither the cookie value nor the share id.
    EXPECT_EQ(log.find("Q7x9ZsecretZ"), std::string::npos);
    EXPECT_EQ(log.find("share-42"), std::string::npos);
}

TEST_F(SharedLogsTest, AnEmptyStoreUploadsAnEmptyDocument) {
    server.AnswerAlways(ScriptedAnswer::Ok("empty-1"));
    modal.Answer(IDOK);
    modal.Answer(IDOK);
    logs.OnShareLogs();
    ASSERT_EQ(server.RequestCount(), 1u);
    std::vector<std::unique_ptr<SessionItem>> items;
    EXPECT_TRUE(velmora::formats::LoadSessionString(items, server.Requests()[0].body));
    EXPECT_TRUE(items.empty());
    // The consent text still gives a count, here 0 sessions.
    EXPECT_NE(modal.Requests()[0].texts.at(0).find("0 sessions"), std::string::npos);
}

TEST_F(SharedLogsTest, ADocumentOfTheLimitIsUploadedAndOneByteMoreIsRefused) {
    // One record whose head is padded until the document is exactly the limit.
    const auto documentWithPad = [&](size_t pad) {
        control.ClearSessions();
        AddWithHead(1, "X-Pad: " + std::string(pad, 'p'));
        return Document().size();
    };
    const size_t small = documentWithPad(1000);
    // Each extra pad character adds one byte to the document, so a pad of 1000 plus the distance
    // from small to kMaxSharedLogBytes lands on the limit; the ASSERT below checks that
    // assumption.
    const size_t pad = 1000 + (kMaxSharedLogBytes - small);
    ASSERT_EQ(documentWithPad(pad), kMaxSharedLogBytes);
    server.AnswerAlways(ScriptedAnswer::Ok("big-1"));
    modal.Answer(IDOK);
    modal.Answer(IDOK);
    logs.OnShareLogs();
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].body.size(), kMaxSharedLogBytes);

    ASSERT_EQ(documentWithPad(pad + 1), kMaxSharedLogBytes + 1);
    const size_t before = modal.Requests().size();
    logs.OnShareLogs();
    EXPECT_EQ(server.RequestCount(), 1u);
    // Only one new modal appears, the too-large box, so the size is checked before the consent
    // dialog and no request is sent.
    ASSERT_EQ(modal.Requests().size(), before + 1);
    EXPECT_EQ(modal.Requests().back().kind, ModalKind::StandardBox);
    EXPECT_EQ(modal.Requests().back().text, kSharedLogTooLargeText);
}

TEST_F(SharedLogsTest, AFailedUploadShowsTheFailureBox) {
    AddWithHead(1, "X-A: 1");
    const struct Case {
        const char* name;
        ScriptedAnswer answer;
    } cases[] = {
        {"empty answer", ScriptedAnswer::Ok("")},
        {"HTTP error", {503, "Unavailable", {}, "id-but-failed"}},
        {"only a NUL", ScriptedAnswer::Ok(std::string(1, '\0'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.AnswerAlways(c.answer);
        modal.Answer(IDOK);
        const size_t before = modal.Requests().size();
        logs.OnShareLogs();
        // Each run adds the consent dialog and the failure box, and all three cases reach the
        // server, hence three requests in total.
        ASSERT_EQ(modal.Requests().size(), before + 2);
        EXPECT_EQ(modal.Requests().back().kind, ModalKind::StandardBox);
        EXPECT_EQ(modal.Requests().back().text, kShareLogsFailedText);
    }
    EXPECT_EQ(server.RequestCount(), 3u);
}

TEST_F(SharedLogsTest, ARefusedBaseShowsTheFailureBoxAndSendsNothing) {
    AddWithHead(1, "X-A: 1");
    profile.WriteString(kWebBaseSection, kWebBaseValue, "http://127.0.0.1.velmora.invalid");
    modal.Answer(IDOK);
    logs.OnShareLogs();
    EXPECT_EQ(server.RequestCount(), 0u);
    // A refused base ends at the same failure box as a failed upload, without contacting the
    // server.
    EXPECT_EQ(Shown().back(), std::string("box none: ") + kShareLogsFailedText);
}

// ---- opening a share ----

TEST_F(SharedLogsTest, OpeningWithAnEmptyStoreAsksNoQuestion) {
    // With an empty store the first modal is the import dialog, not the question, and cancelling
    // it sends nothing.
    modal.Answer(IDCANCEL);
    logs.OnOpenSharedLogs();
    ASSERT_EQ(modal.Requests().size(), 1u);
    EXPECT_EQ(modal.Requests()[0].kind, ModalKind::Dialog);
    EXPECT_EQ(modal.Requests()[0].text, kShareLogsImportDialog);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(SharedLogsTest, WithRecordsTheQuestionComesFirst) {
    Add(1, true, 1000);
    modal.Answer(IDCANCEL);
    logs.OnOpenSharedLogs();
    ASSERT_EQ(modal.Requests().size(), 1u);
    EXPECT_EQ(modal.Requests()[0].kind, ModalKind::ProgramBox);
    EXPECT_EQ(modal.Requests()[0].iconKind, MB_ICONQUESTION);
    // Cancelling the question leaves the existing record in the store.
    EXPECT_EQ(store.Count(), 1u);
}

TEST_F(SharedLogsTest, ABadIdGivesTheFailureBoxWithoutARequest) {
    server.AnswerAlways(ScriptedAnswer::Ok("<VelmoraSession/>"));
    for (const std::string& typed : {std::string(100, 'a'), std::string("a&b"), std::string("a#b"),
                                     std::string("a b"), std::string("a\r\nb"), std::string("\xC3\xA9")}) {
        // AnswerTexts fills the import dialog's text field with the typed id.
        modal.AnswerTexts(IDOK, {typed});
        const size_t before = modal.Requests().size();
        logs.OnOpenSharedLogs();
        // Each refused id adds the import dialog and the failure box, with no request in between.
        ASSERT_EQ(modal.Requests().size(), before + 2) << typed;
        EXPECT_EQ(modal.Requests().back().text, kOpenSharedLogsFailedText);
    }
    // An empty id ends the command quietly.
    modal.AnswerTexts(IDOK, {""});
    const size_t before = modal.Requests().size();
    logs.OnOpenSharedLogs();
    EXPECT_EQ(modal.Requests().size(), before + 1);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(SharedLogsTest, FailedAnswersGiveTheirBoxAndLeaveTheStore) {
    Add(1, true, 1000);
    Add(2, false, 1001);
    const struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::string box;
    } cases[] = {
        {"empty answer", ScriptedAnswer::Ok(""), std::string("box none: ") + kOpenSharedLogsFailedText},
        {"HTTP error", {500, "Error", {}, "<VelmoraSession/>"}, std::string("box none: ") + kOpenSharedLogsFailedText},
        {"over the limit", ScriptedAnswer::Ok(std::string(kMaxSharedLogDownloadBytes + 1, '<')),
         std::string("box none: ") + kOpenSharedLogsFailedText},
        {"not a document", ScriptedAnswer::Ok("<Other/>"),
         std::string("box error: ") + kSessionLoadFailedText +
             "\\n\\nThe document has no VelmoraSession root element."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.AnswerAlways(c.answer);
        modal.Answer(IDOK);
        // The blanks around the id are trimmed, as the request target below shows.
        modal.AnswerTexts(IDOK, {" shared-1 "});
        logs.OnOpenSharedLogs();
        EXPECT_EQ(Shown().back(), c.box);
        // Each failure keeps both records and leaves capture running.
        EXPECT_EQ(store.Count(), 2u);
        EXPECT_FALSE(store.IsCaptureStopped());
    }
    EXPECT_EQ(server.Requests().back().target,
              std::string(kShareLogsPath) + "?ver=" + velmora::ui::GetFileVersionString() + "&id=shared-1");
    EXPECT_EQ(busyWindow.busy, 0);
}

TEST_F(SharedLogsTest, AGoodAnswerReplacesTheSessions) {
    AddWithHead(7, "X-Shared: one");
    AddWithHead(8, "X-Shared: two");
    const std::string shared = Document();
    // The shared document is built from records 7 and 8, then the store is cleared and given one
    // other record so that the replacement is visible.
    control.ClearSessions();
    Add(1, true, 1000);
    server.AnswerAlways(ScriptedAnswer::Ok(shared));
    modal.Answer(IDOK);
    modal.AnswerTexts(IDOK, {"shared-2"});
    logs.OnOpenSharedLogs();
    ASSERT_EQ(store.Count(), 2u);
    EXPECT_EQ(store.Transactions()[0]->Id, 7u);
    EXPECT_NE(store.Transactions()[1]->Request.Header.find("X-Shared: two"), std::string::npos);
    // After a replay capture stays stopped and the replay flag is clear.
    EXPECT_TRUE(store.IsCaptureStopped());
    EXPECT_FALSE(store.IsReplaying());
}

TEST_F(SharedLogsTest, AnExceptionInTheReplayGivesItsBoxWithTheReplayFlagClear) {
    AddWithHead(7, "X-Shared: one");
    store.Transactions()[0]->IsBookmarked = 1;
    const std::string shared = Document();
    control.ClearSessions();
    window.outbound.throwOnIconCell = true;  // the bookmark's icon cell throws during the replay
    server.AnswerAlways(ScriptedAnswer::Ok(shared));
    // The store is empty, so no question is asked and only the import dialog's answer is queued.
    modal.AnswerTexts(IDOK, {"shared-3"});
    logs.OnOpenSharedLogs();
    EXPECT_EQ(modal.Requests().back().kind, ModalKind::ProgramBox);
    EXPECT_EQ(modal.Requests().back().iconKind, MB_ICONERROR);
    EXPECT_EQ(modal.Requests().back().text, LoadStringResource(IDS_SESSION_LOAD_FAILED));
    EXPECT_FALSE(store.IsReplaying());
    // The outbound suspension count is back to zero after the failed replay.
    EXPECT_EQ(window.outbound.suspended, 0);
}

}  // namespace
