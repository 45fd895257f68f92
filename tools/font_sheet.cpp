/*
 * Renders one glyph for each byte code, lays the boxes out in rows and draws the ink into a canvas
 * that becomes the sheet's ARGB pixels. Box widths are settled first, because placing a box at an
 * anchor moves the earlier boxes of its row; drawing starts only when the positions are final.
 * addEngineMarkers then writes marker pixels into a finished sheet, using its boxes. The two JSON
 * functions write and read the box table as an array of [x0,y0,x1,y1] entries.
 */
#include "tools/font_sheet.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace topo::tools {

namespace {

// A power of two is kept as it is: 300 gives 512, and 512 gives 512.
int nextPowerOfTwo(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

struct Placed {
  Glyph glyph;
  int boxWidth = 0;
  int penX = 0;  // pen origin measured from the box's left edge
};

}  // namespace

FontSheet buildFontSheet(const SheetStyle& style) {
  FontFace face(style.fontPath);
  face.setPixelSize(style.pixelSize);
  // Centres the font's height in the row. A row of 24 with ascender 18 and descender 4 puts the
  // baseline at (24 - 22) / 2 + 18 = 19 pixels below the box top, before the shift.
  int baseline = (style.rowHeight - (face.ascender() + face.descender())) / 2 + face.ascender() +
                 style.baselineShift;
  int spaceAdvance = face.render(U' ', style.rendering).advance;

  std::vector<Placed> placed(kGlyphCount);
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    Placed& p = placed[code - kFirstCode];
    uint32_t cp = codepointOfByte(code);
    p.glyph = face.render(cp, style.rendering);
    bool hasInk = std::any_of(p.glyph.coverage.begin(), p.glyph.coverage.end(), [](uint8_t c) { return c; });
    if (!hasInk) {
      // The space, and the codes that name no character, are blank boxes.
      p.glyph.coverage.clear();
      p.glyph.width = p.glyph.height = 0;
      // A fixed blank width wins. Otherwise the advance is used, or that of the space for codes
      // without a character, and at least 1 so that no box is empty.
      p.boxWidth = style.blankWidth > 0 ? style.blankWidth : std::max(1, cp ? p.glyph.advance : spaceAdvance);
      continue;
    }
    if (style.boxWidth == BoxWidth::Advance) {
      // The box grows to hold ink that overhangs the advance. With left -2, advance 10 and ink 13
      // wide it spans -2 .. 11, so it is 13 wide with the pen at 2.
      int left = std::min(0, p.glyph.left);
      int right = std::max(p.glyph.advance, p.glyph.left + p.glyph.width);
      p.boxWidth = right - left;
      p.penX = -left;
    } else {
      p.boxWidth = p.glyph.width + 2 * style.padding;
      // Cancels the glyph's own left offset, so the ink starts exactly padding pixels inside the
      // box.
      p.penX = style.padding - p.glyph.left;
    }
  }

  FontSheet sheet;
  sheet.width = style.imageWidth;
  sheet.boxes.resize(kGlyphCount);
  int x = style.firstX, y = 0;
  int rowStart = 0;  // index of the first box of the current row
  for (int i = 0; i < kGlyphCount; ++i) {
    int w = placed[i].boxWidth;
    const Anchor* anchor = nullptr;
    for (const Anchor& a : style.anchors)
      if (a.code == kFirstCode + i) anchor = &a;
    if (anchor) {
      // An anchor fixes the whole box, so a glyph rendered at another size is an error and is not
      // stretched or cut.
      if (anchor->box.width() != w || anchor->box.height() != style.rowHeight)
        throw std::runtime_error("glyph " + std::to_string(anchor->code) + " does not have the size of its anchor");
      // Moves down by whole rows. If a step passes the anchor's top, or the layout is already
      // below it, the check after the loop throws.
      while (y < anchor->box.y0) {
        y += style.rowStride;
        x = style.firstX;
        rowStart = i;
      }
      if (y != anchor->box.y0) throw std::runtime_error("an anchor's row is taken");
      // Spread the row's earlier boxes so the gaps end exactly at the anchor.
      int count = i - rowStart;
      int used = 0;
      for (int j = rowStart; j < i; ++j) used += placed[j].boxWidth;
      int free = anchor->box.x0 - style.firstX - used;
      // The earlier boxes must keep at least their normal gap. With no earlier box in the row, the
      // anchor may not lie left of the row's start.
      if (free < count * style.gap || (count == 0 && anchor->box.x0 < x))
        throw std::runtime_error("glyph " + std::to_string(anchor->code) + " cannot reach its anchor");
      int cx = style.firstX;
      for (int j = rowStart; j < i; ++j) {
        int k = j - rowStart;
        sheet.boxes[j].x0 = cx;
        sheet.boxes[j].x1 = cx + placed[j].boxWidth;
        // Taking differences of running totals loses no pixel to rounding: 10 free columns after 3
        // boxes become gaps of 3, 3 and 4, ending at the anchor.
        cx = sheet.boxes[j].x1 + free * (k + 1) / count - free * k / count;
      }
      x = anchor->box.x0;
    } else if (x + w >= style.imageWidth) {
      // One column is kept free at the right edge for the lower-right marker of engine fonts.
      x = style.firstX;
      y += style.rowStride;
      // The spreading above works on the boxes from rowStart on, so it must move with every new
      // row.
      rowStart = i;
      // A box that does not fit even at the start of a row would not fit in any other.
      if (x + w >= style.imageWidth) throw std::runtime_error("glyph wider than the sheet");
    }
    sheet.boxes[i] = {x, y, x + w, y + style.rowHeight};
    x += w + style.gap;
  }
  int needed = sheet.boxes.back().y1 + 1;  // the marker row under the last boxes
  // A height set in the style is kept, and the check below refuses it when it is too small;
  // otherwise the height is rounded up.
  sheet.height = style.imageHeight > 0 ? style.imageHeight : nextPowerOfTwo(needed);
  if (needed > sheet.height) throw std::runtime_error("glyphs do not fit in the sheet");

  Canvas canvas(sheet.width, sheet.height);
  const Rgba white{1, 1, 1, 1};
  for (int i = 0; i < kGlyphCount; ++i) {
    const Placed& p = placed[i];
    const GlyphBox& b = sheet.boxes[i];
    // The pen origin plus the glyph's left offset gives the first ink column; the glyph's top is
    // measured upwards from the baseline.
    int ox = b.x0 + p.penX + p.glyph.left;
    int oy = b.y0 + baseline - p.glyph.top;
    for (int j = 0; j < p.glyph.height; ++j) {
      for (int k = 0; k < p.glyph.width; ++k) {
        int px = ox + k, py = oy + j;
        // Ink outside the glyph's own box would show up in its neighbour's.
        if (px < b.x0 || px >= b.x1 || py < b.y0 || py >= b.y1) continue;
        uint8_t c = p.glyph.coverage[static_cast<size_t>(j) * p.glyph.width + k];
        // The ink is pure white and the coverage goes into alpha, so smooth edges do not turn
        // grey.
        if (c) canvas.blend(px, py, white, c / 255.0f);
      }
    }
  }
  sheet.argb = canvas.toArgb();
  return sheet;
}

void addEngineMarkers(FontSheet& sheet, bool opaque) {
  // The pixels (0,0), (1,0) and (2,0) are overwritten below, and all three must lie in the first
  // box.
  if (sheet.boxes.empty() || sheet.boxes[0].x0 != 0 || sheet.boxes[0].y0 != 0 || sheet.boxes[0].x1 < 3)
    throw std::runtime_error("the first glyph box must start at (0,0) and be at least 3 pixels wide");
  const uint32_t background = opaque ? 0xFF000000u : 0x00000000u;
  if (opaque) {
    // Without alpha each pixel has to be ink or background: alpha 128 and above becomes white, the
    // rest black. This runs before the markers are set, as it would erase their colours.
    for (uint32_t& p : sheet.argb) p = (p >> 24) >= 128 ? 0xFFFFFFFFu : background;
  }
  auto set = [&](int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height)
      throw std::runtime_error("a glyph marker falls outside the sheet");
    sheet.argb[static_cast<size_t>(y) * sheet.width + x] = c;
  };
  // The lower-right marker sits just outside its box, at (x1, y1). The rows therefore need a
  // stride larger than their height, or the marker would land in the top pixels of the next row.
  for (const GlyphBox& b : sheet.boxes) {
    set(b.x0, b.y0, kMarkerTopLeft);
    set(b.x1, b.y1, kMarkerLowerRight);
  }
  set(1, 0, kMarkerLowerRight);
  set(2, 0, background);
}

std::string boxTableJson(const std::vector<GlyphBox>& boxes) {
  std::string out = "[";
  for (size_t i = 0; i < boxes.size(); ++i) {
    const GlyphBox& b = boxes[i];
    // Starts a new line after every eight boxes.
    if (i) out += (i % 8 == 0) ? ",\n" : ",";
    out += "[" + std::to_string(b.x0) + "," + std::to_string(b.y0) + "," + std::to_string(b.x1) + "," +
           std::to_string(b.y1) + "]";
  }
  out += "]\n";
  return out;
}

// True only when the whole text is one table with nothing but white space after it. The list is
// cleared first, and after a failure it may hold the boxes read so far.
bool parseBoxTableJson(const std::string& text, std::vector<GlyphBox>& boxes) {
  boxes.clear();
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  auto expect = [&](char c) {
    skip();
    if (i < text.size() && text[i] == c) {
      ++i;
      return true;
    }
    return false;
  };
  auto number = [&](int& v) {
    skip();
    size_t start = i;
    bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    long value = 0;
    // Stopping at 1000000 keeps the value from overflowing on long digit runs: 999999 is accepted,
    // 1000000 is refused.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 1000000)
      value = value * 10 + (text[i++] - '0');
    // Refuses a number without digits, such as a lone minus sign.
    if (i == start + (negative ? 1 : 0) || value >= 1000000) return false;
    v = static_cast<int>(negative ? -value : value);
    return true;
  };
  if (!expect('[')) return false;
  if (expect(']')) {
    skip();
    return i == text.size();
  }
  // A comma must be followed by another box, so a trailing comma makes the text invalid.
  do {
    GlyphBox b;
    if (!expect('[') || !number(b.x0) || !expect(',') || !number(b.y0) || !expect(',') || !number(b.x1) ||
        !expect(',') || !number(b.y1) || !expect(']'))
      return false;
    boxes.push_back(b);
  } while (expect(','));
  if (!expect(']')) return false;
  skip();
  return i == text.size();
}

}  // namespace topo::tools
