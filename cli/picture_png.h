#pragma once
#include <cstdint>
#include <vector>

// The PNG bytes of a picture from --export-png: 8-bit RGB, each row filtered by its left
// neighbour ("Sub") and deflated with libdeflate, several times faster than the engine's writer
// at the sizes pictures for reports and pages take.
namespace topo {

// `rgb` holds width x height pixels of three bytes, top row first. Empty on failure.
std::vector<uint8_t> encodePicturePng(const uint8_t* rgb, int width, int height);

}  // namespace topo
