// A diagram's pictures (mesh-group icons and textures, the floor picture, elevation pictures)
// share one allowance of decoded bytes: a small file whose pictures of zeros decode to more is
// refused with the status of the stage where the allowance ran out, and leaves nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "platform/bytes.h"
#include "tests/files/data/zero_picture_diagrams.h"

namespace topo {
namespace {

using testing::kPicture1MiB;
using testing::kPicture256MiB;
using testing::ZeroPictureDiagram;

struct Opened {
  bool ok = false;
  std::string status;
  int groups = 0;
  bool floor = false;
  size_t elevations = 0;
};

Opened open(const std::vector<uint8_t>& bytes) {
  testing::TempFolder dir;
  const std::string path = dir.file("pictures.t2d");
  testing::writeFile(path, bytes);
  MeshGroupLibrary library;
  CustomFloorImage floor;
  DiagramFileContext ctx;
  ctx.meshes = &library;
  ctx.floorImage = &floor;
  Diagram d;
  Opened o;
  o.ok = loadDiagram(d, path, ctx);
  o.status = d.loadStatus;
  o.groups = library.groupCount();
  o.floor = floor.present();
  o.elevations = d.elevations.size();
  return o;
}

TEST(DiagramFilePictures, PicturesPastTheFilesAllowanceAreRefusedAtTheirStage) {
  struct Case {
    const char* what;
    ZeroPictureDiagram parts;
    const char* status;  // null: the file opens
  } cases[] = {
      // A picture past what is left is refused before it is inflated.
      {"group textures of 1 and 256 MiB", {{kPicture1MiB, kPicture256MiB}}, "MESHGROUP LOAD ERROR"},
      {"a group texture of 1 MiB and a floor picture of 256 MiB", {{kPicture1MiB}, &kPicture256MiB},
       "TERRAIN DATA CORRUPTED"},
      {"a floor picture of 1 MiB and an elevation picture of 256 MiB", {{}, &kPicture1MiB, &kPicture256MiB},
       "FILE CORRUPTED"},
      // The same files with every picture small open: each refusal is for the total.
      {"group textures of 1 and 1 MiB", {{kPicture1MiB, kPicture1MiB}}, nullptr},
      {"a group texture and a floor picture of 1 MiB", {{kPicture1MiB}, &kPicture1MiB}, nullptr},
      {"a floor and an elevation picture of 1 MiB", {{}, &kPicture1MiB, &kPicture1MiB}, nullptr},
  };
  for (const Case& c : cases) {
    const auto bytes = testing::zeroPictureDiagram(c.parts);
    ASSERT_LT(bytes.size(), 400u * 1024) << c.what;
    const Opened o = open(bytes);
    EXPECT_EQ(o.ok, c.status == nullptr) << c.what;
    EXPECT_EQ(o.status, c.status ? c.status : "FINISHED") << c.what;
    if (c.status) {
      EXPECT_EQ(o.groups, 0) << c.what;
      EXPECT_FALSE(o.floor) << c.what;
      EXPECT_EQ(o.elevations, 0u) << c.what;
    } else {
      EXPECT_EQ(o.groups, c.parts.groupTextures.size() ? 1 : 0) << c.what;
      EXPECT_EQ(o.floor, c.parts.floor != nullptr) << c.what;
      EXPECT_EQ(o.elevations, c.parts.elevation ? 1u : 0u) << c.what;
    }
  }
}

TEST(DiagramFilePictures, TheFuzzSeedIsRefusedForItsPicturesTogether) {
  // 522 KB holding a group of two pictures of 256 MiB each.
  auto bytes = testing::fileBytes(std::string(TOPO_SOURCE_DIR) + "/tests/files/data/t2d_seeds/two_zero_pictures.t2d");
  ASSERT_GT(bytes.size(), 500u * 1024);
  ASSERT_LT(bytes.size(), 600u * 1024);
  EXPECT_EQ(open(bytes).status, "MESHGROUP LOAD ERROR");
  // Each of its pictures alone is within the limit of one picture: the file is refused for the
  // two together.
  ByteReader in(bytes);
  int32_t textures = 0;
  ASSERT_TRUE(in.skip(3 + 4 + 128 + 4) && in.i32(textures));
  ASSERT_EQ(textures, 2);
  for (int t = 0; t < textures; ++t) {
    int32_t width = 0, height = 0, marker = 0, format = 0, size = 0, packed = 0;
    ASSERT_TRUE(in.i32(width) && in.i32(height) && in.i32(marker) && in.i32(format) && in.i32(size) &&
                in.i32(packed) && in.skip(static_cast<size_t>(packed)));
    EXPECT_EQ(static_cast<uint64_t>(size), kMaxImageBytes) << t;
  }
}

}  // namespace
}  // namespace topo
