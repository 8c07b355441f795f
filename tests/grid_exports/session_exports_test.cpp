// The XML and JSON exports: what they write reads back as each session's own
// export form, the streamed bytes equal a whole-document print, and failures
// report the file and the reason, leaving no file or the previous one.
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>
#include <tinyxml2.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "exports_fixture.h"
#include "formats/xml_escaping.h"
#include "formats_export/export_fixture.h"
#include "grid/core/session_exports.h"
#include "platform/folders.h"
#include "platform/regular_file.h"
#include "support/blocking_paths.h"
#include "support/file_refusals.h"
#include "support/test_env.h"

using namespace velmora::ui;
using namespace velmora::session;
using namespace exports_test;

namespace {

namespace fs = std::filesystem;

// A session whose texts hold the characters XML and JSON escape.
std::unique_ptr<HttpTransaction> MakeEscapingTransaction() {
    // The minimal session is the base, and only the texts that need escaping are replaced.
    auto t = export_test::MakeMinimalTransaction();
    t->Id = 7;
    // The comment holds <, &, both kinds of quote, CR LF, a lone LF, and "]]>", which would end a
    // CDATA section.
    t->Comment = "a<b & \"c\" 'd'\r\nline two\nthree ]]> end";
    t->User = "<user>&amp;";
    t->Request.Header = "POST /q?a=1&b=<2> HTTP/1.1\r\nX-Quote: \"q\" 'r'\r\n\r\n";
    export_test::AddChunk(t->Request, 1, "<xml attr=\"1\">&amp;</xml>\r\n]]>", 10);
    t->Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    export_test::AddChunk(t->Response, 2, "<p>&nbsp;\"quoted\"</p>\n", 11);
    return t;
}

// Full, minimal and escaping sessions, then `bulk` sessions with bodies large
// enough that the printed text passes several hand-over batches.
std::vector<std::unique_ptr<HttpTransaction>> MakeSessions(int bulk = 0) {
    std::vector<std::unique_ptr<HttpTransaction>> sessions;
    sessions.push_back(export_test::MakeFullTransaction());
    sessions.push_back(export_test::MakeMinimalTransaction());
    sessions.push_back(MakeEscapingTransaction());
    for (int i = 0; i < bulk; ++i) {
        // 200 KiB per body, so 16 bulk sessions hold 3276800 raw bytes, more than the 3 MiB
        // checked below.
        std::string body(200 * 1024, 'a');
        // Every seventh byte is overwritten with a value that varies with the position and the
        // session, which stops the body from reading as text.
        for (size_t k = 0; k < body.size(); k += 7) body[k] = static_cast<char>(k * 31 + i);  // binary: Base64
        sessions.push_back(MakeBodySession(100 + i, "http://bulk.example/item/" + std::to_string(i),
                                           "GET / HTTP/1.1\r\n\r\n", "", ResponseHead("application/octet-stream"),
                                           body));
    }
    return sessions;
}

// The streamed export and the whole print are handed the same totals, so both write the same
// values.
const CaptureTotals kTotals{100, 200, 2000, 9000};

// The whole XML document printed at once, as tinyxml2 saves a document.
std::string PrintWholeXml(const std::vector<HttpTransaction*>& sessions) {
    // Whitespace is preserved so that CR and LF inside texts compare exactly.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = document.NewElement(kExportXmlRootElement);
    document.InsertEndChild(root);
    for (HttpTransaction* session : sessions) {
        tinyxml2::XMLElement* element = document.NewElement("Http");
        root->InsertEndChild(element);
        EXPECT_TRUE(session->WriteExportXml(element, &kTotals));
    }
    // With no file given, the compact printer prints into memory without indentation or line
    // breaks.
    tinyxml2::XMLPrinter printer(nullptr, /*compact=*/true);
    document.Print(&printer);
    // CStrSize counts the terminating null, hence the minus one.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

// The whole JSON array printed at once by the styled writer.
std::string PrintWholeJson(const std::vector<HttpTransaction*>& sessions) {
    Json::Value array(Json::arrayValue);
    for (HttpTransaction* session : sessions) {
        Json::Value object(Json::objectValue);
        EXPECT_TRUE(session->WriteExportJson(object, &kTotals));
        array.append(object);
    }
    return export_test::PrintStyled(array);
}

// Attribute by attribute (names and values in order) and child by child.
void ExpectSameElement(const tinyxml2::XMLElement* read, const tinyxml2::XMLElement* built,
                       const std::string& where) {
    // A failed ASSERT returns only from this helper, so the checks of the caller go on.
    ASSERT_STREQ(read->Name(), built->Name()) << where;
    const tinyxml2::XMLAttribute* a = read->FirstAttribute();
    const tinyxml2::XMLAttribute* b = built->FirstAttribute();
    // Both attribute lists are walked in step until either runs out, and the check after the loop
    // requires that both ran out together.
    for (; a && b; a = a->Next(), b = b->Next()) {
        EXPECT_STREQ(a->Name(), b->Name()) << where;
        EXPECT_STREQ(a->Value(), b->Value()) << where << "@" << b->Name();
    }
    EXPECT_TRUE(a == nullptr && b == nullptr) << where << ": attribute counts differ";
    const tinyxml2::XMLNode* x = read->FirstChild();
    const tinyxml2::XMLNode* y = built->FirstChild();
    // The index extends the location used in messages, for example "Http[2]/3/0".
    for (int index = 0; x && y; x = x->NextSibling(), y = y->NextSibling(), ++index) {
        const std::string at = where + "/" + std::to_string(index);
        // A built child that is not an element must be text, and the child read back must be text
        // with the same value.
        if (y->ToElement()) {
            ASSERT_NE(x->ToElement(), nullptr) << at;
            ExpectSameElement(x->ToElement(), y->ToElement(), at);
        } else {
            ASSERT_NE(x->ToText(), nullptr) << at;
            EXPECT_STREQ(x->Value(), y->Value()) << at;
        }
    }
    EXPECT_TRUE(x == nullptr && y == nullptr) << where << ": child counts differ";
}

// The text with every CDATA section's content left out.
std::string WithoutCData(const std::string& text) {
    std::string rest;
    size_t from = 0;
    for (size_t open; (open = text.find("<![CDATA[", from)) != std::string::npos;) {
        rest.append(text, from, open - from);
        from = text.find("]]>", open);
        if (from == std::string::npos) return rest;
        from += 3;
    }
    rest.append(text, from);
    return rest;
}

// The names are sorted so that comparisons do not depend on the order of the directory listing.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using FileExport = std::function<bool(const std::vector<HttpTransaction*>&, const CaptureTotals*,
                                      const std::string&, ExportProblem&)>;

// Pairs each file export with the whole-document print that its output must match byte for byte.
struct ExportForm {
    const char* name;
    FileExport run;
    std::function<std::string(const std::vector<HttpTransaction*>&)> printWhole;
};

const ExportForm kForms[] = {
    {"xml", ExportSessionsToXml, PrintWholeXml},
    {"json", ExportSessionsToJson, PrintWholeJson},
};

class SessionExportsTest : public ::testing::Test {
protected:
    // Returns the same path on every call, and create_directories does nothing when the folder
    // already exists.
    std::string Folder() {
        const std::string folder = env_.Path("out");
        fs::create_directories(folder);
        return folder;
    }
    testsupport::TestEnvironment env_;
};

TEST_F(SessionExportsTest, XmlReadsBackAsEachSessionsOwnElement) {
    const auto owned = MakeSessions();
    const std::vector<HttpTransaction*> sessions = Pointers(owned);
    const std::string path = Folder() + "/sessions.xml";
    ExportProblem failure;
    ASSERT_TRUE(ExportSessionsToXml(sessions, &kTotals, path, failure)) << failure.reason;

    const std::string text = testsupport::ReadFileText(path);
    // The file must begin with the root and then the first Http element.
    EXPECT_EQ(text.rfind("<HTTPData><Http ", 0), 0u) << "no declaration, no line break";
    EXPECT_EQ(WithoutCData(text).find('\n'), std::string::npos) << "line breaks only inside texts";

    tinyxml2::XMLDocument read(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(read.Parse(text.data(), text.size()), tinyxml2::XML_SUCCESS) << read.ErrorStr();
    const tinyxml2::XMLElement* root = read.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name(), "HTTPData");
    EXPECT_EQ(root->FirstAttribute(), nullptr);
    // The root being the first child of the document means nothing, such as a declaration, comes
    // before it.
    EXPECT_EQ(read.FirstChild(), root) << "the root is the only top-level node";

    const tinyxml2::XMLElement* element = root->FirstChildElement();
    // The element read back and the session index advance together, so each element is compared
    // with its own session.
    for (size_t i = 0; i < sessions.size(); ++i, element = element->NextSiblingElement()) {
        ASSERT_NE(element, nullptr) << "session " << i;
        // Each session writes into its own separate document, which is the form the exported
        // element must match.
        tinyxml2::XMLDocument alone;
        tinyxml2::XMLElement* built = alone.NewElement("Http");
        alone.InsertEndChild(built);
        ASSERT_TRUE(sessions[i]->WriteExportXml(built, &kTotals));
        ExpectSameElement(element, built, "Http[" + std::to_string(i) + "]");
    }
    EXPECT_EQ(element, nullptr) << "one element per session";

    // The escaped texts come back as they were captured.
    const tinyxml2::XMLElement* escaping = root->FirstChildElement()->NextSiblingElement()->NextSiblingElement();
    // Reading the attribute back must give the captured text again, including its CR LF and "]]>".
    EXPECT_EQ(velmora::formats::GetEscapedAttribute(escaping, "Comment"), sessions[2]->Comment);
    EXPECT_EQ(velmora::formats::GetEscapedAttribute(escaping, "User"), sessions[2]->User);
}

TEST_F(SessionExportsTest, JsonReadsBackAsEachSessionsOwnObject) {
    const auto owned = MakeSessions();
    const std::vector<HttpTransaction*> sessions = Pointers(owned);
    const std::string path = Folder() + "/sessions.json";
    ExportProblem failure;
    ASSERT_TRUE(ExportSessionsToJson(sessions, &kTotals, path, failure)) << failure.reason;

    const Json::Value read = export_test::ParseStrict(testsupport::ReadFileText(path));
    ASSERT_TRUE(read.isArray());
    ASSERT_EQ(read.size(), sessions.size());
    // Each object read back is compared with the same session written alone.
    for (Json::ArrayIndex i = 0; i < read.size(); ++i) {
        Json::Value built(Json::objectValue);
        ASSERT_TRUE(sessions[i]->WriteExportJson(built, &kTotals));
        // jsoncpp's == also compares how a number is held (a small unsigned
        // reads back as signed), so the members are compared as printed.
        EXPECT_EQ(export_test::PrintStyled(read[i]), export_test::PrintStyled(built)) << "session " << i;
    }
    // Index 2 is the escaping session, so quotes, CR LF and "]]>" must survive JSON escaping.
    EXPECT_EQ(read[2]["comment"].asString(), sessions[2]->Comment);
    EXPECT_EQ(read[2]["request"]["header"].asString(), sessions[2]->Request.Header);
}

// Beyond several hand-over batches, and with no sessions at all, the file is
// byte for byte the document printed whole.
TEST_F(SessionExportsTest, StreamedBytesEqualTheWholePrint) {
    const auto owned = MakeSessions(/*bulk=*/16);
    const std::vector<HttpTransaction*> sessions = Pointers(owned);
    for (const ExportForm& form : kForms) {
        SCOPED_TRACE(form.name);
        // Both lists write to the same path, so the empty list also overwrites a large earlier
        // file.
        for (const std::vector<HttpTransaction*>& list : {sessions, std::vector<HttpTransaction*>{}}) {
            const std::string path = Folder() + "/whole." + form.name;
            ExportProblem failure;
            ASSERT_TRUE(form.run(list, &kTotals, path, failure)) << failure.reason;
            const std::string written = testsupport::ReadFileText(path);
            if (!list.empty()) {
                // 3 << 20 is 3145728 bytes.
                EXPECT_GT(written.size(), size_t{3} << 20) << "several batches";
            }
            // A failure prints only the session count, not the two multi-megabyte texts.
            EXPECT_TRUE(written == form.printWhole(list)) << list.size() << " sessions";
        }
    }
}

TEST_F(SessionExportsTest, NoSessionsGiveTheEmptyDocument) {
    ExportProblem failure;
    // A null totals pointer is accepted when there are no sessions.
    ASSERT_TRUE(ExportSessionsToXml({}, nullptr, Folder() + "/empty.xml", failure));
    EXPECT_EQ(testsupport::ReadFileText(Folder() + "/empty.xml"), "<HTTPData/>");
    ASSERT_TRUE(ExportSessionsToJson({}, nullptr, Folder() + "/empty.json", failure));
    EXPECT_EQ(testsupport::ReadFileText(Folder() + "/empty.json"), "[]\n");
}

// Each failure: false, the file and the reason, and in the folder either no
// file or the previous one unchanged, and no temporary file.
TEST_F(SessionExportsTest, FailuresLeaveNoFileOrThePreviousOne) {
    const auto owned = MakeSessions();
    // With the null inserted at index 1, the missing session is reported by its 1-based position,
    // as "session 2".
    std::vector<HttpTransaction*> broken = Pointers(owned);
    broken.insert(broken.begin() + 1, nullptr);  // the writer of the middle session fails

    for (const ExportForm& form : kForms) {
        for (const bool previous : {false, true}) {
            SCOPED_TRACE(std::string(form.name) + (previous ? " over a previous file" : " new file"));
            const std::string folder = Folder();
            const std::string path = folder + "/export." + form.name;
            // Removes what the previous round left, so the "new file" case really starts without a
            // file.
            fs::remove(path);
            if (previous) {
                ASSERT_TRUE(velmora::platform::WriteFileAtomically(path, "previous"));
            }

            ExportProblem failure;
            EXPECT_FALSE(form.run(broken, &kTotals, path, failure));
            EXPECT_EQ(failure.path, path);
            EXPECT_EQ(failure.reason, "session 2 of the list is missing");
            EXPECT_EQ(FolderEntries(folder), previous ? std::vector<std::string>{"export." + std::string(form.name)}
                                                      : std::vector<std::string>{});
            if (previous) {
                EXPECT_EQ(testsupport::ReadFileText(path), "previous");
            }
            // Cleans up so the next round starts from an empty folder.
            fs::remove(path);
        }
    }
}

TEST_F(SessionExportsTest, FolderWithoutWritePermissionFails) {
    const auto owned = MakeSessions();
    const std::string folder = Folder() + "/locked";
    ASSERT_TRUE(fs::create_directory(folder));
    // Without write permission on the folder, neither a temporary file nor the target can be
    // created.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    testsupport::ScopedPermissionChecks checks;
    ASSERT_TRUE(checks.Active());
    for (const ExportForm& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::string path = folder + "/export." + form.name;
        ExportProblem failure;
        EXPECT_FALSE(form.run(Pointers(owned), &kTotals, path, failure));
        EXPECT_EQ(failure.path, path);
        EXPECT_EQ(failure.reason, std::strerror(EACCES));
        // After each form, the folder is still empty.
        EXPECT_TRUE(FolderEntries(folder).empty());
    }
}

// A named pipe, a socket or a device as the target is refused at once and
// stays in its place; nothing else is left in the folder.
TEST_F(SessionExportsTest, ANamedPipeOrADeviceAsTheTargetIsRefusedAtOnce) {
    const auto owned = MakeSessions();
    const std::string folder = Folder();
    // Four non-regular targets are expected.
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(folder);
    ASSERT_EQ(paths.size(), 4u);
    const std::vector<std::string> before = FolderEntries(folder);
    // The watchdog is given the first path, and it must report nothing caught once both forms have
    // run.
    testsupport::PipeWatchdog watchdog({paths[0].path});
    for (const ExportForm& form : kForms) {
        for (const testsupport::NonRegularPath& p : paths) {
            SCOPED_TRACE(std::string(form.name) + " to " + p.what);
            ExportProblem failure;
            EXPECT_FALSE(form.run(Pointers(owned), &kTotals, p.path, failure));
            EXPECT_EQ(failure.path, p.path);
            EXPECT_EQ(failure.reason, velmora::platform::kNotRegularFileText);
        }
    }
    // The non-regular entries are still in place, and nothing new was added.
    EXPECT_EQ(FolderEntries(folder), before);
    EXPECT_FALSE(watchdog.Caught());
}

// The writes fail part way (the file-size limit of a child process): the
// previous file stays and no temporary file is left.
TEST_F(SessionExportsTest, WritesFailingPartWayKeepThePreviousFile) {
    // Eight 200 KiB bodies come to 1638400 bytes, beyond the 1 MiB limit (1048576 bytes) set
    // below.
    const auto owned = MakeSessions(/*bulk=*/8);
    const std::vector<HttpTransaction*> sessions = Pointers(owned);
    for (const ExportForm& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::string folder = Folder();
        const std::string path = folder + "/limited." + form.name;
        ASSERT_TRUE(velmora::platform::WriteFileAtomically(path, "previous"));

        const std::optional<std::string> report = testsupport::RunWithFileSizeLimit(1 << 20, [&] {
            ExportProblem failure;
            const bool exported = form.run(sessions, &kTotals, path, failure);
            return (exported ? "exported|" : "failed|") + failure.path + "|" + failure.reason;
        });
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(*report, "failed|" + path + "|" + std::strerror(EFBIG));
        EXPECT_EQ(testsupport::ReadFileText(path), "previous");
        // Only the previous file remains, and no temporary file is left beside it.
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"limited." + std::string(form.name)});
        fs::remove(path);
    }
}

}  // namespace
