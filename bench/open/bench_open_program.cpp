// A large diagram in the real program beside the open benchmark, in one run: bench_open
// (--opengl) writes and opens the diagram, then the program opens the same file under the same X
// server. Printed: start-up to the first frame with and without the file, the orbit frames
// (turning the view with the right button held), and the program's resident memory before and
// while orbiting. Needs a display (tests/with_xvfb.sh on a headless machine).
//   bench_open_program [--elements N] [--frames F] [--shot PATH]
// The program is found as bench_paths.h says, bench_open beside this executable.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "program_driver.h"

namespace {

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double rssMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024.0;
  return -1;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs bench_open and keeps its wall figures by row name ("whole open", "first frame", ...).
std::map<std::string, double> runOpenBenchmark(const std::string& benchOpen, int elements,
                                               const std::string& keep) {
  std::map<std::string, double> figures;
  const std::string command =
      benchOpen + " --opengl --elements " + std::to_string(elements) + " --keep '" + keep + "' 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return figures;
  char line[512];
  while (fgets(line, sizeof line, out)) {
    std::printf("  | %s", line);
    for (const char* row : {"whole open", "first frame", "a later frame (mean of 3)"}) {
      if (std::strncmp(line, row, std::strlen(row)) == 0)
        figures[row] = std::atof(line + 40);  // the wall column follows the 40-wide name
    }
  }
  pclose(out);
  return figures;
}

// Starts the program (with `args`) and waits for its first drawn frame; the time from start.
double startToFirstFrame(ProgramDriver& p, double t0, double limitMs) {
  while (nowMs() - t0 < limitMs) {
    if (p.state("frames") >= 1) return nowMs() - t0;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int elements = 10000, frames = 20;
  std::string shot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--elements") == 0 && i + 1 < argc) elements = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(2, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[++i];
  }
  const std::string here = bench::ownFolder();
  setenv("TOPOLUMINA_PROGRAM", bench::programFile().c_str(), 1);
  const std::string folder = makeTempFolder("open-program");
  const std::string file = folder + "/big.t2d";

  std::printf("open benchmark (bench_open --opengl --elements %d):\n", elements);
  const std::map<std::string, double> bench = runOpenBenchmark(here + "/bench_open", elements, file);
  if (!std::filesystem::exists(file) || bench.count("first frame") == 0) {
    std::printf("the open benchmark gave no figures\n");
    return 1;
  }

  double emptyStart = -1;
  {
    const double t0 = nowMs();
    ProgramDriver p(makeTempFolder("open-program-empty"), {});
    emptyStart = startToFirstFrame(p, t0, 60000);
  }

  const double t0 = nowMs();
  ProgramDriver p(makeTempFolder("open-program-home"), {file});
  const double opened = startToFirstFrame(p, t0, 900000);
  if (opened < 0) {
    std::printf("the program drew no frame within 900 s\n");
    return 1;
  }
  if (p.state("modal") != 0) std::printf("note: the program shows a window over the diagram (modal %ld)\n",
                                         p.state("modal"));
  if (!shot.empty()) {
    p.send("shot " + shot);
    std::printf("picture of the opened diagram: %s (%s)\n", shot.c_str(),
                p.waitFor("@shot", 120000).c_str());
  }
  drive::nextFrame(p);
  const double rssOpened = rssMiB(p.pid());

  // Orbit: the right button held down on the sky turns the view; each step one mouse move and
  // one drawn frame.
  // A point where a click picks no object (pick codes above 100 are objects).
  int x = 512, y = 600;
  for (int k = 0; k < 40; ++k) {
    const int cx = 300 + (k % 8) * 60, cy = 640 - (k / 8) * 60;
    if (drive::pickAt(p, cx, cy) <= 100) {
      x = cx;
      y = cy;
      break;
    }
  }
  p.send("mouse move " + std::to_string(x) + " " + std::to_string(y));
  std::vector<double> frameMs, farFrameMs, rssSamples{rssOpened};
  long turning = 0;
  // Turns the view for `count` frames, each one mouse move and one drawn frame.
  const auto orbit = [&](std::vector<double>& times, int count) {
    p.send("mouse rdown " + std::to_string(x) + " " + std::to_string(y));
    drive::nextFrame(p);
    turning = p.state("interaction");
    for (int f = 1; f <= count; ++f) {
      const double t = nowMs();
      // The pointer is put back after each move, so each move turns the view by the same step.
      p.send("mouse move " + std::to_string(x + 8) + " " + std::to_string(y));
      drive::nextFrame(p);
      times.push_back(nowMs() - t);
      if (f % 5 == 0) rssSamples.push_back(rssMiB(p.pid()));
    }
    p.send("mouse rup " + std::to_string(x) + " " + std::to_string(y));
    drive::nextFrame(p);
  };
  orbit(frameMs, frames);
  const bool turned = turning == 9;
  const double rssOrbited = rssMiB(p.pid());
  // The same zoomed out (eight wheel turns of 5), so that much more of the diagram is in view.
  for (int k = 0; k < 8; ++k) p.send("wheel " + std::to_string(x) + " " + std::to_string(y) + " 5");
  drive::nextFrame(p);
  if (!shot.empty()) {
    const std::string farShot = shot.substr(0, shot.rfind('.')) + "-far.png";
    p.send("shot " + farShot);
    std::printf("picture zoomed out: %s (%s)\n", farShot.c_str(), p.waitFor("@shot", 120000).c_str());
  }
  orbit(farFrameMs, std::max(2, frames / 2));
  const double rssFar = rssMiB(p.pid());

  const double benchOpenToFrame = bench.at("whole open") + bench.at("first frame");
  const double benchFrame = bench.count("a later frame (mean of 3)") ? bench.at("a later frame (mean of 3)") : -1;
  std::printf("\nthe real program, %d elements and %d connectors (ms, wall):\n", elements, elements);
  std::printf("%-46s %10s %10s %8s\n", "", "program", "bench_open", "ratio");
  std::printf("%-46s %10.0f\n", "start-up to first frame, no file", emptyStart);
  std::printf("%-46s %10.0f\n", "start-up to first frame, with the file", opened);
  std::printf("%-46s %10.0f %10.0f %8.2f   (goal: at most 2)\n", "start with the file to first frame", opened,
              benchOpenToFrame, opened / benchOpenToFrame);
  std::printf("%-46s %10.0f %10.0f %8.2f\n", "the same less the empty start-up", opened - emptyStart,
              benchOpenToFrame, (opened - emptyStart) / benchOpenToFrame);
  std::printf("%-46s %10.0f %10.0f %8.2f   (goal: at most 1.5)\n", "orbit frame (median)", median(frameMs),
              benchFrame, median(frameMs) / benchFrame);
  std::printf("%-46s %10.0f\n", "orbit frame (slowest)", *std::max_element(frameMs.begin(), frameMs.end()));
  std::printf("%-46s %10.0f %10.0f %8.2f\n", "orbit frame zoomed out (median)", median(farFrameMs),
              benchFrame, median(farFrameMs) / benchFrame);
  std::printf("orbit: %d frames, then %zu zoomed out; turning the view: %s\n", frames, farFrameMs.size(),
              turned && turning == 9 ? "yes" : "NO (interaction state)");
  std::printf("resident memory (MiB): %.0f opened, %.0f after orbiting, %.0f after orbiting zoomed out; "
              "every 5 frames:", rssOpened, rssOrbited, rssFar);
  for (double r : rssSamples) std::printf(" %.0f", r);
  std::printf(" (goal: under 600, no growth)\n");
  std::filesystem::remove(file);
  return 0;
}
