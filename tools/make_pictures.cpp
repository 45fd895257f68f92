// Builds the program's pictures in a data folder:
//   topo_make_pictures <data folder> <Font Awesome TrueType file> <folder of the DejaVu files>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "tools/image_file.h"
#include "tools/picture_catalog.h"

int main(int argc, char** argv) {
  using namespace topo::tools;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <data folder> <Font Awesome file> <DejaVu font folder>\n", argv[0]);
    return 2;
  }
  const std::string data = argv[1];
  try {
    std::filesystem::create_directories(data + "/bitmaps");
    PictureFonts fonts(argv[2], argv[3]);
    ImageWriter writer;
    for (const PictureFile& picture : shippedPictures()) {
      const std::string path = data + "/" + picture.file;
      if (!writer.write(path, picture.draw(fonts))) throw std::runtime_error("cannot write " + path);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "topo_make_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
