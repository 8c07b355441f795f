#include "views/core/json_text.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <system_error>

#include <json/reader.h>
#include <json/writer.h>

#include "platform/text_bytes.h"
#include "views/core/content_tree.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// The code unit of a "\uXXXX" escape at `pos`, or -1 when there is none.
long EscapedCodeUnit(std::string_view text, size_t pos) {
    if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
    const char* digits = text.data() + pos + 2;
    unsigned unit = 0;
    const auto [end, error] = std::from_chars(digits, digits + 4, unit, 16);
    if (error != std::errc() || end != digits + 4) return -1;
    return static_cast<long>(unit);
}

bool IsHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Inside a string of the writer's text at `pos` (a backslash): appends the
// escape there, as UTF-8 when it stands for a character from U+0080 up, and
// returns the position after it.
size_t AppendEscape(std::string_view text, size_t pos, std::string& out) {
    const long unit = EscapedCodeUnit(text, pos);
    if (unit >= 0x80 && !IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
        AppendUtf8(out, static_cast<uint32_t>(unit));
        return pos + 6;
    }
    if (IsHighSurrogate(unit)) {
        const long low = EscapedCodeUnit(text, pos + 6);
        if (IsLowSurrogate(low)) {
            AppendUtf8(out, static_cast<uint32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
            return pos + 12;
        }
    }
    // Any other escape, the backslash with the character after it.
    const size_t length = unit >= 0 ? 6 : std::min<size_t>(2, text.size() - pos);
    out.append(text.substr(pos, length));
    return pos + length;
}


// The styled writer's layout of a tree that ReadPlainJsonTree read with the
// writer's reals: members one a line indented by three blanks, an array on
// one line ("[ 1, 2 ]") when it has fewer than 25 elements, none of them a
// non-empty array or object, and that line is shorter than 74 characters.
// Strings are valid UTF-8 here, so characters from U+0080 up stay as they
// are. Refuses (false) a member name with a zero byte, which the writer cuts.
class StyledTreeWriter {
public:
    bool Write(const TreeNode& root, size_t sizeHint, std::string& out) {
        document_.clear();
        document_.reserve(sizeHint);
        if (!Value(root)) return false;
        document_ += '\n';
        out.swap(document_);
        return true;
    }

private:
    static constexpr size_t kRightMargin = 74;

    static bool IsContainer(const TreeNode& node) {
        return node.Type == kTreeTypeArray || node.Type == kTreeTypeObject;
    }

    static void AppendQuoted(std::string& out, std::string_view text) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += '"';
        size_t plain = 0;  // the start of the run not yet appended
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') continue;
            out.append(text.substr(plain, i - plain));
            plain = i + 1;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:  // the other control characters
                out += "\\u00";
                out += kHex[static_cast<unsigned char>(c) >> 4];
                out += kHex[static_cast<unsigned char>(c) & 0xF];
            }
        }
        out.append(text.substr(plain));
        out += '"';
    }

    // The length of the string as the general writer measures it for its
    // one-line arrays: AppendQuoted's text, but with every character from
    // U+0080 up as its \uXXXX escape (two for one beyond U+FFFF), which that
    // writer emits and RestoreUtf8Escapes turns back into UTF-8 afterwards.
    // The text is valid UTF-8.
    static size_t QuotedLength(std::string_view text) {
        size_t length = text.size() + 2;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0xF0) {
                length += 12 - 4;
            } else if (byte >= 0xE0) {
                length += 6 - 3;
            } else if (byte >= 0xC0) {
                length += 6 - 2;
            } else if (byte < 0x20 || c == '"' || c == '\\') {
                length += c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t' ? 1 : 5;
            }
        }
        return length;
    }

    // A scalar's text, or an empty container's brackets.
    static std::string_view ScalarWord(const TreeNode& node) {
        if (node.Type == kTreeTypeArray) return "[]";
        if (node.Type == kTreeTypeObject) return "{}";
        if (node.Type == kTreeTypeNull) return "null";
        return node.Value;
    }

    static size_t ScalarLength(const TreeNode& node) {
        return node.Type == kTreeTypeString ? QuotedLength(node.Value) : ScalarWord(node).size();
    }

    void AppendScalar(const TreeNode& node) {
        if (node.Type == kTreeTypeString) {
            AppendQuoted(document_, node.Value);
        } else {
            document_ += ScalarWord(node);
        }
    }

    void Indent() {
        if (!document_.empty()) {
            const char last = document_.back();
            if (last == ' ') return;  // already indented
            if (last != '\n') document_ += '\n';
        }
        document_ += indent_;
    }

    bool Value(const TreeNode& node) {
        if (!IsContainer(node) || node.Children.empty()) {
            AppendScalar(node);
            return true;
        }
        if (node.Type == kTreeTypeArray) return Array(node);
        Indent();
        document_ += '{';
        indent_.append(3, ' ');
        for (size_t i = 0; i < node.Children.size(); ++i) {
            const TreeNode& member = *node.Children[i];
            if (member.Name.find('\0') != std::string::npos) return false;
            Indent();
            AppendQuoted(document_, member.Name);
            document_ += " : ";
            if (!Value(member)) return false;
            if (i + 1 < node.Children.size()) document_ += ',';
        }
        indent_.resize(indent_.size() - 3);
        Indent();
        document_ += '}';
        return true;
    }

    bool Array(const TreeNode& node) {
        const size_t size = node.Children.size();
        bool multiLine = size * 3 >= kRightMargin;
        for (size_t i = 0; i < size && !multiLine; ++i)
            multiLine = IsContainer(*node.Children[i]) && !node.Children[i]->Children.empty();
        if (!multiLine) {
            size_t lineLength = 4 + (size - 1) * 2;
            for (const auto& child : node.Children) lineLength += ScalarLength(*child);
            if (lineLength < kRightMargin) {
                document_ += "[ ";
                for (size_t i = 0; i < size; ++i) {
                    if (i > 0) document_ += ", ";
                    AppendScalar(*node.Children[i]);
                }
                document_ += " ]";
                return true;
            }
        }
        Indent();
        document_ += '[';
        indent_.append(3, ' ');
        for (size_t i = 0; i < size; ++i) {
            Indent();
            if (!Value(*node.Children[i])) return false;
            if (i + 1 < size) document_ += ',';
        }
        indent_.resize(indent_.size() - 3);
        Indent();
        document_ += ']';
        return true;
    }

    std::string document_;
    std::string indent_;
};

}  // namespace

std::string RestoreUtf8Escapes(std::string_view text) {
    if (text.find("\\u") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // Copies the text from `pos` up to the first of the two characters (or
    // the end).
    const auto copyUpTo = [&](char first, char second) {
        size_t stop = pos;
        while (stop < text.size() && text[stop] != first && text[stop] != second) ++stop;
        out.append(text.substr(pos, stop - pos));
        pos = stop;
    };
    while (pos < text.size()) {
        copyUpTo('"', '/');
        if (pos == text.size()) break;
        if (text[pos] == '"') {
            out += text[pos++];
            for (;;) {
                copyUpTo('"', '\\');
                if (pos == text.size()) break;
                if (text[pos] == '"') {
                    out += text[pos++];
                    break;
                }
                pos = AppendEscape(text, pos, out);
            }
        } else if (pos + 1 < text.size() && (text[pos + 1] == '/' || text[pos + 1] == '*')) {
            // A comment, copied as it is.
            const bool line = text[pos + 1] == '/';
            const size_t close = line ? text.find('\n', pos + 2) : text.find("*/", pos + 2);
            const size_t end = close == std::string_view::npos ? text.size() : close + (line ? 1 : 2);
            out.append(text.substr(pos, end - pos));
            pos = end;
        } else {
            out += text[pos++];
        }
    }
    return out;
}

// The reader and the writer that the views are built on are the deprecated
// classic ones; they are used here and nowhere else.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

bool ReadJson(std::string_view text, Json::Value& value, std::string& error, bool keepComments) {
    try {
        Json::Reader reader;
        if (reader.parse(text.data(), text.data() + text.size(), value, keepComments)) return true;
        error = reader.getFormattedErrorMessages();
    } catch (const std::exception& e) {
        // The reader throws when nesting passes its depth limit.
        error = e.what();
    }
    return false;
}

std::string WriteStyledJson(const Json::Value& value) {
    try {
        Json::StyledWriter writer;
        return RestoreUtf8Escapes(writer.write(value));
    } catch (const std::exception&) {
        return {};
    }
}

#pragma GCC diagnostic pop

JsonFormatResult TryFormatJson(std::string_view text) {
    if (text.empty() || !IsValidUtf8(text)) return {};
    TreeNode plain;
    JsonFormatResult result;
    std::string_view rest;
    // Text after the value may hold a comment, which the writer prints.
    if (ReadPlainJsonTree(text, plain, JsonRealText::Writer, &rest) && rest.empty()) {
        if (plain.Type != kTreeTypeObject && plain.Type != kTreeTypeArray) return {};
        result.ok = StyledTreeWriter().Write(plain, text.size() * 2, result.text);
        if (result.ok) return result;
    }
    return TryFormatJsonThroughReader(text);
}

JsonFormatResult TryFormatJsonThroughReader(std::string_view text) {
    if (text.empty() || !IsValidUtf8(text)) return {};
    Json::Value value;
    std::string error;
    if (!ReadJson(text, value, error) || !(value.isObject() || value.isArray())) return {};
    JsonFormatResult result;
    result.text = WriteStyledJson(value);
    result.ok = !result.text.empty();
    return result;
}

}  // namespace velmora::ui
