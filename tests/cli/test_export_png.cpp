// `topolumina --export-png OUT.png FILE [--size WxH]` as a script calls it: the picture has the
// size asked for, shows the diagram's elements in their colours over a good part of the picture
// (the camera frames the diagram), draws on a display of its own whatever DISPLAY says, and a
// damaged file or a bad size is refused with one line and no picture.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/webgl/routers_diagram.h"
#include "cli_run.h"

using namespace topo::testing;
namespace fs = std::filesystem;

namespace {

struct Colours {
  int width = 0, height = 0;
  // Pixels whose colour is clearly the element's: red R1, blue R2, green network.
  int red = 0, blue = 0, green = 0;
  int left = 1 << 30, right = -1;  // the columns the three colours span
};

Colours readPicture(const std::string& path) {
  Colours c;
  irr::SIrrlichtCreationParameters p;
  p.DriverType = irr::video::EDT_NULL;
  p.LoggingLevel = irr::ELL_NONE;
  irr::IrrlichtDevice* device = irr::createDeviceEx(p);
  irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(path.c_str());
  if (image) {
    c.width = static_cast<int>(image->getDimension().Width);
    c.height = static_cast<int>(image->getDimension().Height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const irr::video::SColor s = image->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y));
        const int r = static_cast<int>(s.getRed()), g = static_cast<int>(s.getGreen()), b = static_cast<int>(s.getBlue());
        bool counted = true;
        if (r > 110 && r > 2 * g && r > 2 * b) ++c.red;
        else if (b > 110 && b > 2 * r && b > 2 * g) ++c.blue;
        else if (g > 110 && g > 2 * r && g > 2 * b) ++c.green;
        else counted = false;
        if (counted) {
          c.left = std::min(c.left, x);
          c.right = std::max(c.right, x);
        }
      }
    image->drop();
  }
  device->drop();
  return c;
}

// The pictures stay for a look: build/tests/cli/pictures/.
void keepPicture(const std::string& path) {
  const std::string folder = std::string(TOPO_BINARY_DIR) + "/tests/cli/pictures";
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::copy_file(path, folder + "/" + fs::path(path).filename().string(), fs::copy_options::overwrite_existing, ec);
}

class ExportPng : public ::testing::Test {
 protected:
  void SetUp() override {
    work = scratchFolder("cli_png");
    ASSERT_FALSE(work.empty());
    routers = writeRoutersDiagram(work + "/routers.t2d");
    empty = writeEmptyDiagram(work + "/empty.t2d");
  }
  std::string work, routers, empty;
};

TEST_F(ExportPng, DrawsTheDiagramFramedAtTheSizeAsked) {
  struct Case { std::vector<std::string> size; int width, height; };
  const Case cases[] = {{{}, 1024, 700}, {{"--size", "480x320"}, 480, 320}, {{"--size", "300x600"}, 300, 600}};
  for (const Case& c : cases) {
    const std::string out = work + "/routers_" + std::to_string(c.width) + ".png";
    std::vector<std::string> args = {"--export-png", out, routers};
    args.insert(args.end(), c.size.begin(), c.size.end());
    const CliRun r = runProgram(args, work);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    keepPicture(out);
    const Colours seen = readPicture(out);
    EXPECT_EQ(seen.width, c.width);
    EXPECT_EQ(seen.height, c.height);
    // Each element shows, and together they span a good part of the width: the camera frames
    // the diagram rather than showing it small in the distance.
    const int area = c.width * c.height;
    EXPECT_GT(seen.red, area / 2000) << out;
    EXPECT_GT(seen.blue, area / 2000) << out;
    EXPECT_GT(seen.green, area / 2000) << out;
    EXPECT_GT(seen.right - seen.left, c.width / 3) << out;
  }
  // The same floor without any element: none of the three colours.
  const std::string out = work + "/empty.png";
  const CliRun r = runProgram({"--export-png", out, empty, "--size", "480x320"}, work);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  keepPicture(out);
  const Colours seen = readPicture(out);
  EXPECT_EQ(seen.width, 480);
  EXPECT_LT(seen.red + seen.blue + seen.green, 480 * 320 / 20000) << "colours without elements";
}

TEST_F(ExportPng, NeverUsesTheDisplayItIsGiven) {
  // A display that does not exist: a command that opened its window there would fail.
  const std::string out = work + "/elsewhere.png";
  const CliRun r = runProgram({"--export-png", out, routers, "--size", "200x100"}, work, {"DISPLAY=:997"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(readPicture(out).width, 200);
}

TEST_F(ExportPng, LeavesARunningSessionsRecoveryFileAndTheSettingsAlone) {
  // A session of the program is open with unsaved work: its recovery file is in the data folder.
  const std::string home = work + "/home", data = home + "/.local/share/topolumina";
  fs::create_directories(data);
  const std::string unsaved = wholeFile(routers);
  std::ofstream(data + "/recovery.t2d", std::ios::binary) << unsaved;
  const CliRun r = runProgram({"--export-png", work + "/beside.png", routers, "--size", "200x100"}, home);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(wholeFile(data + "/recovery.t2d"), unsaved) << "the session's recovery file was touched";
  EXPECT_FALSE(fs::exists(data + "/recovered.t2d"));
  EXPECT_FALSE(fs::exists(home + "/.config/topolumina/user.conf")) << "a script's run wrote the settings";
}

// The children of a process, from /proc.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> out;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  while (in >> child) out.push_back(child);
  return out;
}

TEST_F(ExportPng, AKilledRunLeavesNoDisplayServerBehind) {
  const std::string program = std::string(TOPO_BINARY_DIR) + "/topolumina", out = work + "/killed.png";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string home = "HOME=" + work;
    char* const envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(home.c_str()), nullptr};
    execle(program.c_str(), program.c_str(), "--export-png", out.c_str(), routers.c_str(), "--size", "4000x3000",
           static_cast<char*>(nullptr), envp);
    _exit(127);
  }
  // Its display server, once started.
  pid_t server = -1;
  for (int i = 0; i < 500 && server < 0; ++i) {
    for (pid_t c : childrenOf(pid)) {
      const std::string name = wholeFile("/proc/" + std::to_string(c) + "/comm");
      if (name.rfind("Xvfb", 0) == 0) server = c;
    }
    if (server < 0) usleep(10000);
  }
  // Killed once the server is up and the drawing under way (a server killed before it says it
  // is ready would end anyway, on writing to a closed pipe).
  usleep(1500000);
  int status = 0;
  const bool stillRunning = waitpid(pid, &status, WNOHANG) == 0;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  ASSERT_GT(server, 0) << "no Xvfb child was seen";
  ASSERT_TRUE(stillRunning) << "the export ended before it could be killed";
  // The server is told by the system that its parent died and ends.
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i) {
    gone = kill(server, 0) != 0 || wholeFile("/proc/" + std::to_string(server) + "/stat").find(" Z ") != std::string::npos;
    if (!gone) usleep(10000);
  }
  EXPECT_TRUE(gone) << "Xvfb " << server << " outlived the killed run";
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ExportPng, RefusesDamagedFilesAndBadSizesWithoutAPicture) {
  const std::string damaged = work + "/damaged.t2d";
  {
    const std::string bytes = wholeFile(routers);
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  const std::string junk = work + "/junk.t2d";
  std::ofstream(junk, std::ios::binary) << "210 not a diagram";
  struct Case { std::vector<std::string> args; int status; const char* says; };
  const Case cases[] = {
      {{damaged}, 1, "damaged.t2d: "},
      {{junk}, 1, "FILE VERSION MISMATCH"},
      {{work + "/missing.t2d"}, 1, "the file does not exist"},
      {{routers, "--size", "0x100"}, 2, "--size needs WxH"},
      {{routers, "--size", "100"}, 2, "--size needs WxH"},
      {{routers, "--size", "9000x100"}, 2, "--size needs WxH"},
      {{}, 2, "--export-png needs the diagram file"},
  };
  for (const Case& c : cases) {
    const std::string out = work + "/refused.png";
    std::vector<std::string> args = {"--export-png", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = runProgram(args, work);
    EXPECT_EQ(r.status, c.status) << c.says << ": " << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_FALSE(fs::exists(out)) << c.says;
    EXPECT_FALSE(fs::exists(out + ".part")) << c.says;
  }
}

}  // namespace
