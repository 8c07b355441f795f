#pragma once
// A tree in one line for comparing in tests: "[name|value|type]", the
// attributes as "@name=value", the children in braces, recursively.
#include <string>

#include "views/core/content_tree.h"

inline std::string Flatten(const velmora::ui::TreeNode& node) {
    std::string text = "[" + node.Name + "|" + node.Value + "|" + node.Type + "]";
    for (const auto& a : node.Attributes) text += "@" + a->Name + "=" + a->Value;
    if (node.Children.empty()) return text;
    text += "{";
    for (const auto& child : node.Children) text += Flatten(*child);
    return text + "}";
}
