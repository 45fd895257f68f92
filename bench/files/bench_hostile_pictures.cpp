// Peak memory of reading small files whose pictures of zeros decode to far more than they take:
// the fuzz seeds of the diagram and mesh-group readers, and for comparison a plain diagram. Each
// file is read in a child process of its own, so each figure is that read's peak resident size.
// Prints figures only; nothing passes or fails.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "files/diagram_file.h"
#include "meshes/mesh_group_document.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "platform/bytes.h"

namespace {

enum class Kind { Diagram, Document };

// Reads the file; the exit status says whether it was accepted.
int readFile(const std::string& path, Kind kind) {
  std::vector<uint8_t> bytes;
  if (!topo::readWholeFile(path, bytes)) return 2;
  bool ok = false;
  if (kind == Kind::Diagram) {
    topo::MeshGroupLibrary library;
    topo::CustomFloorImage floor;
    topo::DiagramFileContext context;
    context.meshes = &library;
    context.floorImage = &floor;
    topo::Diagram diagram;
    topo::ByteReader in(bytes);
    ok = topo::readDiagram(in, diagram, context);
  } else {
    topo::MeshGroupDocument document;
    topo::ByteReader in(bytes);
    ok = topo::readMeshGroupDocument(document, in);
  }
  return ok ? 0 : 1;
}

void measure(const char* what, const std::string& relative, Kind kind) {
  const std::string path = std::string(TOPO_SOURCE_DIR) + "/" + relative;
  FILE* f = std::fopen(path.c_str(), "rb");
  long size = -1;
  if (f) {
    std::fseek(f, 0, SEEK_END);
    size = std::ftell(f);
    std::fclose(f);
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) _exit(readFile(path, kind));
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::printf("%-44s %7.1f KB: %-8s peak resident %7.1f MB, %7.1f ms\n", what, size / 1024.0,
              code == 0 ? "read" : code == 1 ? "refused" : "NO FILE", usage.ru_maxrss / 1024.0, ms);
}

}  // namespace

int main() {
  measure("plain diagram (rich230.t2d)", "tests/files/data/t2d_seeds/rich230.t2d", Kind::Diagram);
  measure("diagram, group of two 256 MiB pictures", "tests/files/data/t2d_seeds/two_zero_pictures.t2d",
          Kind::Diagram);
  measure("diagram, floor and elevation of 160 MiB", "tests/files/data/t2d_seeds/floor_and_elevation_zero_pictures.t2d",
          Kind::Diagram);
  measure("plain .t2m (sample.t2m)", "tests/meshes/data/t2m_seeds/sample.t2m", Kind::Document);
  measure(".t2m, two 256 MiB pictures", "tests/meshes/data/t2m_seeds/two_zero_pictures.t2m", Kind::Document);
  return 0;
}
