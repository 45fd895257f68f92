#pragma once
#include <string>

namespace topo {

struct GraphicsContext;

// The text of the system clipboard (the X11 clipboard, through the engine's OS operator), or ""
// when there is none, it holds no text, or there is no engine.
std::string readClipboardText(const GraphicsContext* ctx);

}  // namespace topo
