#pragma once
// The per-user profile: typed values in named sections, kept in one file and
// written atomically after every change. Stands in for the registry profile.
//
// Section paths use '\' between levels ("Layout\\CMainFrame"); "" is the root.
// Sections and values live in separate name spaces: a section "Layout" and a
// root value "Layout" coexist.
//
// Every public call takes the profile's lock, so a worker thread (the update
// check) may read and write beside the UI thread.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmora::platform {

using ProfileBinary = std::vector<uint8_t>;
using ProfileValue = std::variant<int64_t, std::string, ProfileBinary>;
using ProfileSections = std::map<std::string, std::map<std::string, ProfileValue>>;

// The values a stored integer may take where the program reads it (see
// Profile::GetIntInRange and GetIntClamped), and the one place that holds a
// number taken out of a stored string or binary to its range.
struct ProfileIntRange {
    int64_t low = 0;
    int64_t high = 0;

    // Every value of the integer type T.
    template <typename T>
    static constexpr ProfileIntRange Of() {
        static_assert(std::numeric_limits<T>::is_integer &&
                      std::cmp_less_equal(std::numeric_limits<T>::max(), std::numeric_limits<int64_t>::max()));
        return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
    }
    constexpr bool Holds(int64_t value) const { return value >= low && value <= high; }
    // The value, or the bound nearest to it when it lies outside.
    constexpr int64_t Clamp(int64_t value) const { return value < low ? low : value > high ? high : value; }
};

// A profile file larger than this is not read; it is set aside as a whole.
inline constexpr size_t kMaxProfileBytes = 16 * 1024 * 1024;

// What reading a profile file found.
struct ProfileReadReport {
    // 1-based numbers of the lines that could not be read and were skipped;
    // every other value was kept.
    std::vector<size_t> skippedLines;
    // The file could not be read at all (it is not a profile), or it is larger
    // than kMaxProfileBytes: nothing was read from it.
    bool unreadable = false;
    bool tooLarge = false;
    // Where Open moved such a file before anything was written; empty when it
    // was not moved (read-only loads never move it; a failed rename leaves the
    // profile closed for writes).
    std::string setAsidePath;

    bool NeedsSettingAside() const { return unreadable || tooLarge; }
};

class Profile {
public:
    Profile() = default;
    // Moving takes the other profile's lock; the moved-to profile has a lock
    // of its own.
    Profile(Profile&& other) noexcept;
    Profile& operator=(Profile&& other) noexcept;

    // The user's profile file: $XDG_CONFIG_HOME/Ostrandt/Corvantis/profile
    // ($HOME/.config when XDG_CONFIG_HOME is unset); empty when neither is known.
    static std::string UserProfilePath();
    // The machine-wide profile file: $VELMORA_SYSTEM_CONFIG_DIR/profile, else
    // /etc/xdg/Ostrandt/Corvantis/profile.
    static std::string MachineProfilePath();

    // Reads the file at `path` and makes later writes go to it. A line that
    // cannot be read is skipped (one diagnostics line names it); a file that
    // cannot be read at all or is too large is renamed aside first (see
    // ReadReport) and the profile starts empty; a missing or empty file reads
    // as empty. Returns false only when `path` is empty.
    bool Open(const std::string& path);
    // Reads a file without opening it for writes (for the machine-wide
    // profile); a damaged file is left where it is.
    bool LoadReadOnly(const std::string& path);
    // What the last Open or LoadReadOnly found.
    ProfileReadReport ReadReport() const;
    void Close();
    bool IsOpen() const;
    std::string Path() const;

    std::optional<ProfileValue> Get(const std::string& section, const std::string& name) const;
    // Typed reads; a missing value or one of another type gives `fallback`.
    int64_t GetInt(const std::string& section, const std::string& name, int64_t fallback) const;
    // A stored integer held to `range` where it is read, for values that
    // feed an enum, a narrower type, a count, a size or a time: a value
    // outside it gives `fallback` (GetIntInRange), or the bound nearest to it
    // where that is what a user who wrote it meant (GetIntClamped: a huge
    // count is many, a huge time bound a very long one). A missing value or
    // one of another type gives `fallback` in both. The file keeps what it holds.
    int64_t GetIntInRange(const std::string& section, const std::string& name, int64_t fallback,
                          ProfileIntRange range) const;
    int64_t GetIntClamped(const std::string& section, const std::string& name, int64_t fallback,
                          ProfileIntRange range) const;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& fallback = {}) const;
    std::optional<ProfileBinary> GetBinary(const std::string& section, const std::string& name) const;

    // Writes change the value and save the file (once at the end of a
    // ProfileWriteBatch, when one is open). A write made while the profile is
    // not open is dropped and returns false; false also when the file cannot
    // be saved (the value is kept in memory).
    bool WriteInt(const std::string& section, const std::string& name, int64_t value);
    bool WriteString(const std::string& section, const std::string& name, const std::string& value);
    bool WriteBinary(const std::string& section, const std::string& name, const ProfileBinary& value);
    bool DeleteValue(const std::string& section, const std::string& name);
    // Deletes the section, its values and every section below it.
    bool DeleteSection(const std::string& section);

    bool HasSection(const std::string& section) const;
    std::vector<std::string> ValueNames(const std::string& section) const;

    // The file text of the current contents, and its parser (exposed for
    // tests and the benchmark). Parse keeps every line it can read and notes
    // the numbers of the others in `skippedLines`; false when the text is not
    // a profile at all (its first line is not the header).
    std::string Serialize() const;
    static bool Parse(std::string_view text, ProfileSections& out, std::vector<size_t>* skippedLines = nullptr);

private:
    friend class ProfileWriteBatch;

    using Lock = std::lock_guard<std::recursive_mutex>;

    bool Write(const std::string& section, const std::string& name, ProfileValue value);
    bool Save();
    void Load(const std::string& path, bool setAside);

    // Recursive: public calls build on each other (Open closes first, the
    // typed reads use Get).
    mutable std::recursive_mutex mutex_;
    bool open_ = false;
    std::string path_;
    // section path -> value name -> value; the root is "".
    ProfileSections sections_;
    ProfileReadReport report_;
    int batchDepth_ = 0;
    bool unsaved_ = false;
};

// While one lives, the profile's writes only change memory; the file is
// written once when the last batch ends (when something changed). For runs of
// writes such as start-up and exit, whose cost would otherwise grow with the
// profile's size times the number of writes.
class ProfileWriteBatch {
public:
    explicit ProfileWriteBatch(Profile& profile);
    ~ProfileWriteBatch();
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;

private:
    Profile& profile_;
};

}  // namespace velmora::platform
