#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/file_chooser_listing.h"
#include "ui/window.h"
#include "ui/window_manager.h"

// The program's file chooser: the open and save dialogs drawn with the program's own toolkit.
// The frame loop keeps running while it is shown, so choosing is a small state machine rather
// than a blocking call: chooseOpenFile or chooseSaveFile shows the chooser as the modal window,
// the owner (in its modal state) hands every click and key of the modal window to handleClick
// and handleKey, and reads result() until it is no longer pending. The chooser closes its own
// windows when the choice ends.
//
// Open: the chosen file must exist (and be a regular file). Save: the typed name is taken as
// given (no extension is added here; the save operations add theirs) and an existing file is
// only returned after a second step has asked whether to replace it.
namespace topo {

enum class FileChooserKind { Open, Save };
enum class FileChoice { Pending, Chosen, Cancelled };

// Window ids of the chooser and of its "replace?" question (the fixed windows use 100 to 126).
constexpr int32_t kFileChooserWindowId = 130;
constexpr int32_t kReplaceQuestionWindowId = 131;

// Widget ids in the chooser's window.
enum FileChooserWidget : uint16_t {
  CHOOSER_LIST = 10,
  CHOOSER_NAME = 11,
  CHOOSER_FILTER = 12,
  CHOOSER_MESSAGE = 13,
  CHOOSER_ACCEPT = 14,
  CHOOSER_CANCEL = 15,
  CHOOSER_FOLDER = 20,
};
// Widget ids in the question window.
enum ReplaceQuestionWidget : uint16_t { QUESTION_YES = 10, QUESTION_NO = 11 };

constexpr int kKeyEscape = 0x1B;

class FileChooser {
 public:
  FileChooser();
  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;

  // Shows the open dialog as the modal window: the file-type name (for example "Topolumina
  // Diagram"), the title ("Load Diagram"), the extensions without the point. The list starts in
  // startFolder; an empty or unreadable one means the folder the last choice ended in (the
  // process's working directory the first time), then the home folder, then "/".
  bool chooseOpenFile(WindowManager& wm, const std::string& typeName, const std::string& title,
                      const std::vector<std::string>& extensions, const std::string& startFolder,
                      uint64_t now);
  // The save dialog, with one extension.
  bool chooseSaveFile(WindowManager& wm, const std::string& typeName, const std::string& title,
                      const std::string& extension, const std::string& startFolder, uint64_t now);

  // A click the window manager routed while the chooser was modal; doubleClick for the
  // engine's double-click event (a double click on a folder enters it, on a file chooses it).
  // False when the hit was not in one of the chooser's windows.
  bool handleClick(const UiHit& hit, bool doubleClick, uint64_t now);
  // A key press while the chooser is modal: Escape cancels, Return accepts, Up and Down move
  // through the list, anything else edits the name (`character` is a Unicode character, as
  // the engine reports it). True when the chooser used the key.
  bool handleKey(int key, wchar_t character, bool control, bool shift, const char* clipboard,
                 uint64_t now);

  // Closes the chooser as cancelled (the owner's own way out, for example on a close request).
  void cancel();

  FileChoice result() const { return result_; }
  bool isPending() const { return result_ == FileChoice::Pending && wm_ != nullptr; }
  // The chosen full path (at most 511 characters); empty unless result() is Chosen.
  const std::string& path() const { return path_; }

  // ---- state, readable by owners and tests ----
  FileChooserKind kind() const { return kind_; }
  const std::string& folder() const { return folder_; }
  const std::vector<ChooserEntry>& entries() const { return entries_; }
  const std::string& message() const { return message_; }
  bool askingToReplace() const { return asking_; }
  Window& window() { return window_; }
  Window& question() { return question_; }

  // ---- operations behind the buttons and keys ----
  // Lists another folder (relative names are taken from the current one); false with a
  // message, and the current folder kept, when it cannot be listed or its path is too long.
  bool enterFolder(const std::string& path);
  // The OPEN/SAVE button and Return: applies the open or save rule to the typed name, or
  // enters the selected folder when the list has the focus.
  void accept(uint64_t now);
  // Sets the typed name (cut to 255 characters), cursor at its end.
  void setName(const std::string& name);
  std::string name() const;
  // Selects a row of the list (-1 none) as a click would; a file's name goes into the name box.
  void selectRow(int row);
  int selectedRow() const;

  // Names on the disk are UTF-8; the list, the name box and the messages show them as the fonts
  // can (platform/text_encoding.h): a character without a glyph is shown as "?".
  static std::string shownName(const ChooserEntry& entry);
  // The file name on the disk that the name box's text means: a listed entry whose shown name
  // it is (so an entry shown with "?" still opens the real file), else the typed text as UTF-8.
  std::string fileNameOf(const std::string& typed) const;

 private:
  bool begin(WindowManager& wm, FileChooserKind kind, const std::string& typeName,
             const std::string& title, const std::vector<std::string>& extensions,
             const std::string& startFolder, uint64_t now);
  void buildChooserWindow(const std::string& title, const std::string& typeName, uint64_t now);
  void fillList();
  void setMessage(const std::string& text);
  void showQuestion(uint64_t now);
  void answerQuestion(bool replace);
  void finish(FileChoice choice, const std::string& path);
  int widgetIndex(uint16_t id) const;
  void focusWidget(uint16_t id);
  bool listHasFocus() const;

  Window window_;
  Window question_;
  WindowManager* wm_ = nullptr;
  FileChooserKind kind_ = FileChooserKind::Open;
  std::vector<std::string> extensions_;
  std::string folder_;
  std::string lastFolder_;  // where the last choice ended; the next one starts there
  std::vector<ChooserEntry> entries_;
  std::string message_;
  std::string path_;
  std::string pendingPath_;  // the existing file the question asks about
  FileChoice result_ = FileChoice::Cancelled;
  bool asking_ = false;
};

}  // namespace topo
