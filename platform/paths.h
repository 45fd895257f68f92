#pragma once
#include <string>

// Where the program finds its files on Linux.
namespace topo::platform {

// Folder holding the running executable ("" when unknown).
std::string executableFolder();

// The installation folder: the folder holding "fonts", "bitmaps" and "meshes". Looked up as the
// folder given with --data-dir (dataDirOverride, when not empty), else "data" next to the
// executable (build tree), else "../share/topolumina" next to it (installed). Returns false when
// none exists or the path is longer than 511 characters.
bool readInstallPath(const std::string& dataDirOverride, std::string& out);

// The user's home folder ($HOME, else the password database).
std::string profileFolder();

// The per-user folder: $XDG_CONFIG_HOME/topolumina, default ~/.config/topolumina.
std::string userFolder();
// Creates the per-user folder (and its parents) when missing; false when that fails.
bool ensureUserFolder();
// userFolder() + "/user.conf".
std::string settingsFilePath();

// Where file lists start: ~/Documents when it exists, else the home folder.
std::string startFolder();

// The process's working folder ("" when it cannot be read, for example after it was removed).
std::string currentFolder();
// A path given relative to `base` as one that no longer depends on the working folder: an
// absolute path, an empty path or an empty base is returned as it is, anything else is base +
// "/" + path. Nothing is resolved on the disk, so the kernel reads the result exactly as it
// would have read the relative path from base.
std::string absolutePath(const std::string& path, const std::string& base);

bool isDirectory(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace topo::platform
