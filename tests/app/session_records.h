#pragma once
// Reading the program's "records" answer back into fields, so a test can say which fields of
// which objects a step changed. Header-only: the session tests include it.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace session {

// One "@records" answer: the active group, every object ("E3", "C0") with its fields by name,
// and the undo position and count.
struct Records {
  int activeGroup = -1;
  std::map<std::string, std::map<std::string, std::string>> objects;
  int historyPosition = -1, historyCount = -1;
  bool valid = false;

  bool has(const std::string& object) const { return objects.count(object) != 0; }
  std::string field(const std::string& object, const std::string& name) const {
    auto o = objects.find(object);
    if (o == objects.end()) return "";
    auto f = o->second.find(name);
    return f == o->second.end() ? "" : f->second;
  }
};

// Splits "a=1 name=\"x y\" b=[..]" at the spaces outside quotes.
inline std::map<std::string, std::string> parseFields(const std::string& body) {
  std::map<std::string, std::string> fields;
  std::string token;
  bool inQuotes = false;
  auto flush = [&] {
    size_t eq = token.find('=');
    if (eq != std::string::npos) fields[token.substr(0, eq)] = token.substr(eq + 1);
    token.clear();
  };
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (inQuotes && c == '\\' && i + 1 < body.size()) {
      token += c;
      token += body[++i];
      continue;
    }
    if (c == '"') inQuotes = !inQuotes;
    if (c == ' ' && !inQuotes) flush();
    else token += c;
  }
  flush();
  return fields;
}

// The answer without its "@records " prefix.
inline Records parseRecords(const std::string& text) {
  Records r;
  size_t i = 0;
  bool sawHistory = false;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    size_t brace = text.find('{', i), space = text.find(' ', i);
    if (brace != std::string::npos && (space == std::string::npos || brace < space)) {
      // An object: up to the closing brace outside quotes.
      const std::string name = text.substr(i, brace - i);
      size_t j = brace + 1;
      bool inQuotes = false;
      for (; j < text.size(); ++j) {
        if (inQuotes && text[j] == '\\') {
          ++j;
          continue;
        }
        if (text[j] == '"') inQuotes = !inQuotes;
        else if (text[j] == '}' && !inQuotes) break;
      }
      if (j >= text.size()) return r;  // cut short: not valid
      r.objects[name] = parseFields(text.substr(brace + 1, j - brace - 1));
      i = j + 1;
      continue;
    }
    const std::string word = text.substr(i, space == std::string::npos ? std::string::npos : space - i);
    i = space == std::string::npos ? text.size() : space;
    if (word.rfind("group=", 0) == 0) r.activeGroup = std::atoi(word.c_str() + 6);
    if (word.rfind("history=", 0) == 0) {
      sawHistory = std::sscanf(word.c_str(), "history=%d/%d", &r.historyPosition, &r.historyCount) == 2;
    }
  }
  r.valid = sawHistory;
  return r;
}

// What differs between two dumps: "+E3" and "-C0" for objects that came or went, "E0.pos" for
// a changed field, "group" for the active group. Selection flags (sel, psel) are left out
// unless asked for: they are the view of the moment, not the document.
inline std::set<std::string> changes(const Records& a, const Records& b, bool withSelection = false) {
  std::set<std::string> out;
  if (a.activeGroup != b.activeGroup) out.insert("group");
  for (const auto& [name, fields] : a.objects) {
    auto other = b.objects.find(name);
    if (other == b.objects.end()) {
      out.insert("-" + name);
      continue;
    }
    std::set<std::string> keys;
    for (const auto& f : fields) keys.insert(f.first);
    for (const auto& f : other->second) keys.insert(f.first);
    for (const std::string& k : keys) {
      if (!withSelection && (k == "sel" || k == "psel")) continue;
      auto x = fields.find(k), y = other->second.find(k);
      if (x == fields.end() || y == other->second.end() || x->second != y->second) out.insert(name + "." + k);
    }
  }
  for (const auto& entry : b.objects)
    if (!a.objects.count(entry.first)) out.insert("+" + entry.first);
  return out;
}

inline std::string describe(const std::set<std::string>& s) {
  std::string out;
  for (const std::string& x : s) out += (out.empty() ? "" : " ") + x;
  return out.empty() ? "(nothing)" : out;
}

// "x,y,z" as three floats.
inline std::array<float, 3> vec3(const std::string& text) {
  std::array<float, 3> v{0, 0, 0};
  std::sscanf(text.c_str(), "%f,%f,%f", &v[0], &v[1], &v[2]);
  return v;
}

// The number of bend points of a connector's "points=[..]" field.
inline int pointCount(const std::string& points) {
  if (points.size() <= 2) return 0;
  int n = 1;
  for (char c : points) n += c == ';';
  return n;
}

}  // namespace session
