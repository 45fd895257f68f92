#include "cli/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/process_start.h"

namespace topo {

namespace {

constexpr int kStartTimeoutMs = 10000;

// Reads the display number Xvfb writes once it accepts connections ("-displayfd"), or "" when
// it ends or stays silent past the time-out.
std::string readDisplayNumber(int fd) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::string();
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::string();
    char buf[32];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::string();  // the server ended before it was ready
    text.append(buf, static_cast<size_t>(n));
    const size_t end = text.find('\n');
    if (end != std::string::npos) {
      text.resize(end);
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::string();
      return text;
    }
    if (text.size() > 16) return std::string();
  }
}

}  // namespace

PrivateDisplay::~PrivateDisplay() { stop(); }

bool PrivateDisplay::start(std::string& error) {
  const std::string xvfb = platform::findProgram("Xvfb");
  if (xvfb.empty()) {
    error = "Xvfb is needed to draw without a window on the desktop and was not found (Debian package xvfb)";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("could not start Xvfb: ") + std::strerror(errno);
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    error = std::string("could not start Xvfb: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // The child: ended with us even when we are killed (no server is left behind), the write
    // end as descriptor 3 (kept open across exec), no input, its chatter about fonts and
    // extensions to nowhere. Only the local socket is listened on.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // we ended before the line above took effect
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      dup2(devNull, 0);
      dup2(devNull, 1);
      dup2(devNull, 2);
    }
    if (dup2(fds[1], 3) < 0) _exit(127);
    const char* argv[] = {xvfb.c_str(), "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                          "-noreset", nullptr};
    execv(xvfb.c_str(), const_cast<char* const*>(argv));
    _exit(127);
  }
  close(fds[1]);
  const std::string number = readDisplayNumber(fds[0]);
  close(fds[0]);
  pid_ = pid;
  if (number.empty()) {
    stop();
    error = "the private Xvfb display did not start";
    return false;
  }
  const char* old = std::getenv("DISPLAY");
  hadDisplay_ = old != nullptr;
  if (old) oldDisplay_ = old;
  name_ = ":" + number;
  setenv("DISPLAY", name_.c_str(), 1);
  return true;
}

void PrivateDisplay::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // A server that does not end within two seconds is killed.
    for (int i = 0; i < 200; ++i) {
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_ || r < 0) {
        pid_ = -1;
        break;
      }
      usleep(10000);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  if (!name_.empty()) {
    if (hadDisplay_) setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else unsetenv("DISPLAY");
    name_.clear();
  }
}

}  // namespace topo
