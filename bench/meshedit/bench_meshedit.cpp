// What the mesh-group editor does on every change of a mesh: showing the mesh again (every piece
// built from its form, the nodes and their triangle selectors), "Apply Changes" of one piece's
// form with that, and drawing the view. A mesh of 32 pieces, the most a mesh holds, of every
// type in turn. Run it under an X server (tests/with_xvfb.sh build/bench/bench_meshedit) to
// measure OpenGL; without one it measures the NULL driver and says so.
#include <chrono>
#include <cstdio>
#include <string>

#include "meshedit/mesh_editor.h"
#include "meshedit/mesh_view.h"
#include "meshedit/piece_window.h"
#include "meshes/mesh_group_library.h"
#include "model/graphics_context.h"
#include "scene/camera.h"
#include "bench_engine.h"
#include "bench_paths.h"
#include "ui/widget.h"

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The view as the editor resets it.
struct Engine : bench::Engine {
  Engine() { topo::resetScene(context); }
};

const char* const kTypeNames[7] = {"", "cube", "sphere", "cylinder", "torus", "cone", "server"};

}  // namespace

int main() {
  Engine engine;
  topo::GraphicsContext& g = engine.context;
  std::printf("driver: %s\n", engine.openGl ? "OpenGL" : "NULL (nothing drawn)");
  topo::MeshGroupLibrary library(&g);
  g.meshLibrary = &library;
  std::string error;
  if (!library.loadGlobalGroups(bench::dataFolder(), error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  const topo::MeshGroup* global = library.globalGroup();
  constexpr int kRounds = 20;
  auto drawFrames = [&]() {
    if (!engine.openGl) return 0.0;
    g.device->run();
    const auto start = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
      g.driver->beginScene(true, true, irr::video::SColor(255, 128, 128, 128));
      g.sceneManager->drawAll();
      g.driver->endScene();
    }
    return msSince(start) / kRounds;
  };
  {
    topo::MeshEditorState empty(&g);
    topo::showMesh(g, empty, global);
    std::printf("baseline: a frame of the view without a mesh %.2f ms\n", drawFrames());
  }
  std::printf("%-9s %14s %16s %12s   (32 pieces, 64 hooks, mean of %d)\n", "pieces", "show mesh ms",
              "apply + show ms", "frame ms", kRounds);
  for (int type = topo::PIECE_CUBE; type <= topo::PIECE_SERVER; ++type) {
    topo::MeshEditorState state(&g);
    topo::MeshGroupDocument& d = *state.document;
    state.selectedMesh = topo::addDocumentMesh(d);
    for (int i = 0; i < topo::kMaxPiecesPerMesh; ++i) topo::addPiece(d, 0, type);
    for (int i = 0; i < topo::kMaxHooksPerMesh; ++i) topo::addHookAt(d, 0, 0.01f * i, 0.2f, -0.25f);

    auto t = Clock::now();
    for (int r = 0; r < kRounds; ++r) topo::showMesh(g, state, global);
    const double show = msSince(t) / kRounds;

    topo::Piece& piece = d.meshes[0].pieces[5];
    topo::Window form;
    topo::buildPieceFormWindow(form, piece);
    t = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
      topo::setEditText(form, topo::FIELD_POS_X, r % 2 ? "0.25" : "0.5");
      topo::applyPieceFormWindow(form, piece);
      topo::showMesh(g, state, global);
    }
    const double apply = msSince(t) / kRounds;

    const double frame = drawFrames();
    std::printf("%-9s %14.2f %16.2f %12.2f\n", kTypeNames[type], show, apply, frame);
  }
  return 0;
}
