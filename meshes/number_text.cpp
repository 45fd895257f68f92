/*
 * Converts text to numbers, accepting only an optional minus sign and plain digits, with a
 * fraction allowed for decimals. Empty text counts as zero, and on failure the output value is
 * left unchanged.
 */
#include "meshes/number_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace topo {
namespace {

// Length of the run of digits starting at i.
size_t digitRun(const std::string& t, size_t i) {
  size_t n = 0;
  while (i + n < t.size() && t[i + n] >= '0' && t[i + n] <= '9') ++n;
  return n;
}

}  // namespace

bool parseStrictDecimal(const std::string& text, float& value) {
  if (text.empty()) {
    value = 0.0f;
    return true;
  }
  size_t i = text[0] == '-' ? 1 : 0;
  size_t whole = digitRun(text, i);
  if (whole == 0) return false;
  i += whole;
  if (i < text.size()) {
    if (text[i] != '.') return false;
    ++i;
    size_t frac = digitRun(text, i);
    // Digits are required on both sides of the point, so "5." and ".5" both fail.
    if (frac == 0) return false;
    i += frac;
    if (i != text.size()) return false;
  }
  double d = std::strtod(text.c_str(), nullptr);
  // A very long run of digits can overflow even a double to infinity.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  value = static_cast<float>(d);
  return true;
}

bool parseStrictInteger(const std::string& text, int& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  size_t i = text[0] == '-' ? 1 : 0;
  size_t n = digitRun(text, i);
  if (n == 0 || i + n != text.size()) return false;
  long long v = 0;
  for (size_t k = i; k < text.size(); ++k) {
    v = v * 10 + (text[k] - '0');
    // Stopping here keeps v from overflowing on long input. The extra one admits 2147483648,
    // needed for -2147483648; without a minus sign the later range check refuses it.
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return false;
  }
  if (i == 1) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace topo
