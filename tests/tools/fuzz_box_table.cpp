// The glyph box table reader takes any text without crashing, and whatever it accepts it
// writes back to a table it reads the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/font_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace topo::tools;
  std::vector<GlyphBox> boxes;
  if (!parseBoxTableJson(std::string(reinterpret_cast<const char*>(data), size), boxes)) return 0;
  std::vector<GlyphBox> again;
  if (!parseBoxTableJson(boxTableJson(boxes), again) || again.size() != boxes.size()) std::abort();
  for (size_t i = 0; i < boxes.size(); ++i)
    if (again[i].x0 != boxes[i].x0 || again[i].y0 != boxes[i].y0 || again[i].x1 != boxes[i].x1 ||
        again[i].y1 != boxes[i].y1)
      std::abort();
  return 0;
}
