// Text-element changes (kinds 224 to 228, text moves in 66, deletions in a group): each is made
// on the records, recorded, and must survive undo and redo with every field as it was on each
// side; the scene is told about each box that changed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "history/change_capture.h"
#include "history/change_payloads.h"
#include "history/change_texts.h"
#include "history/change_tracker.h"
#include "model/invariants.h"
#include "texts/text_records.h"

namespace topo::testing {
namespace {

using V = irr::core::vector3df;

// Counts what the history asked the scene to show again.
class CountingTextScene : public TextScene {
 public:
  void textChanged(const Diagram&, int32_t slot) override { ++changed[slot]; }
  void textPlaced(const Diagram&, int32_t slot) override { ++placed[slot]; }
  std::map<int32_t, int> changed, placed;
};

class TextHistory : public ::testing::Test {
 protected:
  void SetUp() override { tracker.textScene = &scene; }
  std::string records() const { return textRecordsText(d); }
  bool record(int32_t kind, std::unique_ptr<ChangePayload> p) { return tracker.recordChange(kind, std::move(p)); }
  // Undo gives back `before`, redo `after`, twice over, and the diagram stays sound.
  void roundTrip(const std::string& before, const std::string& after) {
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_TRUE(tracker.undo(d, nullptr)) << tracker.message;
      EXPECT_EQ(records(), before) << "undo, pass " << pass;
      ASSERT_TRUE(tracker.redo(d, nullptr)) << tracker.message;
      EXPECT_EQ(records(), after) << "redo, pass " << pass;
    }
    std::string why;
    EXPECT_TRUE(checkDiagramInvariants(d, &why)) << why;
  }
  int32_t newText(const V& at, const char* text = nullptr) {
    const int32_t slot = addTextElement(d, at, text);
    auto p = std::make_unique<TextAddedPayload>(slot);
    p->position = usedText(d, slot)->position;
    p->text = text ? text : NewTextString;
    EXPECT_TRUE(record(ChangeTextAdded, std::move(p)));
    return slot;
  }

  Diagram d;
  ChangeTracker tracker;
  CountingTextScene scene;
};

TEST_F(TextHistory, AnAddedTextLeavesAndComesBackInItsSlot) {
  newText(V(1, 0, 1));
  const std::string before = records();
  ASSERT_EQ(newText(V(2, -3, 4)), 1);
  EXPECT_EQ(usedText(d, 1)->position, V(2, 0, 4)) << "never below the floor";
  EXPECT_EQ(d.textElements.size(), 10u) << "the array grows by ten";
  const std::string after = records();
  EXPECT_NE(after.find("T1{"), std::string::npos);
  roundTrip(before, after);
  EXPECT_GE(scene.changed[1], 4) << "each undo and redo shows the box again";
  // Redo fails cleanly when something else took the slot meanwhile.
  ASSERT_TRUE(tracker.undo(d, nullptr));
  TextElement other;
  ASSERT_TRUE(putTextElement(d, 1, other));
  EXPECT_FALSE(tracker.redo(d, nullptr));
  EXPECT_STREQ(tracker.message, "Add Text redo error.");
}

TEST_F(TextHistory, TextStringPropertiesAndRotationChangesRoundTrip) {
  const int32_t slot = newText(V(0, 0, 0));
  TextElement& t = *usedText(d, slot);
  const struct {
    const char* name;
    int32_t kind;
    std::function<std::unique_ptr<ChangePayload>()> change;
  } cases[] = {
      {"text", ChangeTextString,
       [&]() -> std::unique_ptr<ChangePayload> {
         auto p = std::make_unique<TextStringPayload>(slot);
         p->before = t.text;
         p->after = std::string("Core room\nRow 4");
         changeTextString(d, slot, p->after, &scene);
         return p;
       }},
      {"no text", ChangeTextString,
       [&]() -> std::unique_ptr<ChangePayload> {
         auto p = std::make_unique<TextStringPayload>(slot);
         p->before = t.text;
         changeTextString(d, slot, std::nullopt, &scene);
         return p;
       }},
      {"properties", ChangeTextProperties,
       [&]() -> std::unique_ptr<ChangePayload> {
         auto p = std::make_unique<TextPropertiesPayload>(slot);
         p->before = textProperties(t);
         TextProperties n = p->before;
         n.shape = TextCircle;
         n.alignment = TextRight;
         n.fontSize = 20.0f;  // stored as 16
         n.borderWidth = 0.0f;  // stored as 0.0025
         n.background[1] = 7;
         n.textColour[2] = 200;
         n.borderColour[0] = 99;
         setTextProperties(t, n);
         p->after = textProperties(t);
         return p;
       }},
      {"rotation", ChangeTextRotated,
       [&]() -> std::unique_ptr<ChangePayload> {
         auto p = std::make_unique<TextRotatedPayload>(slot);
         p->before = t.rotation;
         turnText(d, slot, V(-30, 75, 0), &scene);
         p->after = t.rotation;
         return p;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = records();
    ASSERT_TRUE(record(c.kind, c.change()));
    const std::string after = records();
    EXPECT_NE(before, after);
    roundTrip(before, after);
  }
  EXPECT_FLOAT_EQ(t.fontSize, 16.0f);
  EXPECT_FLOAT_EQ(t.borderWidth, 0.0025f);
  // Undoing everything back to the new box, then failing on a box that is gone.
  while (tracker.position > 1) ASSERT_TRUE(tracker.undo(d, nullptr));
  EXPECT_EQ(*t.text, NewTextString);
  ASSERT_TRUE(removeTextElement(d, slot));
  EXPECT_FALSE(tracker.redo(d, nullptr));
  EXPECT_STREQ(tracker.message, "Set text redo error");
}

TEST_F(TextHistory, PropertiesUndoRestoresValuesReadFromADamagedFileExactly) {
  TextElement odd;
  odd.fontSize = 99.0f;
  odd.shape = 9;
  ASSERT_TRUE(putTextElement(d, 0, odd));
  TextElement& t = *usedText(d, 0);
  auto p = std::make_unique<TextPropertiesPayload>(0);
  p->before = textProperties(t);
  TextProperties n = p->before;
  n.shape = TextCube;
  setTextProperties(t, n);
  EXPECT_FLOAT_EQ(t.fontSize, 16.0f) << "a window's apply clamps";
  p->after = textProperties(t);
  const std::string after = records();
  ASSERT_TRUE(record(ChangeTextProperties, std::move(p)));
  ASSERT_TRUE(tracker.undo(d, nullptr));
  EXPECT_FLOAT_EQ(t.fontSize, 99.0f);
  EXPECT_EQ(t.shape, 9);
  ASSERT_TRUE(tracker.redo(d, nullptr));
  EXPECT_EQ(records(), after);
}

TEST_F(TextHistory, MovesAndGroupedDeletionsCarryTexts) {
  const int32_t a = newText(V(1, 0, 1), "a");
  const int32_t b = newText(V(5, 2, 5), "b");
  // A move of both boxes (kind 66): captured before, completed after.
  std::string before = records();
  auto move = captureMove(d, {textNodeId(a), textNodeId(b)});
  ASSERT_EQ(move->objects.size(), 2u);
  ASSERT_TRUE(moveTextTo(d, a, V(3, 0, 3), &scene));
  ASSERT_TRUE(moveTextTo(d, b, V(5, -1, 9), &scene));
  EXPECT_EQ(usedText(d, b)->position, V(5, 0, 9));
  completeMove(d, *move);
  ASSERT_TRUE(record(ChangeObjectsMoved, std::move(move)));
  std::string after = records();
  roundTrip(before, after);
  EXPECT_GE(scene.placed[a], 4) << "a move only places the node";
  // Deleting both in one group (kind 1 with two 225 members): one undo brings both back.
  before = records();
  auto group = std::make_unique<GroupPayload>();
  for (int32_t slot : {a, b}) {
    auto p = std::make_unique<TextDeletedPayload>(slot);
    p->record = *usedText(d, slot);
    ASSERT_TRUE(deleteTextElement(d, slot, &scene));
    Change c;
    c.kind = ChangeTextDeleted;
    c.payload = std::move(p);
    group->members.push_back(std::move(c));
  }
  ASSERT_TRUE(record(ChangeGroup, std::move(group)));
  EXPECT_EQ(records(), "");
  roundTrip(before, "");
}

TEST_F(TextHistory, PayloadsOfTheWrongTypeOrKindFail) {
  newText(V());
  // A rotation payload filed under the text kind: refused, the position stays.
  ASSERT_TRUE(record(ChangeTextString, std::make_unique<TextRotatedPayload>(0)));
  EXPECT_FALSE(tracker.undo(d, nullptr));
  EXPECT_EQ(tracker.position, 2);
  // A turn of a slot that holds nothing fails with its text.
  auto turn = std::make_unique<TextRotatedPayload>(7);
  ChangeTracker other;
  ASSERT_TRUE(other.recordChange(ChangeTextRotated, std::move(turn)));
  EXPECT_FALSE(other.undo(d, nullptr));
  EXPECT_STREQ(other.message, "Text rotate undo error.");
}

}  // namespace
}  // namespace topo::testing
