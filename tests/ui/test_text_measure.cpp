#include <gtest/gtest.h>

#include "ui/text_measure.h"

// Without a font every character measures 8 pixels, so the cuts below are exact.
namespace topo {
namespace {

TEST(FitText, NamesAreKeptWholeOrCutWithTwoDots) {
  struct Case {
    const char* text;
    int width;
    const char* shown;
  } cases[] = {
      {"Router", 48, "Router"},            // exactly fits
      {"Router", 100, "Router"},
      {"Core Router", 41, "Cor.."},        // three letters and the dots fit in 41 pixels
      {"Load Balancer", 56, "Load.."},     // "Load .." would fit: the space is dropped
      {"Access Point", 56, "Acces.."},
      {"", 10, ""},
      {"Wireless Router", 15, ""},         // not even the dots fit
      {"Wireless Router", 16, ".."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fitText(nullptr, c.text, c.width), c.shown) << '"' << c.text << "\" in " << c.width;
  EXPECT_EQ(fitText(nullptr, nullptr, 40), "");
}

}  // namespace
}  // namespace topo
