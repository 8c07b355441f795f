// The log-folder import hands each transaction of a folder to the engine
// slots in folder order, as the stand-in's replay reads it, and says with
// one of three messages when the folder gave nothing or not everything.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "formats/log_folder.h"
#include "platform/diag_log.h"
#include "platform/profile.h"
#include "replay_sources.h"
#include "shell/core/log_folder_import.h"
#include "support/assembling_sink.h"
#include "support/engine_process.h"
#include "support/fresh_process.h"
#include "support/log_folder_fixture.h"
#include "support/recording_sink.h"
#include "support/test_env.h"

using namespace velmora::ui;
using namespace velmora::formats;
using namespace velmora::platform;
using readertest::ExpectedRecordCall;
using readertest::RecordingSink;
using readertest::SlotCall;

namespace {

// One transaction's files. Brace lists fill the members in this order, so {"Url...", "", "", head,
// body} sets the details, the response head and the response body.
struct LogFiles {
    std::string details{};
    std::string requestHead{};
    std::string requestBody{};
    std::string responseHead{};
    std::string responseBody{};
    std::string requestMetadata{};
    std::string responseMetadata{};
    std::string trailers{};
};

// The details file is always written, even when empty; every other file is written only when its
// text is non-empty, so an empty member means that file does not exist.
void WriteTransaction(const std::string& folder, uint32_t number, const LogFiles& files) {
    const std::string prefix = folder + "/";
    WriteFile(TransactionFilePath(prefix, number, kDetailsFileSuffix), files.details);
    const std::pair<std::string_view, const std::string*> others[] = {
        {kRequestHeaderFileSuffix, &files.requestHead},       {kRequestContentFileSuffix, &files.requestBody},
        {kResponseHeaderFileSuffix, &files.responseHead},     {kResponseContentFileSuffix, &files.responseBody},
        {kRequestMetadataFileSuffix, &files.requestMetadata}, {kResponseMetadataFileSuffix, &files.responseMetadata},
        {kResponseTrailersFileSuffix, &files.trailers},
    };
    for (const auto& [suffix, content] : others)
        if (!content->empty()) WriteFile(TransactionFilePath(prefix, number, suffix), *content);
}

// The other members stay empty, so only the details and request head files are written.
LogFiles RequestOnly(const std::string& url) {
    return {"Url: " + url + "\n", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"};
}

// The transaction id of a slot call (the first field of every record's head).
uint32_t IdOf(const SlotCall& call) {
    // Reads the first four bytes of the first argument as a uint32 in host byte order; at() throws
    // if the call has no argument.
    uint32_t id = 0;
    std::memcpy(&id, call.args.at(0).data(), sizeof id);
    return id;
}

// In call order, which the tests treat as the delivery order of transactions.
std::vector<uint32_t> RequestHeadIds(const RecordingSink& sink) {
    std::vector<uint32_t> ids;
    for (const SlotCall& call : sink.Calls())
        if (call.slot == "OnRequestHeaders") ids.push_back(IdOf(call));
    return ids;
}

// The slice record expected for one body slice. Only the id, length and data are set; every other
// field keeps its default.
BodyChunkRecord Slice(uint32_t id, const std::string& bytes) {
    BodyChunkRecord chunk;
    chunk.Head.TransactionId = id;
    chunk.Length = static_cast<uint32_t>(bytes.size());
    chunk.Data = readertest::MakeBytes(bytes);
    return chunk;
}

// Joins the payload blocks of a message part in order.
std::string Body(const MessagePart& part) {
    std::string bytes;
    for (const ContentBlock& block : part.Blocks)
        bytes.append(reinterpret_cast<const char*>(block.Payload.get()), block.Length);
    return bytes;
}

class LogImportTest : public ::testing::Test {
protected:
    bool Import(const std::string& folder) {
        LogFolderImporter importer(sink, presenter);
        return importer.ImportLogFolder(folder);
    }

    testsupport::TestEnvironment env;
    const std::string root = env.Path("logs");
    RecordingSink sink;
    // Declared before scripted, so boxes is built before the override takes it and destroyed after
    // it. While the fixture lives, every message box lands in boxes.Requests().
    ScriptedModalPresenter boxes;
    ScopedModalOverride scripted{boxes};
    UnattendedModalPresenter presenter;  // never reached: the script answers
};

// Expected {5, 40, 5, 7, 2, 3}. Inside 11 AM/1, 5 comes before 40 because numbers are compared as
// numbers, not as text. 11 AM/1 precedes 11 AM/2, 11 AM precedes 2 PM, and 5-3 precedes 6-3. The
// file lying directly in the root comes last, and the same number 5 in two folders is delivered
// twice.
TEST_F(LogImportTest, TransactionsArriveInDateHourFolderAndNumberOrder) {
    WriteTransaction(root + "/6-3-2024/9 AM/1", 2, RequestOnly("http://day-two/"));
    WriteTransaction(root + "/5-3-2024/2 PM/1", 7, RequestOnly("http://afternoon/"));
    WriteTransaction(root + "/5-3-2024/11 AM/2", 5, RequestOnly("http://second-folder/"));
    WriteTransaction(root + "/5-3-2024/11 AM/1", 40, RequestOnly("http://forty/"));
    WriteTransaction(root + "/5-3-2024/11 AM/1", 5, RequestOnly("http://five/"));
    WriteTransaction(root, 3, RequestOnly("http://outside-the-layout/"));

    EXPECT_TRUE(Import(root));
    EXPECT_EQ(RequestHeadIds(sink), (std::vector<uint32_t>{5, 40, 5, 7, 2, 3}));
    // A folder that imported fully shows no message.
    EXPECT_TRUE(boxes.Requests().empty());
}

// File names in upper case (12_DETAILS.TXT, 12_RESPONSE_CONTENT.DAT ...) are
// the same files: such a folder imports whole, as its lower-case copy does.
TEST_F(LogImportTest, AFolderWithUpperCaseFileNamesImportsWhole) {
    LogFiles files;
    files.details = "Url: https://up.example/a\nStatus: HTTP/1.1 200 OK\nApp: app.exe\nTimings: 1:2:3:4:5:6\n";
    files.requestHead = "POST /a HTTP/1.1\r\nHost: up.example\r\n\r\n";
    files.requestBody = std::string(30000, 'q');
    files.responseHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    files.responseBody = "answer";
    files.trailers = "x-end: 1\r\n";
    const std::string lower = env.Path("lower") + "/5-3-2024/11 AM/1";
    const std::string upper = env.Path("upper") + "/5-3-2024/11 AM/1";
    for (const std::string& folder : {lower, upper}) {
        WriteTransaction(folder, 12, files);
        WriteTransaction(folder, 13, RequestOnly("http://second/"));
    }
    size_t renamed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(upper)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::filesystem::rename(entry.path(), entry.path().parent_path() / name);
        ++renamed;
    }
    ASSERT_EQ(renamed, 8u);

    // The lower-case import is the reference; the upper-case one must match it call by call, slot
    // and arguments.
    ASSERT_TRUE(Import(env.Path("lower")));
    const std::vector<SlotCall> expected = sink.Calls();
    ASSERT_EQ(RequestHeadIds(sink), (std::vector<uint32_t>{12, 13}));
    RecordingSink upperSink;
    LogFolderImporter importer(upperSink, presenter);
    EXPECT_TRUE(importer.ImportLogFolder(env.Path("upper")));
    EXPECT_EQ(RequestHeadIds(upperSink), (std::vector<uint32_t>{12, 13}));
    ASSERT_EQ(upperSink.Calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(upperSink.Calls()[i].slot, expected[i].slot) << i;
        EXPECT_EQ(upperSink.Calls()[i].args, expected[i].args) << i << " " << expected[i].slot;
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

// A listing says which files each transaction has: a listed file that is
// gone when its turn comes is missing (not a loss), and a file made after the
// listing is not read; the rest of the folder imports as listed.
TEST_F(LogImportTest, FilesThatChangeAfterTheListingReadAsMissing) {
    const std::string folder = root + "/5-3-2024/11 AM/1";
    LogFiles files = RequestOnly("http://one/");
    files.responseHead = "HTTP/1.1 200 OK\r\n\r\n";
    files.responseBody = "gone";
    WriteTransaction(folder, 1, files);
    WriteTransaction(folder, 2, RequestOnly("http://two/"));
    // The listing is taken before the changes: transaction 1 then loses its body, 2 gains a
    // request body and 3 appears.
    const LogFolderListing listing = ListLogFolder(root, 0);
    ASSERT_EQ(listing.Paths.size(), 2u);

    std::filesystem::remove(TransactionFilePath(folder + "/", 1, kResponseContentFileSuffix));
    WriteFile(TransactionFilePath(folder + "/", 2, kRequestContentFileSuffix), "made later");
    WriteTransaction(folder, 3, RequestOnly("http://three/"));
    const auto bodySlices = [&] {
        size_t count = 0;
        for (const SlotCall& call : sink.Calls()) count += call.slot.find("Content") != std::string::npos;
        return count;
    };

    LogFolderImporter importer(sink, presenter);
    importer.SetReadingThreads(0);
    EXPECT_TRUE(importer.ImportLogFolder(listing));
    EXPECT_EQ(RequestHeadIds(sink), (std::vector<uint32_t>{1, 2}));
    // With the old listing, no Content slot is called at all: 1's body is gone and 2's new body
    // was never listed. Failures stays 0, so a vanished file is not counted as a loss.
    EXPECT_EQ(bodySlices(), 0u);
    EXPECT_EQ(importer.Failures(), 0);
    EXPECT_TRUE(boxes.Requests().empty());

    // Listed afresh, the later body and the third transaction are found.
    sink.Clear();
    // The fresh listing finds 3 and 2's body, giving one Content call; 1's body is still gone.
    EXPECT_TRUE(importer.ImportLogFolder(ListLogFolder(root, 0)));
    EXPECT_EQ(RequestHeadIds(sink), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(bodySlices(), 1u);
}

// The listing reads each details file whole once; the import takes that text
// instead of reading the file again, on the calling thread and ahead of it.
TEST_F(LogImportTest, TheImportTakesTheDetailsAsTheListingReadThem) {
    const std::string folder = root + "/5-3-2024/11 AM/1";
    const auto requestUrls = [&] {
        std::vector<std::string> urls;
        for (const SlotCall& call : sink.Calls()) {
            if (call.slot != "OnRequestHeaders") continue;
            for (const std::string& arg : call.args)  // the URL's wire: its length, then its text
                if (const size_t at = arg.find("http://"); at != std::string::npos) urls.push_back(arg.substr(at));
        }
        return urls;
    };
    for (unsigned threads : {0u, 4u}) {
        SCOPED_TRACE(threads);
        // The writes repeat in each round, restoring the files the previous round changed or
        // removed.
        sink.Clear();
        WriteTransaction(folder, 1, RequestOnly("http://one/"));
        WriteTransaction(folder, 2, RequestOnly("http://two/"));
        const LogFolderListing listing = ListLogFolder(root, threads);
        ASSERT_EQ(listing.Paths.size(), 2u);
        WriteFile(TransactionFilePath(folder + "/", 1, kDetailsFileSuffix), "Url: http://changed/\n");
        std::filesystem::remove(TransactionFilePath(folder + "/", 2, kDetailsFileSuffix));

        LogFolderImporter importer(sink, presenter);
        importer.SetReadingThreads(threads);
        EXPECT_TRUE(importer.ImportLogFolder(listing));
        // The import takes the details text from the listing: "one" and "two", although 1 now says
        // "changed" and 2's file is gone.
        EXPECT_EQ(requestUrls(), (std::vector<std::string>{"http://one/", "http://two/"}));

        // Listed afresh, the file as it is now.
        sink.Clear();
        EXPECT_TRUE(importer.ImportLogFolder(ListLogFolder(root, threads)));
        // Listed afresh, transaction 2 has no details file and is not listed, so only the changed
        // URL arrives.
        EXPECT_EQ(requestUrls(), (std::vector<std::string>{"http://changed/"}));
        EXPECT_EQ(importer.Failures(), 0);
    }
}

TEST_F(LogImportTest, SlotsCarryTheDetailsTheHeadsAndTheBodiesInSlices) {
    LogFiles full;
    full.details =
        "Url: https://g.example/s/M\nStatus: HTTP/2 200\nUser: ann\nApp: svc.exe x64\nIpAddr: 10.1.2.3\n"
        "Is64Bit: 1\nIsClient: 1\nConnectionId: 9\nStreamId: 3\nNegotiatedAlpn: h2\nIsGrpc: 1\n"
        "GrpcService: s\nGrpcMethod: M\nGrpcStatus: 5\nGrpcMessage: gone\nGrpcEncoding: gzip\n"
        "GrpcAcceptEncoding: identity\nRequestRawSize: 24576\nRequestUnzipSize: 30000\n"
        "ResponseRawSize: 60000\nResponseUnzipSize: 61000\nRequestMessageCount: 2\nResponseMessageCount: 4\n"
        "ProtocolVersion: 20\nTimings: 10:11:12:13:14:15\n";
    full.requestHead = "POST /s/M HTTP/2\r\nhost: g.example\r\n\r\n";
    full.requestBody = testsupport::RandomBytes(24576, 1);
    full.responseHead = "HTTP/2 200\r\ncontent-type: application/grpc\r\n\r\n";
    full.responseBody = testsupport::RandomBytes(60000, 2);
    full.requestMetadata = "k: v\r\n";
    full.responseMetadata = "m: n\r\n";
    full.trailers = "grpc-status: 5\r\n";
    WriteTransaction(root + "/5-3-2024/11 AM/1", 12, full);
    WriteTransaction(root + "/5-3-2024/11 AM/1", 13, RequestOnly("http://request-only/"));
    // Transaction 14 has neither head, so it gets no slot call at all.
    WriteTransaction(root + "/5-3-2024/11 AM/1", 14, {"Url: http://no-heads/\n"});

    ASSERT_TRUE(Import(root));

    // The six Timings numbers map in order to conStart, conEnd, sendStart, sendEnd, recvStart and
    // recvEnd.
    TimingBlock timings;
    timings.conStart = 10, timings.conEnd = 11, timings.sendStart = 12;
    timings.sendEnd = 13, timings.recvStart = 14, timings.recvEnd = 15;
    RequestHeadersRecord request;
    request.Head.TransactionId = 12;
    request.Head.Timing = timings;
    request.User = "ann";
    request.ProcessName = "svc.exe x64";
    request.Is64bit = 1;
    request.IsClient = 1;
    request.IpAddr = "10.1.2.3";
    request.Url = "https://g.example/s/M";
    request.RequestHead = full.requestHead;
    request.ContentSizeRaw = 24576;
    request.ContentSizeUnzip = 30000;
    request.ConnectionId = 9;
    request.ProtocolVersion = 20;
    request.StreamId = 3;
    request.NegotiatedAlpn = "h2";
    request.IsGrpc = 1;
    request.GrpcService = "s";
    request.GrpcMethod = "M";
    request.GrpcEncoding = "gzip";
    request.GrpcAcceptEncoding = "identity";
    request.MetadataRaw = "k: v\r\n";
    request.GrpcMessageCount = 2;
    ResponseHeadersRecord response;
    response.Head.TransactionId = 12;
    response.Head.Timing = timings;
    response.StatusCode = "HTTP/2 200";
    response.ResponseHead = full.responseHead;
    response.ContentSizeRaw = 60000;
    response.ContentSizeUnzip = 61000;
    response.StreamId = 3;
    response.GrpcStatus = "5";
    response.GrpcMessage = "gone";
    response.MetadataRaw = "m: n\r\n";
    response.TrailersRaw = "grpc-status: 5\r\n";
    response.GrpcMessageCount = 4;
    // Its details have no IsClient line, yet IsClient is expected as 1, so a missing IsClient
    // reads as 1.
    RequestHeadersRecord requestOnly;
    requestOnly.Head.TransactionId = 13;
    requestOnly.IsClient = 1;
    requestOnly.Url = "http://request-only/";
    requestOnly.RequestHead = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";

    // Order per transaction: request head, request body slices, response head, response body
    // slices. The 24576-byte request body is one slice, and the 60000-byte response splits into
    // 24576, 24576 and 60000 - 49152 = 10848.
    const std::vector<SlotCall> expected = {
        ExpectedRecordCall("OnRequestHeaders", request),
        ExpectedRecordCall("OnRequestContent", Slice(12, full.requestBody)),
        ExpectedRecordCall("OnResponseHeaders", response),
        ExpectedRecordCall("OnResponseContent", Slice(12, full.responseBody.substr(0, 24576))),
        ExpectedRecordCall("OnResponseContent", Slice(12, full.responseBody.substr(24576, 24576))),
        ExpectedRecordCall("OnResponseContent", Slice(12, full.responseBody.substr(49152))),
        ExpectedRecordCall("OnRequestHeaders", requestOnly),
    };
    const std::vector<SlotCall> calls = sink.Calls();
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].slot, expected[i].slot) << "call " << i;
        ASSERT_EQ(calls[i].args.size(), expected[i].args.size()) << "call " << i;
        for (size_t a = 0; a < calls[i].args.size(); ++a)
            EXPECT_EQ(calls[i].args[a], expected[i].args[a]) << "call " << i << ", field " << a;
    }
}

TEST_F(LogImportTest, ImportsTheSameTransactionsAsTheStandInReplay) {
    WriteLogFolderFixture(root);
    std::string error;
    // The replay loader's reading of the same fixture is the reference; transactions are matched
    // by URL, not by id.
    std::optional<std::vector<velmora::sim::SourceTransaction>> replay = velmora::sim::LoadLogFolderReplay(root, error);
    ASSERT_TRUE(replay) << error;

    AssemblingSink assembled;
    LogFolderImporter importer(assembled, presenter);
    ASSERT_TRUE(importer.ImportLogFolder(root));
    // AssemblingSink records the order in which transaction ids first arrive.
    EXPECT_EQ(assembled.Order, (std::vector<uint32_t>{5, 40, 7}));
    ASSERT_EQ(assembled.Transactions.size(), replay->size());
    for (const velmora::sim::SourceTransaction& source : *replay) {
        const SessionItem& want = *source.Item;
        const SessionItem* got = nullptr;
        for (const auto& [id, t] : assembled.Transactions)
            if (t->Url == want.Url) got = t.get();
        ASSERT_NE(got, nullptr) << want.Url;
        SCOPED_TRACE(want.Url);
        EXPECT_EQ(got->Request.Header, want.Request.Header);
        EXPECT_EQ(got->Response.Header, want.Response.Header);
        EXPECT_EQ(Body(got->Request), Body(want.Request));
        EXPECT_EQ(Body(got->Response), Body(want.Response));
        EXPECT_EQ(got->StatusCode, want.StatusCode);
        EXPECT_EQ(got->User, want.User);
        EXPECT_EQ(got->IsClient, want.IsClient);
        EXPECT_EQ(got->ConnectionId, want.ConnectionId);
        EXPECT_EQ(got->StreamId, want.StreamId);
        EXPECT_EQ(got->ProtocolVersion, want.ProtocolVersion);
        EXPECT_EQ(got->IsGrpc, want.IsGrpc);
        EXPECT_EQ(got->Grpc().GrpcService, want.Grpc().GrpcService);
        EXPECT_EQ(got->Grpc().GrpcStatus, want.Grpc().GrpcStatus);
        EXPECT_EQ(got->Grpc().RequestMetadataRaw, want.Grpc().RequestMetadataRaw);
        EXPECT_EQ(got->Grpc().ResponseMetadataRaw, want.Grpc().ResponseMetadataRaw);
        EXPECT_EQ(got->Grpc().TrailersRaw, want.Grpc().TrailersRaw);
        EXPECT_EQ(got->Request.ContentSizeRaw, want.Request.ContentSizeRaw);
        EXPECT_EQ(got->Response.ContentSizeRaw, want.Response.ContentSizeRaw);
        // The six int64 timings are compared as raw bytes.
        EXPECT_EQ(std::memcmp(&got->Timings, &want.Timings, 6 * sizeof(int64_t)), 0);
    }
}

// EarliestOutboundStart is the smallest third Timings field over transactions that are outbound
// (IsClient not 0), have a request head and start above zero. Traced: 500, inbound 100 skipped,
// 300 gives 300. 50 without a head gives 400. 0 and -20 skipped gives 900. Nothing qualifying
// gives nullopt.
TEST_F(LogImportTest, PrePassFindsTheEarliestOutboundStart) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> transactions;  // details, with a request head
        std::optional<int64_t> earliest;
    };
    const Case cases[] = {
        {"outbound and inbound",
         {{"Timings: 0:0:500:0:0:0\n", true}, {"IsClient: 0\nTimings: 0:0:100:0:0:0\n", true},
          {"Timings: 0:0:300:0:0:0\n", true}},
         300},
        {"one without a request head",
         {{"Timings: 0:0:50:0:0:0\n", false}, {"Timings: 0:0:400:0:0:0\n", true}},
         400},
        {"zero and negative starts",
         {{"Timings: 0:0:0:0:0:0\n", true}, {"Timings: 0:0:-20:0:0:0\n", true}, {"Timings: 0:0:900:0:0:0\n", true}},
         900},
        {"no outbound transaction", {{"IsClient: 0\nTimings: 0:0:100:0:0:0\n", true}, {"Timings: 0:0:0:0:0:0\n", true}},
         std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, and the listing is given the innermost folder itself.
        const std::string folder = env.Path("prepass" + std::to_string(n++)) + "/5-3-2024/11 AM/1";
        uint32_t number = 1;
        for (const auto& [details, withHead] : c.transactions) {
            // Only the details member is set.
            LogFiles files{details};
            if (withHead) files.requestHead = "GET / HTTP/1.1\r\n\r\n";
            WriteTransaction(folder, number++, files);
        }
        const LogFolderListing listing = ListLogFolder(folder);
        EXPECT_EQ(listing.Paths.size(), c.transactions.size());
        EXPECT_EQ(listing.EarliestOutboundStart, c.earliest);
    }
}

TEST_F(LogImportTest, MessagesAndResults) {
    // Turns on diagnostic logs in the user profile so the importer writes the lines checked at the
    // end.
    Profile profile;
    profile.Open(Profile::UserProfilePath());
    profile.WriteInt("Settings", "EnableDiagnosticLogs", 1);

    struct Case {
        const char* name;
        std::function<bool(const std::string&)> write;  // false: the case cannot be set up here
        bool result;
        std::vector<std::string> messages;
        std::vector<uint32_t> delivered;
    };
    const std::string hour = "/5-3-2024/11 AM/1";
    // Cases: only an unrelated file gives "nothing found". A linked details file drops transaction
    // 2, delivers 1 and 3, and ends with "incomplete" plus the count. Transactions without a
    // request head give "nothing imported". A good folder returns true with no message.
    const Case cases[] = {
        {"nothing found", [](const std::string& f) { WriteFile(f + "/notes.txt", "x"); return true; }, false,
         {std::string(kLogImportNothingFound)}, {}},
        {"a details file that is a link in one transaction",
         [&](const std::string& f) {
             WriteTransaction(f + hour, 1, RequestOnly("http://one/"));
             WriteTransaction(f + hour, 3, RequestOnly("http://three/"));
             WriteFile(TransactionFilePath(f + hour + "/", 2, kRequestHeaderFileSuffix), "GET / HTTP/1.1\r\n\r\n");
             WriteFile(f + "/elsewhere.txt", "Url: http://secret/\n");
             // The link resolves to the elsewhere.txt at the case folder's top, inside the
             // imported folder, yet it is still refused as a link.
             return symlink("../../../elsewhere.txt",
                            TransactionFilePath(f + hour + "/", 2, kDetailsFileSuffix).c_str()) == 0;
         },
         false,
         {std::string(kLogImportIncomplete) + "\n\n1 file was skipped: it is a symbolic link, named pipe, device or socket."},
         {1, 3}},
        {"only transactions without heads",
         [&](const std::string& f) {
             WriteTransaction(f + hour, 1, {"Url: http://a/\n"});
             WriteTransaction(f + hour, 2, {"Url: http://b/\n", "", "body without a head"});
             return true;
         },
         false, {std::string(kLogImportNothingImported)}, {}},
        {"a good folder",
         [&](const std::string& f) {
             WriteTransaction(f + hour, 1, RequestOnly("http://one/"));
             return true;
         },
         true, {}, {1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = env.Path("messages" + std::to_string(n++));
        std::filesystem::create_directories(folder);
        // write returns false only when the link cannot be made; the case is then reported failed
        // and skipped.
        if (!c.write(folder)) {
            ADD_FAILURE() << "the case cannot be set up on this system";
            continue;
        }
        sink.Clear();
        ScriptedModalPresenter script;
        ScopedModalOverride answers(script);
        LogFolderImporter importer(sink, presenter, &script);
        EXPECT_EQ(importer.ImportLogFolder(folder), c.result);
        std::vector<std::string> texts;
        for (const ModalRequest& r : script.Requests()) {
            texts.push_back(r.text);
            EXPECT_EQ(r.kind, ModalKind::ProgramBox);
            EXPECT_EQ(r.iconKind, MB_ICONINFORMATION);
            EXPECT_FALSE(HasCancel(r));
            EXPECT_EQ(r.parent, &script);
        }
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(RequestHeadIds(sink), c.delivered);
    }

    const std::string log = testsupport::ReadFileText(DiagnosticLogPath());
    // messages1 is the second case's folder, since n starts at 0.
    const std::string failed = TransactionFilePath(env.Path("messages1") + hour + "/", 2, kDetailsFileSuffix);
    const std::string line = "Log-folder import: " + failed +
                             ": not read: a symbolic link, named pipe, device or socket is in the file's place\r\n";
    // The line appears after ", ", it is the first "Log-folder import" text in the log (found
    // exactly two characters later), and nothing follows it with that text.
    EXPECT_NE(log.find(", " + line), std::string::npos) << log;
    EXPECT_EQ(log.find("Log-folder import"), log.find(", " + line) + 2) << "one line only: " << log;
    EXPECT_EQ(log.find("Log-folder import", log.find(line) + 1), std::string::npos) << log;
}

// Links that leave the folder, pipes, a details file past its bound and a body
// past the memory limit: none is read, none blocks, the rest of the folder
// arrives, and the closing message counts what was left out.
TEST_F(LogImportTest, HostileFilesAreSkippedWithoutBlockingAndTheMessageSaysSo) {
    Profile profile;
    profile.Open(Profile::UserProfilePath());
    profile.WriteInt("Settings", "EnableDiagnosticLogs", 1);
    const std::string secret = env.Path("secret.txt");
    WriteFile(secret, "Url: http://secret/\nSECRET-TEXT\n");
    const std::string folder = root + "/5-3-2024/11 AM/1";
    const std::string prefix = folder + "/";
    auto path = [&](uint32_t number, std::string_view suffix) { return TransactionFilePath(prefix, number, suffix); };

    // 1: a request head and a body that are links out of the folder; its
    // response still arrives.
    WriteTransaction(folder, 1, {"Url: http://one/\n", "", "", "HTTP/1.1 200 OK\r\n\r\n", "fine"});
    ASSERT_EQ(symlink(secret.c_str(), path(1, kRequestHeaderFileSuffix).c_str()), 0);
    ASSERT_EQ(symlink("/proc/self/environ", path(1, kRequestContentFileSuffix).c_str()), 0);
    // 2: a details file that is a relative link out of the folder.
    ASSERT_EQ(symlink("../../../../secret.txt", path(2, kDetailsFileSuffix).c_str()), 0);
    // Transaction 2 has a regular request head, but with its details file a link the whole
    // transaction is dropped.
    WriteFile(path(2, kRequestHeaderFileSuffix), "GET /two HTTP/1.1\r\n\r\n");
    // 3: a FIFO in place of the request head; 4: a FIFO in place of the
    // details file. Either would block an open without O_NONBLOCK for ever.
    WriteTransaction(folder, 3, {"Url: http://three/\n", "", "", "HTTP/1.1 204 No Content\r\n\r\n"});
    // Transaction 3 loses its request head but keeps its response head; transaction 4 delivers
    // nothing.
    ASSERT_EQ(mkfifo(path(3, kRequestHeaderFileSuffix).c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path(4, kDetailsFileSuffix).c_str(), 0600), 0);
    // 5: a details file at its bound, without a line break (sparse: no disk).
    WriteFile(path(5, kDetailsFileSuffix), "Url: x");
    // Extends the file to exactly kDetailsFileSizeLimit, so a file of exactly the limit's size is
    // already skipped.
    ASSERT_EQ(truncate(path(5, kDetailsFileSuffix).c_str(), static_cast<off_t>(kDetailsFileSizeLimit)), 0);
    WriteFile(path(5, kRequestHeaderFileSuffix), "GET /five HTTP/1.1\r\n\r\n");
    // 6: a response body at the memory limit (sparse): left out, heads kept.
    WriteTransaction(folder, 6, {"Url: http://six/\n", "GET /six HTTP/1.1\r\n\r\n", "", "HTTP/1.1 200 OK\r\n\r\n", "x"});
    // A body of exactly LogImportBodyLimitBytes is omitted, while transaction 6 keeps both heads.
    ASSERT_EQ(truncate(path(6, kResponseContentFileSuffix).c_str(), static_cast<off_t>(LogImportBodyLimitBytes())), 0);
    // 7: an ordinary transaction.
    WriteTransaction(folder, 7, RequestOnly("http://seven/"));

    // Traced: request heads arrive only from 6 and 7, and response heads from 1, 3 and 6.
    // RefusedFiles is 5: the two links of 1, the link of 2 and the FIFOs of 3 and 4. Failures
    // counts the transactions with any loss, 1 to 6, so only 7 is clean.
    LogFolderImporter importer(sink, presenter);
    EXPECT_FALSE(importer.ImportLogFolder(root));
    EXPECT_EQ(RequestHeadIds(sink), (std::vector<uint32_t>{6, 7}));
    std::vector<uint32_t> responses;
    for (const SlotCall& call : sink.Calls()) {
        if (call.slot == "OnResponseHeaders") responses.push_back(IdOf(call));
        if (call.slot == "OnResponseContent") EXPECT_EQ(IdOf(call), 1u) << "only transaction 1 has a body read";
        EXPECT_EQ(call.slot.find("OnRequestContent"), std::string::npos) << "no request body was read";
        for (const std::string& arg : call.args) EXPECT_EQ(arg.find("SECRET"), std::string::npos);
    }
    EXPECT_EQ(responses, (std::vector<uint32_t>{1, 3, 6}));

    LogImportLosses losses;
    losses.RefusedFiles = 5;
    losses.OversizedDetails = 1;
    losses.OmittedBodies = 1;
    EXPECT_EQ(importer.Losses(), losses);
    EXPECT_EQ(importer.Failures(), 6);  // 1, 2, 3, 4, 5 and 6
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text,
              std::string(kLogImportIncomplete) +
                  "\n\n5 files were skipped: they are symbolic links, named pipes, devices or sockets."
                  "\n1 details file of 4 MiB or more was skipped."
                  "\n1 body of 1500 MiB or more was left out; its transaction has no body.");

    const std::string log = testsupport::ReadFileText(DiagnosticLogPath());
    for (const std::string& file : {path(1, kRequestHeaderFileSuffix), path(1, kRequestContentFileSuffix),
                                    path(2, kDetailsFileSuffix), path(3, kRequestHeaderFileSuffix),
                                    path(4, kDetailsFileSuffix), path(5, kDetailsFileSuffix),
                                    path(6, kResponseContentFileSuffix)}) {
        SCOPED_TRACE(file);
        const size_t at = log.find("Log-folder import: " + file + ": ");
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find("Log-folder import: " + file + ": ", at + 1), std::string::npos) << "one line each";
    }

    // The listing's look at the heads does not block on the FIFO either.
    EXPECT_EQ(ListLogFolder(root).Paths.size(), 7u);
}

// The progress hears each listed transaction once it is done, in order; a
// cancel stops the import there, keeps what was delivered and shows no
// message unless something was lost before it.
TEST_F(LogImportTest, ProgressCountsTheTransactionsAndACancelStopsThere) {
    const std::string folder = root + "/5-3-2024/11 AM/1";
    for (uint32_t number = 1; number <= 5; ++number)
        WriteTransaction(folder, number, RequestOnly("http://t" + std::to_string(number) + "/"));
    // 2's request head is a link: a loss before the cancel at 3.
    WriteTransaction(env.Path("lossy") + "/5-3-2024/11 AM/1", 1, RequestOnly("http://one/"));
    // Transaction 2's details are regular but its request head is a link, so the lossy listing
    // holds 1 to 4, and 2 delivers nothing.
    WriteTransaction(env.Path("lossy") + "/5-3-2024/11 AM/1", 3, RequestOnly("http://three/"));
    WriteTransaction(env.Path("lossy") + "/5-3-2024/11 AM/1", 4, RequestOnly("http://four/"));
    WriteFile(TransactionFilePath(env.Path("lossy") + "/5-3-2024/11 AM/1/", 2, kDetailsFileSuffix), "Url: x\n");
    ASSERT_EQ(symlink("/etc/hostname", TransactionFilePath(env.Path("lossy") + "/5-3-2024/11 AM/1/", 2,
                                                          kRequestHeaderFileSuffix)
                                            .c_str()),
              0);

    // cancelAt is the done count at which the callback returns false.
    struct Case {
        const char* name;
        std::string folder;
        uint64_t cancelAt;  // 0: never
        bool result;
        std::vector<uint32_t> delivered;
        size_t messages;
    };
    const Case cases[] = {
        {"whole", root, 0, true, {1, 2, 3, 4, 5}, 0},
        {"cancelled at the first", root, 1, false, {1}, 0},
        {"cancelled at the third", root, 3, false, {1, 2, 3}, 0},
        {"cancelled after a loss", env.Path("lossy"), 3, false, {1, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        const size_t shown = boxes.Requests().size();
        const LogFolderListing listing = ListLogFolder(c.folder);
        std::vector<std::pair<uint64_t, uint64_t>> reports;
        LogFolderImporter importer(sink, presenter);
        EXPECT_EQ(importer.ImportLogFolder(listing,
                                           [&](uint64_t done, uint64_t total) {
                                               reports.emplace_back(done, total);
                                               // The callback runs after each listed transaction is
                                               // done. Cancelling at 1 still delivers 1, and
                                               // cancelling at 3 in the lossy folder gives reports
                                               // (1,4), (2,4), (3,4) and delivers 1 and 3.
                                               return done != c.cancelAt;
                                           }),
                  c.result);
        EXPECT_EQ(RequestHeadIds(sink), c.delivered);
        const uint64_t total = listing.Paths.size();
        const uint64_t last = c.cancelAt != 0 ? c.cancelAt : total;
        ASSERT_EQ(reports.size(), last);
        for (uint64_t i = 0; i < last; ++i) EXPECT_EQ(reports[i], std::make_pair(i + 1, total));
        // A cancel alone shows no message; only the lossy case adds one, and it starts with the
        // incomplete text.
        ASSERT_EQ(boxes.Requests().size(), shown + c.messages);
        if (c.messages != 0) {
            EXPECT_EQ(boxes.Requests().back().text.rfind(kLogImportIncomplete, 0), 0u);
        }
    }
}

// What one import run gave: every slot call, the counts, the messages and
// the diagnostics lines it wrote.
struct ImportRun {
    // A run is only comparable with another run over the same listing, as the concurrency test
    // below uses it.
    bool result = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    LogImportLosses losses;
    int32_t failures = 0;
    std::vector<std::string> messages;
    std::vector<std::string> logLines;
    std::vector<std::pair<uint64_t, uint64_t>> progress;
};

// Reading ahead on several threads hands on, counts, logs and shows exactly
// what reading each transaction in its turn on the calling thread does, and
// every slot call comes from the calling thread: over a folder of many
// transactions of every kind (bodies of several slices, a body too large to
// read ahead, links and a FIFO in files' places, an oversized details file,
// a body past the memory limit, upper-case names, missing details files), to
// the end and cancelled part-way. The listing's earliest outbound start is
// the same on any number of threads too.
TEST_F(LogImportTest, ConcurrencyReadingAheadOnThreadsImportsWhatTheCallingThreadAloneDoes) {
    testsupport::EnableDiagnosticLog();
    const std::string secret = env.Path("secret.txt");
    WriteFile(secret, "SECRET-TEXT\n");
    int64_t earliest = 0;
    // Transaction i lies in day 4 + i % 3, hour 1 + i % 5 PM and folder i % 4. Every sixth is
    // inbound and every even one has a response. Multiples of 5 get a request body, of 19 metadata
    // and trailers, of 41 a linked head (9 of them), of 43 upper-case names, and of 53 no details
    // file (7, unlisted).
    for (uint32_t i = 1; i <= 400; ++i) {
        const std::string folder = root + "/" + std::to_string(4 + i % 3) + "-3-2024/" + std::to_string(1 + i % 5) +
                                   " PM/" + std::to_string(i % 4);
        const std::string prefix = folder + "/";
        // (i * 37) % 9973 varies the start: i = 1 gives 99963, and i = 270 wraps (9990 % 9973 =
        // 17) to 99983.
        const int64_t start = 100000 - int64_t(i) * 37 % 9973;
        LogFiles files = RequestOnly("http://host" + std::to_string(i % 9) + ".example/" + std::to_string(i));
        files.details += "Timings: 1:2:" + std::to_string(start) + ":4:5:6\nConnectionId: " + std::to_string(i) +
                         (i % 6 == 0 ? "\nIsClient: 0\n" : "\n");
        if (i % 2 == 0) {
            files.responseHead = "HTTP/1.1 200 OK\r\nX-N: " + std::to_string(i) + "\r\n\r\n";
            // Multiples of 7 among the even ones get a body of two slices plus i bytes, so three
            // slices.
            files.responseBody = std::string(i % 7 == 0 ? kLogImportSliceBytes * 2 + i : i * 13, char('a' + i % 26));
        }
        if (i % 5 == 0) files.requestBody = std::string(i * 3, 'q');
        if (i % 19 == 0) {
            files.requestMetadata = "k: " + std::to_string(i) + "\r\n";
            files.trailers = "grpc-status: 0\r\n";
        }
        WriteTransaction(folder, i, files);
        const bool linkedHead = i % 41 == 0;
        const bool listed = i % 53 != 0;
        // Mirrors the listing's rule: listed, outbound and with a request head that is not a link.
        if (listed && i % 6 != 0 && !linkedHead && (earliest == 0 || start < earliest)) earliest = start;
        if (linkedHead) {
            std::filesystem::remove(TransactionFilePath(prefix, i, kRequestHeaderFileSuffix));
            ASSERT_EQ(symlink(secret.c_str(), TransactionFilePath(prefix, i, kRequestHeaderFileSuffix).c_str()), 0);
        }
        if (i % 43 == 0) {
            std::filesystem::remove(TransactionFilePath(prefix, i, kDetailsFileSuffix));
            WriteFile(prefix + std::to_string(i) + "_DETAILS.TXT", files.details);
            std::filesystem::rename(TransactionFilePath(prefix, i, kRequestHeaderFileSuffix),
                                    prefix + std::to_string(i) + "_REQUEST_HEADER.TXT");
        }
        if (i % 53 == 0) std::filesystem::remove(TransactionFilePath(prefix, i, kDetailsFileSuffix));
    }
    const std::string oddFolder = root + "/5-3-2024/3 PM/1";
    const std::string odd = oddFolder + "/";
    WriteTransaction(oddFolder, 1001, {"Url: http://large/\n", "GET /large HTTP/1.1\r\n\r\n", "", "HTTP/1.1 200 OK\r\n\r\n",
                                 "x"});
    // 1001's body is 5 MiB + 3 bytes. 1002's is at the body limit and is omitted. 1003's body is a
    // FIFO and is refused. 1004's details are at their bound and are skipped.
    ASSERT_EQ(truncate((odd + "1001_response_content.dat").c_str(), static_cast<off_t>((5u << 20) + 3)), 0);
    WriteTransaction(oddFolder, 1002, {"Url: http://huge/\n", "GET /huge HTTP/1.1\r\n\r\n", "", "HTTP/1.1 200 OK\r\n\r\n",
                                 "x"});
    ASSERT_EQ(truncate((odd + "1002_response_content.dat").c_str(), static_cast<off_t>(LogImportBodyLimitBytes())), 0);
    WriteTransaction(oddFolder, 1003, {"Url: http://fifo/\n", "GET /fifo HTTP/1.1\r\n\r\n", "", "HTTP/1.1 200 OK\r\n\r\n"});
    ASSERT_EQ(mkfifo((odd + "1003_response_content.dat").c_str(), 0600), 0);
    WriteFile(odd + "1004_details.txt", "Url: x");
    ASSERT_EQ(truncate((odd + "1004_details.txt").c_str(), static_cast<off_t>(kDetailsFileSizeLimit)), 0);
    WriteFile(odd + "1004_request_header.txt", "GET /big-details HTTP/1.1\r\n\r\n");

    for (const unsigned threads : {0u, 4u}) {
        const LogFolderListing listing = ListLogFolder(root, threads);
        // 400 - 7 unlisted + 4 = 397 transactions, and the same earliest start on both thread
        // counts.
        EXPECT_EQ(listing.Paths.size(), 400u - 400u / 53 + 4u) << threads;
        EXPECT_EQ(listing.EarliestOutboundStart, std::optional<int64_t>(earliest)) << threads;
    }
    const LogFolderListing listing = ListLogFolder(root, 0);
    // Keeps only this run's new messages and log lines by skipping what was there before, and cuts
    // each log line at its line feed.
    auto importWith = [&](unsigned threads, uint64_t cancelAt) {
        ImportRun run;
        sink.Clear();
        const size_t shown = boxes.Requests().size();
        const std::string logBefore = testsupport::ReadFileText(DiagnosticLogPath());
        LogFolderImporter importer(sink, presenter);
        importer.SetReadingThreads(threads);
        run.result = importer.ImportLogFolder(listing, [&](uint64_t done, uint64_t total) {
            run.progress.emplace_back(done, total);
            return done != cancelAt;
        });
        for (const SlotCall& call : sink.Calls()) {
            // Every slot call must come from the test's own thread, even with four reading
            // threads.
            EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.slot;
            run.calls.emplace_back(call.slot, call.args);
        }
        run.losses = importer.Losses();
        run.failures = importer.Failures();
        for (size_t i = shown; i < boxes.Requests().size(); ++i) run.messages.push_back(boxes.Requests()[i].text);
        const std::string log = testsupport::ReadFileText(DiagnosticLogPath()).substr(logBefore.size());
        for (size_t at = log.find("Log-folder import: "); at != std::string::npos;
             at = log.find("Log-folder import: ", at + 1))
            run.logLines.push_back(log.substr(at, log.find('\n', at) - at));
        return run;
    };
    for (const uint64_t cancelAt : {uint64_t{0}, uint64_t{150}}) {
        SCOPED_TRACE(cancelAt);
        // The same listing imported alone and then read ahead on four threads; everything
        // observable must match.
        const ImportRun alone = importWith(0, cancelAt);
        const ImportRun ahead = importWith(4, cancelAt);
        EXPECT_EQ(ahead.result, alone.result);
        EXPECT_TRUE(ahead.calls == alone.calls) << ahead.calls.size() << " calls against " << alone.calls.size();
        EXPECT_EQ(ahead.losses, alone.losses);
        EXPECT_EQ(ahead.failures, alone.failures);
        EXPECT_EQ(ahead.messages, alone.messages);
        EXPECT_EQ(ahead.logLines, alone.logLines);
        EXPECT_EQ(ahead.progress, alone.progress);
        EXPECT_EQ(alone.progress.size(), cancelAt != 0 ? cancelAt : listing.Paths.size());
        for (const auto& [slot, args] : alone.calls)
            for (const std::string& arg : args) EXPECT_EQ(arg.find("SECRET"), std::string::npos);
        if (cancelAt == 0) {
            // The run took in every kind above: the body too large to read
            // ahead arrived whole, in slices.
            size_t largeSlices = 0;
            for (const SlotCall& call : sink.Calls())
                largeSlices += call.slot == "OnResponseContent" && IdOf(call) == 1001;
            // The slice count is rounded up: ((5 MiB + 3) + slice - 1) / slice.
            EXPECT_EQ(largeSlices, ((5u << 20) + 3 + kLogImportSliceBytes - 1) / kLogImportSliceBytes);
            LogImportLosses losses;
            // The 9 linked heads (41 to 369) plus 1003's FIFO body.
            losses.RefusedFiles = int32_t(400 / 41) + 1;
            losses.OversizedDetails = 1;
            losses.OmittedBodies = 1;
            EXPECT_EQ(alone.losses, losses);
        }
    }
}

// Each non-zero count adds one line starting with "\n", in field order with singular or plural
// wording, and all zeros give an empty string. The fourth count is the unreadable transactions,
// and the fifth is the bodies cut short, as the later test's CutBodies text shows.
TEST(LogImportLossText, CountsEachKindOnce) {
    EXPECT_EQ(DescribeLogImportLosses({}), "");
    EXPECT_EQ(DescribeLogImportLosses({1, 0, 2, 1}),
              "\n1 file was skipped: it is a symbolic link, named pipe, device or socket."
              "\n2 bodies of 1500 MiB or more were left out; their transactions have no body."
              "\n1 transaction could not be read or did not fit in memory.");
    EXPECT_EQ(DescribeLogImportLosses({0, 0, 0, 0, 1}),
              "\n1 body did not fit in memory; its transaction keeps only its start.");
    EXPECT_EQ(DescribeLogImportLosses({0, 0, 0, 0, 3}),
              "\n3 bodies did not fit in memory; their transactions keep only their start.");
}

// A receiver that cannot keep a body slice (its heap refused the copy) stops
// that body there: the slices before stay, the rest is not handed on, the
// rest of the folder is still imported, and the closing message says which
// kind of loss it was instead of "all went well".
TEST_F(LogImportTest, ABodyTheReceiverCannotKeepIsCutAndTheMessageSaysSo) {
    struct RefusingSink : RecordingSink {
        // The response body slice of transaction 2 at this index is refused.
        size_t refuseAt = 1;
        // Counts every slice of transaction 2, including the refused one, so a refusal at index 1
        // leaves the count at 2.
        size_t responseSlices = 0;
        bool OnResponseContent(const BodyChunkRecord& r) override {
            RecordingSink::OnResponseContent(r);
            if (r.Head.TransactionId != 2) return true;
            // Returning false at slice 1 of 2's three slices keeps slice 0; slice 2 is never
            // handed on, but transaction 3 still arrives.
            return responseSlices++ != refuseAt;
        }
    } refusing;
    const std::string folder = root + "/5-3-2024/11 AM/1";
    LogFiles cut = RequestOnly("http://two/");
    cut.responseHead = "HTTP/1.1 200 OK\r\n\r\n";
    cut.responseBody = std::string(kLogImportSliceBytes * 3, 'b');
    WriteTransaction(folder, 1, RequestOnly("http://one/"));
    WriteTransaction(folder, 2, cut);
    WriteTransaction(folder, 3, RequestOnly("http://three/"));
    {
        // Logging is switched on so the cut writes its line, which must appear exactly once.
        testsupport::EnableDiagnosticLog();
        LogFolderImporter importer(refusing, presenter);
        EXPECT_FALSE(importer.ImportLogFolder(root));
        EXPECT_EQ(RequestHeadIds(refusing), (std::vector<uint32_t>{1, 2, 3}));
        EXPECT_EQ(refusing.responseSlices, 2u) << "no slice after the refused one";
        LogImportLosses losses;
        losses.CutBodies = 1;
        EXPECT_EQ(importer.Losses(), losses);
        EXPECT_EQ(importer.Failures(), 1);
    }
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string(kLogImportIncomplete) +
                                            "\n\n1 body did not fit in memory; its transaction keeps only its start.");
    EXPECT_EQ(testsupport::CountLogLines(TransactionFilePath(folder + "/", 2, kResponseContentFileSuffix) +
                                         ": cut: the body did not fit in memory"),
              1);
}

}  // namespace
