#pragma once
#include <string>

// The strict number forms of piece parameters: an optional "-", digits, and for decimals an
// optional "." followed by digits. Nothing else is accepted (no blanks, no "+", no exponent);
// the empty text reads as 0. Values that do not fit (an int overflow, a decimal beyond the float
// range) are refused too, so a damaged file cannot feed infinities into the geometry.
namespace topo {

bool parseStrictDecimal(const std::string& text, float& value);
bool parseStrictInteger(const std::string& text, int& value);

}  // namespace topo
