#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Runs the real program as a child process under the test's X server and talks to it through
// its --control channel: commands on its standard input, "@" answers on its standard output.
class ProgramDriver {
 public:
  // `home` becomes HOME and XDG_CONFIG_HOME's parent, so the program's settings stay private.
  ProgramDriver(const std::string& home, const std::vector<std::string>& args);
  ~ProgramDriver();

  void send(const std::string& command);
  // Waits (at most timeoutMs) for an answer line starting with `prefix`; "" on time-out.
  std::string waitFor(const std::string& prefix, int timeoutMs = 20000);
  // Sends "state" and returns the value of `key` in the answer (-1 when missing).
  long state(const std::string& key);
  // Polls the state until key == value (at most timeoutMs).
  bool waitState(const std::string& key, long value, int timeoutMs = 20000);
  // Waits for the process to end; returns its exit status (-1 on time-out or signal).
  int waitExit(int timeoutMs = 20000);
  // Everything the program printed that was not an answer.
  std::string otherOutput() const { return other_; }
  pid_t pid() const { return pid_; }

 private:
  bool readLine(std::string& line, int timeoutMs);
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_, other_;
  bool exited_ = false;
  int status_ = -1;
};

// The program's path in the build tree.
std::string programPath();
// A fresh temporary folder.
std::string makeTempFolder(const char* tag);
