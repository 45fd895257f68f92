// Writes the fuzz seeds that hold pictures of zeros: files of a few hundred KB whose pictures
// decode to more than one file may hold, for the diagram, document and section targets. The
// seeds are kept in the source tree; run this again only to change them:
//   files_write_picture_seeds <source folder>
#include <cstdio>
#include <string>

#include "meshes/mesh_group_document.h"
#include "platform/bytes.h"
#include "tests/files/data/zero_picture_diagrams.h"
#include "tests/meshes/sample_documents.h"

using namespace topo;
using namespace topo::testing;

namespace {
bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  const bool ok = writeWholeFile(path, bytes);
  std::printf("%s %s (%zu bytes)\n", ok ? "wrote" : "COULD NOT WRITE", path.c_str(), bytes.size());
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <source folder>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  bool ok = true;
  // A diagram of 522 KB whose one group holds two pictures of 256 MiB.
  ok &= write(root + "/tests/files/data/t2d_seeds/two_zero_pictures.t2d",
              zeroPictureDiagram({{kPicture256MiB, kPicture256MiB}}));
  // A floor picture and an elevation picture of 160 MiB each.
  ok &= write(root + "/tests/files/data/t2d_seeds/floor_and_elevation_zero_pictures.t2d",
              zeroPictureDiagram({{}, &kPicture160MiB, &kPicture160MiB}));
  // The document target: a plain sample document and one of two pictures of 256 MiB.
  MeshGroupDocument sample;
  fillSampleDocument(sample);
  ByteWriter sampleBytes;
  writeMeshGroupDocument(sample, sampleBytes);
  ok &= write(root + "/tests/meshes/data/t2m_seeds/sample.t2m", sampleBytes.data());
  ok &= write(root + "/tests/meshes/data/t2m_seeds/two_zero_pictures.t2m",
              documentOfPictures({kPicture256MiB, kPicture256MiB}));
  // The section target reads a version byte (even: 230) and then the section.
  std::vector<uint8_t> section = {0};
  const auto body = sectionOfPictures({kPicture256MiB, kPicture256MiB});
  section.insert(section.end(), body.begin(), body.end());
  ok &= write(root + "/tests/meshes/data/section_seeds/two_zero_pictures", section);
  return ok ? 0 : 1;
}
