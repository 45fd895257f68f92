#include "files/xml.h"

#include <cstring>

namespace topo {

namespace {

void copyField(char (&dst)[256], const char* src, size_t maxLen) {
  size_t n = src ? strnlen(src, maxLen) : 0;
  memcpy(dst, src ? src : "", n);
  dst[n] = 0;
}

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(int c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

class Reader {
 public:
  Reader(const char* d, size_t n) : data(d), size(n) {}
  int get() { return pos < size ? static_cast<unsigned char>(data[pos++]) : -1; }

  // Reads the content of `node` (after its opening tag) up to and including its closing tag.
  // The root (isRoot) may also end at the end of the input.
  bool readContent(XmlNode& node, bool isRoot) {
    size_t textLen = 0;
    for (;;) {
      int c = get();
      if (c < 0) return isRoot;
      if (c == '\n') {
        node.lines++;
        continue;
      }
      if (c != '<') {
        if (c >= ' ' && c <= 254 && textLen < 254) {
          node.text[textLen++] = static_cast<char>(c);
          node.text[textLen] = 0;
        }
        continue;
      }
      c = get();
      if (c == '!' || c == '?') {
        if (!skipTo('>', node)) return false;
      } else if (c == '/') {
        char closing[256];
        int next;
        if (!readName(closing, next)) return false;
        return next == '>' && strcmp(closing, node.name) == 0;
      } else if (isLetter(c)) {
        pos--;
        if (!readElement(node)) return false;
      } else {
        return false;
      }
    }
  }

 private:
  static constexpr int kMaxDepth = 256;
  const char* data;
  size_t size;
  size_t pos = 0;
  int depth = 0;

  bool skipTo(int end, XmlNode& node) {
    for (;;) {
      int c = get();
      if (c < 0) return false;
      if (c == '\n') node.lines++;
      if (c == end) return true;
    }
  }

  // Reads a name of letters, digits, '-' and '_' (at most 255); `next` is the byte after it.
  bool readName(char (&out)[256], int& next) {
    size_t n = 0;
    for (;;) {
      int c = get();
      if (c >= 0 && isNameChar(c)) {
        if (n >= 255) return false;
        out[n++] = static_cast<char>(c);
        continue;
      }
      out[n] = 0;
      next = c;
      return n > 0;
    }
  }

  // Reads one element starting at its name; the child's newlines are added to the parent's
  // count whether it ends well or not, so the root always tells the line reached. Nesting
  // deeper than kMaxDepth is refused: the reader recurses once a level, and a hostile file of
  // nothing but opening tags must not exhaust the stack.
  bool readElement(XmlNode& parent) {
    if (depth >= kMaxDepth) return false;
    XmlNode* child = parent.addChild("");
    depth++;
    bool ok = readElementBody(*child);
    depth--;
    parent.lines += child->lines;
    return ok;
  }

  bool readElementBody(XmlNode& node) {
    int c;
    if (!readName(node.name, c)) return false;
    // After the name: spaces and newlines, then attributes, "/>" or ">".
    bool afterSpace = false;
    for (;;) {
      if (c == ' ' || c == '\n') {
        if (c == '\n') node.lines++;
        afterSpace = true;
        c = get();
        continue;
      }
      if (c == '>') return readContent(node, false);
      if (c == '/') return get() == '>';
      if (isLetter(c) && afterSpace) {
        XmlAttribute a;
        pos--;
        int eq;
        if (!readName(a.name, eq) || eq != '=') return false;
        if (get() != '"') return false;
        size_t n = 0;
        for (;;) {
          int v = get();
          if (v < 0) return false;
          if (v == '"') break;
          if (v == '\n') node.lines++;
          if (n >= 255) return false;
          a.value[n++] = static_cast<char>(v);
        }
        a.value[n] = 0;
        node.attributes.push_back(a);
        c = get();
        if (c != ' ' && c != '>') return false;
        afterSpace = false;
        continue;
      }
      return false;
    }
  }
};

}  // namespace

XmlNode::XmlNode(const char* nodeName) { copyField(name, nodeName, 255); }

XmlNode* XmlNode::addChild(const char* childName) {
  auto child = std::make_unique<XmlNode>(childName);
  XmlNode* made = child.get();
  if (freeSlots > 0) {
    size_t i = searchFrom;
    while (i < children.size() && children[i]) ++i;
    if (i < children.size()) {
      children[i] = std::move(child);
      --freeSlots;
      lastFound.n = -1;  // a child now stands between those counted before
      searchFrom = i + 1;
      return made;
    }
    freeSlots = 0;  // a slot freed and filled again from outside; nothing is free after all
  }
  children.push_back(std::move(child));
  searchFrom = children.size();
  return made;
}

void XmlNode::removeChild(size_t i) {
  if (i >= children.size() || !children[i]) return;
  children[i].reset();
  ++freeSlots;
  lastFound.n = -1;
  if (i < searchFrom) searchFrom = i;
}

void XmlNode::addAttribute(const char* attrName, const char* value) {
  XmlAttribute a;
  copyField(a.name, attrName, 255);
  copyField(a.value, value, 255);
  attributes.push_back(a);
}

void XmlNode::setText(const char* t) { copyField(text, t, 254); }

bool parseXmlBytes(const char* data, size_t size, XmlNode& root, const char* rootName) {
  freeXml(root);
  copyField(root.name, rootName, 255);
  root.text[0] = 0;
  root.lines = 0;
  Reader reader(data, size);
  return reader.readContent(root, true);
}

bool parseXml(const std::string& path, XmlNode& root, const char* rootName) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    freeXml(root);
    copyField(root.name, rootName, 255);
    root.lines = 0;
    return false;
  }
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.append(buf, n);
  fclose(f);
  return parseXmlBytes(bytes.data(), bytes.size(), root, rootName);
}

XmlNode* findChild(const XmlNode* node, const char* name, int n) {
  if (!node || !name || n < 0) return nullptr;
  const auto& children = node->children;
  XmlNode::FoundChild& last = node->lastFound;
  size_t from = 0;
  int skip = n;
  // Go on from the last child found when it is still there, of this name, and not after the
  // one asked for.
  if (last.n >= 0 && last.n <= n && last.index < children.size() && children[last.index] &&
      strcmp(children[last.index]->name, name) == 0 && last.name == name) {
    from = last.index;
    skip = n - last.n;
  }
  for (size_t i = from; i < children.size(); ++i) {
    const auto& c = children[i];
    if (c && strcmp(c->name, name) == 0) {
      if (skip == 0) {
        last.name = name;
        last.n = n;
        last.index = i;
        return c.get();
      }
      skip--;
    }
  }
  return nullptr;
}

int countChildren(const XmlNode* node, const char* name) {
  if (!node || !name) return 0;
  int count = 0;
  for (const auto& c : node->children)
    if (c && strcmp(c->name, name) == 0) count++;
  return count;
}

const char* getAttribute(const XmlNode* node, const char* name) {
  if (!node || !name) return nullptr;
  for (const auto& a : node->attributes)
    if (strcmp(a.name, name) == 0) return a.value;
  return nullptr;
}

void writeXml(std::string& out, const XmlNode& node, int depth) {
  if (depth == 0) out += "<?xml version=\"1.0\"?>\n";
  out.append(static_cast<size_t>(depth), ' ');
  out += '<';
  out += node.name;
  if (!node.attributes.empty()) {
    out += ' ';
    for (const auto& a : node.attributes) {
      out += a.name;
      out += "=\"";
      out += a.value;
      out += "\" ";
    }
  }
  bool hasChildren = false;
  for (const auto& c : node.children) hasChildren |= c != nullptr;
  if (!hasChildren && node.text[0] == 0) {
    out += " />\n";
    return;
  }
  out += '>';
  out += node.text;
  if (hasChildren) {
    out += '\n';
    for (const auto& c : node.children)
      if (c) writeXml(out, *c, depth + 1);
  }
  out += "</";
  out += node.name;
  out += ">\n";
}

bool writeXml(FILE* file, const XmlNode& node, int depth) {
  std::string out;
  writeXml(out, node, depth);
  return fwrite(out.data(), 1, out.size(), file) == out.size();
}

void freeXml(XmlNode& node) {
  node.children.clear();
  node.children.shrink_to_fit();
  node.freeSlots = 0;
  node.searchFrom = 0;
  node.lastFound.n = -1;
  node.attributes.clear();
}

}  // namespace topo
