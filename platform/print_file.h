#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/print_page.h"

// The page written to a file: a one-page PDF whose one image is the picture, placed inside the
// margins and Flate-compressed, or a PNG of the whole page.
namespace topo::print {

// The PDF's bytes; the page measures page.width x page.height device pixels at
// page.dotsPerInch, the document is titled `title`. Empty when the picture or page is unusable.
std::vector<uint8_t> buildPagePdf(const RgbPicture& picture, const PageSize& page,
                                  const std::string& title);
// The PNG's bytes of an RGB picture (8 bits per channel).
std::vector<uint8_t> buildPng(const RgbPicture& image);

// Writes the bytes beside the target and renames them into place, so a failed write never
// leaves half a file under the chosen name. False with a message on failure.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error);

bool writePagePdf(const std::string& path, const RgbPicture& picture, const PageSize& page,
                  std::string& error);
bool writePagePng(const std::string& path, const RgbPicture& picture, const PageSize& page,
                  std::string& error);

}  // namespace topo::print
