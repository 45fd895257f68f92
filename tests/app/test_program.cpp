// The real program under a private X server, driven through its control channel.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

TEST(Program, CreateEndsTheModalStateAndQuitAnswersCancelAndOk) {
  std::string home = makeTempFolder("home");
  // Settings from the file are kept and written back at the end.
  ASSERT_EQ(system(("mkdir -p '" + home + "/.config/topolumina'").c_str()), 0);
  {
    std::ofstream conf(home + "/.config/topolumina/user.conf");
    conf << "<settings><mouse mouseSpeed=\"4\" mouseBack=\"false\" /></settings>";
  }
  ProgramDriver p(home, {});
  ASSERT_TRUE(p.waitState("modal", 4));
  // "CREATE" under "Empty": window (200,140), button (468,120)-(532,140) below the title bar.
  p.send("mouse move 700 285");
  p.send("mouse ldown 700 285");
  p.send("mouse lup 700 285");
  ASSERT_TRUE(p.waitState("modal", 0));
  EXPECT_EQ(p.state("mode"), 1);

  // Close: the "Quit" window; CANCEL (130,50)-(190,65) in the window at (300,140) keeps running.
  p.send("close");
  ASSERT_TRUE(p.waitState("modal", 12));
  p.send("mouse ldown 460 212");
  p.send("mouse lup 460 212");
  ASSERT_TRUE(p.waitState("modal", 0));
  EXPECT_EQ(p.state("quit"), 0);

  // Close again and OK (210,50)-(270,65): the program ends with status 0 and writes the settings.
  p.send("close");
  ASSERT_TRUE(p.waitState("modal", 12));
  p.send("mouse ldown 540 212");
  EXPECT_EQ(p.waitExit(), 0);
  EXPECT_EQ(readFile(home + "/.config/topolumina/user.conf"),
            "<?xml version=\"1.0\"?>\n"
            "<settings>\n"
            " <mouse mouseBack=\"false\" mouseSpeed=\"4\" mouseOverShowDescr=\"true\"  />\n"
            " <routingprotocols drawAreaType=\"2\"  />\n"
            "</settings>\n");
}

namespace {
// Waits until the program has drawn another frame (picks follow the last drawn view).
void nextFrame(ProgramDriver& p) {
  long f = p.state("frames");
  p.waitState("frames", f + 1, 5000) || p.waitState("frames", f + 2, 5000);
}

// Drags mesh `iconX, iconY` of the open mesh-panel group onto the floor at (x, y).
void placeFromPanel(ProgramDriver& p, int iconX, int iconY, int x, int y) {
  p.send("mouse move " + std::to_string(iconX) + " " + std::to_string(iconY));
  p.send("mouse ldown " + std::to_string(iconX) + " " + std::to_string(iconY));
  nextFrame(p);
  for (int i = 1; i <= 5; ++i) {
    p.send("mouse move " + std::to_string(iconX + (x - iconX) * i / 5) + " " +
           std::to_string(iconY + (y - iconY) * i / 5));
    nextFrame(p);
  }
  p.send("mouse lup " + std::to_string(x) + " " + std::to_string(y));
}

void clickAt(ProgramDriver& p, int x, int y) {
  p.send("mouse move " + std::to_string(x) + " " + std::to_string(y));
  p.send("mouse ldown " + std::to_string(x) + " " + std::to_string(y));
  p.send("mouse lup " + std::to_string(x) + " " + std::to_string(y));
}
}  // namespace

TEST(Program, DevicesArePlacedFromTheMeshPanelAndUndoneFromTheToolbar) {
  ProgramDriver p(makeTempFolder("home"), {});
  ASSERT_TRUE(p.waitState("modal", 4));
  clickAt(p, 300, 285);  // "CREATE" under "Network"
  ASSERT_TRUE(p.waitState("modal", 0));
  clickAt(p, 50, 78);    // the mesh panel's second group, "L3 Devices"
  nextFrame(p);
  placeFromPanel(p, 30, 115, 500, 400);   // its first mesh, the router
  ASSERT_TRUE(p.waitState("elements", 1)) << p.otherOutput();
  placeFromPanel(p, 170, 115, 700, 350);  // its fourth, the firewall
  ASSERT_TRUE(p.waitState("elements", 2));
  p.send("shot " + testing::TempDir() + "/placed.png");
  EXPECT_NE(p.waitFor("@shot ok"), "");
  clickAt(p, 233, 33);   // toolbar "Undo"
  EXPECT_TRUE(p.waitState("elements", 1));
  clickAt(p, 257, 33);   // toolbar "Redo"
  EXPECT_TRUE(p.waitState("elements", 2));
}

// A missing font, picture or start-up mesh group stops start-up with its name before the
// window shows anything, whether the first frame needs it or not; one that is there but cannot
// be read, of those the first frame goes without, ends the program the same way just after that
// frame. The settings file is not written either way.
TEST(Program, AMissingOrDamagedResourceStopsStartUpWithItsName) {
  struct Case {
    const char* file;
    bool damaged;
    bool framed;  // the first frame was drawn before the program ended
    const char* output;
  } cases[] = {
      {"bitmaps/grab.png", false, false, "Error Loading TEXTURE_GRAB\nError loading global Mesh\n"},
      {"fonts/fontcourier.bmp", false, false, "Error Loading FONT_COURIER\nError loading global Mesh\n"},
      {"bitmaps/directory.png", true, true, "Error Loading TEXTURE_DIRECTORY\nError loading global Mesh\n"},
      {"meshes/globalMeshes.t2m", false, false, "Error loading global Mesh\n"},
      {"meshes/snmp.t2m", true, true, "Error loading SNMP Mesh\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string data = makeTempFolder("data");
    std::string cmd = "cp -r '" + std::string(TOPO_DATA_DIR) + "/.' '" + data + "/' && " +
                      (c.damaged ? "printf 'not a picture' > '" : "rm '") + data + "/" + c.file + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    const std::string home = makeTempFolder("home");
    ProgramDriver p(home, {"--data-dir", data});
    p.send("state");
    const bool answered = !p.waitFor("@state", 10000).empty();
    EXPECT_EQ(p.waitExit(), 1);
    EXPECT_EQ(answered, c.framed);
    EXPECT_EQ(p.otherOutput(), c.output);
    EXPECT_FALSE(std::filesystem::exists(home + "/.config/topolumina/user.conf"));
  }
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

TEST(Program, ResizingShowsMoreOfTheSceneInsteadOfStretchingIt) {
  ProgramDriver p(makeTempFolder("home"), {});
  ASSERT_TRUE(p.waitState("modal", 4));
  // A new diagram shows the "Default" preset: extents 0.5 by 0.3.
  EXPECT_EQ(p.state("extentX"), 500000);
  EXPECT_EQ(p.state("extentY"), 300000);
  ASSERT_EQ(system("xdotool search --name '^Topolumina$' windowsize 512 350"), 0);
  ASSERT_TRUE(p.waitState("width", 512));
  EXPECT_TRUE(p.waitState("extentX", 250000));
  EXPECT_EQ(p.state("extentY"), 150000);
  ASSERT_EQ(system("xdotool search --name '^Topolumina$' windowsize 1024 700"), 0);
  ASSERT_TRUE(p.waitState("width", 1024));
  EXPECT_TRUE(p.waitState("extentX", 500000));
  EXPECT_EQ(p.state("extentY"), 300000);
}

TEST(Program, IdlesAfterFiveSecondsAndWakesOnInput) {
  ProgramDriver p(makeTempFolder("home"), {});
  ASSERT_TRUE(p.waitState("modal", 4));
  // Without events the loop sleeps 10, then 100, then 500 ms a frame.
  ASSERT_TRUE(p.waitState("sleep", 500, 12000));
  // Deep idle polls but does not draw an unchanged scene again.
  long drawn = p.state("drawn");
  usleep(1500000);
  EXPECT_LE(p.state("drawn"), drawn + 1);
  EXPECT_EQ(p.state("sleep"), 500);
  p.send("mouse move 10 10");
  EXPECT_TRUE(p.waitState("sleep", 0, 3000));
  EXPECT_GT(p.state("drawn"), drawn + 1);
}

namespace {
void pressKey(ProgramDriver& p, int code, int character = 0) {
  p.send("key " + std::to_string(code) + " " + std::to_string(character) + " 1 0 0");
  p.send("key " + std::to_string(code) + " " + std::to_string(character) + " 0 0 0");
}

std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}
}  // namespace

TEST(Program, PrintWritesTheTurnedViewIntoAPngPage) {
  const std::string home = makeTempFolder("home");
  ProgramDriver p(home, {});
  ASSERT_TRUE(p.waitState("modal", 4));
  clickAt(p, 300, 285);  // a network diagram
  ASSERT_TRUE(p.waitState("modal", 0));
  clickAt(p, 20, 10);    // "File"
  clickAt(p, 60, 208);   // its ninth item, "Print..."
  ASSERT_TRUE(p.waitState("modal", 22)) << p.otherOutput();
  // The destinations end with "PDF file" and "PNG file": Up from the first row wraps to the last.
  pressKey(p, 0x26);
  pressKey(p, 0x0D);     // Return: prints to the chosen destination, which asks for a file
  for (char c : std::string("page")) pressKey(p, c - 'a' + 'A', c);
  pressKey(p, 0x0D);
  ASSERT_TRUE(p.waitState("modal", 0)) << p.otherOutput();
  const std::string page = home + "/page.png";
  ASSERT_TRUE(exists(page)) << p.otherOutput();
  // An A4 page at 150 dots per inch; the margin stays white and the picture is drawn inside it.
  EXPECT_EQ(commandOutput("identify -format '%w %h' " + page), "1240 1754");
  EXPECT_EQ(commandOutput("convert " + page + " -crop 90x90+0+0 -format '%[fx:minima]' info:"), "1");
  // Inside the margin: the scene (sky and floor), neither blank nor black.
  const std::string stats =
      commandOutput("convert " + page + " -crop 800x1100+200+300 -format '%[fx:mean] %[fx:standard_deviation]' info:");
  double mean = 0, deviation = 0;
  ASSERT_EQ(std::sscanf(stats.c_str(), "%lf %lf", &mean, &deviation), 2) << stats;
  EXPECT_GT(mean, 0.2) << stats;
  EXPECT_LT(mean, 0.95) << stats;
  EXPECT_GT(deviation, 0.02) << stats;
  std::printf("page: %s\n", page.c_str());
}
