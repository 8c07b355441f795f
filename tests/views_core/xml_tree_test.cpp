#include <gtest/gtest.h>

#include <string>

#include <tinyxml2.h>

#include "views/core/content_tree.h"
#include "views_core/tree_text.h"

using namespace velmora::ui;

namespace {

// The children that BuildXmlTree appends for `node` of the parsed `xml`.
std::string TreeOf(const std::string& xml, bool wholeDocument) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return "parse error";
    TreeNode root;
    BuildXmlTree(root, wholeDocument ? static_cast<const tinyxml2::XMLNode*>(&document) : document.FirstChildElement());
    return Flatten(root);
}

TEST(XmlTreeTest, FromTheFirstRootElement) {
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
    for (const auto& c : cases) EXPECT_EQ(TreeOf(c.xml, false), c.tree) << c.name;
}

TEST(XmlTreeTest, FromTheDocument) {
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
    ASSERT_EQ(document.Parse("<?xml version=\"1.0\"?><r/>"), tinyxml2::XML_SUCCESS);
    TreeNode root;
    BuildXmlTree(root, document.FirstChild());
    EXPECT_EQ(Flatten(root), "[||]{[Declaration||Declaration]}");
}

TEST(XmlTreeTest, NullNodeAndCommentAddNothing) {
    TreeNode root;
    BuildXmlTree(root, nullptr);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse("<!--only--><r/>"), tinyxml2::XML_SUCCESS);
    BuildXmlTree(root, document.FirstChild());
    EXPECT_TRUE(root.Children.empty());
}

}  // namespace
