/*
 * Turns an XML or JSON body into a TreeNode tree, and that tree into report-model rows.
 * BuildTreeFromBody checks the head's content type and whether the body is complete, then passes
 * the limited body text to BuildTreeFromText, which parses it or leaves one explanatory row under
 * the root. Each row's three cells are in name, value, type order, matching the item indices that
 * SetUpTreeColumns gives its columns. LayOutTreeStrip stands apart and derives the strip, box and
 * grid rectangles from the client size and dpi.
 */
#include "views/core/tree_view_rows.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "platform/text_bytes.h"
#include "session/body_text.h"
#include "session/content_extension.h"
#include "widgets/core/dpi.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// An empty text also counts, because find_first_not_of then returns npos, so an empty body gives
// no rows and no error row.
bool IsOnlyWhiteSpace(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void AddErrorRow(TreeNode& root, std::string_view name, std::string_view value) {
    root.AddChild(name, value, kTreeTypeError);
}

// Adds one record under `parent` (null for a top-level row), keyed by the address of the node or
// attribute. Name and value go through BytesToUtf8, while the type is used as it is. Returns null
// when the model refuses the record, so callers count only the rows actually added.
ReportRecord* AddRow(ReportModel& model, StoredCellSource& cells, ReportRecord* parent, std::string_view name,
                     std::string_view value, std::string_view type, const void* key) {
    ReportRecord* record = model.AddRecord(const_cast<void*>(key), parent);
    if (!record) return nullptr;
    std::vector<std::unique_ptr<StoredCell>> row;
    row.reserve(3);
    row.push_back(MakePlainCell(BytesToUtf8(name)));
    row.push_back(MakePlainCell(BytesToUtf8(value)));
    row.push_back(MakePlainCell(type));
    cells.SetCells(*record, std::move(row));
    return record;
}

// Works depth first: the node's row, then one child row per attribute, then each child's subtree
// under the node's row. A refused node record returns 0 and drops its whole subtree, while a
// refused attribute is only left uncounted. For example, a node with two attributes and one leaf
// child gives 4.
size_t AddNodeRows(ReportModel& model, StoredCellSource& cells, ReportRecord* parent, const TreeNode& node) {
    ReportRecord* record = AddRow(model, cells, parent, node.Name, node.Value, node.Type, &node);
    if (!record) return 0;
    size_t added = 1;
    for (const auto& attribute : node.Attributes) {
        if (AddRow(model, cells, record, attribute->Name, attribute->Value, kTreeAttributeType, attribute.get()))
            ++added;
    }
    for (const auto& child : node.Children) added += AddNodeRows(model, cells, record, *child);
    return added;
}

}  // namespace

bool IsXmlContentType(std::string_view head) { return GetContentFileExtension(head, "") == "xml"; }

bool IsJsonContentType(std::string_view head) { return GetContentFileExtension(head, "") == "json"; }

void BuildTreeFromText(TreeBodyKind kind, std::string_view text, bool truncated, TreeNode& root) {
    // Truncation is checked before anything else, so a cut body is never parsed, even when its
    // start would parse.
    if (truncated) {
        AddErrorRow(root, kTreeTooLargeName, kTreeTooLargeNote);
        return;
    }
    if (IsOnlyWhiteSpace(text)) return;
    std::string error;
    if (kind == TreeBodyKind::Xml) {
        if (!BuildXmlTreeFromText(text, root, error)) AddErrorRow(root, kTreeInvalidXmlName, error);
        return;
    }
    // Any kind other than Xml is parsed as JSON.
    if (!BuildJsonTree(text, root, error)) AddErrorRow(root, kTreeInvalidJsonName, error);
}

void BuildTreeFromBody(TreeBodyKind kind, std::string_view head, const MessagePart& part, bool incomplete,
                       TreeNode& root) {
    const bool typeFits = kind == TreeBodyKind::Xml ? IsXmlContentType(head) : IsJsonContentType(head);
    if (!typeFits || incomplete) return;
    // The limited read reports a cut through this out-parameter, and any non-zero value counts as
    // truncated.
    int truncated = 0;
    const std::string text = GetContentTextLimited(part, &truncated);
    BuildTreeFromText(kind, text, truncated != 0, root);
}

void SetUpTreeColumns(ReportModel& model) {
    // Clearing first keeps a repeated setup from adding a second set of columns.
    model.RemoveAllColumns();
    for (auto [item, caption, width] : {std::tuple{kTreeNameItem, "Name", 100}, std::tuple{kTreeValueItem, "Value", 100},
                                        std::tuple{kTreeTypeItem, "Type", 80}}) {
        ReportColumn* column = model.AddColumn(item, caption, width);
        column->SetSortable(false);
        column->SetAutoSize(true);
    }
    model.SetTreeColumn(kTreeNameItem);
    // Header sorting is off for each column, and any earlier sort order is dropped as well.
    model.ClearSortOrder();
    model.SetParentVisibleMode(true);
}

size_t AddTreeRows(ReportModel& model, StoredCellSource& cells, const TreeNode& root) {
    size_t added = 0;
    // The root itself gets no row, so its children become the top-level rows.
    for (const auto& child : root.Children) added += AddNodeRows(model, cells, nullptr, *child);
    // Every row starts expanded; one pass instead of one per record.
    if (added > 0) model.ExpandAll();
    return added;
}

// At 96 dpi with width 500, height 300 and barWidth 17: the strip is 27 high, the grid is left 0,
// top 27, 500 wide and 273 high, and the box is at 4,0, 475 wide (500 - 8 - 17) and 23 high. A
// negative barWidth counts as 0, and a negative width or height clamps to 0.
TreeStripLayout LayOutTreeStrip(int width, int height, int dpi, int barWidth) {
    TreeStripLayout layout;
    const int boxHeight = ScaleByDpi(23, dpi);
    const int margin = ScaleByDpi(4, dpi);
    layout.StripHeight = boxHeight + ScaleByDpi(4, dpi);
    layout.Grid = {0, layout.StripHeight, std::max(width, 0), std::max(height - layout.StripHeight, 0)};
    layout.FilterBox = {margin, ScaleByDpi(0, dpi), std::max(width - margin * 2 - std::max(barWidth, 0), 0), boxHeight};
    return layout;
}

}  // namespace velmora::ui
