#include "platform/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace topo::platform {

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Everything from here to exec runs in a child of a process that may have other threads: only
// calls that are safe after fork, and no memory allocation.
[[noreturn]] void execChild(const char* file, char* const* argv, int reportFd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    if (null > 2) ::close(null);
  }
  // Our sockets, pipes and files stay ours: every other descriptor closes at exec.
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0)
#endif
  {
    const long most = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (most > 0 && most < 65536 ? most : 65536); ++fd)
      if (fd != reportFd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::execve(file, argv, environ);
  const int code = errno;
  ssize_t written = ::write(reportFd, &code, sizeof code);
  (void)written;
  ::_exit(127);
}

}  // namespace

std::string findProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : "";
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

bool startProgram(const std::vector<std::string>& arguments, std::string* error) {
  if (arguments.empty() || arguments[0].empty()) {
    setError(error, "no program named");
    return false;
  }
  const std::string file = findProgram(arguments[0]);
  if (file.empty()) {
    setError(error, arguments[0] + ": not found");
    return false;
  }
  // The vector is made before the fork: the child must not allocate.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    setError(error, std::string("pipe: ") + std::strerror(errno));
    return false;
  }
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int code = errno;
    ::close(report[0]);
    ::close(report[1]);
    setError(error, std::string("fork: ") + std::strerror(code));
    return false;
  }
  if (middle == 0) {
    // A second fork hands the program to init, so nobody has to wait for it.
    ::close(report[0]);
    ::setsid();
    const pid_t program = ::fork();
    if (program == 0) execChild(file.c_str(), argv.data(), report[1]);
    if (program < 0) {
      const int code = errno;
      ssize_t written = ::write(report[1], &code, sizeof code);
      (void)written;
    }
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes without a word when exec succeeded; otherwise it carries errno.
  int code = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof code)) {
    setError(error, arguments[0] + ": " + std::strerror(code));
    return false;
  }
  return true;
}

}  // namespace topo::platform
