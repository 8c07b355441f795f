#pragma once
// The program's folders on this platform.
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::platform {

// The shared data folder of the program and the engine (rules file, certificate):
// $VELMORA_DATA_DIR, else $XDG_DATA_HOME/Corvantis, else ~/.local/share/Corvantis.
// Empty when none can be found. Not created here.
std::string DataFolderPath();

// The diagnostics-log folder: $VELMORA_LOG_DIR, else $XDG_STATE_HOME/Corvantis/Logs,
// else ~/.local/state/Corvantis/Logs. Empty when none can be found.
std::string LogFolderPath();

// The user's configuration folder of the program: $XDG_CONFIG_HOME/Ostrandt/Corvantis,
// else ~/.config/Ostrandt/Corvantis. Empty when none can be found.
std::string ConfigFolderPath();

// The user's private folder for locks: $XDG_RUNTIME_DIR/Corvantis when
// $XDG_RUNTIME_DIR names a folder of our own that no one else may write,
// else $XDG_STATE_HOME/Corvantis/Run, else ~/.local/state/Corvantis/Run.
// Empty when none can be found. Not created here.
std::string RuntimeFolderPath();

// The machine-wide configuration folder: $VELMORA_SYSTEM_CONFIG_DIR, else
// /etc/xdg/Ostrandt/Corvantis.
std::string SystemConfigFolderPath();

// Creates `path` and its missing parents with `mode`; true when it exists afterwards.
bool CreateFolders(const std::string& path, unsigned mode = 0700);

// Which permission bits a file written by AtomicFileWriter ends with.
enum class FileModeRule {
    KeepExisting,  // a replaced file keeps its bits; a new file gets the mode given
    Always,        // the mode given, also over a file whose bits were wider
};

// A file replaced as a whole: the bytes go to a temporary file in the
// target's folder, which a rename puts in place only after every write, the
// flush to disk and the close succeeded. A previous file stays untouched on
// any failure and, by default, keeps its permission bits when replaced (a new
// file gets the mode given to Open). A writer dropped before Commit removes
// its temporary file. Writes are not buffered: pass large pieces.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter() { Discard(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file for `path`; false when it cannot be created,
    // or when `path` is a folder, anything else but a regular file (a named
    // pipe, a device: kNotRegularFileError) or a file that may not be written.
    // `rule` Always gives the file `newFileMode` whether or not it existed
    // (for files that hold secrets).
    bool Open(const std::string& path, unsigned newFileMode = 0600,
              FileModeRule rule = FileModeRule::KeepExisting);
    // Appends bytes; false when not open or when the file takes fewer bytes,
    // which also discards the temporary file.
    bool Write(const void* data, size_t size);
    // Flushes to disk, closes and renames over the target; the writer is
    // closed afterwards whatever the result.
    bool Commit();
    // Closes and removes the temporary file, if any.
    void Discard();

    // The C library's error number of the last failure; 0 when none was set.
    int ErrorNumber() const { return error_; }

private:
    // Discards the temporary file and keeps `error`; always false.
    bool Abort(int error);

    int fd_ = -1;
    std::string path_;
    std::string tempPath_;
    int error_ = 0;
    uint64_t written_ = 0;        // bytes written to the temporary file
    uint64_t writebackFrom_ = 0;  // where the writeback not yet asked for begins
};

// The error number AtomicFileWriter keeps when something other than a
// regular file or a folder is in the target's place.
inline constexpr int kNotRegularFileError = -1;

// The C library's message for an error number, "unknown error" for 0, and
// the refusal of regular_file.h for kNotRegularFileError.
std::string ErrorText(int error);

// Writes `data` to `path` as a whole with an AtomicFileWriter. On failure
// `error` (when given) receives the C library's message.
bool WriteFileAtomically(const std::string& path, const std::string& data,
                         std::string* error = nullptr, unsigned newFileMode = 0600,
                         FileModeRule rule = FileModeRule::KeepExisting);

// Moves a file that cannot be used out of the way, byte for byte, before
// anything is written over it: renames `path` to "<path>.damaged-<UTC time>"
// (the time as YYYYMMDDTHHMMSSZ, and "-2", "-3" ... added when that name is
// taken). The new path; empty when the rename failed (`error` then says why).
std::string SetFileAside(const std::string& path, std::string* error = nullptr);

}  // namespace velmora::platform
