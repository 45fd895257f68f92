#pragma once
#include <cstdint>
#include <string>

// The user's preferences, kept in "user.conf" in the per-user folder.
namespace topo {

struct Settings {
  uint8_t freezeMouseWhileMove = 1;
  float mouseSpeedFactor = 1.0f;
  uint8_t mouseSpeedIndex = 2;
  uint8_t showDescriptionOnMouseOver = 1;
  uint8_t routingAreaStyle = 2;  // 0 square, 1 surrounding area, 2 bounding ellipse
};

// Mouse speed index 0..4 to its factor (0.25, 0.5, 1, 2, 4); any other index gives 1.
float mouseSpeedFactorFor(int index);

// Reads the file over the settings; a missing or unreadable file, element or attribute, or a
// value that is not one of the accepted texts, leaves the setting as it was.
void readSettings(const std::string& path, Settings& s);
// The file's text for these settings.
std::string settingsText(const Settings& s);
// Writes the file (replacing it); false when it could not be written.
bool writeSettings(const std::string& path, const Settings& s);

}  // namespace topo
