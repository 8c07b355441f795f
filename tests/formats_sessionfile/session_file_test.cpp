/*
 * Tests the session-file save and load functions against the mixed corpus and against hand-written
 * XML documents and single records. Helpers print a document whole with tinyxml2 as the reference
 * form, parse one Http element into a SessionItem, and build the smallest accepted record. The
 * tests cover round trips in full and short form, the exact saved bytes against a fixture,
 * escaping of attributes and bodies, version and structure rules with their error texts, attribute
 * parsing rules, when the SSE group is written, refusal of paths that are not regular files, and
 * save failures that must leave the previous file in place.
 */
#include "formats/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml2.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <string>

#include "corpus.h"
#include "platform/regular_file.h"
#include "support/blocking_paths.h"
#include "support/test_env.h"

using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

using sessionfile_test::AddChunk;
using sessionfile_test::Bytes;
using sessionfile_test::ExpectSameStoredFields;
using sessionfile_test::ItemList;

// Replaces any earlier content byte for byte; a failed write is not reported.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The names in a folder (a save leaves no temporary file behind).
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The document printed as a whole (no streaming), the way the file's form is defined.
std::string PrintWholeDocument(const std::vector<SessionItem*>& items, bool shortForm) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement(kSessionRootElement);
    document.InsertEndChild(root);
    // The root carries kSessionFileVersion, which the empty save below shows as 3.
    root->SetAttribute("Version", kSessionFileVersion);
    for (SessionItem* item : items) {
        tinyxml2::XMLElement* element = root->InsertNewChildElement("Http");
        // EXPECT rather than ASSERT because this helper returns a value; a failed record is
        // reported and the rest still printed.
        EXPECT_TRUE(item->WriteXml(element, shortForm));
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating NUL, so one is subtracted to keep the text alone.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

// A record from its element text (full form unless told).
bool ReadRecord(const std::string& httpElement, SessionItem& item, bool shortForm = false) {
    // Whitespace is preserved so CDATA and text read as written, e.g. the newline inside a Base64
    // block below.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(httpElement.c_str()) != tinyxml2::XML_SUCCESS) return false;
    return item.ReadXml(document.RootElement(), shortForm);
}

// The smallest record the full-form reader accepts: Timings, then Request and Response, each with
// a CDATA Header and a Content element.
const char* kMinimalHttp =
    "<Http><Timings/><Request><Header><![CDATA[]]></Header><Content/></Request>"
    "<Response><Header><![CDATA[]]></Header><Content/></Response></Http>";

// The same minimal record with the given markup inside the request's Content.
std::string MinimalHttpWith(const std::string& requestContent) {
    return "<Http><Timings/><Request><Header><![CDATA[]]></Header><Content>" + requestContent +
           "</Content></Request><Response><Header><![CDATA[]]></Header><Content/></Response></Http>";
}

TEST(SessionFileTest, MixedCorpusSurvivesSaveAndLoad) {
    testsupport::TestEnvironment env;
    ItemList saved;
    sessionfile_test::FillMixedCorpus(saved);
    const std::string path = env.Path("mixed.vsession");
    // Preset so the test can see that success leaves it alone.
    std::string error = "untouched";
    ASSERT_TRUE(SaveSessionFile(saved.items, path, &error));
    EXPECT_EQ(error, "untouched") << "the error text is set only on failure";

    ItemList loaded;
    ASSERT_TRUE(LoadSessionFile(loaded.items, path));
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) ExpectSameStoredFields(saved[i], loaded[i], false);

    // ProtocolVersion is derived on reading: HTTP/1.1 stays, record 1's unknown becomes HTTP/2,
    // and record 4 with nothing to go by stays unknown.
    EXPECT_EQ(loaded[0].ProtocolVersion, kProtocolHttp11);
    EXPECT_EQ(loaded[1].ProtocolVersion, kProtocolHttp2) << "derived from the stream id and ALPN";
    EXPECT_EQ(loaded[4].ProtocolVersion, kProtocolUnknown);
    EXPECT_EQ(loaded[2].Sse().SseWasTruncated, 1) << "reason 3 with captured bytes";
    EXPECT_EQ(loaded[0].Sse().SseWasTruncated, 0);
    // The binary chunk and every WebSocket frame went in Base64, the text chunks as text.
    const std::string file = testsupport::ReadFileText(path);
    // The attribute order IsText, PacketId, IsWebSocket is part of the matched text.
    EXPECT_NE(file.find("<Block IsText=\"1\" PacketId=\"5\""), std::string::npos);
    EXPECT_NE(file.find("<Block IsText=\"0\" PacketId=\"6\""), std::string::npos);
    EXPECT_NE(file.find("<Block IsText=\"0\" PacketId=\"22\" IsWebSocket=\"1\""), std::string::npos);
}

TEST(SessionFileTest, ShortFormThroughTheStringFunctions) {
    testsupport::TestEnvironment env;
    ItemList saved;
    sessionfile_test::FillMixedCorpus(saved);
    // SaveSessionString writes the short form, the same text the whole print gives with shortForm
    // true.
    const std::string text = SaveSessionString(saved.items);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text, PrintWholeDocument(saved.items, true));
    EXPECT_EQ(text.find("<Content"), std::string::npos);
    EXPECT_EQ(text.find("<GrpcMessages"), std::string::npos);
    EXPECT_EQ(text.find("<SseEvents"), std::string::npos);

    ItemList loaded;
    ASSERT_TRUE(LoadSessionString(loaded.items, text));
    ASSERT_EQ(loaded.size(), saved.size());
    // IsSse and the final-response flag survive the short form although the SSE summary does not.
    for (size_t i = 0; i < saved.size(); ++i) ExpectSameStoredFields(saved[i], loaded[i], true);
    EXPECT_EQ(loaded[2].IsSse, 1);
    EXPECT_EQ(loaded[2].Sse().SseFinalResponseStateReceived, 1);

    // Without Content elements the text is no session file.
    const std::string path = env.Path("short.vsession");
    WriteText(path, text);
    ItemList asFile;
    // The file loader reads the full form only, so short-form text is refused and the list left
    // empty.
    EXPECT_FALSE(LoadSessionFile(asFile.items, path));
    EXPECT_TRUE(asFile.items.empty());
}

TEST(SessionFileTest, GoldenDocumentAndStreamedSaveEqualsWholePrint) {
    testsupport::TestEnvironment env;
    ItemList saved;
    sessionfile_test::FillMixedCorpus(saved);
    const std::string path = env.Path("golden.vsession");
    ASSERT_TRUE(SaveSessionFile(saved.items, path));
    const std::string file = testsupport::ReadFileText(path);
    // The streamed save must match the whole-document print byte for byte.
    EXPECT_EQ(file, PrintWholeDocument(saved.items, false));

    // Matching the fixture makes any change to the written form show as a failure.
    const std::string golden =
        testsupport::ReadFileText(std::string(VELMORA_SOURCE_DIR) + "/tests/formats_sessionfile/fixtures/mixed.xml");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(file, golden);

    ItemList none;
    // An empty list gives a self-closed root with the version and a trailing newline, from both
    // save functions.
    ASSERT_TRUE(SaveSessionFile(none.items, path));
    EXPECT_EQ(testsupport::ReadFileText(path), "<VelmoraSession Version=\"3\"/>\n");
    EXPECT_EQ(SaveSessionString(none.items), "<VelmoraSession Version=\"3\"/>\n");
}

TEST(SessionFileTest, PercentTextsAndAwkwardBodiesComeBackByteForByte) {
    testsupport::TestEnvironment env;
    ItemList saved;
    SessionItem& s = saved.Add();
    // On writing, % becomes %25 and ?, = and & become %3f, %3d and %26, so "a%20b" is stored as
    // "a%2520b" and reads back as "a%20b".
    s.Url = "http://h/a%20b?x=%00&y=100%";
    s.User = "%41";
    s.Comment = "50%25 off";
    s.Request.Header = "GET /?a[b[c]]]>0 HTTP/1.1";
    // Bodies whose text form could be misread; each must come back exactly, and only the fifth is
    // expected as text.
    const std::string bodies[] = {
        std::string("text with a NUL\0 in the middle", 31),
        "a literal \\]\\] look-alike",
        "a literal \\<\\!\\[\\CDATA look-alike",
        "a literal \\]]]> look-alike",
        "stays text: ]]> and <![CDATA[ and \\r and a[b[c]]]>0 and ]]]]]>",
        std::string(1500, 'x') + std::string("\0", 1),  // NUL past the text test's reach
    };
    for (const std::string& body : bodies) AddChunk(s.Response, 1, body, 2);

    const std::string path = env.Path("mended.vsession");
    ASSERT_TRUE(SaveSessionFile(saved.items, path));
    const std::string file = testsupport::ReadFileText(path);
    EXPECT_NE(file.find("Url=\"http://h/a%2520b%3fx%3d%2500%26y%3d100%25\""), std::string::npos) << file;

    ItemList loaded;
    ASSERT_TRUE(LoadSessionFile(loaded.items, path));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].Url, s.Url);
    EXPECT_EQ(loaded[0].User, "%41");
    EXPECT_EQ(loaded[0].Comment, "50%25 off");
    EXPECT_EQ(loaded[0].Request.Header, s.Request.Header);
    ASSERT_EQ(loaded[0].Response.Blocks.size(), std::size(bodies));
    for (size_t i = 0; i < std::size(bodies); ++i) {
        const ContentBlock& block = loaded[0].Response.Blocks[i];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.Payload.get()), block.Length), bodies[i])
            << "body " << i;
    }
    // Only the body that the CDATA form carries unchanged stays text.
    size_t textBlocks = 0;
    // Counts every IsText="1" in the file; resuming at at + 1 finds the next match without
    // counting one twice.
    for (size_t at = file.find("IsText=\"1\""); at != std::string::npos; at = file.find("IsText=\"1\"", at + 1)) {
        ++textBlocks;
    }
    EXPECT_EQ(textBlocks, 1u);

    // What stays as it was: a NUL in a text attribute comes back escaped, and a
    // look-alike in a head comes back shortened.
    ItemList kept;
    SessionItem& k = kept.Add();
    // A NUL in an attribute cannot come back raw; it reads back as %00.
    k.User = std::string("a\0b", 3);
    // In a header a backslash-escaped ]] reads back as plain ]], so this look-alike is shortened.
    k.Request.Header = "X-Odd: \\]\\]";
    ASSERT_TRUE(SaveSessionFile(kept.items, path));
    ASSERT_TRUE(LoadSessionFile(loaded.items, path));
    EXPECT_EQ(loaded[0].User, "a%00b");
    EXPECT_EQ(loaded[0].Request.Header, "X-Odd: ]]");
}

TEST(SessionFileTest, AttributesWrittenByTheUnescapedPercentRuleReadAsBefore) {
    SessionItem item;
    // Attributes in the earlier form: %XX is decoded in either hex case, while %zz, a trailing %
    // and a single digit stay as written, and a value holding %00 is kept whole.
    const std::string element =
        "<Http User=\"a%20b%2F%2f\" App=\"100%zz\" Url=\"http://h/%41%00\" Comment=\"50%\" IpAddr=\"%4\">"
        "<Timings/><Request><Header><![CDATA[]]></Header><Content/></Request>"
        "<Response><Header><![CDATA[]]></Header><Content/></Response></Http>";
    ASSERT_TRUE(ReadRecord(element, item));
    // %20 gives a space, %2F and %2f each a slash, so "a%20b%2F%2f" reads "a b//".
    EXPECT_EQ(item.User, "a b//");
    EXPECT_EQ(item.App, "100%zz");
    EXPECT_EQ(item.Url, "http://h/%41%00") << "%00 keeps the raw text";
    EXPECT_EQ(item.Comment, "50%");
    EXPECT_EQ(item.IpAddr, "%4");
}

TEST(SessionFileTest, LoadingFollowsTheVersionAndRecordRulesAndSaysWhyItRefused) {
    testsupport::TestEnvironment env;
    const std::string good = kMinimalHttp;
    const std::string noResponse = "<Http><Timings/><Request><Header><![CDATA[]]></Header><Content/></Request></Http>";
    // A comment first: the document is read by tinyxml2 rather than the quick reader.
    const std::string viaTinyXml = "<!-- c -->\n";
    // Versions 1 and 3, a missing version and a non-numeric one load; 0, 4 and " 4x" are refused.
    // Records are numbered from 0, and only the tinyxml2 path adds a line number.
    const struct {
        const char* name;
        std::string document;
        bool loads;
        size_t records;
        const char* error;  // what the refusal says (a part of it)
    } cases[] = {
        {"version 3", "<VelmoraSession Version=\"3\">" + good + good + "</VelmoraSession>", true, 2, ""},
        {"version 1", "<VelmoraSession Version=\"1\">" + good + "</VelmoraSession>", true, 1, ""},
        {"version 4", "<VelmoraSession Version=\"4\">" + good + "</VelmoraSession>", false, 0,
         "Unsupported session file version: 4."},
        {"version 0, tinyxml2", viaTinyXml + "<VelmoraSession Version=\"0\">" + good + "</VelmoraSession>", false, 0,
         "Unsupported session file version: 0."},
        {"no version", "<VelmoraSession>" + good + "</VelmoraSession>", true, 1, ""},
        {"unreadable version", "<VelmoraSession Version=\"three\">" + good + "</VelmoraSession>", true, 1, ""},
        {"version with trailing text", "<VelmoraSession Version=\" 4x\">" + good + "</VelmoraSession>", false, 0,
         "Unsupported session file version:  4x."},
        {"no records", "<VelmoraSession Version=\"3\"/>", true, 0, ""},
        {"root after other elements", "<!-- c --><Other/><VelmoraSession>" + good + "</VelmoraSession>", true, 1, ""},
        {"no root", "<Other>" + good + "</Other>", false, 0, "The document has no VelmoraSession root element."},
        {"parse error", "<VelmoraSession>\n" + good + "\n<Http>\n", false, 0,
         "The document ends inside the markup that begins on line 3."},
        {"empty file", "", false, 0, "XML_ERROR_EMPTY_DOCUMENT"},
        {"third record without Response",
         "<VelmoraSession>" + good + good + noResponse + good + "</VelmoraSession>", false, 0,
         "Failed to read item 2."},
        {"second record without Response, tinyxml2",
         viaTinyXml + "<VelmoraSession>\n" + good + "\n" + noResponse + "\n</VelmoraSession>", false, 0,
         "Failed to read item 1 (line 4)."},
        {"other elements beside records ignored",
         "<VelmoraSession><Note/>" + good + "<Http2/></VelmoraSession>", true, 1, ""},
    };
    const std::string path = env.Path("cases.vsession");
    for (const auto& c : cases) {
        WriteText(path, c.document);
        ItemList loaded;
        // A stale record in the list shows that loaded or refused, the list ends with exactly
        // c.records entries.
        loaded.Add();  // whatever the list held is destroyed first
        std::string error = "untouched";
        EXPECT_EQ(LoadSessionFile(loaded.items, path, &error), c.loads) << c.name;
        EXPECT_EQ(loaded.size(), c.records) << c.name;
        if (c.loads) {
            EXPECT_EQ(error, "untouched") << c.name;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        }
        // The owning form loads and refuses alike.
        std::vector<std::unique_ptr<SessionItem>> owned(1);
        std::string ownedError;
        EXPECT_EQ(LoadSessionFile(owned, path, &ownedError), c.loads) << c.name;
        EXPECT_EQ(owned.size(), c.records) << c.name;
        // The owning form sets an error exactly when it refuses.
        EXPECT_EQ(ownedError.empty(), c.loads) << c.name;
    }
    ItemList missingFile;
    std::string error;
    EXPECT_FALSE(LoadSessionFile(missingFile.items, env.Path("absent.vsession"), &error));
    // The error for a missing file names the path.
    EXPECT_NE(error.find("absent.vsession"), std::string::npos) << error;

    // Short-form text tells the same.
    std::vector<std::unique_ptr<SessionItem>> text;
    // A record without Response fails the short-form reader too, numbered from 0.
    EXPECT_FALSE(LoadSessionString(text, "<VelmoraSession>" + noResponse + "</VelmoraSession>", &error));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(error, "Failed to read item 0.");
}

TEST(SessionFileTest, RecordMissingARequiredPartFails) {
    const struct {
        const char* name;
        std::string element;
        // Short form needs no Content, so missing Content and bad blocks fail only the full form;
        // missing Timings, Request or a CDATA Header fail both.
        bool shortFormReads;
    } cases[] = {
        {"no Timings",
         "<Http><Request><Header><![CDATA[]]></Header><Content/></Request>"
         "<Response><Header><![CDATA[]]></Header><Content/></Response></Http>",
         false},
        {"no Request", "<Http><Timings/><Response><Header><![CDATA[]]></Header><Content/></Response></Http>", false},
        {"no request Header",
         "<Http><Timings/><Request><Content/></Request><Response><Header><![CDATA[]]></Header><Content/>"
         "</Response></Http>",
         false},
        {"response Header without CDATA",
         "<Http><Timings/><Request><Header><![CDATA[]]></Header><Content/></Request>"
         "<Response><Header>plain</Header><Content/></Response></Http>",
         false},
        {"Header whose first child is no CDATA",
         "<Http><Timings/><Request><Header><X/><![CDATA[]]></Header><Content/></Request>"
         "<Response><Header><![CDATA[]]></Header><Content/></Response></Http>",
         false},
        {"no request Content",
         "<Http><Timings/><Request><Header><![CDATA[]]></Header></Request>"
         "<Response><Header><![CDATA[]]></Header><Content/></Response></Http>",
         true},
        {"no response Content",
         "<Http><Timings/><Request><Header><![CDATA[]]></Header><Content/></Request>"
         "<Response><Header><![CDATA[]]></Header></Response></Http>",
         true},
        {"block without CDATA", MinimalHttpWith("<Block IsText=\"1\">text</Block>"), true},
        {"empty block", MinimalHttpWith("<Block IsText=\"1\"/>"), true},
    };
    for (const auto& c : cases) {
        SessionItem full;
        EXPECT_FALSE(ReadRecord(c.element, full)) << c.name;
        SessionItem shortForm;
        EXPECT_EQ(ReadRecord(c.element, shortForm, true), c.shortFormReads) << c.name;
    }
}

TEST(SessionFileTest, ElementsAndAttributesAreReadByTheirRules) {
    SessionItem item;
    // Id " 42xyz" reads 42, ClientId -1 reads 4294967295, ServerId "abc" reads 0; unknown
    // attributes and elements and any element order are accepted.
    const std::string element =
        "<Http Id=\" 42xyz\" ClientId=\"-1\" ServerId=\"abc\" ProtocolVersion=\"15\" StreamId=\"0\" "
        "NegotiatedAlpn=\"h3-29\" Unknown=\"1\" SseWasTruncated=\"1\" IsError=\"7\">"
        "<Extra/><Response StatusCode=\"HTTP/1.1%20200\"><Header><![CDATA[H\\r\\n]]></Header>"
        "<MetadataRaw>not cdata</MetadataRaw><TrailersRaw><![CDATA[t]]></TrailersRaw>"
        "<GrpcMessages><Message Number=\"3\" Size=\"2\"><PayloadBase64><![CDATA[AAE=]]></PayloadBase64></Message>"
        "<Other Number=\"9\"/><Message Number=\"4\"/></GrpcMessages>"
        "<Content/><SseEvents><Event Number=\"1\" HasEventId=\"0\" EventId=\"ignored\"><Data><![CDATA[d]]></Data>"
        "</Event><Evt Number=\"2\"/><Event Number=\"3\" HasEventType=\"1\" EventType=\"t%20y\"/></SseEvents>"
        "</Response><Timings conStart=\"-5\" recvEnd=\"9223372036854775807\"/>"
        "<Request><Header><![CDATA[R]]></Header><Content>"
        "<Frame IsText=\"1\" IsWebSocket=\"1\" Final=\"5\"><![CDATA[as text]]></Frame>"
        "<Block IsText=\"0\" IsWebSocket=\"1\" PayloadBase64=\"0\"><![CDATA[also text]]></Block>"
        "<Block IsText=\"1\" IsWebSocket=\"1\" PayloadBase64=\"x\"><![CDATA[text: unreadable flag]]></Block>"
        "<Block IsWebSocket=\"1\" PayloadBase64=\"1\" OpCode=\"2\"><![CDATA[aGk=]]></Block>"
        "<Block IsText=\"0\"><![CDATA[aG\nk=]]></Block>"
        "<Block IsText=\"1\" OpCode=\"3\" Final=\"1\"><![CDATA[body]]></Block>"
        "</Content></Request></Http>";
    ASSERT_TRUE(ReadRecord(element, item));
    EXPECT_EQ(item.Id, 42u);
    // -1 into an unsigned 32-bit field reads as 2^32 - 1.
    EXPECT_EQ(item.ClientId, 4294967295u);
    EXPECT_EQ(item.ServerId, 0u);
    EXPECT_EQ(item.IsClient, 1) << "absent IsClient reads as outbound";
    EXPECT_EQ(item.ProtocolVersion, kProtocolHttp3) << "15 is no version; derived from the ALPN";
    EXPECT_EQ(item.Sse().SseWasTruncated, 1) << "read as stored without SseIssueFlags";
    EXPECT_EQ(item.IsError, 7);
    EXPECT_EQ(item.StatusCode, "HTTP/1.1 200");
    // In a Header only \r is turned back into a carriage return; \n stays a backslash and n.
    EXPECT_EQ(item.Response.Header, "H\r\\n");
    EXPECT_TRUE(item.Grpc().ResponseMetadataRaw.empty()) << "only read in CDATA form";
    EXPECT_EQ(item.Grpc().TrailersRaw, "t");
    // Only Message elements count: Other is skipped, and a Message without payload gives an empty
    // one.
    ASSERT_EQ(item.Grpc().ResponseGrpcMessages.size(), 2u);
    EXPECT_EQ(item.Grpc().ResponseGrpcMessages[0].Number, 3u);
    EXPECT_EQ(item.Grpc().ResponseGrpcMessages[0].Payload, Bytes({0, 1}));
    EXPECT_TRUE(item.Grpc().ResponseGrpcMessages[1].Payload.empty());
    // Evt is skipped, and HasEventId 0 leaves the EventId attribute unread.
    ASSERT_EQ(item.Sse().SseEvents.size(), 2u);
    EXPECT_TRUE(item.Sse().SseEvents[0].EventId.empty());
    EXPECT_EQ(item.Sse().SseEvents[0].Data, "d");
    EXPECT_EQ(item.Sse().SseEvents[1].EventType, "t y");
    EXPECT_EQ(item.Sse().SseEvents[1].Data, "");
    EXPECT_EQ(item.Timings.conStart, -5);
    EXPECT_EQ(item.Timings.recvEnd, INT64_MAX);

    const auto& blocks = item.Request.Blocks;
    // The Frame element is read like a Block, giving six blocks from one Frame and five Blocks.
    ASSERT_EQ(blocks.size(), 6u);
    auto text = [&](size_t i) {
        return std::string(reinterpret_cast<const char*>(blocks[i].Payload.get()), blocks[i].Length);
    };
    EXPECT_EQ(text(0), "as text");
    EXPECT_EQ(blocks[0].OpCode, kBodyChunkOpCode) << "OpCode defaults to 16";
    // Final="5" on a frame reads as 1.
    EXPECT_EQ(blocks[0].Final, 1);
    EXPECT_EQ(blocks[0].IsWebSocket, 1);
    // PayloadBase64 "0" reads text, an unreadable value leaves it text, and "1" decodes "aGk=" to
    // "hi"; without PayloadBase64, IsText 0 means Base64.
    EXPECT_EQ(text(1), "also text");
    EXPECT_EQ(text(2), "text: unreadable flag");
    EXPECT_EQ(text(3), "hi");
    EXPECT_EQ(blocks[3].OpCode, 2);
    EXPECT_EQ(text(4), "hi") << "characters outside the alphabet are skipped";
    EXPECT_EQ(text(5), "body");
    EXPECT_EQ(blocks[5].OpCode, kBodyChunkOpCode) << "a body chunk is always a body chunk";
    // Final="1" on a body chunk is dropped as well.
    EXPECT_EQ(blocks[5].Final, 0);
    EXPECT_EQ(item.Request.WebSocketBytesOnWire, 0u) << "frames read add no wire bytes";
}

TEST(SessionFileTest, SseGroupIsWrittenForAnyFactWithTheDerivedFlag) {
    const struct {
        const char* name;
        std::function<void(SessionItem&)> setup;
        bool group;
        // The SseWasTruncated expected in the written element when the group is written.
        int truncated;
    } cases[] = {
        {"no facts", [](SessionItem& s) { s.EditSse().SseWasTruncated = 1; }, false, 0},
        {"reason 3 with bytes", [](SessionItem& s) {
             s.EditSse().SseCompletionReason = 3;
             s.EditSse().SseCapturedBytes = 10;
         }, true, 1},
        {"reason 3 without bytes", [](SessionItem& s) { s.EditSse().SseCompletionReason = 3; }, true, 0},
        {"issue flags", [](SessionItem& s) { s.EditSse().SseIssueFlags = 4; }, true, 1},
        {"own flag only with a fact", [](SessionItem& s) {
             s.EditSse().SseEndedCleanly = 1;
             s.EditSse().SseWasTruncated = 1;
         }, true, 0},
        {"last event id", [](SessionItem& s) { s.EditSse().SseLastEventId = "x"; }, true, 0},
        {"negative counts are no fact", [](SessionItem& s) {
             s.EditSse().SseTotalEvents = -1;
             s.EditSse().SseCapturedBytes = -1;
         }, false, 0},
        {"events", [](SessionItem& s) { s.EditSse().SseEvents.emplace_back(); }, true, 0},
    };
    for (const auto& c : cases) {
        SessionItem item;
        c.setup(item);
        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* element = document.NewElement("Http");
        document.InsertEndChild(element);
        ASSERT_TRUE(item.WriteXml(element, false)) << c.name;
        // IsSse appears only with an SSE fact: a stored SseWasTruncated or negative counts alone
        // write nothing. The written flag is derived: reason 3 with bytes or nonzero issue flags
        // give 1, whatever was stored.
        EXPECT_EQ(element->Attribute("IsSse") != nullptr, c.group) << c.name;
        if (c.group) {
            EXPECT_STREQ(element->Attribute("IsSse"), "1") << c.name;
            EXPECT_EQ(element->IntAttribute("SseWasTruncated", -1), c.truncated) << c.name;
        }
    }
}

TEST(SessionFileTest, ANamedPipeOrADeviceIsRefusedWithoutWaitingByEveryLoadAndSave) {
    testsupport::TestEnvironment env;
    // The watchdog is set on the first path and must have caught nothing at the end.
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(env.Root());
    ASSERT_EQ(paths.size(), 4u);
    ItemList items;
    sessionfile_test::FillMixedCorpus(items);
    testsupport::PipeWatchdog watchdog({paths[0].path});
    for (const testsupport::NonRegularPath& p : paths) {
        SCOPED_TRACE(p.what);
        // Both loaders give this text, naming the path and the not-regular reason; the save gives
        // a shorter text without the path.
        const std::string reason =
            "The file \"" + p.path + "\" cannot be opened: " + velmora::platform::kNotRegularFileText + ".";
        ItemList loaded;
        std::string error;
        EXPECT_FALSE(LoadSessionFile(loaded.items, p.path, &error));
        EXPECT_EQ(error, reason);
        std::vector<std::unique_ptr<SessionItem>> owned;
        bool cancelled = true;
        error.clear();
        EXPECT_FALSE(LoadSessionFile(owned, p.path, &error, [](uint64_t, uint64_t) { return true; }, cancelled));
        // A refused path is no cancel.
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(error, reason);
        EXPECT_FALSE(SaveSessionFile(items.items, p.path, &error));
        EXPECT_EQ(error, std::string("Cannot open file for writing: ") + velmora::platform::kNotRegularFileText);
    }
    EXPECT_FALSE(watchdog.Caught());
}

TEST(SessionFileTest, SaveErrorsAreReported) {
    testsupport::TestEnvironment env;
    ItemList items;
    sessionfile_test::FillMixedCorpus(items);

    std::string error;
    // A missing folder gives the ENOENT text and a directory as target the EISDIR text.
    EXPECT_FALSE(SaveSessionFile(items.items, env.Path("missing/folder/x.vsession"), &error));
    EXPECT_EQ(error, std::string("Cannot open file for writing: ") + std::strerror(ENOENT));
    // Without an error pointer the failure is still reported by the return value.
    EXPECT_FALSE(SaveSessionFile(items.items, env.Path("missing/folder/x.vsession")));
    EXPECT_FALSE(SaveSessionFile(items.items, env.Root(), &error));
    EXPECT_EQ(error, std::string("Cannot open file for writing: ") + std::strerror(EISDIR));

    // A record that cannot be written leaves the previous file as it was.
    const std::string folder = env.Path("saves");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/kept.vsession";
    ASSERT_TRUE(SaveSessionFile(items.items, path));
    // Non-default mode bits, checked again after the replacing save below.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string before = testsupport::ReadFileText(path);
    std::vector<SessionItem*> withNull = items.items;
    // A null record at index 2 fails serialisation, and the message gives that index.
    withNull.insert(withNull.begin() + 2, nullptr);
    EXPECT_FALSE(SaveSessionFile(withNull, path, &error));
    EXPECT_EQ(error, "Failed to serialize item 2.");
    EXPECT_EQ(testsupport::ReadFileText(path), before);
    // The string form refuses the same list by returning empty text.
    EXPECT_TRUE(SaveSessionString(withNull).empty());

    // A replaced file keeps its permission bits, and nothing else is left in the folder.
    ASSERT_TRUE(SaveSessionFile({items.items[0]}, path));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The replaced file keeps 0640, and the folder holds nothing but it.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"kept.vsession"});
}

}  // namespace
