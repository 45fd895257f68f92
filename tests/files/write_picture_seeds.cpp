// Writes the fuzz seeds that hold pictures of zeros: files of a few hundred KB whose pictures
// decode to more than one file may hold, for the diagram, document and section targets; and a
// diagram of text boxes and elevations written by the program's own writer. The seeds are kept
// in the source tree; run this again only to change them:
//   files_write_picture_seeds <source folder>
#include <cstdio>
#include <memory>
#include <string>

#include "files/diagram_file.h"
#include "files/diagram_records.h"
#include "meshes/mesh_group_document.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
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

ImageData smallPicture(int32_t width, int32_t height, uint8_t seed) {
  ImageData image;
  image.width = width;
  image.height = height;
  image.format = irr::video::ECF_A8R8G8B8;
  image.pixels.resize(static_cast<size_t>(width * height * 4));
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(seed + i * 13);
  return image;
}

std::shared_ptr<Elevation> elevation(int32_t slot, int32_t kind, int32_t textureType, int32_t floors) {
  auto e = std::make_shared<Elevation>();
  e->nodeId = 0x06000000 + slot;
  e->kind = kind;
  e->textureType = textureType;
  e->shiftX = 1.5f * static_cast<float>(slot);
  e->shiftZ = -2.0f;
  e->centreX = 0.25f;
  e->centreZ = -0.5f;
  e->width = 3.0f + static_cast<float>(slot);
  e->depth = 2.0f;
  e->floorHeight = 1.25f;
  e->floors = floors;
  e->colour[0] = 200;
  e->colour[1] = static_cast<uint8_t>(40 * slot);
  e->colour[2] = 90;
  e->floorTexture = slot % 4;
  e->tilesX = 3;
  e->tilesZ = 5;
  e->tileSizeX = 0.75f;
  e->tileSizeZ = 0.4f;
  if (e->usesCustomTexture()) {
    e->hasCustomTexture = true;
    e->customTextureName = slot == 1 ? "brick.png" : "grass.jpg";
    e->customImage = smallPicture(4, 2 + slot, static_cast<uint8_t>(slot));
  }
  return e;
}

std::shared_ptr<TextElement> textBox(int32_t slot, uint8_t shape, uint8_t alignment, const char* text) {
  auto t = std::make_shared<TextElement>();
  t->nodeId = 0x10000000 + slot;
  t->reserved = slot;
  t->shape = shape;
  t->alignment = alignment;
  t->position = irr::core::vector3df(2.0f * static_cast<float>(slot), 0.5f, -1.0f);
  t->rotation = irr::core::vector3df(0, 30.0f * static_cast<float>(slot), slot % 2 ? 15.0f : 0.0f);
  t->background[1] = 200 - 10 * slot;
  t->textColour[0] = 20 * slot;
  t->fontSize = 0.5f + 0.25f * static_cast<float>(slot);
  t->borderWidth = 0.05f;
  t->borderColour[2] = 255;
  if (text)
    t->text = std::string(text);
  else
    t->text.reset();
  return t;
}

// A diagram of text boxes and elevations, as the program saves it: an elevation of every kind
// and texture type (the custom ones with their pictures), text boxes of every shape and
// alignment (two lines, no text, characters outside ASCII), free slots between them, and a
// three-level "PIRAMID" floor of "SAND".
std::vector<uint8_t> textsAndElevationsDiagram() {
  Diagram d;
  d.floor.nlevels = 3;
  d.floor.shape = 1;
  d.floor.texture = 1;
  d.elevations = {elevation(0, 0, 0, 1), elevation(1, 1, 3, 3), nullptr,     elevation(3, 2, 4, 2),
                  elevation(4, 0, 1, 1), elevation(5, 1, 2, 15), elevation(6, 2, 0, 1)};
  d.textElements = {textBox(0, 4, 0, "Floor 2\nRack A"),
                    nullptr,
                    textBox(2, 3, 1, nullptr),
                    textBox(3, 1, 2, "caf\xe9 \"core\""),
                    textBox(4, 2, 0, "Add text here"),
                    textBox(5, 0, 1, "")};
  MeshGroupLibrary library;
  CustomFloorImage floor;
  DiagramFileContext context;
  context.meshes = &library;
  context.floorImage = &floor;
  ByteWriter out;
  if (!writeDiagram(out, d, context)) return {};
  return out.data();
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
  // Every kind of elevation and text box, written by the program's writer.
  const std::vector<uint8_t> texts = textsAndElevationsDiagram();
  ok &= !texts.empty() && write(root + "/tests/files/data/t2d_seeds/texts_and_elevations.t2d", texts);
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
