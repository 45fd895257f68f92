/*
 * Writes windows and layer-3 records as single-line text that a script can compare. A window is
 * looked up by id, then its state, rectangle and title are written, followed by its widgets.
 * Names, titles and widget texts pass through one quoting routine, so spaces, quotes or line
 * breaks inside them cannot split a reply. The functions take the state as const and build a new
 * string per call.
 */
#include "app/test_control_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editing/app_state.h"
#include "model/address.h"
#include "model/l3.h"

namespace topo {

// The bound is tested before the byte is read, so the text needs no NUL if size is right. For
// example, a"b becomes "a\"b".
std::string quotedControlText(const char* text, size_t size) {
  std::string out = "\"";
  for (const char* p = text; p < text + size && *p; ++p) {
    // Without the unsigned cast, byte 0xE9 would be negative where char is signed, and %02X would
    // print it as FFFFFFE9, cut short by the buffer, instead of E9.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

namespace {

std::string quote(const std::string& text) { return quotedControlText(text.data(), text.size()); }

// The kind picks the data type passed to as<>, so the two must stay paired. A kind without a case
// gives "other", which keeps its id in the reply.
std::string widgetValue(const Widget& wd) {
  switch (wd.kind) {
    case WidgetKind::Label: return "label=" + quote(wd.as<LabelData>()->text);
    case WidgetKind::EditBox: {
      // A masked box (a passphrase) is described as its dots.
      const auto* e = wd.as<EditBoxData>();
      return "edit=" + quote(e->masked ? std::string(std::strlen(e->text), '*') : std::string(e->text));
    }
    case WidgetKind::TextArea: return "area=" + quote(wd.as<TextAreaData>()->text());
    case WidgetKind::Button: return "button=" + quote(wd.as<ButtonData>()->caption);
    case WidgetKind::GroupBox: return "group=" + quote(wd.as<GroupBoxData>()->title);
    case WidgetKind::CheckBox: {
      const auto* c = wd.as<CheckBoxData>();
      // State and caption are joined without a separator: a ticked box captioned Grid gives
      // check=1"Grid".
      return std::string("check=") + (c->state ? "1" : "0") + quote(c->caption);
    }
    case WidgetKind::OptionList: {
      const auto* o = wd.as<OptionListData>();
      std::string out = "options=" + std::to_string(o->selected);
      // A comma ends the selected index and bars part the entries: index 1 of A and B gives
      // options=1,"A"|"B". With no entries the index stands alone.
      for (int i = 0; i < o->count; ++i) out += (i ? "|" : ",") + quote(o->options[i].data());
      return out;
    }
    case WidgetKind::ListBox: {
      const auto* l = wd.as<ListBoxData>();
      std::string out = "list=" + std::to_string(l->selected);
      for (int i = 0; i < l->rowCount; ++i) out += (i ? "|" : ",") + quote(l->rowText(i));
      return out;
    }
    default: return "other";
  }
}

}  // namespace

std::string describeFixedWindow(const AppState& app, int32_t id) {
  // Fixed windows are numbered from 100, so id 103 is index 3 and id 99 gives -1, which the range
  // test below rejects.
  const int index = id - 100;
  // Object windows (an element's remote-access window, ...) by their id as well.
  const Window* found = id >= kFirstObjectWindowId ? app.extraWindows.find(id)
                        : index >= 0 && index < FIXED_WINDOW_COUNT ? &app.fixedWindows[index]
                                                                   : nullptr;
  if (!found) return "@window none";
  return describeWindow(app, *found);
}

std::string describeWindow(const AppState& app, const Window& w) {
  const bool modal = app.windowManager && app.windowManager->modal() == &w;
  // A modal window counts as shown even if isOpen does not report it. Without a window manager
  // both flags are 0.
  const bool shown = app.windowManager && (app.windowManager->isOpen(w) || modal);
  std::string out = std::string("@window shown=") + (shown ? "1" : "0") + " modal=" + (modal ? "1" : "0") +
                    " rect=" + std::to_string(w.left) + "," + std::to_string(w.top) + "," +
                    std::to_string(w.right) + "," + std::to_string(w.bottom) + " title=" + quote(w.title);
  for (const auto& wd : w.widgets) out += " " + std::to_string(wd->id) + ":" + widgetValue(*wd);
  return out;
}

// Elements appear in slot order under their slot number; unused slots and elements without a
// layer-3 kind are left out, so the numbers may have gaps.
std::string describeL3Records(const AppState& app) {
  std::string out = "@l3";
  if (!app.diagram) return out;
  const Diagram& d = *app.diagram;
  for (int32_t i = 0; i < d.elementSlotCount(); ++i) {
    const Element* e = usedElement(d, i);
    if (!e || e->l3Kind == L3None) continue;
    out += " E" + std::to_string(i) + "{";
    // Kind and pointer are both tested, so a kind whose record is null ends in the "empty" branch
    // instead of being dereferenced.
    if (e->l3Kind == L3KindDevice && e->l3Device) {
      const L3Device& dev = *e->l3Device;
      out += "device name=" + quote(dev.name) + " mgmt=" + formatIPv4(dev.mgmtIPv4) +
             " community=" + quote(dev.community) + " if=[";
      std::vector<std::string> ifs;
      for (const L3Interface* f : dev.interfaces) {
        if (!f) continue;
        std::string s = quote(f->name);
        for (const InterfaceIPv4& a : f->ipv4) s += " " + formatIPv4(a.address, a.prefix);
        s += f->connector ? " linked" : " unlinked";
        ifs.push_back(s);
      }
      // Sorting makes the reply independent of the order in which the device holds its interfaces.
      // The order is textual: "eth10" comes before "eth2".
      std::sort(ifs.begin(), ifs.end());
      for (size_t k = 0; k < ifs.size(); ++k) out += (k ? ";" : "") + ifs[k];
      out += "]";
    } else if (e->l3Kind == L3KindNetwork && e->l3Network) {
      const L3Network& net = *e->l3Network;
      out += "network v4=[";
      for (size_t k = 0; k < net.ipv4Prefixes.size(); ++k)
        out += (k ? ";" : "") + formatIPv4(net.ipv4Prefixes[k].address, net.ipv4Prefixes[k].prefix);
      out += "] members=" + std::to_string(net.interfaces.size());
    } else {
      out += "kind=" + std::to_string(e->l3Kind) + " empty";
    }
    out += "}";
  }
  return out;
}

}  // namespace topo
