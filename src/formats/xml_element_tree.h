#pragma once
// One XML element and everything below it, held as views into the text it
// was parsed from: each element's name, its attributes in order, its child
// elements in order, and whether its first child is a CDATA section (with
// that section's text). This is what the session-record reader walks,
// whichever parser produced the element: the streaming session reader fills
// a tree directly, and a tinyxml2 element is copied in with CopyFrom.
//
// The views stay valid as long as the parsed text (or tinyxml2 document)
// does. A tree is reused by clearing it, which keeps its storage.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace velmora::formats {

class XmlElementTree;

// An element of a tree, or no element (false) where a lookup found none.
class XmlElementRef {
public:
    XmlElementRef() = default;

    explicit operator bool() const { return tree_ != nullptr; }
    std::string_view Name() const;
    // The value of the attribute of that name; nothing when it is absent.
    std::optional<std::string_view> Attribute(std::string_view name) const;
    // The first child element (of that name), and the next sibling element
    // (of that name).
    XmlElementRef FirstChildElement() const;
    XmlElementRef FirstChildElement(std::string_view name) const;
    XmlElementRef NextSiblingElement() const;
    XmlElementRef NextSiblingElement(std::string_view name) const;
    // The text of the CDATA section that is the element's first child;
    // nothing when the first child is anything else, or there is none.
    std::optional<std::string_view> FirstChildCData() const;

private:
    friend class XmlElementTree;
    XmlElementRef(const XmlElementTree* tree, uint32_t index) : tree_(tree), index_(index) {}
    XmlElementRef Named(uint32_t from, std::string_view name) const;

    const XmlElementTree* tree_ = nullptr;
    uint32_t index_ = 0;
};

class XmlElementTree {
public:
    using Index = uint32_t;
    static constexpr Index kNone = UINT32_MAX;

    void Clear();
    // The first element added; a null ref while the tree is empty.
    XmlElementRef Root() const;

    // Building, in document order. AddElement appends an element as the last
    // child of `parent` (kNone for the root, which must come first);
    // AddAttribute gives the element added last one more attribute (names
    // must differ within an element); AddCData and AddOtherChild note a
    // child that is no element (text, comment, ...), which matters only when
    // it is the first child.
    Index AddElement(Index parent, std::string_view name);
    void AddAttribute(std::string_view name, std::string_view value);
    void AddCData(Index parent, std::string_view text);
    void AddOtherChild(Index parent);
    std::string_view NameOf(Index element) const { return elements_[element].name; }
    // Whether the element added last already has an attribute of that name.
    bool LastElementHasAttribute(std::string_view name) const;

    // Replaces the tree with `element` and everything below it (the views
    // point into the tinyxml2 document).
    void CopyFrom(const tinyxml2::XMLElement& element);

    // Points the views into the `size` bytes at `from` to the same places in
    // a copy of those bytes at `to`, so that the tree outlives the text it
    // was parsed from. Views elsewhere stay as they are.
    void MoveViews(const char* from, size_t size, const char* to);

private:
    friend class XmlElementRef;
    enum class FirstChildKind : uint8_t { None, Element, CData, Other };
    struct Attr {
        std::string_view name;
        std::string_view value;
    };
    struct Element {
        std::string_view name;
        std::string_view cdata;  // the first child's text when it is a CDATA section
        Index firstAttribute = 0;
        Index attributeCount = 0;
        Index firstChild = kNone;  // elements only
        Index lastChild = kNone;
        Index nextSibling = kNone;
        FirstChildKind firstChildKind = FirstChildKind::None;
        // Where the last attribute lookup succeeded: readers ask for the
        // attributes mostly in the order they were written.
        mutable Index attributeHint = 0;
    };

    std::vector<Element> elements_;
    std::vector<Attr> attributes_;
};

}  // namespace velmora::formats
