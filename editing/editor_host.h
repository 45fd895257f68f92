#pragma once
#include <cstdint>
#include <string>

// The application's services that the diagram-mode tools and commands call back into.
namespace topo {

class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual bool createBasicDiagram(int type) = 0;
  virtual bool openDiagramFile(const std::string& path) = 0;
  virtual void showMessageBox(const char* title, const char* text, const char* button, bool error) = 0;
  virtual void showMessageBox2(const char* title, const char* line1, const char* line2, bool error) = 0;
  // Shows fixed window `index` as the modal window (the caller sets the modal state).
  virtual void showModalWindow(int fixedIndex) = 0;
  virtual void closeModalWindow() = 0;
  // The engine's real time in milliseconds.
  virtual uint64_t now() const = 0;
};

}  // namespace topo
