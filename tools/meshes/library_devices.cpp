// Layer-3 devices, network shapes and office devices.
#include <cmath>

#include "tools/meshes/libraries.h"
#include "tools/meshes/shape_kit.h"

namespace topo::meshtool {

namespace {

// Hooks on the middle of the four sides and the top of a box standing on the origin.
void boxHooks(MeshMaker& m, float w, float h, float d) {
  // The sizes are full extents, halved here, so callers can pass the numbers they gave to box().
  // The first hook is on the front, which faces -Z.
  m.hook({0, h / 2, -d / 2}).hook({0, h / 2, d / 2}).hook({-w / 2, h / 2, 0}).hook({w / 2, h / 2, 0}).hook({0, h, 0});
}

// A ring of hooks around the vertical axis.
void ringHooks(MeshMaker& m, float rx, float rz, float y, int count) {
  // The loop stops before a full turn, so the last hook does not land on the first: a count of 8
  // puts them 45 degrees apart, starting at +X. Separate radii allow an ellipse, and a count of
  // zero adds nothing.
  for (int i = 0; i < count; ++i) {
    float a = 2 * 3.1415927f * i / count;
    m.hook({rx * std::cos(a), y, rz * std::sin(a)});
  }
}

}  // namespace

// Constructing a maker appends its mesh to doc at once; the braces only let each block reuse the
// name m.
void buildLayer3Devices(MeshGroupDocument& doc) {
  startDocument(doc, "L3 Devices");
  {
    MeshMaker m(doc, "Router", MeshL3Device);
    // The body is raised by 0.03 to make room for the four feet, so its top, where the two
    // antennas start, is at 0.28.
    m.box({0, 0.03f, 0}, {1.0f, 0.25f, 0.7f}, Faces::body(CellRouterFront, CellBlueBody))
        .box({-0.4f, 0, -0.28f}, {0.08f, 0.03f, 0.08f}, Faces::all(CellBlack))
        .box({0.4f, 0, -0.28f}, {0.08f, 0.03f, 0.08f}, Faces::all(CellBlack))
        .box({-0.4f, 0, 0.28f}, {0.08f, 0.03f, 0.08f}, Faces::all(CellBlack))
        .box({0.4f, 0, 0.28f}, {0.08f, 0.03f, 0.08f}, Faces::all(CellBlack))
        .cylinder({-0.38f, 0.28f, 0.3f}, 0.5f, 0.05f, 0.05f, CellBlack, CellBlack)
        .cylinder({0.38f, 0.28f, 0.3f}, 0.5f, 0.05f, 0.05f, CellBlack, CellBlack);
    // The height is feet plus body, 0.03 + 0.25, which puts the top hook on the lid.
    boxHooks(m, 1.0f, 0.28f, 0.7f);
  }
  {
    // The classic router symbol: a blue disc with four arrows on top.
    MeshMaker m(doc, "Core Router", MeshL3Device);
    m.cylinder({0, 0, 0}, 0.4f, 1.2f, 1.2f, CellBlueBody, CellBlueBody);
    // The crossed bars end 0.35 from the centre, exactly where the arrow heads begin.
    m.box({0, 0.4f, 0}, {0.7f, 0.04f, 0.1f}, Faces::all(CellWhite)).box({0, 0.4f, 0}, {0.1f, 0.04f, 0.7f}, Faces::all(CellWhite));
    // The rotations turn each cone's upward axis outwards: 270 about Z points to +X, 90 about Z to
    // -X, 90 about X to +Z and 270 about X to -Z. The tips reach 0.35 + 0.15 = 0.5, inside the
    // disc's radius of 0.6.
    m.cone({0.35f, 0.42f, 0}, 0.15f, 0.18f, 0.18f, 3, CellWhite, CellWhite, {0, 0, 270})
        .cone({-0.35f, 0.42f, 0}, 0.15f, 0.18f, 0.18f, 3, CellWhite, CellWhite, {0, 0, 90})
        .cone({0, 0.42f, 0.35f}, 0.15f, 0.18f, 0.18f, 3, CellWhite, CellWhite, {90, 0, 0})
        .cone({0, 0.42f, -0.35f}, 0.15f, 0.18f, 0.18f, 3, CellWhite, CellWhite, {270, 0, 0});
    ringHooks(m, 0.6f, 0.6f, 0.2f, 8);
    m.hook({0, 0.4f, 0});
  }
  {
    MeshMaker m(doc, "L3 Switch", MeshL3Device);
    m.box({0, 0, 0}, {1.3f, 0.16f, 0.6f}, Faces::body(CellSwitchFront, CellDarkMetal));
    // Eight hooks have seven gaps, hence the division by 7: they run from -0.55 to 0.55 along the
    // front face.
    for (int i = 0; i < 8; ++i) m.hook({-0.55f + i * (1.1f / 7), 0.08f, -0.3f});
    m.hook({0, 0.08f, 0.3f}).hook({-0.65f, 0.08f, 0}).hook({0.65f, 0.08f, 0}).hook({0, 0.16f, 0});
  }
  {
    MeshMaker m(doc, "Firewall", MeshL3Device);
    m.box({0, 0, 0}, {1.0f, 0.3f, 0.6f}, Faces::body(CellFirewallFront, CellDarkMetal))
        .box({0, 0.3f, 0.1f}, {1.0f, 0.35f, 0.12f}, Faces::all(CellFirewallFront));
    // The wall ends at 0.3 + 0.35 = 0.65, where these four blocks stand, centred from -0.375 to
    // 0.375 in steps of 0.25.
    for (int i = 0; i < 4; ++i)
      m.box({-0.375f + i * 0.25f, 0.65f, 0.1f}, {0.12f, 0.1f, 0.12f}, Faces::all(CellFirewallFront));
    // Only the lower box is measured. The top hook at z = 0 stays clear of the wall, whose front
    // is at z = 0.04.
    boxHooks(m, 1.0f, 0.3f, 0.6f);
  }
  {
    MeshMaker m(doc, "Load Balancer", MeshL3Device);
    // The arrow heads start at the bar's ends, x = 0.25 either way, and at half its thickness, 0.2
    // + 0.015.
    m.box({0, 0, 0}, {1.0f, 0.2f, 0.6f}, Faces::body(CellRouterFront, CellDarkMetal))
        .box({0, 0.2f, 0}, {0.5f, 0.03f, 0.06f}, Faces::all(CellOrange))
        .cone({0.25f, 0.215f, 0}, 0.12f, 0.12f, 0.12f, 3, CellOrange, CellOrange, {0, 0, 270})
        .cone({-0.25f, 0.215f, 0}, 0.12f, 0.12f, 0.12f, 3, CellOrange, CellOrange, {0, 0, 90});
    boxHooks(m, 1.0f, 0.2f, 0.6f);
  }
  {
    MeshMaker m(doc, "Wireless Router", MeshL3Device);
    // The antennas lean back by 10 degrees, but their feet stay on the lid at y = 0.12 because
    // cylinder() raises the centre along the tilted axis.
    m.box({0, 0, 0}, {0.7f, 0.12f, 0.5f}, Faces::body(CellRouterFront, CellWhite));
    for (int i = 0; i < 3; ++i)
      m.cylinder({-0.25f + i * 0.25f, 0.12f, 0.22f}, 0.45f, 0.04f, 0.04f, CellBlack, CellBlack, {10, 0, 0});
    boxHooks(m, 0.7f, 0.12f, 0.5f);
  }
}

void buildNetwork(MeshGroupDocument& doc) {
  startDocument(doc, "Network");
  {
    MeshMaker m(doc, "Cloud", MeshLan);
    m.sphere({0, 0.4f, 0}, {1.1f, 0.8f, 0.9f}, CellCloud)
        .sphere({-0.55f, 0.3f, 0.05f}, {0.8f, 0.6f, 0.7f}, CellCloud)
        .sphere({0.55f, 0.3f, -0.05f}, {0.8f, 0.6f, 0.7f}, CellCloud)
        .sphere({-0.2f, 0.7f, 0.05f}, {0.7f, 0.6f, 0.6f}, CellCloud)
        .sphere({0.3f, 0.65f, 0.05f}, {0.6f, 0.5f, 0.6f}, CellCloud);
    // The ellipse lies just inside the outline, as the side spheres reach 0.95 in x and the middle
    // one 0.45 in z, so the hooks touch the cloud.
    ringHooks(m, 0.9f, 0.4f, 0.35f, 8);
  }
  {
    MeshMaker m(doc, "Internet", MeshLan);
    // Ring radius and sphere radius are both 0.5, so half of each tube shows. The flat ring is the
    // equator; the upright ones are turned by 0, 60 and 120 degrees, and since each covers both
    // sides, 180 would repeat the first.
    m.sphere({0, 0.5f, 0}, {1.0f, 1.0f, 1.0f}, CellCyan)
        .torus({0, 0.5f, 0}, 0.5f, 0.025f, 360, CellWhite, {}, 24, 8)
        .torus({0, 0.5f, 0}, 0.5f, 0.025f, 360, CellWhite, {90, 0, 0}, 24, 8)
        .torus({0, 0.5f, 0}, 0.5f, 0.025f, 360, CellWhite, {90, 60, 0}, 24, 8)
        .torus({0, 0.5f, 0}, 0.5f, 0.025f, 360, CellWhite, {90, 120, 0}, 24, 8);
    ringHooks(m, 0.5f, 0.5f, 0.5f, 8);
    m.hook({0, 1.0f, 0});
  }
  {
    // A shared Ethernet bus: a long yellow cable with terminators, hooks along its length.
    MeshMaker m(doc, "Ethernet Segment", MeshLan);
    // Turning by 270 about Z lays a cylinder along +X from its base, so the cable runs from -1.5
    // to 1.5 and the terminators fill the 0.1 beyond each end.
    m.cylinder({-1.5f, 0.1f, 0}, 3.0f, 0.08f, 0.08f, CellYellow, CellYellow, {0, 0, 270})
        .cylinder({-1.6f, 0.1f, 0}, 0.1f, 0.14f, 0.14f, CellBlack, CellBlack, {0, 0, 270})
        .cylinder({1.5f, 0.1f, 0}, 0.1f, 0.14f, 0.14f, CellBlack, CellBlack, {0, 0, 270});
    // Seven hooks at steps of 0.5 include both cable ends.
    for (int i = 0; i < 7; ++i) m.hook({-1.5f + i * 0.5f, 0.1f, 0});
  }
  {
    MeshMaker m(doc, "Switch", MeshLan);
    m.box({0, 0, 0}, {1.3f, 0.12f, 0.5f}, Faces::body(CellSwitchFront, CellMetal));
    for (int i = 0; i < 8; ++i) m.hook({-0.55f + i * (1.1f / 7), 0.06f, -0.25f});
    m.hook({0, 0.06f, 0.25f}).hook({0, 0.12f, 0});
  }
  {
    MeshMaker m(doc, "Hub", MeshLan);
    m.box({0, 0, 0}, {0.7f, 0.12f, 0.4f}, Faces::body(CellSwitchFront, CellBlueBody));
    for (int i = 0; i < 4; ++i) m.hook({-0.27f + i * 0.18f, 0.06f, -0.2f});
  }
  {
    MeshMaker m(doc, "VLAN", MeshLan);
    // The tube radius equals the ring's height, so it rests on y = 0. The disc's radius of 0.45
    // passes the ring's inner edge at 0.42, which leaves no gap between them.
    m.torus({0, 0.08f, 0}, 0.5f, 0.08f, 360, CellGreen, {}, 24, 10).cylinder({0, 0, 0}, 0.04f, 0.9f, 0.9f, CellGreen, CellGreen);
    // 0.58 is the ring's outer edge, 0.5 + 0.08.
    ringHooks(m, 0.58f, 0.58f, 0.08f, 8);
  }
  {
    MeshMaker m(doc, "Patch Panel", MeshPhysicalDevice);
    m.box({0, 0, 0}, {1.2f, 0.09f, 0.15f}, Faces::body(CellPatchPanel, CellDarkMetal));
    // Twelve hooks, 0.1 apart from -0.55 to 0.55, lie on the front face at half the panel's height
    // and depth.
    for (int i = 0; i < 12; ++i) m.hook({-0.55f + i * 0.1f, 0.045f, -0.075f});
  }
}

void buildOfficeDevices(MeshGroupDocument& doc) {
  startDocument(doc, "Office Devices");
  {
    MeshMaker m(doc, "Desktop PC", MeshL3Device);
    m.box({0, 0, 0}, {0.4f, 0.9f, 0.9f}, Faces::body(CellTowerFront, CellBlack));
    m.hook({0, 0.45f, 0.45f}).hook({0, 0.9f, 0}).hook({-0.2f, 0.45f, 0}).hook({0.2f, 0.45f, 0});
  }
  {
    MeshMaker m(doc, "Workstation", MeshL3Device);
    // The screen starts at 0.3 while the neck reaches 0.38, so the two overlap and no gap shows.
    // The tower's near side at x = 0.725 clears the screen's edge at 0.55.
    m.box({0, 0, 0.1f}, {0.45f, 0.03f, 0.3f}, Faces::all(CellBlack))       // stand foot
        .box({0, 0.03f, 0.15f}, {0.08f, 0.35f, 0.05f}, Faces::all(CellBlack))  // neck
        .box({0, 0.3f, 0.1f}, {1.1f, 0.65f, 0.06f}, Faces::body(CellScreen, CellBlack))
        .box({0, 0, -0.45f}, {0.9f, 0.03f, 0.3f}, Faces{CellBlack, CellBlack, CellBlack, CellKeyboard, CellBlack})
        .box({0.9f, 0, 0.1f}, {0.35f, 0.8f, 0.8f}, Faces::body(CellTowerFront, CellBlack));
    // These are the back of the tower (0.1 + 0.4), the back of the screen (0.1 + 0.03) and the
    // screen's left edge.
    m.hook({0.9f, 0.4f, 0.5f}).hook({0, 0.6f, 0.13f}).hook({-0.55f, 0.3f, 0});
  }
  {
    MeshMaker m(doc, "Laptop", MeshL3Device);
    // The screen pivots on its lower edge at the back of the keyboard; 15 degrees about X moves
    // its top about 0.12 further back.
    m.box({0, 0, 0}, {0.7f, 0.04f, 0.5f}, Faces{CellDarkMetal, CellDarkMetal, CellDarkMetal, CellKeyboard, CellDarkMetal})
        .box({0, 0.04f, 0.25f}, {0.7f, 0.46f, 0.03f}, Faces::body(CellScreen, CellDarkMetal), {15, 0, 0});
    m.hook({0, 0.02f, 0.25f}).hook({-0.35f, 0.02f, 0}).hook({0.35f, 0.02f, 0});
  }
  {
    MeshMaker m(doc, "Printer", MeshL3Device);
    // The paper tray spans z from -0.65 to -0.35 and so enters the body, whose front is at -0.375,
    // instead of floating before it.
    m.box({0, 0, 0}, {0.9f, 0.55f, 0.75f}, Faces{CellPrinter, CellWhite, CellWhite, CellPrinter, CellWhite})
        .box({0, 0.08f, -0.5f}, {0.6f, 0.04f, 0.3f}, Faces::all(CellWhite))
        .box({0, 0.55f, 0.1f}, {0.7f, 0.06f, 0.4f}, Faces::all(CellMetal));
    boxHooks(m, 0.9f, 0.55f, 0.75f);
  }
  {
    MeshMaker m(doc, "IP Phone", MeshL3Device);
    // The handset is a bar at the left with a flattened sphere on each end, centred on the bar's
    // top at 0.05 + 0.08 = 0.13.
    m.box({0, 0, 0}, {0.45f, 0.12f, 0.45f}, Faces{CellBlack, CellBlack, CellBlack, CellPhone, CellBlack}, {}, 1.0f)
        .box({-0.28f, 0.05f, 0}, {0.1f, 0.08f, 0.45f}, Faces::all(CellBlack))
        .sphere({-0.28f, 0.13f, -0.2f}, {0.11f, 0.06f, 0.1f}, CellBlack)
        .sphere({-0.28f, 0.13f, 0.2f}, {0.11f, 0.06f, 0.1f}, CellBlack);
    m.hook({0, 0.06f, 0.22f}).hook({0.22f, 0.06f, 0});
  }
  {
    MeshMaker m(doc, "Monitor", MeshPhysicalDevice);
    m.box({0, 0, 0}, {0.45f, 0.03f, 0.3f}, Faces::all(CellBlack))
        .box({0, 0.03f, 0.05f}, {0.08f, 0.35f, 0.05f}, Faces::all(CellBlack))
        .box({0, 0.3f, 0}, {1.1f, 0.65f, 0.06f}, Faces::body(CellScreen, CellBlack));
    m.hook({0, 0.6f, 0.03f}).hook({0, 0.02f, 0.15f});
  }
  {
    MeshMaker m(doc, "Access Point", MeshL3Device);
    // The top narrows to 0.6 * 0.85 = 0.51. The green light is centred on it, so only its upper
    // half shows.
    m.cylinder({0, 0, 0}, 0.08f, 0.6f, 0.6f, CellWhite, CellWhite, {}, 0.85f)
        .sphere({0, 0.08f, 0}, {0.06f, 0.03f, 0.06f}, CellGreen);
    ringHooks(m, 0.3f, 0.3f, 0.04f, 4);
  }
}

}  // namespace topo::meshtool
