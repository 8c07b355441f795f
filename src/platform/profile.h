#pragma once
// The per-user profile: typed values in named sections, kept in one file and
// written atomically after every change. Stands in for the registry profile.
//
// Section paths use '\' between levels ("Layout\\CMainFrame"); "" is the root.
// Sections and values live in separate name spaces: a section "Layout" and a
// root value "Layout" coexist.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmora::platform {

using ProfileBinary = std::vector<uint8_t>;
using ProfileValue = std::variant<int64_t, std::string, ProfileBinary>;

class Profile {
public:
    Profile() = default;

    // The user's profile file: $XDG_CONFIG_HOME/Ostrandt/Corvantis/profile
    // ($HOME/.config when XDG_CONFIG_HOME is unset); empty when neither is known.
    static std::string UserProfilePath();
    // The machine-wide profile file: $VELMORA_SYSTEM_CONFIG_DIR/profile, else
    // /etc/xdg/Ostrandt/Corvantis/profile.
    static std::string MachineProfilePath();

    // Reads the file at `path` (a missing or damaged file reads as empty) and
    // makes later writes go to it. Returns false only when `path` is empty.
    bool Open(const std::string& path);
    // Reads a file without opening it for writes (for the machine-wide profile).
    bool LoadReadOnly(const std::string& path);
    void Close();
    bool IsOpen() const { return open_; }
    const std::string& Path() const { return path_; }

    std::optional<ProfileValue> Get(const std::string& section, const std::string& name) const;
    // Typed reads; a missing value or one of another type gives `fallback`.
    int64_t GetInt(const std::string& section, const std::string& name, int64_t fallback) const;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& fallback = {}) const;
    std::optional<ProfileBinary> GetBinary(const std::string& section, const std::string& name) const;

    // Writes change the value and save the file. A write made while the
    // profile is not open is dropped and returns false; false also when the
    // file cannot be saved (the value is kept in memory).
    bool WriteInt(const std::string& section, const std::string& name, int64_t value);
    bool WriteString(const std::string& section, const std::string& name, const std::string& value);
    bool WriteBinary(const std::string& section, const std::string& name, const ProfileBinary& value);
    bool DeleteValue(const std::string& section, const std::string& name);
    // Deletes the section, its values and every section below it.
    bool DeleteSection(const std::string& section);

    bool HasSection(const std::string& section) const;
    std::vector<std::string> ValueNames(const std::string& section) const;

    // The file text of the current contents, and its parser (exposed for tests).
    std::string Serialize() const;
    static bool Parse(const std::string& text, std::map<std::string, std::map<std::string, ProfileValue>>& out);

private:
    bool Write(const std::string& section, const std::string& name, ProfileValue value);
    bool Save() const;
    void Load(const std::string& path);

    bool open_ = false;
    std::string path_;
    // section path -> value name -> value; the root is "".
    std::map<std::string, std::map<std::string, ProfileValue>> sections_;
};

}  // namespace velmora::platform
