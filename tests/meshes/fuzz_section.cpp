// libFuzzer target: the diagram file's mesh-group section reader, under both version gates.
// Seeds: tests/meshes/data/section_seeds (give a scratch corpus folder first).
#include <cstddef>
#include <cstdint>

#include "meshes/mesh_group_library.h"
#include "platform/bytes.h"
#include "tests/meshes/fuzz_input_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int version = data[0] & 1 ? 204 : 230;
  topo::MeshGroupLibrary library;
  topo::ByteReader in(data + 1, size - 1);
  if (topo::readMeshGroupSection(in, library, version)) {
    topo::ByteWriter out;
    topo::writeMeshGroupSection(out, library);
  }
  return 0;
}
