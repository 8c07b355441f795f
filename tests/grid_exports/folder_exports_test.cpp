// The body-files and folder-tree exports: the names they give, the bytes they
// write, their confinement to the chosen folder and the problems they list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "exports_fixture.h"
#include "grid/core/export_file_names.h"
#include "grid/core/folder_exports.h"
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
using Tree = std::map<std::string, std::string>;

// Shared response head for most cases. It is what makes a body file end in ".json" when the path's
// last segment has no extension of its own.
const std::string kJsonHead = ResponseHead("application/json");
// With this head a request body gets a ".txt" file, as the expected names below show.
const std::string kTextRequestHead = "POST /x HTTP/1.1\r\nContent-Type: text/plain\r\n\r\n";

// A session of example.com with `path` as its URL path.
std::unique_ptr<HttpTransaction> Session(uint32_t id, const std::string& path, const std::string& requestHead,
                                         const std::string& requestBody, const std::string& responseHead,
                                         const std::string& responseBody) {
    // The URL fixes the host at example.com. The path is then set directly, so paths with empty or
    // odd segments reach the export unchanged.
    auto t = MakeBodySession(id, "http://example.com/", requestHead, requestBody, responseHead, responseBody);
    t->UrlPath = path;
    return t;
}

// The entries `after` has and `before` had not, or has changed.
Tree Changes(const Tree& before, const Tree& after) {
    Tree changes;
    for (const auto& [path, what] : after) {
        const auto it = before.find(path);
        // An entry counts as changed when it is new or its kind or bytes differ. This lets a test
        // ignore whatever earlier cases left in a shared folder.
        if (it == before.end() || it->second != what) changes[path] = what;
    }
    // Entries that disappeared are reported as "removed", so an export that deletes something
    // fails the comparison too.
    for (const auto& [path, what] : before) {
        if (!after.count(path)) changes[path] = "removed";
    }
    return changes;
}

std::vector<std::string> ProblemPaths(const ExportProblems& problems, const std::string& folder) {
    std::vector<std::string> paths;
    // Drops the folder and the slash after it. Every problem path must be longer than the folder,
    // or substr throws std::out_of_range.
    for (const ExportProblem& problem : problems) paths.push_back(problem.path.substr(folder.size() + 1));
    return paths;
}

// The path splits into directories up to the first segment that is empty or only whitespace; that
// segment ends the walk and leaves the name empty. A trailing slash instead makes the last real
// segment the name, so "/api/items/" gives {"api"} and "items". Surrounding spaces and tabs are
// trimmed, so "/ \ta/  b" yields "a" and "b".
TEST(ExportFileNamesTest, UrlPathSegments) {
    const struct {
        const char* path;
        std::vector<std::string> directories;
        const char* name;
    } cases[] = {
        {"", {}, ""},
        {"/", {}, ""},
        {"/a", {}, "a"},
        {"a/b", {"a"}, "b"},
        {"/a/b/c.txt", {"a", "b"}, "c.txt"},
        {"/api/items/", {"api"}, "items"},
        {"/a//b/c", {"a"}, ""},
        {"//x", {}, ""},
        {"/ \ta/  b", {"a"}, "b"},
        {"/a/ /b", {"a"}, ""},
    };
    for (const auto& c : cases) {
        const UrlPathSegments segments = SplitUrlPathSegments(c.path);
        EXPECT_EQ(segments.directories, c.directories) << '"' << c.path << '"';
        EXPECT_EQ(segments.name, c.name) << '"' << c.path << '"';
    }
}

TEST(ExportFileNamesTest, DirectoryNamesAreCleaned) {
    // "é" is two bytes, so a run of 150 is 300 bytes and any cut must land on an even length to
    // keep whole characters.
    const std::string e = "\xC3\xA9";  // two bytes
    std::string eRun;
    for (int i = 0; i < 150; ++i) eRun += e;
    const struct {
        std::string name;
        std::string clean;
    } cases[] = {
        {"example.com:8443", "example.com:8443"},
        {"", "_"},
        {".", "_"},
        {"..", "_"},
        {"...", "..."},
        {"a/../b", "a_.._b"},
        {"..\\..", ".._.."},
        {"/", "_"},
        {std::string("t\x01\x1f\x7f\tx", 6), "t____x"},
        {std::string(300, 'h'), std::string(255, 'h')},
        {eRun, eRun.substr(0, 254)},  // 255 would split a character
        {std::string(254, 'a') + e, std::string(254, 'a')},
        {std::string(253, 'a') + e, std::string(253, 'a') + e},
    };
    // Names are capped at 255 bytes and never split a character. 254 'a' plus "é" is 256 bytes,
    // and 255 would cut "é", so 254 remain. 253 'a' plus "é" is exactly 255 and is kept whole.
    // ".", ".." and "" become "_", while "..." stays.
    for (const auto& c : cases) EXPECT_EQ(CleanDirectoryName(c.name), c.clean) << c.name;
}

TEST(ExportFileNamesTest, LongFileNamesKeepPrefixAndExtension) {
    const std::string e = "\xC3\xA9";
    std::string eRun;
    for (int i = 0; i < 150; ++i) eRun += e;
    const std::string bodyFile = BuildBodyFilePath("/out", kJsonHead, std::string(300, 'n'), "response", 12);
    // 255 bytes minus the 13 of "[12_response]" and the 5 of ".json" leaves 237 bytes of the name.
    // The prefix and extension survive the cut.
    EXPECT_EQ(bodyFile, "/out/[12_response]" + std::string(237, 'n') + ".json");
    const std::string treeFile = BuildTreeFilePath("/out/host", kJsonHead, eRun + ".json", "response");
    // "[response]" takes 10 bytes and ".json" 5, leaving 240. That is even, so it ends on a whole
    // "é". The name's own ".json" is cut away and the extension from the head is added back.
    EXPECT_EQ(FileNameOfPath(treeFile), "[response]" + eRun.substr(0, 240) + ".json");
    const std::string fits = BuildTreeFilePath("/out", kJsonHead, std::string(240, 'n') + ".json", "response");
    // "[response]" plus 240 bytes plus ".json" is exactly 255, so nothing is trimmed.
    EXPECT_EQ(FileNameOfPath(fits).size(), 255u) << "not cut when it fits";
    const std::string cleaned = BuildTreeFilePath("/out", kJsonHead, std::string("a/..\\b\x01", 7), "response");
    // Slash, backslash and the control byte each become "_". ".json" comes from the head because
    // the cleaned name has no extension.
    EXPECT_EQ(cleaned, "/out/[response]a_.._b_.json");
}

TEST(FolderExportsTest, SortedBySendStart) {
    std::vector<std::unique_ptr<HttpTransaction>> owned;
    // Ascending order gives -20, 0, 5000 and 2^40, so ids 1, 3, 0, 2. 2^40 only sorts last if the
    // 64-bit start is compared whole.
    const int64_t starts[] = {5000, -20, 1LL << 40, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        owned.push_back(Session(i, "/", "", "", kJsonHead, "{}"));
        owned.back()->Timings.sendStart = starts[i];
    }
    std::vector<HttpTransaction*> sessions = Pointers(owned);
    std::sort(sessions.begin(), sessions.end(), IsSentEarlier);
    std::vector<uint32_t> ids;
    for (const HttpTransaction* t : sessions) ids.push_back(t->Id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3, 0, 2}));
}

// Each case exports one session with id 12 into a new folder and expects exactly these files and
// no problems. A side with an empty body, such as the 204 response, gets no file.
TEST(FolderExportsTest, BodyFilesAreNamedByIdSideAndPath) {
    const struct {
        const char* name;
        const char* path;
        std::string requestHead;
        std::string requestBody;
        std::string responseHead;
        std::string responseBody;
        const char* folder;
        Tree files;
    } cases[] = {
        {"path /", "/", "", "", kJsonHead, "{\"a\":1}", "out", {{"[12_response].json", "file:{\"a\":1}"}}},
        {"empty path", "", "", "", kJsonHead, "{}", "out", {{"[12_response].json", "file:{}"}}},
        {"own extension", "/img/logo.png", "", "", ResponseHead("image/png"), "\x89PNG", "out",
         {{"[12_response]logo.png", "file:\x89PNG"}}},
        {"trailing slash", "/api/items/", "", "", kJsonHead, "[]", "out", {{"[12_response]items.json", "file:[]"}}},
        {"empty segment", "/a//b", "", "", kJsonHead, "[1]", "out", {{"[12_response].json", "file:[1]"}}},
        {"no known type", "/x", "", "", "HTTP/1.1 200 OK\r\n\r\n", "raw", "out",
         {{"[12_response]x.log", "file:raw"}}},
        {"folder holds the extension", "/data", "", "", kJsonHead, "{}", "out.json",
         {{"[12_response]data", "file:{}"}}},
        {"request only", "/upload", kTextRequestHead, "hello world", "HTTP/1.1 204 No Content\r\n\r\n", "", "out",
         {{"[12_request]upload.txt", "file:hello world"}}},
        {"both sides", "/form", kTextRequestHead, "q=1", ResponseHead("text/html; charset=utf-8"), "<p>ok</p>",
         "out", {{"[12_request]form.txt", "file:q=1"}, {"[12_response]form.html", "file:<p>ok</p>"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh environment per case keeps files from one case out of the next snapshot.
        testsupport::TestEnvironment env;
        const std::string folder = env.Path(c.folder);
        ASSERT_TRUE(fs::create_directory(folder));
        const auto session = Session(12, c.path, c.requestHead, c.requestBody, c.responseHead, c.responseBody);
        ExportProblems problems;
        ExportBodiesToFolder(*session, folder, problems);
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(SnapshotTree(folder), c.files);
        // Each expected name is rebuilt with BuildBodyFilePath, so the path builder and the export
        // are held to the same names. The side is chosen by the "_request]" marker.
        for (const auto& [name, bytes] : c.files) {
            const bool request = name.find("_request]") != std::string::npos;
            EXPECT_EQ(BuildBodyFilePath(folder, request ? c.requestHead : c.responseHead,
                                        SplitUrlPathSegments(c.path).name, request ? "request" : "response", 12),
                      folder + "/" + name);
        }
    }
}

// A tree export makes one directory for the host and one per path directory, then writes
// "[side]name" files in the last one. The request body is empty in most cases, so only the
// response file appears there.
TEST(FolderExportsTest, FolderTreeFollowsHostAndPath) {
    const struct {
        const char* name;
        const char* host;
        const char* path;
        std::string requestBody;
        Tree entries;
    } cases[] = {
        {"directory per segment", "example.com", "/api/v1/items.json", "",
         {{"example.com", "dir"},
          {"example.com/api", "dir"},
          {"example.com/api/v1", "dir"},
          {"example.com/api/v1/[response]items.json", "file:body"}}},
        {"stop at an empty segment", "example.com", "/a//b/c", "",
         {{"example.com", "dir"}, {"example.com/a", "dir"}, {"example.com/a/[response].json", "file:body"}}},
        {"trailing slash", "example.com", "/api/items/", "q",
         {{"example.com", "dir"},
          {"example.com/api", "dir"},
          {"example.com/api/[request]items.txt", "file:q"},
          {"example.com/api/[response]items.json", "file:body"}}},
        {"host with a port", "example.com:8443", "/x",
         "", {{"example.com:8443", "dir"}, {"example.com:8443/[response]x.json", "file:body"}}},
        {"path /", "example.com", "/", "", {{"example.com", "dir"}, {"example.com/[response].json", "file:body"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestEnvironment env;
        const std::string folder = env.Path("tree");
        ASSERT_TRUE(fs::create_directory(folder));
        // Every case uses id 3, yet the expected tree names carry no id, unlike body files.
        auto session = Session(3, c.path, kTextRequestHead, c.requestBody, kJsonHead, "body");
        session->ServerName = c.host;
        ExportProblems problems;
        ExportSessionsToFolders(*session, folder, problems);
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(SnapshotTree(folder), c.entries);
    }
}

// Both sessions map to the same tree file. The second export must replace it completely: "later"
// is shorter than the first body, and the file must hold exactly "later" with no leftover bytes.
TEST(FolderExportsTest, LaterSessionOverwritesTheEarlierInTheTree) {
    testsupport::TestEnvironment env;
    const std::string folder = env.Path("tree");
    ASSERT_TRUE(fs::create_directory(folder));
    const auto earlier = Session(1, "/same/path", "", "", kJsonHead, "the earlier, longer body");
    const auto later = Session(2, "/same/path", "", "", kJsonHead, "later");
    ExportProblems problems;
    ExportSessionsToFolders(*earlier, folder, problems);
    ExportSessionsToFolders(*later, folder, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(SnapshotTree(folder), (Tree{{"example.com", "dir"},
                                          {"example.com/same", "dir"},
                                          {"example.com/same/[response]path.json", "file:later"}}));
}

// The chosen folder lies inside a sentinel folder that also holds a folder
// "outside" with a file. Names from traffic try to climb out; links planted
// in the chosen folder point outside. After each export nothing outside the
// chosen folder has changed, each link is as it was, and what was refused is
// in the problems list.
TEST(FolderExportsTest, NothingIsWrittenOutsideTheChosenFolder) {
    // Sentinel layout: chosen/ is the export target; outside/keep.txt and top.json sit beside it
    // and must never change.
    testsupport::TestEnvironment env;
    const std::string sentinel = env.Path("sentinel");
    const std::string chosen = sentinel + "/chosen";
    ASSERT_TRUE(fs::create_directories(chosen));
    ASSERT_TRUE(fs::create_directories(sentinel + "/outside"));
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(sentinel + "/outside/keep.txt", "keep"));
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(sentinel + "/top.json", "top"));
    // A directory link named like a host. A tree export for evil.example would land in outside/ if
    // it followed this link.
    fs::create_directory_symlink("../outside", chosen + "/evil.example");
    // A file link under the exact name the body export gives session 12 with path "/".
    fs::create_symlink("../outside/keep.txt", chosen + "/[12_response].json");
    ASSERT_TRUE(fs::create_directory(chosen + "/linked.example"));
    // The link is relative to linked.example, so two levels up reach outside/keep.txt.
    fs::create_symlink("../../outside/keep.txt", chosen + "/linked.example/[response]x.json");
    // Snapshot of everything under sentinel except chosen, compared after every case.
    const Tree outsideBefore = SnapshotTree(sentinel, "chosen");

    const std::string e = "\xC3\xA9";
    std::string eRun;
    for (int i = 0; i < 150; ++i) eRun += e;
    // A content type carrying path parts. The cases expect ".log", so none of it reaches a file
    // name.
    const std::string forged = ResponseHead("text/../../../outside/evil");

    enum Kind { Bodies, Tree_ };
    const struct {
        const char* name;
        Kind kind;
        uint32_t id;
        std::string host;
        std::string path;
        std::string head;
        Tree created;
        std::vector<std::string> refused;
    } cases[] = {
        {"host and segments ..", Tree_, 13, "..", "/../../x", kJsonHead,
         {{"_", "dir"}, {"_/_", "dir"}, {"_/_/_", "dir"}, {"_/_/_/[response]x.json", "file:b"}}, {}},
        {"host and segment .", Tree_, 13, ".", "/./x", kJsonHead, {{"_/_/[response]x.json", "file:b"}}, {}},
        {"empty host", Tree_, 13, "", "/y", kJsonHead, {{"_/[response]y.json", "file:b"}}, {}},
        {"host with slashes", Tree_, 13, "a/../../b", "/x", kJsonHead,
         {{"a_.._.._b", "dir"}, {"a_.._.._b/[response]x.json", "file:b"}}, {}},
        {"backslashes", Tree_, 13, "a\\..\\b", "/..\\..\\x", kJsonHead,
         {{"a_.._b", "dir"}, {"a_.._b/[response].._.._x.json", "file:b"}}, {}},
        {"control bytes", Tree_, 13, std::string("h\x01\x1f\x7f", 4), "/d\tx/f\ny", kJsonHead,
         {{"h___", "dir"}, {"h___/d_x", "dir"}, {"h___/d_x/[response]f_y.json", "file:b"}}, {}},
        {"300-byte host and segment", Tree_, 13, std::string(300, 'h'), "/" + eRun + "/" + eRun, kJsonHead,
         {{std::string(255, 'h'), "dir"},
          {std::string(255, 'h') + "/" + eRun.substr(0, 254), "dir"},
          {std::string(255, 'h') + "/" + eRun.substr(0, 254) + "/[response]" + eRun.substr(0, 240) + ".json",
           "file:b"}},
         {}},
        {"300-byte name", Bodies, 13, "", "/" + std::string(300, 'n'), kJsonHead,
         {{"[13_response]" + std::string(237, 'n') + ".json", "file:b"}}, {}},
        {"forged extension", Tree_, 13, "forged.example", "/x", forged,
         {{"forged.example", "dir"}, {"forged.example/[response]x.log", "file:b"}}, {}},
        {"forged extension, body files", Bodies, 13, "", "/x", forged, {{"[13_response]x.log", "file:b"}}, {}},
        {"link in a host's place", Tree_, 13, "evil.example", "/x", kJsonHead, {}, {"evil.example/[response]x.json"}},
        {"link in a file's place", Bodies, 12, "", "/", kJsonHead, {}, {"[12_response].json"}},
        {"link in a file's place in the tree", Tree_, 13, "linked.example", "/x", kJsonHead, {},
         {"linked.example/[response]x.json"}},
    };
    // Cases share chosen, so later cases find directories made by earlier ones. "host and segment
    // ." therefore adds only its file, because "_" and "_/_" were created by the first case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken per case so Changes reports only what this export added or altered.
        const Tree before = SnapshotTree(chosen);
        auto session = MakeRawSession(c.id, c.host, c.path, c.head, "b");
        ExportProblems problems;
        if (c.kind == Bodies) {
            ExportBodiesToFolder(*session, chosen, problems);
        } else {
            ExportSessionsToFolders(*session, chosen, problems);
        }
        EXPECT_EQ(SnapshotTree(sentinel, "chosen"), outsideBefore);
        // A refused case expects no change at all: the links and their targets stay as they were.
        EXPECT_EQ(Changes(before, SnapshotTree(chosen)), c.created);
        EXPECT_EQ(ProblemPaths(problems, chosen), c.refused);
        // A link in a directory's place is named as such; one in a file's
        // place gets the refusal every opener of the program gives.
        for (const ExportProblem& problem : problems) {
            // A link in a directory's place gets its own text. Every other refusal in this test
            // uses the shared opener's text.
            EXPECT_EQ(problem.reason, c.name == std::string("link in a host's place")
                                          ? "a symbolic link is in its place and is not followed"
                                          : velmora::platform::kNotRegularFileText);
        }
    }
}

// A named pipe (no reader, and with a reader waiting), a socket or a file with
// another hard link in a body file's place is refused at once with the shared
// opener's text; the pipe is not waited on and the other link's file keeps
// its bytes.
TEST(FolderExportsTest, AnythingButARegularFileOfItsOwnInAFilesPlaceIsRefused) {
    testsupport::TestEnvironment env;
    const std::string chosen = env.Path("chosen");
    ASSERT_TRUE(fs::create_directory(chosen));
    const std::string kept = env.Path("kept.json");
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(kept, "keep"));
    // Only the pipe and the socket are looked up by what; other entries the helper made are
    // ignored.
    const std::vector<testsupport::NonRegularPath> made = testsupport::MakeNonRegularPaths(chosen);
    std::map<std::string, std::string> places;  // what -> its path
    for (const testsupport::NonRegularPath& p : made) places[p.what] = p.path;
    ASSERT_TRUE(places.count("pipe") && places.count("socket"));
    const std::string hardLink = chosen + "/hard-link";
    // After this, kept.json has two links, which is the case the hard-link refusal covers.
    ASSERT_EQ(link(kept.c_str(), hardLink.c_str()), 0);
    testsupport::PipeWatchdog watchdog({places["pipe"]});

    const struct {
        const char* what;
        std::string place;
        bool readerWaiting;
        std::string reason;
    } cases[] = {
        {"pipe without a reader", places["pipe"], false, velmora::platform::kNotRegularFileText},
        {"pipe with a reader", places["pipe"], true, velmora::platform::kNotRegularFileText},
        {"socket", places["socket"], false, velmora::platform::kNotRegularFileText},
        {"hard link", hardLink, false, velmora::platform::kOtherHardLinksText},
    };
    uint32_t id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Non-blocking open of a FIFO for reading returns at once, so setting up the waiting
        // reader cannot hang the test. -1 means no reader.
        const int reader = c.readerWaiting ? open(c.place.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        // Pre-increment gives the cases ids 21 to 24, so each expects a different body file name.
        auto session = Session(++id, "/x", "", "", kJsonHead, "body");
        const std::string name = "[" + std::to_string(id) + "_response]x.json";
        // The odd entry is moved into the exact place the export will write, then moved back
        // before any assertion. That way a failed check still leaves its path for later cases and
        // the final checks.
        ASSERT_EQ(rename(c.place.c_str(), (chosen + "/" + name).c_str()), 0);
        ExportProblems problems;
        ExportBodiesToFolder(*session, chosen, problems);
        ASSERT_EQ(rename((chosen + "/" + name).c_str(), c.place.c_str()), 0);
        if (reader >= 0) close(reader);
        // Exactly one problem, for the response file; the session has no request body.
        ASSERT_EQ(ProblemPaths(problems, chosen), std::vector<std::string>{name});
        EXPECT_EQ(problems[0].reason, c.reason);
    }
    // The watchdog was given the pipe's path; the test expects Caught() to stay false once all
    // cases have run.
    EXPECT_FALSE(watchdog.Caught());
    // The hard link's other name still reads "keep", so nothing was written through the link.
    EXPECT_EQ(testsupport::ReadFileText(kept), "keep");
}

// A file in a directory's place and a read-only directory refuse their files;
// every other file is written.
TEST(FolderExportsTest, FilesThatCannotBeWrittenAreListed) {
    testsupport::TestEnvironment env;
    const std::string folder = env.Path("tree");
    ASSERT_TRUE(fs::create_directories(folder + "/ro.example"));
    ASSERT_TRUE(fs::create_directories(folder + "/bodies-ro"));
    ASSERT_TRUE(velmora::platform::WriteFileAtomically(folder + "/taken.example", "a file"));
    // 0555 removes write permission, so creating files inside these directories should fail with
    // EACCES.
    ASSERT_EQ(chmod((folder + "/ro.example").c_str(), 0555), 0);
    ASSERT_EQ(chmod((folder + "/bodies-ro").c_str(), 0555), 0);

    std::vector<std::unique_ptr<HttpTransaction>> owned;
    for (const char* host : {"taken.example", "ok.example", "ro.example", "fine.example"}) {
        // Ids follow the host order, so owned[1] is ok.example with id 1. Each session has a
        // request and a response body, which means two files per host.
        owned.push_back(Session(static_cast<uint32_t>(owned.size()), "/x", kTextRequestHead, "q", kJsonHead, "b"));
        owned.back()->ServerName = host;
    }
    ExportProblems problems;
    {
        testsupport::ScopedPermissionChecks checks;
        // The exports below run only while the checks report themselves active; otherwise the test
        // stops.
        ASSERT_TRUE(checks.Active());
        for (const auto& session : owned) ExportSessionsToFolders(*session, folder, problems);
        // Into the read-only folder, so both body files are refused.
        ExportBodiesToFolder(*owned[1], folder + "/bodies-ro", problems);
        // The same session into the writable folder, so both its body files are written.
        ExportBodiesToFolder(*owned[1], folder, problems);
    }
    // Problems are expected in call order: sessions in turn, request before response within each.
    // taken.example is a regular file, so paths under it fail with ENOTDIR.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"taken.example/[request]x.txt", std::strerror(ENOTDIR)},
        {"taken.example/[response]x.json", std::strerror(ENOTDIR)},
        {"ro.example/[request]x.txt", std::strerror(EACCES)},
        {"ro.example/[response]x.json", std::strerror(EACCES)},
        {"bodies-ro/[1_request]x.txt", std::strerror(EACCES)},
        {"bodies-ro/[1_response]x.json", std::strerror(EACCES)},
    };
    // The count is asserted first so the indexed loop below cannot read past the list.
    ASSERT_EQ(problems.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(problems[i].path, folder + "/" + expected[i].first);
        EXPECT_EQ(problems[i].reason, expected[i].second);
    }
    const Tree tree = SnapshotTree(folder);
    for (const char* written : {"ok.example/[request]x.txt", "fine.example/[response]x.json",
                                "[1_request]x.txt", "[1_response]x.json"}) {
        EXPECT_EQ(tree.count(written), 1u) << written;
    }
    // The file in the host's place keeps its bytes; it is neither replaced nor turned into a
    // directory.
    EXPECT_EQ(tree.at("taken.example"), "file:a file");
    EXPECT_EQ(tree.count("ro.example/[response]x.json"), 0u);
}

// A write that fails part way (the file-size limit of a child process)
// removes its file and lists it; the next file is still written.
TEST(FolderExportsTest, FileWhoseWriteFailedIsRemoved) {
    testsupport::TestEnvironment env;
    const std::string folder = env.Path("bodies");
    ASSERT_TRUE(fs::create_directory(folder));
    // 300 KiB is well over the 64 KiB limit below, so this write fails part way through.
    const auto big = Session(1, "/big", "", "", kJsonHead, std::string(300 * 1024, 'x'));
    const auto small = Session(2, "/small", "", "", kJsonHead, "small");

    // The lambda returns the problems as "path|reason" lines. The test requires a report to come
    // back.
    const std::optional<std::string> report = testsupport::RunWithFileSizeLimit(64 * 1024, [&] {
        ExportProblems problems;
        ExportBodiesToFolder(*big, folder, problems);
        ExportBodiesToFolder(*small, folder, problems);
        std::string text;
        for (const ExportProblem& problem : problems) text += problem.path + "|" + problem.reason + "\n";
        return text;
    });
    ASSERT_TRUE(report.has_value());
    // Only the big file is listed, with EFBIG. The small export after it reports nothing.
    EXPECT_EQ(*report, folder + "/[1_response]big.json|" + std::strerror(EFBIG) + "\n");
    // The partly written big file is gone and the small one holds its full body.
    EXPECT_EQ(SnapshotTree(folder), (Tree{{"[2_response]small.json", "file:small"}}));
}

}  // namespace
