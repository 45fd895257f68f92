/*
 * Runs tables of texts through the strict decimal and integer parsers, which accept a text as a
 * whole or refuse it. Empty text counts as zero, while signs other than a leading minus, spaces
 * and exponents are refused.
 */
#include <gtest/gtest.h>

#include "meshes/number_text.h"

using namespace topo;

TEST(StrictNumbers, Decimal) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  } cases[] = {{"", true, 0},        {"0", true, 0},       {"-1.25", true, -1.25f}, {"12", true, 12},
               {"0.5", true, 0.5f},  {"1e3", false, 0},    {"+1", false, 0},        {" 1", false, 0},
               {"1 ", false, 0},     {"1.", false, 0},     {".5", false, 0},        {"-", false, 0},
               {"1.2.3", false, 0},  {"0x10", false, 0},   {"1,5", false, 0},       {"--1", false, 0},
               {"nan", false, 0},    {"inf", false, 0}};
  for (const Case& c : cases) {
    // Starting from 99, a parser that reports success without storing a value fails the
    // comparison.
    float v = 99;
    EXPECT_EQ(parseStrictDecimal(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
  }
  float v;
  // Sixty nines are about 1e60, while a float ends near 3.4e38.
  EXPECT_FALSE(parseStrictDecimal(std::string(60, '9'), v));  // beyond the float range
}

TEST(StrictNumbers, Integer) {
  struct Case {
    const char* text;
    bool ok;
    // The lowest int is spelled as a subtraction below because 2147483648 alone does not fit an
    // int.
    int value;
  } cases[] = {{"", true, 0},          {"360", true, 360},    {"-7", true, -7},
               {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
               {"2147483648", false, 0}, {"99999999999999999999", false, 0},
               {"1.0", false, 0},      {"1.5", false, 0},     {"12a", false, 0},
               {"-", false, 0},        {"+3", false, 0}};
  for (const Case& c : cases) {
    int v = 99;
    EXPECT_EQ(parseStrictInteger(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}
