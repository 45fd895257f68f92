// Sites, walls, floors and furniture, at their real size (1 unit is 50 cm; walls are kept
// low, 1.25 m, so that the devices of a room stay visible).
#include <cmath>

#include "tools/meshes/libraries.h"
#include "tools/meshes/shape_kit.h"

namespace topo::meshtool {

namespace {

// In metres a wall piece is 1.25 high, 0.1 thick and 2 long. The length equals the side of the
// square floor pieces, so a wall spans one edge of a floor.
constexpr float kWallHeight = 2.5f, kWallThickness = 0.2f, kWallLength = 4.0f;

// Hooks at the two ends of a wall piece along X, so pieces can be bound end to end.
void wallHooks(MeshMaker& m, float length) {
  // The ends come first, then the middles of the two long sides. For length 4 they lie at x = -2
  // and 2, and at z = -0.1 and 0.1.
  m.hook({-length / 2, 0, 0}).hook({length / 2, 0, 0}).hook({0, 0, -kWallThickness / 2}).hook({0, 0, kWallThickness / 2});
}

// Hooks at the middle of the four edges of a square floor piece.
void tileHooks(MeshMaker& m, float size) {
  m.hook({-size / 2, 0, 0}).hook({size / 2, 0, 0}).hook({0, 0, -size / 2}).hook({0, 0, size / 2});
}

// The fourth entry is the top, the same slot that carries the roof on buildings and the surface on
// floors, so walls get a white upper edge.
Faces wallFaces(Cell c) { return {c, c, c, CellWhite, c}; }

}  // namespace

void buildSites(MeshGroupDocument& doc) {
  startDocument(doc, "Sites");
  {
    MeshMaker m(doc, "Office Building", MeshFurniture);
    // A box is placed by the middle of its underside, so parts stack by adding heights: the body
    // ends at 5.0, the slab on it is 0.15 thick, and the next box starts at 5.15. The glass
    // entrance spans z = -1.1 to -1.0, touching the front wall, and the first hook lies on its
    // outer face.
    m.box({0, 0, 0}, {3.0f, 5.0f, 2.0f}, Faces{CellFacade, CellFacade, CellFacade, CellRoof, CellConcrete})
        .box({0, 5.0f, 0}, {3.1f, 0.15f, 2.1f}, Faces::all(CellConcrete))
        .box({0, 5.15f, 0.3f}, {0.8f, 0.4f, 0.6f}, Faces::all(CellMetal))
        .box({0, 0, -1.05f}, {0.8f, 0.9f, 0.1f}, Faces::all(CellGlass));
    m.hook({0, 0.5f, -1.1f}).hook({0, 5.15f, 0}).hook({-1.5f, 2.5f, 0}).hook({1.5f, 2.5f, 0}).hook({0, 2.5f, 1.0f});
  }
  {
    MeshMaker m(doc, "Data Center", MeshFurniture);
    // The door is 0.04 thick around z = -1.51, so it straddles the wall face at -1.5. Its visible
    // side stands 0.03 in front, which avoids two surfaces in one plane.
    m.box({0, 0, 0}, {5.0f, 1.6f, 3.0f}, Faces{CellConcrete, CellConcrete, CellConcrete, CellRoof, CellConcrete})
        .box({-1.6f, 0, -1.51f}, {0.9f, 1.1f, 0.04f}, Faces::all(CellDoor));
    for (int i = 0; i < 3; ++i) {
      // Gives x = -1.5, 0 and 1.5. Each unit stands on the roof at 1.6 and is 0.4 high, so its
      // pipe starts at 2.0.
      float x = -1.5f + i * 1.5f;
      m.box({x, 1.6f, 0.4f}, {1.0f, 0.4f, 1.0f}, Faces::all(CellMetal))
          .cylinder({x, 2.0f, 0.4f}, 0.05f, 0.7f, 0.7f, CellBlack, CellBlack);
    }
    m.hook({0, 0.8f, -1.5f}).hook({0, 0.8f, 1.5f}).hook({-2.5f, 0.8f, 0}).hook({2.5f, 0.8f, 0}).hook({0, 1.6f, -1.0f});
  }
  {
    MeshMaker m(doc, "Branch Office", MeshFurniture);
    m.box({0, 0, 0}, {2.4f, 1.6f, 2.0f}, Faces::all(CellPlaster))
        .box({0, 1.6f, 0}, {2.6f, 0.9f, 2.2f}, Faces::all(CellRoof), {}, 1.0f)
        .box({0.5f, 0, -1.01f}, {0.5f, 1.0f, 0.04f}, Faces::all(CellDoor))
        .box({-0.6f, 0.6f, -1.01f}, {0.6f, 0.5f, 0.04f}, Faces::all(CellGlass));
    // The roof is a frustum that narrows to a ridge.
    DocumentMesh& mesh = m.mesh();
    // Index 1 is the second box chained above. Adding a shape before the roof would make this
    // change hit another piece.
    PieceForm& roof = mesh.pieces[1].pieceForm;
    roof.texts[25] = "0.0500";
    buildPieceMesh(mesh.pieces[1]);
    m.hook({0, 0.5f, -1.0f}).hook({0, 0.5f, 1.0f}).hook({-1.2f, 0.5f, 0}).hook({1.2f, 0.5f, 0});
  }
  {
    MeshMaker m(doc, "Radio Tower", MeshFurniture);
    // Spheres are placed by their centre, unlike boxes and cylinders: the mast ends at 5.0 + 1.4 =
    // 6.4, and the red ball of diameter 0.1 sits on it at 6.45.
    m.cone({0, 0, 0}, 6.0f, 1.2f, 1.2f, 4, CellDarkMetal, CellDarkMetal)
        .box({0, 0, 0}, {1.6f, 0.1f, 1.6f}, Faces::all(CellConcrete))
        .sphere({0, 4.2f, -0.25f}, {0.8f, 0.3f, 0.8f}, CellWhite, true, false, {90, 0, 0})
        .cylinder({0.2f, 5.0f, 0}, 1.4f, 0.06f, 0.06f, CellWhite, CellWhite)
        .sphere({0.2f, 6.45f, 0}, {0.1f, 0.1f, 0.1f}, CellRed);
    m.hook({0, 0.1f, 0}).hook({0, 4.2f, -0.35f}).hook({0.2f, 6.4f, 0});
  }
  {
    MeshMaker m(doc, "Campus", MeshFurniture);
    // The lawn is 0.05 thick, so the buildings and the road start at that height. The road adds
    // 0.02, which puts its hook at 0.07.
    m.box({0, 0, 0}, {8.0f, 0.05f, 6.0f}, Faces::all(CellGrass))
        .box({-2.0f, 0.05f, 0.5f}, {2.5f, 3.5f, 2.0f}, Faces{CellFacade, CellFacade, CellFacade, CellRoof, CellConcrete})
        .box({2.0f, 0.05f, 1.0f}, {3.0f, 2.0f, 2.0f}, Faces{CellFacade, CellFacade, CellFacade, CellRoof, CellConcrete})
        .box({0, 0.05f, -1.8f}, {6.0f, 0.02f, 1.0f}, Faces::all(CellAsphalt));
    m.hook({-2.0f, 1.8f, -0.5f}).hook({2.0f, 1.0f, 0}).hook({0, 0.07f, -1.8f}).hook({-4.0f, 0, 0}).hook({4.0f, 0, 0});
  }
}

void buildWalls(MeshGroupDocument& doc) {
  startDocument(doc, "Walls");
  const float l = kWallLength, h = kWallHeight, t = kWallThickness;
  {
    MeshMaker m(doc, "Wall", MeshFurniture);
    m.box({0, 0, 0}, {l, h, t}, wallFaces(CellPlaster));
    wallHooks(m, l);
  }
  {
    MeshMaker m(doc, "Brick Wall", MeshFurniture);
    m.box({0, 0, 0}, {l, h, t}, wallFaces(CellBrick));
    wallHooks(m, l);
  }
  {
    MeshMaker m(doc, "Wall with Window", MeshFurniture);
    // The strips leave an opening from 0.9 to 2.0 in height and from -1 to 1 along the wall, and
    // the pane fills it exactly. Changing one of these numbers means changing the pieces around
    // it.
    m.box({0, 0, 0}, {l, 0.9f, t}, wallFaces(CellPlaster))
        .box({0, 2.0f, 0}, {l, h - 2.0f, t}, wallFaces(CellPlaster))
        .box({-1.5f, 0.9f, 0}, {1.0f, 1.1f, t}, wallFaces(CellPlaster))
        .box({1.5f, 0.9f, 0}, {1.0f, 1.1f, t}, wallFaces(CellPlaster))
        .box({0, 0.9f, 0}, {2.0f, 1.1f, 0.04f}, Faces::all(CellGlass));
    wallHooks(m, l);
  }
  {
    MeshMaker m(doc, "Wall with Door", MeshFurniture);
    // The two wall parts end at x = -0.5 and 1.0, so the doorway is 1.5 wide with its middle at
    // 0.25. The lintel closes it from 2.1 up to the wall height, and the door leaf is 0.1 narrower
    // and turned by 20 degrees.
    m.box({-1.25f, 0, 0}, {1.5f, h, t}, wallFaces(CellPlaster))
        .box({1.5f, 0, 0}, {1.0f, h, t}, wallFaces(CellPlaster))
        .box({0.25f, 2.1f, 0}, {1.5f, h - 2.1f, t}, wallFaces(CellPlaster))
        .box({0.25f, 0, -0.02f}, {1.4f, 2.1f, 0.06f}, Faces::all(CellDoor), {0, 20, 0});
    wallHooks(m, l);
  }
  {
    MeshMaker m(doc, "Corner", MeshFurniture);
    m.box({-1.0f + t / 2, 0, 0}, {2.0f, h, t}, wallFaces(CellPlaster))
        .box({0, 0, 1.0f - t / 2}, {t, h, 2.0f - t}, wallFaces(CellPlaster));
    m.hook({-2.0f + t / 2, 0, 0}).hook({0, 0, 2.0f - t / 2});
  }
  {
    MeshMaker m(doc, "Glass Partition", MeshFurniture);
    // Two rails of 0.1 and a pane of h - 0.2 add up to the full wall height.
    m.box({0, 0, 0}, {l, 0.1f, 0.12f}, Faces::all(CellMetal))
        .box({0, 0.1f, 0}, {l - 0.1f, h - 0.2f, 0.04f}, Faces::all(CellGlass))
        .box({0, h - 0.1f, 0}, {l, 0.1f, 0.12f}, Faces::all(CellMetal));
    wallHooks(m, l);
  }
  {
    MeshMaker m(doc, "Pillar", MeshFurniture);
    m.cylinder({0, 0, 0}, h, 0.6f, 0.6f, CellConcrete, CellConcrete);
    m.hook({0, 0, -0.3f}).hook({0, 0, 0.3f}).hook({-0.3f, 0, 0}).hook({0.3f, 0, 0});
  }
}

void buildFloor(MeshGroupDocument& doc) {
  startDocument(doc, "Floor");
  const struct {
    const char* name;
    Cell cell;
    float thickness;
  } floors[] = {{"Floor Tiles", CellFloorTile, 0.05f}, {"Raised Floor", CellRaisedFloor, 0.2f},
                {"Carpet", CellCarpet, 0.03f},        {"Wood Floor", CellPlanks, 0.05f},
                {"Lawn", CellGrass, 0.05f}};
  // Every floor starts at y = 0 and grows upwards, so surfaces differ in height: 0.03 for the
  // carpet and 0.2 for the raised floor. The hooks stay at 0 and join pieces of unequal thickness
  // by their undersides.
  for (const auto& f : floors) {
    MeshMaker m(doc, f.name, MeshFurniture);
    m.box({0, 0, 0}, {4.0f, f.thickness, 4.0f}, Faces{CellConcrete, CellConcrete, CellConcrete, f.cell, CellConcrete});
    tileHooks(m, 4.0f);
  }
  {
    MeshMaker m(doc, "Parking Lot", MeshFurniture);
    m.box({0, 0, 0}, {6.0f, 0.04f, 4.0f}, Faces{CellConcrete, CellConcrete, CellConcrete, CellAsphalt, CellConcrete});
    // Five stripes at x = -2.4 to 2.4 in steps of 1.2, laid on the 0.04 slab and covering the half
    // from z = -2 to 0.
    for (int i = 0; i < 5; ++i) m.box({-2.4f + i * 1.2f, 0.04f, -1.0f}, {0.08f, 0.01f, 2.0f}, Faces::all(CellWhite));
    tileHooks(m, 4.0f);
  }
}

void buildDecoration(MeshGroupDocument& doc) {
  startDocument(doc, "Furniture");
  {
    MeshMaker m(doc, "Desk", MeshFurniture);
    // The top starts where the legs end, at 1.42, and its 0.08 brings the surface to 1.5, the
    // height of the hooks on it.
    m.box({0, 1.42f, 0}, {3.2f, 0.08f, 1.6f}, Faces::all(CellWood));
    for (float x : {-1.5f, 1.5f})
      for (float z : {-0.7f, 0.7f}) m.box({x, 0, z}, {0.08f, 1.42f, 0.08f}, Faces::all(CellDarkMetal));
    m.hook({0, 1.5f, 0}).hook({-1.0f, 1.5f, 0.2f}).hook({1.0f, 1.5f, 0.2f}).hook({0, 0, 0.8f});
  }
  {
    MeshMaker m(doc, "Office Chair", MeshFurniture);
    for (int i = 0; i < 5; ++i) {
      // The angle is needed twice, in degrees for the box rotation and in radians for the
      // position. A leg is 0.6 long and centred 0.3 from the axis, so it reaches from the middle
      // outwards, and the castor at 0.58 sits under its tip.
      float a = i * 72.0f;
      float r = a * 3.1415927f / 180;
      m.box({0.3f * std::cos(r), 0.08f, -0.3f * std::sin(r)}, {0.6f, 0.05f, 0.07f}, Faces::all(CellBlack), {0, a, 0})
          .sphere({0.58f * std::cos(r), 0.05f, -0.58f * std::sin(r)}, {0.1f, 0.1f, 0.1f}, CellBlack);
    }
    m.cylinder({0, 0.1f, 0}, 0.7f, 0.08f, 0.08f, CellMetal, CellMetal)
        .box({0, 0.8f, 0}, {0.95f, 0.15f, 0.9f}, Faces::all(CellFabric))
        .box({0, 0.95f, 0.42f}, {0.9f, 1.1f, 0.12f}, Faces::all(CellFabric), {350, 0, 0});
    m.hook({0, 0, 0});
  }
  {
    MeshMaker m(doc, "Meeting Table", MeshFurniture);
    // Listed from the top down: the foot ends at 0.05, the column adds 1.37 to reach 1.42, and the
    // plate brings the table to 1.5, level with the desk.
    m.cylinder({0, 1.42f, 0}, 0.08f, 3.0f, 3.0f, CellWood, CellWood)
        .cylinder({0, 0.05f, 0}, 1.37f, 0.25f, 0.25f, CellDarkMetal, CellDarkMetal)
        .cylinder({0, 0, 0}, 0.05f, 1.2f, 1.2f, CellDarkMetal, CellDarkMetal);
    m.hook({0, 1.5f, 0}).hook({0, 1.5f, -1.0f}).hook({0, 1.5f, 1.0f});
  }
  {
    MeshMaker m(doc, "Plant", MeshFurniture);
    m.cylinder({0, 0, 0}, 0.6f, 0.45f, 0.45f, CellPot, CellPot, {}, 1.25f, true)
        .cylinder({0, 0.6f, 0}, 0.35f, 0.06f, 0.06f, CellPlanks, CellPlanks)
        .sphere({0, 1.15f, 0}, {0.8f, 0.7f, 0.8f}, CellLeaves)
        .sphere({0.2f, 1.45f, 0.1f}, {0.5f, 0.5f, 0.5f}, CellLeaves)
        .sphere({-0.2f, 1.4f, -0.1f}, {0.5f, 0.45f, 0.5f}, CellLeaves);
    m.hook({0, 0, 0});
  }
  {
    MeshMaker m(doc, "Bookshelf", MeshFurniture);
    // Only the first face, the front, shows books.
    m.box({0, 0, 0}, {1.6f, 3.6f, 0.6f}, Faces{CellBooks, CellWood, CellWood, CellWood, CellWood});
    m.hook({-0.8f, 0, 0}).hook({0.8f, 0, 0}).hook({0, 3.6f, 0});
  }
  {
    MeshMaker m(doc, "Whiteboard", MeshFurniture);
    m.box({0, 1.4f, 0}, {3.0f, 1.8f, 0.05f}, Faces{CellWhiteboard, CellMetal, CellMetal, CellMetal, CellMetal});
    for (float x : {-1.4f, 1.4f}) {
      // The posts rise to 3.2, exactly the upper edge of the board, which starts at 1.4 and is 1.8
      // high.
      m.box({x, 0, 0}, {0.06f, 3.2f, 0.06f}, Faces::all(CellMetal));
      m.box({x, 0, 0}, {0.08f, 0.05f, 0.8f}, Faces::all(CellMetal));
    }
    m.hook({0, 0, 0});
  }
  {
    MeshMaker m(doc, "Sofa", MeshFurniture);
    // Back and arms stand on the seat at 0.8 and end flush with it: the back reaches z = 0.8, and
    // the arms reach x = -1.8 and 1.8.
    m.box({0, 0, 0}, {3.6f, 0.8f, 1.6f}, Faces::all(CellFabric))
        .box({0, 0.8f, 0.6f}, {3.6f, 0.9f, 0.4f}, Faces::all(CellFabric))
        .box({-1.65f, 0.8f, 0}, {0.3f, 0.45f, 1.6f}, Faces::all(CellFabric))
        .box({1.65f, 0.8f, 0}, {0.3f, 0.45f, 1.6f}, Faces::all(CellFabric));
    m.hook({0, 0, 0});
  }
  {
    MeshMaker m(doc, "Cabinet", MeshFurniture);
    m.box({0, 0, 0}, {1.0f, 2.4f, 1.2f}, Faces::all(CellMetal));
    // Handles sit at heights 0.3, 1.05 and 1.8. Each is sunk slightly into the front at z = -0.6,
    // so no gap shows behind it.
    for (int i = 0; i < 3; ++i) m.box({0, 0.3f + i * 0.75f, -0.61f}, {0.3f, 0.05f, 0.03f}, Faces::all(CellDarkMetal));
    m.hook({0, 2.4f, 0}).hook({-0.5f, 0, 0}).hook({0.5f, 0, 0});
  }
}

}  // namespace topo::meshtool
