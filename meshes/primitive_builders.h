#pragma once
#include <irrlicht.h>

// The six primitive builders. Each makes one engine mesh holding a single
// CMeshBuffer<S3DVertex> (16-bit indices, white vertices), centred on the origin vertically,
// or returns null when the parameters give no geometry. The caller owns the returned mesh.
namespace topo {

// A texture rectangle of the group's atlas: X1 .. X2, Y1 .. Y2.
struct TexRect {
  float x1 = 0.0f, x2 = 1.0f, y1 = 0.0f, y2 = 1.0f;
};

struct CubeParams {  // a frustum: bottom Wb x Db, top Wt x Dt displaced by (dx, dz)
  float height = 0.5f, bottomWidth = 0.5f, bottomDepth = 0.5f, topWidth = 0.5f, topDepth = 0.5f;
  float dx = 0.0f, dz = 0.0f;
  TexRect top, bottom, front, back, left, right;
};

struct SphereParams {  // an ellipsoid, or one half of it as a bowl
  float height = 0.5f, width = 0.5f, depth = 0.5f;
  TexRect texture;
  bool top = true, bottom = true;
};

struct CylinderParams {
  float height1 = 0.5f, height2 = 0.5f;
  float bottomWidth = 0.5f, bottomDepth = 0.5f, topWidth = 0.5f, topDepth = 0.5f;
  float dx = 0.0f, dz = 0.0f;
  TexRect top, bottom, side;
  bool topExternal = true, bottomExternal = true, sideExternal = true;
};

struct TorusParams {
  float revolutionRadius = 0.4f;
  int revolutionAngle = 360;  // whole degrees
  int rings = 16;             // "Num Points" along the revolution
  float radius = 0.1f;
  int circlePoints = 16;
  TexRect texture;
};

struct ConeParams {
  int points = 4;
  float height = 0.5f, width = 0.5f, depth = 0.5f, dx = 0.0f, dz = 0.0f;
  TexRect bottom{0.0f, 0.5f, 0.5f, 1.0f};
  TexRect front{0.0f, 1.0f, 0.0f, 0.5f};
};

struct ServerParams {
  int heightUnits = 1;
  float widthCm = 45.0f, depthCm = 30.0f;
  TexRect top{0.0f, 0.25f, 0.75f, 1.0f};
  TexRect bottom{0.25f, 0.5f, 0.75f, 1.0f};
  TexRect front{0.0f, 1.0f, 0.0f, 0.25f};
  TexRect rear{0.0f, 1.0f, 0.25f, 0.5f};
  TexRect leftSide{1.0f, 0.0f, 0.5f, 0.75f};
  TexRect rightSide{0.0f, 1.0f, 0.5f, 0.75f};
  TexRect ears{0.5f, 0.75f, 0.75f, 1.0f};
};

irr::scene::SMesh* buildCube(const CubeParams& p);
irr::scene::SMesh* buildSphere(const SphereParams& p);
irr::scene::SMesh* buildCylinder(const CylinderParams& p);
irr::scene::SMesh* buildTorus(const TorusParams& p);
irr::scene::SMesh* buildCone(const ConeParams& p);
irr::scene::SMesh* buildServer(const ServerParams& p);

}  // namespace topo
