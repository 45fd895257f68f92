// Pictures of the scene: the four floors (they repeat many times across the terrain, so every
// one tiles seamlessly), the height map of the tiled floor, the sky and the elevation sides.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/picture_catalog.h"

namespace topo::tools {

namespace {

constexpr int kFloorSize = 256;
constexpr int kTile = 64;     // four by four tiles on floor 0
constexpr float kGrout = 2.5f;

// Distance from a pixel to the nearest grout line of floor 0, in pixels.
float groutDistance(float x, float y) {
  float fx = std::fmod(x, static_cast<float>(kTile)), fy = std::fmod(y, static_cast<float>(kTile));
  return std::min({fx, kTile - fx, fy, kTile - fy});
}

Canvas tiles() {
  Canvas c(kFloorSize, kFloorSize, rgb(150, 145, 135));
  c.fill([](float, float) { return -1.0f; }, [](float x, float y) {
    int tx = static_cast<int>(x) / kTile, ty = static_cast<int>(y) / kTile;
    float tint = 0.94f + 0.08f * periodicNoise(tx * 1.0f, ty * 1.0f, kFloorSize / kTile, 7);
    float grain = periodicFbm(x / 16.0f, y / 16.0f, kFloorSize / 16, 3, 3);
    Rgba tile = shade(mix(rgb(232, 226, 212), rgb(205, 198, 182), grain), tint);
    float d = groutDistance(x, y);
    Rgba grout = shade(rgb(150, 145, 135), 0.9f + 0.2f * grain);
    // A soft bevel on the tile edges.
    if (d < kGrout) return grout;
    float bevel = std::clamp((d - kGrout) / 3.0f, 0.0f, 1.0f);
    return mix(shade(tile, 0.85f), tile, bevel);
  });
  return c;
}

Canvas sand() {
  Canvas c(kFloorSize, kFloorSize);
  c.fill([](float, float) { return -1.0f; }, [](float x, float y) {
    float n = periodicFbm(x / 32.0f, y / 32.0f, kFloorSize / 32, 11, 5);
    // Wind ripples across the grain.
    float ripple = 0.5f + 0.5f * std::sin((x + y * 0.5f + 14 * periodicNoise(x / 32.0f, y / 32.0f, 8, 5)) *
                                          6.2831853f / 16.0f);
    float speck = periodicNoise(x * 0.9f, y * 0.9f, static_cast<int>(kFloorSize * 0.9f), 23);
    Rgba base = mix(rgb(214, 187, 140), rgb(236, 213, 168), n);
    base = shade(base, 0.94f + 0.08f * ripple);
    return speck > 0.93f ? shade(base, 0.8f) : base;
  });
  return c;
}

Canvas worldMap() {
  const int size = 512;
  Canvas c(size, size);
  c.fill([](float, float) { return -1.0f; }, [size](float x, float y) {
    // Continents from tileable noise, pushed away from the poles of the map like a real atlas.
    float h = periodicFbm(x / 128.0f, y / 128.0f, size / 128, 41, 6);
    float lat = std::fabs(y / size - 0.5f) * 2;  // 0 at the equator, 1 at the edges
    float land = h - 0.5f;
    Rgba colour;
    if (land < 0) {
      colour = mix(rgb(70, 140, 200), rgb(25, 70, 140), std::min(1.0f, -land * 6));
    } else if (lat > 0.85f) {
      colour = rgb(235, 240, 245);  // ice
    } else {
      float dry = std::clamp(1 - lat * 2.2f + land * 2, 0.0f, 1.0f);
      colour = mix(rgb(80, 150, 70), rgb(200, 180, 110), dry * 0.7f);
      colour = mix(colour, rgb(130, 110, 80), std::clamp((land - 0.12f) * 8, 0.0f, 1.0f));
      // Coasts a shade lighter.
      if (land < 0.012f) colour = mix(colour, rgb(225, 215, 170), 0.6f);
    }
    // Meridians and parallels every 64 pixels.
    float gx = std::fmod(x, 64.0f), gy = std::fmod(y, 64.0f);
    if (std::min(gx, 64 - gx) < 0.7f || std::min(gy, 64 - gy) < 0.7f) colour = mix(colour, rgb(255, 255, 255), 0.35f);
    return colour;
  });
  return c;
}

Canvas grid() {
  Canvas c(kFloorSize, kFloorSize, rgb(246, 248, 250));
  for (int i = 0; i <= kFloorSize; i += 16) {
    bool major = i % 64 == 0;
    float w = major ? 1.2f : 0.5f;
    Rgba colour = major ? rgb(110, 135, 170) : rgb(185, 200, 220);
    // Lines on the edges are drawn on both sides so the picture tiles without a seam.
    c.fill(segment(static_cast<float>(i), -1, static_cast<float>(i), kFloorSize + 1.0f, w / 2 + 0.5f), colour);
    c.fill(segment(-1, static_cast<float>(i), kFloorSize + 1.0f, static_cast<float>(i), w / 2 + 0.5f), colour);
  }
  return c;
}

}  // namespace

Canvas drawFloorPicture(int floor) {
  switch (floor) {
    case 0: return tiles();
    case 1: return sand();
    case 2: return worldMap();
    case 3: return grid();
  }
  throw std::invalid_argument("no floor " + std::to_string(floor));
}

Canvas drawFloorHeightMap() {
  // Grey levels are heights: the tiles stand high with bevelled edges, the grout lies low.
  Canvas c(kFloorSize, kFloorSize);
  c.fill([](float, float) { return -1.0f; }, [](float x, float y) {
    float d = groutDistance(x, y);
    float height = d < kGrout ? 0.15f : 0.15f + 0.75f * std::clamp((d - kGrout) / 4.0f, 0.0f, 1.0f);
    height += 0.05f * periodicFbm(x / 16.0f, y / 16.0f, kFloorSize / 16, 3, 3);
    return Rgba{height, height, height, 1};
  });
  return c;
}

Canvas drawSky() {
  // The dome maps the top of the picture to the zenith; the horizon lies a little below the
  // middle and the lowest part is never shown. Clouds repeat around the horizon without a seam.
  const int w = 512, h = 256;
  Canvas c(w, h);
  c.fill([](float, float) { return -1.0f; }, [w, h](float x, float y) {
    float v = y / h;
    Rgba sky;
    if (v < 0.45f)
      sky = mix(rgb(40, 95, 185), rgb(170, 205, 240), std::pow(v / 0.45f, 1.6f));
    else
      sky = mix(rgb(190, 215, 240), rgb(150, 165, 180), std::min(1.0f, (v - 0.45f) / 0.3f));
    if (v < 0.46f) {
      // Clouds flatten towards the horizon.
      float stretch = 1 + 3 * (v / 0.46f);
      float n = periodicFbm(x / 64.0f, y * stretch / 64.0f, w / 64, 77, 5);
      float amount = std::clamp((n - 0.52f) * 4, 0.0f, 1.0f) * std::min(1.0f, (0.46f - v) * 12);
      sky = mix(sky, rgb(250, 252, 255), amount * 0.85f);
    }
    return sky;
  });
  return c;
}

Canvas drawElevationSide() {
  // Concrete: grey with a fine grain and faint form-work lines.
  const int size = 128;
  Canvas c(size, size);
  c.fill([](float, float) { return -1.0f; }, [size](float x, float y) {
    float n = periodicFbm(x / 16.0f, y / 16.0f, size / 16, 91, 4);
    Rgba base = mix(rgb(150, 150, 148), rgb(195, 195, 190), n);
    float line = std::fmod(y, 32.0f);
    if (line < 1.0f) base = shade(base, 0.85f);
    return base;
  });
  return c;
}

}  // namespace topo::tools
