// Start-up time and idle cost of the real program. Needs a display (run it under
// tests/with_xvfb.sh on a headless machine).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_driver.h"

namespace {

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// CPU time (user + system) of a process in milliseconds.
double cpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  std::vector<std::string> f;
  while (rest >> field) f.push_back(field);
  // After the name: state is field 0, utime field 11, stime field 12.
  double ticks = std::stod(f.at(11)) + std::stod(f.at(12));
  return ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

}  // namespace

int main() {
  std::vector<double> starts;
  for (int i = 0; i < 5; ++i) {
    double t0 = nowMs();
    ProgramDriver p(makeTempFolder("bench"), {});
    while (p.state("frames") < 1 && nowMs() - t0 < 30000) {
    }
    starts.push_back(nowMs() - t0);
  }
  std::sort(starts.begin(), starts.end());
  printf("start-up to first drawn frame: median %.0f ms (min %.0f, max %.0f) over 5 runs\n",
         starts[2], starts.front(), starts.back());

  ProgramDriver p(makeTempFolder("bench"), {});
  p.waitState("modal", 4);
  sleep(6);
  double c0 = cpuMs(p.pid()), t0 = nowMs();
  sleep(10);
  double c1 = cpuMs(p.pid()), t1 = nowMs();
  printf("idle cost after 6 s without input: %.2f %% of one core over %.1f s\n",
         100.0 * (c1 - c0) / (t1 - t0), (t1 - t0) / 1000.0);
  return 0;
}
