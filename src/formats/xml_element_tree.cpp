/*
 * Keeps the tree flat: elements and attributes sit in two vectors and refer to each other by
 * index, with kNone ending a child or sibling chain, and an XmlElementRef is just a tree pointer
 * and an index. Each element's attributes form one contiguous run from firstAttribute, because
 * AddAttribute always extends the element added last, so all of an element's attributes must come
 * before the next AddElement. CopyFrom drives the same builder over a tinyxml2 subtree, and
 * MoveViews re-points the views when the parsed text is copied.
 */
#include "formats/xml_element_tree.h"

#include <tinyxml2.h>

namespace velmora::formats {

std::string_view XmlElementRef::Name() const { return tree_->elements_[index_].name; }

std::optional<std::string_view> XmlElementRef::Attribute(std::string_view name) const {
    const XmlElementTree::Element& element = tree_->elements_[index_];
    const XmlElementTree::Attr* attributes = tree_->attributes_.data() + element.firstAttribute;
    const uint32_t count = element.attributeCount;
    // From the attribute after the last one found, wrapping around once.
    uint32_t at = element.attributeHint;
    for (uint32_t tried = 0; tried < count; ++tried, ++at) {
        if (at >= count) at = 0;
        if (attributes[at].name == name) {
            element.attributeHint = at + 1;
            return attributes[at].value;
        }
    }
    return std::nullopt;
}

XmlElementRef XmlElementRef::Named(uint32_t from, std::string_view name) const {
    // Walks the sibling chain from `from`, which may itself be kNone when there is no child or
    // sibling.
    for (uint32_t at = from; at != XmlElementTree::kNone; at = tree_->elements_[at].nextSibling) {
        if (tree_->elements_[at].name == name) return XmlElementRef(tree_, at);
    }
    return {};
}

XmlElementRef XmlElementRef::FirstChildElement() const {
    const uint32_t first = tree_->elements_[index_].firstChild;
    return first == XmlElementTree::kNone ? XmlElementRef() : XmlElementRef(tree_, first);
}

XmlElementRef XmlElementRef::FirstChildElement(std::string_view name) const {
    return Named(tree_->elements_[index_].firstChild, name);
}

XmlElementRef XmlElementRef::NextSiblingElement() const {
    const uint32_t next = tree_->elements_[index_].nextSibling;
    return next == XmlElementTree::kNone ? XmlElementRef() : XmlElementRef(tree_, next);
}

XmlElementRef XmlElementRef::NextSiblingElement(std::string_view name) const {
    return Named(tree_->elements_[index_].nextSibling, name);
}

std::optional<std::string_view> XmlElementRef::FirstChildCData() const {
    const XmlElementTree::Element& element = tree_->elements_[index_];
    // Only the first child counts: a CDATA section after an element or comment gives nothing.
    if (element.firstChildKind != XmlElementTree::FirstChildKind::CData) return std::nullopt;
    return element.cdata;
}

void XmlElementTree::MoveViews(const char* from, size_t size, const char* to) {
    const auto start = reinterpret_cast<uintptr_t>(from);
    auto move = [&](std::string_view& view) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(view.data());
        // The view is moved only when it lies wholly inside the block, its start at or after from
        // and its end no further than size bytes on; null views are left alone.
        if (view.data() != nullptr && at >= start && at - start + view.size() <= size)
            view = std::string_view(to + (at - start), view.size());
    };
    for (Element& element : elements_) {
        move(element.name);
        move(element.cdata);
    }
    for (Attr& attribute : attributes_) {
        move(attribute.name);
        move(attribute.value);
    }
}

void XmlElementTree::Clear() {
    // clear() keeps the vectors' capacity, so a reused tree does not reallocate.
    elements_.clear();
    attributes_.clear();
}

XmlElementRef XmlElementTree::Root() const { return elements_.empty() ? XmlElementRef() : XmlElementRef(this, 0); }

XmlElementTree::Index XmlElementTree::AddElement(Index parent, std::string_view name) {
    const auto index = static_cast<Index>(elements_.size());
    Element& element = elements_.emplace_back();
    element.name = name;
    element.firstAttribute = static_cast<Index>(attributes_.size());
    if (parent != kNone) {
        Element& up = elements_[parent];
        // lastChild lets a new child be linked after its previous sibling in constant time,
        // without walking the chain.
        if (up.lastChild == kNone) {
            up.firstChild = index;
        } else {
            elements_[up.lastChild].nextSibling = index;
        }
        up.lastChild = index;
        // Only the first child decides the kind; a later element leaves an earlier CData or Other
        // mark as it is.
        if (up.firstChildKind == FirstChildKind::None) up.firstChildKind = FirstChildKind::Element;
    }
    return index;
}

void XmlElementTree::AddAttribute(std::string_view name, std::string_view value) {
    attributes_.push_back({name, value});
    ++elements_.back().attributeCount;
}

bool XmlElementTree::LastElementHasAttribute(std::string_view name) const {
    const Element& element = elements_.back();
    for (Index i = 0; i < element.attributeCount; ++i) {
        if (attributes_[element.firstAttribute + i].name == name) return true;
    }
    return false;
}

void XmlElementTree::AddCData(Index parent, std::string_view text) {
    Element& element = elements_[parent];
    // A CDATA section after any other first child is ignored.
    if (element.firstChildKind != FirstChildKind::None) return;
    element.firstChildKind = FirstChildKind::CData;
    element.cdata = text;
}

void XmlElementTree::AddOtherChild(Index parent) {
    Element& element = elements_[parent];
    if (element.firstChildKind == FirstChildKind::None) element.firstChildKind = FirstChildKind::Other;
}

void XmlElementTree::CopyFrom(const tinyxml2::XMLElement& root) {
    Clear();
    // Depth first without recursion: each open element and its next child.
    struct Open {
        Index index;
        const tinyxml2::XMLNode* next;
    };
    std::vector<Open> open;
    auto addElement = [&](Index parent, const tinyxml2::XMLElement& element) {
        const Index index = AddElement(parent, element.Name());
        for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
            AddAttribute(a->Name(), a->Value());
        }
        open.push_back({index, element.FirstChild()});
    };
    addElement(kNone, root);
    while (!open.empty()) {
        Open& top = open.back();
        const tinyxml2::XMLNode* child = top.next;
        if (child == nullptr) {
            open.pop_back();
            continue;
        }
        top.next = child->NextSibling();
        const Index parent = top.index;  // `top` may move when an element is opened
        if (const tinyxml2::XMLElement* element = child->ToElement()) {
            addElement(parent, *element);
        } else if (const tinyxml2::XMLText* text = child->ToText(); text && text->CData()) {
            AddCData(parent, text->Value());
        } else {
            AddOtherChild(parent);
        }
    }
}

}  // namespace velmora::formats
