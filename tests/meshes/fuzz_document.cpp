// libFuzzer target: the ".t2m" document reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "meshes/mesh_group_document.h"
#include "platform/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  topo::MeshGroupDocument doc;
  topo::ByteReader in(data, size);
  if (topo::readMeshGroupDocument(doc, in)) {
    topo::ByteWriter out;
    topo::writeMeshGroupDocument(doc, out);
  }
  return 0;
}
