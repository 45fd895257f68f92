/*
 * Prints the current view by drawing one interface-free frame, handing its picture to the print
 * dialog and making that dialog modal. Clicks and keys are passed on to the dialog, and after such
 * input afterPrintInput checks whether it has finished and, if so, ends the modal state.
 */
#include "editing/commands_print.h"

#include <irrlicht.h>

#include "editing/commands_common.h"
#include "scene/frame_capture.h"

namespace topo {

namespace {

// The frame without the interface: only the scene, on the print background. The picture is
// taken from the back buffer before the frame is shown.
irr::video::IImage* drawPrintFrame(GraphicsContext& g) {
  if (!g.driver || !g.sceneManager) return nullptr;
  g.driver->beginScene(true, true, irr::video::SColor(kPrintBackground));
  g.sceneManager->drawAll();
  irr::video::IImage* picture = captureBackBuffer(g.driver);
  g.driver->endScene();
  return picture;
}

void afterPrintInput(AppState& app, EditorHost& host) {
  PrintDialog* dialog = app.printDialog.get();
  if (!dialog || dialog->isPending()) return;
  // Cleared before the error is shown, so a modal state that showError might set is not
  // overwritten.
  app.modalState = MODAL_NONE;
  if (dialog->outcome() == PrintOutcome::Failed) showError(app, host, "Error", dialog->message().c_str());
}

}  // namespace

void startPrint(AppState& app, EditorHost& host) {
  irr::video::IImage* picture = app.graphics ? drawPrintFrame(*app.graphics) : nullptr;
  bool shown = false;
  if (picture && app.windowManager) {
    // The dialog is created at the first print and reused by later ones.
    if (!app.printDialog) app.printDialog = std::make_unique<PrintDialog>();
    shown = app.printDialog->printView(*app.windowManager, picture, host.now());
  }
  // The reference from the capture is given up whether or not the window opened, and also when
  // there is no window manager.
  if (picture) picture->drop();
  if (!shown) {
    showError(app, host, "Error", "This platform does not yet support printing.");
    return;
  }
  app.modalState = MODAL_PRINT;
}

void printWindowClick(AppState& app, EditorHost& host, const UiHit& hit, bool doubleClick) {
  if (!app.printDialog) return;
  app.printDialog->handleClick(hit, doubleClick, host.now());
  afterPrintInput(app, host);
}

void printWindowKey(AppState& app, EditorHost& host, int key, wchar_t character, bool control, bool shift,
                    const char* clipboard) {
  if (!app.printDialog) return;
  app.printDialog->handleKey(key, character, control, shift, clipboard, host.now());
  afterPrintInput(app, host);
}

}  // namespace topo
