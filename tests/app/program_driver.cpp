#include "program_driver.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

namespace {
long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

std::string programPath() { return std::string(TOPO_BINARY_DIR) + "/topolumina"; }

std::string makeTempFolder(const char* tag) {
  std::string t = "/tmp/topo-" + std::string(tag) + "-XXXXXX";
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back(0);
  char* p = mkdtemp(buf.data());
  return p ? std::string(p) : std::string();
}

ProgramDriver::ProgramDriver(const std::string& home, const std::vector<std::string>& args) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[1]);
    close(fromChild[0]);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    std::vector<std::string> all = {programPath(), "--control"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  signal(SIGPIPE, SIG_IGN);
}

ProgramDriver::~ProgramDriver() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

void ProgramDriver::send(const std::string& command) {
  std::string line = command + "\n";
  if (in_ >= 0) (void)!write(in_, line.data(), line.size());
}

bool ProgramDriver::readLine(std::string& line, int timeoutMs) {
  long end = nowMs() + timeoutMs;
  for (;;) {
    size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    long left = end - nowMs();
    if (left <= 0 || out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[4096];
    ssize_t n = read(out_, buf, sizeof(buf));
    if (n <= 0) return false;
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

std::string ProgramDriver::waitFor(const std::string& prefix, int timeoutMs) {
  long end = nowMs() + timeoutMs;
  std::string line;
  while (nowMs() < end) {
    if (!readLine(line, static_cast<int>(end - nowMs()))) return "";
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
    if (line.empty() || line[0] != '@') other_ += line + "\n";
  }
  return "";
}

long ProgramDriver::state(const std::string& key) {
  send("state");
  std::string line = waitFor("@state");
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word.compare(0, key.size() + 1, key + "=") == 0) return atol(word.c_str() + key.size() + 1);
  }
  return -1;
}

bool ProgramDriver::waitState(const std::string& key, long value, int timeoutMs) {
  long end = nowMs() + timeoutMs;
  while (nowMs() < end) {
    if (state(key) == value) return true;
    usleep(50000);
  }
  return false;
}

int ProgramDriver::waitExit(int timeoutMs) {
  if (exited_) return status_;
  long end = nowMs() + timeoutMs;
  std::string line;
  while (nowMs() < end) {
    int st;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      // Keep what it printed last.
      while (readLine(line, 50)) other_ += line + "\n";
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      return status_;
    }
    if (readLine(line, 50)) {
      if (line.empty() || line[0] != '@') other_ += line + "\n";
    }
  }
  return -1;
}
