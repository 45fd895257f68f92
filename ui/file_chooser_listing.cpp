/*
 * Reads a folder from the disk and turns it into the ordered rows the chooser shows. listFolder
 * drives the rest: joinPath builds the path of a link to examine, matchesExtensions decides which
 * files stay, fileKindIcon picks their picture and lessByName orders them. The path functions work
 * on text alone and keep no state, so they also accept paths that do not exist.
 */
#include "ui/file_chooser_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace topo {

namespace {

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 names outside ASCII pass through
// untouched.
std::string lowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The extension after the last point, in lower case ("" when there is none).
std::string extensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  // A leading point marks a hidden name and a final point has nothing after it, so ".profile" and
  // "x." both have no extension, while "a.tar.GZ" gives "gz".
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
  return lowerCase(name.substr(dot + 1));
}

// Folders sort before files. Names that differ only in case fall back to the exact bytes, so
// "Readme" comes before "readme" and the order never depends on how the disk returned them.
bool lessByName(const ChooserEntry& a, const ChooserEntry& b) {
  if (a.isFolder != b.isFolder) return a.isFolder;
  std::string la = lowerCase(a.name), lb = lowerCase(b.name);
  if (la != lb) return la < lb;
  return a.name < b.name;
}

}  // namespace

uint8_t fileKindIcon(const std::string& name) {
  const std::string ext = extensionOf(name);
  if (ext == "t2d") return FILE_ICON_DIAGRAM;
  if (ext == "t2m") return FILE_ICON_MESH_GROUP;
  static const char* const kImages[] = {"png", "jpg", "jpeg", "bmp", "tga", "pcx", "ppm",
                                        "pgm", "pbm", "psd", "wal", "rgb", "rgba", "sgi"};
  for (const char* image : kImages)
    if (ext == image) return FILE_ICON_IMAGE;
  return FILE_ICON_FILE;
}

bool matchesExtensions(const std::string& name, const std::vector<std::string>& extensions) {
  if (extensions.empty()) return true;
  const std::string ext = extensionOf(name);
  if (ext.empty()) return false;
  for (const std::string& e : extensions)
    if (lowerCase(e) == ext) return true;
  return false;
}

std::string filterLine(const std::string& typeName, const std::vector<std::string>& extensions) {
  std::string line = typeName + " (";
  if (extensions.empty()) line += "*.*";
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i) line += ";";
    line += "*." + extensions[i];
  }
  return line + ")";
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string parentFolder(const std::string& path) {
  // Normalising first removes a trailing slash, so "/a/b/" gives "/a" rather than "/a/b". A bare
  // relative name such as "a" gives ".".
  std::string p = normalisePath(path);
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string normalisePath(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  // The bound includes the end of the text, where the last part is empty and skipped. "/a//b/../c"
  // collects a and b, drops b at "..", then adds c, giving "/a/c".
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part.empty() || part == ".") {
      // skipped
    } else if (part == "..") {
      // Only a real name can be cancelled by "..". A relative path keeps its leading ones, so
      // "../../x" stays as it is.
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);  // the root's parent is the root
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += "/";
    out += parts[k];
  }
  if (out.empty()) out = ".";
  return out;
}

bool listFolder(const std::string& folder, const std::vector<std::string>& extensions,
                std::vector<ChooserEntry>& entries, std::string& error) {
  entries.clear();
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    error = "Cannot open the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  std::vector<ChooserEntry> found;
  while (dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    // This drops "." and ".." together with the hidden names; the row for the parent is added
    // after sorting.
    if (name.empty() || name[0] == '.') continue;
    bool isFolder = d->d_type == DT_DIR;
    bool isFile = d->d_type == DT_REG;
    // Some file systems do not report a type, so those entries need a stat as links do.
    if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
      // Links count as what they point at; a dangling link is left out.
      struct stat st;
      if (stat(joinPath(folder, name).c_str(), &st) != 0) continue;
      isFolder = S_ISDIR(st.st_mode);
      isFile = S_ISREG(st.st_mode);
    }
    // Pipes, sockets and devices are never offered: reading one could block the program.
    if (isFolder) {
      found.push_back({name, true, FILE_ICON_FOLDER});
    } else if (isFile && matchesExtensions(name, extensions)) {
      found.push_back({name, false, fileKindIcon(name)});
    }
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), lessByName);
  // Added after the sort so that it stays the first row.
  if (normalisePath(folder) != "/") entries.push_back({"..", true, FILE_ICON_FOLDER});
  entries.insert(entries.end(), found.begin(), found.end());
  return true;
}

}  // namespace topo
