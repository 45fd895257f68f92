// Icon rendering needs render targets, so these tests run on the OpenGL driver under a private
// X server. They also leave a contact sheet of every shipped icon in the build folder
// (meshes_icons.png) for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "meshes/mesh_group_library.h"
#include "meshes/mesh_icon.h"
#include "meshes/predefined_library.h"
#include "model/graphics_context.h"

using namespace topo;

namespace {

struct GlEngine {
  GraphicsContext context;
  GlEngine() {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_OPENGL;
    p.WindowSize = {320, 240};
    p.Stencilbuffer = true;
    p.LoggingLevel = irr::ELL_NONE;
    context.device = irr::createDeviceEx(p);
    if (!context.device) return;
    context.driver = context.device->getVideoDriver();
    context.sceneManager = context.device->getSceneManager();
    context.camera = context.sceneManager->addCameraSceneNode(nullptr, {0, 5, -5}, {0, 0, 0}, 10, true);
    context.defaultLight = context.sceneManager->addLightSceneNode(nullptr, {-500, 700, -500}, {1, 1, 1, 1}, 10000, 95);
  }
  ~GlEngine() {
    if (context.device) context.device->drop();
  }
};

// One OpenGL device for the whole program: the engine does not reliably open a third window
// in one process under Xvfb.
GlEngine& sharedEngine() {
  static GlEngine engine;
  return engine;
}

bool isClearPixel(const uint8_t* p) { return p[3] == 0 && p[0] == 128 && p[1] == 128 && p[2] == 128; }

// Counts pixels that differ from the clear colour of icons (grey 128 with alpha 0).
int drawnPixels(const ImageData& icon) {
  int n = 0;
  for (size_t i = 0; i + 3 < icon.pixels.size(); i += 4) n += !isClearPixel(&icon.pixels[i]);
  return n;
}

// Pixels of the shape's edge that the background would show through: a drawn pixel beside a
// clear one. With the rim, none is left (the rim's outer ring borders the clear pixels and is
// itself dark).
int paleEdgePixels(const ImageData& icon) {
  int n = 0;
  auto px = [&](int x, int y) { return &icon.pixels[(static_cast<size_t>(y) * icon.width + x) * 4]; };
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      const uint8_t* p = px(x, y);
      if (isClearPixel(p)) continue;
      bool besideClear = false;
      for (int d = 0; d < 4; ++d) {
        int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
        if (nx >= 0 && ny >= 0 && nx < icon.width && ny < icon.height && isClearPixel(px(nx, ny))) besideClear = true;
      }
      // Dark and at least half opaque, in blue-green-red-alpha order.
      if (besideClear && !(p[3] >= 100 && p[0] < 90 && p[1] < 90 && p[2] < 90)) ++n;
    }
  return n;
}

ImageData clearIcon(int size) {
  ImageData icon;
  icon.width = icon.height = size;
  icon.format = irr::video::ECF_A8R8G8B8;
  icon.pixels.assign(static_cast<size_t>(size) * size * 4, 128);
  for (size_t i = 3; i < icon.pixels.size(); i += 4) icon.pixels[i] = 0;
  return icon;
}

}  // namespace

TEST(MeshIcons, EveryShippedMeshGetsARecognisableIcon) {
  GlEngine& engine = sharedEngine();
  ASSERT_NE(engine.context.device, nullptr) << "no OpenGL device";
  ASSERT_TRUE(engine.context.driver->queryFeature(irr::video::EVDF_RENDER_TO_TARGET));
  MeshGroupLibrary library(&engine.context);
  engine.context.meshLibrary = &library;
  std::string error;
  ASSERT_TRUE(library.loadGlobalGroups(TOPO_DATA_DIR, error)) << error;
  EXPECT_GE(library.globalGroup()->meshes.size(), 9u);
  EXPECT_GE(library.globalGroup()->textures.size(), 1u);
  EXPECT_GE(library.meshCount(SnmpGroupIndex), 2);
  // The start-up groups come without icons (drawn once the program's first frame is up); the
  // first call draws every one of them, a second finds nothing left to draw.
  for (const MeshGroup* group : {library.globalGroup(), library.snmpGroup()})
    for (const auto& mesh : group->meshes) {
      EXPECT_TRUE(mesh->iconPending) << group->name << " / " << mesh->name;
      EXPECT_EQ(mesh->icon, nullptr) << group->name << " / " << mesh->name;
    }
  EXPECT_TRUE(library.renderPendingIcons());
  EXPECT_FALSE(library.renderPendingIcons());
  for (int n = 0; n < kPredefinedCount; ++n) ASSERT_TRUE(loadPredefinedMeshGroup(library, TOPO_DATA_DIR, n)) << n;

  // Contact sheet: one row per group.
  irr::video::IVideoDriver* driver = engine.context.driver;
  const int columns = 12, rows = library.groupCount() + 2;
  irr::video::IImage* sheet = driver->createImage(irr::video::ECF_A8R8G8B8,
                                                  irr::core::dimension2d<irr::u32>(columns * 66, rows * 66));
  sheet->fill(irr::video::SColor(255, 255, 255, 255));
  auto place = [&](const Mesh& mesh, int row, int column) {
    const ImageData& icon = mesh.iconImage;
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    ASSERT_EQ(icon.format, irr::video::ECF_A8R8G8B8);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint8_t* p = &icon.pixels[(static_cast<size_t>(y) * 64 + x) * 4];
        sheet->setPixel(column * 66 + 1 + x, row * 66 + 1 + y, irr::video::SColor(255, p[2], p[1], p[0]));
      }
  };
  auto check = [&](const MeshGroup& group, int row) {
    for (size_t m = 0; m < group.meshes.size(); ++m) {
      const Mesh& mesh = *group.meshes[m];
      ASSERT_NE(mesh.icon, nullptr);
      EXPECT_FALSE(mesh.iconPending);
      EXPECT_EQ(mesh.icon->getName().getPath().subString(0, 12), "_kjashdajkrr");
      // The shape is drawn into its icon (long thin shapes such as a cable cover little of it).
      EXPECT_GT(drawnPixels(mesh.iconImage), 32) << group.name << " / " << mesh.name;
      // Its edge is dark all round, so white shapes show on the pale panel.
      EXPECT_EQ(paleEdgePixels(mesh.iconImage), 0) << group.name << " / " << mesh.name;
      // The texture shows exactly the stored pixels, the right way up.
      ImageData shown;
      ASSERT_TRUE(imageFromTexture(mesh.icon, shown));
      EXPECT_TRUE(shown.pixels == mesh.iconImage.pixels) << group.name << " / " << mesh.name;
      if (static_cast<int>(m) < columns) place(mesh, row, static_cast<int>(m));
    }
  };
  check(*library.globalGroup(), 0);
  check(*library.snmpGroup(), 1);
  for (int g = 0; g < library.groupCount(); ++g) check(*library.group(g), g + 2);
  driver->writeImageToFile(sheet, (std::string(TOPO_BINARY_DIR) + "/meshes_icons.png").c_str());
  sheet->drop();
}

// The rim on a small shape: two rings fading outwards, round corners, the shape untouched.
TEST(MeshIcons, OutlineRingsTheShape) {
  ImageData icon = clearIcon(9);
  auto px = [&](int x, int y) { return &icon.pixels[(static_cast<size_t>(y) * 9 + x) * 4]; };
  for (int y = 3; y <= 5; ++y)
    for (int x = 3; x <= 5; ++x) {
      uint8_t* p = px(x, y);
      p[0] = p[1] = p[2] = p[3] = 255;  // a white 3 x 3 square
    }
  outlineIcon(icon);
  struct Case {
    int x, y, alpha;
    const char* what;
  } cases[] = {
      {4, 4, 255, "the shape"},          {2, 4, 220, "beside the shape"},
      {2, 2, 220, "its corner"},         {1, 4, 110, "two pixels out"},
      {1, 2, 110, "two out, one along"}, {1, 1, 0, "the rounded corner"},
      {0, 4, 0, "three pixels out"},
  };
  for (const Case& c : cases) {
    const uint8_t* p = px(c.x, c.y);
    EXPECT_EQ(p[3], c.alpha) << c.what;
    if (c.alpha == 255) EXPECT_EQ(p[0], 255) << c.what << " keeps its colour";
    if (c.alpha > 0 && c.alpha < 255) EXPECT_LT(p[0] + p[1] + p[2], 3 * 90) << c.what << " is dark";
    if (c.alpha == 0) EXPECT_TRUE(isClearPixel(p)) << c.what << " stays clear";
  }
  EXPECT_EQ(paleEdgePixels(icon), 0);
  // A picture in another format and an empty icon are left alone.
  ImageData other = clearIcon(4);
  other.format = irr::video::ECF_R8G8B8;
  other.pixels.resize(4 * 4 * 3);
  const auto before = other.pixels;
  outlineIcon(other);
  EXPECT_EQ(other.pixels, before);
  ImageData none;
  outlineIcon(none);
  EXPECT_TRUE(none.empty());
}

TEST(MeshIcons, RenderingRestoresLightingAndCamera) {
  GlEngine& engine = sharedEngine();
  ASSERT_NE(engine.context.device, nullptr);
  irr::scene::ISceneManager* smgr = engine.context.sceneManager;
  irr::scene::ILightSceneNode* user = smgr->addLightSceneNode(nullptr, {0, 5, 0}, {1, 0, 0, 1}, 100, 96);
  engine.context.userLights[0] = user;
  engine.context.defaultLight->setVisible(false);
  smgr->setAmbientLight(irr::video::SColorf(0.1f, 0.2f, 0.3f, 1));
  const size_t nodesBefore = smgr->getRootSceneNode()->getChildren().size();

  MeshGroup group(&engine.context);
  ASSERT_TRUE(compileMeshGroup(group, std::string(TOPO_DATA_DIR) + "/meshes/servers.t2m"));
  EXPECT_EQ(smgr->getActiveCamera(), engine.context.camera);
  EXPECT_FALSE(engine.context.defaultLight->isVisible());
  EXPECT_TRUE(user->isVisible());
  EXPECT_FLOAT_EQ(smgr->getAmbientLight().g, 0.2f);
  EXPECT_EQ(smgr->getRootSceneNode()->getChildren().size(), nodesBefore);  // temporary nodes gone
  // Icons of two groups never share a name.
  MeshGroup again(&engine.context);
  ASSERT_TRUE(compileMeshGroup(again, std::string(TOPO_DATA_DIR) + "/meshes/servers.t2m"));
  EXPECT_NE(group.meshes[0]->icon->getName().getPath(), again.meshes[0]->icon->getName().getPath());
  engine.context.userLights[0] = nullptr;
  user->remove();
  engine.context.defaultLight->setVisible(true);
}

// An icon drawn while a diagram is shown (the start-up groups' icons come after the first frame)
// is the icon of an empty scene: the diagram's nodes stay out of it, even one right where the icon
// camera looks, and come back afterwards; a light the diagram had switched off stays off.
TEST(MeshIcons, AnIconDrawnOverADiagramShowsTheMeshAlone) {
  GlEngine& engine = sharedEngine();
  ASSERT_NE(engine.context.device, nullptr);
  irr::scene::ISceneManager* smgr = engine.context.sceneManager;
  MeshGroup group(&engine.context);
  ASSERT_TRUE(compileMeshGroup(group, std::string(TOPO_DATA_DIR) + "/meshes/servers.t2m", true));
  ASSERT_FALSE(group.meshes.empty());
  EXPECT_TRUE(renderPendingIcons(group));
  const Mesh& mesh = *group.meshes[0];
  ASSERT_FALSE(mesh.iconImage.empty());

  // Half-way between the icon camera and the mesh (where renderMeshIcon puts them).
  const irr::core::vector3df s = mesh.globalSize, lo = mesh.boxMin, hi = mesh.boxMax;
  const float extent = std::max({(hi.X - lo.X) * s.X, (hi.Y - lo.Y) * s.Y, (hi.Z - lo.Z) * s.Z});
  const irr::core::vector3df centre(s.X * (hi.X + lo.X) / 2, s.Y * (hi.Y + lo.Y) / 2 - 50, s.Z * (hi.Z + lo.Z) / 2);
  irr::scene::ISceneNode* inTheWay = smgr->addCubeSceneNode(
      0.2f * extent, nullptr, -1, centre + irr::core::vector3df(0.1f, 0.25f, -0.25f) * extent);
  irr::scene::ISceneNode* elsewhere = smgr->addCubeSceneNode(1.0f, nullptr, -1, {3, 0, 3});
  elsewhere->setVisible(false);
  irr::scene::ILightSceneNode* off = smgr->addLightSceneNode(nullptr, {0, 5, 0}, {1, 0, 0, 1}, 100, 97);
  off->setVisible(false);
  engine.context.userLights[1] = off;

  ImageData again;
  irr::video::ITexture* icon = renderMeshIcon(engine.context, mesh.mesh.get(), mesh.boxMin, mesh.boxMax,
                                              mesh.globalSize, group.textures[mesh.textureIndex].texture, again);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(again.pixels == mesh.iconImage.pixels);
  EXPECT_TRUE(inTheWay->isVisible());
  EXPECT_FALSE(elsewhere->isVisible());
  EXPECT_FALSE(off->isVisible());

  engine.context.driver->removeTexture(icon);
  engine.context.userLights[1] = nullptr;
  off->remove();
  inTheWay->remove();
  elsewhere->remove();
}

TEST(MeshIcons, MeshNodesCastShadowsOnARealDriver) {
  GlEngine& engine = sharedEngine();
  ASSERT_NE(engine.context.device, nullptr);
  MeshGroupLibrary library(&engine.context);
  ASSERT_TRUE(loadPredefinedMeshGroup(library, TOPO_DATA_DIR, 6));
  irr::scene::IMeshSceneNode* node = library.makeMeshNode(0, 0, 0x01000000, {}, {}, {1, 1, 1});
  ASSERT_NE(node, nullptr);
  bool shadow = false;
  for (auto* child : node->getChildren())
    if (child->getType() == irr::scene::ESNT_SHADOW_VOLUME) shadow = true;
  EXPECT_TRUE(shadow);
}
