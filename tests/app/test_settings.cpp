/*
 * Checks how settings travel between a Settings value and its small XML file. One direction
 * compares the written text byte for byte. The other reads files back, both written ones and
 * hand-made ones, into a default-constructed Settings, so a value the reader does not accept shows
 * up as an unchanged default. Each test uses its own file name in the test temp folder and
 * overwrites it on every pass.
 */
#include "editing/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace topo;

namespace {
std::string tempFile(const char* name) { return testing::TempDir() + "/" + name; }

void writeFile(const std::string& path, const std::string& text) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a reader opens it. Binary mode keeps the bytes exactly as given.
  std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The attribute text is pasted in unescaped, so callers supply the quotes themselves; an empty
// string gives an element without attributes.
std::string settingsFile(const std::string& mouseAttrs, const std::string& rpAttrs) {
  return "<?xml version=\"1.0\"?>\n<settings>\n <mouse " + mouseAttrs + " />\n <routingprotocols " +
         rpAttrs + " />\n</settings>\n";
}
}  // namespace

TEST(Settings, DefaultsAreWrittenAsTheFiveLines) {
  std::string path = tempFile("defaults.conf");
  ASSERT_TRUE(writeSettings(path, Settings()));
  EXPECT_EQ(readFile(path),
            "<?xml version=\"1.0\"?>\n"
            "<settings>\n"
            " <mouse mouseBack=\"true\" mouseSpeed=\"2\" mouseOverShowDescr=\"true\"  />\n"
            " <routingprotocols drawAreaType=\"2\"  />\n"
            "</settings>\n");
}

TEST(Settings, EveryValueRoundTrips) {
  std::string path = tempFile("roundtrip.conf");
  // 5 speeds x 3 styles x 4 flag pairs make 60 combinations. Bit 0 of flags is the freeze setting
  // and bit 1 the description setting, so flags = 2 means freeze off, descriptions on.
  for (int speed = 0; speed <= 4; ++speed)
    for (int style = 0; style <= 2; ++style)
      for (int flags = 0; flags < 4; ++flags) {
        Settings s;
        s.mouseSpeedIndex = static_cast<uint8_t>(speed);
        // The factor has no attribute of its own in the file, so the reader has to derive it again
        // from the index.
        s.mouseSpeedFactor = mouseSpeedFactorFor(speed);
        s.routingAreaStyle = static_cast<uint8_t>(style);
        s.freezeMouseWhileMove = flags & 1;
        s.showDescriptionOnMouseOver = (flags >> 1) & 1;
        ASSERT_TRUE(writeSettings(path, s));
        Settings r;
        readSettings(path, r);
        EXPECT_EQ(r.mouseSpeedIndex, speed);
        EXPECT_FLOAT_EQ(r.mouseSpeedFactor, mouseSpeedFactorFor(speed));
        EXPECT_EQ(r.routingAreaStyle, style);
        EXPECT_EQ(r.freezeMouseWhileMove, flags & 1);
        EXPECT_EQ(r.showDescriptionOnMouseOver, (flags >> 1) & 1);
      }
}

TEST(Settings, SpeedIndexToFactor) {
  const float expected[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(mouseSpeedFactorFor(i), expected[i]);
  EXPECT_FLOAT_EQ(mouseSpeedFactorFor(7), 1.0f);
  // An index outside 0..4 is written as "2".
  Settings s;
  s.mouseSpeedIndex = 9;
  EXPECT_NE(settingsText(s).find("mouseSpeed=\"2\""), std::string::npos);
}

TEST(Settings, OnlyTheExactTextsChangeAnything) {
  // The numbers are the expected results; 2, 2, 1, 1 are the defaults. "11" must leave style 2, as
  // taking only its first digit would give 1.
  struct Case {
    std::string mouse, rp;
    int speed, style, freeze, descr;
  } cases[] = {
      {"mouseSpeed=\"7\"", "drawAreaType=\"0\"", 2, 0, 1, 1},
      {"mouseSpeed=\"0\"", "drawAreaType=\"3\"", 0, 2, 1, 1},
      {"mouseSpeed=\"22\"", "drawAreaType=\"11\"", 2, 2, 1, 1},
      {"mouseSpeed=\"\"", "drawAreaType=\"1\"", 2, 1, 1, 1},
      {"mouseBack=\"False\" mouseOverShowDescr=\"FALSE\"", "", 2, 2, 1, 1},
      {"mouseBack=\"false\" mouseOverShowDescr=\"false\" mouseSpeed=\"4\"", "drawAreaType=\"1\"", 4, 1, 0, 0},
      {"mouseBack=\"no\"", "", 2, 2, 1, 1},
  };
  std::string path = tempFile("values.conf");
  for (const auto& c : cases) {
    writeFile(path, settingsFile(c.mouse, c.rp));
    // A fresh value per row keeps an accepted setting from leaking into the next row's
    // expectations.
    Settings s;
    readSettings(path, s);
    EXPECT_EQ(s.mouseSpeedIndex, c.speed) << c.mouse;
    EXPECT_FLOAT_EQ(s.mouseSpeedFactor, mouseSpeedFactorFor(c.speed)) << c.mouse;
    EXPECT_EQ(s.routingAreaStyle, c.style) << c.rp;
    EXPECT_EQ(s.freezeMouseWhileMove, c.freeze) << c.mouse;
    EXPECT_EQ(s.showDescriptionOnMouseOver, c.descr) << c.mouse;
  }
}

TEST(Settings, MissingDamagedOrHostileFilesGiveDefaults) {
  std::string path = tempFile("damaged.conf");
  // Several entries carry a speed of 1 or 3, so accepting single quotes, a cut-off value or a
  // foreign root element would move the index away from 2.
  const std::string bad[] = {
      "",
      "garbage \x01\x02\xff",
      "<settings><mouse mouseSpeed='1' /></settings>",
      "<?xml version=\"1.0\"?>\n<settings>\n <mouse mouseSpeed=\"3",  // cut short
      std::string(100000, '<'),
      "<other><mouse mouseSpeed=\"1\" /></other>",
  };
  for (const auto& text : bad) {
    writeFile(path, text);
    Settings s;
    readSettings(path, s);
    EXPECT_EQ(s.mouseSpeedIndex, 2);
    EXPECT_EQ(s.freezeMouseWhileMove, 1);
    EXPECT_EQ(s.showDescriptionOnMouseOver, 1);
    EXPECT_EQ(s.routingAreaStyle, 2);
  }
  Settings s;
  readSettings(tempFile("does-not-exist.conf"), s);
  EXPECT_EQ(s.mouseSpeedIndex, 2);
  EXPECT_FALSE(writeSettings("/nonexistent-folder/user.conf", s));
}
