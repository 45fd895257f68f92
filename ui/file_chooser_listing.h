#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the file chooser shows of a folder: its sub-folders, then the files that pass the
// chooser's filter, each with its file-kind icon from the program's texture table. Paths are
// plain POSIX paths of at most 511 characters, the size of the chosen-path buffer.
namespace topo {

// File-kind icons: indices in the program's texture table.
enum FileKindIcon : uint8_t {
  FILE_ICON_FOLDER = 26,
  FILE_ICON_FILE = 27,
  FILE_ICON_IMAGE = 28,
  FILE_ICON_MESH_GROUP = 29,
  FILE_ICON_DIAGRAM = 30,
};

constexpr size_t kMaxChosenPath = 511;  // the 512-character path buffer less its zero

struct ChooserEntry {
  std::string name;       // ".." for the parent folder
  bool isFolder = false;
  uint8_t icon = FILE_ICON_FILE;
};

// The icon of a file by its extension, compared without regard to case: ".t2d" diagram,
// ".t2m" mesh group, pictures the engine reads, anything else a plain file.
uint8_t fileKindIcon(const std::string& name);

// True when the name ends in "." and one of the extensions (given without the point), compared
// without regard to case as a Linux user expects; an empty list lets every file through.
bool matchesExtensions(const std::string& name, const std::vector<std::string>& extensions);

// The filter line shown under the name: "Topolumina Diagram (*.t2d)", several extensions
// separated by ";".
std::string filterLine(const std::string& typeName, const std::vector<std::string>& extensions);

// "/a/b" + "c" = "/a/b/c"; "/" + "c" = "/c".
std::string joinPath(const std::string& folder, const std::string& name);
// The folder holding the path ("/" for "/" and for "/x").
std::string parentFolder(const std::string& path);
// Collapses repeated slashes, "." and ".." without touching the disk; the result is absolute
// when the input is, and never ends in "/" except for the root itself.
std::string normalisePath(const std::string& path);

// Lists a folder: ".." first unless the folder is the root, then the folders, then the
// regular files that match the extensions, each group sorted by name without regard to case.
// Hidden names (starting with ".") are left out. False with a message when the folder cannot
// be read; entries is then left empty.
bool listFolder(const std::string& folder, const std::vector<std::string>& extensions,
                std::vector<ChooserEntry>& entries, std::string& error);

}  // namespace topo
