/*
 * Lets the user pick a file to open or a path to save to, in a modal window driven by clicks and
 * keys. Starting it builds the window, lists a folder and sets the result to pending; later input
 * leads to accept(), cancel() or the question about replacing a file, and finish() records the
 * outcome and closes the window. Entries and paths hold names as they are on the disk, in UTF-8,
 * while the widgets hold display bytes, so names are converted between the two. List row n stands
 * for entries_[n], which is why enterFolder() refills both together.
 */
#include "ui/file_chooser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "platform/text_encoding.h"

namespace topo {

namespace {

// The chooser is 700 pixels wide, so widgets ending at 690 keep a margin of 10. Both windows are
// centred on x = 512: (162 + 862) / 2 and (262 + 762) / 2.
constexpr UiRect kChooserRect{162, 100, 862, 545};
constexpr UiRect kQuestionRect{262, 250, 762, 345};

// Gives "" when the working folder cannot be read; begin() skips empty candidates.
std::string currentFolder() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer)) return buffer;
  return {};
}

// A label shows at most 255 characters: a long folder keeps its end, where the user is.
std::string fitLabel(const std::string& prefix, const std::string& text) {
  // With "Look in: " (9 characters) the room is 255 - 9 = 246, so a longer folder becomes "..."
  // and its last 243 characters. The prefix must stay short, as these sizes are unsigned.
  const size_t room = kWidgetTextSize - 1 - prefix.size();
  if (text.size() <= room) return prefix + text;
  return prefix + "..." + text.substr(text.size() - (room - 3));
}

}  // namespace

FileChooser::FileChooser() { lastFolder_ = currentFolder(); }

bool FileChooser::chooseOpenFile(WindowManager& wm, const std::string& typeName,
                                 const std::string& title,
                                 const std::vector<std::string>& extensions,
                                 const std::string& startFolder, uint64_t now) {
  return begin(wm, FileChooserKind::Open, typeName, title, extensions, startFolder, now);
}

bool FileChooser::chooseSaveFile(WindowManager& wm, const std::string& typeName,
                                 const std::string& title, const std::string& extension,
                                 const std::string& startFolder, uint64_t now) {
  std::vector<std::string> extensions;
  // Without an extension the list stays empty, which is not the same as a list holding one empty
  // string.
  if (!extension.empty()) extensions.push_back(extension);
  return begin(wm, FileChooserKind::Save, typeName, title, extensions, startFolder, now);
}

bool FileChooser::begin(WindowManager& wm, FileChooserKind kind, const std::string& typeName,
                        const std::string& title, const std::vector<std::string>& extensions,
                        const std::string& startFolder, uint64_t now) {
  // An earlier choice may still be on the screen. Its modal window is closed before the widgets
  // are cleared, and only if it is one of ours, so another dialog stays up.
  if (wm_ && (wm_->modal() == &window_ || wm_->modal() == &question_)) wm_->closeModal();
  clearWindow(window_);
  clearWindow(question_);
  kind_ = kind;
  extensions_ = extensions;
  path_.clear();
  pendingPath_.clear();
  message_.clear();
  asking_ = false;
  wm_ = nullptr;
  // Stays cancelled through the early returns below; it becomes pending only once the window is
  // built and a folder is listed.
  result_ = FileChoice::Cancelled;
  buildChooserWindow(title, typeName, now);
  if (!window_.isBuilt) return false;

  // Set before the loop because enterFolder() joins a relative candidate to folder_.
  folder_ = currentFolder();
  const std::string candidates[] = {startFolder, lastFolder_, currentFolder(),
                                    platform::profileFolder(), "/"};
  bool listed = false;
  for (const std::string& c : candidates) {
    if (c.empty()) continue;
    // The assignment is intended: the first candidate that can be listed ends the search, with "/"
    // as the last resort.
    if ((listed = enterFolder(c))) break;
  }
  if (!listed) return false;
  setMessage("");

  result_ = FileChoice::Pending;
  wm_ = &wm;
  wm.showModal(&window_);
  window_.openTime = now;
  focusWidget(CHOOSER_NAME);
  return true;
}

// Each widget is added only if the steps before it succeeded. A failure clears the window, and
// begin() sees that through isBuilt. The fixed captions share the id 5, as nothing here looks them
// up.
void FileChooser::buildChooserWindow(const std::string& title, const std::string& typeName,
                                     uint64_t now) {
  const bool save = kind_ == FileChooserKind::Save;
  bool ok = buildWindow(window_, title.c_str(), kFileChooserWindowId, kChooserRect, now);
  ok = ok && addLabel(window_, CHOOSER_FOLDER, {10, 5, 690, 20}, "");
  ok = ok && addListBox(window_, CHOOSER_LIST, {10, 25, 690, 340}, std::vector<ListRow>{}, -1);
  ok = ok && addLabel(window_, 5, {10, 352, 100, 367}, "File name:");
  ok = ok && addEditBox(window_, CHOOSER_NAME, {100, 350, 560, 368}, "", VALIDATE_ANY, 0, 0);
  ok = ok && addLabel(window_, 5, {10, 377, 100, 392}, "Files of type:");
  ok = ok && addLabel(window_, CHOOSER_FILTER, {100, 377, 560, 392},
                      filterLine(typeName, extensions_).c_str());
  ok = ok && addButton(window_, CHOOSER_ACCEPT, {580, 350, 690, 368}, save ? "SAVE" : "OPEN",
                       save ? "SAVE" : "OPEN");
  ok = ok && addButton(window_, CHOOSER_CANCEL, {580, 375, 690, 393}, "CANCEL", "CANCEL");
  ok = ok && addLabel(window_, CHOOSER_MESSAGE, {10, 405, 690, 420}, "");
  if (!ok) clearWindow(window_);
}

int FileChooser::widgetIndex(uint16_t id) const {
  for (size_t i = 0; i < window_.widgets.size(); ++i)
    if (window_.widgets[i]->id == id) return static_cast<int>(i);
  return -1;
}

// Moves the focus, and in the name box also puts the cursor behind the last character. For the
// list only the focus changes.
void FileChooser::focusWidget(uint16_t id) {
  window_.focusIndex = widgetIndex(id);
  if (auto* e = widgetDataAs<EditBoxData>(window_, id))
    e->cursor = static_cast<int32_t>(strnlen(e->text, kWidgetTextSize - 1));
}

bool FileChooser::listHasFocus() const { return focusedWidgetId(window_) == CHOOSER_LIST; }

// Takes UTF-8 and converts it for display, so callers must not pass text that is already in
// display bytes.
void FileChooser::setMessage(const std::string& text) {
  message_ = platform::displayFromUtf8(text);
  if (auto* l = widgetDataAs<LabelData>(window_, CHOOSER_MESSAGE))
    copyFixedText(l->text, sizeof l->text, message_.c_str());
}

// Takes display bytes, unlike setMessage(); entry names go through shownName() first.
void FileChooser::setName(const std::string& name) {
  setEditText(window_, CHOOSER_NAME, name.c_str());
  if (auto* e = widgetDataAs<EditBoxData>(window_, CHOOSER_NAME))
    e->cursor = static_cast<int32_t>(strnlen(e->text, kWidgetTextSize - 1));
}

std::string FileChooser::name() const {
  const char* text = widgetText(window_, CHOOSER_NAME);
  return text ? std::string(text) : std::string();
}

// Checks the list's selection against entries_, so a result of 0 or more can index entries_
// directly.
int FileChooser::selectedRow() const {
  auto* l = widgetDataAs<ListBoxData>(window_, CHOOSER_LIST);
  if (!l || l->selected < 0 || l->selected >= static_cast<int>(entries_.size())) return -1;
  return l->selected;
}

// A row out of range clears the selection. A file's name is copied into the name box, while a
// folder leaves the box as it was.
void FileChooser::selectRow(int row) {
  auto* l = widgetDataAs<ListBoxData>(window_, CHOOSER_LIST);
  if (!l) return;
  l->selected = (row >= 0 && row < l->rowCount) ? row : -1;
  l->lastHit = l->selected;
  if (l->selected >= 0 && !entries_[l->selected].isFolder) setName(shownName(entries_[l->selected]));
}

std::string FileChooser::shownName(const ChooserEntry& entry) {
  return platform::displayFromUtf8(entry.name);
}

// Turns the shown text back into the name on the disk. Two different names can look the same once
// shown, so the listed entries are consulted before the plain conversion is used. Text with a
// slash is a path and skips that search.
std::string FileChooser::fileNameOf(const std::string& typed) const {
  const std::string encoded = platform::utf8FromDisplay(typed);
  if (typed.find('/') != std::string::npos) return encoded;
  // A name that exists as typed is that file; else the shown name of a listed entry means the
  // entry, the selected one first (two names the fonts cannot show may look the same).
  for (const ChooserEntry& e : entries_)
    if (e.name == encoded) return encoded;
  const int row = selectedRow();
  if (row >= 0 && shownName(entries_[row]) == typed) return entries_[row].name;
  for (const ChooserEntry& e : entries_)
    if (shownName(e) == typed) return e.name;
  return encoded;
}

void FileChooser::fillList() {
  auto* l = widgetDataAs<ListBoxData>(window_, CHOOSER_LIST);
  if (!l) return;
  // Each row is packed as an icon byte, the shown name and a zero, so a name of five bytes takes
  // seven. The rows must be complete before indexListRows() runs over them.
  std::vector<uint8_t> rows;
  for (const ChooserEntry& e : entries_) {
    rows.push_back(e.icon);
    const std::string shown = shownName(e);
    rows.insert(rows.end(), shown.begin(), shown.end());
    rows.push_back(0);
  }
  l->rows = std::move(rows);
  l->rowCount = static_cast<int32_t>(entries_.size());
  l->selected = -1;
  l->firstVisible = 0;
  l->lastHit = -1;
  indexListRows(*l);
  if (auto* f = widgetDataAs<LabelData>(window_, CHOOSER_FOLDER)) {
    std::string text = fitLabel("Look in: ", platform::displayFromUtf8(folder_));
    copyFixedText(f->text, sizeof f->text, text.c_str());
  }
}

// Works on local copies until the listing has succeeded, so a failure leaves the current folder
// and list as they were and only sets a message.
bool FileChooser::enterFolder(const std::string& path) {
  std::string full = path;
  // "~/docs" becomes the profile folder followed by "/docs", as substr(1) drops just the tilde. A
  // form like "~name" is not expanded and counts as a relative name.
  if (full == "~" || full.rfind("~/", 0) == 0) full = platform::profileFolder() + full.substr(1);
  if (full.empty() || full[0] != '/') full = joinPath(folder_, full);
  char resolved[PATH_MAX];
  if (!realpath(full.c_str(), resolved)) {
    setMessage("Cannot open the folder " + normalisePath(full) + ": " + std::strerror(errno));
    return false;
  }
  std::string canonical = resolved;
  // The limit applies to the resolved path, which can be longer than the typed one when links are
  // followed.
  if (canonical.size() > kMaxChosenPath) {
    setMessage("The path is longer than 511 characters.");
    return false;
  }
  std::vector<ChooserEntry> entries;
  std::string error;
  if (!listFolder(canonical, extensions_, entries, error)) {
    setMessage(error);
    return false;
  }
  // Both members are replaced before fillList(), which reads them for the rows and the folder
  // label.
  folder_ = canonical;
  entries_ = std::move(entries);
  fillList();
  setMessage("");
  return true;
}

// Return, the OPEN or SAVE button and a double click on a file end up here. A folder is entered
// and the chooser stays open; a file finishes the choice, or raises the question when saving would
// replace something.
void FileChooser::accept(uint64_t now) {
  if (asking_) return;
  const int row = selectedRow();
  const std::string typed = name();
  // A selected folder wins only while the list has the focus or the name box is empty; otherwise
  // the typed name decides, even with a folder row still selected.
  if (row >= 0 && entries_[row].isFolder && (listHasFocus() || typed.empty())) {
    enterFolder(joinPath(folder_, entries_[row].name));
    return;
  }
  if (typed.empty()) {
    setMessage("Type a file name or choose a file from the list.");
    return;
  }
  // From here on the name is what it is on the disk: UTF-8. Messages show it again.
  const std::string name = fileNameOf(typed);
  std::string full = name;
  if (full == "~" || full.rfind("~/", 0) == 0) full = platform::profileFolder() + full.substr(1);
  if (full[0] != '/') full = joinPath(folder_, full);
  full = normalisePath(full);
  if (full.size() > kMaxChosenPath) {
    setMessage("The path is longer than 511 characters.");
    return;
  }
  struct stat st;
  const bool exists = stat(full.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    // The name is cleared only if the folder opened, so after a failure the user can correct the
    // typed text.
    if (enterFolder(full)) setName("");
    return;
  }
  if (kind_ == FileChooserKind::Open) {
    if (!exists) {
      setMessage(name + ": File not found. Check the file name and try again.");
    } else if (!S_ISREG(st.st_mode)) {
      setMessage(name + " is not a regular file.");
    } else {
      finish(FileChoice::Chosen, full);
    }
    return;
  }
  // The file to save need not exist yet, but its folder must, as none is created here.
  const std::string parent = parentFolder(full);
  if (!platform::isDirectory(parent)) {
    setMessage(parent + ": Path does not exist. Check the path and try again.");
    return;
  }
  struct stat lst;
  // stat() follows links and lstat() does not. For a dangling link exists is false and present is
  // true, so the question is still asked.
  const bool present = lstat(full.c_str(), &lst) == 0;  // a dangling link is replaced too
  if (exists && !S_ISREG(st.st_mode)) {
    setMessage(name + " is not a regular file.");
    return;
  }
  if (present) {
    pendingPath_ = full;
    showQuestion(now);
    return;
  }
  finish(FileChoice::Chosen, full);
}

void FileChooser::showQuestion(uint64_t now) {
  clearWindow(question_);
  size_t slash = pendingPath_.rfind('/');
  const std::string shown = platform::displayFromUtf8(pendingPath_.substr(slash == std::string::npos ? 0 : slash + 1));
  bool ok = buildWindow(question_, window_.title, kReplaceQuestionWindowId, kQuestionRect, now);
  ok = ok && addIcon(question_, 5, {10, 8, 42, 40}, IMAGE_TEXTURE_TABLE, 41);
  ok = ok && addLabel(question_, 5, {50, 10, 490, 25},
                      fitLabel("", shown + " already exists.").c_str());
  ok = ok && addLabel(question_, 5, {50, 25, 490, 40}, "Do you want to replace it?");
  ok = ok && addButton(question_, QUESTION_YES, {170, 55, 230, 72}, "YES", "YES");
  ok = ok && addButton(question_, QUESTION_NO, {270, 55, 330, 72}, "NO", "NO");
  if (!ok || !wm_) {
    // Without the question nothing may be overwritten: stay in the chooser.
    clearWindow(question_);
    // setMessage() converts from UTF-8 itself, so the shown name is turned back first.
    setMessage("Cannot ask whether to replace " + platform::utf8FromDisplay(shown) + ".");
    return;
  }
  // From here handleClick() and handleKey() send input to the question, and accept() does nothing
  // until it is answered.
  asking_ = true;
  wm_->showModal(&question_);
  // Counted from 0 in the order added: icon 0, two labels 1 and 2, YES 3, NO 4. Adding a widget
  // before NO shifts this number.
  question_.focusIndex = 4;  // the safe answer, "NO", has the focus
}

void FileChooser::answerQuestion(bool replace) {
  asking_ = false;
  if (replace) {
    finish(FileChoice::Chosen, pendingPath_);
    return;
  }
  // On "no" the chooser becomes the modal window again with its name box untouched, so another
  // name can be typed.
  pendingPath_.clear();
  if (wm_) wm_->showModal(&window_);
  focusWidget(CHOOSER_NAME);
}

void FileChooser::finish(FileChoice choice, const std::string& path) {
  result_ = choice;
  // Must come before pendingPath_ is cleared: answerQuestion() passes pendingPath_ itself by
  // reference, and clearing it first would store an empty path.
  path_ = choice == FileChoice::Chosen ? path : std::string();
  pendingPath_.clear();
  asking_ = false;
  // Remembered after a cancel too, so the next call can start in the folder last visited if its
  // own start folder is empty or cannot be listed.
  if (!folder_.empty()) lastFolder_ = folder_;
  if (wm_ && (wm_->modal() == &window_ || wm_->modal() == &question_)) wm_->closeModal();
  releaseButtons(window_);
  wm_ = nullptr;
}

void FileChooser::cancel() {
  // Does nothing once a result is set, so a late cancel cannot overwrite a chosen path.
  if (result_ == FileChoice::Pending) finish(FileChoice::Cancelled, {});
}

// Returns true when the click was used here. While the question is up, clicks on the chooser
// behind it are turned down.
bool FileChooser::handleClick(const UiHit& hit, bool doubleClick, uint64_t now) {
  if (!isPending()) return false;
  if (asking_) {
    if (hit.window != &question_) return false;
    if (hit.code == HIT_CLOSE_BOX) {
      answerQuestion(false);
    } else if (hit.code == HIT_WINDOW) {
      uint16_t id = focusedWidgetId(question_);
      releaseButtons(question_);
      if (id == QUESTION_YES) answerQuestion(true);
      else if (id == QUESTION_NO) answerQuestion(false);
    }
    return true;
  }
  if (hit.window != &window_) return false;
  if (hit.code == HIT_CLOSE_BOX) {
    cancel();
    return true;
  }
  if (hit.code != HIT_WINDOW) return true;
  // The clicked widget is known by its focus, so the focus must already have moved to it before
  // this call.
  switch (focusedWidgetId(window_)) {
    case CHOOSER_LIST: {
      auto* l = widgetDataAs<ListBoxData>(window_, CHOOSER_LIST);
      if (!l || l->lastHit < 0 || l->lastHit >= static_cast<int>(entries_.size())) break;
      // A copy, because enterFolder() replaces entries_.
      const ChooserEntry entry = entries_[l->lastHit];
      if (entry.isFolder) {
        if (doubleClick) enterFolder(joinPath(folder_, entry.name));
      } else {
        setName(shownName(entry));
        if (doubleClick) accept(now);
      }
      break;
    }
    case CHOOSER_ACCEPT:
      releaseButtons(window_);
      accept(now);
      break;
    case CHOOSER_CANCEL:
      cancel();
      break;
    default: break;
  }
  return true;
}

// Escape, Return, the up and down arrows and Tab are handled first; what remains goes to the name
// box, so typing works while the list has the focus.
bool FileChooser::handleKey(int key, wchar_t character, bool control, bool shift,
                            const char* clipboard, uint64_t now) {
  if (!isPending()) return false;
  if (asking_) {
    // Only "y" replaces the file. Return means no, so pressing it twice in the chooser does not
    // overwrite anything.
    if (character == L'y' || character == L'Y') answerQuestion(true);
    else if (key == kKeyEscape || key == KEY_CODE_RETURN || character == L'n' || character == L'N')
      answerQuestion(false);
    return true;  // the question takes every key
  }
  if (key == kKeyEscape) {
    cancel();
    return true;
  }
  if (key == KEY_CODE_RETURN) {
    accept(now);
    return true;
  }
  if (key == KEY_CODE_UP || key == KEY_CODE_DOWN) {
    // The focus moves first so that keyToWindow() hands the arrow key to the list; the name box
    // then follows the selection if it is a file.
    focusWidget(CHOOSER_LIST);
    if (keyToWindow(window_, key, character, control, shift, clipboard)) {
      int row = selectedRow();
      if (row >= 0 && !entries_[row].isFolder) setName(shownName(entries_[row]));
    }
    return true;
  }
  if (key == KEY_CODE_TAB) {
    if (listHasFocus()) {
      focusWidget(CHOOSER_NAME);
    } else {
      focusWidget(CHOOSER_LIST);
      // Gives the list a selected row at once, so that Return has something to act on.
      if (selectedRow() < 0 && !entries_.empty()) selectRow(0);
    }
    return true;
  }
  // Skipped when the name box already has the focus, since focusWidget() would throw the cursor to
  // the end at each key and make editing in the middle impossible.
  if (focusedWidgetId(window_) != CHOOSER_NAME) focusWidget(CHOOSER_NAME);
  // The name box holds shown bytes: a typed character the fonts can draw goes in as its byte
  // (the euro sign and the typographic quotes too), one they cannot draw is refused; accept()
  // turns the bytes back into UTF-8.
  if (character >= 0x80) {
    const int byte = platform::displayByteOf(static_cast<uint32_t>(character));
    if (byte < 0) return false;
    character = static_cast<wchar_t>(byte);
  }
  return keyToWindow(window_, key, character, control, shift, clipboard);
}

}  // namespace topo
