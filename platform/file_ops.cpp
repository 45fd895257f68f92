/*
 * Wraps the POSIX calls for writing and replacing files so that a hook can watch them or make them
 * fail. Every wrapper first asks allowed, which consults the one process-wide hook; on refusal it
 * returns -1 with the hook's errno, otherwise the outcome of the system call.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace topo::platform {

namespace {

FileCallHook& hook() {
  static FileCallHook h;
  return h;
}

// Asks the hook about a call; false (errno set) when the hook makes it fail.
bool allowed(FileCall call, const std::string& path, const std::string& other = {}) {
  const FileCallHook& h = hook();
  if (!h) return true;
  const int err = h(call, path, other);
  if (err == 0) return true;
  errno = err;
  return false;
}

}  // namespace

void setFileCallHook(FileCallHook h) { hook() = std::move(h); }

const char* fileCallName(FileCall call) {
  switch (call) {
    case FileCall::CreateTemporary: return "create";
    case FileCall::Write: return "write";
    case FileCall::Flush: return "flush";
    case FileCall::Close: return "close";
    case FileCall::Rename: return "rename";
    case FileCall::Remove: return "remove";
    case FileCall::FlushFolder: return "flush-folder";
  }
  return "?";
}

int createTemporaryFile(std::string& pathTemplate) {
  if (!allowed(FileCall::CreateTemporary, pathTemplate)) return -1;
  // mkostemp overwrites the X's in place, so it gets a writable, NUL-terminated copy; pathTemplate
  // changes only on success.
  std::vector<char> name(pathTemplate.begin(), pathTemplate.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) pathTemplate.assign(name.data());
  return fd;
}

ssize_t writeFile(int fd, const void* data, size_t size, const std::string& path) {
  if (!allowed(FileCall::Write, path)) return -1;
  // May write fewer bytes than asked; the caller has to go on with the rest.
  return ::write(fd, data, size);
}

ssize_t copyFileRange(int in, int out, size_t size, const std::string& path) {
  if (!allowed(FileCall::Write, path)) return -1;
  // Null offsets make the call use both descriptors' own file positions and advance them.
  return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}

int flushFile(int fd, const std::string& path) {
  if (!allowed(FileCall::Flush, path)) return -1;
  return ::fsync(fd);
}

int closeFile(int fd, const std::string& path) {
  if (!allowed(FileCall::Close, path)) {
    // close may overwrite errno, and the caller must see the hook's value.
    const int err = errno;
    ::close(fd);  // the descriptor goes whatever the hook says
    errno = err;
    return -1;
  }
  return ::close(fd);
}

int renameFile(const std::string& from, const std::string& to) {
  if (!allowed(FileCall::Rename, from, to)) return -1;
  return ::rename(from.c_str(), to.c_str());
}

int removeFile(const std::string& path) {
  if (!allowed(FileCall::Remove, path)) return -1;
  return ::unlink(path.c_str());
}

int flushFolder(const std::string& folder) {
  if (!allowed(FileCall::FlushFolder, folder)) return -1;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  // Saved so that closing the folder cannot hide why fsync failed.
  const int err = errno;
  ::close(fd);
  errno = err;
  return result;
}

}  // namespace topo::platform
