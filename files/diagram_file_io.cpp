#include "files/diagram_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "platform/file_ops.h"

namespace topo {

namespace {

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string reason(int err) { return std::strerror(err); }

// Closes a descriptor on every path out of a function.
struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int f) : fd(f) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The mode new files get: 0666 less the process's file-creation mask. The mask is read from the
// process status rather than set and restored, which would race with other threads.
mode_t newFileMode() {
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return static_cast<mode_t>(0666 & ~mask);
}

bool writeAll(int fd, const std::string& path, const uint8_t* data, size_t size, int& err) {
  while (size > 0) {
    const ssize_t n = platform::writeFile(fd, data, size, path);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) {
      err = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool fileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string* error, uint64_t maxBytes) {
  out.clear();
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) {
    setError(error, "Could not open " + path + ": " + reason(errno));
    return false;
  }
  struct stat st;
  if (::fstat(file.fd, &st) != 0) {
    setError(error, "Could not read " + path + ": " + reason(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    setError(error, path + " is not a file.");
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    setError(error, path + " is too large to be a diagram.");
    return false;
  }
  try {
    out.reserve(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    setError(error, "Not enough memory to read " + path + ".");
    return false;
  }
  // Read to the end rather than trusting the size: the file may change while it is read.
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      setError(error, "Could not read " + path + ": " + reason(errno));
      out.clear();
      return false;
    }
    if (n == 0) break;
    if (out.size() + static_cast<uint64_t>(n) > maxBytes) {
      setError(error, path + " is too large to be a diagram.");
      out.clear();
      return false;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  return true;
}

namespace {

// Writes a new file beside `path` with `fill`, flushes it and renames it over `path`. The order
// is what makes the save safe: the new content must be on the disk before the old name points
// at it, or a crash right after the rename could leave an empty or partial file under the name
// and nothing else. Every step goes through platform/file_ops.h so tests can watch the order.
template <typename Fill>
bool replaceFile(const std::string& path, Fill fill, std::string* error) {
  if (path.empty()) {
    setError(error, "No file name was given.");
    return false;
  }
  // Replace what a symbolic link points to, not the link.
  std::string target = path;
  struct stat linkStat;
  if (::lstat(path.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    setError(error, target + " is not a file.");
    return false;
  }

  const std::string folder = folderOf(target);
  std::string temp = folder + "/.topolumina-save-XXXXXX";
  FileDescriptor file(platform::createTemporaryFile(temp));
  if (file.fd < 0) {
    setError(error, "Could not create a file in the folder " + folder + ": " + reason(errno));
    return false;
  }

  int err = 0;
  bool ok = true;
  std::string step;
  const mode_t mode = exists ? static_cast<mode_t>(old.st_mode & 07777) : newFileMode();
  if (::fchmod(file.fd, mode) != 0) {
    err = errno;
    ok = false;
    step = "set the permissions of";
  }
  if (ok && exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Keep the owner when we may (running as the owner's administrator); a refusal is not an
    // error, the new file then belongs to whoever saved it.
    if (::fchown(file.fd, old.st_uid, old.st_gid) != 0) {
      // nothing to do
    }
  }
  if (ok && !fill(file.fd, temp, err)) {
    ok = false;
    step = "write";
  }
  if (ok && platform::flushFile(file.fd, temp) != 0) {
    err = errno;
    ok = false;
    step = "write";
  }
  if (ok && platform::closeFile(file.release(), temp) != 0) {
    err = errno;
    ok = false;
    step = "write";
  }
  if (ok && platform::renameFile(temp, target) != 0) {
    err = errno;
    ok = false;
    step = "replace";
  }
  if (!ok) {
    platform::removeFile(temp);
    setError(error, "Could not " + step + " " + target + ": " + reason(err));
    return false;
  }
  // Make the rename itself durable; a folder that cannot be synced is no reason to fail.
  platform::flushFolder(folder);
  return true;
}


// Copies the rest of `in` to `out` (the file at path), in the kernel where it can.
bool copyAll(int in, int out, const std::string& path, int& err) {
  for (;;) {
    const ssize_t n = platform::copyFileRange(in, out, size_t{1} << 30, path);
    if (n > 0) continue;
    if (n == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      err = errno;
      return false;
    }
    break;  // not here: copy through a buffer
  }
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(in, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) return true;
    if (!writeAll(out, path, chunk, static_cast<size_t>(n), err)) return false;
  }
}

}  // namespace

bool replaceFileContents(const std::string& path, const uint8_t* data, size_t size, std::string* error) {
  return replaceFile(
      path, [&](int fd, const std::string& temp, int& err) { return writeAll(fd, temp, data, size, err); },
      error);
}

bool copyFileReplacing(const std::string& from, const std::string& to, std::string* error) {
  FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (source.fd < 0 || ::fstat(source.fd, &st) != 0) {
    setError(error, "Could not read " + from + ": " + reason(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    setError(error, from + " is not a file.");
    return false;
  }
  return replaceFile(
      to, [&](int fd, const std::string& temp, int& err) { return copyAll(source.fd, fd, temp, err); }, error);
}

}  // namespace topo
