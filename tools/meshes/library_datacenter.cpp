// Racks and servers. One rack unit is 0.09 units (1 unit is 50 cm); a 19-inch server with its
// ears is 0.98 units wide.
#include "tools/meshes/libraries.h"
#include "tools/meshes/shape_kit.h"

namespace topo::meshtool {

namespace {

// MeshMaker::server has the same 0.09 as a literal of its own, so both must change together or
// servers no longer fit the slots spaced with kUnit.
constexpr float kUnit = 0.09f;

// A closed cabinet of `units` U, 60 cm wide and 100 cm deep, with hooks on top, front, back,
// both sides and one per 6 U on the front rail.
void cabinet(MeshGroupDocument& doc, const char* name, int units, Cell door) {
  // The extra 0.2 is the 0.1 base plus the 0.1 lid, which leaves exactly units * kUnit for the
  // middle box: 42 U gives 3.78 + 0.2 = 3.98.
  const float h = units * kUnit + 0.2f, w = 1.2f, d = 2.0f;
  MeshMaker m(doc, name, MeshRack);
  m.box({0, 0, 0}, {w, 0.1f, d}, Faces::all(CellBlack))
      .box({0, 0.1f, 0}, {w, h - 0.2f, d}, Faces{door, CellRackDoor, CellRackSide, CellDarkMetal, CellDarkMetal})
      .box({0, h - 0.1f, 0}, {w, 0.1f, d}, Faces::all(CellBlack));
  m.hook({0, h, 0}).hook({0, h / 2, -d / 2}).hook({0, h / 2, d / 2}).hook({-w / 2, h / 2, 0}).hook({w / 2, h / 2, 0});
  // Each hook sits in the middle of a full block of 6 U, the first at 0.1 + 3 * 0.09 = 0.37. 42 U
  // gives seven hooks, 24 U four; a remainder below 6 U gets none.
  for (int u = 0; u + 6 <= units; u += 6) m.hook({0, 0.1f + (u + 3) * kUnit, -d / 2});
}

// An open four-post frame of `units` U; `fill` adds equipment from the bottom up.
MeshMaker openFrame(MeshGroupDocument& doc, const char* name, int units) {
  const float h = units * kUnit + 0.2f, w = 1.2f, d = 2.0f, post = 0.08f;
  MeshMaker m(doc, name, MeshRack);
  // Insetting the post centres by half a post, to x = 0.56 and z = 0.96, keeps their outer faces
  // flush with the plates.
  for (float x : {-w / 2 + post / 2, w / 2 - post / 2})
    for (float z : {-d / 2 + post / 2, d / 2 - post / 2}) m.box({x, 0, z}, {post, h, post}, Faces::all(CellDarkMetal));
  m.box({0, 0, 0}, {w, 0.08f, d}, Faces::all(CellBlack)).box({0, h - 0.08f, 0}, {w, 0.08f, d}, Faces::all(CellBlack));
  m.hook({0, h, 0}).hook({-w / 2, h / 2, 0}).hook({w / 2, h / 2, 0});
  return m;
}

}  // namespace

// A mesh is numbered by its position in the document, so inserting one between these blocks
// renumbers those after it.
void buildRacks(MeshGroupDocument& doc) {
  startDocument(doc, "Racks");
  cabinet(doc, "Rack 42U", 42, CellRackDoor);
  cabinet(doc, "Rack 24U", 24, CellRackDoor);
  cabinet(doc, "Glass Door Rack 42U", 42, CellGlass);
  {
    MeshMaker m = openFrame(doc, "Open Rack 42U", 42);
    float y = 0.1f;
    const int units[] = {2, 1, 1, 4, 2, 1, 1, 2, 4, 1};
    // Each server is followed by an empty unit. The ten take 19 U plus 10 U of gaps, so the last
    // one ends at 2.62, well below the top plate at 3.90.
    for (int u : units) {
      // A depth of 70 cm is 1.4 units, so centring at z = -0.3 brings the server front to -1.0,
      // flush with the frame.
      m.server({0, y, -0.3f}, u, 45, 70, u >= 4 ? CellBladeFront : CellServerFront, CellServerTop, CellMetal);
      y += (u + 1) * kUnit;
    }
  }
  {
    MeshMaker m = openFrame(doc, "Network Rack 24U", 24);
    float y = 0.5f;
    // Each pass uses 4 U: panel, gap, switch, gap. The last switch ends at 1.85, inside the 2.36
    // high frame.
    for (int i = 0; i < 4; ++i) {
      m.box({0, y, -0.85f}, {0.96f, kUnit, 0.15f}, Faces::body(CellPatchPanel, CellDarkMetal));
      m.box({0, y + 2 * kUnit, -0.6f}, {0.96f, kUnit, 0.6f}, Faces::body(CellSwitchFront, CellDarkMetal));
      y += 4 * kUnit;
    }
  }
  {
    MeshMaker m(doc, "Wall Rack 12U", MeshRack);
    const float h = 12 * kUnit + 0.1f;
    m.box({0, 0, 0}, {1.2f, h, 1.0f}, Faces{CellGlass, CellRackSide, CellRackSide, CellDarkMetal, CellDarkMetal});
    m.hook({0, h, 0}).hook({0, h / 2, -0.5f}).hook({0, h / 2, 0.5f});
  }
}

void buildServers(MeshGroupDocument& doc) {
  startDocument(doc, "Servers");
  // The constructor has already stored the mesh, so the returned maker may be dropped or, as for
  // the web server, used to add more pieces.
  auto rackServer = [&](const char* name, int type, int units, Cell front) {
    MeshMaker m(doc, name, type);
    m.server({0, 0, 0}, units, 45, 70, front, CellServerTop, CellMetal);
    const float h = units * kUnit;
    // 0.7 is half of the 70 cm depth in units, and 0.49 half of the 0.98 width across the ears.
    m.hook({0, h / 2, -0.7f}).hook({0, h / 2, 0.7f}).hook({-0.49f, h / 2, 0}).hook({0.49f, h / 2, 0}).hook({0, h, 0});
    return m;
  };
  rackServer("Server 1U", MeshGenericServer, 1, CellServerFront);
  rackServer("Server 2U", MeshGenericServer, 2, CellServerFront);
  // The 2 U body ends at 0.18 and the globe, of radius 0.11 around y = 0.3, starts at 0.19, so it
  // hovers just above.
  rackServer("Web Server", MeshWebServer, 2, CellServerFront)
      .sphere({0, 0.3f, 0}, {0.22f, 0.22f, 0.22f}, CellCyan)
      .torus({0, 0.3f, 0}, 0.11f, 0.012f, 360, CellWhite, {90, 0, 0}, 16, 6);
  rackServer("Storage 4U", MeshPhysicalDevice, 4, CellBladeFront);
  rackServer("Power Supply", MeshPowerSupply, 2, CellUpsFront);
  {
    MeshMaker m(doc, "Tower Server", MeshGenericServer);
    m.box({0, 0.04f, 0}, {0.45f, 1.0f, 1.2f}, Faces::body(CellTowerFront, CellBlack))
        .box({0, 0, 0}, {0.55f, 0.04f, 1.1f}, Faces::all(CellDarkMetal));
    m.hook({0, 0.5f, -0.6f}).hook({0, 0.5f, 0.6f}).hook({0, 1.04f, 0});
  }
  {
    MeshMaker m(doc, "Blade Center", MeshBladeCenter);
    m.box({0, 0, 0}, {0.98f, 0.9f, 1.4f}, Faces::body(CellBladeFront, CellRackSide));
    // Eight hooks 0.123 apart run from -0.43 to 0.431, staying inside the half width of 0.49.
    for (int i = 0; i < 8; ++i) m.hook({-0.43f + i * 0.123f, 0.45f, -0.7f});
    m.hook({0, 0.45f, 0.7f}).hook({0, 0.9f, 0});
  }
  {
    MeshMaker m(doc, "Blade", MeshBlade);
    m.box({0, 0, 0}, {0.1f, 0.8f, 1.3f}, Faces{CellServerFront, CellBladeSide, CellBladeSide, CellBladeSide, CellBladeSide});
    m.hook({0, 0.4f, -0.65f}).hook({0, 0.4f, 0.65f});
  }
  {
    MeshMaker m(doc, "Chassis", MeshChassis);
    m.box({0, 0, 0}, {0.98f, 1.2f, 1.2f}, Faces::body(CellSwitchFront, CellRackSide))
        .box({0, 1.2f, 0}, {0.98f, 0.15f, 1.2f}, Faces::body(CellUpsFront, CellRackSide));
    m.hook({0, 0.6f, -0.6f}).hook({0, 0.6f, 0.6f}).hook({0, 1.35f, 0});
  }
  {
    MeshMaker m(doc, "Hard Disk", MeshHdd);
    m.box({0, 0, 0}, {0.2f, 0.05f, 0.3f}, Faces{CellMetal, CellMetal, CellMetal, CellDiskTop, CellMetal});
    m.hook({0, 0.025f, 0.15f});
  }
}

}  // namespace topo::meshtool
