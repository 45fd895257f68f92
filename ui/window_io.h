#pragma once
#include "platform/bytes.h"
#include "ui/window.h"

// The window record stored inside diagram and mesh-group files: title (128 bytes), id, the
// rectangle, the widget count, then per widget its id, kind, rectangle and payload, all
// little-endian. Cursor positions, pressed flags and scroll positions are not stored.
namespace topo {

// Reads one window record into w. On success w is built (focus -1, no owner, linkedObject as
// given). A short or damaged record fails as a whole: w is left empty and not built.
bool readWindow(ByteReader& in, Window& w, Element* linkedObject);
void writeWindow(ByteWriter& out, const Window& w);

}  // namespace topo
