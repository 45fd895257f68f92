/*
 * Exports a diagram without the frame loop by starting the whole program on a private display,
 * opening the file in it and handing it to the WebGL exporter or the picture writer. OpenedDiagram
 * owns the display and the program and takes them down in the right order; its app() may be used
 * only after open() has returned 0. Target paths are made absolute before the program starts, so
 * they stay relative to the folder the command was given in. A non-zero status from open() is
 * passed straight up, its message already printed.
 */
#include "cli/batch_export.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "app/topolumina.h"
#include "cli/offscreen_picture.h"
#include "cli/private_display.h"
#include "files/diagram_file.h"
#include "files/xml_import.h"
#include "platform/paths.h"
#include "webgl/webgl_command.h"
#include "webgl/webgl_export.h"

namespace topo {

namespace {

// The name must be longer than the extension, so "a.png" passes and a bare ".png" does not. Case
// counts: "a.PNG" is refused.
bool endsWith(const std::string& s, const char* ext) {
  const std::string e(ext);
  return s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// "/a/b.xml" gives "/a", "/b.xml" gives "/", and a name without a slash gives an empty string.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The program object on its private display with FILE open, or the exit status of the failure
// (reported on `err`).
class OpenedDiagram {
 public:
  // The suffix and existence checks come first, so a mistyped name is reported without starting a
  // display or the engine.
  int open(const std::string& file, const std::string& dataDir, FILE* err) {
    const std::string launch = platform::currentFolder();
    const std::string path = platform::absolutePath(file, launch);
    const bool xml = endsWith(file, ".xml");
    if (!xml && !endsWith(file, ".t2d")) {
      std::fprintf(err, "%s: only diagrams (.t2d) and XML diagrams (.xml) are exported\n", file.c_str());
      return 1;
    }
    if (!platform::fileExists(path)) {
      std::fprintf(err, "%s: the file does not exist\n", file.c_str());
      return 1;
    }
    std::string installPath;
    if (!platform::readInstallPath(platform::absolutePath(dataDir, launch), installPath)) {
      std::fprintf(err, "topolumina: the installation folder (fonts/, bitmaps/, meshes/) was not found\n");
      return 2;
    }
    std::string error;
    // The display has to be running before the program object is made, because the engine opens on
    // it.
    if (!display_.start(error)) {
      std::fprintf(err, "topolumina: %s\n", error.c_str());
      return 2;
    }
    StartOptions options;
    options.dataDir = platform::absolutePath(dataDir, launch);
    options.batch = true;
    // The constructor reports failure by throwing; it is turned here into a line on `err` and a
    // status, like the other failures.
    try {
      app_ = std::make_unique<Topolumina>(options);
    } catch (const std::exception& e) {
      std::fprintf(err, "topolumina: %s\n", e.what());
      return 1;
    }
    if (xml) {
      ImportedDiagram imported;
      // The XML file's own folder goes to the loader, taken from the absolute path so that it does
      // not depend on the current folder.
      const MeshGroupLoader loader = fileMeshGroupLoader(app_->graphics.get(), app_->installPath, folderOf(path));
      if (!importXmlDiagram(path, loader, imported, error)) {
        std::fprintf(err, "%s: %s\n", file.c_str(), error.c_str());
        return 1;
      }
      if (!app_->installDiagram(imported)) {
        std::fprintf(err, "%s: the imported diagram could not be built\n", file.c_str());
        return 1;
      }
    } else if (!app_->openDiagramFile(path)) {
      // A failed opening may leave no diagram object, so the load status is read only when there
      // is one.
      std::fprintf(err, "%s: %s\n", file.c_str(),
                   openFailureReason(app_->diagram ? app_->diagram->loadStatus : "", path).c_str());
      return 1;
    }
    return 0;
  }

  // Also runs after a failed open(), when app_ may be null and the display never started, so
  // stop() has to accept that case.
  ~OpenedDiagram() {
    app_.reset();  // the engine leaves the display before the display goes
    display_.stop();
  }

  // Dereferences app_ unchecked: call it only after open() returned 0.
  Topolumina& app() { return *app_; }

 private:
  PrivateDisplay display_;
  std::unique_ptr<Topolumina> app_;
};

}  // namespace

// Splits at the first 'x', so "800x600" gives 800 and 600, while "x600" and "800x" fail at once.
bool parsePictureSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const std::string w = text.substr(0, x), h = text.substr(x + 1);
  // Five digits at most keep std::stoi from overflowing and throwing. A sign, a space or a second
  // 'x', as in "800x600x2", fails the digit test.
  if (w.size() > 5 || h.size() > 5 || w.find_first_not_of("0123456789") != std::string::npos ||
      h.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // Both outputs are written before the range test: "9000x600" sets width to 9000 and still
  // returns false, so a caller must heed the result.
  width = std::stoi(w);
  height = std::stoi(h);
  return width >= 16 && width <= 8192 && height >= 16 && height <= 8192;
}

int runExportWebGL(const std::string& folder, const std::string& file, const std::string& dataDir, FILE* out,
                   FILE* err) {
  const std::string target = platform::absolutePath(folder, platform::currentFolder());
  OpenedDiagram opened;
  if (const int status = opened.open(file, dataDir, err)) return status;
  std::string reason;
  if (!exportWebGL(target, webGLExportSource(opened.app()), &reason)) {
    std::fprintf(err, "%s: the WebGL export failed: %s\n", folder.c_str(), reason.c_str());
    return 1;
  }
  std::fprintf(out, "%s: WebGL document created.\n", folder.c_str());
  return 0;
}

// The name is tested before the costly opening, and a wrong one returns 2. Width and height are
// passed on as given; their limits are kept by parsePictureSize.
int runExportPng(const std::string& picture, const std::string& file, int width, int height,
                 const std::string& dataDir, FILE* out, FILE* err) {
  const std::string target = platform::absolutePath(picture, platform::currentFolder());
  if (!endsWith(picture, ".png")) {
    std::fprintf(err, "%s: the picture's name must end in .png\n", picture.c_str());
    return 2;
  }
  OpenedDiagram opened;
  if (const int status = opened.open(file, dataDir, err)) return status;
  std::string reason;
  if (!writeDiagramPicture(opened.app(), width, height, target, reason)) {
    std::fprintf(err, "%s: %s\n", picture.c_str(), reason.c_str());
    return 1;
  }
  std::fprintf(out, "%s: %dx%d picture written\n", picture.c_str(), width, height);
  return 0;
}

}  // namespace topo
