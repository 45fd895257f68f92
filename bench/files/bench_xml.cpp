// XML reader figures: files of many sibling elements, the shape of a large import (one record
// element per device, network or address). Prints the time to read each size and the time per
// element, so a reader that slows down with the number of siblings shows as a rising figure;
// then the time to walk the siblings with findChild by their number, as the importers do.
// Prints figures only; nothing passes or fails.
#include <chrono>
#include <cstdio>
#include <string>

#include "files/xml.h"

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// `count` siblings under one element, each empty or with two attributes and an empty child.
std::string siblings(int count, bool withContent) {
  std::string file = "<?xml version=\"1.0\"?>\n<list>\n";
  file.reserve(static_cast<size_t>(count) * (withContent ? 60 : 8));
  for (int i = 0; i < count; ++i) {
    if (withContent)
      file += " <device name=\"d" + std::to_string(i) + "\" address=\"10.0.0.1/24\" ><port /></device>\n";
    else
      file += "<e/>\n";
  }
  file += "</list>\n";
  return file;
}

void measure(const char* what, int count, bool withContent) {
  const std::string file = siblings(count, withContent);
  topo::XmlNode root;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = topo::parseXmlBytes(file.data(), file.size(), root, "root");
  const double read = millisecondsSince(start);
  const topo::XmlNode* list = topo::findChild(&root, "list", 0);
  const int found = list ? static_cast<int>(list->children.size()) : 0;
  // The importers' walk: every child of one name in turn by its number.
  const char* name = withContent ? "device" : "e";
  const auto walkStart = std::chrono::steady_clock::now();
  int walked = 0;
  while (topo::findChild(list, name, walked)) ++walked;
  const double walk = millisecondsSince(walkStart);
  const auto writeStart = std::chrono::steady_clock::now();
  std::string out;
  if (list) topo::writeXml(out, *list, 0);
  const double write = millisecondsSince(writeStart);
  std::printf("%-26s %7d siblings (%6.1f KB): read %8.1f ms (%5.2f us each), findChild walk %8.1f ms, "
              "write %7.1f ms%s\n",
              what, count, file.size() / 1024.0, read, 1000.0 * read / count, walk, write,
              ok && found == count && walked == count ? "" : "  READ FAILED");
}

}  // namespace

int main() {
  for (int count : {25000, 50000, 200000}) measure("empty elements", count, false);
  for (int count : {25000, 50000, 200000}) measure("elements with attributes", count, true);
  return 0;
}
