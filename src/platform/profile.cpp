/*
 * Keeps a profile as a map of sections to typed values under one recursive lock, and stores it as
 * a line-based text file. The file is a header line, then "[section]" lines, each followed by
 * "name=type:body" lines. The type is int (decimal), str (percent-escaped) or bin (hex). Open and
 * LoadReadOnly fill the map through Load and Parse. Each write changes the map and then calls
 * Save, which rewrites the whole file atomically. While a ProfileWriteBatch lives, Save only marks
 * the profile unsaved, and the last batch's destructor saves once.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/diag_log.h"
#include "platform/folders.h"

namespace velmora::platform {

namespace {

constexpr std::string_view kHeader = "VelmoraProfile 1";
constexpr const char* kFileName = "profile";
// Skipped lines beyond this many are counted in one line, not named each.
constexpr size_t kSkippedLinesNamed = 20;

// Bytes outside printable ASCII, and the few the format uses, travel as %XX.
bool NeedsEscape(unsigned char c) {
    // Escaping '=' keeps a name from being cut at its first '=' by ParseValueLine; escaping '%'
    // lets a literal percent survive Unescape. For example, "a=b" is written as "a%3Db".
    return c < 0x20 || c >= 0x7F || c == '%' || c == '=' || c == '[' || c == ']';
}

void AppendEscaped(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (NeedsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two hex digits after it: "%4" at the end or "%G1" makes the whole text
        // unreadable rather than being kept literally.
        if (i + 2 >= text.size()) return false;
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

void AppendHex(std::string& out, const ProfileBinary& data) {
    static const char* hex = "0123456789abcdef";
    for (uint8_t b : data) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
}

bool HexDecode(std::string_view text, ProfileBinary& out) {
    // Odd-length text or a non-hex character fails; an empty body decodes to an empty binary.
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

bool ParseInt(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading '-' but no '+' or blanks, and reports an out-of-range number as
    // an error; the whole body must be used, so "12x" fails.
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end;
}

// One "name=type:body" line; false when any part cannot be read.
bool ParseValueLine(std::string_view line, std::string& name, ProfileValue& value) {
    // The first '=' ends the name; after it, only the first ':' separates the type, so a string
    // body may contain further colons.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    // An empty name is refused, matching Write, which never stores one.
    if (!Unescape(line.substr(0, eq), name) || name.empty()) return false;
    const std::string_view rest = line.substr(eq + 1);
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view type = rest.substr(0, colon);
    const std::string_view body = rest.substr(colon + 1);
    if (type == "int") {
        int64_t v = 0;
        if (!ParseInt(body, v)) return false;
        value = v;
    } else if (type == "str") {
        std::string v;
        if (!Unescape(body, v)) return false;
        value = std::move(v);
    } else if (type == "bin") {
        ProfileBinary v;
        if (!HexDecode(body, v)) return false;
        value = std::move(v);
    } else {
        // A line with an unknown type is skipped rather than read with a guessed body.
        return false;
    }
    return true;
}

// Reads at most `limit` bytes of the file; false when it cannot be opened.
bool ReadFileHead(const std::string& path, size_t limit, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        text.reserve(std::min(limit, static_cast<size_t>(st.st_size)));
    char buffer[1 << 16];
    while (text.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

void LogSkippedLines(const std::string& path, const std::vector<size_t>& lines) {
    // With 25 skipped lines, the first 20 are named and one more line reports the other 5.
    for (size_t i = 0; i < lines.size() && i < kSkippedLinesNamed; ++i)
        LogDiagnostic("Profile %s: line %zu cannot be read; skipped, the other values are kept", path.c_str(),
                      lines[i]);
    if (lines.size() > kSkippedLinesNamed)
        LogDiagnostic("Profile %s: %zu more lines cannot be read; skipped", path.c_str(),
                      lines.size() - kSkippedLinesNamed);
}

bool IsBelow(const std::string& section, const std::string& parent) {
    // One section is below another only across a '\' boundary: "Layout\\Main" is below "Layout",
    // while "LayoutX" and "Layout" itself are not.
    return section.size() > parent.size() && section.compare(0, parent.size(), parent) == 0 &&
           section[parent.size()] == '\\';
}

// The integer stored at `section`/`name`; none when it is missing or of another type.
std::optional<int64_t> StoredInt(const Profile& profile, const std::string& section, const std::string& name) {
    const std::optional<ProfileValue> value = profile.Get(section, name);
    // The held alternative is checked, so a stored string "5" never reads as the integer 5.
    if (const int64_t* i = value ? std::get_if<int64_t>(&*value) : nullptr) return *i;
    return std::nullopt;
}

}  // namespace

std::string Profile::UserProfilePath() {
    const std::string folder = ConfigFolderPath();
    // Without a config folder the path is empty, which Open rejects.
    return folder.empty() ? std::string() : folder + "/" + kFileName;
}

std::string Profile::MachineProfilePath() { return SystemConfigFolderPath() + "/" + kFileName; }

// Delegates to move assignment; the members start at their defaults, and the new object keeps its
// own mutex.
Profile::Profile(Profile&& other) noexcept { *this = std::move(other); }

Profile& Profile::operator=(Profile&& other) noexcept {
    if (this == &other) return *this;
    // scoped_lock takes both mutexes without deadlock, whatever order two concurrent moves use.
    std::scoped_lock lock(mutex_, other.mutex_);
    open_ = std::exchange(other.open_, false);
    path_ = std::move(other.path_);
    sections_ = std::move(other.sections_);
    report_ = std::move(other.report_);
    batchDepth_ = std::exchange(other.batchDepth_, 0);
    unsaved_ = std::exchange(other.unsaved_, false);
    // The moved-from profile is left closed, empty and outside any batch, so its later writes are
    // refused.
    other.path_.clear();
    other.sections_.clear();
    other.report_ = {};
    return *this;
}

ProfileReadReport Profile::ReadReport() const {
    Lock lock(mutex_);
    return report_;
}

bool Profile::IsOpen() const {
    Lock lock(mutex_);
    return open_;
}

std::string Profile::Path() const {
    Lock lock(mutex_);
    return path_;
}

bool Profile::Open(const std::string& path) {
    Lock lock(mutex_);
    // Close takes the same recursive lock again and resets the report, so a previous file's
    // findings never carry over.
    Close();
    if (path.empty()) return false;
    path_ = path;
    Load(path, true);
    // A damaged file that could not be moved aside is never written over.
    open_ = !report_.NeedsSettingAside() || !report_.setAsidePath.empty();
    return true;
}

bool Profile::LoadReadOnly(const std::string& path) {
    Lock lock(mutex_);
    Close();
    if (path.empty()) return false;
    // open_ stays false after Close, so every write and delete on a read-only load returns false.
    path_ = path;
    Load(path, false);
    return true;
}

void Profile::Close() {
    Lock lock(mutex_);
    open_ = false;
    path_.clear();
    sections_.clear();
    report_ = {};
    unsaved_ = false;
}

void Profile::Load(const std::string& path, bool setAside) {
    std::string text;
    // Asking for one byte more than kMaxProfileBytes tells an oversized file from one exactly at
    // the limit; a missing or empty file leaves the profile and report empty.
    if (!ReadFileHead(path, kMaxProfileBytes + 1, text) || text.empty()) return;
    if (text.size() > kMaxProfileBytes) {
        report_.tooLarge = true;
    } else if (!Parse(text, sections_, &report_.skippedLines)) {
        report_.unreadable = true;
    }
    if (report_.NeedsSettingAside()) {
        // Nothing of a damaged or oversized file is kept, so a later save never writes part of it
        // back.
        sections_.clear();
        // A read-only load stops here, leaving the file in place and setAsidePath empty.
        if (!setAside) return;
        std::string error;
        report_.setAsidePath = SetFileAside(path, &error);
        if (report_.setAsidePath.empty())
            LogDiagnostic("Profile %s %s and could not be set aside (%s); it is not written this run", path.c_str(),
                          report_.tooLarge ? "is too large" : "cannot be read", error.c_str());
    } else if (setAside && !report_.skippedLines.empty()) {
        // Skipped lines are logged only on Open; a read-only load records them in the report
        // alone.
        LogSkippedLines(path, report_.skippedLines);
    }
}

bool Profile::Parse(std::string_view text, ProfileSections& out, std::vector<size_t>* skippedLines) {
    // out is emptied first, so a failed parse leaves no values behind.
    out.clear();
    size_t lineNumber = 0;
    // The next line of `text`, without its line end ("\r\n" too).
    auto nextLine = [&text, &lineNumber](std::string_view& line) {
        if (text.empty()) return false;
        const auto end = text.find('\n');
        line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A trailing '\r' is dropped so that CRLF files read like LF ones, including the header
        // comparison.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++lineNumber;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kHeader) return false;

    // Until the first header, current is null and value lines are skipped; Serialize writes the
    // root section as "[]", so root values always follow a header.
    std::map<std::string, ProfileValue>* current = nullptr;
    std::string name;
    ProfileValue value;
    while (nextLine(line)) {
        // Blank lines are neither values nor skipped lines.
        if (line.empty()) continue;
        bool read = false;
        if (line.front() == '[') {
            // A section header that cannot be read drops the values under it
            // into no section: they are skipped too, not filed elsewhere.
            current = nullptr;
            // "[]" names the root section "". out[name] creates a section even when no values
            // follow, so an empty section survives a round trip.
            if (line.back() == ']' && Unescape(line.substr(1, line.size() - 2), name)) {
                current = &out[name];
                read = true;
            }
        } else if (current && ParseValueLine(line, name, value)) {
            // Files written by Serialize are sorted: the hint makes this linear.
            current->insert_or_assign(current->end(), std::move(name), std::move(value));
            read = true;
        }
        // lineNumber counts from 1, header included, so the numbers match the file's own lines.
        if (!read && skippedLines) skippedLines->push_back(lineNumber);
    }
    return true;
}

std::string Profile::Serialize() const {
    Lock lock(mutex_);
    std::string out;
    out.append(kHeader).append("\n");
    for (const auto& [section, values] : sections_) {
        out += '[';
        AppendEscaped(out, section);
        out += "]\n";
        for (const auto& [name, value] : values) {
            AppendEscaped(out, name);
            if (const auto* i = std::get_if<int64_t>(&value)) {
                out += "=int:";
                char digits[24];
                // 24 characters hold any int64_t: at most 19 digits and a sign.
                const auto stop = std::to_chars(digits, digits + sizeof digits, *i).ptr;
                out.append(digits, stop);
            } else if (const auto* s = std::get_if<std::string>(&value)) {
                out += "=str:";
                AppendEscaped(out, *s);
            } else {
                out += "=bin:";
                AppendHex(out, std::get<ProfileBinary>(value));
            }
            out += '\n';
        }
    }
    return out;
}

bool Profile::Save() {
    // Callers hold the lock. Inside a batch only the change is noted.
    if (batchDepth_ > 0) {
        unsaved_ = true;
        return true;
    }
    unsaved_ = false;
    const auto slash = path_.rfind('/');
    // Missing parent folders are created first; a path whose only slash is its first character
    // needs none.
    if (slash != std::string::npos && slash > 0) CreateFolders(path_.substr(0, slash));
    // Serialize takes the recursive lock again, and the file is replaced as a whole.
    return WriteFileAtomically(path_, Serialize());
}

ProfileWriteBatch::ProfileWriteBatch(Profile& profile) : profile_(profile) {
    Profile::Lock lock(profile_.mutex_);
    ++profile_.batchDepth_;
}

ProfileWriteBatch::~ProfileWriteBatch() {
    Profile::Lock lock(profile_.mutex_);
    // Only the outermost batch saves, and only when a write happened and the profile is still
    // open; a Close in between resets unsaved_, so nothing is written.
    if (--profile_.batchDepth_ == 0 && profile_.unsaved_ && profile_.open_) profile_.Save();
}

std::optional<ProfileValue> Profile::Get(const std::string& section, const std::string& name) const {
    Lock lock(mutex_);
    const auto s = sections_.find(section);
    if (s == sections_.end()) return std::nullopt;
    const auto v = s->second.find(name);
    if (v == s->second.end()) return std::nullopt;
    return v->second;
}

int64_t Profile::GetInt(const std::string& section, const std::string& name, int64_t fallback) const {
    return StoredInt(*this, section, name).value_or(fallback);
}

int64_t Profile::GetIntInRange(const std::string& section, const std::string& name, int64_t fallback,
                               ProfileIntRange range) const {
    const std::optional<int64_t> stored = StoredInt(*this, section, name);
    // With range {1, 10}, a stored 0 or 11 gives the fallback, and a stored 5 gives 5.
    return stored && range.Holds(*stored) ? *stored : fallback;
}

int64_t Profile::GetIntClamped(const std::string& section, const std::string& name, int64_t fallback,
                               ProfileIntRange range) const {
    const std::optional<int64_t> stored = StoredInt(*this, section, name);
    // With range {1, 10}, a stored 50 gives 10 and -3 gives 1.
    return stored ? range.Clamp(*stored) : fallback;
}

std::string Profile::GetString(const std::string& section, const std::string& name,
                               const std::string& fallback) const {
    // The lock is held across Get and the copy; Get relocks the same recursive mutex.
    Lock lock(mutex_);
    const auto v = Get(section, name);
    if (v)
        if (const auto* s = std::get_if<std::string>(&*v)) return *s;
    return fallback;
}

std::optional<ProfileBinary> Profile::GetBinary(const std::string& section, const std::string& name) const {
    Lock lock(mutex_);
    const auto v = Get(section, name);
    if (v)
        if (const auto* b = std::get_if<ProfileBinary>(&*v)) return *b;
    return std::nullopt;
}

bool Profile::Write(const std::string& section, const std::string& name, ProfileValue value) {
    Lock lock(mutex_);
    // A write while closed leaves the map untouched. The root section "" is allowed; only an empty
    // name is refused, since Parse would skip such a line.
    if (!open_ || name.empty()) return false;
    sections_[section][name] = std::move(value);
    // The new value stays in the map even when Save fails.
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
    Lock lock(mutex_);
    if (!open_) return false;
    const auto s = sections_.find(section);
    // A missing section or value returns false and saves nothing.
    if (s == sections_.end() || s->second.erase(name) == 0) return false;
    return Save();
}

bool Profile::DeleteSection(const std::string& section) {
    Lock lock(mutex_);
    if (!open_) return false;
    bool removed = false;
    for (auto it = sections_.begin(); it != sections_.end();) {
        // Deleting "Layout" also removes "Layout\\Main", but keeps "LayoutX" and a root value
        // named "Layout".
        if (it->first == section || IsBelow(it->first, section)) {
            it = sections_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // The file is rewritten only when at least one section went away.
    return removed ? Save() : false;
}

bool Profile::HasSection(const std::string& section) const {
    Lock lock(mutex_);
    for (const auto& [name, values] : sections_) {
        // A section counts as present when only a section below it exists, for example "Layout"
        // when just "Layout\\Main" is stored.
        if (name == section || IsBelow(name, section)) return true;
    }
    return false;
}

std::vector<std::string> Profile::ValueNames(const std::string& section) const {
    Lock lock(mutex_);
    std::vector<std::string> names;
    const auto s = sections_.find(section);
    if (s != sections_.end())
        for (const auto& [name, value] : s->second) names.push_back(name);
    return names;
}

}  // namespace velmora::platform
