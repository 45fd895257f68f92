#pragma once
#include <array>
#include <cstdint>
#include <string>

// Address texts of the layer-3 data, written once and shared by the data fields, the layer-3
// records and the window toolkit's edit-box validation.
//   IPv4 with prefix "%i.%i.%i.%i/%i", without "%i.%i.%i.%i";
//   IPv6 "%X:%X:%X:%X:%X:%X:%X:%X" (with "/%i" for a prefix);
//   IS-IS area "49.0001" (one byte, then one to six groups of two bytes) and
//   IS-IS system id "1270.0000.0001" (three groups of two bytes).
namespace topo {

using IPv4Bytes = std::array<uint8_t, 4>;    // most significant byte first
using IPv6Groups = std::array<uint16_t, 8>;  // first group first
using IPv6Bytes = std::array<uint8_t, 16>;   // network order

constexpr int kIsisAreaMaxBytes = 13;
using IsisArea = std::array<uint8_t, kIsisAreaMaxBytes>;
using IsisSystemId = std::array<uint8_t, 6>;

// Four decimal numbers 0..255 separated by dots, then an optional "/m" with m in 0..32.
// Without the "/m" the prefix is 32. Nothing else is accepted (no blanks, no signs).
bool parseIPv4(const std::string& text, IPv4Bytes& address, int& prefix);
// The same without any "/m".
bool parseIPv4Address(const std::string& text, IPv4Bytes& address);

// Groups of one to four hexadecimal digits separated by colons, at most one "::" standing for
// the missing zero groups, then an optional "/m" with m in 0..128. Without it the prefix is 64.
bool parseIPv6(const std::string& text, IPv6Groups& address, int& prefix);

// "49.0001": a first byte of two hexadecimal digits, then one to six points each followed by
// four hexadecimal digits; `length` receives the byte count (3 to 13), unused bytes are zero.
bool parseIsisArea(const std::string& text, IsisArea& area, int& length);
// "1270.0000.0001": exactly three groups of four hexadecimal digits separated by points.
bool parseIsisSystemId(const std::string& text, IsisSystemId& id);

// A decimal integer: an optional "-" and one or more digits, within [minimum, maximum].
bool parseDecimal(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value);
bool parseInt32(const std::string& text, int32_t& value);

std::string formatIPv4(const IPv4Bytes& address);                     // "%i.%i.%i.%i"
std::string formatIPv4(const IPv4Bytes& address, int prefix);         // "%i.%i.%i.%i/%i"
std::string formatIPv6(const IPv6Groups& address);                    // "%X:...:%X"
std::string formatIPv6(const IPv6Groups& address, int prefix);        // "%X:...:%X/%i"
std::string formatIsisArea(const IsisArea& area, int length);         // "49.0001"
std::string formatIsisSystemId(const IsisSystemId& id);               // "1270.0000.0001"

IPv6Bytes ipv6ToBytes(const IPv6Groups& groups);
IPv6Groups ipv6FromBytes(const IPv6Bytes& bytes);

// The address with its host bits cleared.
IPv4Bytes ipv4NetworkOf(const IPv4Bytes& address, int prefix);
IPv6Bytes ipv6NetworkOf(const IPv6Bytes& address, int prefix);

// Validation of an edit box's text by its validation type:
// 0 always; 1 decimal integer in [minimum, maximum]; 2 decimal number with optional fraction in
// [minimum/100, maximum/100]; 3 IPv4 (optional prefix); 4 IPv6 (optional prefix);
// 5 IS-IS area; 6 IS-IS system id. An unknown type is never valid.
bool editTextValid(int validationType, const std::string& text, int minimum, int maximum);

}  // namespace topo
