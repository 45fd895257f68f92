// libFuzzer target: the image record reader (raw and zlib bodies).
#include <cstddef>
#include <cstdint>

#include "meshes/image_record.h"
#include "platform/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  topo::ImageData image;
  topo::ByteReader in(data, size);
  if (topo::readImageRecord(in, image) && !topo::isValidImage(image)) __builtin_trap();
  return 0;
}
