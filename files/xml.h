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

  XmlNode() = default;
  explicit XmlNode(const char* nodeName);

  // Adds a child in the first free slot (the array grows by 10) and returns it.
  XmlNode* addChild(const char* childName);
  void addAttribute(const char* attrName, const char* value);
  void setText(const char* t);
};

// Reads a whole file into the children of `root`, which is renamed `rootName`. On failure the
// root's `lines` tells the line reached. Elements nested more than 256 deep are refused.
bool parseXml(const std::string& path, XmlNode& root, const char* rootName);
bool parseXmlBytes(const char* data, size_t size, XmlNode& root, const char* rootName);

// The n-th child (from 0) named exactly `name`, or null.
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
