#include "views/core/content_tree.h"

#include <charconv>
#include <exception>
#include <string>
#include <system_error>

#include <json/value.h>
#include <tinyxml2.h>

#include "views/core/json_text.h"

namespace velmora::ui {

namespace {

// "%.16g" in the "C" locale (at most 31 characters), with the leading zeros
// of an exponent's digits removed: 1e+05 becomes 1e+5, a zero exponent e+0.
// A number of the document is shown as JSON writes it, whatever the locale.
std::string FormatJsonReal(double value) {
    char buffer[31];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    std::string text(buffer, error == std::errc() ? end : buffer);
    const size_t e = text.find_first_of("eE");
    if (e == std::string::npos) return text;
    size_t digits = e + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    const size_t firstNonZero = text.find_first_not_of('0', digits);
    if (firstNonZero == std::string::npos) {
        text.replace(digits, std::string::npos, "0");
    } else {
        text.erase(digits, firstNonZero - digits);
    }
    return text;
}

void FillJsonNode(TreeNode& node, const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue:
        node.Type = kTreeTypeNull;
        break;
    case Json::intValue:
        node.Value = std::to_string(value.asLargestInt());
        node.Type = kTreeTypeInt;
        break;
    case Json::uintValue:
        node.Value = std::to_string(value.asLargestUInt());
        node.Type = kTreeTypeUint;
        break;
    case Json::realValue:
        node.Value = FormatJsonReal(value.asDouble());
        node.Type = kTreeTypeReal;
        break;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (value.getString(&begin, &end)) node.Value.assign(begin, static_cast<size_t>(end - begin));
        node.Type = kTreeTypeString;
        break;
    }
    case Json::booleanValue:
        node.Value = value.asBool() ? "true" : "false";
        node.Type = kTreeTypeBoolean;
        break;
    case Json::arrayValue:
        node.Type = kTreeTypeArray;
        node.Children.reserve(value.size());
        // The elements in index order (an index lookup would search the reader's map each time).
        for (auto it = value.begin(); it != value.end(); ++it) {
            char name[16] = "[";
            char* end = std::to_chars(name + 1, name + sizeof name - 1, it.index()).ptr;
            *end++ = ']';
            FillJsonNode(node.AddChild(std::string_view(name, static_cast<size_t>(end - name)), {}, {}), *it);
        }
        break;
    case Json::objectValue:
        node.Type = kTreeTypeObject;
        node.Children.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The member's name as the reader keeps it, without a copy of its own.
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            FillJsonNode(node.AddChild(name != nullptr ? std::string_view(name, static_cast<size_t>(end - name))
                                                       : std::string_view(),
                                       {}, {}),
                         *it);
        }
        break;
    }
}

}  // namespace

TreeNode& TreeNode::AddChild(std::string_view name, std::string_view value, std::string_view type) {
    auto child = std::make_unique<TreeNode>();
    child->Name = name;
    child->Value = value;
    child->Type = type;
    Children.push_back(std::move(child));
    return *Children.back();
}

bool BuildJsonTree(std::string_view text, TreeNode& root, std::string& error) {
    try {
        Json::Value value;
        // The tree shows no comments.
        if (!ReadJson(text, value, error, false)) return false;
        // Built apart and then handed over, so that a failure leaves the root
        // as it was.
        TreeNode built;
        FillJsonNode(built, value);
        if (value.isObject() || value.isArray()) {
            root.Children.reserve(root.Children.size() + built.Children.size());
            root.Value = std::move(built.Value);
            root.Type = std::move(built.Type);
            for (auto& child : built.Children) root.Children.push_back(std::move(child));
        } else {
            auto child = std::make_unique<TreeNode>(std::move(built));
            root.Children.push_back(std::move(child));
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void BuildXmlTree(TreeNode& parent, const tinyxml2::XMLNode* node) {
    if (node == nullptr || node->ToComment() != nullptr) return;
    TreeNode& added = parent.AddChild({}, {}, {});
    if (node->ToDocument() != nullptr) {
        added.Name = added.Type = kTreeTypeDocument;
    } else if (const tinyxml2::XMLElement* element = node->ToElement()) {
        added.Name = element->Name();
        added.Type = kTreeTypeElement;
        const tinyxml2::XMLNode* first = element->FirstChild();
        if (element->FirstChildElement() == nullptr && first != nullptr && first->ToText() != nullptr) {
            added.Value = first->Value();
        }
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
            added.Attributes.push_back(std::make_unique<TreeNodeAttribute>(TreeNodeAttribute{a->Name(), a->Value()}));
        }
    } else if (node->ToText() != nullptr) {
        added.Name = node->Value();
        added.Type = kTreeTypeText;
    } else if (node->ToDeclaration() != nullptr) {
        added.Name = added.Type = kTreeTypeDeclaration;
    } else {
        added.Name = added.Type = kTreeTypeUnknown;
    }
    for (const tinyxml2::XMLNode* child = node->FirstChildElement(); child != nullptr; child = child->NextSibling()) {
        BuildXmlTree(added, child);
    }
}

}  // namespace velmora::ui
