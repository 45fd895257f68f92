#pragma once
#include <cstdint>
#include <string>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "model/data_definition.h"
#include "ui/object_windows.h"

// The element properties window (type 0x01) and the edit window of a data-field list: the
// element's data (0x02) and the connector's data (0x07).
//
// The data window edits a working copy of the list that it takes when it opens: the value widgets,
// NEW, DEL, "^" and "v" all act on that copy, and only APPLY or OK hand it to the element or
// connector, as one recorded change (kind 70 or 137) whose before side is the list as it was. So
// CANCEL really leaves the records as they were, and one undo takes back everything one APPLY did.
namespace topo {

// Widget ids of the data window. Entry i of the list uses 50 + 10 i (its "%s (%i)" text),
// 51 + 10 i (the value widget) and, in edit mode, 52 + 10 i "DEL", 53 + 10 i "^" and 54 + 10 i "v".
enum DataWindowWidget : uint16_t {
  DATA_OK = 20, DATA_CANCEL = 21, DATA_APPLY = 22, DATA_NEW = 23, DATA_NEW_KIND = 25,
  DATA_NEW_MIN = 26, DATA_NEW_MAX = 27, DATA_NEW_MULTILINE = 28, DATA_NEW_LINES = 29,
  DATA_NEW_OPTIONS = 30, DATA_NEW_LABEL = 31, DATA_EDIT_MODE = 32,
};
constexpr uint16_t kDataEntryFirstWidget = 50;
constexpr uint16_t kDataEntryStride = 10;
inline uint16_t dataEntryWidget(int index, int part) {
  return static_cast<uint16_t>(kDataEntryFirstWidget + kDataEntryStride * index + part);
}
enum DataEntryPart { ENTRY_TEXT = 0, ENTRY_VALUE = 1, ENTRY_DELETE = 2, ENTRY_UP = 3, ENTRY_DOWN = 4 };
// Widget ids are 16 bits: entries past this many have no ids of their own, so the window shows
// (and stores) only the first ones and leaves the others as they are.
constexpr int kMaxDataWindowEntries = (0xFFFF - 1 - kDataEntryFirstWidget) / kDataEntryStride;

// Rows of the kind list (widget 25) of the "New Data Entry" group.
enum NewEntryKind { NEW_TEXT = 0, NEW_INTEGER = 1, NEW_IPV4 = 2, NEW_IPV6 = 3, NEW_OPTIONS = 4 };

constexpr int kDataWindowWidth = 400;
constexpr int kNewEntryGroupHeight = 200;  // the "New Data Entry" group of edit mode

// What the "New Data Entry" group shows; kept across a new layout so that choosing another kind
// or switching the mode does not throw away what was typed.
struct NewEntryForm {
  int kind = NEW_TEXT;
  std::string label;
  std::string numLines = "1";
  uint8_t multiline = 0;
  std::string minimum = "0", maximum = "0";
  std::string options;
};

// Lays out the data window from the list: removes every widget, sizes the window to 400 wide
// and windowHeight(list) + 35 high below its title (plus the "New Data Entry" group in edit mode)
// and adds the widgets. False when a widget cannot be added.
bool showDataWindow(const DataDefinitionList& list, Window& window, bool editMode,
                    const NewEntryForm& form = NewEntryForm());

// Stores every value widget of the window into its entry of the list with the value setters; a
// refused value (an invalid edit box, a text the setter refuses) leaves its entry unchanged. A
// one-line text longer than an edit box holds is left whole while its box still shows it unchanged.
void storeDataWindowValues(const Window& window, DataDefinitionList& list);

bool openElementPropertiesWindow(AppState& app, EditorHost& host, int32_t slot);
// type: OBJWIN_ELEMENT_DATA or OBJWIN_CONNECTOR_DATA.
bool openDataWindow(AppState& app, EditorHost& host, uint8_t type, int32_t slot);
void dataWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);

}  // namespace topo
