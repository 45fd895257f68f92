#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <vector>

#include "model/diagram.h"

// Copy and paste. The clipboard holds copies of elements (with their data values and
// remote-access entries), the bindings among them and the connectors that join two of them.
// Names, 3D text, layer-3 data and graphs are not carried.
namespace topo {

class DiagramScene;
class MeshCatalog;

// A binding made while pasting, with the first element's position before it snapped, as the
// change tracker records it.
struct PastedBinding {
  int32_t a = -1;
  int32_t hookA = 0;
  int32_t b = -1;
  int32_t hookB = 0;
  irr::core::vector3df positionBefore;
};

// What a paste added, in the order it was added, so the caller can record it as one change.
struct PasteResult {
  std::vector<int32_t> elements;
  std::vector<int32_t> connectors;
  std::vector<PastedBinding> bindings;
};

// Empties the clipboard, then copies every element named by an identifier of type 0x01
// (other types are ignored; an element named twice is copied once). Fails, leaving the
// clipboard empty, when an identifier names a slot out of range or a free slot.
bool copy(Diagram& d, const std::vector<uint32_t>& ids);

// Adds the clipboard's elements around the paste point (x, z) with their lowest bottom at y,
// then their bindings and connectors. False, with nothing added, when the clipboard is empty or
// the elements cannot all be placed.
bool paste(Diagram& d, float x, float y, float z, const MeshCatalog* meshes, DiagramScene* scene = nullptr,
           PasteResult* result = nullptr);

void clearClipboard(Diagram& d);

}  // namespace topo
