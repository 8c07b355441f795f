// The quick session reader must load every document exactly as tinyxml2
// does, or leave it to tinyxml2: compared here on saved documents, on
// hostile ones, and on thousands of damaged copies of the golden file.
#include "formats/session_stream_reader.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "corpus.h"
#include "formats/session_file.h"
#include "support/test_env.h"

using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

using sessionfile_test::ExpectSameStoredFields;
using sessionfile_test::ItemList;

// How tinyxml2 loads a document, the reference: parse, find the root, check
// the version, read each Http element.
bool LoadWithTinyxml2(ItemList& list, const std::string& text, bool shortForm) {
    // The reference parses with entity processing on and white space preserved; the quick reader's
    // answers are judged against exactly this configuration, so changing either flag changes what
    // counts as agreement.
    tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    // Only the first top-level element carrying the session root name is used, and a missing root
    // or an unsupported version fails here before any record is read.
    const tinyxml2::XMLElement* root = document.FirstChildElement(kSessionRootElement);
    if (!root || !IsSessionVersionSupported(root)) return false;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("Http"); e; e = e->NextSiblingElement("Http")) {
        // A record that fails to read clears all items added so far, so a failed reference load
        // always ends with an empty list.
        if (!list.Add().ReadXml(e, shortForm)) {
            ClearSessionItems(list.items);
            return false;
        }
    }
    return true;
}

void ExpectSameRecords(const ItemList& expected, const ItemList& actual, bool shortForm) {
    // ASSERT_EQ returns from this void helper on a size mismatch, so the loop below never indexes
    // past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ExpectSameStoredFields(expected[i], actual[i], shortForm);
        // ExpectSameStoredFields depends on the form flag, while the protocol version and the SSE
        // truncation flag are compared in both forms.
        EXPECT_EQ(actual[i].ProtocolVersion, expected[i].ProtocolVersion);
        EXPECT_EQ(actual[i].Sse().SseWasTruncated, expected[i].Sse().SseWasTruncated);
    }
}

// Reads `text` with the quick reader and checks its answer against
// tinyxml2's; returns the quick reader's answer.
StreamedLoad CompareWithTinyxml2(const std::string& text, bool shortForm) {
    ItemList streamed;
    streamed.Add();  // the reader expects an empty list; the caller empties it
    ClearSessionItems(streamed.items);
    const StreamedLoad result = StreamSessionText(streamed.items, text, shortForm);
    ItemList reference;
    const bool loads = LoadWithTinyxml2(reference, text, shortForm);
    // NotHandled leaves the document to tinyxml2, which may then load or reject it, so only Failed
    // must match a tinyxml2 rejection; in both cases the streamed list must still be empty.
    switch (result) {
        case StreamedLoad::NotHandled:
        case StreamedLoad::Failed:
            EXPECT_TRUE(streamed.items.empty());
            if (result == StreamedLoad::Failed) {
                EXPECT_FALSE(loads);
            }
            break;
        case StreamedLoad::Loaded:
            EXPECT_TRUE(loads);
            ExpectSameRecords(reference, streamed, shortForm);
            break;
        // No progress callback is passed, so Cancelled is never a correct answer here.
        case StreamedLoad::Cancelled:
            ADD_FAILURE() << "cancelled without a progress callback";
            break;
    }
    return result;
}

// Results are compared and counted as text, so gtest failures and the answer map show names rather
// than enum numbers.
const char* ToText(StreamedLoad result) {
    switch (result) {
        case StreamedLoad::Loaded: return "Loaded";
        case StreamedLoad::Failed: return "Failed";
        case StreamedLoad::NotHandled: return "NotHandled";
        case StreamedLoad::Cancelled: return "Cancelled";
    }
    // Returned only for a value outside the four enumerators.
    return "?";
}

std::string GoldenDocument() {
    return testsupport::ReadFileText(std::string(VELMORA_SOURCE_DIR) + "/tests/formats_sessionfile/fixtures/mixed.xml");
}

TEST(SessionStreamReaderTest, SavedFilesAreReadThroughWindowsOfAnySize) {
    testsupport::TestEnvironment env;
    ItemList saved;
    sessionfile_test::FillMixedCorpus(saved);
    // One body larger than any of the windows below, so the buffer grows.
    std::string large(70000, 'x');
    // Every 97th byte is a ']', so these bytes fall at changing offsets relative to the window
    // sizes below.
    for (size_t i = 0; i < large.size(); i += 97) large[i] = ']';
    sessionfile_test::AddChunk(saved[0].Response, 9, large, 16);
    const std::string path = env.Path("window.vsession");
    ASSERT_TRUE(SaveSessionFile(saved.items, path));

    // The window sizes include a single byte, 16 and 17 on either side of a power of two, odd
    // sizes, and 1 << 20, which is 1048576 bytes.
    for (const size_t window : {1, 16, 17, 31, 64, 333, 4096, 1 << 20}) {
        SCOPED_TRACE("window " + std::to_string(window));
        ItemList loaded;
        ASSERT_EQ(StreamSessionFile(loaded.items, path, nullptr, window), StreamedLoad::Loaded);
        ASSERT_EQ(loaded.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i) ExpectSameStoredFields(saved[i], loaded[i], false);
    }
    // A window on a file that ends inside a record, and on no file at all.
    const std::string file = testsupport::ReadFileText(path);
    // Keeping half the bytes leaves the file ending inside markup. rfind with position 0 then
    // checks that the error message starts with the expected prefix.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file.substr(0, file.size() / 2);
    ItemList cut;
    std::string why;
    EXPECT_EQ(StreamSessionFile(cut.items, path, &why, 64), StreamedLoad::Failed);
    EXPECT_EQ(why.rfind("The document ends inside the markup that begins on line ", 0), 0u) << why;
    EXPECT_TRUE(cut.items.empty());
    // A path with no file gives NotHandled, not Failed. The error pointer and the window are left
    // at their defaults.
    EXPECT_EQ(StreamSessionFile(cut.items, env.Path("absent.vsession")), StreamedLoad::NotHandled);

    // The string form is read with shortForm set and then compared field by field in short form.
    const std::string shortText = SaveSessionString(saved.items);
    ItemList shortForm;
    ASSERT_EQ(StreamSessionText(shortForm.items, shortText, true), StreamedLoad::Loaded);
    ASSERT_EQ(shortForm.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) ExpectSameStoredFields(saved[i], shortForm[i], true);
}

// A file read with its records filled beside the reading (from any size)
// and read in turn; both answers and both error texts must agree.
struct FileAnswer {
    // The answer of the reading beside, which must equal the answer of the reading in turn.
    StreamedLoad result;
    std::string error;
};

FileAnswer ReadFileBothWays(const std::string& path, size_t window, ItemList& inTurn, ItemList& beside) {
    std::string errorInTurn;
    std::string errorBeside;
    // Only the last argument differs between the two readings: UINT64_MAX for the reading in turn
    // and 0 for the reading beside.
    const StreamedLoad resultInTurn = StreamSessionFile(inTurn.items, path, &errorInTurn, window, {}, UINT64_MAX);
    const StreamedLoad resultBeside = StreamSessionFile(beside.items, path, &errorBeside, window, {}, 0);
    EXPECT_STREQ(ToText(resultBeside), ToText(resultInTurn));
    EXPECT_EQ(errorBeside, errorInTurn);
    // Records are compared only when both readings loaded; otherwise the list filled beside the
    // reading must be empty.
    if (resultBeside == StreamedLoad::Loaded && resultInTurn == StreamedLoad::Loaded) {
        ExpectSameRecords(inTurn, beside, false);
    } else {
        EXPECT_TRUE(beside.items.empty());
    }
    return {resultBeside, errorBeside};
}

// The mixed corpus `copies` times over, with one body larger than the
// windows.
std::string ManyRecordsFile(const testsupport::TestEnvironment& env, ItemList& saved, int copies) {
    // Each call adds the mixed corpus again, so copies = 40 gives forty copies of it in one file.
    for (int copy = 0; copy < copies; ++copy) sessionfile_test::FillMixedCorpus(saved);
    std::string large(70000, 'x');
    for (size_t i = 0; i < large.size(); i += 97) large[i] = ']';
    // The large body goes into the middle record, so the window edges fall inside it partway
    // through the file.
    sessionfile_test::AddChunk(saved[saved.size() / 2].Response, 9, large, 16);
    const std::string path = env.Path("many.vsession");
    // This uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
    // functions that return void.
    EXPECT_TRUE(SaveSessionFile(saved.items, path));
    return path;
}

TEST(SessionStreamReaderTest, ConcurrencyRecordsFilledBesideTheReadingAreTheRecordsReadInTurn) {
    testsupport::TestEnvironment env;
    ItemList saved;
    const std::string path = ManyRecordsFile(env, saved, 40);
    // Small windows move on (and the bytes under the parsed records go)
    // while the threads still fill records.
    for (const size_t window : {17, 4096, 1 << 20}) {
        SCOPED_TRACE("window " + std::to_string(window));
        ItemList inTurn;
        ItemList beside;
        EXPECT_EQ(ReadFileBothWays(path, window, inTurn, beside).result, StreamedLoad::Loaded);
        ASSERT_EQ(beside.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i) ExpectSameStoredFields(saved[i], beside[i], false);
    }

    // Several records that cannot be read: the first one is named, also when
    // the document is cut off behind them.
    std::string text = testsupport::ReadFileText(path);
    size_t damaged = 0;
    // Counting starts at 1, so the 37th, 74th, 111th and later "<Timings" tags become "<Timingz";
    // the replacement keeps the 8-byte length of "<Timings".
    for (size_t at = text.find("<Timings"), record = 0; at != std::string::npos; at = text.find("<Timings", at + 1)) {
        if (++record % 37 == 0) {
            text.replace(at, 8, "<Timingz");
            ++damaged;
        }
    }
    // With forty copies of the corpus there must be at least 111 records for three of them to be
    // damaged.
    ASSERT_GE(damaged, 3u);
    // The 37th record has zero-based index 36, so both readings must name that record even though
    // later records fail too.
    const std::string first = FailedItemError(36);
    for (const bool cut : {false, true}) {
        // Dropping the last 100 bytes adds a truncation after every damaged record, and the error
        // must still name the first damaged record, not the cut.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << (cut ? text.substr(0, text.size() - 100) : text);
        ItemList inTurn;
        ItemList beside;
        const FileAnswer answer = ReadFileBothWays(path, 4096, inTurn, beside);
        EXPECT_EQ(answer.result, StreamedLoad::Failed) << cut;
        EXPECT_EQ(answer.error, first) << cut;
    }
}

TEST(SessionStreamReaderTest, ConcurrencyDamagedFilesAnswerAlikeWithRecordsFilledBeside) {
    testsupport::TestEnvironment env;
    ItemList saved;
    const std::string golden = testsupport::ReadFileText(ManyRecordsFile(env, saved, 8));
    ASSERT_FALSE(golden.empty());
    const std::string path = env.Path("damaged.vsession");
    // The replacements are markup bytes, a CR, a backslash, the high byte 0x80 and a NUL. The NUL
    // is appended separately because building a std::string from a char pointer stops at the first
    // NUL.
    const std::string replacements = std::string("<>/&\"'\r ]=!?-a\\\x80") + std::string(1, '\0');
    // A fixed seed makes the same 60 damaged copies on every run.
    std::mt19937 random(9);
    std::map<std::string, int> answers;
    for (int i = 0; i < 60; ++i) {
        std::string text = golden;
        // In every other copy, records that cannot be read, somewhere.
        for (int n = 0; n < (i % 2 == 0 ? 2 : 0); ++n) {
            // The search starts at a random offset, and nothing is damaged when no "<Timings" tag
            // follows that offset.
            const size_t at = text.find("<Timings", random() % text.size());
            if (at != std::string::npos) text.replace(at, 8, "<Timingz");
        }
        // A few bytes replaced or erased anywhere.
        for (int n = 0; n < 3; ++n) {
            const size_t at = random() % text.size();
            // Each change either replaces one byte or erases 1 to 12 bytes, chosen by a coin flip.
            if (random() % 2) text[at] = replacements[random() % replacements.size()];
            else text.erase(at, 1 + random() % 12);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        SCOPED_TRACE("copy " + std::to_string(i));
        ItemList inTurn;
        ItemList beside;
        ++answers[ToText(ReadFileBothWays(path, 4096, inTurn, beside).result)];
        // HasFailure counts every failure in this test so far, so the first copy on which the
        // readings disagree ends the loop.
        if (::testing::Test::HasFailure()) return;
    }
    // The damage reaches each of the reader's answers.
    EXPECT_GT(answers["Loaded"], 0);
    EXPECT_GT(answers["Failed"], 0);
    EXPECT_GT(answers["NotHandled"], 0);
}

TEST(SessionStreamReaderTest, HostileAndUnusualDocumentsLoadAsTinyxml2LoadsThem) {
    // head plus tail is one minimal record: Timings, then Request and Response, each with a CDATA
    // Header and a Content element.
    const std::string head = "<Http><Timings/><Request><Header><![CDATA[h]]></Header><Content>";
    const std::string tail = "</Content></Request><Response><Header><![CDATA[]]></Header><Content/></Response></Http>";
    const std::string good = head + tail;
    auto session = [](const std::string& body) { return "<VelmoraSession Version=\"3\">" + body + "</VelmoraSession>"; };
    std::string deep70, deep600;
    // Each round wraps the previous string in one more D element, which gives 70 and 600 levels of
    // nesting.
    for (int i = 0; i < 70; ++i) deep70 = "<D>" + deep70 + "</D>";
    for (int i = 0; i < 600; ++i) deep600 = "<D>" + deep600 + "</D>";
    const struct {
        const char* name;
        std::string text;
        StreamedLoad expected;
    } cases[] = {
        {"plain records", session(good + "\n  " + good), StreamedLoad::Loaded},
        {"single quotes, any white space in tags", session("<Http \t\nId='5'\n><Timings\r/>" + good.substr(16)),
         StreamedLoad::Loaded},
        {"root without records", "  <VelmoraSession Version=\"3\"/>\n\n", StreamedLoad::Loaded},
        {"CDATA and other elements beside records", session("<![CDATA[x]]><Note a=\"1\"><X/></Note>" + good),
         StreamedLoad::Loaded},
        {"blocks of any name", session(head + "<Frame IsText=\"1\"><![CDATA[b]]></Frame>" + tail),
         StreamedLoad::Loaded},
        {"attribute value with < and >", session("<Http User=\"<a>\"" + good.substr(5)), StreamedLoad::Loaded},
        {"unsupported version", "<VelmoraSession Version=\"4\">" + good + "</VelmoraSession>", StreamedLoad::Failed},
        {"record without Response", session(good + "<Http><Timings/></Http>"), StreamedLoad::Failed},
        {"block without CDATA", session(head + "<Block/>" + tail), StreamedLoad::Failed},
        {"nested 70 deep inside a record", session(head + tail.substr(0, tail.size() - 7) + deep70 + "</Http>"),
         StreamedLoad::NotHandled},
        {"nested 600 deep", session(deep600), StreamedLoad::NotHandled},
        {"entity in an attribute", session("<Http User=\"a&amp;b\"" + good.substr(5)), StreamedLoad::NotHandled},
        {"CR in an attribute", session("<Http User=\"a\rb\"" + good.substr(5)), StreamedLoad::NotHandled},
        {"CR in a CDATA section", session(head + "<B IsText=\"1\"><![CDATA[a\r\nb]]></B>" + tail),
         StreamedLoad::NotHandled},
        {"NUL byte", session(good) + std::string(1, '\0') + "<<", StreamedLoad::NotHandled},
        {"NUL in a CDATA section", session(head + "<B><![CDATA[a" + std::string(1, '\0') + "]]></B>" + tail),
         StreamedLoad::NotHandled},
        {"comment", session("<!-- note -->" + good), StreamedLoad::NotHandled},
        {"declaration first", "<?xml version=\"1.0\"?>" + session(good), StreamedLoad::NotHandled},
        {"text in a record", session("<Http> x" + good.substr(6)), StreamedLoad::NotHandled},
        {"duplicate attribute", session("<Http Id=\"1\" Id=\"2\"" + good.substr(5)), StreamedLoad::NotHandled},
        {"mismatched end tag", session(good + "<A></B>"), StreamedLoad::NotHandled},
        {"end tag with a blank", session(good + "<A></A >"), StreamedLoad::NotHandled},
        // A document that ends inside markup is refused in the one read.
        {"unterminated CDATA", session(head + "<B><![CDATA[abc"), StreamedLoad::Failed},
        {"unterminated attribute", "<VelmoraSession Version=\"3", StreamedLoad::Failed},
        {"name with a high byte", session("<Http\xC3\xA9/>"), StreamedLoad::NotHandled},
        {"text after the root", session(good) + "x", StreamedLoad::NotHandled},
        {"stray end tag after the root", session(good) + "</Other>", StreamedLoad::NotHandled},
        {"other root first", "<Other/>" + session(good), StreamedLoad::NotHandled},
        {"byte-order signature", "\xEF\xBB\xBF" + session(good), StreamedLoad::NotHandled},
        {"empty", "", StreamedLoad::NotHandled},
        {"only white space", " \n\t", StreamedLoad::NotHandled},
        {"lone <", "<", StreamedLoad::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // First the quick reader's own answer is checked against the expected one and against
        // tinyxml2.
        EXPECT_STREQ(ToText(CompareWithTinyxml2(c.text, false)), ToText(c.expected));
        // And what the loading function gives, whichever reader answered.
        ItemList loaded;
        ItemList reference;
        // LoadSessionString is compared with the short-form reference load. When both fail, both
        // lists are empty and ExpectSameRecords compares zero records.
        EXPECT_EQ(LoadSessionString(loaded.items, c.text), LoadWithTinyxml2(reference, c.text, true));
        ExpectSameRecords(reference, loaded, true);
    }
}

// Truncations, byte changes, deletions and doubled spans of the golden file:
// whatever the quick reader answers must be tinyxml2's answer too, and most
// plain damage must still be answered by it.
TEST(SessionStreamReaderTest, DamagedCopiesOfTheGoldenFileAgreeWithTinyxml2) {
    const std::string golden = GoldenDocument();
    ASSERT_FALSE(golden.empty());
    // The undamaged golden file must be loaded by the quick reader itself, in both forms.
    ASSERT_EQ(CompareWithTinyxml2(golden, false), StreamedLoad::Loaded);
    ASSERT_EQ(CompareWithTinyxml2(golden, true), StreamedLoad::Loaded);

    size_t answered = 0;
    size_t tried = 0;
    // check counts every answer other than NotHandled and returns false once any failure has been
    // recorded, so the caller stops at the first disagreement.
    auto check = [&](const std::string& text, const std::string& what) {
        SCOPED_TRACE(what);
        ++tried;
        if (CompareWithTinyxml2(text, false) != StreamedLoad::NotHandled) ++answered;
        return !::testing::Test::HasFailure();
    };
    // Prefixes of every seventh length are tried, starting with the empty document.
    for (size_t length = 0; length < golden.size(); length += 7) {
        if (!check(golden.substr(0, length), "cut at " + std::to_string(length))) return;
    }
    const std::string replacements = std::string("<>/&\"'\r ]=!?-a\\\x80") + std::string(1, '\0');
    std::mt19937 random(5);
    for (int i = 0; i < 6000; ++i) {
        std::string text = golden;
        const size_t at = random() % text.size();
        // kind 0 and kind 1 replace one byte (half of the copies), kind 2 erases 1 to 12 bytes,
        // and kind 3 inserts a copy of a 1 to 40 byte span of the file.
        const int kind = i % 4;
        std::string what;
        if (kind < 2) {
            text[at] = replacements[random() % replacements.size()];
            what = "byte " + std::to_string(at) + " replaced";
        } else if (kind == 2) {
            text.erase(at, 1 + random() % 12);
            what = "bytes erased at " + std::to_string(at);
        } else {
            const size_t from = random() % text.size();
            text.insert(at, text.substr(from, 1 + random() % 40));
            what = "span of " + std::to_string(from) + " copied to " + std::to_string(at);
        }
        if (!check(text, what)) return;
    }
    // Damage in attribute values and texts (about a quarter of these
    // copies) is still answered by the quick reader itself.
    EXPECT_GT(answered, tried / 5) << answered << " of " << tried;
}

}  // namespace
