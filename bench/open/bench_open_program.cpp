// A large diagram in the real program beside the open benchmark, in one run, both with the same
// file and the same cameras: bench_open writes the diagram; the program opens it under the X
// server (start-up to the first frame with and without the file), its view is turned with the
// right button held at the camera it opens with ("near") and again after the view was raised and
// tilted to look down on the whole floor ("whole view"); then a pick and a rubber band over the
// whole view are timed. bench_open (--opengl) then opens the same file with the program's scene,
// projection and window size, and turns the view from the same two cameras by the same steps.
// Each figure of the program is printed beside the benchmark's, with the ratio and the goal; the
// program's resident memory before and while orbiting too. Needs a display (tests/with_xvfb.sh on a
// headless machine).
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
#include <sstream>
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

// The CPU time of a process and all its threads (the renderer's among them), in milliseconds.
double cpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int k = 3; k <= 15 && fields >> field; ++k)
    if (k == 14 || k == 15) ticks += std::atof(field.c_str());
  return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs a command and gives its output lines, each also printed behind "  | ".
std::vector<std::string> runShown(const std::string& command) {
  std::vector<std::string> lines;
  FILE* out = popen((command + " 2>&1").c_str(), "r");
  if (!out) return lines;
  char line[1024];
  while (fgets(line, sizeof line, out)) {
    std::printf("  | %s", line);
    lines.push_back(line);
  }
  pclose(out);
  return lines;
}

// bench_open's wall figures by row name ("whole open", "first frame", "orbit frame, camera 1
// (median)", ...): the wall column follows the 40-wide name.
std::map<std::string, double> wallFigures(const std::vector<std::string>& lines) {
  std::map<std::string, double> figures;
  for (const std::string& line : lines) {
    // Rows that give their figure right after their name.
    for (const char* name :
         {"one pick:", "resident memory after the frames:", "resident memory after orbiting camera 2:"})
      if (line.rfind(name, 0) == 0) figures[name] = std::atof(line.c_str() + std::strlen(name));
    if (line.size() < 41) continue;
    std::string name = line.substr(0, 40);
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) figures[name] = std::atof(line.c_str() + 40);
  }
  return figures;
}

// Waits until every command sent so far has run (drive::nextFrame with room for slow frames).
void frame(ProgramDriver& p) { p.ask("echo frame", "@echo frame", 300000); }

// The interaction state, with room for slow frames.
long interaction(ProgramDriver& p) {
  const std::string answer = p.ask("state", "@state", 300000);
  const size_t at = answer.find(" interaction=");
  return at == std::string::npos ? -1 : std::atol(answer.c_str() + at + 13);
}

// Starts the program (with `args`) and waits for its first drawn frame; the time from start.
double startToFirstFrame(ProgramDriver& p, double t0, double limitMs) {
  while (nowMs() - t0 < limitMs) {
    if (p.state("frames") >= 1) return nowMs() - t0;
  }
  return -1;
}

// The main camera as "X,Y,Z,TX,TY,TZ" (bench_open's --camera) and its view extents.
struct Camera {
  std::string place, extent;
  bool ortho = false;
};
Camera cameraOf(ProgramDriver& p) {
  Camera c;
  std::istringstream in(p.ask("camera", "@camera", 300000));
  std::string word;
  std::string pos, target;
  while (in >> word) {
    if (word.rfind("pos=", 0) == 0) pos = word.substr(4);
    if (word.rfind("target=", 0) == 0) target = word.substr(7);
    if (word.rfind("extent=", 0) == 0) c.extent = word.substr(7);
    if (word == "ortho=1") c.ortho = true;
  }
  if (!pos.empty() && !target.empty()) c.place = pos + "," + target;
  return c;
}

// A figure of the program beside the two references (the plain one and the one with the program's
// antialiased window), the ratios, and the goal on the plain one's ratio.
void row(const char* name, double program, double reference, double sameWindow, double limit) {
  std::printf("%-40s %9.1f", name, program);
  if (reference > 0)
    std::printf(" %9.1f %6.2f", reference, program / reference);
  else
    std::printf(" %9s %6s", "-", "-");
  if (sameWindow > 0)
    std::printf(" %9.1f %6.2f", sameWindow, program / sameWindow);
  else
    std::printf(" %9s %6s", "-", "-");
  if (limit > 0 && reference > 0)
    std::printf("   goal: at most %.1f x (%s)", limit, program / reference <= limit ? "met" : "MISSED");
  std::printf("\n");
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
  const std::string benchOpen = here + "/bench_open";

  std::printf("the diagram (bench_open --write, %d elements and %d connectors):\n", elements, elements);
  runShown(benchOpen + " --elements " + std::to_string(elements) + " --write '" + file + "'");
  if (!std::filesystem::exists(file)) {
    std::printf("the diagram file could not be written\n");
    return 1;
  }

  double emptyStart = -1;
  {
    const double t0 = nowMs();
    ProgramDriver p(makeTempFolder("open-program-empty"), {});
    emptyStart = startToFirstFrame(p, t0, 60000);
  }

  std::vector<double> nearMs, wholeMs, rssSamples;
  double nearCpu = -1, wholeCpu = -1, rssWholeStart = -1;
  const int wholeFrames = std::max(2, frames / 10);
  double opened = -1, rssOpened = -1, rssNear = -1, rssWhole = -1, bandMs = -1;
  long turningNear = 0, turningWhole = 0, bandState = -1;
  size_t bandSelected = 0;
  Camera nearCamera, wholeCamera;
  int width = 1024, height = 700;
  {
    const double t0 = nowMs();
    ProgramDriver p(makeTempFolder("open-program-home"), {file});
    opened = startToFirstFrame(p, t0, 900000);
    if (opened < 0) {
      std::printf("the program drew no frame within 900 s\n");
      return 1;
    }
    if (p.state("modal") != 0)
      std::printf("note: the program shows a window over the diagram (modal %ld)\n", p.state("modal"));
    width = static_cast<int>(p.state("width"));
    height = static_cast<int>(p.state("height"));
    if (!shot.empty()) {
      p.send("shot " + shot);
      std::printf("picture of the opened diagram: %s (%s)\n", shot.c_str(), p.waitFor("@shot", 120000).c_str());
    }
    drive::nextFrame(p);
    rssOpened = rssMiB(p.pid());
    rssSamples.push_back(rssOpened);
    nearCamera = cameraOf(p);

    // Orbit: the right button held down where a click picks no object (pick codes above 100 are
    // objects) turns the view; each step one mouse move and one drawn frame.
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
    // Turns the view for `count` frames, each one mouse move of 8 pixels to the right and one
    // drawn frame (the program puts the pointer back after each move).
    const auto orbit = [&](std::vector<double>& times, double& cpuPerFrame, int count) {
      p.send("mouse rdown " + std::to_string(x) + " " + std::to_string(y));
      frame(p);
      const long turning = interaction(p);
      const double cpu0 = cpuMs(p.pid());
      for (int f = 1; f <= count; ++f) {
        const double t = nowMs();
        p.send("mouse move " + std::to_string(x + 8) + " " + std::to_string(y));
        frame(p);
        times.push_back(nowMs() - t);
        if (f % 5 == 0 || count < 10) rssSamples.push_back(rssMiB(p.pid()));
      }
      cpuPerFrame = (cpuMs(p.pid()) - cpu0) / count;
      p.send("mouse rup " + std::to_string(x) + " " + std::to_string(y));
      frame(p);
      return turning;
    };
    turningNear = orbit(nearMs, nearCpu, frames);
    rssNear = rssMiB(p.pid());

    // A rubber band over the whole screen at the near camera: "Select" (F2), then a left drag
    // from corner to corner (right of the mesh panel, below the toolbar); timed from the release
    // until the program answers after it, the selection made.
    drive::pressKey(p, 0x71, 0);
    frame(p);
    const int x0 = 210, y0 = 56, x1 = width - 10, y1 = height - 10;
    p.send("mouse move " + std::to_string(x0) + " " + std::to_string(y0));
    p.send("mouse ldown " + std::to_string(x0) + " " + std::to_string(y0));
    frame(p);
    p.send("mouse move " + std::to_string(x1) + " " + std::to_string(y1));
    frame(p);
    bandState = interaction(p);
    const double tb = nowMs();
    p.send("mouse lup " + std::to_string(x1) + " " + std::to_string(y1));
    frame(p);
    bandMs = nowMs() - tb;
    const std::string records = drive::records(p);
    for (size_t at = records.find(" sel=1"); at != std::string::npos; at = records.find(" sel=1", at + 1))
      ++bandSelected;
    if (!shot.empty()) {
      const std::string bandShot = shot.substr(0, shot.rfind('.')) + "-band.png";
      p.send("shot " + bandShot);
      std::printf("picture after the band: %s (%s)\n", bandShot.c_str(), p.waitFor("@shot", 120000).c_str());
    }
    // The whole view: the camera tilted with the right button until it looks almost straight down
    // (no farther than the program allows), then raised by the wheel to 450 above the floor.
    // The right button on the floor also clears the band's selection, so the wheel then moves the
    // camera, not the selected objects.
    p.send("mouse rdown " + std::to_string(x) + " " + std::to_string(y));
    for (int k = 0; k < 31; ++k) p.send("mouse move " + std::to_string(x) + " " + std::to_string(y + 7));
    p.send("mouse rup " + std::to_string(x) + " " + std::to_string(y));
    frame(p);
    for (int k = 0; k < 89; ++k) p.send("wheel " + std::to_string(x) + " " + std::to_string(y) + " 25");
    frame(p);
    frame(p);
    wholeCamera = cameraOf(p);
    if (!shot.empty()) {
      const std::string wholeShot = shot.substr(0, shot.rfind('.')) + "-whole.png";
      p.send("shot " + wholeShot);
      std::printf("picture of the whole view: %s (%s)\n", wholeShot.c_str(), p.waitFor("@shot", 120000).c_str());
    }
    rssWholeStart = rssMiB(p.pid());
    turningWhole = orbit(wholeMs, wholeCpu, wholeFrames);
    rssWhole = rssMiB(p.pid());

  }

  // The references: the same file, scene, window size and cameras in bench_open, once in a plain
  // window and once with the program's antialiasing.
  std::string command = benchOpen + " --opengl --file '" + file + "' --window " + std::to_string(width) + "x" +
                        std::to_string(height) + " --orbit-frames " + std::to_string(frames) + " --orbit-step 1.6";
  if (!nearCamera.extent.empty()) command += " --view " + nearCamera.extent;
  if (!nearCamera.place.empty()) command += " --camera " + nearCamera.place;
  if (!wholeCamera.place.empty()) command += " --camera " + wholeCamera.place + "," + std::to_string(wholeFrames);
  std::printf("\nthe open benchmark with the program's scene and cameras:\n  %s\n", command.c_str());
  const std::map<std::string, double> bench = wallFigures(runShown(command));
  std::printf("\nthe same in a window antialiased as the program's (--antialias 8):\n");
  const std::map<std::string, double> same = wallFigures(runShown(command + " --antialias 8"));
  std::filesystem::remove_all(folder);
  const auto figure = [&](const char* name) { return bench.count(name) ? bench.at(name) : -1.0; };
  const auto sameFigure = [&](const char* name) { return same.count(name) ? same.at(name) : -1.0; };
  const auto openToFrame = [](const std::map<std::string, double>& f) {
    return f.count("whole open") && f.count("first frame") ? f.at("whole open") + f.at("first frame") : -1.0;
  };

  std::printf("\nthe real program, %d elements and %d connectors (ms, wall), beside bench_open --opengl in a plain "
              "window and in one antialiased as the program's:\n", elements, elements);
  std::printf("%-40s %9s %9s %6s %9s %6s\n", "", "program", "bench", "ratio", "bench AA", "ratio");
  row("start-up to first frame, no file", emptyStart, -1, -1, 0);
  row("start with the file to first frame", opened, openToFrame(bench), openToFrame(same), 2.0);
  row("  the same less the empty start-up", opened - emptyStart, openToFrame(bench), openToFrame(same), 0);
  row("orbit frame, near camera (median)", median(nearMs), figure("orbit frame, camera 1 (median)"),
      sameFigure("orbit frame, camera 1 (median)"), 1.5);
  row("  CPU of all threads per frame", nearCpu, figure("orbit frame, camera 1 (CPU)"),
      sameFigure("orbit frame, camera 1 (CPU)"), 0);
  row("orbit frame, whole view (median)", median(wholeMs), figure("orbit frame, camera 2 (median)"),
      sameFigure("orbit frame, camera 2 (median)"), 1.5);
  row("  CPU of all threads per frame", wholeCpu, figure("orbit frame, camera 2 (CPU)"),
      sameFigure("orbit frame, camera 2 (CPU)"), 0);
  if (!nearMs.empty() && !wholeMs.empty())
    std::printf("%-40s %9.1f (near), %.1f (whole view)\n", "orbit frame (slowest)",
                *std::max_element(nearMs.begin(), nearMs.end()), *std::max_element(wholeMs.begin(), wholeMs.end()));
  std::printf("%-40s %9s %9.2f %6s %9.2f   (the near camera, no control channel)\n", "one pick", "-",
              figure("one pick:"), "", sameFigure("one pick:"));
  std::printf("%-40s %9.1f   %zu objects selected (state %ld while drawn; the selection holds at most 100)\n",
              "rubber band over the screen, release", bandMs, bandSelected, bandState);
  std::printf("cameras: near %s, whole view %s (extents %s)\n", nearCamera.place.c_str(), wholeCamera.place.c_str(),
              nearCamera.extent.c_str());
  std::printf("turning the view: %s near, %s in the whole view\n", turningNear == 9 ? "yes" : "NO",
              turningWhole == 9 ? "yes" : "NO");
  double rssMax = 0;
  for (double r : rssSamples) rssMax = std::max(rssMax, r);
  std::printf("resident memory (MiB): %.0f opened, %.0f after orbiting near, %.0f after orbiting the whole view; "
              "every 5 frames:", rssOpened, rssNear, rssWhole);
  for (double r : rssSamples) std::printf(" %.0f", r);
  const double benchNearRss = figure("resident memory after the frames:");
  const double benchWholeRss = figure("resident memory after orbiting camera 2:");
  std::printf("\n%-40s %9.0f %9.0f %6s %9.0f %6s   goal: under 600 MiB (%s)\n", "resident memory, near (MiB)", rssNear,
              benchNearRss, "", sameFigure("resident memory after the frames:"), "", rssNear < 600 ? "met" : "MISSED");
  std::printf("%-40s %9.0f %9.0f %6s %9.0f %6s   goal: under 600 MiB (%s)\n", "resident memory, whole view (MiB)",
              rssMax, benchWholeRss, "", sameFigure("resident memory after orbiting camera 2:"), "",
              rssMax < 600 ? "met" : "MISSED");
  const double nearGrowth = rssNear - rssOpened, wholeGrowth = rssWhole - rssWholeStart;
  std::printf("%-40s %+9.0f (near), %+.0f (whole view, after its first frames)   goal: no growth (%s)\n",
              "growth while orbiting (MiB)", nearGrowth, wholeGrowth,
              nearGrowth < 10 && wholeGrowth < 10 ? "met" : "MISSED");
  return 0;
}
