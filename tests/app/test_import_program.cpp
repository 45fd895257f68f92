// The imports in the real program under the test's X server, driven through mouse and key
// events: "Open XML Diagram..." with a refused document shows its error and leaves the open
// diagram as it was; with the full fixture the diagram becomes the one the document describes;
// "Load IP Data File" draws the routers with their networks, interfaces and routing settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "program_driver.h"
#include "program_steps.h"
#include "session_records.h"

using namespace drive;
using session::parseRecords;
using session::Records;

namespace {

const std::string kData = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/";

// Menus: "File" first, "Actions" fourth on the bar; item j spans y 20 + 22j to 42 + 22j.
constexpr int kMenuBarY = 10, kFileMenuX = 40, kFileItemX = 100;
constexpr int kActionsMenuX = 90 * 3 + 40, kActionsItemX = 90 * 3 + 100;
constexpr int kOpenXmlItem = 2, kLoadIpDataItem = 2;
int menuItemY(int item) { return 20 + 22 * item + 11; }
// The chooser's accept button, and the message window's OK.
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;
constexpr int kMessageOkX = 200 + 300, kMessageOkY = 140 + 15 + 75;

std::string withoutSelection(const std::string& dump) {
  return std::regex_replace(dump, std::regex("sel=[01]+"), "sel=*");
}

class ImportProgram : public ::testing::Test {
 protected:
  ImportProgram() : home_(makeTempFolder("home")), p(home_, {}) {}

  void menu(int menuX, int itemX, int item) {
    clickAt(p, menuX, kMenuBarY);
    nextFrame(p);
    clickAt(p, itemX, menuItemY(item));
    nextFrame(p);
  }
  // The chooser has the keyboard when it opens: the path is typed and accepted.
  void chooseFile(int modal, const std::string& path) {
    ASSERT_TRUE(p.waitState("modal", modal));
    typeText(p, path);
    nextFrame(p);
    clickAt(p, kChooserAcceptX, kChooserAcceptY);
    nextFrame(p);
  }
  std::string message() { return p.ask("message", "@message"); }
  void closeMessage() {
    clickAt(p, kMessageOkX, kMessageOkY);
    ASSERT_TRUE(p.waitState("modal", 0)) << message();
  }
  void shot(const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // windows fade in over 600 ms
    nextFrame(p);
    const std::string path = home_ + "/" + name;
    ASSERT_NE(p.ask("shot " + path, "@shot").find("ok"), std::string::npos);
    if (const char* keep = std::getenv("TOPO_PICTURES_DIR")) {
      std::error_code ignored;
      std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }

  std::string home_;
  ProgramDriver p;
};

TEST_F(ImportProgram, XmlDiagramRefusedThenImported) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  placeFromPanel(p, 30, 115, 400, 420);
  ASSERT_TRUE(p.waitState("elements", 1));
  const std::string before = withoutSelection(records(p));

  // A refused document: its stage in the box, and the diagram as it was.
  menu(kFileMenuX, kFileItemX, kOpenXmlItem);
  chooseFile(6, kData + "import_error_element.xml");
  ASSERT_TRUE(p.waitState("modal", 8)) << message();
  const std::string m = message();
  EXPECT_NE(m.find("title=\"ERROR LOADING FILE\""), std::string::npos) << m;
  EXPECT_NE(m.find("Error processing element 1"), std::string::npos) << m;
  shot("import_refused.png");
  closeMessage();
  EXPECT_EQ(withoutSelection(records(p)), before);

  // The full fixture: the records its tables give.
  menu(kFileMenuX, kFileItemX, kOpenXmlItem);
  chooseFile(6, kData + "import_full.xml");
  ASSERT_TRUE(p.waitState("modal", 0)) << message();
  ASSERT_TRUE(p.waitState("elements", 4));
  ASSERT_TRUE(p.waitState("connectors", 4));
  const Records r = parseRecords(records(p));
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.historyCount, 0);
  EXPECT_EQ(r.field("E0", "mesh").substr(0, 1), "0");
  EXPECT_NE(r.field("E0", "name").find("r1"), std::string::npos);
  EXPECT_EQ(r.field("E0", "color"), "200,10,30");
  EXPECT_EQ(r.field("E0", "rot"), "0.0000,45.0000,0.0000");
  const auto p0 = session::vec3(r.field("E0", "pos"));
  EXPECT_FLOAT_EQ(p0[0], 2.0f);
  EXPECT_FLOAT_EQ(p0[2], 4.0f);
  EXPECT_GE(p0[1], 0.0f);
  EXPECT_EQ(r.field("E1", "color"), "255,255,255");
  const auto p2 = session::vec3(r.field("E2", "pos"));
  EXPECT_FLOAT_EQ(p2[0], 16.0f);
  EXPECT_FLOAT_EQ(p2[2], -2.0f);
  EXPECT_EQ(r.field("E3", "bind"), "[1:1>2]");
  EXPECT_EQ(r.field("E1", "bind"), "[3:2>1]");
  EXPECT_EQ(r.field("C0", "ends"), "0:1-1:-1");
  EXPECT_EQ(r.field("C0", "shape"), "2");
  EXPECT_EQ(r.field("C0", "width"), "0.1250");
  EXPECT_EQ(r.field("C0", "color"), "0,128,255");
  EXPECT_EQ(r.field("C0", "points"), "[3.0000,1.0000,4.0000;6.0000,1.0000,4.0000]");
  EXPECT_EQ(r.field("C1", "ends"), "2:-1-1:0");
  EXPECT_EQ(r.field("C1", "width"), "0.5000");
  EXPECT_EQ(r.field("C2", "ends"), "1:-1--");
  EXPECT_EQ(r.field("C2", "points"), "[12.0000,0.0000,0.0000;12.0000,0.0000,6.0000;14.0000,0.0000,6.0000]");
  EXPECT_EQ(r.field("C3", "ends"), "---");
  EXPECT_EQ(r.field("C3", "width"), "0.2500");
  const std::string l3 = p.ask("l3", "@l3");
  EXPECT_NE(l3.find("E0{device name=\"r1\""), std::string::npos) << l3;
  EXPECT_NE(l3.find("\"eth0\" 10.1.0.2/24"), std::string::npos) << l3;
  EXPECT_NE(l3.find("E1{network v4=[10.1.0.0/24] members=2}"), std::string::npos) << l3;
  // The view starts where an opened diagram's does, away from the imported elements: the view is
  // turned (right button on the floor) and the floor grabbed until they lie in the middle.
  ASSERT_TRUE(where(p, "element 1").found);
  dragTo(p, 600, 450, 690, 450, 3, 'r');
  dragTo(p, 300, 150, 280, 232, 4);
  for (int i = 0; i < 2; ++i) p.send("wheel 440 300 1");
  shot("import_full.png");
}

TEST_F(ImportProgram, IpDataDrawnWithRoutingSettings) {
  ASSERT_TRUE(startNetworkDiagram(p, 880, 560));
  menu(kActionsMenuX, kActionsItemX, kLoadIpDataItem);
  chooseFile(19, kData + "ipdata_routers.xml");
  // Ten seconds of gravity, then the drawing: 3 devices, 6 networks, one connector per interface.
  ASSERT_TRUE(p.waitState("elements", 9, 40000)) << message();
  ASSERT_TRUE(p.waitState("connectors", 8, 20000));
  ASSERT_TRUE(p.waitState("modal", 0, 20000)) << message();
  const std::string l3 = p.ask("l3", "@l3");
  for (const char* wanted : {"device name=\"r1\"", "device name=\"r2\"", "device name=\"r3\"",
                             "network v4=[10.0.12.0/30] members=2", "network v4=[10.0.23.0/30] members=2",
                             "\"ge-0/0/1\" 10.0.23.1/30"})
    EXPECT_NE(l3.find(wanted), std::string::npos) << wanted << "\n" << l3;
  for (int i = 0; i < 5; ++i) p.send("wheel 440 300 1");
  shot("import_ipdata.png");

  // A broken file: the importer's message, nothing more drawn.
  menu(kActionsMenuX, kActionsItemX, kLoadIpDataItem);
  chooseFile(19, kData + "import_error_parse.xml");
  ASSERT_TRUE(p.waitState("modal", 8)) << message();
  const std::string m = message();
  EXPECT_NE(m.find("title=\"Load IP file ERROR\""), std::string::npos) << m;
  EXPECT_NE(m.find("Error in file. Line: 3"), std::string::npos) << m;
  closeMessage();
  EXPECT_EQ(p.state("elements"), 9);
}

}  // namespace
