// Any bytes given to the window record reader: it must fail cleanly or read a record that,
// written again, is exactly the bytes it read; and the toolkit window built from those bytes
// must fail cleanly or write a record that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/window_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  topo::WindowRecord record;
  topo::ByteReader recordIn(data, size);
  const bool recordRead = topo::readWindowRecord(recordIn, record);
  if (recordRead) {
    topo::ByteWriter stored;
    topo::writeWindowRecord(stored, record);
    if (stored.size() != recordIn.position() || std::memcmp(stored.data().data(), data, stored.size()) != 0)
      std::abort();
    topo::WidgetFields fields;
    for (const auto& wd : record.widgets)
      if (!topo::decodeWidget(wd, fields)) std::abort();  // every payload read is one of its kind
  }

  topo::Window w;
  topo::ByteReader in(data, size);
  if (!topo::readWindow(in, w, nullptr)) {
    if (!w.widgets.empty() || w.isBuilt) std::abort();
    return 0;
  }
  if (!recordRead || in.position() != recordIn.position()) std::abort();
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
