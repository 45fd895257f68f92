#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

#include "history/change_texts.h"
#include "monitoring/graph_font.h"
#include "texts/text_painter.h"

// The scene side of the free text boxes: per box a 512 x 512 texture with the painted text, a
// mesh node (id 0x10000000 + slot) with the shape and its border, and, while the box is
// selected, its two handles. The picture is painted only when the text, its colours or its
// alignment change; moving, turning and selecting a box never repaint it.
namespace topo {

struct GraphicsContext;
class NodeMeshSource;

class TextBoxes : public TextScene {
 public:
  // `shapes` gives the global group's handle meshes (may be null: no handles); the font is
  // read from the installation folder at the first paint.
  TextBoxes(GraphicsContext& g, const NodeMeshSource* shapes, std::string installPath);
  ~TextBoxes() override;
  TextBoxes(const TextBoxes&) = delete;
  TextBoxes& operator=(const TextBoxes&) = delete;

  // TextScene.
  void textChanged(const Diagram& d, int32_t slot) override;
  void textPlaced(const Diagram& d, int32_t slot) override;

  // Every box of a freshly read diagram; removeAll takes every node and texture made here.
  void buildAll(const Diagram& d);
  void removeAll();
  // Shows the selection look of every box whose record's flag differs from what is shown:
  // called once a frame, it costs a compare per box.
  void syncSelection(const Diagram& d);

  irr::scene::IMeshSceneNode* node(int32_t slot) const;
  irr::video::ITexture* texture(int32_t slot) const;
  PaintedArea area(int32_t slot) const;
  bool selectedLook(int32_t slot) const;
  // How many pictures have been painted, for the tests and the benchmark.
  int paintCount() const { return paints_; }
  const GraphFont& font();

 private:
  struct Box {
    irr::scene::IMeshSceneNode* node = nullptr;  // one reference held
    irr::scene::SMesh* mesh = nullptr;
    irr::video::ITexture* texture = nullptr;
    PaintedArea area;
    bool selected = false;
    // What the picture was painted from, so a change that leaves it alone does not repaint.
    std::string paintedText;
    bool paintedHasText = false;
    uint8_t paintedAlignment = 0;
    int32_t paintedColours[6] = {};
  };
  Box* box(int32_t slot);
  const Box* box(int32_t slot) const;
  void build(const TextElement& t, int32_t slot, bool forcePaint);
  void paint(const TextElement& t, Box& b);
  void shape(const TextElement& t, Box& b);
  void place(const TextElement& t, Box& b);
  void makeHandles(int32_t slot, Box& b);
  void release(Box& b);

  GraphicsContext& g_;
  const NodeMeshSource* shapes_;
  std::string installPath_;
  GraphFont font_;
  bool fontTried_ = false;
  std::vector<Box> boxes_;
  std::vector<uint32_t> pixels_;  // the picture being painted
  int paints_ = 0;
};

}  // namespace topo
