// libFuzzer target: the whole diagram file reader. Whatever it accepts must keep the diagram's
// rules, and must write out as a file that reads back. Seeds: tests/files/data/t2d_seeds, e.g.
//   files_fuzz_diagram_file scratch/ tests/files/data/t2d_seeds
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/invariants.h"
#include "platform/bytes.h"
#include "tests/meshes/fuzz_input_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  topo::MeshGroupLibrary library;
  topo::CustomFloorImage floor;
  topo::DiagramFileContext context;
  context.meshes = &library;
  context.floorImage = &floor;
  topo::Diagram diagram;
  topo::ByteReader in(data, size);
  if (!topo::readDiagram(in, diagram, context)) return 0;
  if (!topo::checkDiagramInvariants(diagram, nullptr)) abort();
  topo::ByteWriter out;
  if (!topo::writeDiagram(out, diagram, context)) abort();
  topo::Diagram again;
  topo::MeshGroupLibrary library2;
  topo::CustomFloorImage floor2;
  topo::DiagramFileContext context2;
  context2.meshes = &library2;
  context2.floorImage = &floor2;
  topo::ByteReader back(out.data());
  if (!topo::readDiagram(back, again, context2)) abort();
  return 0;
}
