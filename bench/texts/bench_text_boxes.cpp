// Text boxes: building the nodes of 200 boxes (each painting its 512 x 512 picture), the CPU a
// frame costs with them on the NULL driver, and repainting one box after an edit of its text,
// measured beside a diagram of one box to show it does not depend on how many boxes exist.
// Prints figures; passes or fails on nothing.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "history/change_texts.h"
#include "model/graphics_context.h"
#include "texts/text_boxes.h"
#include "texts/text_records.h"

using namespace topo;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Run {
  double buildMs = 0, frameMs = 0, repaintMs = 0, moveMs = 0;
  int paints = 0;
};

Run measure(int boxes, const std::string& dataDir) {
  irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(1024, 768));
  GraphicsContext g;
  g.device = device;
  g.driver = device->getVideoDriver();
  g.sceneManager = device->getSceneManager();
  g.sceneManager->addCameraSceneNode(nullptr, irr::core::vector3df(0, 20, -30), irr::core::vector3df(0, 0, 0));
  Diagram d;
  const char* shapes[] = {"Rack A", "Core room\nRow 4", "Lab", "Uplinks to\nthe campus\nring", "Meeting room 2"};
  for (int i = 0; i < boxes; ++i) {
    const int32_t slot = addTextElement(d, irr::core::vector3df(float(i % 20) * 3, 0, float(i / 20) * 3), shapes[i % 5]);
    TextElement& t = *usedText(d, slot);
    t.shape = static_cast<uint8_t>(i % TextShapeCount);
    t.alignment = static_cast<uint8_t>(i % TextAlignCount);
  }
  TextBoxes texts(g, nullptr, dataDir);
  texts.font();  // the font is read once, before the clock starts
  Run r;
  auto t0 = Clock::now();
  texts.buildAll(d);
  r.buildMs = msSince(t0);
  std::vector<double> frames;
  for (int i = 0; i < 50; ++i) {
    t0 = Clock::now();
    g.driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    g.sceneManager->drawAll();
    g.driver->endScene();
    frames.push_back(msSince(t0));
  }
  r.frameMs = median(frames);
  std::vector<double> repaints, moves;
  const int before = texts.paintCount();
  for (int i = 0; i < 20; ++i) {
    const std::string text = "Edited " + std::to_string(i) + "\nsecond line";
    t0 = Clock::now();
    changeTextString(d, 0, text, &texts);
    repaints.push_back(msSince(t0));
    t0 = Clock::now();
    moveTextTo(d, 0, irr::core::vector3df(float(i), 0, 0), &texts);
    moves.push_back(msSince(t0));
  }
  r.repaintMs = median(repaints);
  r.moveMs = median(moves);
  r.paints = texts.paintCount() - before;
  texts.removeAll();
  device->drop();
  return r;
}

}  // namespace

int main() {
  const std::string dataDir = bench::dataFolder();
  const Run one = measure(1, dataDir);
  const Run many = measure(200, dataDir);
  std::printf("text boxes, NULL driver (pictures painted in software)\n");
  std::printf("  build nodes of 200 boxes:        %8.2f ms (%.3f ms a box)\n", many.buildMs, many.buildMs / 200);
  std::printf("  frame with 200 boxes:            %8.3f ms CPU (median of 50)\n", many.frameMs);
  std::printf("  repaint one box after an edit:   %8.3f ms with 200 boxes, %.3f ms with 1 box\n", many.repaintMs,
              one.repaintMs);
  std::printf("  move one box (no repaint):       %8.4f ms with 200 boxes\n", many.moveMs);
  std::printf("  pictures painted by 20 edits and 20 moves: %d (one per edit)\n", many.paints);
  return 0;
}
