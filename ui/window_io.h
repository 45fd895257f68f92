#pragma once
#include "meshes/window_record.h"
#include "platform/bytes.h"
#include "ui/window.h"

// Toolkit windows as window records (meshes/window_record.h holds the one reader and writer of
// the format). Cursor positions, pressed flags, scroll positions and the texture of a texture
// view are not stored; a masked edit box (a passphrase) is stored empty.
namespace topo {

// Builds w from a record (focus -1, no owner, linkedObject as given). A record the toolkit
// cannot show (a text area without room for its terminating zero, list rows that do not hold
// the stored row count or selection) fails as a whole: w is left empty and not built.
bool windowFromRecord(const WindowRecord& record, Window& w, Element* linkedObject);
void recordFromWindow(const Window& w, WindowRecord& record);

// Reads one window record into w, as windowFromRecord builds it; a short or damaged record fails
// as a whole and leaves w empty and not built.
bool readWindow(ByteReader& in, Window& w, Element* linkedObject);
void writeWindow(ByteWriter& out, const Window& w);

}  // namespace topo
