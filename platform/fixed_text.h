#pragma once
#include <cstddef>
#include <cstring>

namespace topo {

// Copies text into a fixed NUL-terminated field of `size` bytes, cutting it to size - 1
// characters and clearing the rest of the field (null text gives an empty field).
inline void copyFixedText(char* field, size_t size, const char* text) {
  if (size == 0) return;
  if (!text) text = "";
  const size_t n = strnlen(text, size - 1);
  if (n) memcpy(field, text, n);
  memset(field + n, 0, size - n);
}

}  // namespace topo
