#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

// The file-system calls that replacing a file safely is made of, in one place: a save is only
// safe when they come in the right order (the new content flushed to the disk before it is
// renamed over the old name), and that order cannot be seen from the files a save leaves
// behind when nothing goes wrong. A test watches the calls through a hook and can make any one
// of them fail, as a full disk or a lost device would.
//
// Each call behaves as its POSIX counterpart: 0 (or a descriptor, or a byte count) on success,
// -1 with errno set on failure. The hook is meant for tests and is not synchronised: set it
// while no other thread writes files through these calls.
namespace topo::platform {

enum class FileCall {
  CreateTemporary,  // a new file from a name template (mkostemp)
  Write,            // bytes written into an open file (write, copy_file_range)
  Flush,            // an open file's content made durable (fsync)
  Close,            // an open file closed
  Rename,           // path renamed to `other`
  Remove,           // path removed (unlink)
  FlushFolder,      // a folder's entries made durable (the folder opened and fsync'd)
};

// Called before every call with the call, the path it concerns (for CreateTemporary the name
// template) and, for Rename, the new name.
// Returning 0 lets the call run; returning an errno value makes it fail with that value
// without running it (Close still closes the descriptor, so nothing leaks).
using FileCallHook = std::function<int(FileCall call, const std::string& path, const std::string& other)>;
// Installs the hook; an empty one removes it.
void setFileCallHook(FileCallHook hook);

// A short English name of the call ("flush", "rename", ...), for logs and messages.
const char* fileCallName(FileCall call);

// mkostemp on `pathTemplate` (ending in "XXXXXX", replaced by the name made) with O_CLOEXEC.
int createTemporaryFile(std::string& pathTemplate);
// Writes up to size bytes to fd, which holds the file at path.
ssize_t writeFile(int fd, const void* data, size_t size, const std::string& path);
// copy_file_range from `in` to `out` (the file at path), up to size bytes.
ssize_t copyFileRange(int in, int out, size_t size, const std::string& path);
int flushFile(int fd, const std::string& path);
int closeFile(int fd, const std::string& path);
int renameFile(const std::string& from, const std::string& to);
int removeFile(const std::string& path);
// Opens the folder and flushes its entries (a rename inside it becomes durable).
int flushFolder(const std::string& folder);

}  // namespace topo::platform
