#pragma once
// The tree of a JSON or XML body: name, value and type of every node, for
// the tree view. Pure data work on byte strings (UTF-8 as received); the view
// makes display text of them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tinyxml2 {
class XMLNode;
}

namespace velmora::ui {

// Type words of the nodes.
inline constexpr std::string_view kTreeTypeNull = "Null";
inline constexpr std::string_view kTreeTypeInt = "Int";
inline constexpr std::string_view kTreeTypeUint = "Uint";
inline constexpr std::string_view kTreeTypeReal = "Real";
inline constexpr std::string_view kTreeTypeString = "String";
inline constexpr std::string_view kTreeTypeBoolean = "Boolean";
inline constexpr std::string_view kTreeTypeArray = "Array";
inline constexpr std::string_view kTreeTypeObject = "Object";
inline constexpr std::string_view kTreeTypeDocument = "Document";
inline constexpr std::string_view kTreeTypeElement = "Element";
inline constexpr std::string_view kTreeTypeText = "Text";
inline constexpr std::string_view kTreeTypeDeclaration = "Declaration";
inline constexpr std::string_view kTreeTypeUnknown = "Unknown";
// The view's message rows ("Invalid JSON", "Content too large").
inline constexpr std::string_view kTreeTypeError = "Error";

struct TreeNodeAttribute {
    std::string Name;
    std::string Value;
};

// A node owns its attributes and its children; destroying it destroys them.
struct TreeNode {
    std::string Name;   // member name, "[index]", element name, or a fixed word
    std::string Value;  // scalar value, element text, or empty
    std::string Type;   // one of the type words above
    std::vector<std::unique_ptr<TreeNodeAttribute>> Attributes;  // XML, in document order
    std::vector<std::unique_ptr<TreeNode>> Children;

    // Appends a child with these texts and returns it.
    TreeNode& AddChild(std::string_view name, std::string_view value, std::string_view type);
};

// Parses `text` (ReadJson: comments allowed, any value at the root, text
// after it ignored) and fills the tree: an object or array root is taken by
// `root` itself (its name is left alone), any other value by one child with
// an empty name. Array elements are named "[0]", "[1]" ...; object members
// come in the reader's order, by ascending bytes of their names, and of a
// repeated name only the last value exists. On failure returns false with the
// reader's message in `error` and `root` untouched.
bool BuildJsonTree(std::string_view text, TreeNode& root, std::string& error);

// BuildJsonTree always through the general reader and its value (which
// BuildJsonTree takes for a text that is not plain JSON: comments, lax
// numbers, errors); the same tree, slower.
bool BuildJsonTreeThroughReader(std::string_view text, TreeNode& root, std::string& error);

// How ReadPlainJsonTree writes a real number: as the tree shows it (see
// BuildJsonTree), or as the styled writer of json_text.h writes it ("%.17g",
// ".0" added to a whole number).
enum class JsonRealText { Tree, Writer };

// Fills the empty `root` with the value of `text` when the text is plain
// JSON: no comments, numbers as the grammar writes them (integers that fit
// 64 bits, reals that are finite and not rounded into the subnormal range),
// escapes that stand for whole characters, nesting up to 256 deep; text after
// the value is ignored and given in `rest` (when not null) without the blanks
// before it. The nodes are what BuildJsonTree makes of the same text (the
// root takes the value itself, scalar or not). False for any other text, with
// `root` left in an unspecified state: the general reader decides on it
// (comments, lax numbers, errors).
bool ReadPlainJsonTree(std::string_view text, TreeNode& root, JsonRealText reals, std::string_view* rest = nullptr);

// Appends to `root` the tree of the XML document `text` as tinyxml2 parses
// it (entities processed, white space kept): what BuildXmlTree appends for
// the document's first element, nothing when it has none. On failure returns
// false with tinyxml2's error name in `error` and `root` untouched. A plain
// document (see ReadPlainXmlTree) is read straight from the text, any other
// through tinyxml2.
bool BuildXmlTreeFromText(std::string_view text, TreeNode& root, std::string& error);

// BuildXmlTreeFromText always through tinyxml2; the same tree, slower.
bool BuildXmlTreeFromTextThroughParser(std::string_view text, TreeNode& root, std::string& error);

// Appends to `root` what BuildXmlTreeFromText appends, reading the text
// itself, when the document is plain XML: before its first element only
// blanks, a byte order mark, declarations and comments, after it blanks and
// comments; no zero byte; names start right after their '<' and closing tags
// are "</name>" (blanks before the '>' allowed); references only of the five
// named entities and of characters (&#N; up to 7 digits, &#xH; up to 6,
// from 1 to 0x1FFFFF); elements nested up to 64 deep. False for any other text, with
// `root` untouched: the parser decides on it (errors included).
bool ReadPlainXmlTree(std::string_view text, TreeNode& root);

// Appends the subtree of `node` under `parent`: one child for the node
// (document, element with its attributes and, when it has no child element
// and its first child is a text, that text as its value; text and CDATA
// named by their text; declaration; unknown), and below it the node's
// children from its first child element on. Comments add nothing, nor does
// text before the first child element. A null node adds nothing.
void BuildXmlTree(TreeNode& parent, const tinyxml2::XMLNode* node);

}  // namespace velmora::ui
