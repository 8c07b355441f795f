#include "views/core/content_tree.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>

#include <json/value.h>
#include <tinyxml2.h>

#include "platform/text_bytes.h"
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


// The tree of a document that is plain JSON, read straight from the text in
// one pass: no comments, numbers as the grammar writes them, escapes that
// stand for whole characters, nesting below kDepthLimit. It builds what the
// general reader's value gives (members sorted by their bytes, the last of a
// repeated name, numbers typed and printed alike) and gives up at anything
// else, leaving that text, errors included, to the general reader.
class PlainJsonTreeReader {
public:
    PlainJsonTreeReader(std::string_view text, JsonRealText reals)
        : at_(text.data()), end_(text.data() + text.size()), reals_(reals) {}

    // The root value into `node`; false when the text is not plain JSON.
    // `rest` gets the text after the value and the blanks after it.
    bool Read(TreeNode& node, std::string_view& rest) {
        if (!Value(node, 0)) return false;
        SkipBlanks();
        rest = std::string_view(at_, static_cast<size_t>(end_ - at_));
        return true;
    }

private:
    static constexpr int kDepthLimit = 256;

    void SkipBlanks() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n')) ++at_;
    }

    bool Literal(std::string_view word) {
        if (static_cast<size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    bool Value(TreeNode& node, int depth) {
        SkipBlanks();
        if (at_ == end_) return false;
        switch (*at_) {
        case '{': return Object(node, depth + 1);
        case '[': return Array(node, depth + 1);
        case '"':
            node.Type = kTreeTypeString;
            return String(node.Value);
        case 't':
            node.Value = "true";
            node.Type = kTreeTypeBoolean;
            return Literal("true");
        case 'f':
            node.Value = "false";
            node.Type = kTreeTypeBoolean;
            return Literal("false");
        case 'n':
            node.Type = kTreeTypeNull;
            return Literal("null");
        default: return Number(node);
        }
    }

    bool Array(TreeNode& node, int depth) {
        if (depth > kDepthLimit) return false;
        node.Type = kTreeTypeArray;
        ++at_;
        SkipBlanks();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        for (size_t index = 0;; ++index) {
            char name[24] = "[";
            char* end = std::to_chars(name + 1, name + sizeof name - 1, index).ptr;
            *end++ = ']';
            if (!Value(node.AddChild(std::string_view(name, static_cast<size_t>(end - name)), {}, {}), depth)) return false;
            SkipBlanks();
            if (at_ == end_) return false;
            const char next = *at_++;
            if (next == ']') return true;
            if (next != ',') return false;
        }
    }

    bool Object(TreeNode& node, int depth) {
        if (depth > kDepthLimit) return false;
        node.Type = kTreeTypeObject;
        ++at_;
        SkipBlanks();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            SkipBlanks();
            if (at_ == end_ || *at_ != '"') return false;
            TreeNode& member = node.AddChild({}, {}, {});
            if (!String(member.Name)) return false;
            SkipBlanks();
            if (at_ == end_ || *at_++ != ':') return false;
            if (!Value(member, depth)) return false;
            SkipBlanks();
            if (at_ == end_) return false;
            const char next = *at_++;
            if (next == '}') break;
            if (next != ',') return false;
        }
        SortMembers(node.Children);
        return true;
    }

    // The members by ascending bytes of their names; of a repeated name the
    // last one read stays.
    static void SortMembers(std::vector<std::unique_ptr<TreeNode>>& members) {
        const auto byName = [](const std::unique_ptr<TreeNode>& a, const std::unique_ptr<TreeNode>& b) {
            return std::string_view(a->Name) < std::string_view(b->Name);
        };
        if (std::is_sorted(members.begin(), members.end(), [&](const auto& a, const auto& b) { return !byName(b, a); }))
            return;  // strictly ascending: nothing to sort, no repeated name
        std::stable_sort(members.begin(), members.end(), byName);
        size_t kept = 0;
        for (size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i]->Name == members[i + 1]->Name) continue;
            members[kept++] = std::move(members[i]);
        }
        members.resize(kept);
    }

    // Four hexadecimal digits at the reading place, or -1.
    long CodeUnit() {
        if (end_ - at_ < 4) return -1;
        unsigned unit = 0;
        const auto [end, error] = std::from_chars(at_, at_ + 4, unit, 16);
        if (error != std::errc() || end != at_ + 4) return -1;
        at_ += 4;
        return static_cast<long>(unit);
    }

    // The string at the reading place (its opening quote) into `out`.
    bool String(std::string& out) {
        ++at_;
        for (;;) {
            const char* run = at_;
            while (at_ != end_ && *at_ != '"' && *at_ != '\\') ++at_;
            out.append(run, static_cast<size_t>(at_ - run));
            if (at_ == end_) return false;
            if (*at_++ == '"') return true;
            if (at_ == end_) return false;
            switch (*at_++) {
            case '"': out += '"'; break;
            case '/': out += '/'; break;
            case '\\': out += '\\'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned long cp = 0;
                const long unit = CodeUnit();
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
                    at_ += 2;
                    const long low = CodeUnit();
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((static_cast<unsigned long>(unit) - 0xD800) << 10) +
                         (static_cast<unsigned long>(low) - 0xDC00);
                } else {
                    cp = static_cast<unsigned long>(unit);
                }
                velmora::platform::AppendUtf8(out, static_cast<uint32_t>(cp));
                break;
            }
            default: return false;
            }
        }
    }


    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // A number as the grammar writes it: an integer that fits 64 bits (Int,
    // or Uint above the largest signed 32-bit value, as the general reader
    // types them), else a real that is finite and not rounded to zero or
    // into the subnormal range.
    bool Number(TreeNode& node) {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_ || !IsDigit(*at_)) return false;
        const char* digits = at_;
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && IsDigit(*at_)) ++at_;
        }
        const char* integerEnd = at_;
        bool real = false;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (at_ == end_ || !IsDigit(*at_)) return false;
            while (at_ != end_ && IsDigit(*at_)) ++at_;
            real = true;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !IsDigit(*at_)) return false;
            while (at_ != end_ && IsDigit(*at_)) ++at_;
            real = true;
        }
        // The general reader reads on through digits ("0123" is 123).
        if (at_ != end_ && IsDigit(*at_)) return false;
        if (!real) {
            const uint64_t limit = negative ? uint64_t{1} << 63 : UINT64_MAX;
            uint64_t value = 0;
            bool fits = true;
            for (const char* d = digits; d != integerEnd && fits; ++d) {
                const uint64_t digit = static_cast<uint64_t>(*d - '0');
                fits = value <= (limit - digit) / 10;
                value = value * 10 + digit;
            }
            if (fits) {
                char text[24];
                if (negative) {
                    const int64_t signedValue = value == limit ? INT64_MIN : -static_cast<int64_t>(value);
                    node.Value.assign(text, std::to_chars(text, text + sizeof text, signedValue).ptr);
                    node.Type = kTreeTypeInt;
                } else {
                    node.Value.assign(text, std::to_chars(text, text + sizeof text, value).ptr);
                    node.Type = value <= static_cast<uint64_t>(INT32_MAX) ? kTreeTypeInt : kTreeTypeUint;
                }
                return true;
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, at_, value);
        if (error != std::errc() || end != at_ || !std::isfinite(value)) return false;
        // Zero and the subnormal range only for a written zero: what rounds
        // there is left to the general reader.
        if (std::fabs(value) < DBL_MIN) {
            const char* mantissaEnd = std::find_if(digits, at_, [](char c) { return c == 'e' || c == 'E'; });
            if (std::find_if(digits, mantissaEnd, [](char c) { return c >= '1' && c <= '9'; }) != mantissaEnd)
                return false;
        }
        node.Value = reals_ == JsonRealText::Tree ? FormatJsonReal(value) : WriterReal(value);
        node.Type = kTreeTypeReal;
        return true;
    }

    // "%.17g" in the "C" locale, with ".0" added when that shows neither a
    // point nor an exponent.
    static std::string WriterReal(double value) {
        char buffer[40];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
        std::string text(buffer, error == std::errc() ? end : buffer);
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
        return text;
    }

    const char* at_;
    const char* end_;
    JsonRealText reals_;
};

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

namespace {

// Fills `built` through the general reader.
bool ReadJsonTree(std::string_view text, TreeNode& built, std::string& error) {
    Json::Value value;
    // The tree shows no comments.
    if (!ReadJson(text, value, error, false)) return false;
    FillJsonNode(built, value);
    return true;
}

// Hands the tree built apart over to `root`.
void TakeBuiltTree(TreeNode& built, TreeNode& root) {
    if (built.Type == kTreeTypeObject || built.Type == kTreeTypeArray) {
        root.Children.reserve(root.Children.size() + built.Children.size());
        root.Value = std::move(built.Value);
        root.Type = std::move(built.Type);
        for (auto& child : built.Children) root.Children.push_back(std::move(child));
    } else {
        root.Children.push_back(std::make_unique<TreeNode>(std::move(built)));
    }
}

}  // namespace

bool ReadPlainJsonTree(std::string_view text, TreeNode& root, JsonRealText reals, std::string_view* rest) {
    std::string_view after;
    if (!PlainJsonTreeReader(text, reals).Read(root, after)) return false;
    if (rest != nullptr) *rest = after;
    return true;
}

bool BuildJsonTree(std::string_view text, TreeNode& root, std::string& error) {
    try {
        // Built apart and then handed over, so that a failure leaves the root
        // as it was.
        TreeNode built;
        if (!ReadPlainJsonTree(text, built, JsonRealText::Tree)) {
            built = TreeNode();
            if (!ReadJsonTree(text, built, error)) return false;
        }
        TakeBuiltTree(built, root);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

bool BuildJsonTreeThroughReader(std::string_view text, TreeNode& root, std::string& error) {
    try {
        TreeNode built;
        if (!ReadJsonTree(text, built, error)) return false;
        TakeBuiltTree(built, root);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

namespace {

// A document that is plain XML read straight into the tree, in one pass over
// the text: the nodes are those tinyxml2 and BuildXmlTree make of it. The
// reading gives up at anything it does not read exactly as tinyxml2 does
// (see ReadPlainXmlTree), leaving that text, errors included, to the parser.
class PlainXmlTreeReader {
public:
    explicit PlainXmlTreeReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    // The node of the document's first element; null when the text is not
    // plain XML or has no element.
    std::unique_ptr<TreeNode> Read() {
        // tinyxml2 ends the text at a zero byte.
        if (at_ == end_ || std::memchr(at_, '\0', Left()) != nullptr) return nullptr;
        SkipBlanks();
        if (StartsWith("\xEF\xBB\xBF")) at_ += 3;
        // Declarations only before anything else.
        bool onlyDeclarations = true;
        for (;;) {
            SkipBlanks();
            if (at_ == end_ || *at_ != '<') return nullptr;
            if (StartsWith("<?")) {
                if (!onlyDeclarations || !SkipPast(2, "?>")) return nullptr;
                continue;
            }
            onlyDeclarations = false;
            if (StartsWith("<!--")) {
                if (!SkipPast(4, "-->")) return nullptr;
                continue;
            }
            if (StartsWith("<!")) return nullptr;
            break;
        }
        auto root = std::make_unique<TreeNode>();
        if (!Element(*root, 1)) return nullptr;
        for (;;) {
            SkipBlanks();
            if (at_ == end_) return root;
            if (!StartsWith("<!--") || !SkipPast(4, "-->")) return nullptr;
        }
    }

private:
    // tinyxml2 reports nesting from about 100 levels on; deeper documents are
    // left to it.
    static constexpr int kDepthLimit = 64;

    size_t Left() const { return static_cast<size_t>(end_ - at_); }

    bool StartsWith(std::string_view prefix) const {
        return Left() >= prefix.size() && std::memcmp(at_, prefix.data(), prefix.size()) == 0;
    }

    // What tinyxml2 takes for blank: isspace of a byte below 0x80.
    static bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

    void SkipBlanks() {
        while (at_ != end_ && IsBlank(*at_)) ++at_;
    }

    // The text from `skip` bytes on up to `close`, and the reading place
    // after `close`; false when there is no `close`.
    bool TextUpTo(size_t skip, std::string_view close, std::string_view& text) {
        const std::string_view rest(at_ + skip, Left() - skip);
        const size_t found = rest.find(close);
        if (found == std::string_view::npos) return false;
        text = rest.substr(0, found);
        at_ = text.data() + found + close.size();
        return true;
    }

    bool SkipPast(size_t skip, std::string_view close) {
        std::string_view ignored;
        return TextUpTo(skip, close, ignored);
    }

    static bool IsNameStart(unsigned char c) {
        return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_';
    }
    static bool IsNameByte(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

    // The name at the reading place; empty when none starts there.
    std::string_view Name() {
        const char* start = at_;
        if (at_ == end_ || !IsNameStart(static_cast<unsigned char>(*at_))) return {};
        ++at_;
        while (at_ != end_ && IsNameByte(static_cast<unsigned char>(*at_))) ++at_;
        return std::string_view(start, static_cast<size_t>(at_ - start));
    }

    // The element at the reading place (its '<') into `node`, up to and
    // with its closing tag.
    bool Element(TreeNode& node, int depth) {
        if (depth > kDepthLimit) return false;
        ++at_;
        const std::string_view name = Name();
        if (name.empty()) return false;
        node.Name = name;
        node.Type = kTreeTypeElement;
        for (;;) {
            SkipBlanks();
            if (at_ == end_) return false;
            if (*at_ == '>') {
                ++at_;
                break;
            }
            if (StartsWith("/>")) {
                at_ += 2;
                return true;
            }
            if (!Attribute(node)) return false;
        }
        return Content(node, name, depth);
    }

    bool Attribute(TreeNode& node) {
        const std::string_view name = Name();
        if (name.empty()) return false;
        SkipBlanks();
        if (at_ == end_ || *at_ != '=') return false;
        ++at_;
        SkipBlanks();
        if (at_ == end_ || (*at_ != '"' && *at_ != '\'')) return false;
        const char quote[] = {*at_, '\0'};
        std::string_view raw;
        if (!TextUpTo(1, std::string_view(quote, 1), raw)) return false;
        for (const auto& earlier : node.Attributes) {
            if (earlier->Name == name) return false;  // tinyxml2 refuses a repeated name
        }
        auto attribute = std::make_unique<TreeNodeAttribute>();
        attribute->Name = name;
        if (!AppendText(raw, true, attribute->Value)) return false;
        node.Attributes.push_back(std::move(attribute));
        return true;
    }

    // The children of the element `name` up to and with its closing tag:
    // from its first child element on each element, text (CDATA included)
    // and other markup as a child, comments left out; without a child
    // element, a text that is its first child is its value.
    bool Content(TreeNode& node, std::string_view name, int depth) {
        enum class First { None, Text, Other };
        First first = First::None;
        std::string firstText;
        bool elementSeen = false;
        // A text or CDATA section: a child after the first element, else the
        // value when it is the first child; other texts are dropped.
        const auto text = [&](std::string_view raw, bool entities) {
            if (elementSeen) return AppendText(raw, entities, node.AddChild({}, {}, kTreeTypeText).Name);
            if (first != First::None) return true;
            first = First::Text;
            return AppendText(raw, entities, firstText);
        };
        for (;;) {
            // A text keeps the blanks before it; blanks before markup are dropped.
            const char* start = at_;
            SkipBlanks();
            if (at_ == end_) return false;
            if (*at_ != '<') {
                const void* open = std::memchr(at_, '<', Left());
                if (open == nullptr) return false;
                at_ = static_cast<const char*>(open);
                if (!text(std::string_view(start, static_cast<size_t>(at_ - start)), true)) return false;
                continue;
            }
            std::string_view raw;
            if (StartsWith("</")) {
                at_ += 2;
                if (Name() != name) return false;
                SkipBlanks();
                if (at_ == end_ || *at_ != '>') return false;
                ++at_;
                break;
            }
            if (StartsWith("<?")) return false;  // a declaration inside an element is an error
            if (StartsWith("<!--")) {
                if (!SkipPast(4, "-->")) return false;
                if (first == First::None) first = First::Other;
            } else if (StartsWith("<![CDATA[")) {
                if (!TextUpTo(9, "]]>", raw) || !text(raw, false)) return false;
            } else if (StartsWith("<!")) {
                if (!SkipPast(2, ">")) return false;
                if (elementSeen) node.AddChild(kTreeTypeUnknown, {}, kTreeTypeUnknown);
                if (first == First::None) first = First::Other;
            } else {
                if (first == First::None) first = First::Other;
                elementSeen = true;
                if (!Element(node.AddChild({}, {}, {}), depth + 1)) return false;
            }
        }
        if (!elementSeen && first == First::Text) node.Value = std::move(firstText);
        return true;
    }

    // Appends `raw` as tinyxml2 gives it: CR LF, LF CR and a lone CR as LF,
    // and with `entities` the five named entities and character references
    // resolved. False at an ampersand that begins no reference read here.
    static bool AppendText(std::string_view raw, bool entities, std::string& out) {
        const char* p = raw.data();
        const char* const end = p + raw.size();
        out.reserve(out.size() + raw.size());
        while (p != end) {
            const char* run = p;
            while (p != end && *p != '\r' && *p != '\n' && (*p != '&' || !entities)) ++p;
            out.append(run, static_cast<size_t>(p - run));
            if (p == end) break;
            if (*p == '\r' || *p == '\n') {
                const char other = *p == '\r' ? '\n' : '\r';
                p += p + 1 != end && p[1] == other ? 2 : 1;
                out += '\n';
            } else if (!AppendReference(p, end, out)) {
                return false;
            }
        }
        return true;
    }

    // The reference at `p` (its '&'), and `p` after it.
    static bool AppendReference(const char*& p, const char* end, std::string& out) {
        static constexpr struct {
            std::string_view name;
            char character;
        } kEntities[] = {{"quot;", '"'}, {"amp;", '&'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'}};
        const std::string_view rest(p + 1, static_cast<size_t>(end - p - 1));
        for (const auto& entity : kEntities) {
            if (rest.substr(0, entity.name.size()) == entity.name) {
                out += entity.character;
                p += 1 + entity.name.size();
                return true;
            }
        }
        if (rest.size() < 3 || rest[0] != '#') return false;
        const bool hex = rest[1] == 'x';
        const size_t digitsAt = hex ? 2 : 1;
        const size_t semicolon = rest.find(';', digitsAt);
        const size_t digits = semicolon == std::string_view::npos ? 0 : semicolon - digitsAt;
        if (digits == 0 || digits > (hex ? 6u : 7u)) return false;
        unsigned long code = 0;
        const char* first = rest.data() + digitsAt;
        const auto [last, error] = std::from_chars(first, first + digits, code, hex ? 16 : 10);
        if (error != std::errc() || last != first + digits || code == 0 || code >= 0x200000) return false;
        velmora::platform::AppendUtf8(out, static_cast<uint32_t>(code));
        p += 1 + semicolon + 1;
        return true;
    }

    const char* at_;
    const char* end_;
};

}  // namespace

bool ReadPlainXmlTree(std::string_view text, TreeNode& root) {
    std::unique_ptr<TreeNode> element = PlainXmlTreeReader(text).Read();
    if (element == nullptr) return false;
    root.Children.push_back(std::move(element));
    return true;
}

bool BuildXmlTreeFromTextThroughParser(std::string_view text, TreeNode& root, std::string& error) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        error = document.ErrorName();
        return false;
    }
    BuildXmlTree(root, document.FirstChildElement());
    return true;
}

bool BuildXmlTreeFromText(std::string_view text, TreeNode& root, std::string& error) {
    return ReadPlainXmlTree(text, root) || BuildXmlTreeFromTextThroughParser(text, root, error);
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
