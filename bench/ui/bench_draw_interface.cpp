// CPU time per frame of drawUserInterface with the diagram mode's full menu bar and toolbar,
// 16 open windows of 40 widgets each, an open pop-up and an open menu. Measured with the NULL
// driver and, when a display is available (for example under Xvfb), with the OpenGL driver.
// The bare frame (begin and end of the scene) is measured in the same run as the baseline.
#include <irrlicht.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/graphics_context.h"
#include "tests/ui/diagram_bars.h"
#include "ui/window_manager.h"
#include "bench_paths.h"

using namespace topo;

namespace {

// Counts CPU time of the whole process, so time spent asleep or waiting on another process stays
// out of the figures. A reading of 2 s and 500000000 ns comes back as 2500 ms.
double cpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// 40 widgets covering every kind, the way settings and object windows mix them.
void fillWindow(Window& w, int index) {
  const int32_t values[6] = {};
  // Four rounds of ten widgets make the 40, with rounds starting at y = 10, 70, 130 and 190. Ids
  // are a base plus i with the bases ten apart, so edit boxes 20 to 23 and 30 to 33 cannot
  // collide; the labels and group boxes all share id 5.
  for (int i = 0; i < 4; ++i) {
    int y = 10 + 60 * i;
    addLabel(w, 5, {10, y, 150, y + 15}, "Label text");
    addEditBox(w, 20 + i, {10, y + 15, 150, y + 30}, "10.1.2.3/24", VALIDATE_IPV4, 0, 0);
    addEditBox(w, 30 + i, {160, y + 15, 230, y + 30}, "1500", VALIDATE_INTEGER, 100, 9000);
    addButton(w, 40 + i, {240, y + 15, 300, y + 30}, "", "APPLY");
    addCheckBox(w, 50 + i, {10, y + 32, 150, y + 47}, i % 2, "Enabled");
    addOptionList(w, 60 + i, {160, y + 32, 300, y + 62}, {"Perspective", "Orthogonal"}, 1);
    addIcon(w, 70 + i, {310, y, 342, y + 32}, IMAGE_TEXTURE_TABLE, TEXTURE_ERROR);
    addGroupBox(w, 5, {305, y, 390, y + 55}, "Group");
    std::vector<ListRow> rows(12, ListRow{TEXTURE_FILE, "a row of the list"});
    addListBox(w, 80 + i, {10, y + 48, 150, y + 58}, rows, i);
    addTextArea(w, 90 + i, {160, y + 48, 300, y + 58}, "first line\rsecond line", 0, values);
  }
  // Cycles through 1, 2 and 3 so that neighbouring windows differ: window 0 gets 1, window 4 gets
  // 2.
  w.focusIndex = 1 + index % 3;
}

// Times two loops of equal length, one with empty scenes and one that also draws the interface,
// and takes the difference as the interface's own cost. Both loops call device->run(), so that
// event handling cancels out; keep the two loops alike except for the drawing call.
void measure(const char* name, GraphicsContext& ctx, WindowManager& m, int frames) {
  // A made-up clock instead of the real one: it advances 16 a frame, so frame 299 gets 104784 on a
  // fast or a slow machine alike.
  uint64_t now = 100000;
  // Warm up (font caches, textures).
  for (int i = 0; i < 20; ++i) {
    ctx.driver->beginScene(true, true, irr::video::SColor(0xFFC0C0FF));
    m.drawUserInterface(ctx, 500, 400, now);
    ctx.driver->endScene();
  }
  double start = cpuMs();
  for (int i = 0; i < frames; ++i) {
    ctx.device->run();
    ctx.driver->beginScene(true, true, irr::video::SColor(0xFFC0C0FF));
    ctx.driver->endScene();
  }
  double bare = (cpuMs() - start) / frames;
  start = cpuMs();
  for (int i = 0; i < frames; ++i) {
    ctx.device->run();
    ctx.driver->beginScene(true, true, irr::video::SColor(0xFFC0C0FF));
    // The first number moves through 500 to 506 and back, so consecutive frames are not drawn from
    // identical arguments.
    m.drawUserInterface(ctx, 500 + (i % 7), 400, now + 16 * i);
    ctx.driver->endScene();
  }
  double full = (cpuMs() - start) / frames;
  // The ratio prints as 0.0 when the bare loop used no measurable CPU time, which avoids dividing
  // by zero.
  std::printf("%-8s frames %5d  bare frame %.3f ms CPU  with the interface %.3f ms CPU  "
              "interface alone %.3f ms  (%.1f x the bare frame)\n",
              name, frames, bare, full, full - bare, bare > 0 ? full / bare : 0.0);
}

// Builds the whole interface afresh for one driver and measures it. A driver that gives no device
// costs only its own line of figures; the program carries on.
void run(irr::video::E_DRIVER_TYPE type, const char* name, int frames) {
  irr::SIrrlichtCreationParameters p;
  p.DriverType = type;
  p.WindowSize = irr::core::dimension2du(1024, 700);
  p.LoggingLevel = irr::ELL_NONE;
  // Without this, ending a scene could wait for the display's refresh and disturb the OpenGL
  // figures.
  p.Vsync = false;
  irr::IrrlichtDevice* device = irr::createDeviceEx(p);
  if (!device) {
    std::printf("%-8s no device\n", name);
    return;
  }
  GraphicsContext ctx;
  ctx.device = device;
  ctx.driver = device->getVideoDriver();
  ctx.fonts[FONT_SMALL] = device->getGUIEnvironment()->getBuiltInFont();
  const std::string data = bench::dataFolder();
  // getFont returns null for a font it cannot load; the slot then keeps what it held before, and
  // the run goes on.
  if (auto* f = device->getGUIEnvironment()->getFont((data + "/fonts/fontsegoe.png").c_str()))
    ctx.fonts[FONT_SEGOE] = f;
  if (auto* f = device->getGUIEnvironment()->getFont((data + "/fonts/fontcourier.bmp").c_str()))
    ctx.fonts[FONT_COURIER] = f;
  {
    // This block ends before device->drop(), so the manager and the windows are destroyed while
    // the device still exists.
    WindowManager m;
    testing::buildDiagramMenus(m);
    testing::buildDiagramToolbar(m);
    m.selectToolbarCommand(176);
    // Windows are handed to the manager by reference. Holding each through a unique_ptr keeps its
    // address fixed while the vector grows.
    std::vector<std::unique_ptr<Window>> windows;
    for (int i = 0; i < 16; ++i) {
      auto w = std::make_unique<Window>();
      // Each window sits 30 right and 20 below the one before; the last spans 490,360 to 890,630
      // and still fits the 1024 x 700 screen.
      buildWindow(*w, "Interfaces of Router", 0x05000000 + i,
                  {40 + 30 * i, 60 + 20 * i, 440 + 30 * i, 330 + 20 * i}, 0);
      fillWindow(*w, i);
      m.openWindow(*w, 0);
      windows.push_back(std::move(w));
    }
    m.openTextPopup("Properties", 0, "Router 1", 600, 300, 1, 0x01000001, 0);
    m.addPopupItem("Data", 1, 0);
    m.addPopupItem("Remote Access/Commands", 2, 0);
    m.addPopupItem("L3 Dev. Options", 3, 1);
    m.addPopupItem("Replace Mesh", 6, 1);
    m.addPopupItem("Paste Special", 7, 1);
    // The open menu and its hovered item are set directly, since no input events are fed in to
    // open them.
    m.openMenu = 0;
    m.hoveredItem = 2;
    std::printf("%-8s 16 windows x %zu widgets, %d menus, %d toolbar groups, pop-up of %zu items\n",
                name, windows[0]->widgets.size(), m.menuCount, m.toolbarCount, m.popup.items.size());
    measure(name, ctx, m, frames);
  }
  device->drop();
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  run(irr::video::EDT_NULL, "NULL", frames);
  if (std::getenv("DISPLAY"))
    run(irr::video::EDT_OPENGL, "OpenGL", frames);
  else
    std::printf("OpenGL   skipped: no DISPLAY (run under tests/with_xvfb.sh)\n");
  return 0;
}
