#pragma once
// Runs the built program as a script calls it: in an environment holding only PATH and HOME (and
// what a case adds), with its standard output and error kept apart.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace topo::testing {

struct CliRun {
  int status = -1;
  std::string out, err;
};

inline std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string wholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `extraEnv` entries are "NAME=value". HOME is a scratch folder of the test's, so the user's
// settings are neither read nor written.
// `folder`, when given, is the working folder the program starts in.
inline CliRun runProgram(const std::vector<std::string>& args, const std::string& home,
                         const std::vector<std::string>& extraEnv = {}, const std::string& folder = "") {
  static int serial = 0;
  const std::string base = std::string(TOPO_BINARY_DIR) + "/tests/cli/run" + std::to_string(getpid()) + "_" +
                           std::to_string(serial++);
  std::string command = folder.empty() ? std::string() : "cd " + shellQuoted(folder) + " && ";
  command += "env -i PATH=/usr/bin:/bin HOME=" + shellQuoted(home);
  for (const std::string& e : extraEnv) command += " " + shellQuoted(e);
  // The exports draw with Mesa, which leaves allocations behind at exit that the leak checker of
  // a sanitizer build would report against the program (as tests/with_xvfb.sh says); other
  // builds ignore the variable.
  for (const std::string& a : args)
    if (a == "--export-png" || a == "--export-webgl") {
      command += " ASAN_OPTIONS=detect_leaks=0";
      break;
    }
  command += " " + shellQuoted(std::string(TOPO_BINARY_DIR) + "/topolumina");
  for (const std::string& a : args) command += " " + shellQuoted(a);
  command += " >" + shellQuoted(base + ".out") + " 2>" + shellQuoted(base + ".err") + " </dev/null";
  CliRun r;
  const int s = std::system(command.c_str());
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  r.out = wholeFile(base + ".out");
  r.err = wholeFile(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return r;
}

inline int lineCount(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace topo::testing
