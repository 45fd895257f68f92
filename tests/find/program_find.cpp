// Find in the running program with 2,000 elements: Control+F opens the box, the list follows the
// typed text over names, data values and addresses, Enter and a click on a row select the
// element and fly the camera to it.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/data_definition.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "model/graphics_context.h"
#include "model/l3.h"
#include "tests/app/program_driver.h"

namespace topo {
namespace {

using irr::core::vector3df;
constexpr int kElements = 2000;
constexpr int kSerialSlot = 1234, kDeviceSlot = 1500;
const std::string kFindWindow = std::to_string(0x7F000000);

// Elements on a 50 x 40 grid named node-0000 to node-1999; one carries a serial number in a data
// field, another is a device with a management address.
void writeDiagram(const std::string& path) {
  irr::SIrrlichtCreationParameters params;
  params.DriverType = irr::video::EDT_NULL;
  params.LoggingLevel = irr::ELL_ERROR;
  irr::IrrlichtDevice* device = irr::createDeviceEx(params);
  ASSERT_NE(device, nullptr);
  {
    GraphicsContext ctx;
    ctx.device = device;
    ctx.driver = device->getVideoDriver();
    ctx.sceneManager = device->getSceneManager();
    MeshGroupLibrary library(&ctx);
    ctx.meshLibrary = &library;
    std::string error;
    ASSERT_TRUE(library.loadGlobalGroups(TOPO_DATA_DIR, error)) << error;
    const int g = library.addGroupFromFile(std::string(TOPO_DATA_DIR) + "/meshes/ldevices.t2m");
    ASSERT_GE(g, 0);
    Diagram d;
    for (int i = 0; i < kElements; ++i) {
      const int slot = addElement(d, vector3df(float(i % 50) * 4.0f - 100, 0, float(i / 50) * 4.0f - 80), vector3df(),
                                  vector3df(-1, -1, -1), Rgb{120, 140, 200}, meshRefOf(g, 0), &library);
      ASSERT_EQ(slot, i);
      char name[32];
      std::snprintf(name, sizeof name, "node-%04d", i);
      ASSERT_TRUE(setElementName(d, slot, name));
    }
    ASSERT_TRUE(addTextField(*elementDataValues(d, kSerialSlot), "Serial", "XK-77-A", false, "1"));
    ASSERT_TRUE(setElementL3Kind(d, kDeviceSlot, L3KindDevice));
    elementL3Device(d, kDeviceSlot)->mgmtIPv4 = {198, 18, 5, 9};
    const DiagramFileContext context{&library, nullptr, nullptr};
    ASSERT_TRUE(saveDiagram(d, path, context, &error)) << error;
  }
  device->drop();
}

// The slots whose record says sel=1.
std::string selectedSlots(ProgramDriver& p) {
  const std::string r = drive::records(p);
  std::string out;
  static const std::regex element(R"(E(\d+)\{[^}]*?sel=(\d))");
  for (auto it = std::sregex_iterator(r.begin(), r.end(), element); it != std::sregex_iterator(); ++it)
    if ((*it)[2] == "1") out += (out.empty() ? "" : ",") + (*it)[1].str();
  return out;
}

// Distance in pixels of an element's origin from the middle of the 1024 x 768 window (-1 unseen).
double offCentre(ProgramDriver& p, int slot) {
  const drive::ScreenPoint s = drive::where(p, "element " + std::to_string(slot));
  if (!s.found) return -1;
  return std::hypot(s.x - 512.0, s.y - 384.0);
}

void clearQuery(ProgramDriver& p, int characters) {
  for (int i = 0; i < characters; ++i) drive::pressKey(p, 0x08, 8);
}

TEST(FindProgram, TypedTextListsElementsAndEnterOrAClickFliesThere) {
  const std::string home = makeTempFolder("find-program");
  const std::string file = home + "/grid.t2d";
  writeDiagram(file);
  if (HasFatalFailure()) return;
  // TOPO_PICTURES keeps the pictures somewhere that outlives the test's folder.
  const char* keep = std::getenv("TOPO_PICTURES");
  const std::string pictures = keep && *keep ? keep : home;
  ProgramDriver p(home, {file});
  ASSERT_TRUE(p.waitState("modal", 0, 60000));
  drive::nextFrame(p);
  const double before = offCentre(p, kSerialSlot);

  drive::pressKey(p, irr::KEY_KEY_F, 'f', true);
  drive::nextFrame(p);
  std::string w = p.ask("window " + kFindWindow, "@window");
  ASSERT_NE(w.find("shown=1"), std::string::npos) << w;
  EXPECT_NE(w.find("title=\"Find\""), std::string::npos) << w;

  // A data value: typed one key at a time, the list narrows to the one element.
  drive::typeText(p, "xk-77");
  drive::nextFrame(p);
  w = p.ask("window " + kFindWindow, "@window");
  EXPECT_NE(w.find("list=-1,\"node-1234  -  Serial: XK-77-A\""), std::string::npos) << w;
  EXPECT_NE(w.find("1 element found."), std::string::npos) << w;
  drive::pressKey(p, irr::KEY_RETURN, 13);
  for (int i = 0; i < 60; ++i) drive::nextFrame(p);  // the flight takes 0.6 s
  EXPECT_EQ(selectedSlots(p), std::to_string(kSerialSlot));
  const double after = offCentre(p, kSerialSlot);
  ASSERT_GE(after, 0);
  EXPECT_LT(after, 40.0) << "before the flight the element was " << before << " px from the middle";
  EXPECT_TRUE(before < 0 || before > after);
  EXPECT_EQ(p.ask("shot " + pictures + "/find-serial.png", "@shot").rfind("@shot ok", 0), 0u);

  // A name prefix lists many; an address lists the device; a click on its row flies there.
  clearQuery(p, 5);
  drive::typeText(p, "node-19");
  drive::nextFrame(p);
  w = p.ask("window " + kFindWindow, "@window");
  EXPECT_NE(w.find("100 elements found."), std::string::npos) << w;
  clearQuery(p, 7);
  drive::typeText(p, "198.18.5.9");
  drive::nextFrame(p);
  w = p.ask("window " + kFindWindow, "@window");
  EXPECT_NE(w.find("\"node-1500  -  Mgmt 198.18.5.9\""), std::string::npos) << w;
  std::smatch rect;
  ASSERT_TRUE(std::regex_search(w, rect, std::regex(R"(rect=(-?\d+),(-?\d+),)")));
  const int left = std::stoi(rect[1]), top = std::stoi(rect[2]);
  drive::clickAt(p, left + 60, top + 15 + 30 + 7);  // the first row of the list
  for (int i = 0; i < 60; ++i) drive::nextFrame(p);
  EXPECT_EQ(selectedSlots(p), std::to_string(kDeviceSlot));
  const double device = offCentre(p, kDeviceSlot);
  ASSERT_GE(device, 0);
  EXPECT_LT(device, 40.0);
  EXPECT_EQ(p.ask("shot " + pictures + "/find-device.png", "@shot").rfind("@shot ok", 0), 0u);

  // Nothing found leaves the selection; Escape closes the window.
  drive::clickAt(p, left + 200, top + 15 + 14);  // back into the box, the cursor at its end
  drive::typeText(p, "zz");
  drive::nextFrame(p);
  w = p.ask("window " + kFindWindow, "@window");
  EXPECT_NE(w.find("Nothing found."), std::string::npos) << w;
  drive::pressKey(p, irr::KEY_RETURN, 13);
  drive::nextFrame(p);
  EXPECT_EQ(selectedSlots(p), std::to_string(kDeviceSlot));
  drive::pressKey(p, irr::KEY_ESCAPE, 27);
  drive::nextFrame(p);
  w = p.ask("window " + kFindWindow, "@window");
  EXPECT_EQ(w.find("shown=1"), std::string::npos) << w;
  std::printf("pictures: %s/find-serial.png %s/find-device.png\n", pictures.c_str(), pictures.c_str());
}

}  // namespace
}  // namespace topo
