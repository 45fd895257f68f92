// Start-up time, idle cost and input latency after a pause of the real program. Needs a display
// (run it under tests/with_xvfb.sh on a headless machine).
//
// The start-up reference is a bare engine window: this same executable started again with
// --bare-window creates an OpenGL device with the program's creation parameters, draws one frame
// and says so, so both figures include starting a process and loading the engine.
#include <X11/Xlib.h>
#include <irrlicht.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/window_parameters.h"
#include "bench_paths.h"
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
  if (f.size() < 13) return 0;
  // After the name: state is field 0, utime field 11, stime field 12.
  double ticks = std::stod(f.at(11)) + std::stod(f.at(12));
  return ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The value below which the share q of the figures lie (nearest rank).
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  return v[at];
}

// The child side of the reference: the program's own creation parameters, one frame.
int bareWindow() {
  using namespace irr;
  SIrrlichtCreationParameters p = topo::programWindowParameters();
  IrrlichtDevice* device = createDeviceEx(p);
  if (!device) return 1;
  device->run();
  device->getVideoDriver()->beginScene(true, true, video::SColor(0xFFC0C0FF));
  device->getSceneManager()->drawAll();
  device->getVideoDriver()->endScene();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpu = usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 +
                     usage.ru_stime.tv_sec * 1000.0 + usage.ru_stime.tv_usec / 1000.0;
  std::printf("@frame %.1f\n", cpu);
  std::fflush(stdout);
  device->drop();
  return 0;
}

struct Start {
  double wallMs = -1, cpuMs = -1;
};

// Starts the bare window and waits for its "@frame" line.
Start startBareWindow() {
  int out[2];
  if (pipe(out) != 0) return {};
  const double t0 = nowMs();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl("/proc/self/exe", "bench_program", "--bare-window", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  Start s;
  std::string text;
  char buf[256];
  ssize_t n;
  while (text.find('\n') == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, n);
  const size_t at = text.find("@frame ");
  if (at != std::string::npos) {
    s.wallMs = nowMs() - t0;
    s.cpuMs = std::atof(text.c_str() + at + 7);
  }
  close(out[0]);
  waitpid(child, nullptr, 0);
  return s;
}

// Starts the program (new diagram, "New Diagram" window) and waits for its first drawn frame.
Start startProgram() {
  const double t0 = nowMs();
  ProgramDriver p(makeTempFolder("bench"), {});
  Start s;
  while (nowMs() - t0 < 30000) {
    const long frames = p.state("frames");
    if (frames < 0) break;  // the program did not answer
    if (frames >= 1) {
      s.wallMs = nowMs() - t0;
      s.cpuMs = cpuMs(p.pid());
      break;
    }
  }
  return s;
}

// Moves the X pointer to (x, y) on the root window (the program's window sits at the origin of
// the test server's screen) and returns the moment it was sent.
double movePointer(Display* d, int x, int y) {
  const double t = nowMs();
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XFlush(d);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return bareWindow();
  // --startup-only [RUNS]: the start-up figures alone (for profiling rounds), RUNS pairs (default 31:
  // the machine may be shared, and the medians of fewer runs wander).
  const bool startupOnly = argc > 1 && std::strcmp(argv[1], "--startup-only") == 0;
  const int runs = startupOnly && argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;

  const std::string program = bench::programFile();
  if (program.empty()) return 1;
  setenv("TOPOLUMINA_PROGRAM", program.c_str(), 1);
  std::printf("program: %s\n", program.c_str());

  // Start-up: the two kinds taken in pairs, so both see the same machine load, the pair's order
  // alternating so that neither always comes first. A pair's ratio compares runs made a second
  // apart; the median of those ratios is the figure the goal is read from, the ratio of the two
  // medians is printed beside it.
  std::vector<double> programWall, programCpu, bareWall, bareCpu, pairRatios;
  for (int i = 0; i < runs; ++i) {
    Start b, s;
    if (i % 2 == 0) {
      b = startBareWindow();
      s = startProgram();
    } else {
      s = startProgram();
      b = startBareWindow();
    }
    if (b.wallMs >= 0) {
      bareWall.push_back(b.wallMs);
      bareCpu.push_back(b.cpuMs);
    }
    if (s.wallMs >= 0) {
      programWall.push_back(s.wallMs);
      programCpu.push_back(s.cpuMs);
    }
    if (b.wallMs > 0 && s.wallMs >= 0) pairRatios.push_back(s.wallMs / b.wallMs);
  }
  if (programWall.empty() || bareWall.empty()) {
    std::printf("start-up: no first frame (program %zu, bare window %zu of %d runs)\n", programWall.size(),
                bareWall.size(), runs);
    return 1;
  }
  std::printf("start-up to first drawn frame: program median %.0f ms (min %.0f, max %.0f), CPU %.0f ms\n",
              median(programWall), *std::min_element(programWall.begin(), programWall.end()),
              *std::max_element(programWall.begin(), programWall.end()), median(programCpu));
  std::printf("  reference, bare engine window with the same parameters: median %.0f ms (min %.0f, max %.0f), "
              "CPU %.0f ms\n",
              median(bareWall), *std::min_element(bareWall.begin(), bareWall.end()),
              *std::max_element(bareWall.begin(), bareWall.end()), median(bareCpu));
  // The machine may be shared: its load says how far to trust the figures below.
  {
    std::ifstream load("/proc/loadavg");
    double one = 0, five = 0;
    if (load >> one >> five) std::printf("  machine load average while measuring: %.1f (1 min), %.1f (5 min)\n", one, five);
  }
  const double pairRatio = median(pairRatios);
  std::printf("  ratio: %.2fx wall (median of %zu pairs, quartiles %.2f-%.2f; medians' ratio %.2fx), %.2fx CPU "
              "(goal: at most 1.3x wall, %s)\n",
              pairRatio, pairRatios.size(), quantile(pairRatios, 0.25), quantile(pairRatios, 0.75),
              median(programWall) / median(bareWall), median(programCpu) / median(bareCpu),
              pairRatio <= 1.3 ? "met" : "MISSED");
  if (startupOnly) return 0;

  // Idle: CPU after the loop has reached its longest wait, then the delay of a pointer move that
  // comes after 10 s without input.
  ProgramDriver p(makeTempFolder("bench"), {});
  if (!p.waitState("modal", 4)) {
    std::printf("idle: the program did not show its first window\n");
    return 1;
  }
  sleep(6);
  double c0 = cpuMs(p.pid()), t0 = nowMs();
  sleep(10);
  double c1 = cpuMs(p.pid()), t1 = nowMs();
  std::printf("idle cost after 6 s without input: %.2f %% of one core over %.1f s\n",
              100.0 * (c1 - c0) / (t1 - t0), (t1 - t0) / 1000.0);

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::printf("input latency: no display for the pointer\n");
    return 1;
  }
  movePointer(display, 500, 400);  // the pointer starts inside the window
  std::vector<double> latencies;
  for (int i = 0; i < 3; ++i) {
    sleep(10);
    const long idle = p.state("idle");
    const long before = p.state("input");
    usleep(300000);  // away from the state answers, which woke the loop themselves
    const double sent = movePointer(display, 520 + 10 * i, 400 + 10 * i);
    usleep(1500000);  // longer than the longest wait of the loop
    const long handled = p.state("input");
    if (handled <= 0 || handled == before) {
      std::printf("input latency: the pointer move did not reach the program\n");
      break;
    }
    latencies.push_back(static_cast<double>(handled) - sent);
    std::printf("  pointer move after %.1f s idle: handled after %.1f ms\n", idle / 1000.0, latencies.back());
  }
  XCloseDisplay(display);
  if (!latencies.empty())
    std::printf("input latency after 10 s idle: median %.1f ms, max %.1f ms over %zu moves\n", median(latencies),
                *std::max_element(latencies.begin(), latencies.end()), latencies.size());
  // The reference is the previous loop, which slept instead of waiting for input: after five
  // seconds without input it slept 500 ms per frame, so an input waited for the rest of that
  // sleep, 250 ms on average and up to 500 ms, before the next frame handled it.
  std::printf("  reference, the loop that slept 500 ms while idle: 250 ms on average, up to 500 ms "
              "(from its sleep length)\n");
  return 0;
}
