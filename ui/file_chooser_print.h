#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/print_job.h"
#include "platform/print_page.h"
#include "ui/file_chooser.h"

// The print window: the picture of the frame goes to a CUPS printer or into a PDF or PNG file.
// Like the file chooser it is a modal window with a small state machine, so the frame loop
// keeps drawing: printView shows it, the owner routes the modal window's clicks and keys to
// handleClick and handleKey and reads outcome() until it is no longer pending; a failure
// leaves its text in message() for the owner's message window.
namespace topo {

constexpr int32_t kPrintWindowId = 132;
enum PrintWidget : uint16_t {
  PRINT_DESTINATIONS = 10,
  PRINT_OK = 11,
  PRINT_CANCEL = 12,
};
enum class PrintOutcome { Pending, Printed, Cancelled, Failed };

// The rows after the printers.
constexpr const char* kPdfFileDestination = "PDF file";
constexpr const char* kPngFileDestination = "PNG file";

// Copies an engine picture of the frame; false unless it is 24-bit red/green/blue, the only
// format the page is built from.
bool pictureFromImage(irr::video::IImage* image, print::RgbPicture& out);

class PrintDialog {
 public:
  explicit PrintDialog(print::PrintTools tools = {});
  PrintDialog(const PrintDialog&) = delete;
  PrintDialog& operator=(const PrintDialog&) = delete;

  // False, showing nothing, when the frame is not a 24-bit picture (the caller says "This
  // platform does not yet support printing."); otherwise the print window becomes the modal
  // window, listing the CUPS printers, "PDF file" and "PNG file".
  bool printView(WindowManager& wm, irr::video::IImage* frame, uint64_t now);
  bool printView(WindowManager& wm, const print::RgbPicture& frame, uint64_t now);

  bool handleClick(const UiHit& hit, bool doubleClick, uint64_t now);
  // Escape cancels, Return prints to the selected destination, Up and Down choose it.
  bool handleKey(int key, wchar_t character, bool control, bool shift, const char* clipboard,
                 uint64_t now);

  PrintOutcome outcome() const { return outcome_; }
  bool isPending() const { return outcome_ == PrintOutcome::Pending && wm_ != nullptr; }
  const std::string& message() const { return message_; }
  // The file written by the last print to a file.
  const std::string& writtenFile() const { return writtenFile_; }

  Window& window() { return window_; }
  FileChooser& chooser() { return chooser_; }
  const std::vector<std::string>& destinations() const { return destinations_; }
  const print::RgbPicture& pagePicture() const { return picture_; }
  void setPage(const print::PageSize& page) { page_ = page; }

  // Prints to the selected destination (the PRINT button).
  void printSelected(uint64_t now);

 private:
  void finish(PrintOutcome outcome, const std::string& message);
  void afterChooser();

  print::PrintTools tools_;
  print::PageSize page_;
  print::RgbPicture picture_;  // the frame turned for the page
  Window window_;
  FileChooser chooser_;
  WindowManager* wm_ = nullptr;
  std::vector<std::string> destinations_;
  bool choosingFile_ = false;
  bool pngFile_ = false;
  PrintOutcome outcome_ = PrintOutcome::Cancelled;
  std::string message_;
  std::string writtenFile_;
};

}  // namespace topo
