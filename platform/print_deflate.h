#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The compressed streams of the printed page, through zlib: the PDF's FlateDecode image and the
// PNG's IDAT chunk, and the CRC-32 that PNG chunks carry.
namespace topo::print {

// A complete zlib stream of the bytes (empty when zlib fails).
std::vector<uint8_t> zlibCompress(const uint8_t* data, size_t size);

// CRC-32 (the polynomial of PNG and zip), continuing from `crc` (0 to start).
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace topo::print
