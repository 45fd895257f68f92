/*
 * Converts the preferences to and from a small XML text and moves that text to and from disk.
 * Reading lays accepted values over the settings passed in, so the caller supplies the defaults.
 * The element and attribute names have to match between readSettings and settingsText, or a saved
 * value would be ignored at the next read.
 */
#include "editing/settings.h"

#include <cstdio>
#include <cstring>

#include "files/xml.h"

namespace topo {

float mouseSpeedFactorFor(int index) {
  static const float factors[5] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
  return index >= 0 && index < 5 ? factors[index] : 1.0f;
}

void readSettings(const std::string& path, Settings& s) {
  XmlNode root;
  // A file that fails to parse part-way still yields what was read before the fault.
  parseXml(path, root, "root");
  XmlNode* settings = findChild(&root, "settings", 0);
  if (!settings) return;
  if (XmlNode* mouse = findChild(settings, "mouse", 0)) {
    const char* v = getAttribute(mouse, "mouseOverShowDescr");
    // Only the exact text "false" has an effect; "true" leaves the flag as the caller set it.
    if (v && strcmp(v, "false") == 0) s.showDescriptionOnMouseOver = 0;
    v = getAttribute(mouse, "mouseBack");
    if (v && strcmp(v, "false") == 0) s.freezeMouseWhileMove = 0;
    v = getAttribute(mouse, "mouseSpeed");
    // Demands a single digit: "3" is accepted, while "12" and "3x" fail on the second character.
    if (v && v[0] >= '0' && v[0] <= '4' && v[1] == 0) {
      s.mouseSpeedIndex = static_cast<uint8_t>(v[0] - '0');
      // The file stores the index alone, so the factor is derived here to keep the pair matched:
      // "3" gives 2.0.
      s.mouseSpeedFactor = mouseSpeedFactorFor(s.mouseSpeedIndex);
    }
  }
  if (XmlNode* rp = findChild(settings, "routingprotocols", 0)) {
    const char* v = getAttribute(rp, "drawAreaType");
    if (v && v[0] >= '0' && v[0] <= '2' && v[1] == 0) s.routingAreaStyle = static_cast<uint8_t>(v[0] - '0');
  }
}

std::string settingsText(const Settings& s) {
  XmlNode settings("settings");
  XmlNode* mouse = settings.addChild("mouse");
  mouse->addAttribute("mouseBack", s.freezeMouseWhileMove ? "true" : "false");
  // An index above 4 is written as 2, so the file holds a digit that readSettings accepts. The
  // trailing zero ends the string.
  char speed[2] = {static_cast<char>('0' + (s.mouseSpeedIndex <= 4 ? s.mouseSpeedIndex : 2)), 0};
  mouse->addAttribute("mouseSpeed", speed);
  mouse->addAttribute("mouseOverShowDescr", s.showDescriptionOnMouseOver ? "true" : "false");
  XmlNode* rp = settings.addChild("routingprotocols");
  char style[2] = {static_cast<char>('0' + (s.routingAreaStyle <= 2 ? s.routingAreaStyle : 2)), 0};
  rp->addAttribute("drawAreaType", style);
  std::string out;
  writeXml(out, settings, 0);
  return out;
}

bool writeSettings(const std::string& path, const Settings& s) {
  std::string text = settingsText(s);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first so that it runs even after a short write. Buffered data may fail only at
  // this point, so its result counts too.
  ok = (fclose(f) == 0) && ok;
  return ok;
}

}  // namespace topo
