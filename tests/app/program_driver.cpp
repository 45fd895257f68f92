/*
 * Starts the program with its standard input and output on two pipes and plays a user's mouse and
 * keyboard through text commands. Commands go out one per line; readLine cuts the incoming bytes
 * into lines, and waitFor picks the expected answer from them, keeping ordinary output in other_.
 * The drive helpers build on send and ask, with nextFrame as the barrier between commands that
 * need a freshly drawn scene. Temporary folders are recorded as they are made and handled in one
 * exit handler.
 */
#include "program_driver.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifndef TOPO_DRIVER_WITHOUT_GTEST
#include <gtest/gtest.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {
// A steady clock keeps the deadlines right when the system time is changed.
long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// TOPOLUMINA_PROGRAM names another build of the program (the benchmark sets it to the one beside
// itself).
std::string programPath() {
  const char* given = getenv("TOPOLUMINA_PROGRAM");
  return given && *given ? std::string(given) : std::string(TOPO_BINARY_DIR) + "/topolumina";
}

namespace {
std::vector<std::string>& madeFolders() {
  static std::vector<std::string> folders;
  return folders;
}

// At exit the folders go when every test passed; after a failure they stay, with their pictures
// and files, for a look. Programs that are not tests (the benchmark) always remove them.
void removeFoldersAfterSuccess() {
#ifndef TOPO_DRIVER_WITHOUT_GTEST
  if (!::testing::UnitTest::GetInstance()->Passed()) return;
#endif
  // The error_code overload keeps a failed removal from throwing out of the exit handler.
  std::error_code ignored;
  for (const std::string& folder : madeFolders()) std::filesystem::remove_all(folder, ignored);
}
}  // namespace

std::string makeTempFolder(const char* tag) {
  std::string t = "/tmp/topo-" + std::string(tag) + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back(0);
  char* p = mkdtemp(buf.data());
  if (!p) return std::string();
  // Calling madeFolders() first constructs the static list before atexit registers the handler;
  // exit runs in reverse order, so the list still exists when the handler reads it. The empty
  // check registers it once.
  if (madeFolders().empty()) atexit(removeFoldersAfterSuccess);
  madeFolders().push_back(p);
  return std::string(p);
}

ProgramDriver::ProgramDriver(const std::string& home, const std::vector<std::string>& args,
                             const std::string& workingFolder) {
  int toChild[2], fromChild[2];
  // After a failed pipe the members keep -1, so send does nothing and readLine returns false.
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[1]);
    close(fromChild[0]);
    // Set after the fork, so the test's own environment stays as it was.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    // _exit skips the exit handlers inherited from the test, which could otherwise remove its
    // folders from the child. waitExit reports 126 for a failed chdir and 127 for a failed execv.
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
    std::vector<std::string> all = {programPath(), "--control"};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must stay unchanged until execv.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent drops the child's ends; while it held the write end, reading out_ could not reach
  // end of file after the program ended.
  close(toChild[0]);
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  // Writing to a program that has ended then fails with an error instead of killing the test
  // process.
  signal(SIGPIPE, SIG_IGN);
}

ProgramDriver::~ProgramDriver() {
  // Once waitExit has reaped the process, its pid may belong to another one, so it must not be
  // signalled.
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
    // Buffered lines are served before the deadline is checked. An unfinished line stays in
    // buffer_ for the next call.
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

std::string ProgramDriver::ask(const std::string& command, const std::string& prefix, int timeoutMs) {
  send(command);
  return waitFor(prefix, timeoutMs);
}

std::string ProgramDriver::waitFor(const std::string& prefix, int timeoutMs) {
  long end = nowMs() + timeoutMs;
  std::string line;
  while (nowMs() < end) {
    if (!readLine(line, static_cast<int>(end - nowMs()))) return "";
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
    // Answers with another prefix are dropped, so one that is still wanted must be awaited before
    // asking for the next.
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
    // Comparing with the "=" included matches the whole key: "modal" finds "modal=4" and returns
    // 4, but passes over "modalx=4".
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
  // A process can be reaped only once, so later calls return the stored status.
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
    // Reading while waiting keeps the pipe from filling up, which would block the program in a
    // write and stop it from ending.
    if (readLine(line, 50)) {
      if (line.empty() || line[0] != '@') other_ += line + "\n";
    }
  }
  return -1;
}

namespace drive {

void nextFrame(ProgramDriver& p) {
  // The answer comes from the poll at the start of a frame, after every command sent before it
  // has run; that frame is drawn before the program reads anything sent after the answer.
  p.ask("echo frame", "@echo frame");
}

void clickAt(ProgramDriver& p, int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  p.send("mouse move " + at);
  p.send("mouse ldown " + at);
  p.send("mouse lup " + at);
}

void dragTo(ProgramDriver& p, int x0, int y0, int x1, int y1, int steps, char button) {
  const std::string down = std::string("mouse ") + button + "down ";
  const std::string up = std::string("mouse ") + button + "up ";
  const std::string from = std::to_string(x0) + " " + std::to_string(y0);
  p.send("mouse move " + from);
  p.send(down + from);
  nextFrame(p);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last move land exactly on the target: from 100 to 300
    // in 2 steps gives 200, then 300.
    p.send("mouse move " + std::to_string(x0 + (x1 - x0) * i / steps) + " " +
           std::to_string(y0 + (y1 - y0) * i / steps));
    nextFrame(p);
  }
  p.send(up + std::to_string(x1) + " " + std::to_string(y1));
  nextFrame(p);
}

void placeFromPanel(ProgramDriver& p, int iconX, int iconY, int x, int y) {
  dragTo(p, iconX, iconY, x, y, 2, 'l');
}

void pressKey(ProgramDriver& p, int code, int character, bool control, bool shift) {
  const std::string rest = " " + std::to_string(character) + " ";
  const std::string mods = " " + std::to_string(control ? 1 : 0) + " " + std::to_string(shift ? 1 : 0);
  constexpr int kControlKey = 0x11;
  // With control, code 67 and character 3 the program gets "key 17 0 1 1 0", "key 67 3 1 1 0",
  // "key 67 3 0 1 0" and "key 17 0 0 0 0".
  if (control) p.send("key " + std::to_string(kControlKey) + " 0 1 1 0");
  p.send("key " + std::to_string(code) + rest + "1" + mods);
  p.send("key " + std::to_string(code) + rest + "0" + mods);
  if (control) p.send("key " + std::to_string(kControlKey) + " 0 0 0 0");
}

void typeText(ProgramDriver& p, const std::string& text) {
  for (unsigned char c : text) {
    // The engine's key codes: letters and digits are their upper-case ASCII codes.
    int code = 0;
    if (c >= 'a' && c <= 'z') code = c - 'a' + 'A';
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) code = c;
    // 'b' goes out as code 66 with character 98 and no shift; a space has code 0, so only its
    // character tells what was typed.
    pressKey(p, code, c, false, c >= 'A' && c <= 'Z');
  }
}

ScreenPoint where(ProgramDriver& p, const std::string& what) {
  ScreenPoint s;
  std::istringstream in(p.ask("where " + what, "@where"));
  std::string tag;
  in >> tag >> s.x >> s.y;
  // Reading the last number may reach the end of the line, which does not count as failure; a
  // time-out's empty answer does.
  s.found = !in.fail();
  return s;
}

long pickAt(ProgramDriver& p, int x, int y) {
  std::istringstream in(p.ask("pick " + std::to_string(x) + " " + std::to_string(y), "@pick"));
  std::string tag;
  long code = -1;
  in >> tag >> code;
  return in.fail() ? -1 : code;
}

ScreenPoint aim(ProgramDriver& p, unsigned long code, ScreenPoint around, int radius) {
  ScreenPoint s;
  // An unfound starting point is passed on as not found, without asking the program.
  if (!around.found) return s;
  std::istringstream in(p.ask("aim " + std::to_string(code) + " " + std::to_string(around.x) + " " +
                                  std::to_string(around.y) + " " + std::to_string(radius),
                              "@aim"));
  std::string tag;
  in >> tag >> s.x >> s.y;
  s.found = !in.fail();
  return s;
}

std::vector<std::pair<int, ScreenPoint>> hooks(ProgramDriver& p, int slot) {
  std::vector<std::pair<int, ScreenPoint>> out;
  std::istringstream in(p.ask("hooks " + std::to_string(slot), "@hooks"));
  std::string word;
  in >> word;
  while (in >> word) {
    ScreenPoint s;
    int hook = -1;
    // "2:310,145" becomes hook 2 at (310, 145); words of another form are skipped.
    if (std::sscanf(word.c_str(), "%d:%d,%d", &hook, &s.x, &s.y) != 3) continue;
    s.found = true;
    out.push_back({hook, s});
  }
  return out;
}

std::string records(ProgramDriver& p) {
  std::string line = p.ask("records", "@records ");
  // The prefix with its space is 9 characters long; a time-out or an answer with nothing after it
  // gives "".
  return line.size() > 9 ? line.substr(9) : std::string();
}

}  // namespace drive
