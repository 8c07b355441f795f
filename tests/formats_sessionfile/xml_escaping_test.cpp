/*
 * Checks the escaping helpers against tinyxml2 and against plain reference versions written as
 * separate steps. Attribute values are percent-escaped and decoded through a real tinyxml2
 * element, while CDATA text is escaped and unescaped in place and compared with the stepwise
 * versions defined here. ReplaceAll is tested on its own, since the stepwise versions depend on
 * it. Random texts made mostly of the specially treated bytes must escape exactly as the steps do,
 * and any text that SurvivesCDataEscaping accepts must come back unchanged.
 */
#include "formats/xml_escaping.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <random>
#include <string>

using namespace velmora::formats;

namespace {

// The raw attribute text that SetEscapedAttribute writes for `value`.
std::string Escaped(const std::string& value) {
    // A one-element document is built so that the raw stored text can be read back with tinyxml2's
    // Attribute after SetEscapedAttribute.
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* element = document.NewElement("E");
    document.InsertEndChild(element);
    SetEscapedAttribute(element, "a", value);
    return element->Attribute("a");
}

// GetEscapedAttribute of an attribute whose raw text is `raw`.
std::string Decoded(const std::string& raw) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* element = document.NewElement("E");
    document.InsertEndChild(element);
    // SetAttribute stores the raw text as it is, so GetEscapedAttribute decodes exactly the bytes
    // of the case.
    element->SetAttribute("a", raw.c_str());
    return GetEscapedAttribute(element, "a", "default");
}

std::string CDataEscaped(std::string text) {
    EscapeCDataText(text);
    return text;
}

std::string CDataUnescaped(std::string text) {
    UnescapeCDataText(text);
    return text;
}

// The unescaping as separate steps, one after the other.
std::string StepwiseCDataUnescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash followed by 'r' or by a backslash is taken as one two-byte escape, so the
        // three bytes \, \, r give a backslash and then an 'r'.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'r' ? '\r' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    // The markers are restored only after the byte escapes are undone, which reverses the order in
    // which the escaping applies its steps.
    ReplaceAll(out, "\\<\\!\\[\\CDATA", "<![CDATA");
    ReplaceAll(out, "\\]\\]", "]]");
    return out;
}

// The escaping as separate steps, one after the other.
std::string StepwiseCDataEscaped(std::string text) {
    // The CDATA opener and each "]]" are marked with backslashes first, and every backslash is
    // doubled afterwards, so "a]]b" becomes "a\]\]b" and then "a\\]\\]b".
    ReplaceAll(text, "<![CDATA", "\\<\\!\\[\\CDATA");
    ReplaceAll(text, "]]", "\\]\\]");
    // After the step above, "]]]>" has become "\]\]]>", which still ends in "]]>". This step turns
    // it into "]\]\]>", which does not.
    ReplaceAll(text, "\\]\\]]>", "]\\]\\]>");  // an odd run closed by '>'
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

TEST(XmlEscapingTest, AttributeEscapingKeepsTheSafeBytesAndEscapesTheRest) {
    const struct {
        std::string value;
        std::string escaped;
    } cases[] = {
        {"!'()*-./0123456789:ABCXYZ_abcxyz~", "!'()*-./0123456789:ABCXYZ_abcxyz~"},
        {"jane doe & co", "jane%20doe%20%26%20co"},
        {"100%", "100%25"},
        {"%20", "%2520"},
        {"\"#$+,;<=>?@[\\]^`{|}", "%22%23%24%2b%2c%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d"},
        {std::string("\x00\x01\t\n\r\x1f", 6), "%00%01%09%0a%0d%1f"},
        {"\x7f\x80\xab\xff", "%7f%80%ab%ff"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Escaped(c.value), c.escaped) << c.escaped;

    // Every byte but NUL survives writing and reading.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    // The "%00 and %20" case below shows that a %00 makes decoding fall back to the raw text,
    // which is why NUL is left out here.
    EXPECT_EQ(Decoded(Escaped(all)), all);
}

TEST(XmlEscapingTest, AttributeDecodingFallsBackToTheRawText) {
    const struct {
        std::string raw;
        std::string decoded;
    } cases[] = {
        {"plain", "plain"},
        {"a%20b%2F%2f%4A%4a", "a b//JJ"},
        {"%e4%C3%a9", "\xe4\xc3\xa9"},
        {"bad %zz here %20", "bad %zz here %20"},
        {"ends with %", "ends with %"},
        {"ends with %4", "ends with %4"},
        {"%00 and %20", "%00 and %20"},
        {"%2", "%2"},
        {"%g0", "%g0"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Decoded(c.raw), c.decoded) << c.raw;

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* element = document.NewElement("E");
    // The element is never inserted into the document. A missing attribute gives the fallback, or
    // an empty string when no fallback is passed.
    EXPECT_EQ(GetEscapedAttribute(element, "absent", "fallback"), "fallback");
    EXPECT_EQ(GetEscapedAttribute(element, "absent"), "");
}

TEST(XmlEscapingTest, ReplaceAllResumesAfterEachReplacement) {
    const struct {
        std::string text, from, to, result;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abab", "ab", "", ""},
        {"xaay", "aa", "a", "xay"},
        {"aaaa", "aa", "a", "aa"},
        {"none", "z", "y", "none"},
        {"text", "", "y", "text"},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.result) << c.text << " " << c.from << " -> " << c.to;
    }
}

TEST(XmlEscapingTest, CDataEscapingInBothDirections) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"line\r\nnext", "line\\r\nnext"},
        {"C:\\dir", "C:\\\\dir"},
        {"a]]b", "a\\\\]\\\\]b"},
        {"x]]>y", "x\\\\]\\\\]>y"},
        {"]]]", "\\\\]\\\\]]"},
        {"x]]]>y", "x]\\\\]\\\\]>y"},
        {"]]]]]>", "\\\\]\\\\]]\\\\]\\\\]>"},
        {"]]]]>", "\\\\]\\\\]\\\\]\\\\]>"},
        {"\\]]>", "\\\\\\\\]\\\\]>"},
        {"<![CDATA[z", "\\\\<\\\\!\\\\[\\\\CDATA[z"},
        {"\\r literally", "\\\\r literally"},
        {"ends\\", "ends\\\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDataEscaped(c.text), c.escaped) << c.text;
        EXPECT_EQ(CDataUnescaped(c.escaped), c.text) << c.escaped;
    }
    // Reading copies what is no escape, a lone final backslash included.
    EXPECT_EQ(CDataUnescaped("a\\xb\\"), "a\\xb\\");
    // What cannot come back, and is told so.
    const struct {
        std::string text;
        std::string comesBack;
    } lost[] = {
        {"a\\]\\]b", "a]]b"},
        {"\\<\\!\\[\\CDATA", "<![CDATA"},
        {"\\]]]>", "]]\\]>"},
    };
    for (const auto& c : lost) {
        EXPECT_EQ(CDataUnescaped(CDataEscaped(c.text)), c.comesBack) << c.text;
        EXPECT_EQ(CDataEscaped(c.text).find("]]>"), std::string::npos) << c.text;
        EXPECT_FALSE(SurvivesCDataEscaping(c.text)) << c.text;
    }
    EXPECT_FALSE(SurvivesCDataEscaping(std::string("a\0b", 3)));
    // These look similar to the lost texts, but they do come back unchanged.
    const std::string kept[] = {"\\]]\\<![CDATA", "\\]]>", "\\]]]", "\\]]]]>", "\\]]]]]>", "x\\ ]]]>", ""};
    for (const std::string& text : kept) {
        EXPECT_TRUE(SurvivesCDataEscaping(text)) << text;
        EXPECT_EQ(CDataUnescaped(CDataEscaped(text)), text);
    }
}

TEST(XmlEscapingTest, RandomTextsSurviveUnlessToldOtherwise) {
    // Mostly the bytes the escaping treats specially, so that they meet often.
    const std::string special = "\\]]]><![CDATA\r\nr";
    // A fixed seed makes the same 50000 texts on every run.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 48);
    // anyByte never gives 0, and special has no NUL, so the random texts never contain NUL.
    std::uniform_int_distribution<int> anyByte(1, 255);
    std::uniform_int_distribution<size_t> pick(0, special.size() - 1);
    // Texts that grow the most.
    for (const std::string& text : {std::string(3001, ']') + ">", std::string(2000, '\\'),
                                    std::string(1000, '\r'), std::string(40, 'x') + "<![CDATA<![CDATA"}) {
        EXPECT_EQ(CDataEscaped(text), StepwiseCDataEscaped(text));
        EXPECT_EQ(CDataUnescaped(CDataEscaped(text)), text);
    }
    int tested = 0;
    for (int round = 0; round < 50000; ++round) {
        std::string text;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            text += random() % 4 == 0 ? static_cast<char>(anyByte(random)) : special[pick(random)];
        }
        const std::string escaped = CDataEscaped(text);
        ASSERT_EQ(escaped, StepwiseCDataEscaped(text)) << text;
        // Escaped text must never contain "]]>", which would end the CDATA section, and must never
        // contain a raw CR.
        ASSERT_EQ(escaped.find("]]>"), std::string::npos) << text;
        ASSERT_EQ(escaped.find('\r'), std::string::npos) << text;
        // Any text unescapes as the steps do, escaped or not.
        ASSERT_EQ(CDataUnescaped(text), StepwiseCDataUnescaped(text)) << text;
        if (!SurvivesCDataEscaping(text)) continue;
        ++tested;
        ASSERT_EQ(CDataUnescaped(escaped), text) << text;
    }
    // More than 10000 of the 50000 texts must pass SurvivesCDataEscaping, so the round-trip check
    // above runs on at least a fifth of them.
    EXPECT_GT(tested, 10000);
}

}  // namespace
