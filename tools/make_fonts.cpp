// Builds the program's font files in a data folder:
//   topo_make_fonts <data folder> <folder of the DejaVu TrueType files>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/font_catalog.h"
#include "tools/image_file.h"

// Returns 2 for a wrong argument count, 1 when a step throws and 0 at the end. The first failure
// stops the run, and files already written stay in place.
int main(int argc, char** argv) {
  using namespace topo::tools;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data folder> <DejaVu font folder>\n", argv[0]);
    return 2;
  }
  const std::string data = argv[1];
  try {
    std::filesystem::create_directories(data + "/fonts");
    ImageWriter writer;
    for (const FontFile& font : shippedFonts(argv[2])) {
      FontSheet sheet = buildShippedFont(font);
      const std::string path = data + "/" + font.file;
      if (!writer.write(path, sheet.width, sheet.height, sheet.argb)) throw std::runtime_error("cannot write " + path);
      if (font.kind == SheetKind::Atlas) {
        // Swaps the last four characters for ".json", so an atlas file name must end in a dot and
        // three letters: "a.png" becomes "a.json".
        const std::string table = path.substr(0, path.size() - 4) + ".json";
        std::ofstream out(table, std::ios::binary);
        out << boxTableJson(sheet.boxes);
        if (!out.good()) throw std::runtime_error("cannot write " + table);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "topo_make_fonts: %s\n", e.what());
    return 1;
  }
  return 0;
}
