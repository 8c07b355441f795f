#include "platform/profile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/folders.h"

namespace velmora::platform {

namespace {

constexpr const char* kHeader = "VelmoraProfile 1";
constexpr const char* kFileName = "profile";

// Bytes outside printable ASCII, and the few the format uses, travel as %XX.
bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c >= 0x7F || c == '%' || c == '=' || c == '[' || c == ']';
}

std::string Escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (NeedsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string HexEncode(const ProfileBinary& data) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

bool HexDecode(const std::string& text, ProfileBinary& out) {
    if (text.size() % 2) return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

bool ParseInt(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

bool IsBelow(const std::string& section, const std::string& parent) {
    return section.size() > parent.size() && section.compare(0, parent.size(), parent) == 0 &&
           section[parent.size()] == '\\';
}

}  // namespace

std::string Profile::UserProfilePath() {
    const std::string folder = ConfigFolderPath();
    return folder.empty() ? std::string() : folder + "/" + kFileName;
}

std::string Profile::MachineProfilePath() { return SystemConfigFolderPath() + "/" + kFileName; }

bool Profile::Open(const std::string& path) {
    Close();
    if (path.empty()) return false;
    Load(path);
    path_ = path;
    open_ = true;
    return true;
}

bool Profile::LoadReadOnly(const std::string& path) {
    Close();
    if (path.empty()) return false;
    Load(path);
    path_ = path;
    return true;
}

void Profile::Close() {
    open_ = false;
    path_.clear();
    sections_.clear();
}

void Profile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    std::map<std::string, std::map<std::string, ProfileValue>> parsed;
    if (Parse(text.str(), parsed)) sections_ = std::move(parsed);
}

bool Profile::Parse(const std::string& text,
                    std::map<std::string, std::map<std::string, ProfileValue>>& out) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    std::map<std::string, ProfileValue>* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') return false;
            std::string name;
            if (!Unescape(line.substr(1, line.size() - 2), name)) return false;
            current = &out[name];
            continue;
        }
        if (!current) return false;
        const auto eq = line.find('=');
        if (eq == std::string::npos) return false;
        std::string name;
        if (!Unescape(line.substr(0, eq), name) || name.empty()) return false;
        const std::string rest = line.substr(eq + 1);
        const auto colon = rest.find(':');
        if (colon == std::string::npos) return false;
        const std::string type = rest.substr(0, colon);
        const std::string body = rest.substr(colon + 1);
        if (type == "int") {
            int64_t v = 0;
            if (!ParseInt(body, v)) return false;
            (*current)[name] = v;
        } else if (type == "str") {
            std::string v;
            if (!Unescape(body, v)) return false;
            (*current)[name] = std::move(v);
        } else if (type == "bin") {
            ProfileBinary v;
            if (!HexDecode(body, v)) return false;
            (*current)[name] = std::move(v);
        } else {
            return false;
        }
    }
    return true;
}

std::string Profile::Serialize() const {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [section, values] : sections_) {
        out += "[" + Escape(section) + "]\n";
        for (const auto& [name, value] : values) {
            out += Escape(name) + "=";
            if (const auto* i = std::get_if<int64_t>(&value)) out += "int:" + std::to_string(*i);
            else if (const auto* s = std::get_if<std::string>(&value)) out += "str:" + Escape(*s);
            else out += "bin:" + HexEncode(std::get<ProfileBinary>(value));
            out += "\n";
        }
    }
    return out;
}

bool Profile::Save() const {
    const auto slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) CreateFolders(path_.substr(0, slash));
    return WriteFileAtomically(path_, Serialize());
}

std::optional<ProfileValue> Profile::Get(const std::string& section, const std::string& name) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return std::nullopt;
    const auto v = s->second.find(name);
    if (v == s->second.end()) return std::nullopt;
    return v->second;
}

int64_t Profile::GetInt(const std::string& section, const std::string& name, int64_t fallback) const {
    const auto v = Get(section, name);
    if (v)
        if (const auto* i = std::get_if<int64_t>(&*v)) return *i;
    return fallback;
}

std::string Profile::GetString(const std::string& section, const std::string& name,
                               const std::string& fallback) const {
    const auto v = Get(section, name);
    if (v)
        if (const auto* s = std::get_if<std::string>(&*v)) return *s;
    return fallback;
}

std::optional<ProfileBinary> Profile::GetBinary(const std::string& section, const std::string& name) const {
    const auto v = Get(section, name);
    if (v)
        if (const auto* b = std::get_if<ProfileBinary>(&*v)) return *b;
    return std::nullopt;
}

bool Profile::Write(const std::string& section, const std::string& name, ProfileValue value) {
    if (!open_ || name.empty()) return false;
    sections_[section][name] = std::move(value);
    return Save();
}

bool Profile::WriteInt(const std::string& section, const std::string& name, int64_t value) {
    return Write(section, name, value);
}

bool Profile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    return Write(section, name, value);
}

bool Profile::WriteBinary(const std::string& section, const std::string& name, const ProfileBinary& value) {
    return Write(section, name, value);
}

bool Profile::DeleteValue(const std::string& section, const std::string& name) {
    if (!open_) return false;
    const auto s = sections_.find(section);
    if (s == sections_.end() || s->second.erase(name) == 0) return false;
    return Save();
}

bool Profile::DeleteSection(const std::string& section) {
    if (!open_) return false;
    bool removed = false;
    for (auto it = sections_.begin(); it != sections_.end();) {
        if (it->first == section || IsBelow(it->first, section)) {
            it = sections_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed ? Save() : false;
}

bool Profile::HasSection(const std::string& section) const {
    for (const auto& [name, values] : sections_) {
        if (name == section || IsBelow(name, section)) return true;
    }
    return false;
}

std::vector<std::string> Profile::ValueNames(const std::string& section) const {
    std::vector<std::string> names;
    const auto s = sections_.find(section);
    if (s != sections_.end())
        for (const auto& [name, value] : s->second) names.push_back(name);
    return names;
}

}  // namespace velmora::platform
