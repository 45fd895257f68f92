#pragma once
#include <irrlicht.h>

#include <cstdint>

#include "model/diagram.h"
#include "model/link.h"

// The link as the change tracker keeps it: model/link.h does the linking; here its outcome is
// packed into one result word (the row's code 1-25, and for a merge the point counts the undo
// needs to split the connectors again), with names for the codes and the one step back that a
// link has and the model has not: taking out a point whatever ends the connector has.
namespace topo {

class DiagramScene;

enum LinkCode : int32_t {
  LinkHookHook = 1, LinkBodyHook = 2, LinkStartHook = 3, LinkEndHook = 4, LinkFreeHook = 5,
  LinkHookBody = 6, LinkBodyBody = 7, LinkStartBody = 8, LinkEndBody = 9, LinkFreeBody = 10,
  LinkHookStart = 11, LinkBodyStart = 12, LinkStartStart = 13, LinkEndStart = 14, LinkFreeStart = 15,
  LinkHookEnd = 16, LinkBodyEnd = 17, LinkStartEnd = 18, LinkEndEnd = 19, LinkFreeEnd = 20,
  LinkHookFree = 21, LinkBodyFree = 22, LinkStartFree = 23, LinkEndFree = 24, LinkFreeFree = 25,
};

// What a pick stands for in the linking table.
using PickRole = LinkRole;

struct PickInfo {
  PickRole role = PickRole::Other;
  int32_t slot = -1;   // element slot (hook, body) or connector slot (handles)
  int32_t hook = -1;   // hook index for a hook, -1 for a body
  int32_t point = -1;  // bend-point index for a handle
};

PickInfo classifyPick(const Diagram& d, uint32_t pick);

// The result word: the code in the low byte; a merge carries the point counts of the first and
// second pick's connectors before the merge in bits 8-15 and 16-23.
inline int32_t linkCode(int32_t word) { return word & 0xFF; }
inline int32_t linkFirstCount(int32_t word) { return (word >> 8) & 0xFF; }
inline int32_t linkSecondCount(int32_t word) { return (word >> 16) & 0xFF; }
inline bool linkCreatesConnector(int32_t code) { return linkMakesConnector(code); }
inline bool linkIsMerge(int32_t code) { return linkMerges(code); }

// The code of the row the picks select, without changing anything.
int32_t linkCodeFor(const Diagram& d, uint32_t pick1, uint32_t pick2);

struct LinkResult {
  int32_t slot = -1;  // the connector made or changed; -1 when nothing changed
  int32_t word = 0;   // the result word (set even when the row refused)
};

// Applies the row of the linking table that the picks select. A new connector takes `newSlot`
// when it is given and free (the change tracker puts connectors back where they were), else
// the lowest free slot, with the given shape, colour and width and the active group. A merge
// needs two different connectors and never joins an element to itself; points beyond 16 are
// dropped. On any refusal nothing changes and the slot is -1.
LinkResult linkRecords(Diagram& d, uint32_t pick1, const irr::core::vector3df& point1, uint32_t pick2,
                       const irr::core::vector3df& point2, int32_t shape, Rgb color, float width,
                       int32_t newSlot = -1, DiagramScene* scene = nullptr);

// Takes point i out of a connector whatever ends it has, for taking back an added free-end
// point (the point operation keeps two points on a free end, which a link may not have had).
bool removeConnectorPoint(Diagram& d, int32_t slot, int32_t i, DiagramScene* scene = nullptr);

}  // namespace topo
