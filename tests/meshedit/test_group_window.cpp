// "Mesh Group Properties": the texture cells and their buttons, driven by widget id.
#include <gtest/gtest.h>

#include <string>

#include "meshedit/group_window.h"
#include "meshedit/mesh_editor.h"
#include "ui/widget.h"

namespace topo {
namespace {

// One pixel of ECF_A8R8G8B8 takes four bytes, so the four-byte fill covers the whole 1x1 image.
// The value differs with the texture's index, which gives the first 256 textures different
// contents.
ImageData pixel(uint8_t value) {
  ImageData image;
  image.width = image.height = 1;
  image.format = irr::video::ECF_A8R8G8B8;
  image.pixels.assign(4, value);
  return image;
}

// The textures go into the document before the window is built. A texture added to the document
// later gets no cell until an event or showTextureCell lays the page out again.
struct Group {
  MeshEditorState state;
  Window w;
  explicit Group(int textures) {
    for (int i = 0; i < textures; ++i) state.document->addTexture("t" + std::to_string(i), pixel(static_cast<uint8_t>(i)));
    buildGroupPropertiesWindow(w, state);
  }
  GroupWindowAction click(uint16_t id) { return groupPropertiesEvent(state, w, id); }
  // A cell exists as widgets only while its page is shown. Kind 0 for the name box therefore means
  // that the texture is on another page or does not exist.
  bool shows(int texture) const { return widgetKind(w, static_cast<uint16_t>(kTextureNameBase + texture)) != 0; }
};

TEST(GroupPropertiesWindow, ThirtyFiveCellsAPageAndTheArrowsPageThroughTheRest) {
  Group g(40);
  EXPECT_STREQ(g.w.title, "Mesh Group Properties");
  EXPECT_TRUE(g.shows(0));
  EXPECT_TRUE(g.shows(34));
  EXPECT_FALSE(g.shows(35));
  EXPECT_STREQ(widgetText(g.w, kTexturePageLabel), "1 - 35 of 40");
  g.click(kTexturesBackButton);  // nothing before the first page
  EXPECT_TRUE(g.shows(0));

  g.click(kTexturesForwardButton);
  EXPECT_FALSE(g.shows(34));
  EXPECT_TRUE(g.shows(35));
  EXPECT_TRUE(g.shows(39));
  EXPECT_STREQ(widgetText(g.w, kTexturePageLabel), "36 - 40 of 40");
  g.click(kTexturesForwardButton);  // nothing after the last
  EXPECT_TRUE(g.shows(39));
  // The cells keep their texture's ids: the first cell of this page is texture 35.
  EXPECT_EQ(g.click(static_cast<uint16_t>(kTextureRemoveBase + 35)), GroupWindowAction::Changed);
  EXPECT_EQ(g.state.document->textures.size(), 39u);
  // The removal closes the gap, so t36 slides from index 36 to 35. That is why the loop below can
  // press the same id again and again.
  EXPECT_EQ(g.state.document->textures[35].name, "t36");
  // A page emptied by removals gives way to the one before it.
  for (int i = 0; i < 4; ++i) g.click(static_cast<uint16_t>(kTextureRemoveBase + 35));
  // 39 textures less four leaves 35, exactly one full page, so the second page has no cell left to
  // show.
  EXPECT_EQ(g.state.document->textures.size(), 35u);
  EXPECT_TRUE(g.shows(0));
  EXPECT_EQ(widgetKind(g.w, kTexturesForwardButton), 0);  // one page needs no arrows

  showTextureCell(g.state, g.w, 34);
  EXPECT_TRUE(g.shows(34));
}

TEST(GroupPropertiesWindow, AddTextureAsksForAFileUntil256TexturesExist) {
  Group g(255);
  EXPECT_EQ(g.click(kAddTextureButton), GroupWindowAction::ChooseTexture);
  // This goes straight to the document, with no rebuild of the window. The button has to look at
  // the document's count when it is pressed.
  g.state.document->addTexture("last", pixel(1));
  EXPECT_EQ(g.click(kAddTextureButton), GroupWindowAction::None);
  showTextureCell(g.state, g.w, 255);
  EXPECT_TRUE(g.shows(255));
  // Seven full pages hold 7 * 35 = 245 textures, so the page with index 255 starts at 246 and has
  // 11 cells.
  EXPECT_STREQ(widgetText(g.w, kTexturePageLabel), "246 - 256 of 256");
}

TEST(GroupPropertiesWindow, ArrowsAtTheEndsDoNothingAndNamesAreTakenAsTyped) {
  Group g(3);
  addDocumentMesh(*g.state.document);
  g.state.document->meshes[0].textureIndex = 2;
  // An arrow at the end returns None rather than Changed, so a caller can tell that nothing moved.
  EXPECT_EQ(g.click(kTextureLeftBase + 0), GroupWindowAction::None);
  EXPECT_EQ(g.click(kTextureRightBase + 2), GroupWindowAction::None);
  EXPECT_EQ(g.state.document->textures[0].name, "t0");
  EXPECT_EQ(g.click(kTextureLeftBase + 2), GroupWindowAction::Changed);
  EXPECT_EQ(g.state.document->textures[1].name, "t2");
  EXPECT_EQ(g.state.document->meshes[0].textureIndex, 1);  // still on its picture
  EXPECT_EQ(g.click(kAddTextureButton), GroupWindowAction::ChooseTexture);

  setEditText(g.w, kTextureNameBase + 1, std::string(300, 'n').c_str());
  // setEditText is given only the window. The event with the field's own id carries the text into
  // the document, where 300 typed characters arrive as 255.
  g.click(kTextureNameBase + 1);
  EXPECT_EQ(g.state.document->textures[1].name, std::string(255, 'n'));
  setEditText(g.w, kGroupNameField, "Racks");
  g.click(kGroupNameField);
  EXPECT_EQ(g.state.document->name, "Racks");
}

}  // namespace
}  // namespace topo
