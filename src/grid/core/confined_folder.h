#pragma once
// Writing below a folder the user chose, and nowhere else. The folder is
// opened once as a directory (as the user gave it, so it may itself be a
// symbolic link); every directory below it is made with mkdirat and opened
// with openat from its parent's descriptor, and files are created with openat
// in their directory: no symbolic link below the folder is ever followed, and
// a name never climbs out, since each is one clean name (no '/', never "."
// or "..").
#include <functional>
#include <string>
#include <vector>

namespace velmora::ui {

class ConfinedFolder {
public:
    // Opens `path` as a directory; see IsOpen.
    explicit ConfinedFolder(const std::string& path);
    ~ConfinedFolder();
    ConfinedFolder(const ConfinedFolder&) = delete;
    ConfinedFolder& operator=(const ConfinedFolder&) = delete;

    // Whether the folder could be opened; when not, `reason` says why.
    bool IsOpen(std::string& reason) const;

    // Descends into `names` (each a single directory name), making each
    // directory that does not exist yet (one that exists is fine); the files
    // written afterwards go into the innermost. False, with the reason, when
    // a level can be neither made nor opened as a directory of its own (a
    // file or a symbolic link in its place, no permission); the position is
    // then undefined until the next call.
    bool EnterDirectories(const std::vector<std::string>& names, std::string& reason);

    // Creates the regular file `name` in the current directory (truncating
    // one that exists) and lets `write` fill the descriptor; `write` returns
    // false, errno set, on failure. False, with the reason, when the file
    // cannot be created, is no regular file of its own (a symbolic link, a
    // pipe, a file with other hard links: the shared opener's refusal) or a
    // write or the close fails; a file whose write or close failed is removed.
    bool WriteFile(const std::string& name, const std::function<bool(int fd)>& write, std::string& reason);

private:
    int folder_ = -1;     // the chosen folder
    int current_ = -1;    // the directory files go into: folder_ or one below it
    int openError_ = 0;
};

}  // namespace velmora::ui
