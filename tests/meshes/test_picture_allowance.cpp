// The decoded pictures of one file share one allowance: a file of a few hundred KB holding
// pictures of zeros must not make a reader hold half a GiB. Seeds of the fuzz targets hold such
// files; they are refused here with the error their readers always give. A picture past what is
// left is refused before it is inflated, so most cases here inflate only a MiB or two.
#include <gtest/gtest.h>

#include <string>

#include "meshes/image_record.h"
#include "meshes/mesh_group.h"
#include "meshes/mesh_group_document.h"
#include "meshes/mesh_group_library.h"
#include "platform/bytes.h"
#include "tests/meshes/data/zero_pictures.h"
#include "tests/meshes/null_engine.h"

using namespace topo;
using topo::testing::PictureSize;
using topo::testing::kPicture1MiB;
using topo::testing::kPicture256MiB;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

std::vector<uint8_t> recordOf(PictureSize size) {
  ByteWriter out;
  topo::testing::zeroPictureRecord(out, size);
  return out.data();
}

// Reads one record; true when it gave a picture of the size stored.
bool readsPicture(const std::vector<uint8_t>& record, PictureSize size) {
  ByteReader in(record);
  ImageData image;
  const bool ok = readImageRecord(in, image);
  if (ok) EXPECT_EQ(image.pixels.size(), size.bytes());
  else EXPECT_TRUE(image.empty());
  return ok;
}

std::vector<uint8_t> seed(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(readWholeFile(std::string(TOPO_SOURCE_DIR) + "/tests/meshes/data/" + path, bytes)) << path;
  return bytes;
}

// Skips `count` image records, checking that each stores a picture within the one-picture limit.
void expectPicturesEachWithinTheLimit(ByteReader& in, int32_t count) {
  for (int32_t t = 0; t < count; ++t) {
    int32_t width = 0, height = 0, marker = 0, format = 0, size = 0, packed = 0;
    ASSERT_TRUE(in.i32(width) && in.i32(height) && in.i32(marker) && in.i32(format) && in.i32(size) &&
                in.i32(packed) && in.skip(static_cast<size_t>(packed)))
        << t;
    EXPECT_EQ(marker, 10);
    EXPECT_LE(static_cast<uint64_t>(size), kMaxImageBytes) << t;
    EXPECT_GT(static_cast<uint64_t>(size), kMaxFilePictureBytes / 2) << t;
  }
}

TEST(PictureAllowance, ThePicturesReadForOneFileShareIt) {
  const auto largest = recordOf(kPicture256MiB);
  const auto small = recordOf(kPicture1MiB);
  // Read on its own, a picture is held to the one-picture limit only.
  EXPECT_TRUE(readsPicture(largest, kPicture256MiB));
  {
    PictureAllowance file;
    EXPECT_EQ(PictureAllowance::left(), 256 * kMiB);
    EXPECT_TRUE(readsPicture(small, kPicture1MiB));
    EXPECT_EQ(PictureAllowance::left(), 255 * kMiB);
    EXPECT_FALSE(readsPicture(largest, kPicture256MiB));
    EXPECT_EQ(PictureAllowance::left(), 255 * kMiB) << "a refused picture takes nothing";
    {
      PictureAllowance part;  // a part of the file joins the file's allowance
      EXPECT_TRUE(readsPicture(small, kPicture1MiB));
      EXPECT_FALSE(readsPicture(largest, kPicture256MiB));
    }
    EXPECT_EQ(PictureAllowance::left(), 254 * kMiB);
    for (int i = 0; i < 254; ++i) ASSERT_TRUE(PictureAllowance::take(kMiB)) << i;
    EXPECT_FALSE(readsPicture(small, kPicture1MiB));
    EXPECT_TRUE(PictureAllowance::take(0));
  }
  // The next file starts with the whole allowance.
  PictureAllowance next;
  EXPECT_EQ(PictureAllowance::left(), 256 * kMiB);
  EXPECT_TRUE(readsPicture(small, kPicture1MiB));
}

TEST(PictureAllowance, DocumentsAndGroupsRefusePicturesPastIt) {
  struct Case {
    const char* what;
    std::initializer_list<PictureSize> pictures;
    bool loads;
  } cases[] = {
      {"pictures of 1 and 256 MiB", {kPicture1MiB, kPicture256MiB}, false},
      {"pictures of 1, 1 and 256 MiB", {kPicture1MiB, kPicture1MiB, kPicture256MiB}, false},
      {"three pictures of 1 MiB", {kPicture1MiB, kPicture1MiB, kPicture1MiB}, true},
  };
  // The driver is handed the pictures only once all of a file's or a group's are read: a file
  // refused for a picture late in it has the driver make no copy of the ones before, and so
  // takes no texture name.
  topo::testing::NullEngine engine;
  for (const Case& c : cases) {
    const int serialBefore = engine.context.textureSerial;
    {
      const auto document = topo::testing::documentOfPictures(c.pictures);
      ASSERT_LT(document.size(), 300u * 1024) << c.what;
      MeshGroupDocument doc(&engine.context);
      ByteReader in(document);
      EXPECT_EQ(readMeshGroupDocument(doc, in), c.loads) << c.what;
      EXPECT_EQ(doc.textures.size(), c.loads ? c.pictures.size() : 0u) << c.what;
    }
    const int pictures = static_cast<int>(c.pictures.size());
    EXPECT_EQ(engine.context.textureSerial, serialBefore + (c.loads ? pictures : 0)) << c.what;
    const auto section = topo::testing::sectionOfPictures(c.pictures);
    MeshGroupLibrary library(&engine.context);
    ByteReader sectionIn(section);
    EXPECT_EQ(readMeshGroupSection(sectionIn, library, 230), c.loads) << c.what;
    EXPECT_EQ(library.groupCount(), c.loads ? 1 : 0) << c.what;
    EXPECT_EQ(engine.context.textureSerial, serialBefore + (c.loads ? 2 * pictures : 0)) << c.what;
  }
}

TEST(PictureAllowance, TheFuzzSeedsArePastItTogether) {
  // A ".t2m" file of 522 KB holding two pictures of 256 MiB is refused by the editor's loader,
  // though each of its pictures alone is within the one-picture limit.
  const std::string t2m = std::string(TOPO_SOURCE_DIR) + "/tests/meshes/data/t2m_seeds/two_zero_pictures.t2m";
  const auto bytes = seed("t2m_seeds/two_zero_pictures.t2m");
  ASSERT_LT(bytes.size(), 600u * 1024);
  MeshGroupDocument doc;
  EXPECT_FALSE(loadMeshGroupDocument(doc, t2m));
  EXPECT_TRUE(doc.textures.empty() && doc.fileName.empty());
  ByteReader pictures(bytes);
  ASSERT_TRUE(pictures.skip(topo::testing::kDocumentTextureCountAt + 4 + 11));  // count, "zeros0.png"
  expectPicturesEachWithinTheLimit(pictures, 1);
  ASSERT_TRUE(pictures.skip(11));  // "zeros1.png"
  expectPicturesEachWithinTheLimit(pictures, 1);

  // The section target's seed: a version byte, then a section of one group with the same two.
  const auto section = seed("section_seeds/two_zero_pictures");
  ASSERT_LT(section.size(), 600u * 1024);
  MeshGroupLibrary library;
  ByteReader in(section.data() + 1, section.size() - 1);
  EXPECT_FALSE(readMeshGroupSection(in, library, 230));
  EXPECT_EQ(library.groupCount(), 0);
  ByteReader sectionPictures(section.data() + 1 + 4 + 128 + 4 + 4, section.size() - 1 - 4 - 128 - 4 - 4);
  expectPicturesEachWithinTheLimit(sectionPictures, 2);
}

}  // namespace
