#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/xml_import.h"
#include "model/diagram.h"
#include "model/invariants.h"
#include "tests/files/import_fixture.h"

// Any document either gives a diagram whose records hold together, or an error text and no
// diagram at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const topo::MeshGroupLoader loader = topo::testing::boxGroupLoader();
  topo::ImportedDiagram out;
  std::string error;
  if (topo::importXmlDiagramBytes(reinterpret_cast<const char*>(data), size, loader, out, error)) {
    if (!out.diagram || !error.empty()) std::abort();
    std::string why;
    if (!topo::checkDiagramInvariants(*out.diagram, &why)) std::abort();
  } else if (out.diagram || !out.groups.empty() || error.empty()) {
    std::abort();
  }
  return 0;
}
