/*
 * Copies the clipboard text into a string, checking context, device, operator and text in turn; a
 * null gives "".
 */
#include "ui/clipboard.h"

#include "model/graphics_context.h"

namespace topo {

std::string readClipboardText(const GraphicsContext* ctx) {
  if (!ctx || !ctx->device) return {};
  irr::IOSOperator* os = ctx->device->getOSOperator();
  if (!os) return {};
  const irr::c8* text = os->getTextFromClipboard();
  return text ? std::string(text) : std::string();
}

}  // namespace topo
