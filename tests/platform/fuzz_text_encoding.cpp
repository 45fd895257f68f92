// Any bytes as a file name: showing it never grows it and gives only bytes the fonts can draw;
// what the user sees, typed back, shows the same; any bytes typed come back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace topo::platform;
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string shown = displayFromUtf8(name);
  if (shown.size() > name.size()) std::abort();
  for (char c : shown) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b != '?' && codepointOfDisplayByte(b) == 0) std::abort();
  }
  const std::string typed = utf8FromDisplay(shown);
  if (displayFromUtf8(typed) != shown) std::abort();
  // Any bytes taken as typed text: each glyph byte comes back as it was, any other as "?".
  const std::string back = displayFromUtf8(utf8FromDisplay(name));
  if (back.size() != name.size()) std::abort();
  for (size_t i = 0; i < name.size(); ++i) {
    const bool glyph = codepointOfDisplayByte(static_cast<uint8_t>(name[i])) != 0;
    if (back[i] != (glyph ? name[i] : '?')) std::abort();
  }
  return 0;
}
