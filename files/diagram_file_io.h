#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The file-system steps of saving and opening a diagram. Saving never writes over the good file
// in place: the new content goes to a fresh file beside it, is flushed to the disk and only then
// renamed over the old name, so a failure part-way (a full disk, a lost device) leaves the old
// file whole. Each failure comes back as a sentence the user can read.
namespace topo {

// Reads a whole regular file. Fails (with a reason) for a missing file, a folder, a file that
// cannot be read, or one larger than maxBytes.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string* error = nullptr,
                   uint64_t maxBytes = (uint64_t{1} << 32));

// Writes `data` to `path` through a temporary file in the same folder, flushed and renamed over
// the old name. An existing file keeps its permissions; when `path` is a symbolic link the file
// it points to is replaced. On failure the temporary file is removed and `path` is untouched.
bool replaceFileContents(const std::string& path, const uint8_t* data, size_t size,
                         std::string* error = nullptr);

// Copies the file `from` to `to` the same way: `to` is replaced only by a complete copy.
bool copyFileReplacing(const std::string& from, const std::string& to, std::string* error = nullptr);

// True when something exists at path (following links).
bool fileExists(const std::string& path);

}  // namespace topo
