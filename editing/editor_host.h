#pragma once
#include <cstdint>
#include <string>

// The application's services that the diagram-mode tools and commands call back into.
namespace topo {

struct ImportedDiagram;

class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual bool createBasicDiagram(int type) = 0;
  virtual bool openDiagramFile(const std::string& path) = 0;
  // Puts a diagram built aside (the XML import) in place of the open one, with its mesh groups,
  // and builds its scene. false, changing nothing, when the application cannot take it.
  virtual bool installDiagram(ImportedDiagram& imported) {
    (void)imported;
    return false;
  }
  // Discards the diagram and starts the mesh-group editor (mode 2) with an empty document, or
  // with the ".t2m" file `path` when it is not empty; a file that does not load shows the error
  // and the editor starts empty.
  virtual void enterMeshEditor(const std::string& path) { (void)path; }
  virtual void showMessageBox(const char* title, const char* text, const char* button, bool error) = 0;
  virtual void showMessageBox2(const char* title, const char* line1, const char* line2, bool error) = 0;
  // Shows fixed window `index` as the modal window (the caller sets the modal state).
  virtual void showModalWindow(int fixedIndex) = 0;
  virtual void closeModalWindow() = 0;
  // The engine's real time in milliseconds.
  virtual uint64_t now() const = 0;
  // Draws one frame of the diagram with the two lines of text over it, while the program runs a
  // long step of its own and handles no input (the gravity layout). false when the program
  // window was closed meanwhile (the caller stops and the quit handling starts).
  virtual bool drawBusyFrame(const char* line1, const char* line2) {
    (void)line1;
    (void)line2;
    return true;
  }
};

}  // namespace topo
