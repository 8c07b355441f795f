#include "views/core/content_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "views/core/json_text.h"
#include "views_core/tree_text.h"

using namespace velmora::ui;

namespace {

// Gives an array nested depth deep: Nested(3) is "[[[]]]".
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonTreeTest, BuildsTheTreeOfEachKindOfValue) {
    // Integers stay Int up to 2147483647 and go Uint above it. Negatives stay Int down to the
    // 64-bit minimum. A value past 18446744073709551615 becomes Real. Reals print with up to 16
    // significant digits and with exponents that have no leading zero. Members sort by byte order,
    // so "B" comes before "a", and a repeated name keeps the last value.
    const struct {
        const char* name;
        std::string json;
        std::string tree;
    } cases[] = {
        {"scalar root: one unnamed child", "5", "[||]{[|5|Int]}"},
        {"object root takes the members", R"({"s":"x"})", "[||Object]{[s|x|String]}"},
        {"array root: children named by index", R"([1,"x",null])", "[||Array]{[[0]|1|Int][[1]|x|String][[2]||Null]}"},
        {"null", "null", "[||]{[||Null]}"},
        {"booleans", "[true,false]", "[||Array]{[[0]|true|Boolean][[1]|false|Boolean]}"},
        {"string bytes as they are", "\"caf\xC3\xA9\"", "[||]{[|caf\xC3\xA9|String]}"},
        {"largest signed 32-bit", "2147483647", "[||]{[|2147483647|Int]}"},
        {"one above: unsigned", "2147483648", "[||]{[|2147483648|Uint]}"},
        {"three billion", "3000000000", "[||]{[|3000000000|Uint]}"},
        {"negative one", "-1", "[||]{[|-1|Int]}"},
        {"below the 32-bit range stays signed", "-2147483649", "[||]{[|-2147483649|Int]}"},
        {"most negative 64-bit", "-9223372036854775808", "[||]{[|-9223372036854775808|Int]}"},
        {"largest unsigned 64-bit", "18446744073709551615", "[||]{[|18446744073709551615|Uint]}"},
        {"past 64 bits: real", "18446744073709551616", "[||]{[|1.844674407370955e+19|Real]}"},
        {"real without fraction", "1.0", "[||]{[|1|Real]}"},
        {"real with fraction", "-0.25", "[||]{[|-0.25|Real]}"},
        {"exponent in the text, none printed", "1e5", "[||]{[|100000|Real]}"},
        {"large exponent", "1e300", "[||]{[|1e+300|Real]}"},
        {"two-digit exponent loses its zero", "1e17", "[||]{[|1e+17|Real]}"},
        {"negative exponent loses its zero", "2.5e-7", "[||]{[|2.5e-7|Real]}"},
        {"sixteen digits", "0.1", "[||]{[|0.1|Real]}"},
        {"the longest form is not cut", "-1.2345678901234567e-300", "[||]{[|-1.234567890123457e-300|Real]}"},
        {"members by byte order", R"({"b":1,"a":2,"B":3})", "[||Object]{[B|3|Int][a|2|Int][b|1|Int]}"},
        {"a repeated name keeps the last", R"({"k":1,"k":2})", "[||Object]{[k|2|Int]}"},
        {"empty array", "[]", "[||Array]"},
        {"empty object", "{}", "[||Object]"},
        {"nesting", R"({"a":[{"b":true}]})", "[||Object]{[a||Array]{[[0]||Object]{[b|true|Boolean]}}}"},
        {"comments", "// lead\n{\"a\" : /* inner */ 1}", "[||Object]{[a|1|Int]}"},
        {"text after the root", R"({"a":1} and more)", "[||Object]{[a|1|Int]}"},
    };
    for (const auto& c : cases) {
        TreeNode root;
        std::string error;
        // Each case must build, and it must leave the error empty.
        ASSERT_TRUE(BuildJsonTree(c.json, root, error)) << c.name << ": " << error;
        EXPECT_EQ(Flatten(root), c.tree) << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

TEST(JsonTreeTest, FailuresLeaveTheRootUntouched) {
    const struct {
        // On failure, the root keeps its name and child exactly and the error holds the reader's
        // message with line and column. Nothing is thrown, even one level past the depth limit.
        const char* name;
        std::string json;
        std::string error;  // empty: any message
    } cases[] = {
        {"syntax error", R"({"a":})", "* Line 1, Column 6\n  Syntax error: value, object or array expected.\n"},
        {"empty text", "", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
        // The reader throws past its depth limit; the builder reports it.
        {"nesting one past the reader's limit", Nested(1001), ""},
    };
    for (const auto& c : cases) {
        TreeNode root;
        // A named root with one child, flattened beforehand, shows any change a failed build made.
        root.Name = "kept";
        root.AddChild("child", "1", "Int");
        const std::string before = Flatten(root);
        std::string error;
        bool built = true;
        EXPECT_NO_THROW(built = BuildJsonTree(c.json, root, error)) << c.name;
        EXPECT_FALSE(built) << c.name;
        EXPECT_EQ(Flatten(root), before) << c.name;
        if (c.error.empty()) {
            EXPECT_FALSE(error.empty()) << c.name;
        } else {
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
    // Just inside the limit still builds.
    TreeNode deep;
    std::string error;
    // 1000 levels still build, while 1001 fail, as the case above shows.
    EXPECT_TRUE(BuildJsonTree(Nested(1000), deep, error)) << error;
}

// A document of mixed values whose numbers and strings reach the edges the
// direct reading decides on: 32- and 64-bit limits, reals near zero and at
// the largest exponents, escapes of every kind, repeated member names.
std::string MixedDocument(unsigned seed) {
    // The engine is seeded, so each seed gives the same document on every run and any failure can
    // be repeated.
    std::mt19937 random(seed);
    static const char* const scalars[] = {
        "0", "-0", "-0.0", "7", "2147483647", "2147483648", "-2147483648", "-2147483649", "9223372036854775807",
        "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
        "18446744073709551616", "123456789012345678901234567890", "0.1", "1.5e3", "1E+2", "2.5e-7", "1e-320",
        "2.2250738585072014e-308", "1.7976931348623157e308", "0e10", "0.000", "true", "false", "null",
        R"("plain")", R"("esc \" \\ \/ \b \f \n \r \t")", R"("\u00e9\u20ac\ud83d\ude00\u0000\u0041")",
        "\"raw caf\xC3\xA9 \x01 \xFF\"", R"("")"};
    std::string out;
    const std::function<void(int)> value = [&](int depth) {
        // Past depth 4 only scalars are chosen, which bounds the nesting. Below that, object,
        // array or scalar are picked by the remainder modulo 3.
        const unsigned kind = depth > 4 ? 2 : random() % 3;
        if (kind == 0) {
            out += '{';
            const unsigned members = random() % 5;
            for (unsigned i = 0; i < members; ++i) {
                out += i ? ", " : "";
                // Names come only from k0 to k3, so objects with up to four members often repeat a
                // name.
                out += "\"k" + std::to_string(random() % 4) + "\" :";
                value(depth + 1);
            }
            out += '}';
        } else if (kind == 1) {
            out += "[ ";
            const unsigned elements = random() % 5;
            for (unsigned i = 0; i < elements; ++i) {
                out += i ? ",\n" : "";
                value(depth + 1);
            }
            out += " ]";
        } else {
            out += scalars[random() % std::size(scalars)];
        }
    };
    // The root is an array of 200 generated values.
    out += '[';
    for (int i = 0; i < 200; ++i) {
        out += i ? "," : "";
        value(0);
    }
    return out + ']';
}

// Texts at the edges of plain JSON, and mixed documents.
std::vector<std::string> EdgeTexts() {
    std::vector<std::string> texts = {
        // Numbers the general reader reads its own way, or refuses.
        "0123", "[0123]", "[1.]", "1.e5", "[1e]", "-", "[-]", "+1", "1e400", "[-1e400]", "[1e-400]", "5e-324",
        "1.5.3", "123abc", "[1-2]", "-0", "[0.5e-0]",
        // Strings.
        R"(["\ud83d"])", R"(["\ude00"])", R"(["\ud83dx"])", R"(["\ud83d\u0041"])", R"(["\uZZZZ"])", R"(["\x"])",
        R"(["\u12"])", "[\"open", "\"\\", "[\"a\tb\"]",
        // Objects and arrays.
        R"({"b":1,"a":2,"b":3,"a":4,"c":5})", R"({"z":{"y":1,"y":[2]},"":0})", R"({"":1,})", R"({"a":1,})",
        R"({"\u00e9":1,"z":2,"\u0000":3,"a\u0000b":4,"a":5})", "[1,]", "[,1]", "[1 2]", R"({"a" 1})",
        R"({"a":1 "b":2})", R"({1:2})", "[\n1\t,\r2 ] tail", "  {\"a\" : [ ] , \"b\" : { } }",
        // Words, comments, text around the root.
        "true", "tru", "truex", "[truex]", "nul", "[null]x", "\xEF\xBB\xBF[1]", "", "  ", "[1 /* c */, 2]",
        "/* lead */ [1]", "[1] // tail", "{\"a\": 1 // c\n}",
        // Nesting around the direct reading's limit and the general reader's.
        Nested(255), Nested(257), Nested(1000), Nested(1001)};
    // Seeds 1 to 20 keep the scalar with a raw 0xFF byte, so some of these texts are not valid
    // UTF-8.
    for (unsigned seed = 1; seed <= 20; ++seed) texts.push_back(MixedDocument(seed));
    // The same kind of documents in valid UTF-8, which the formatting takes.
    for (unsigned seed = 21; seed <= 40; ++seed) {
        std::string text = MixedDocument(seed);
        // Each 0xFF byte is replaced by a two-byte sequence. The search resumes at the
        // replacement, which holds no 0xFF byte, so the loop moves on and ends.
        for (size_t at = text.find('\xFF'); at != std::string::npos; at = text.find('\xFF', at)) text.replace(at, 1, "\xC3\xBF");
        texts.push_back(std::move(text));
    }
    // Arrays around the writer's one-line limits: 24 and 25 elements, lines
    // of 73, 74 and 75 characters, empty containers among scalars.
    for (const int count : {24, 25}) {
        std::string array = "[";
        for (int i = 0; i < count; ++i) array += i ? ",1" : "1";
        texts.push_back(array + "]");
    }
    // In the writer's layout, [ "...", 1 ] adds 9 characters around the string. So 64, 65 and 66
    // x's give lines of 73, 74 and 75 characters.
    for (const int length : {64, 65, 66}) texts.push_back("[\"" + std::string(static_cast<size_t>(length), 'x') + "\",1]");
    // The same limits with characters outside ASCII, which count as their
    // \uXXXX escapes (a pair beyond U+FFFF), and control characters.
    for (const char* character : {"\u00e9", "\u20ac", "\U0001F600", "\x1c"})
        for (const size_t count : {5, 6, 10, 11, 12}) {
            std::string repeated;
            for (size_t i = 0; i < count; ++i) repeated += character;
            texts.push_back("[\"" + repeated + "\",1]");
        }
    texts.push_back(R"({"a":[[],{},1],"b":[[1]],"c":{"d":[]},"e":[0.1,-0.0,5.0,1e300,3]})");
    texts.push_back(R"({"k\u0000":1})");
    texts.push_back("{\"ctl\":\"\\u0001\\u001f\x7f \\u00e9\\ud83d\\ude00\"}");
    return texts;
}

// For every edge text, valid or not, both readings must agree on success, on the exact error text
// and on the tree built.
TEST(JsonTreeTest, TheDirectReadingBuildsWhatTheGeneralReaderBuilds) {
    const std::vector<std::string> texts = EdgeTexts();
    for (const std::string& text : texts) {
        TreeNode direct;
        TreeNode general;
        std::string directError;
        std::string generalError;
        const bool directBuilt = BuildJsonTree(text, direct, directError);
        const bool generalBuilt = BuildJsonTreeThroughReader(text, general, generalError);
        EXPECT_EQ(directBuilt, generalBuilt) << text;
        EXPECT_EQ(directError, generalError) << text;
        EXPECT_EQ(Flatten(direct), Flatten(general)) << text;
    }
}

// Builds append to the given root. The first sets its type to Object and adds z after the earlier
// child. The scalar 7 then adds one unnamed child and leaves the root's name and type as they
// were.
TEST(JsonTreeTest, AddsToAGivenRootAndKeepsItsName) {
    TreeNode root;
    root.Name = "body";
    root.AddChild("earlier", "", "Error");
    std::string error;
    ASSERT_TRUE(BuildJsonTree(R"({"z":0})", root, error));
    EXPECT_EQ(Flatten(root), "[body||Object]{[earlier||Error][z|0|Int]}");
    ASSERT_TRUE(BuildJsonTree("7", root, error));
    EXPECT_EQ(Flatten(root), "[body||Object]{[earlier||Error][z|0|Int][|7|Int]}");
}

// --- pretty-printing ---------------------------------------------------------

TEST(TryFormatJsonTest, ObjectsAndArraysInTheWritersLayout) {
    // The expected layout uses a three-space indent and sorted members. A short array stays on one
    // line between spaced brackets, and the text ends in a newline. Text after the root is
    // dropped.
    const struct {
        const char* name;
        std::string json;
        std::string formatted;
    } cases[] = {
        {"object", R"({"b":[1,2],"a":{"c":null}})",
         "{\n   \"a\" : {\n      \"c\" : null\n   },\n   \"b\" : [ 1, 2 ]\n}\n"},
        {"array", R"([true,"x"])", "[ true, \"x\" ]\n"},
        {"text after the root", "{\"a\":1} tail", "{\n   \"a\" : 1\n}\n"},
    };
    for (const auto& c : cases) {
        const JsonFormatResult result = TryFormatJson(c.json);
        EXPECT_TRUE(result.ok) << c.name;
        EXPECT_EQ(result.text, c.formatted) << c.name;
    }
}

// Only object and array roots are formatted. Scalars, empty or blank text, invalid or too deep
// text and strings with invalid UTF-8 give ok false and empty text, without throwing.
TEST(TryFormatJsonTest, EverythingElseIsNotFormatted) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"number", "42"},
        {"string", "\"text\""},
        {"null", "null"},
        {"empty", ""},
        {"blank", "  \r\n"},
        {"invalid", "{\"a\":"},
        {"too deep", Nested(1001)},
        {"invalid byte in a string", "{\"a\":\"x\xFFy\"}"},
        {"lone continuation byte", "[\"\x80\"]"},
        {"overlong form", "[\"\xC0\xAF\"]"},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]"},
    };
    for (const auto& c : cases) {
        JsonFormatResult result;
        EXPECT_NO_THROW(result = TryFormatJson(c.text)) << c.name;
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.text, "") << c.name;
    }
}

// Characters outside ASCII keep their bytes, and escapes for them turn into bytes. Quotes,
// backslashes and control characters stay escaped, while 0x7F is written raw. A leading comment is
// copied after an added newline.
TEST(TryFormatJsonTest, CharactersKeepTheirBytes) {
    const struct {
        const char* name;
        std::string json;
        std::string formatted;
    } cases[] = {
        {"two-, three- and four-byte characters",
         "[\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"]", "[ \"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\" ]\n"},
        {"member names too", "{\"\xD0\xBA\":1}", "{\n   \"\xD0\xBA\" : 1\n}\n"},
        {"escapes in the text become characters", R"(["\u00e9\ud83d\ude00"])",
         "[ \"\xC3\xA9\xF0\x9F\x98\x80\" ]\n"},
        {"control characters stay escaped", R"(["a\u0001\t\n\u001f\u007f"])",
         "[ \"a\\u0001\\t\\n\\u001f\x7F\" ]\n"},
        {"quotes and backslashes stay escaped", R"(["q\"b\\"])", "[ \"q\\\"b\\\\\" ]\n"},
        {"an escaped backslash before a u is untouched", R"(["C:\\u00e9"])", "[ \"C:\\\\u00e9\" ]\n"},
        // The reader takes it; the writer puts U+FFFD for the surrogate's bytes.
        {"an escaped lone surrogate", R"(["\udc00x"])", "[ \"\xEF\xBF\xBDx\" ]\n"},
        {"comments are copied, not read as strings",
         "// say \"\\u00e9\n[\"\xC3\xA9\"]", "\n// say \"\\u00e9\n[ \"\xC3\xA9\" ]\n"},
    };
    for (const auto& c : cases) {
        const JsonFormatResult result = TryFormatJson(c.json);
        EXPECT_TRUE(result.ok) << c.name;
        EXPECT_EQ(result.text, c.formatted) << c.name;
    }
}

TEST(TryFormatJsonTest, EscapesTurnedBackInsideStringsOnly) {
    const struct {
        const char* name;
        std::string styled;
        std::string restored;
    } cases[] = {
        {"nothing to do", "{ \"a\" : 1 }", "{ \"a\" : 1 }"},
        {"upper-case digits too", R"("\u00E9")", "\"\xC3\xA9\""},
        {"surrogate pair", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
        {"unpaired high surrogate", R"("\ud800x")", R"("\ud800x")"},
        {"high surrogate before another high one", R"("\ud800\ud800")", R"("\ud800\ud800")"},
        {"high surrogate before a character", R"("\ud800\u0041")", R"("\ud800\u0041")"},
        {"lone low surrogate", R"("\udc00")", R"("\udc00")"},
        {"below U+0080", R"("\u0000\u007f")", R"("\u0000\u007f")"},
        {"escaped backslash before u", R"("\\u00e9")", R"("\\u00e9")"},
        {"escaped quote keeps the string open", R"("\"\u00e9")", "\"\\\"\xC3\xA9\""},
        {"short escape at the end", R"("\u00e")", R"("\u00e")"},
        {"outside strings", "\\u00e9 \"\\u00e9\"", "\\u00e9 \"\xC3\xA9\""},
        {"line comment", "// \"\\u00e9\n\"\\u00e9\"", "// \"\\u00e9\n\"\xC3\xA9\""},
        {"block comment", "/* \" \\u00e9 */ \"\\u00e9\"", "/* \" \\u00e9 */ \"\xC3\xA9\""},
        {"unclosed string", R"("\u00e9)", "\"\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(RestoreUtf8Escapes(c.styled), c.restored) << c.name;
}

TEST(ReadJsonTest, ScalarsReadAndTheWriterWritesThem) {
    Json::Value value;
    std::string error;
    // A scalar root reads, and the styled writer adds a trailing newline. 5000 nested arrays fail
    // with a non-empty message.
    ASSERT_TRUE(ReadJson("\"\xC3\xA9\"", value, error));
    EXPECT_EQ(WriteStyledJson(value), "\"\xC3\xA9\"\n");
    EXPECT_FALSE(ReadJson(Nested(5000), value, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

TEST(TryFormatJsonTest, TheDirectWritingWritesWhatTheGeneralWriterWrites) {
    // For every edge text, both formatting paths must agree on ok and on the exact text.
    for (const std::string& text : EdgeTexts()) {
        const JsonFormatResult direct = TryFormatJson(text);
        const JsonFormatResult general = TryFormatJsonThroughReader(text);
        EXPECT_EQ(direct.ok, general.ok) << text;
        EXPECT_EQ(direct.text, general.text) << text;
    }
}
