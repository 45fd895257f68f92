// libFuzzer target: the ".t2m" document reader on arbitrary bytes. Seeds:
// tests/meshes/data/t2m_seeds (give a scratch corpus folder first, libFuzzer writes there).
#include <cstddef>
#include <cstdint>

#include "meshes/mesh_group_document.h"
#include "platform/bytes.h"
#include "tests/meshes/fuzz_input_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  topo::MeshGroupDocument doc;
  topo::ByteReader in(data, size);
  if (topo::readMeshGroupDocument(doc, in)) {
    topo::ByteWriter out;
    topo::writeMeshGroupDocument(doc, out);
  }
  return 0;
}
