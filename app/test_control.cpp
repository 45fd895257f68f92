#include "app/test_control.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "app/topolumina.h"
#include "platform/x11_window.h"

using namespace irr;

namespace topo {

TestControl::TestControl(Topolumina& app) : app_(app) {
  int flags = fcntl(0, F_GETFL, 0);
  if (flags >= 0) fcntl(0, F_SETFL, flags | O_NONBLOCK);
}

void TestControl::poll() {
  char buf[4096];
  for (;;) {
    ssize_t n = read(0, buf, sizeof(buf));
    if (n <= 0) break;
    pending_.append(buf, static_cast<size_t>(n));
  }
  size_t nl;
  while ((nl = pending_.find('\n')) != std::string::npos) {
    std::string line = pending_.substr(0, nl);
    pending_.erase(0, nl + 1);
    runCommand(line);
  }
}

int TestControl::countElements() const {
  int n = 0;
  if (app_.diagram)
    for (int32_t i = 0; i < app_.diagram->elementSlotCount(); ++i) n += usedElement(*app_.diagram, i) != nullptr;
  return n;
}

int TestControl::countConnectors() const {
  int n = 0;
  if (app_.diagram)
    for (int32_t i = 0; i < app_.diagram->connectorSlotCount(); ++i) n += liveConnector(*app_.diagram, i) != nullptr;
  return n;
}

void TestControl::runCommand(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  GraphicsContext* g = app_.graphics.get();
  if (cmd == "state") {
    printf("@state mode=%d modal=%d interaction=%d quit=%d frames=%llu idle=%u sleep=%u "
           "width=%u height=%u extentX=%ld extentY=%ld elements=%d connectors=%d drawn=%llu\n",
           app_.mode, app_.modalState, app_.interactionState, app_.quitRequested,
           static_cast<unsigned long long>(app_.framesDrawn), app_.idleCounter, app_.lastSleepMs,
           g && g->driver ? g->driver->getScreenSize().Width : 0,
           g && g->driver ? g->driver->getScreenSize().Height : 0,
           g ? std::lround(g->viewExtentX * 1000000.0) : 0L, g ? std::lround(g->viewExtentY * 1000000.0) : 0L,
           countElements(), countConnectors(), static_cast<unsigned long long>(app_.picturesDrawn));
  } else if (cmd == "close") {
    if (g && g->driver) {
      const video::SExposedVideoData& v = g->driver->getExposedVideoData();
      platform::postCloseRequest(v.OpenGLLinux.X11Display, v.OpenGLLinux.X11Window);
    }
  } else if (cmd == "mouse" || cmd == "wheel") {
    std::string what = "wheel";
    if (cmd == "mouse") in >> what;
    int x = 0, y = 0;
    float wheel = 0;
    in >> x >> y;
    if (cmd == "wheel") in >> wheel;
    SEvent e{};
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.Wheel = wheel;
    e.MouseInput.Control = app_.ctrlDown;
    if (what == "move") e.MouseInput.Event = EMIE_MOUSE_MOVED;
    else if (what == "ldown") e.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
    else if (what == "lup") e.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
    else if (what == "rdown") e.MouseInput.Event = EMIE_RMOUSE_PRESSED_DOWN;
    else if (what == "rup") e.MouseInput.Event = EMIE_RMOUSE_LEFT_UP;
    else if (what == "wheel") e.MouseInput.Event = EMIE_MOUSE_WHEEL;
    else if (what == "double") e.MouseInput.Event = EMIE_LMOUSE_DOUBLE_CLICK;
    else return;
    if (g && g->device) g->device->postEventFromUser(e);
  } else if (cmd == "key") {
    int code = 0, ch = 0, down = 1, ctrl = 0, shift = 0;
    in >> code >> ch >> down >> ctrl >> shift;
    SEvent e{};
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = static_cast<EKEY_CODE>(code);
    e.KeyInput.Char = static_cast<wchar_t>(ch);
    e.KeyInput.PressedDown = down != 0;
    e.KeyInput.Control = ctrl != 0;
    e.KeyInput.Shift = shift != 0;
    if (g && g->device) g->device->postEventFromUser(e);
  } else if (cmd == "shot") {
    in >> shotPath_;
  } else if (cmd == "echo") {
    std::string rest;
    std::getline(in, rest);
    printf("@echo%s\n", rest.c_str());
  }
  fflush(stdout);
}

void TestControl::beforeFrameEnd() {
  if (shotPath_.empty()) return;
  GraphicsContext* g = app_.graphics.get();
  std::string path = shotPath_;
  shotPath_.clear();
  if (!g || !g->driver) return;
  core::dimension2du size = g->driver->getScreenSize();
  std::vector<uint8_t> rgba(static_cast<size_t>(size.Width) * size.Height * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  video::IImage* image = g->driver->createImage(video::ECF_A8R8G8B8, size);
  if (!image) return;
  // OpenGL rows run bottom-up.
  for (u32 y = 0; y < size.Height; ++y)
    for (u32 x = 0; x < size.Width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(size.Height - 1 - y) * size.Width + x) * 4];
      image->setPixel(x, y, video::SColor(255, p[0], p[1], p[2]));
    }
  bool ok = g->driver->writeImageToFile(image, path.c_str());
  image->drop();
  printf("@shot %s %s\n", ok ? "ok" : "failed", path.c_str());
  fflush(stdout);
}

}  // namespace topo
