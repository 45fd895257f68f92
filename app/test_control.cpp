/*
 * Reads command lines from standard input without blocking and answers them from the state of the
 * running program, or turns them into synthetic input events. Bytes gather in pending_ until poll
 * can cut whole lines from them, and runCommand picks the handler by the first word. The query
 * handlers read the diagram, scene and windows through app_ and return one line of text, which
 * runCommand prints. The where and hooks answers go through project to turn world points into
 * pixels, while pick, aim and hooks ask the same picking function what lies under a pixel. A
 * picture request takes two steps: runCommand only stores the paths in shotPath_, and
 * beforeFrameEnd uses them once a frame stands in the back buffer.
 */
#include "app/test_control.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/test_control_windows.h"
#include "app/topolumina.h"
#include "editing/commands_files.h"
#include "history/change_tracker.h"
#include "model/object_ids.h"
#include "model/pick.h"
#include "platform/x11_window.h"
#include "texts/text_records.h"
#include "routing/routing_commands.h"
#include "terrain/terrain_commands.h"

using namespace irr;

namespace topo {

namespace {

// Four decimals, and never "-0.0000": a value that rounds to zero is zero whatever its sign.
std::string fixed(float v) {
  // The largest float has 39 digits before the point, so with sign, point and four decimals it
  // needs 45 characters and fits. A value such as -0.00003 prints as "-0.0000" and is rewritten
  // below.
  char buf[64];
  snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
  std::string s = buf;
  if (s == "-0.0000") s = "0.0000";
  return s;
}

std::string vec(const core::vector3df& v) { return fixed(v.X) + "," + fixed(v.Y) + "," + fixed(v.Z); }

std::string quoted(const char* text, size_t size) { return quotedControlText(text, size); }

// Slot and hook joined by a colon: hook 1 of the element in slot 3 gives "3:1". Without an element
// the hook number is dropped, since it then refers to nothing.
std::string endOf(const Diagram& d, const Element* e, int32_t hook) {
  if (!e) return "-";
  return std::to_string(slotOf(d, e)) + ":" + std::to_string(hook);
}

std::string elementRecord(const Diagram& d, int32_t slot, const Element& e) {
  std::ostringstream o;
  o << "E" << slot << "{mesh=" << e.meshRef << " pos=" << vec(e.position) << " rot=" << vec(e.rotation)
    << " scale=" << vec(e.scale) << " color=" << e.color[0] << "," << e.color[1] << "," << e.color[2]
    << " group=" << e.group << " sel=" << int(e.selected) << " name=" << quoted(e.name, sizeof e.name) << " bind=[";
  // The order of the entries in the array is not part of the record: free entries are reused.
  std::vector<std::string> bindings;
  // Entries without an element are free and are skipped. One that joins own hook 0 to hook 2 of
  // the element in slot 5 becomes "5:0>2".
  for (const Binding& b : e.bindings)
    if (b.element)
      bindings.push_back(std::to_string(slotOf(d, b.element)) + ":" + std::to_string(b.ownHook) + ">" +
                         std::to_string(b.otherHook));
  // The sort compares text, so "10:0>1" comes before "2:0>1". That is enough, because the order
  // only has to be the same for equal sets of bindings.
  std::sort(bindings.begin(), bindings.end());
  for (size_t i = 0; i < bindings.size(); ++i) o << (i ? "," : "") << bindings[i];
  o << "]}";
  return o.str();
}

std::string connectorRecord(const Diagram& d, int32_t slot, const Connector& c) {
  std::ostringstream o;
  o << "C" << slot << "{ends=" << endOf(d, c.end1, c.hook1) << "-" << endOf(d, c.end2, c.hook2)
    << " shape=" << c.shape << " group=" << c.group << " width=" << fixed(c.width) << " color=" << c.color[0]
    << "," << c.color[1] << "," << c.color[2] << " sel=" << int(c.selected) << " points=[";
  // Keeps the loop between 0 and MaxPoints whatever pointCount holds, so a negative count gives an
  // empty list.
  const int32_t count = std::max(0, std::min(c.pointCount, MaxPoints));
  std::string flags;
  // Positions and flags are built in the same pass, so the digit at place i belongs to the point
  // at place i. Three points with only the middle one selected give psel=010.
  for (int32_t i = 0; i < count; ++i) {
    o << (i ? ";" : "") << vec(c.points[i].position);
    flags += c.points[i].selected ? '1' : '0';
  }
  o << "] psel=" << (flags.empty() ? std::string("0") : flags) << "}";
  return o.str();
}

}  // namespace

// Adds non-blocking mode to the flags that standard input already has. The loop in poll depends on
// it: it reads until a read returns nothing, and would otherwise stop the program there while
// waiting for a command.
TestControl::TestControl(Topolumina& app) : app_(app) {
  int flags = fcntl(0, F_GETFL, 0);
  if (flags >= 0) fcntl(0, F_SETFL, flags | O_NONBLOCK);
}

void TestControl::poll() {
  char buf[4096];
  for (;;) {
    ssize_t n = read(0, buf, sizeof(buf));
    // A read of 0 means the input has ended, whereas a negative result usually means that nothing
    // is waiting now. Only the first sets inputEnded_, which makes commandDescriptor return -1.
    if (n == 0) inputEnded_ = true;
    if (n <= 0) break;
    pending_.append(buf, static_cast<size_t>(n));
  }
  size_t nl;
  // A command may arrive in pieces: "sta" stays in pending_ until a later read brings "te" and the
  // line end. Several lines from one read all run in this call, in the order they came.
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


// Walks the slots in index order, so the text depends on the records and not on the order in which
// they were created. Without a diagram it says "none" but still reports the history, which is 0/0
// when there is no tracker.
std::string TestControl::records() const {
  std::ostringstream o;
  o << "@records";
  if (const Diagram* d = app_.diagram.get()) {
    o << " group=" << d->activeGroup;
    for (int32_t i = 0; i < d->elementSlotCount(); ++i)
      if (const Element* e = usedElement(*d, i)) o << " " << elementRecord(*d, i, *e);
    for (int32_t i = 0; i < d->connectorSlotCount(); ++i)
      if (const Connector* c = liveConnector(*d, i)) o << " " << connectorRecord(*d, i, *c);
    o << textRecordsText(*d);
    o << " " << terrainRecordsText(*d);
  } else {
    o << " none";
  }
  const ChangeTracker* t = app_.changeTracker.get();
  o << " history=" << (t ? t->position : 0) << "/" << (t ? t->changeCount() : 0);
  return o.str();
}

std::string TestControl::where(std::istream& in) const {
  std::string what;
  int32_t slot = -1, index = 0;
  in >> what >> slot;
  // These kinds take a slot only, so index stays 0 for them. For the others a missing second
  // number sets the stream's fail state, and the check below answers "none".
  if (what != "element" && what != "body" && what != "label" && what != "text" && what != "elevation") in >> index;
  GraphicsContext* g = app_.graphics.get();
  const Diagram* d = app_.diagram.get();
  if (!g || !g->sceneManager || !d || in.fail()) return "@where none";
  scene::ISceneManager* smgr = g->sceneManager;
  // Recomputes the node's absolute transformation before taking the box, because the engine
  // otherwise keeps the one from its last update. Returns false and leaves `out` alone when no
  // node has the identifier.
  auto nodeCentre = [&](uint32_t id, core::vector3df& out) {
    scene::ISceneNode* node = smgr->getSceneNodeFromId(static_cast<s32>(id));
    if (!node) return false;
    node->updateAbsolutePosition();
    out = node->getTransformedBoundingBox().getCenter();
    return true;
  };
  core::vector3df point;
  bool found = false;
  if (what == "element" || what == "body" || what == "label" || what == "hook" || what == "handle") {
    const Element* e = usedElement(*d, slot);
    if (!e) return "@where none";
    if (what == "element") {
      point = e->position;
      found = true;
    } else if (what == "body") {
      found = nodeCentre(elementId(slot), point);
    } else if (what == "label") {
      if (scene::ISceneNode* label = smgr->getSceneNodeFromId(static_cast<s32>(elementPartId(slot, PartNameLabel)))) {
        label->updateAbsolutePosition();
        point = label->getAbsolutePosition();
        found = true;
      }
    } else if (what == "hook") {
      // The index comes straight from the command, so it is checked before it is used for the
      // marker identifier and the hook position.
      if (index < 0 || index >= e->hookCount) return "@where none";
      scene::ISceneNode* marker = smgr->getSceneNodeFromId(static_cast<s32>(hookMarkerId(slot, index)));
      found = marker && marker->isVisible() ? nodeCentre(hookMarkerId(slot, index), point) : false;
      if (!found) {
        point = hookWorldPosition(*e, index);
        found = true;
      }
    } else if (index >= static_cast<int32_t>(PartScaleHandle) && index <= static_cast<int32_t>(PartHeightHandle)) {
      found = nodeCentre(elementPartId(slot, static_cast<uint32_t>(index)), point);
    }
  } else if (what == "point" || what == "segment") {
    const Connector* c = liveConnector(*d, slot);
    if (!c || index < 0) return "@where none";
    if (what == "point") {
      // Uses the smaller of the two limits, as connectorRecord does, so the indices accepted here
      // are those of the points that the records list.
      if (index >= std::min(c->pointCount, MaxPoints)) return "@where none";
      point = c->points[index].position;
      found = true;
    } else if (scene::ISceneNode* node = smgr->getSceneNodeFromId(static_cast<s32>(segmentId(slot, index)))) {
      node->updateAbsolutePosition();
      point = node->getAbsolutePosition();
      found = true;
    }
  } else if (what == "elevation") {
    found = elevationTopCentre(*d, slot, point);
  }
  if (what == "text" || what == "texthandle") {
    // A text box's centre, or the centre of its tilting (1) or turning (2) handle.
    const uint32_t id = textNodeId(slot) + (what == "texthandle" ? static_cast<uint32_t>(index) << 16 : 0u);
    // The handle number sits above the lowest 16 bits of the identifier: handle 2 adds 131072 to
    // the text's own node identifier. The tests run left to right, so an unused slot or another
    // handle number never reaches the node lookup.
    found = usedText(*d, slot) && (what == "text" || index == 1 || index == 2) && nodeCentre(id, point);
  }
  int x = 0, y = 0;
  if (!found || !project(point, x, y)) return "@where none";
  return "@where " + std::to_string(x) + " " + std::to_string(y);
}

bool TestControl::project(const core::vector3df& point, int& x, int& y) const {
  GraphicsContext* g = app_.graphics.get();
  if (!g || !g->sceneManager) return false;
  scene::ISceneManager* smgr = g->sceneManager;
  // Prefers the camera the scene is using and falls back to the main camera when none is active.
  scene::ICameraSceneNode* camera = smgr->getActiveCamera() ? smgr->getActiveCamera() : g->camera;
  scene::ISceneCollisionManager* collisions = smgr->getSceneCollisionManager();
  if (!camera || !collisions) return false;
  // The engine answers (-1000, -1000) for a point behind the camera.
  core::vector3df ahead = point - camera->getAbsolutePosition();
  core::vector3df look = camera->getTarget() - camera->getAbsolutePosition();
  // The sign of the product tells on which side of the camera the point lies. With the camera at
  // the origin looking along (0,0,10), the point (0,0,-5) gives -50 and is refused. A point
  // exactly beside the camera gives 0 and is refused too.
  if (ahead.dotProduct(look) <= 0) return false;
  core::position2di p = collisions->getScreenCoordinatesFrom3DPosition(point, camera);
  x = p.X;
  y = p.Y;
  return true;
}

std::string TestControl::aim(uint32_t code, int x, int y, int radius) const {
  GraphicsContext* g = app_.graphics.get();
  if (!g || !app_.diagram) return "@aim none";
  // Bounds the work, since each point tried costs a full pick. At the limit of 200 the last ring
  // is 198, which makes 133 by 133 or 17689 picks when nothing matches.
  radius = std::max(0, std::min(radius, 200));
  for (int r = 0; r <= radius; r += 3)
    for (int dy = -r; dy <= r; dy += 3)
      for (int dx = -r; dx <= r; dx += 3) {
        // Skips the inside of the square, which smaller rings have already tried. For r = 3 the
        // offsets are -3, 0 and 3, so 8 of the 9 points remain. Going outwards ring by ring makes
        // the first match the nearest, measured by the larger of the two offsets.
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        PickHit hit = pickFiltered(*g, *app_.diagram, core::position2di(x + dx, y + dy));
        // The sign test is needed because a miss has the code -1, which as an unsigned number
        // equals 4294967295 and would match a request for that code.
        if (static_cast<uint32_t>(hit.code) == code && hit.code >= 0)
          return "@aim " + std::to_string(x + dx) + " " + std::to_string(y + dy);
      }
  return "@aim none";
}

// Hooks that fail a test are left out rather than reported, so a bare "@hooks" means that no hook
// can be clicked or that the element does not exist.
std::string TestControl::hooks(int32_t slot) const {
  std::string out = "@hooks";
  GraphicsContext* g = app_.graphics.get();
  const Diagram* d = app_.diagram.get();
  const Element* e = d ? usedElement(*d, slot) : nullptr;
  if (!g || !g->sceneManager || !e) return out;
  for (int32_t h = 0; h < std::min(e->hookCount, MaxHooks); ++h) {
    const uint32_t id = hookMarkerId(slot, h);
    scene::ISceneNode* marker = g->sceneManager->getSceneNodeFromId(static_cast<s32>(id));
    if (!marker || !marker->isVisible()) continue;
    int x = 0, y = 0;
    if (!project(marker->getTransformedBoundingBox().getCenter(), x, y)) continue;
    // A visible marker can still be covered by something nearer, so it is listed only if a pick at
    // its own centre returns its identifier.
    PickHit hit = pickFiltered(*g, *d, core::position2di(x, y));
    if (static_cast<uint32_t>(hit.code) == id && hit.code >= 0)
      out += " " + std::to_string(h) + ":" + std::to_string(x) + "," + std::to_string(y);
  }
  return out;
}

std::string TestControl::pick(int x, int y) const {
  GraphicsContext* g = app_.graphics.get();
  if (!g || !app_.diagram) return "@pick -1 -1";
  PickHit hit = pickFiltered(*g, *app_.diagram, core::position2di(x, y));
  return "@pick " + std::to_string(hit.code) + " " + std::to_string(hit.rawId);
}

std::string TestControl::chooser() const {
  // Looking the chooser up makes one when there was none; that changes nothing the user sees.
  const FileChooser& c = fileChooserOf(app_);
  // The name is given only while the chooser waits for a choice or asks to replace a file;
  // otherwise the answer holds an empty one.
  const std::string name = c.isPending() || c.askingToReplace() ? c.name() : "";
  return std::string("@chooser shown=") + (c.isPending() ? "1" : "0") + " asking=" +
         (c.askingToReplace() ? "1" : "0") + " kind=" + (c.kind() == FileChooserKind::Open ? "open" : "save") +
         " name=" + quoted(name.c_str(), name.size()) + " message=" + quoted(c.message().c_str(), c.message().size());
}

std::string TestControl::message() const {
  const Window& w = app_.fixedWindows[WIN_MESSAGE];
  // Shown means that this very window is the modal one. The title and lines are reported either
  // way, so with shown=0 they are whatever the window last held.
  const bool shown = app_.windowManager && app_.windowManager->modal() == &w;
  std::string out = std::string("@message shown=") + (shown ? "1" : "0") + " title=" +
                    quoted(w.title, sizeof w.title) + " lines=";
  bool first = true;
  for (const auto& wd : w.widgets)
    if (const LabelData* l = wd->as<LabelData>()) {
      if (!first) out += "|";
      out += quoted(l->text, sizeof l->text);
      first = false;
    }
  return out;
}

// Handles one line without its line end. An unknown or empty command prints nothing, so a script
// that waits for an answer should follow it with echo.
void TestControl::runCommand(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  GraphicsContext* g = app_.graphics.get();
  if (cmd == "state") {
    // The view extents are scaled by a million and rounded to whole numbers: 1.5 prints as
    // 1500000. Sizes and extents are 0 while there is no graphics context.
    printf("@state mode=%d modal=%d interaction=%d quit=%d frames=%llu idle=%u sleep=%u "
           "width=%u height=%u extentX=%ld extentY=%ld elements=%d connectors=%d drawn=%llu input=%llu\n",
           app_.mode, app_.modalState, app_.interactionState, app_.quitRequested,
           static_cast<unsigned long long>(app_.framesDrawn), app_.idleCounter, app_.lastSleepMs,
           g && g->driver ? g->driver->getScreenSize().Width : 0,
           g && g->driver ? g->driver->getScreenSize().Height : 0,
           g ? std::lround(g->viewExtentX * 1000000.0) : 0L, g ? std::lround(g->viewExtentY * 1000000.0) : 0L,
           countElements(), countConnectors(), static_cast<unsigned long long>(app_.picturesDrawn),
           static_cast<unsigned long long>(app_.lastInputMs));
  } else if (cmd == "close") {
    if (g && g->driver) {
      const video::SExposedVideoData& v = g->driver->getExposedVideoData();
      platform::postCloseRequest(v.OpenGLLinux.X11Display, v.OpenGLLinux.X11Window);
    }
  } else if (cmd == "mouse" || cmd == "wheel") {
    // Both commands share the parsing below. For "wheel" the kind is already set, so the next
    // words are the position and then the amount.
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
    // The Control state comes from what the program currently tracks, unlike the key command,
    // which takes it from its own line.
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
    // Numbers left off the end keep these defaults, so "key 65 97" is a press without Control or
    // Shift. A release needs an explicit 0 as the third number.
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
    // Only notes the paths, since the picture can be read only when a frame is complete. A second
    // request before that frame replaces the first.
    std::getline(in >> std::ws, shotPath_);
  } else if (cmd == "records") {
    printf("%s\n", records().c_str());
  } else if (cmd == "where") {
    printf("%s\n", where(in).c_str());
  } else if (cmd == "pick") {
    int x = 0, y = 0;
    in >> x >> y;
    printf("%s\n", pick(x, y).c_str());
  } else if (cmd == "aim") {
    // Wider than the 32-bit code, so identifiers above 2147483647 can be read before they are
    // narrowed to unsigned.
    long long code = -1;
    int x = 0, y = 0, radius = 0;
    in >> code >> x >> y >> radius;
    printf("%s\n", in.fail() ? "@aim none" : aim(static_cast<uint32_t>(code), x, y, radius).c_str());
  } else if (cmd == "hooks") {
    int32_t slot = -1;
    in >> slot;
    printf("%s\n", hooks(slot).c_str());
  } else if (cmd == "chooser") {
    printf("%s\n", chooser().c_str());
  } else if (cmd == "message") {
    printf("%s\n", message().c_str());
  } else if (cmd == "window") {
    int32_t id = -1;
    in >> id;
    printf("%s\n", describeFixedWindow(app_, id).c_str());
  } else if (cmd == "meshedit") {
    printf("%s\n", describeMeshEditor(app_).c_str());
  } else if (cmd == "meshwindow") {
    int32_t id = -1;
    in >> id;
    printf("%s\n", describeMeshEditorWindow(app_, id).c_str());
  } else if (cmd == "l3") {
    printf("%s\n", describeL3Records(app_).c_str());
  } else if (cmd == "nodes") {
    printf("%s\n", describeSceneNodes(app_).c_str());
  } else if (cmd == "camera") {
    // Reports the main camera, while project prefers the active one, so the two can differ when
    // another camera is active.
    const scene::ICameraSceneNode* c = g ? g->camera : nullptr;
    if (!c) {
      printf("@camera none\n");
    } else {
      const core::vector3df p = c->getAbsolutePosition(), t = c->getTarget();
      printf("@camera pos=%.4f,%.4f,%.4f target=%.4f,%.4f,%.4f extent=%.4f,%.4f ortho=%d\n", p.X, p.Y, p.Z, t.X,
             t.Y, t.Z, g->viewExtentX, g->viewExtentY, g->orthographic ? 1 : 0);
    }
  } else if (cmd == "echo") {
    std::string rest;
    // The rest of the line keeps its leading space, which is why the format has none after
    // "@echo".
    std::getline(in, rest);
    printf("@echo%s\n", rest.c_str());
  }
  // Output to a pipe is normally held in a buffer, so without this a script could wait for an
  // answer that was already printed.
  fflush(stdout);
}

void TestControl::beforeFrameEnd() {
  if (shotPath_.empty()) return;
  GraphicsContext* g = app_.graphics.get();
  std::string path = shotPath_;
  // Cleared before anything can fail, so one request is tried on one frame only and wantsPicture
  // stops forcing frames.
  shotPath_.clear();
  if (!g || !g->driver) return;
  core::dimension2du size = g->driver->getScreenSize();
  // Four bytes a pixel: 800 by 600 needs 1920000. The cast comes first so that the product is
  // computed in size_t.
  std::vector<uint8_t> rgba(static_cast<size_t>(size.Width) * size.Height * 4);
  glReadBuffer(GL_BACK);
  // Rows are packed without padding, which the index arithmetic below relies on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  video::IImage* image = g->driver->createImage(video::ECF_A8R8G8B8, size);
  if (!image) return;
  // OpenGL rows run bottom-up.
  for (u32 y = 0; y < size.Height; ++y)
    for (u32 x = 0; x < size.Width; ++x) {
      // Flips the rows: with a height of 600, picture row 0 is read from buffer row 599. The alpha
      // byte is ignored and the pixel made opaque.
      const uint8_t* p = &rgba[(static_cast<size_t>(size.Height - 1 - y) * size.Width + x) * 4];
      image->setPixel(x, y, video::SColor(255, p[0], p[1], p[2]));
    }
  // The same frame goes to every path given; the engine picks the format by the extension.
  std::istringstream paths(path);
  std::string one;
  // The write stands before "&& ok" in the loop, so a failed path does not keep the later ones
  // from being written. One failure makes the whole answer "failed".
  bool ok = true;
  while (paths >> one) ok = g->driver->writeImageToFile(image, one.c_str()) && ok;
  // Releases the reference that createImage handed over.
  image->drop();
  printf("@shot %s %s\n", ok ? "ok" : "failed", path.c_str());
  fflush(stdout);
}

}  // namespace topo
