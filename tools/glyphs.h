#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/canvas.h"

// Glyphs of a TrueType font rendered with FreeType: the only way the data generators turn the
// free fonts installed from Debian (DejaVu, Font Awesome) into pixels.
namespace topo::tools {

struct Glyph {
  int width = 0, height = 0;  // size of the coverage bitmap
  int left = 0;               // pen position to the bitmap's left column
  int top = 0;                // baseline to the bitmap's top row (positive upwards)
  int advance = 0;            // whole pixels the pen moves on
  std::vector<uint8_t> coverage;  // width * height bytes, 0..255
};

enum class Rendering { Smooth, Mono };

class FontFace {
 public:
  // Throws std::runtime_error when the file cannot be opened as a font.
  explicit FontFace(const std::string& path);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  void setPixelSize(int pixels);
  int ascender() const;   // pixels above the baseline of the tallest glyphs
  int descender() const;  // pixels below the baseline (positive)
  bool hasGlyph(uint32_t codepoint) const;
  // Renders one character; a character the font does not have gives an empty glyph.
  Glyph render(uint32_t codepoint, Rendering rendering = Rendering::Smooth) const;
  // Width in pixels of a text line (sum of advances).
  int textWidth(const std::u32string& text) const;
  // Draws a text with its baseline starting at (x, baseline); returns the pen position after it.
  int drawText(Canvas& canvas, const std::u32string& text, int x, int baseline, const Paint& paint) const;
  // Draws one glyph centred on (cx, cy) by its ink box.
  void drawCentred(Canvas& canvas, uint32_t codepoint, float cx, float cy, const Paint& paint) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The character a byte of the program's 8-bit text stands for: Latin-1, with the Windows
// code page 1252 letters at 128..159; 0 for the bytes that name no character there.
uint32_t codepointOfByte(int byte);

}  // namespace topo::tools
