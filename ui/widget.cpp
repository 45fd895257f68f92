#include "ui/widget.h"

#include <cstring>

namespace topo {

bool indexListRows(ListBoxData& list) {
  list.rowStart.clear();
  if (list.rowCount < 0) return false;
  size_t pos = 0;
  const size_t size = list.rows.size();
  // Each row needs at least its icon byte and its zero byte.
  if (static_cast<uint64_t>(list.rowCount) > size / 2) return false;
  list.rowStart.reserve(list.rowCount);
  for (int32_t i = 0; i < list.rowCount; ++i) {
    if (pos + 1 >= size) return false;
    const void* end = std::memchr(list.rows.data() + pos + 1, 0, size - pos - 1);
    if (!end) return false;
    list.rowStart.push_back(static_cast<uint32_t>(pos));
    pos = static_cast<const uint8_t*>(end) - list.rows.data() + 1;
  }
  return true;
}

}  // namespace topo
