/*
 * Manages the slot arrays: growth adds a block of records and appends a pointer to each one, so
 * pointers handed out earlier stay valid. The lookups turn a slot index into a record and back,
 * giving null or -1 where there is no match. The free-slot searches start at a stored lower bound
 * and grow the array when nothing is free, but leave it to the caller to mark the record as taken.
 */
#include "model/diagram.h"

#include <algorithm>
#include <new>

#include "model/object_ids.h"

namespace topo {

namespace {

// count is the wanted total, not the number to add: going from 5 to 105 makes one block of 100
// records. A count already reached succeeds without a change.
template <typename T>
bool growSlots(std::vector<T*>& slots, std::vector<std::unique_ptr<T[]>>& blocks, int32_t count) {
  const int32_t have = static_cast<int32_t>(slots.size());
  if (count <= have) return true;
  if (count > MaxSlots) return false;
  try {
    // Make the block and room for its pointers first, so a failed allocation leaves the arrays
    // as they were.
    const size_t added = static_cast<size_t>(count - have);
    std::unique_ptr<T[]> block(new T[added]);
    slots.reserve(static_cast<size_t>(count));
    blocks.reserve(blocks.size() + 1);
    // Both reserves are done, so neither this loop nor the push after it can reallocate or throw.
    for (size_t i = 0; i < added; ++i) slots.push_back(&block[i]);
    blocks.push_back(std::move(block));
  } catch (const std::bad_alloc&) {
    slots.resize(static_cast<size_t>(have));
    return false;
  }
  return true;
}

}  // namespace

Diagram::Diagram() {
  growSlots(elementSlots, elementBlocks, InitialSlots);
  growSlots(connectorSlots, connectorBlocks, InitialSlots);
}

Diagram::~Diagram() {
  // Cross-references are non-owning; drop them before the records go so no destructor of an
  // owned payload can meet a half-destroyed neighbour.
  for (auto& c : connectorSlots) {
    c->end1 = nullptr;
    c->end2 = nullptr;
  }
  for (auto& c : clipboardConnectors) {
    c->end1 = nullptr;
    c->end2 = nullptr;
  }
  for (auto& e : elementSlots) {
    e->connectors.clear();
    e->bindings.clear();
  }
  for (auto& e : clipboardElements) e->bindings.clear();
}

Element* usedElement(Diagram& d, int32_t slot) {
  if (slot < 0 || slot >= d.elementSlotCount()) return nullptr;
  Element* e = d.elementSlots[static_cast<size_t>(slot)];
  return e->used ? e : nullptr;
}

const Element* usedElement(const Diagram& d, int32_t slot) {
  return usedElement(const_cast<Diagram&>(d), slot);
}

Connector* liveConnector(Diagram& d, int32_t slot) {
  if (slot < 0 || slot >= d.connectorSlotCount()) return nullptr;
  Connector* c = d.connectorSlots[static_cast<size_t>(slot)];
  return c->live ? c : nullptr;
}

const Connector* liveConnector(const Diagram& d, int32_t slot) {
  return liveConnector(const_cast<Diagram&>(d), slot);
}

int32_t slotOf(const Diagram& d, const Element* e) {
  if (!e) return -1;
  // The low 16 bits give the candidate slot, so an id ending in 0x0007 leads to slot 7. The
  // pointer comparison settles it: a clipboard copy keeps its source's sceneId and would otherwise
  // pass for the original.
  const int32_t s = static_cast<int32_t>(e->sceneId & 0xFFFFu);
  if (s < d.elementSlotCount() && d.elementSlots[static_cast<size_t>(s)] == e) return s;
  return -1;
}

int32_t slotOf(const Diagram& d, const Connector* c) {
  if (!c) return -1;
  const int32_t s = static_cast<int32_t>(c->sceneId & 0xFFFFu);
  if (s < d.connectorSlotCount() && d.connectorSlots[static_cast<size_t>(s)] == c) return s;
  return -1;
}

bool growElementSlots(Diagram& d, int32_t count) { return growSlots(d.elementSlots, d.elementBlocks, count); }
bool growConnectorSlots(Diagram& d, int32_t count) {
  return growSlots(d.connectorSlots, d.connectorBlocks, count);
}

// Does not reserve the slot: a second call before the record is marked used returns the same
// index.
int32_t findFreeElementSlot(Diagram& d) {
  int32_t i = std::max(0, d.elementSearchStart);
  const int32_t n = d.elementSlotCount();
  while (i < n && d.elementSlots[static_cast<size_t>(i)]->used) ++i;
  d.elementSearchStart = i;
  if (i < n) return i;
  // With 5 slots all used, the array grows to 105 and slot 5 is returned. At MaxSlots the request
  // equals the present size and succeeds without adding anything, which is why the index is
  // checked again below.
  if (!growElementSlots(d, std::min(n + SlotGrowth, MaxSlots))) return -1;
  return i < d.elementSlotCount() ? i : -1;
}

int32_t findFreeConnectorSlot(Diagram& d) {
  int32_t i = std::max(0, d.connectorSearchStart);
  const int32_t n = d.connectorSlotCount();
  while (i < n && d.connectorSlots[static_cast<size_t>(i)]->live) ++i;
  d.connectorSearchStart = i;
  if (i < n) return i;
  if (!growConnectorSlots(d, std::min(n + SlotGrowth, MaxSlots))) return -1;
  return i < d.connectorSlotCount() ? i : -1;
}

}  // namespace topo
