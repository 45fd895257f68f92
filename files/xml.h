#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The program's own small XML reader and writer. It knows elements, attributes in double quotes
// and text content in fixed-size fields; it decodes no entities, knows no CDATA and skips
// declarations, processing instructions, comments and doctype lines.
namespace topo {

struct XmlAttribute {
  char name[256] = {};
  char value[256] = {};
};

struct XmlNode {
  int32_t lines = 0;      // newlines read inside this element (the root: the line reached)
  char name[256] = {};
  char text[256] = {};    // at most 254 characters kept
  std::vector<XmlAttribute> attributes;                 // in the order written
  std::vector<std::unique_ptr<XmlNode>> children;       // null entries are free slots
  // Free slots are made by removeChild only, which keeps these two: a file of many thousands
  // of siblings must not make every new child look through all the slots before it.
  size_t freeSlots = 0;   // null entries in children
  size_t searchFrom = 0;  // no free slot lies before this index
  // Where the last findChild found its child: the importers walk the children of one name with
  // n = 0, 1, 2, ..., and each step goes on from there instead of from the first child. Filling
  // a free slot, removeChild and freeXml forget it.
  struct FoundChild {
    std::string name;
    int n = -1;
    size_t index = 0;
  };
  mutable FoundChild lastFound;

  XmlNode() = default;
  explicit XmlNode(const char* nodeName);

  // Adds a child in the first free slot, else at the end, and returns it. Constant time on
  // average: the array grows geometrically, and slots are searched only while one is free.
  XmlNode* addChild(const char* childName);
  // Frees the child in slot i (the slot stays, empty, and the next new child takes it).
  void removeChild(size_t i);
  void addAttribute(const char* attrName, const char* value);
  void setText(const char* t);
};

// Reads a whole file into the children of `root`, which is renamed `rootName`. On failure the
// root's `lines` tells the line reached. Elements nested more than 256 deep are refused.
bool parseXml(const std::string& path, XmlNode& root, const char* rootName);
bool parseXmlBytes(const char* data, size_t size, XmlNode& root, const char* rootName);

// The n-th child (from 0) named exactly `name`, or null. Asking for the next one of the same
// name takes constant time on average.
XmlNode* findChild(const XmlNode* node, const char* name, int n);
int countChildren(const XmlNode* node, const char* name);
// The value of the first attribute with that name, or null.
const char* getAttribute(const XmlNode* node, const char* name);

// Writes a node and its children; depth 0 starts with the XML declaration line.
void writeXml(std::string& out, const XmlNode& node, int depth);
bool writeXml(FILE* file, const XmlNode& node, int depth);

// Frees children and attributes.
void freeXml(XmlNode& node);

}  // namespace topo
