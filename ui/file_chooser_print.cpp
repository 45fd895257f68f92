/*
 * Takes one frame through a modal dialog to a printer or a file. printView stores the turned frame
 * and shows the window, and clicks and keys lead to printSelected, which either prints at once or
 * opens the save chooser. While choosingFile_ is set, input goes to the chooser, and afterChooser
 * acts on its result. Every ending passes through finish, which clears wm_ so that isPending turns
 * false and later input is refused.
 */
#include "ui/file_chooser_print.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/print_file.h"
#include "platform/text_encoding.h"

namespace topo {

namespace {

constexpr UiRect kPrintRect{312, 200, 712, 430};

// Only s is lowered, so tail must already be in lower case.
bool endsWithNoCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = s[s.size() - tail.size() + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != tail[i]) return false;
  }
  return true;
}

}  // namespace

bool pictureFromImage(irr::video::IImage* image, print::RgbPicture& out) {
  if (!image || image->getColorFormat() != irr::video::ECF_R8G8B8) return false;
  const irr::core::dimension2du size = image->getDimension();
  if (size.Width == 0 || size.Height == 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(image->lock());
  if (!bytes) return false;
  out.width = static_cast<int>(size.Width);
  out.height = static_cast<int>(size.Height);
  out.rgb.resize(size_t(out.width) * out.height * 3);
  // Copied row by row because the engine's rows may be padded: the source advances by the pitch,
  // the result by exactly width * 3 bytes. A picture 5 pixels wide uses 15 bytes a row in out,
  // whatever the pitch.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.rgb.data() + size_t(y) * out.width * 3, bytes + size_t(y) * image->getPitch(),
                size_t(out.width) * 3);
  image->unlock();
  return true;
}

PrintDialog::PrintDialog(print::PrintTools tools)
    : tools_(std::move(tools)), page_(print::defaultPage()) {}

bool PrintDialog::printView(WindowManager& wm, irr::video::IImage* frame, uint64_t now) {
  print::RgbPicture picture;
  if (!pictureFromImage(frame, picture)) return false;
  return printView(wm, picture, now);
}

bool PrintDialog::printView(WindowManager& wm, const print::RgbPicture& frame, uint64_t now) {
  // Turning the frame comes first, so a frame that cannot be used leaves the window as it was.
  if (!print::turnFrameForPage(frame, picture_)) return false;
  // A window still shown from an earlier call is closed before its widgets are cleared and
  // rebuilt.
  if (wm.modal() == &window_) wm.closeModal();
  clearWindow(window_);
  message_.clear();
  writtenFile_.clear();
  choosingFile_ = false;
  destinations_ = print::listPrinters(tools_);
  // The two file rows must stay last, PDF before PNG: the icons below and printSelected recognise
  // them by their distance from the end.
  destinations_.push_back(kPdfFileDestination);
  destinations_.push_back(kPngFileDestination);
  std::vector<ListRow> rows;
  for (size_t i = 0; i < destinations_.size(); ++i)
    rows.push_back({i + 2 < destinations_.size() ? kNoRowIcon : uint8_t(FILE_ICON_FILE),
                    destinations_[i]});
  bool ok = buildWindow(window_, "Print", kPrintWindowId, kPrintRect, now);
  ok = ok && addLabel(window_, 5, {10, 5, 390, 20}, "Print to:");
  ok = ok && addListBox(window_, PRINT_DESTINATIONS, {10, 25, 390, 175}, rows, 0);
  ok = ok && addButton(window_, PRINT_OK, {110, 190, 190, 207}, "PRINT", "PRINT");
  ok = ok && addButton(window_, PRINT_CANCEL, {210, 190, 290, 207}, "CANCEL", "CANCEL");
  if (!ok) {
    clearWindow(window_);
    return false;
  }
  window_.focusIndex = 1;  // the list: Up and Down choose at once
  outcome_ = PrintOutcome::Pending;
  wm_ = &wm;
  wm.showModal(&window_);
  return true;
}

// The one way out of the dialog. The window is closed only if it is the modal one, since the
// chooser may have taken that place, and a chooser still open is cancelled with it. wm_ is cleared
// last because closing needs it.
void PrintDialog::finish(PrintOutcome outcome, const std::string& message) {
  outcome_ = outcome;
  message_ = platform::displayFromUtf8(message);  // it may hold a path, UTF-8 as on the disk
  choosingFile_ = false;
  if (wm_ && wm_->modal() == &window_) wm_->closeModal();
  if (chooser_.isPending()) chooser_.cancel();
  releaseButtons(window_);
  wm_ = nullptr;
}

void PrintDialog::printSelected(uint64_t now) {
  // While the chooser is open a second request is ignored, so it cannot be started twice.
  if (!isPending() || choosingFile_) return;
  auto* list = widgetDataAs<ListBoxData>(window_, PRINT_DESTINATIONS);
  if (!list || list->selected < 0 || list->selected >= static_cast<int>(destinations_.size()))
    return;
  const size_t row = static_cast<size_t>(list->selected);
  // With two printers there are four rows: 0 and 1 are printers, 2 is the PDF file and 3 the PNG
  // file, for which row + 1 equals the size.
  if (row + 2 >= destinations_.size()) {
    pngFile_ = row + 1 == destinations_.size();
    choosingFile_ = chooser_.chooseSaveFile(*wm_, pngFile_ ? "PNG File" : "PDF File",
                                            "Print to File", pngFile_ ? "png" : "pdf", "", now);
    if (!choosingFile_) finish(PrintOutcome::Failed, "Cannot show the file chooser.");
    return;
  }
  // A printer: the page goes to CUPS as a PDF in a private temporary file.
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/topolumina-print-XXXXXX.pdf";
  // mkstemps writes the generated name into its argument, so it needs a writable, zero-terminated
  // buffer. The 4 is the length of ".pdf", which has to stay behind the six X characters.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  int fd = mkstemps(name.data(), 4);
  if (fd < 0) {
    finish(PrintOutcome::Failed, "Cannot create the print file.");
    return;
  }
  // The call has already created the file and so reserved its name; from here on only the path is
  // used.
  close(fd);
  const std::string file = name.data();
  std::string error;
  bool printed = print::writePagePdf(file, picture_, page_, error) &&
                 print::sendToPrinter(tools_, destinations_[row], file, error);
  // Reached whether printing worked or not, so a failed job leaves no temporary file behind. If
  // writing fails, nothing is sent and error holds the writer's text.
  unlink(file.c_str());
  if (printed) finish(PrintOutcome::Printed, "");
  else finish(PrintOutcome::Failed, error);
}

void PrintDialog::afterChooser() {
  // Called after every event passed to the chooser, most of which do not end the choice.
  if (chooser_.isPending()) return;
  choosingFile_ = false;
  if (chooser_.result() != FileChoice::Chosen) {
    // Back to the choice of destination.
    if (wm_) wm_->showModal(&window_);
    return;
  }
  // Printing to a file adds its extension when it is missing; a file of that name was not the
  // one the chooser asked about, so it is never replaced silently.
  std::string path = chooser_.path();
  const std::string extension = pngFile_ ? ".png" : ".pdf";
  // "plan" becomes "plan.png", while "plan.PNG" is kept and the chooser has already asked about
  // replacing it.
  if (!endsWithNoCase(path, extension)) {
    path += extension;
    struct stat st;
    if (path.size() > kMaxChosenPath) {
      finish(PrintOutcome::Failed, "The path is longer than 511 characters.");
      return;
    }
    // lstat does not follow links, so even a dangling link counts as an existing name.
    if (lstat(path.c_str(), &st) == 0) {
      finish(PrintOutcome::Failed, path + " already exists.");
      return;
    }
  }
  std::string error;
  bool written = pngFile_ ? print::writePagePng(path, picture_, page_, error)
                          : print::writePagePdf(path, picture_, page_, error);
  if (!written) {
    finish(PrintOutcome::Failed, error);
    return;
  }
  writtenFile_ = path;
  finish(PrintOutcome::Printed, "");
}

bool PrintDialog::handleClick(const UiHit& hit, bool doubleClick, uint64_t now) {
  if (!isPending()) return false;
  if (choosingFile_) {
    bool used = chooser_.handleClick(hit, doubleClick, now);
    afterChooser();
    return used;
  }
  if (hit.window != &window_) return false;
  if (hit.code == HIT_CLOSE_BOX) {
    finish(PrintOutcome::Cancelled, "");
    return true;
  }
  if (hit.code != HIT_WINDOW) return true;
  // The focus tells which widget was clicked. A single click in the list only selects a row; a
  // double click also prints.
  const uint16_t id = focusedWidgetId(window_);
  releaseButtons(window_);
  if (id == PRINT_OK || (id == PRINT_DESTINATIONS && doubleClick)) printSelected(now);
  else if (id == PRINT_CANCEL) finish(PrintOutcome::Cancelled, "");
  // A click may have left the focus on a button; the list takes it back unless the dialog has
  // ended or the chooser is open.
  if (isPending() && !choosingFile_) window_.focusIndex = 1;
  return true;
}

bool PrintDialog::handleKey(int key, wchar_t character, bool control, bool shift,
                            const char* clipboard, uint64_t now) {
  if (!isPending()) return false;
  if (choosingFile_) {
    bool used = chooser_.handleKey(key, character, control, shift, clipboard, now);
    afterChooser();
    return used;
  }
  if (key == kKeyEscape) {
    finish(PrintOutcome::Cancelled, "");
    return true;
  }
  if (key == KEY_CODE_RETURN) {
    printSelected(now);
    return true;
  }
  // Keys other than Escape and Return always go to the list.
  window_.focusIndex = 1;
  return keyToWindow(window_, key, character, control, shift, clipboard);
}

}  // namespace topo
