#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

// C3DText: text laid out as flat glyph quads in the node's own frame, so it turns, moves and
// scales with its parent like any other object of the scene (element names, an element's 3D
// text, the labels of routing areas). Each glyph is one cell of a fixed grid: the lines are
// centred on x = 0 and the block of lines on y = 0. The glyphs come from a bitmap font's sprite
// bank, one mesh buffer per texture of the bank, drawn in the transparent pass.
namespace topo {

struct GraphicsContext;

class C3DText : public irr::scene::ISceneNode {
 public:
  // Per drawn glyph: which buffer holds it, its cell width, the font's kerning for it, and
  // where its six indices and four vertices start in that buffer.
  struct Symbol {
    irr::s32 bufNo = 0;
    irr::f32 width = 0.0f;
    irr::s32 kerning = 0;
    irr::u32 firstInd = 0;
    irr::u32 firstVert = 0;
  };

  // `size` is the width of one character cell and the height of one line (a 0 becomes 1).
  // A font that is not a bitmap font leaves the node without a mesh: it keeps its text but
  // draws nothing. The node is added to `parent` (the scene's root when null).
  C3DText(irr::scene::ISceneManager* smgr, irr::scene::ISceneNode* parent, irr::gui::IGUIFont* font,
          const wchar_t* text, irr::video::SColor top, irr::video::SColor bottom,
          irr::core::dimension2df size, irr::s32 id = -1);
  ~C3DText() override;

  void OnRegisterSceneNode() override;
  void render() override;
  const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
  irr::video::SMaterial& getMaterial(irr::u32 i) override;
  irr::u32 getMaterialCount() const override;
  irr::scene::ESCENE_NODE_TYPE getType() const override { return irr::scene::ESNT_TEXT; }

  // Lays the text out again: lines end at LF and at CR, each one a line break.
  void setText(const wchar_t* text);
  const std::wstring& getText() const { return text_; }
  void setSpareValue(irr::s32 value) { spare_ = value; }
  void setSize(const irr::core::dimension2df& size);
  irr::core::dimension2df getSize() const { return size_; }
  // Stores both colours and recolours every glyph (lower vertices bottom, upper vertices top).
  void setColor(irr::video::SColor top, irr::video::SColor bottom);
  // Gives every vertex of every glyph this colour; the stored colours stay.
  void setTextColor(irr::video::SColor colour);
  void getColor(irr::video::SColor& top, irr::video::SColor& bottom) const;

  // What was laid out: null without a bitmap font.
  irr::scene::IMesh* getMesh() const { return mesh_; }
  const std::vector<Symbol>& symbols() const { return symbols_; }

 private:
  void layOut();
  void applyColours(irr::video::SColor top, irr::video::SColor bottom);

  std::wstring text_;
  irr::s32 spare_ = 0;
  irr::gui::IGUIFontBitmap* font_ = nullptr;
  irr::core::dimension2df size_{1.0f, 1.0f};
  irr::core::aabbox3df box_{-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
  irr::video::SMaterial material_;
  irr::video::SColor top_, bottom_;
  std::vector<Symbol> symbols_;
  irr::scene::SMesh* mesh_ = nullptr;
};

// The label of an element or area: `text` in the program's 8-bit characters (at most 1023 are
// taken) in application font `fontIndex` (0-5; any other number makes nothing), cells of
// 0.1 by 0.2, opaque black, then scaled and turned. The parent is the node `parent` when given,
// else the node with identifier `parentId`, else the scene's root. Returns the node (owned by
// the scene) or null without a scene.
C3DText* makeLabelNode(GraphicsContext& context, const char* text, irr::s32 parentId, int fontIndex,
                       irr::s32 nodeId, const irr::core::vector3df& position,
                       const irr::core::vector3df& rotation, const irr::core::vector3df& scale,
                       irr::scene::ISceneNode* parent = nullptr);

// The layout's glyph grid, shared with the tests: the quad of character `column` of a line of
// `lineLength` characters, line `line` of `lineCount`, in a grid of cells `w` by `h`.
struct GlyphCell {
  float left, right, bottom, top;
};
GlyphCell glyphCell(int column, int lineLength, int line, int lineCount, float w, float h);

// Splits text at LF and at CR, each one ending a line ("a\r\nb" is three lines).
std::vector<std::wstring> splitTextLines(const std::wstring& text);

}  // namespace topo
