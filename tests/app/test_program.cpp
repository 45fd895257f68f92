// The real program under a private X server, driven through its control channel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "program_driver.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(Program, StartsWithTheNewDiagramWindowAndOnlyQuitsThroughTheQuitWindow) {
  std::string home = makeTempFolder("home");
  ProgramDriver p(home, {});
  ASSERT_TRUE(p.waitState("modal", 4)) << p.otherOutput();
  EXPECT_EQ(p.state("mode"), 1);
  EXPECT_EQ(p.state("width"), 1024);
  EXPECT_EQ(p.state("height"), 700);
  // The per-user folder is made at start-up.
  EXPECT_TRUE(exists(home + "/.config/topolumina"));

  // The window's close button asks first; nothing ends.
  p.send("close");
  ASSERT_TRUE(p.waitState("modal", 12));
  EXPECT_EQ(p.state("quit"), 0);
}

TEST(Program, MissingPictureStopsStartUpWithItsName) {
  std::string data = makeTempFolder("data");
  std::string cmd = "cp -r '" + std::string(TOPO_DATA_DIR) + "/.' '" + data + "/' && rm '" + data +
                    "/bitmaps/grab.png'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  ProgramDriver p(makeTempFolder("home"), {"--data-dir", data});
  EXPECT_EQ(p.waitExit(), 1);
  EXPECT_EQ(p.otherOutput(), "Error Loading TEXTURE_GRAB\nError loading global Mesh\n");
}

TEST(Program, CommandLineArgumentsChooseWhatOpens) {
  struct Case {
    std::string arg;
    int modal;
  } cases[] = {
      {"-x", 4},              // an argument beginning with "-" counts as none
      {"notes.txt", 8},       // any other file: "ERROR opening file"
      {".t2d", 8},            // shorter than 5 characters
      {"MISSING.T2D", 8},     // capitals are not the extension
      {"/nonexistent/a.t2d", 8},
  };
  for (const auto& c : cases) {
    ProgramDriver p(makeTempFolder("home"), {c.arg});
    EXPECT_TRUE(p.waitState("modal", c.modal)) << c.arg;
    EXPECT_EQ(p.state("mode"), 1) << c.arg;
  }
}

TEST(Program, IdlesAfterFiveSecondsAndWakesOnInput) {
  ProgramDriver p(makeTempFolder("home"), {});
  ASSERT_TRUE(p.waitState("modal", 4));
  // Without events the loop sleeps 10, then 100, then 500 ms a frame.
  ASSERT_TRUE(p.waitState("sleep", 500, 12000));
  p.send("mouse move 10 10");
  EXPECT_TRUE(p.waitState("sleep", 0, 3000));
}
