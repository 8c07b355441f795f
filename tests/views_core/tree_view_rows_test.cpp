/*
 * Checks how a message body becomes a tree of name, value and type nodes, and how that tree fills
 * a report model. Built and Flatten reduce each parse to one string, so a case is one expected
 * line. BuildTreeFromText takes the text as given. BuildTreeFromBody first checks the response
 * head's content type and whether the body is complete. The rows test feeds a built tree through
 * SetUpTreeColumns and AddTreeRows into a ReportModel, whose cell source is set before the rows
 * are added and cleared at the end. The layout test checks the rectangles LayOutTreeStrip returns.
 */
#include "views/core/tree_view_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/body_text.h"
#include "tree_text.h"

using namespace velmora::ui;
using velmora::session::MessagePart;

namespace {

// Builds into a fresh root, so no case sees nodes left over from another one.
std::string Built(TreeBodyKind kind, std::string_view text, bool truncated = false) {
    TreeNode root;
    BuildTreeFromText(kind, text, truncated, root);
    return Flatten(root);
}

// Gives depth openers followed by depth closers; for example, Nested(2, "<a>", "</a>") is
// "<a><a></a></a>". The cases use it to push past the readers' nesting limits.
std::string Nested(int depth, std::string_view open, std::string_view close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// The truncated result is an empty root with one Error child, "Content too large", whose value is
// kTreeTooLargeNote. The first two cases show it wins even over text that parses.
const std::string kTooLarge = "[||]{[Content too large|" + std::string(kTreeTooLargeNote) + "|Error]}";

}  // namespace

// Empty or whitespace-only input gives a root with no children. A parse error gives one Error row
// whose value is the reader's error name; 2000 nested elements pass the XML depth limit. JSON
// array items are named "[0]", "[1]". An XML element's text becomes its value, and its attributes
// are kept apart from its children.
TEST(TreeViewLoading, TextBecomesTreeOrOneRow) {
    const struct {
        TreeBodyKind kind;
        std::string text;
        bool truncated;
        std::string expected;
    } cases[] = {
        {TreeBodyKind::Json, "{\"a\":1}", true, kTooLarge},
        {TreeBodyKind::Xml, "<a/>", true, kTooLarge},
        {TreeBodyKind::Xml, " \r\n\t ", false, "[||]"},
        {TreeBodyKind::Json, "", false, "[||]"},
        {TreeBodyKind::Xml, "<a><b></a>", false, "[||]{[Invalid XML|XML_ERROR_MISMATCHED_ELEMENT|Error]}"},
        {TreeBodyKind::Xml, Nested(2000, "<a>", "</a>"), false,
         "[||]{[Invalid XML|XML_ELEMENT_DEPTH_EXCEEDED|Error]}"},
        {TreeBodyKind::Json, "{\"a\":[1,true]}", false, "[||Object]{[a||Array]{[[0]|1|Int][[1]|true|Boolean]}}"},
        {TreeBodyKind::Xml, "<r k=\"v\"><c>t</c></r>", false, "[||]{[r||Element]@k=v{[c|t|Element]}}"},
    };
    // Only the first 40 characters go into the message, so the 2000-deep case stays readable.
    for (const auto& c : cases) EXPECT_EQ(Built(c.kind, c.text, c.truncated), c.expected) << c.text.substr(0, 40);

    // Errors of the JSON reader, nesting past its limit included, are one row.
    for (const std::string& bad : {std::string("{\"a\":"), Nested(100000, "[", "]")}) {
        TreeNode root;
        // Even 100000 nested arrays must come back as a row, not an exception. The error text
        // itself is not fixed here, only required to be non-empty.
        ASSERT_NO_THROW(BuildTreeFromText(TreeBodyKind::Json, bad, false, root));
        ASSERT_EQ(root.Children.size(), 1u);
        EXPECT_EQ(root.Children[0]->Name, kTreeInvalidJsonName);
        EXPECT_EQ(root.Children[0]->Type, kTreeTypeError);
        EXPECT_FALSE(root.Children[0]->Value.empty());
    }
}

TEST(TreeViewLoading, HeadTypeAndCompletenessDecide) {
    MessagePart part;
    const std::string body = "{\"k\":\"v\"}";
    // A result below 0 counts as a failed append.
    ASSERT_GE(part.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0), 0);
    const std::string json = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n\r\n";
    const std::string xml = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n";
    // The content type is read from the head; parameters after it, such as charset, still match. A
    // head without Content-Type is not JSON.
    EXPECT_TRUE(IsJsonContentType(json));
    EXPECT_FALSE(IsXmlContentType(json));
    EXPECT_TRUE(IsXmlContentType(xml));
    EXPECT_FALSE(IsJsonContentType("HTTP/1.1 200 OK\r\n\r\n"));
    // Only a complete body of the kind the head names gives the one row for member k. An
    // incomplete body or a mismatched kind leaves the root empty.
    const struct {
        TreeBodyKind kind;
        const std::string* head;
        bool incomplete;
        size_t rows;
    } cases[] = {
        {TreeBodyKind::Json, &json, false, 1},
        {TreeBodyKind::Json, &json, true, 0},
        {TreeBodyKind::Xml, &json, false, 0},
        {TreeBodyKind::Json, &xml, false, 0},
    };
    for (const auto& c : cases) {
        TreeNode root;
        BuildTreeFromBody(c.kind, *c.head, part, c.incomplete, root);
        EXPECT_EQ(root.Children.size(), c.rows);
    }
    // A body past the text viewers' limit gives the too-large row alone.
    MessagePart big;
    // Valid JSON, "[" then spaces then "]", 10 bytes past kTextViewerLimit, so only its size can
    // produce the too-large row.
    std::string huge(velmora::session::kTextViewerLimit + 10, ' ');
    huge.front() = '[';
    huge.back() = ']';
    ASSERT_GE(big.AppendChunk(1, huge.data(), static_cast<uint32_t>(huge.size()), 0), 0);
    TreeNode root;
    BuildTreeFromBody(TreeBodyKind::Json, json, big, false, root);
    EXPECT_EQ(Flatten(root), kTooLarge);
}

TEST(TreeViewRows, NodeThenAttributesThenChildrenAllExpanded) {
    TreeNode root;
    // The lone 0xFF byte in attribute b is kept; the expected caption below holds the two-byte
    // form the model shows for it.
    BuildTreeFromText(TreeBodyKind::Xml, "<r a=\"1\" b=\"\xFF\"><c>x</c><d n=\"2\"/></r>", false, root);
    ReportModel model;
    StoredCellSource cells;
    model.SetCellSource(&cells);
    SetUpTreeColumns(model);
    // The return counts the rows added, r, a, b, c, d and n, so 6; the empty root gets no row.
    EXPECT_EQ(AddTreeRows(model, cells, root), 6u);
    model.Populate();
    std::vector<std::string> rows;
    // Rows come out as each node, then its attributes, then its children, all expanded.
    for (int i = 0; i < model.GetRowCount(); ++i) {
        const ReportRecord& r = *model.GetRowRecord(i);
        EXPECT_TRUE(r.IsExpanded());
        rows.push_back(model.GetCaption(r, kTreeNameItem) + "|" + model.GetCaption(r, kTreeValueItem) + "|" +
                       model.GetCaption(r, kTreeTypeItem));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"r||Element", "a|1|Attribute", "b|\xC3\xBF|Attribute", "c|x|Element",
                                              "d||Element", "n|2|Attribute"}));
    // The name column carries the tree, and parent-visible mode keeps the ancestors of a filtered
    // row.
    EXPECT_EQ(model.GetTreeColumn(), kTreeNameItem);
    EXPECT_TRUE(model.IsParentVisibleMode());

    // Two words, each in any column, keep the rows holding both and their ancestors.
    model.SetFilterText("2 attribute");
    model.Populate();
    ASSERT_EQ(model.GetRowCount(), 3);
    EXPECT_EQ(model.GetCaption(*model.GetRowRecord(2), kTreeNameItem), "n");
    model.SetFilterText("");
    // Collapsed, only r shows; ExpandAll brings back all 6 rows without another Populate.
    model.CollapseAll();
    model.Populate();
    EXPECT_EQ(model.GetRowCount(), 1);
    model.ExpandAll();
    EXPECT_EQ(model.GetRowCount(), 6);
    // cells is destroyed before model, so the model's pointer to it is cleared first.
    model.SetCellSource(nullptr);
}

// At 96 dpi the strip is 27 high and doubles to 54 at 192. The grid takes the remaining height
// below it. The filter box is inset 4 on each side (8 at 192), and a bar of 17 narrows it from 392
// to 375. In a 6 by 10 window the grid height and the box width stop at 0 instead of going
// negative.
TEST(TreeViewLayout, StripBoxAndGrid) {
    const struct {
        int width, height, dpi, bar;
        TreeStripLayout expected;
    } cases[] = {
        {400, 300, 96, 0, {27, {0, 27, 400, 273}, {4, 0, 392, 23}}},
        {400, 300, 96, 17, {27, {0, 27, 400, 273}, {4, 0, 375, 23}}},
        {400, 300, 192, 0, {54, {0, 54, 400, 246}, {8, 0, 384, 46}}},
        {6, 10, 96, 17, {27, {0, 27, 6, 0}, {4, 0, 0, 23}}},
    };
    for (const auto& c : cases) {
        const TreeStripLayout got = LayOutTreeStrip(c.width, c.height, c.dpi, c.bar);
        EXPECT_EQ(got.StripHeight, c.expected.StripHeight);
        EXPECT_EQ(got.Grid, c.expected.Grid);
        EXPECT_EQ(got.FilterBox, c.expected.FilterBox);
    }
}
