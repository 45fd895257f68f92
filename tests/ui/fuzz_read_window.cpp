// Any bytes given to the window record reader: it must fail cleanly or read a window whose
// record, written again, reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/window_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  topo::Window w;
  topo::ByteReader in(data, size);
  if (!topo::readWindow(in, w, nullptr)) {
    if (!w.widgets.empty() || w.isBuilt) std::abort();
    return 0;
  }
  topo::ByteWriter first;
  topo::writeWindow(first, w);
  topo::Window again;
  topo::ByteReader in2(first.data());
  if (!topo::readWindow(in2, again, nullptr) || in2.remaining() != 0) std::abort();
  topo::ByteWriter second;
  topo::writeWindow(second, again);
  if (first.data() != second.data()) std::abort();
  // Exercise the queries on whatever was read.
  for (const auto& wd : again.widgets) (void)topo::widgetText(again, wd->id);
  return 0;
}
