/*
 * Runs the lpstat and lp commands as child processes and turns their results into a printer list
 * or a success flag with a message. runProgram does the process work for both: it starts the
 * child, collects its output, then waits for it, all against one deadline. Callers test started,
 * then timedOut, then exitStatus, because a failed exec also leaves an exit status, 127.
 */
#include "platform/print_job.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace topo::print {

namespace {
constexpr size_t kMaxOutput = 64 * 1024;
}

ProgramRun runProgram(const std::vector<std::string>& argv, int timeoutMs) {
  ProgramRun run;
  if (argv.empty()) return run;
  std::vector<char*> args;
  // The pointers borrow the strings in argv, and the array is finished before the fork, so the
  // child has nothing to allocate.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  // A pipe that reports whether exec worked: it closes on a successful exec.
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    close(status[0]);
    close(status[1]);
    return run;
  }
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 2);
    }
    // The copy made by dup2 does not inherit close-on-exec, so standard output survives the exec
    // while the original pipe ends close.
    dup2(out[1], 1);
    setpgid(0, 0);  // its own group, so a time-out stops whatever it started too
    execvp(args[0], args.data());
    int e = errno;
    ssize_t ignored = write(status[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  // The parent must drop its write ends, or the reads below would never see the end of either
  // pipe.
  close(out[1]);
  close(status[1]);
  int execError = 0;
  ssize_t got;
  do got = read(status[0], &execError, sizeof execError);
  while (got < 0 && errno == EINTR);
  close(status[0]);
  // Zero bytes mean the pipe closed on exec; a failed exec sends its errno instead.
  run.started = got == 0;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool open = true;
  while (open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      run.timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buffer[4096];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Output past the limit is still read and dropped, since a child facing a full pipe would
    // block and run into the time-out.
    if (n <= 0) {
      open = false;
    } else if (run.output.size() < kMaxOutput) {
      run.output.append(buffer, std::min(static_cast<size_t>(n), kMaxOutput - run.output.size()));
    }
  }
  close(out[0]);
  // Waits for the child until the deadline, then stops its group.
  int wstatus = 0;
  for (;;) {
    pid_t w = waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) break;
    if (run.timedOut || std::chrono::steady_clock::now() >= deadline) {
      run.timedOut = true;
      // The negative pid addresses the whole group; the second call reaches the child even if that
      // group was not created. The blocking waitpid then reaps it.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    usleep(5000);
  }
  if (!run.timedOut && WIFEXITED(wstatus)) run.exitStatus = WEXITSTATUS(wstatus);
  return run;
}

std::vector<std::string> listPrinters(const PrintTools& tools) {
  std::vector<std::string> printers;
  ProgramRun run = runProgram({tools.lpstat, "-e"}, tools.timeoutMs);
  if (!run.started || run.timedOut || run.exitStatus != 0) return printers;
  size_t start = 0;
  while (start < run.output.size()) {
    size_t end = run.output.find('\n', start);
    // A last line without a newline is still taken, and start then passes the end and stops the
    // loop.
    if (end == std::string::npos) end = run.output.size();
    std::string name = run.output.substr(start, end - start);
    start = end + 1;
    bool plain = !name.empty() && name.size() <= 127;
    for (unsigned char c : name) plain = plain && c > 32 && c < 127;
    if (plain) printers.push_back(name);
  }
  return printers;
}

bool sendToPrinter(const PrintTools& tools, const std::string& printer, const std::string& pdfPath,
                   std::string& error) {
  // Requiring an absolute path also means that the last argument cannot begin with a dash and be
  // read as an option.
  if (printer.empty() || pdfPath.empty() || pdfPath[0] != '/') {
    error = "No printer or file to print.";
    return false;
  }
  // "-d" and the name as one argument: a name can never be read as another option.
  ProgramRun run = runProgram({tools.lp, "-d" + printer, "-n", "1", "-t", "Topolumina", pdfPath},
                              tools.timeoutMs);
  if (!run.started) {
    error = "The print command \"" + tools.lp + "\" is not available.";
    return false;
  }
  if (run.timedOut) {
    error = "The print command did not answer.";
    return false;
  }
  if (run.exitStatus != 0) {
    error = "Printing on " + printer + " failed.";
    return false;
  }
  return true;
}

}  // namespace topo::print
