#pragma once
#include <string>
#include <vector>

#include "tools/font_sheet.h"

// The fonts the program ships, with the TrueType face and size each is drawn from.
namespace topo::tools {

enum class SheetKind {
  EngineBitmapPng,  // engine bitmap font, white ink with alpha coverage
  EngineBitmapBmp,  // engine bitmap font without alpha: hard-edged white ink on black
  Atlas,            // glyph picture plus a JSON box table (same name, ".json")
};

struct FontFile {
  std::string file;  // relative to the data folder, as the program's font and texture tables name it
  SheetKind kind;
  SheetStyle style;  // fontPath holds only the face's file name until resolved
};

// dejavuFolder: the folder holding the DejaVu TrueType files.
std::vector<FontFile> shippedFonts(const std::string& dejavuFolder);

// Builds one font's sheet, markers included for the engine kinds.
FontSheet buildShippedFont(const FontFile& font);

}  // namespace topo::tools
