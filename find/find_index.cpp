/*
 * Turns the elements of a diagram into lines of searchable text and answers a query with at most
 * one match per element. The index is a snapshot: searching reads only what the last build stored,
 * so later changes to the diagram show up after another build. Each text is kept both as displayed
 * and in lower case, which makes matching case-insensitive without altering what is shown. Entries
 * lie grouped by slot with the name first, and the search depends on that order.
 */
#include "find/find_index.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "model/address.h"
#include "model/data_definition.h"
#include "model/diagram.h"
#include "model/element.h"
#include "model/l3.h"

namespace topo {

namespace {

// Works byte by byte. The cast is needed because std::tolower is undefined for negative char
// values, which bytes above 127 can be.
std::string lowered(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// For "  r1 " b stops at 2 and e at 4, giving "r1". Text made only of blanks ends with b equal to
// e and gives an empty string.
std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// A label "Site" with value "Paris" becomes "Site: Paris", so a query can hit either part. A field
// with an empty value is left out, label included.
void dataTexts(const DataDefinitionList& list, std::vector<FindText>& out) {
  for (const DataDefinition& f : list.fields) {
    std::string value;
    switch (f.kind) {
      case DataInteger: value = std::to_string(f.intValue); break;
      case DataText: value = f.text; break;
      case DataIPv4: value = formatIPv4(f.ipv4); break;
      case DataIPv6: value = formatIPv6(f.ipv6); break;
      case DataOptions:
        // The lower bound matters as much as the upper one: a negative selection cast to size_t
        // would index far outside the options.
        if (f.selected >= 0 && f.selected < static_cast<int32_t>(f.options.size()))
          value = f.options[static_cast<size_t>(f.selected)];
        break;
      default: break;
    }
    if (value.empty()) continue;
    out.push_back({FindInData, f.label.empty() ? value : f.label + ": " + value});
  }
}

void deviceTexts(const L3Device& dev, std::vector<FindText>& out) {
  out.push_back({FindInAddress, "Mgmt " + (dev.mgmtIsIPv4 ? formatIPv4(dev.mgmtIPv4) : formatIPv6(dev.mgmtIPv6))});
  out.push_back({FindInAddress, "Loopback " + formatIPv4(dev.loopbackIPv4)});
  out.push_back({FindInAddress, "Loopback " + formatIPv6(dev.loopbackIPv6)});
  // The interface name is part of each address line, so an interface without addresses adds no
  // text and cannot be found by its name.
  for (const L3Interface* iface : dev.interfaces) {
    if (!iface) continue;
    for (const InterfaceIPv4& a : iface->ipv4)
      out.push_back({FindInAddress, iface->name + " " + formatIPv4(a.address, a.prefix)});
    for (const InterfaceIPv6& a : iface->ipv6)
      out.push_back({FindInAddress, iface->name + " " + formatIPv6(ipv6FromBytes(a.address), a.prefix)});
  }
}

void networkTexts(const L3Network& net, std::vector<FindText>& out) {
  for (const NetworkPrefix4& p : net.ipv4Prefixes) out.push_back({FindInAddress, "Prefix " + formatIPv4(p.address, p.prefix)});
  for (const NetworkPrefix6& p : net.ipv6Prefixes)
    out.push_back({FindInAddress, "Prefix " + formatIPv6(ipv6FromBytes(p.address), p.prefix)});
}

}  // namespace

std::vector<FindText> findTextsOf(const Diagram& d, int32_t slot) {
  std::vector<FindText> out;
  const Element* e = usedElement(d, slot);
  if (!e) return out;
  // The name goes in first even when empty, because build takes the front text as the element's
  // name. strnlen keeps the read inside the array if no terminator is present.
  out.push_back({FindInName, std::string(e->name, strnlen(e->name, sizeof e->name))});
  dataTexts(e->dataValues, out);
  if (e->l3Kind == L3KindDevice && e->l3Device) deviceTexts(*e->l3Device, out);
  if (e->l3Kind == L3KindNetwork && e->l3Network) networkTexts(*e->l3Network, out);
  return out;
}

void FindIndex::build(const Diagram& d) {
  entries_.clear();
  names_.clear();
  const int32_t count = d.elementSlotCount();
  for (int32_t slot = 0; slot < count; ++slot) {
    std::vector<FindText> texts = findTextsOf(d, slot);
    if (texts.empty()) continue;
    const int32_t nameIndex = static_cast<int32_t>(names_.size());
    // Copied before the loop, which moves the texts away. Unused slots get no name, so with slots
    // 0 and 5 in use the name indices are 0 and 1.
    names_.push_back(texts.front().shown);
    for (FindText& t : texts) {
      if (t.shown.empty()) continue;
      // The lower-case copy must come before the move in this list, since the members are
      // evaluated from left to right.
      entries_.push_back({slot, t.where, nameIndex, lowered(t.shown), std::move(t.shown)});
    }
  }
}

std::vector<FindMatch> FindIndex::search(const std::string& query, size_t limit) const {
  std::vector<FindMatch> out;
  const std::string q = lowered(trimmed(query));
  // An empty query would be found at position 0 of every text and so match all elements.
  if (q.empty() || limit == 0) return out;
  int32_t lastSlot = -1;
  for (const Entry& en : entries_) {
    // Works because the entries of one slot are adjacent; -1 equals no slot. The match reported is
    // the earliest text that fits, so a name wins over data and data over addresses.
    if (en.slot == lastSlot) continue;  // this element already matched on an earlier text
    if (en.lower.find(q) == std::string::npos) continue;
    lastSlot = en.slot;
    out.push_back({en.slot, en.where, names_[static_cast<size_t>(en.nameIndex)], en.shown});
    if (out.size() >= limit) break;
  }
  return out;
}

}  // namespace topo
