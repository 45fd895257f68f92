#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The compressed streams of the printed page: zlib-format deflate data (fixed Huffman codes,
// LZ77 matches) for the PDF's FlateDecode image and the PNG's IDAT chunk, and the CRC-32 that
// PNG chunks carry. Written here so the printing code needs nothing but the C++ library.
namespace topo::print {

// A complete zlib stream (header, one final deflate block, Adler-32) of the bytes.
std::vector<uint8_t> zlibCompress(const uint8_t* data, size_t size);

// CRC-32 (the polynomial of PNG and zip), continuing from `crc` (0 to start).
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace topo::print
