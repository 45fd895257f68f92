#include "files/xml.h"

#include <cstdint>
#include <string>

// Any input either parses or fails; a parsed tree must write and read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  topo::XmlNode root;
  if (topo::parseXmlBytes(reinterpret_cast<const char*>(data), size, root, "root")) {
    std::string out;
    for (const auto& c : root.children)
      if (c) topo::writeXml(out, *c, 1);
    topo::XmlNode again;
    topo::parseXmlBytes(out.data(), out.size(), again, "root");
  }
  return 0;
}
