#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Find: a case-blind substring search over what an operator knows a device by: the element's
// name, the values of its data fields, and its layer-3 addresses (management, loopback,
// interface addresses and network prefixes). The texts are gathered once into an index, so
// each keystroke only scans prepared lower-case strings.
namespace topo {

struct Diagram;

enum FindWhere : int32_t { FindInName = 0, FindInData = 1, FindInAddress = 2 };

struct FindMatch {
  int32_t slot = -1;        // element slot
  int32_t where = FindInName;
  std::string name;         // the element's name
  std::string matched;      // the text that matched, as shown ("Mgmt 10.0.0.1", "Rack: R12")
};

class FindIndex {
 public:
  // Gathers the searchable texts of every used element of the diagram.
  void build(const Diagram& d);
  void clear() { entries_.clear(); }
  size_t textCount() const { return entries_.size(); }

  // Elements whose texts contain `query` (ignoring case), each once, in slot order, with the
  // first text that matched (names before data, data before addresses). An empty or blank query
  // finds nothing. At most `limit` matches are returned.
  std::vector<FindMatch> search(const std::string& query, size_t limit) const;

 private:
  struct Entry {
    int32_t slot;
    int32_t where;
    int32_t nameIndex;  // into names_
    std::string lower;  // what is compared
    std::string shown;  // what the results list shows
  };
  std::vector<Entry> entries_;     // grouped by slot, in slot order
  std::vector<std::string> names_;  // one per indexed element
};

// The texts of one element that Find searches, in the order they are tried.
struct FindText {
  int32_t where;
  std::string shown;
};
std::vector<FindText> findTextsOf(const Diagram& d, int32_t slot);

}  // namespace topo
