#include "tools/font_catalog.h"

namespace topo::tools {

namespace {

SheetStyle style(const std::string& path, int pixelSize, int rowHeight, int imageWidth, Rendering rendering) {
  SheetStyle s;
  s.fontPath = path;
  s.pixelSize = pixelSize;
  s.rowHeight = rowHeight;
  s.rowStride = rowHeight + 1;
  s.imageWidth = imageWidth;
  s.rendering = rendering;
  return s;
}

}  // namespace

std::vector<FontFile> shippedFonts(const std::string& dejavu) {
  const std::string sans = dejavu + "/DejaVuSans.ttf";
  const std::string mono = dejavu + "/DejaVuSansMono.ttf";
  const std::string condensedBold = dejavu + "/DejaVuSansCondensed-Bold.ttf";
  std::vector<FontFile> fonts;

  // Edit boxes and text areas draw their text in 15-pixel rows.
  fonts.push_back({"fonts/fontcourier.bmp", SheetKind::EngineBitmapBmp, style(mono, 12, 15, 256, Rendering::Mono)});
  // Loaded and kept ready; a heavy condensed face of its own.
  fonts.push_back(
      {"fonts/fonthaettenschweiler.bmp", SheetKind::EngineBitmapBmp, style(condensedBold, 16, 20, 256, Rendering::Mono)});
  // The labels of the 3D scene: large, as the glyphs are stretched over quads in the scene, with
  // two free columns between glyphs so texture filtering never reaches a neighbour.
  SheetStyle lucida = style(sans, 26, 32, 512, Rendering::Smooth);
  lucida.gap = 2;
  lucida.rowStride = 34;
  fonts.push_back({"fonts/fontlucida.png", SheetKind::EngineBitmapPng, lucida});
  fonts.push_back({"fonts/fontandalus.png", SheetKind::EngineBitmapPng, style(sans, 16, 20, 256, Rendering::Smooth)});
  // Window titles, labels, buttons, menus and lists in 15-pixel rows.
  fonts.push_back({"fonts/fontsegoe.png", SheetKind::EngineBitmapPng, style(sans, 12, 15, 256, Rendering::Smooth)});

  // The graph font: the charts and the free text boxes sample its alpha as ink coverage and
  // scale each glyph to the height they need.
  SheetStyle graph = style(sans, 19, 24, 512, Rendering::Smooth);
  graph.gap = 2;
  graph.rowStride = 26;
  fonts.push_back({"fonts/fontgraph.png", SheetKind::Atlas, graph});

  // The WebGL page's font: rows 35 pixels high every 36 pixels in a 512 x 512 picture, each
  // glyph's ink padded to its box; the page's table places the blank at [1,0,9,35] and "A" at
  // [324,36,351,71].
  SheetStyle webgl = style(sans, 28, 35, 512, Rendering::Smooth);
  webgl.rowStride = 36;
  webgl.imageHeight = 512;
  webgl.firstX = 1;
  webgl.boxWidth = BoxWidth::InkPadded;
  webgl.padding = 4;
  webgl.blankWidth = 8;
  webgl.anchors = {{32, {1, 0, 9, 35}}, {65, {324, 36, 351, 71}}};
  fonts.push_back({"fonts/fontwebgl.png", SheetKind::Atlas, webgl});
  return fonts;
}

FontSheet buildShippedFont(const FontFile& font) {
  FontSheet sheet = buildFontSheet(font.style);
  if (font.kind != SheetKind::Atlas) addEngineMarkers(sheet, font.kind == SheetKind::EngineBitmapBmp);
  return sheet;
}

}  // namespace topo::tools
