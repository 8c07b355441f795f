#pragma once
// The toolkit-free half of the XML and JSON tree tabs: which heads they take,
// what a body becomes (a tree, one explanatory row, or nothing), the rows of
// a tree in the report model, and where the filter strip, its box and the
// grid lie.
#include <string_view>

#include "grid/core/report_model.h"
#include "grid/core/report_view_geometry.h"
#include "grid/core/stored_cells.h"
#include "session/message_part.h"
#include "views/core/content_tree.h"

namespace velmora::ui {

enum class TreeBodyKind { Xml, Json };

// The extension of the head's content type is exactly "xml" ("json").
bool IsXmlContentType(std::string_view head);
bool IsJsonContentType(std::string_view head);

// Names of the explanatory rows (type kTreeTypeError).
inline constexpr std::string_view kTreeTooLargeName = "Content too large";
inline constexpr std::string_view kTreeTooLargeNote =
    "The body is too large to be shown as a tree. Save it to a file and open it with an external viewer.";
inline constexpr std::string_view kTreeInvalidXmlName = "Invalid XML";
inline constexpr std::string_view kTreeInvalidJsonName = "Invalid JSON";

// Fills the empty `root` from body text: a truncated text gives the one
// too-large row; a text of only blanks, tabs, CR and LF gives nothing; else
// the parsed tree, or one "Invalid XML" row with tinyxml2's error name
// (nesting past its depth limit included) or one "Invalid JSON" row with the
// reader's message.
void BuildTreeFromText(TreeBodyKind kind, std::string_view text, bool truncated, TreeNode& root);

// The whole loading decision: nothing unless the head has the kind's content
// type and the body is complete; else BuildTreeFromText of the part's text as
// the text viewers limit it.
void BuildTreeFromBody(TreeBodyKind kind, std::string_view head, const session::MessagePart& part, bool incomplete,
                       TreeNode& root);

// Column item indices of the tree grid, and its captions.
inline constexpr int kTreeNameItem = 0;
inline constexpr int kTreeValueItem = 1;
inline constexpr int kTreeTypeItem = 2;
inline constexpr std::string_view kTreeAttributeType = "Attribute";

// The three columns (the name column carries the tree), no sorting by header,
// and the word filter keeping a parent of a passing row.
void SetUpTreeColumns(ReportModel& model);

// One row per node below `root`, recursively: the node's row, then a child
// row per attribute, then its child nodes' rows; every row expanded. Names
// and values are display text (bytes that are not UTF-8 as Latin-1
// characters). Returns the number of rows added.
size_t AddTreeRows(ReportModel& model, StoredCellSource& cells, const TreeNode& root);

// Where the tab's parts lie in its client area.
struct TreeStripLayout {
    int StripHeight = 0;
    ViewRect Grid;
    ViewRect FilterBox;
};
// The strip is 23 + 4 pixels high (at 96 dpi, scaled to `dpi`); the grid takes
// what is below it; the box is 23 high at the strip's top, indented by 4 on
// both sides and kept clear of the vertical bar (`barWidth`, 0 while hidden).
TreeStripLayout LayOutTreeStrip(int width, int height, int dpi, int barWidth);

}  // namespace velmora::ui
