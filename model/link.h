#pragma once
#include <irrlicht.h>

#include <cstdint>

#include "model/diagram.h"

// Linking: the connector tool turns two picks (object identifiers, or anything else for the floor
// or nothing) and the world points under them into a new connector, an element attached to a
// connector's free end, two connectors merged into one, or a point added at a free end. The
// result code 1-25 names the row of the linking table that applied; the change tracker keeps it
// to take the link back.
//
//   second pick \ first pick:  hook  body  start handle  end handle  anything else
//   hook                         1     2        3            4             5
//   body                         6     7        8            9            10
//   start handle                11    12       13           14            15
//   end handle                  16    17       18           19            20
//   anything else               21    22       23           24            25
//
// A start handle is the handle of point 0 on a connector whose end1 is free, an end handle that
// of the last point on a connector whose end2 is free; any other handle counts as anything else.
namespace topo {

class DiagramScene;

enum class LinkRole { Hook, Body, StartHandle, EndHandle, Other };

struct LinkPick {
  LinkRole role = LinkRole::Other;
  int32_t slot = -1;  // element slot (hook, body) or connector slot (handles)
  int32_t hook = -1;  // hook index for a hook, -1 for a body
};

// What a pick code stands for. Anything that is not a used element or a free end's handle of a
// live connector is Other.
LinkPick readLinkPick(const Diagram& d, int64_t pick);
// The table's code for two picks, without changing anything.
int32_t linkTableCode(LinkRole second, LinkRole first);

struct LinkOutcome {
  int32_t slot = -1;  // the connector made or changed; -1 when nothing changed
  int32_t code = 0;   // the row of the table that applied, 1-25 (set even when it was refused)
  // For merges (13, 14, 18, 19): the point counts of the first and second pick's connectors
  // before the merge, so that it can be split back.
  int32_t firstPointCount = 0;
  int32_t secondPointCount = 0;
};

// Applies the row the picks select. A new connector takes `newSlot` when given (it must then be
// free; the change tracker puts connectors back where they were), else the lowest free slot,
// growing the array by 100; it gets shape, colour and width and the active group. Codes 3, 4, 8,
// 9, 11, 12, 16 and 17 attach an element to a free end; 15, 20, 23 and 24 add the free click point
// before a free start or after a free end (refused at 16 points); the merges join two free ends of
// two different connectors, keep the polyline continuous, take the absorbed connector's far end
// and drop points beyond 16. Every refusal (no slot to be had, an element joined to itself, a
// merge of a connector with itself) leaves the records unchanged and returns slot -1.
LinkOutcome link(Diagram& d, int64_t firstPick, const irr::core::vector3df& firstPoint, int64_t secondPick,
                 const irr::core::vector3df& secondPoint, int32_t shape, Rgb color, float width,
                 DiagramScene* scene = nullptr, int32_t newSlot = -1);

// The codes that make a new connector (1, 2, 5, 6, 7, 10, 21, 22, 25) and the merges.
bool linkMakesConnector(int32_t code);
bool linkMerges(int32_t code);

}  // namespace topo
