#pragma once
#include <cstdint>
#include <vector>

// The element and connector records of the diagram file, one slot at a time. A free slot is a
// single 0 byte. Readers fill the slot of a new diagram in place and check every cross-reference
// against what was read before it: bindings name lower slots, connector ends name used elements,
// an interface sits only between an L3 device and an L3 network.
namespace topo {

class ByteReader;
class ByteWriter;
struct Diagram;

// The first version with each stored part.
constexpr int kVersionPayloads = 205;   // l3Kind, data fields, remote access, 3D text, interfaces
constexpr int kVersionTerrain = 209;    // floor settings and elevations
constexpr int kVersionGraphs = 211;     // graph definitions of elements
constexpr int kVersionTexts = 213;      // text elements
constexpr int kVersionLights = 230;     // ambient colour and the four lights

// The elements already joined by the bindings read so far (union-find over element slots): a
// stored binding that would close a cycle is refused in constant time, so even a file with a
// very long chain of bindings is checked in one pass.
class BindingForest {
 public:
  explicit BindingForest(int32_t slots);
  // Joins the trees of a and b; false when they are already one tree.
  bool join(int32_t a, int32_t b);

 private:
  int32_t root(int32_t a);
  std::vector<int32_t> parent_;
};

void writeElementSlot(const Diagram& d, int32_t slot, ByteWriter& out);
bool readElementSlot(Diagram& d, int32_t slot, ByteReader& in, int version, BindingForest& forest);

void writeConnectorSlot(const Diagram& d, int32_t slot, ByteWriter& out);
bool readConnectorSlot(Diagram& d, int32_t slot, ByteReader& in, int version);

}  // namespace topo
