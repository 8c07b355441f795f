// The exports as the main window runs them tell the user of a failure with
// one error box through the modal seam, and say nothing on success.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "grid/export_messages.h"
#include "session/http_transaction.h"
#include "support/file_refusals.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"
#include "widgets/core/modal_seam.h"

using namespace velmora::ui;
using namespace velmora::session;

namespace {

namespace fs = std::filesystem;

using ParentExport = bool (*)(const std::vector<HttpTransaction*>&, const CaptureTotals*, const std::string&,
                              wxWindow*);

// The XML and JSON exports share one signature, so every check below runs over both forms.
const struct {
    const char* name;
    ParentExport run;
} kExports[] = {{"xml", ExportSessionsToXml}, {"json", ExportSessionsToJson}};

// A minimal session with id 4, a URL and a bare GET header, enough for an export to succeed.
std::unique_ptr<HttpTransaction> MakeSession() {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = 4;
    t->Url = "http://example.com/";
    t->SetUrlDisplayStrings(t->Url);
    t->Request.Header = "GET / HTTP/1.1\r\n\r\n";
    return t;
}

TEST(ExportMessagesTest, FailedExportShowsOneErrorBoxNamingFileAndReason) {
    testsupport::TestEnvironment env;
    // Mode 0500 gives read and execute but no write, so creating a file inside fails with EACCES.
    ASSERT_TRUE(fs::create_directory(env.Path("locked")));
    ASSERT_EQ(chmod(env.Path("locked").c_str(), 0500), 0);
    const auto session = MakeSession();
    for (const auto& form : kExports) {
        SCOPED_TRACE(form.name);
        const struct {
            const char* name;
            std::vector<HttpTransaction*> sessions;
            std::string path;
            std::string reason;
        } failures[] = {
            {"failing session", {session.get(), nullptr}, env.Path("out.") + form.name,
             "session 2 of the list is missing"},
            {"folder without write permission", {session.get()}, env.Path("locked/out.") + form.name,
             std::strerror(EACCES)},
        };
        for (const auto& failure : failures) {
            SCOPED_TRACE(failure.name);
            // A fresh scripted presenter for each case records the boxes instead of showing them;
            // the override ends with the iteration.
            ScriptedModalPresenter boxes;
            ScopedModalOverride seam(boxes);
            // The case stops unless checks.Active() reports true.
            testsupport::ScopedPermissionChecks checks;
            ASSERT_TRUE(checks.Active());
            // In the first case the null second pointer is the session the box must name. No
            // totals and no parent window are passed.
            EXPECT_FALSE(form.run(failure.sessions, nullptr, failure.path, nullptr));
            ASSERT_EQ(boxes.Requests().size(), 1u);
            const ModalRequest& box = boxes.Requests()[0];
            EXPECT_EQ(box.kind, ModalKind::ProgramBox);
            EXPECT_EQ(box.iconKind, MB_ICONERROR);
            EXPECT_NE(box.text.find(failure.path), std::string::npos) << box.text;
            EXPECT_NE(box.text.find(failure.reason), std::string::npos) << box.text;
            // A failed export leaves no file at the target path.
            EXPECT_FALSE(fs::exists(failure.path));
        }

        ScriptedModalPresenter boxes;
        ScopedModalOverride seam(boxes);
        // The same export to a writable path succeeds and shows no box.
        EXPECT_TRUE(form.run({session.get()}, nullptr, env.Path("fine.") + form.name, nullptr));
        EXPECT_TRUE(boxes.Requests().empty());
    }
}

TEST(ExportMessagesTest, ProblemsAreSummedUpInOneBox) {
    ScriptedModalPresenter boxes;
    ScopedModalOverride seam(boxes);
    // An empty list of problems shows no box.
    ReportExportProblems({}, nullptr);
    EXPECT_TRUE(boxes.Requests().empty()) << "nothing to tell";

    ExportProblems problems;
    // Seven problems, each with a distinct path and reason, more than one box lists in full.
    for (int i = 1; i <= 7; ++i) problems.push_back({"/out/file" + std::to_string(i), "reason " + std::to_string(i)});
    ReportExportProblems(problems, nullptr);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    const ModalRequest& box = boxes.Requests()[0];
    EXPECT_EQ(box.iconKind, MB_ICONERROR);
    EXPECT_EQ(box.text.rfind("7 files could not be written:", 0), 0u) << box.text;
    for (size_t i = 1; i <= 7; ++i) {
        const std::string entry = "/out/file" + std::to_string(i) + "\nreason " + std::to_string(i);
        // Only the first kListedExportProblems entries appear, each as path and reason on two
        // lines; the rest are counted in the "and 2 more." line.
        EXPECT_EQ(box.text.find(entry) != std::string::npos, i <= kListedExportProblems) << i;
    }
    EXPECT_NE(box.text.find("and 2 more."), std::string::npos) << box.text;

    // The expected text holds the UTF-8 form of U+00FF where the path had the lone byte 0xFF, so a
    // path that is not UTF-8 still shows in full.
    ReportExportProblems({{"/out/\xff-not-utf8", "Permission denied"}}, nullptr);
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[1].text.rfind("1 file could not be written:\n\n/out/\xC3\xBF-not-utf8", 0), 0u)
        << "the box shows every path, whatever its bytes";
}

}  // namespace
