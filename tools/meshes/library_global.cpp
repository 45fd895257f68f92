// The program's own shapes (handles, hook marker, connector segments) and the shapes of
// discovered networks and devices.
#include "tools/meshes/libraries.h"
#include "tools/meshes/shape_kit.h"

#include <cmath>

namespace topo::meshtool {

void buildGlobalMeshes(MeshGroupDocument& doc) {
  startDocument(doc, "global");
  // 0: a unit cube (not addressed by the program).
  MeshMaker(doc, "Unit", MeshFurniture).box({0, -0.5f, 0}, {1, 1, 1}, Faces::all(CellWhite));
  // 1: rotation handle, a flat ring with an arrow head, drawn unlit so it stays bright.
  MeshMaker(doc, "Rotate", MeshFurniture)
      .torus({0, 0.02f, 0}, 0.07f, 0.015f, 300, CellYellow, {}, 16, 8)
      .cone({0.07f, 0.02f, 0.0f}, 0.05f, 0.05f, 0.05f, 8, CellYellow, CellYellow, {270, 0, 0})
      .lit(false);
  // 2: horizontal-scale handle, a double arrow across the corner.
  MeshMaker(doc, "Scale XZ", MeshFurniture)
      .box({0, -0.01f, 0}, {0.17f, 0.02f, 0.02f}, Faces::all(CellGreen), {0, 45, 0})
      .cone({0.06f, 0, -0.06f}, 0.05f, 0.05f, 0.05f, 8, CellGreen, CellGreen, {270, 315, 0})
      .cone({-0.06f, 0, 0.06f}, 0.05f, 0.05f, 0.05f, 8, CellGreen, CellGreen, {90, 315, 0})
      .lit(false);
  // 3: vertical-scale handle, an up and down arrow.
  MeshMaker(doc, "Scale Y", MeshFurniture)
      .cylinder({0, 0, 0}, 0.12f, 0.02f, 0.02f, CellCyan, CellCyan)
      .cone({0, 0.12f, 0}, 0.05f, 0.05f, 0.05f, 8, CellCyan, CellCyan)
      .cone({0, 0, 0}, 0.05f, 0.05f, 0.05f, 8, CellCyan, CellCyan, {180, 0, 0})
      .lit(false);
  // 4: straight connector segment: unit length along Y, centred, 0.15 across before the
  // connector's width scales it.
  MeshMaker(doc, "Line", MeshFurniture).cylinder({0, -0.5f, 0}, 1.0f, 0.15f, 0.15f, CellWhite, CellWhite);
  // 5: lightning segment: a zigzag within the same unit length.
  MeshMaker(doc, "Lightning", MeshFurniture)
      .box({-0.06f, -0.5f, 0}, {0.1f, 0.42f, 0.1f}, Faces::all(CellWhite), {0, 0, 345})
      .box({0.1f, -0.12f, 0}, {0.1f, 0.3f, 0.1f}, Faces::all(CellWhite), {0, 0, 60})
      .box({-0.06f, 0.08f, 0}, {0.1f, 0.42f, 0.1f}, Faces::all(CellWhite), {0, 0, 345});
  // 6: hook marker, a small red ball.
  MeshMaker(doc, "Hook", MeshFurniture).sphere({0, 0, 0}, {0.08f, 0.08f, 0.08f}, CellRed).lit(false);
  // 7: arrow segment pointing to the second end (+Y).
  MeshMaker(doc, "Arrow", MeshFurniture)
      .cylinder({0, -0.5f, 0}, 0.75f, 0.15f, 0.15f, CellWhite, CellWhite)
      .cone({0, 0.25f, 0}, 0.25f, 0.4f, 0.4f, 12, CellWhite, CellWhite);
  // 8: double arrow.
  MeshMaker(doc, "D Arrow", MeshFurniture)
      .cylinder({0, -0.25f, 0}, 0.5f, 0.15f, 0.15f, CellWhite, CellWhite)
      .cone({0, 0.25f, 0}, 0.25f, 0.4f, 0.4f, 12, CellWhite, CellWhite)
      .cone({0, -0.25f, 0}, 0.25f, 0.4f, 0.4f, 12, CellWhite, CellWhite, {180, 0, 0});
}

void buildSnmpMeshes(MeshGroupDocument& doc) {
  startDocument(doc, "SNMP");
  // 0: a discovered network: a green disc with a rim, hooks around it.
  MeshMaker net(doc, "Network", MeshLan);
  net.cylinder({0, 0, 0}, 0.12f, 1.2f, 1.2f, CellGreen, CellGreen)
      .torus({0, 0.12f, 0}, 0.6f, 0.04f, 360, CellWhite, {}, 24, 8);
  for (int i = 0; i < 8; ++i) {
    float a = i * 3.1415927f / 4;
    net.hook({0.6f * std::cos(a), 0.06f, 0.6f * std::sin(a)});
  }
  // 1: a discovered device: a router box with ports in front.
  MeshMaker(doc, "Device", MeshL3Device)
      .box({0, 0, 0}, {0.9f, 0.25f, 0.6f}, Faces::body(CellRouterFront, CellBlueBody))
      .hook({0, 0.125f, -0.3f})
      .hook({0, 0.125f, 0.3f})
      .hook({-0.45f, 0.125f, 0})
      .hook({0.45f, 0.125f, 0})
      .hook({0, 0.25f, 0});
}

}  // namespace topo::meshtool
