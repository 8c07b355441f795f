/*
 * Checks how BuildXmlTree turns tinyxml2 nodes into TreeNode children by comparing each result's
 * Flatten string, where a node prints as [name|value|kind], its attributes as @key=value and its
 * children in braces. The first tests parse a snippet with tinyxml2 and build either from the
 * first root element or from the whole document. The comparison test runs fixed snippets, 40
 * seeded random documents and malformed edge cases through both BuildXmlTreeFromText and
 * BuildXmlTreeFromTextThroughParser. Both must give the same success flag, error text and tree,
 * and the test then checks which texts ReadPlainXmlTree accepts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "views/core/content_tree.h"
#include "views_core/tree_text.h"

using namespace velmora::ui;

namespace {

// The children that BuildXmlTree appends for `node` of the parsed `xml`.
std::string TreeOf(const std::string& xml, bool wholeDocument) {
    // A snippet that tinyxml2 rejects returns "parse error" in place of a tree, and no expected
    // string matches that.
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return "parse error";
    TreeNode root;
    // With wholeDocument the document node itself is passed, so a Document node heads the output.
    // Otherwise the build starts at the first element, and any declaration or comment before it
    // never reaches BuildXmlTree.
    BuildXmlTree(root, wholeDocument ? static_cast<const tinyxml2::XMLNode*>(&document) : document.FirstChildElement());
    // The empty root prints as "[||]", so every expected string starts with it and the built nodes
    // follow inside its braces.
    return Flatten(root);
}

TEST(XmlTreeTest, FromTheFirstRootElement) {
    // In the expected strings, "[a|hi|Element]" is name a, value hi, kind Element. A text child
    // takes its content as its name and has an empty value, as in "[trail||Text]".
    const struct {
        const char* name;
        const char* xml;
        const char* tree;
    } cases[] = {
        {"element with only text: the text is its value", "<a>hi</a>", "[||]{[a|hi|Element]}"},
        {"empty element", "<a/>", "[||]{[a||Element]}"},
        {"attributes in document order", R"(<a z="1" b="2"><c k="v"/></a>)",
         "[||]{[a||Element]@z=1@b=2{[c||Element]@k=v}}"},
        {"mixed content: leading text dropped, trailing text a child", "<a>lead<b>x</b>trail</a>",
         "[||]{[a||Element]{[b|x|Element][trail||Text]}}"},
        {"texts between child elements", "<a><b/>one<c/>two</a>",
         "[||]{[a||Element]{[b||Element][one||Text][c||Element][two||Text]}}"},
        {"comments between elements add nothing", "<a><!--c--><b/><!--d--><c/></a>",
         "[||]{[a||Element]{[b||Element][c||Element]}}"},
        {"a comment before the text: no value", "<a><!--c-->text</a>", "[||]{[a||Element]}"},
        {"CDATA as the only child is the value", "<a><![CDATA[<x>]]></a>", "[||]{[a|<x>|Element]}"},
        {"CDATA after an element is a text child", "<a><b/><![CDATA[1 < 2]]></a>",
         "[||]{[a||Element]{[b||Element][1 < 2||Text]}}"},
        {"unknown node after an element", "<a><b/><!DOCTYPE x></a>",
         "[||]{[a||Element]{[b||Element][Unknown||Unknown]}}"},
        {"character references resolved", "<a>&lt;&#233;</a>", "[||]{[a|<\xC3\xA9|Element]}"},
    };
    // All rows run inside one test, so the streamed case name shows which row failed.
    for (const auto& c : cases) EXPECT_EQ(TreeOf(c.xml, false), c.tree) << c.name;
}

TEST(XmlTreeTest, FromTheDocument) {
    // Both rows show that nodes before the root element are left out and nodes after it are kept,
    // except a comment after the root, which still adds nothing.
    const struct {
        const char* name;
        const char* xml;
        const char* tree;
    } cases[] = {
        // Nodes before the root element are not added; those after it are.
        {"declaration and comment before the root", "<?xml version=\"1.0\"?><!--c--><r/>",
         "[||]{[Document||Document]{[r||Element]}}"},
        {"comment and unknown node after the root", "<r/><!--c--><!DOCTYPE y>",
         "[||]{[Document||Document]{[r||Element][Unknown||Unknown]}}"},
    };
    for (const auto& c : cases) EXPECT_EQ(TreeOf(c.xml, true), c.tree) << c.name;

    // A declaration given on its own.
    tinyxml2::XMLDocument document;
    // ASSERT stops the test here if parsing fails, before FirstChild is used.
    ASSERT_EQ(document.Parse("<?xml version=\"1.0\"?><r/>"), tinyxml2::XML_SUCCESS);
    TreeNode root;
    // FirstChild is the declaration, and the expected string shows BuildXmlTree adding only that
    // node, not the root element after it.
    BuildXmlTree(root, document.FirstChild());
    EXPECT_EQ(Flatten(root), "[||]{[Declaration||Declaration]}");
}

// Writes depth opening tags followed by as many closing ones; depth 2 gives "<e><e></e></e>".
std::string NestedElements(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

// A document of every kind of node in random order and nesting, with the
// references, line ends and quotes the direct reading decides on.
std::string MixedXml(unsigned seed) {
    // A fixed seed makes each generated document the same on every run, and std::mt19937's
    // sequence is fixed by the standard, so a failing seed can be rerun.
    std::mt19937 random(seed);
    // These are text runs and attribute values mixing entity and character references, CR, LF and
    // CR-LF line ends, tabs, spaces and multi-byte UTF-8.
    static const char* const texts[] = {"plain",         " lead and trail ", "a &amp; b &lt;c&gt; &quot;&apos;",
                                        "&#233;&#xE9;&#x1F600;", "crlf\r\nlf\ncr\rlfcr\n\r.", "caf\xC3\xA9",
                                        "\t",             "&#38;#60;",        "x&#10;y"};
    static const char* const names[] = {"a", "b:c", "_d", "e.f-1", "\xC3\xA9l"};
    std::string out;
    // The lambda is held in a std::function so it can call itself for nested elements; it appends
    // to out through the captured reference.
    const std::function<void(int)> element = [&](int depth) {
        const std::string name = names[random() % std::size(names)];
        out += "<" + name;
        // Each element gets zero to two attributes, named k0 and k1. Each takes a random quote
        // character, an optional line break before its name and optional spaces around the equals
        // sign.
        const unsigned attributes = random() % 3;
        for (unsigned i = 0; i < attributes; ++i) {
            const char quote = random() % 2 ? '"' : '\'';
            out += std::string(random() % 2 ? " " : "\n ") + "k" + std::to_string(i) + (random() % 2 ? "=" : " = ") +
                   quote + texts[random() % std::size(texts)] + quote;
        }
        // One element in five closes itself and gets no children.
        if (random() % 5 == 0) {
            out += "/>";
            return;
        }
        out += '>';
        // Up to depth 4 an element gets zero to four children, and deeper ones at most one, which
        // keeps the recursion and the document size bounded.
        const unsigned children = depth > 4 ? random() % 2 : random() % 5;
        for (unsigned i = 0; i < children; ++i) {
            // There are six outcomes: text, a comment, a CDATA section, whitespace or a
            // DOCTYPE-like node, and two that nest an element, so a child element comes up a third
            // of the time.
            switch (random() % 6) {
            case 0: out += texts[random() % std::size(texts)]; break;
            case 1: out += "<!-- note -->"; break;
            case 2: out += "<![CDATA[<raw> &amp;\r\n]]>"; break;
            case 3: out += random() % 2 ? "\n  " : "<!DOCTYPE inner>"; break;
            default: element(depth + 1); break;
            }
        }
        // One close tag in four has a space before ">".
        out += "</" + name + (random() % 4 == 0 ? " >" : ">");
    };
    // An optional declaration and comment before the root, and an optional comment after it, put
    // nodes on both sides of the root element.
    out += random() % 2 ? "<?xml version=\"1.0\"?>\r\n<!-- head -->\n" : "";
    element(0);
    out += random() % 2 ? "\n<!-- tail -->\n" : "";
    return out;
}

// Documents the direct reading takes, and its edges: both ways build the
// same tree, or fail alike.
TEST(XmlTreeTest, TheDirectReadingBuildsWhatTheParserBuilds) {
    // ReadPlainXmlTree must accept every input in this list (checked below), and the list also
    // feeds the comparison of the two readings.
    std::vector<std::string> plain = {
        "<a>hi</a>", "<a/>", R"(<a z="1" b='2'><c k="v"/></a>)", "<a>lead<b>x</b>trail</a>", "<a><b/>one<c/>two</a>",
        "<a><!--c--><b/><!--d--><c/></a>", "<a><!--c-->text</a>", "<a><![CDATA[<x>]]></a>",
        "<a><b/><![CDATA[1 < 2]]></a>", "<a><b/><!DOCTYPE x></a>", "<a><!DOCTYPE x>text</a>", "<a>&lt;&#233;</a>",
        "<a> <b/> </a>", "<a>  </a>",
        "<a>\r\n x\r\n</a>", "<a v=\"1\r\n2\r3\n\r4\"/>", "<a v='&quot;&amp;&#x41;&#65;'/>", "<a x='1'y=\"2\"/>",
        "<a\n x = '1'\t/>", "<a></a \n>", "\xEF\xBB\xBF<a/>", " \n\xEF\xBB\xBF \n<a/>",
        "<?xml version=\"1.0\"?><?pi x?><!--c--><a/>",
        "<a/><!--after-->\n", "<a>\v<b/>\f</a>", "<a>&#x10FFFF;&#xD800;&#1114111;</a>", "<a.b-c:d_e1/>",
        "<\xC3\xA9l>\xC3\xA9</\xC3\xA9l>", "<a>x&#10;y</a>", "<a><b>1</b><b>2</b></a>",
        NestedElements(64)};
    // Seeds 1 to 40 add forty generated documents.
    for (unsigned seed = 1; seed <= 40; ++seed) plain.push_back(MixedXml(seed));
    std::vector<std::string> texts = plain;
    // ReadPlainXmlTree must decline every input here. The entries built as std::string(pointer,
    // length) give explicit lengths so that their embedded NUL bytes stay in the text.
    const std::vector<std::string> edges = {
        // References the direct reading leaves to the parser.
        "<a>&bogus;</a>", "<a>a &amp; b & c</a>", "<a>&#0;</a>", "<a>&#X41;</a>", "<a>&#12a;</a>", "<a>&#;</a>",
        "<a>&#x110000000;</a>", "<a>&#12345678;</a>", "<a>&amp;&#x;</a>", "<a v='&lt'/>", "<a>&bogus;<b/></a>",
        // Text, markup and errors around and inside the root.
        "x<a/>", "<a/>x", "<a/><b/>", "<a/></b>", "<!DOCTYPE a><a/>", "<!--c--><?xml?><a/>", "<![CDATA[x]]><a/>",
        "<a/><![CDATA[x]]>", "<?xml version=\"1.0\"?>", "", "<a>", "<a", "<a x=1/>", "<a x='1' x='2'/>", "< a/>",
        "</a>", "<a></ a>", "<a></a x='1'>", "<a></a/>", "<a></b>", "<a><b></a>", "<a><?pi?></a>", "<a><![CDATA[x</a>",
        "<a><!-- x</a>", "<a><!DOCTYPE</a>", "<a>text", "<a/>\xEF\xBB\xBF", std::string("<a>x\0y</a>", 10),
        std::string("<a/>\0", 5), "<a b/>", "<a/ >", "<a =''/>",
        // Nesting around the direct reading's limit and the parser's.
        NestedElements(65), NestedElements(98), NestedElements(99), NestedElements(100)};
    texts.insert(texts.end(), edges.begin(), edges.end());

    // Every input, plain or edge, must give the same success flag, the same error text and the
    // same flattened tree both ways.
    for (const std::string& text : texts) {
        TreeNode direct;
        TreeNode general;
        std::string directError;
        std::string generalError;
        const bool directBuilt = BuildXmlTreeFromText(text, direct, directError);
        const bool generalBuilt = BuildXmlTreeFromTextThroughParser(text, general, generalError);
        EXPECT_EQ(directBuilt, generalBuilt) << text;
        EXPECT_EQ(directError, generalError) << text;
        EXPECT_EQ(Flatten(direct), Flatten(general)) << text;
    }
    // The plain documents are read directly, the edges left to the parser
    // with the root untouched.
    for (const std::string& text : plain) {
        TreeNode root;
        EXPECT_TRUE(ReadPlainXmlTree(text, root)) << text;
    }
    for (const std::string& text : edges) {
        TreeNode root;
        // A marker name on the root shows whether a declined read touched it. The expected
        // "[kept||]" also means no value, kind or children were added.
        root.Name = "kept";
        EXPECT_FALSE(ReadPlainXmlTree(text, root)) << text;
        EXPECT_EQ(Flatten(root), "[kept||]") << text;
    }
}

TEST(XmlTreeTest, NullNodeAndCommentAddNothing) {
    TreeNode root;
    // A null node adds nothing to the root.
    BuildXmlTree(root, nullptr);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse("<!--only--><r/>"), tinyxml2::XML_SUCCESS);
    // FirstChild here is the comment, which also adds nothing, so the root is still empty after
    // both calls.
    BuildXmlTree(root, document.FirstChild());
    EXPECT_TRUE(root.Children.empty());
}

}  // namespace
