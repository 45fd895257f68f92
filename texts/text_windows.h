#pragma once
#include <cstdint>

// The two windows of a free text box: "Edit Text" (the text, several lines) and "Edit Text
// Properties" (shape, alignment, size, border and colours). Each APPLY is one undoable change.
namespace topo {

struct AppState;
class EditorHost;
struct ObjectWindowAction;

// Widget ids of the two windows.
enum TextWindowWidget : uint16_t {
  TEXTWIN_TEXT = 20,
  TEXTWIN_SHAPE = 20, TEXTWIN_ALIGN = 21, TEXTWIN_BORDER_WIDTH = 22, TEXTWIN_FONT_SIZE = 23,
  TEXTWIN_BORDER_COLOUR = 24, TEXTWIN_BACKGROUND = 25, TEXTWIN_TEXT_COLOUR = 26,
};

// Open the window of the box in `slot` (false, with the message, when it cannot be shown).
bool openEditTextWindow(AppState& app, EditorHost& host, int32_t slot);
bool openTextPropertiesWindow(AppState& app, EditorHost& host, int32_t slot);
// A click in either window that the window list left to its owner.
void textWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);
// The text context menu: item 0 "Edit Text", 1 "Edit Properties".
void runTextMenu(AppState& app, EditorHost& host, int32_t item, int32_t slot);

}  // namespace topo
