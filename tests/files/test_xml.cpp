#include "files/xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace topo;

namespace {
bool parse(const std::string& s, XmlNode& root) {
  return parseXmlBytes(s.data(), s.size(), root, "root");
}
}  // namespace

TEST(XmlReader, AcceptsAndRefusesByTheSyntaxRules) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"<a x=\"1\" />", true},              // writer's form: space before "/>"
      {"<a x=\"1\"/>", false},              // slash right after a closing quote
      {"<a/>", true},                       // no attributes: with or without a space
      {"<a />", true},
      {"<a x='1' />", false},               // single quotes
      {"<a x=1 />", false},                 // no quotes
      {"<a x />", false},                    // no "="
      {"<a x=\"1\"y=\"2\" />", false},      // no space between attributes
      {"<a x=\"1\"\n/>", false},            // the byte after a quote must be space or ">"
      {"<a\n  x=\"1\" \n y=\"2\" />", true}, // spaces and newlines after the name or a space
      {"<a></a>", true},
      {"<a></b>", false},                   // mismatched closing tag
      {"<a></a >", false},                  // closing name must be followed by ">"
      {"<a><b></b>", false},                // end of input inside a child
      {"<a></a>trailing", true},            // end of input inside the root is fine
      {"<!-- x > y -->", true},             // a comment ends at its first ">": " y -->" is text
      {"<?xml version=\"1.0\"?><a />", true},
      {"<!DOCTYPE a><a />", true},
      {"< a />", false},                    // any other byte after "<"
      {"<1a />", false},
      {"<a", false},                        // end of input inside a tag
      {"<a x=\"1", false},
      {"", true},
      {"</root>", true},                    // the synthetic root may be closed explicitly
  };
  for (const auto& c : cases) {
    XmlNode root;
    EXPECT_EQ(parse(c.text, root), c.ok) << c.text;
  }
}

TEST(XmlReader, CommentEndsAtFirstGreaterThan) {
  XmlNode root;
  ASSERT_TRUE(parse("<!-- a > b --><x />", root));
  // What follows the first ">" is ordinary text of the root.
  EXPECT_STREQ(root.text, " b -->");
  EXPECT_NE(findChild(&root, "x", 0), nullptr);
}

TEST(XmlReader, BuildsTreeWithAttributesTextAndLines) {
  XmlNode root;
  ASSERT_TRUE(parse("<r>\n <a k=\"v\" k2=\"w w\" >hello &amp; bye</a>\n <a k=\"2\" />\n <b />\n</r>\n",
                    root));
  EXPECT_STREQ(root.name, "root");
  XmlNode* r = findChild(&root, "r", 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(countChildren(r, "a"), 2);
  EXPECT_EQ(countChildren(r, "b"), 1);
  EXPECT_EQ(countChildren(r, "A"), 0);  // names are case-sensitive
  XmlNode* a0 = findChild(r, "a", 0);
  XmlNode* a1 = findChild(r, "a", 1);
  ASSERT_TRUE(a0 && a1);
  EXPECT_EQ(findChild(r, "a", 2), nullptr);
  EXPECT_STREQ(getAttribute(a0, "k"), "v");
  EXPECT_STREQ(getAttribute(a0, "k2"), "w w");
  EXPECT_EQ(getAttribute(a0, "missing"), nullptr);
  EXPECT_STREQ(a0->text, "hello &amp; bye");  // entities are kept as written
  EXPECT_STREQ(getAttribute(a1, "k"), "2");
  EXPECT_EQ(r->lines, 4);
  EXPECT_EQ(root.lines, 5);
}

TEST(XmlReader, LimitsTextNamesAndValues) {
  XmlNode root;
  ASSERT_TRUE(parse("<a>" + std::string(300, 'x') + "</a>", root));
  EXPECT_EQ(std::string(findChild(&root, "a", 0)->text), std::string(254, 'x'));

  EXPECT_TRUE(parse("<" + std::string(255, 'n') + " />", root));
  EXPECT_FALSE(parse("<" + std::string(256, 'n') + " />", root));
  EXPECT_TRUE(parse("<a v=\"" + std::string(255, 'v') + "\" />", root));
  EXPECT_FALSE(parse("<a v=\"" + std::string(256, 'v') + "\" />", root));
  EXPECT_FALSE(parse("<a " + std::string(256, 'k') + "=\"1\" />", root));
}

TEST(XmlReader, RefusesNestingDeeperThan256) {
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
  };
  XmlNode root;
  EXPECT_TRUE(parse(nested(256), root));
  EXPECT_FALSE(parse(nested(257), root));
  // A hostile file of nothing but opening tags fails cleanly instead of exhausting the stack.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  EXPECT_FALSE(parse(deep, root));
}

TEST(XmlReader, TextKeepsPrintableBytesOnly) {
  XmlNode root;
  std::string s = "<a>a\tb\rc\x01" "d\xff" "e\xfe</a>";
  ASSERT_TRUE(parse(s, root));
  EXPECT_STREQ(findChild(&root, "a", 0)->text, "abcde\xfe");
}

TEST(XmlReader, FailureTellsTheLineReached) {
  XmlNode root;
  EXPECT_FALSE(parse("<a>\n\n<b>\n<c x='1' />\n</b></a>", root));
  EXPECT_EQ(root.lines, 3);
}

TEST(XmlWriter, WritesTheExactSpacing) {
  XmlNode s("settings");
  XmlNode* m = s.addChild("mouse");
  m->addAttribute("mouseBack", "true");
  m->addAttribute("mouseSpeed", "2");
  XmlNode* t = s.addChild("note");
  t->setText("hi");
  s.addChild("empty");
  XmlNode* deep = s.addChild("deep");
  deep->addChild("leaf")->addAttribute("x", "1");
  std::string out;
  writeXml(out, s, 0);
  EXPECT_EQ(out,
            "<?xml version=\"1.0\"?>\n"
            "<settings>\n"
            " <mouse mouseBack=\"true\" mouseSpeed=\"2\"  />\n"
            " <note>hi</note>\n"
            " <empty />\n"
            " <deep>\n"
            "  <leaf x=\"1\"  />\n"
            "</deep>\n"
            "</settings>\n");
}

TEST(XmlWriter, OutputReadsBackToTheSameTree) {
  XmlNode s("top");
  for (int i = 0; i < 25; ++i) {  // more than one growth step of the child array
    XmlNode* c = s.addChild("item");
    c->addAttribute("n", std::to_string(i).c_str());
    if (i % 3 == 0) c->setText("text");
    if (i % 5 == 0) c->addChild("sub")->addAttribute("a", "b c");
  }
  std::string out;
  writeXml(out, s, 0);
  XmlNode root;
  ASSERT_TRUE(parseXmlBytes(out.data(), out.size(), root, "root"));
  XmlNode* top = findChild(&root, "top", 0);
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(countChildren(top, "item"), 25);
  for (int i = 0; i < 25; ++i) {
    XmlNode* c = findChild(top, "item", i);
    EXPECT_EQ(std::string(getAttribute(c, "n")), std::to_string(i));
    // The indentation before a child is text content too; the written text comes first.
    std::string text = c->text;
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(text, i % 3 == 0 ? "text" : "");
    EXPECT_EQ(countChildren(c, "sub"), i % 5 == 0 ? 1 : 0);
  }
}

TEST(XmlTree, NewChildTakesFirstFreeSlot) {
  XmlNode n("n");
  for (const char* name : {"a", "b", "c", "d", "e"}) n.addChild(name);
  n.removeChild(3);
  n.removeChild(1);
  n.removeChild(1);  // an empty slot stays free once
  n.removeChild(9);  // past the end: nothing
  n.addChild("x");
  n.addChild("y");
  n.addChild("z");
  std::string order;
  for (const auto& c : n.children) order += c ? c->name : "-";
  EXPECT_EQ(order, "axcyez");
  EXPECT_EQ(countChildren(&n, "x") + countChildren(&n, "b") + countChildren(&n, "d"), 1);
  freeXml(n);
  EXPECT_TRUE(n.children.empty());
  n.addChild("again");
  EXPECT_EQ(n.children.size(), 1u);
}

TEST(XmlTree, ManySiblingsAreAddedWithoutMovingTheArrayEachTime) {
  // Growing the array by a fixed step moved every child again every few additions: a file of
  // 50,000 siblings took most of a minute to read.
  XmlNode n("n");
  int moves = 0;
  const void* where = nullptr;
  for (int i = 0; i < 100000; ++i) {
    n.addChild(i % 3 ? "item" : "other");
    if (n.children.data() != where) ++moves;
    where = n.children.data();
  }
  EXPECT_LT(moves, 40);
  EXPECT_EQ(countChildren(&n, "other"), 33334);
  EXPECT_EQ(countChildren(&n, "item"), 66666);
  n.removeChild(50000);
  EXPECT_STREQ(n.addChild("late")->name, "late");
  EXPECT_STREQ(n.children[50000]->name, "late");
  EXPECT_EQ(n.children.size(), 100000u);
}

TEST(XmlTree, FindChildGivesTheNthOfItsNameWhateverWasAskedBefore) {
  // Children a0 b0 a1 b1 ... : the n-th "a" is in slot 2n, the n-th "b" in slot 2n + 1.
  XmlNode n("n");
  for (int i = 0; i < 40; ++i) n.addChild(i % 2 ? "b" : "a");
  auto slotOf = [&](const XmlNode* c) {
    for (size_t i = 0; i < n.children.size(); ++i)
      if (n.children[i].get() == c) return static_cast<int>(i);
    return -1;
  };
  struct Ask {
    const char* name;
    int n;
    int slot;  // -1: none
  } asks[] = {{"a", 0, 0},  {"a", 1, 2},   {"a", 5, 10}, {"a", 5, 10}, {"a", 3, 6},  {"b", 3, 7},
              {"b", 19, 39}, {"b", 20, -1}, {"a", 19, 38}, {"c", 0, -1}, {"a", -1, -1}, {"a", 0, 0}};
  for (const Ask& a : asks) EXPECT_EQ(slotOf(findChild(&n, a.name, a.n)), a.slot) << a.name << a.n;

  // Changes of the children between two asks.
  EXPECT_EQ(slotOf(findChild(&n, "a", 4)), 8);
  n.removeChild(2);  // the second "a" goes: the fifth is now in slot 10
  EXPECT_EQ(slotOf(findChild(&n, "a", 4)), 10);
  EXPECT_EQ(slotOf(findChild(&n, "a", 5)), 12);
  n.addChild("a");  // takes slot 2 again
  EXPECT_EQ(slotOf(findChild(&n, "a", 6)), 12);
  n.addChild("a");  // no free slot: appended as slot 40
  EXPECT_EQ(slotOf(findChild(&n, "a", 20)), 40);
  std::snprintf(n.children[40]->name, sizeof n.children[40]->name, "renamed");
  EXPECT_EQ(findChild(&n, "a", 20), nullptr);
  EXPECT_EQ(slotOf(findChild(&n, "a", 19)), 38);
  freeXml(n);
  EXPECT_EQ(findChild(&n, "a", 0), nullptr);
  n.addChild("a");
  EXPECT_EQ(slotOf(findChild(&n, "a", 0)), 0);
}

TEST(XmlReader, ManySiblingsKeepTheirOrderAndWriteBackByteForByte) {
  std::string file = "<?xml version=\"1.0\"?>\n<list>\n";
  const int count = 50000;
  for (int i = 0; i < count; ++i) file += " <item n=\"" + std::to_string(i) + "\" />\n";
  file += "</list>\n";
  XmlNode root;
  ASSERT_TRUE(parse(file, root));
  EXPECT_EQ(root.lines, count + 3);
  XmlNode* list = findChild(&root, "list", 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(countChildren(list, "item"), count);
  for (int i = 0; i < count; ++i) {
    const char* n = getAttribute(findChild(list, "item", i), "n");
    ASSERT_TRUE(n != nullptr && std::string(n) == std::to_string(i)) << i;
  }
  EXPECT_EQ(findChild(list, "item", count), nullptr);
  // The text between the children is the indentation only; the writer puts it back as the
  // list's text, so compare a write of the tree read back with a write of the first tree.
  std::string once, twice;
  writeXml(once, *list, 0);
  XmlNode again;
  ASSERT_TRUE(parse(once, again));
  writeXml(twice, *findChild(&again, "list", 0), 0);
  EXPECT_EQ(once, twice);
  // Without indentation to keep as text, the writer's form of the siblings is exact.
  std::string bare = "<list>", expected = "<?xml version=\"1.0\"?>\n<list>\n";
  for (int i = 0; i < count; ++i) {
    bare += "<item n=\"" + std::to_string(i) + "\" />";
    expected += " <item n=\"" + std::to_string(i) + "\"  />\n";
  }
  bare += "</list>";
  expected += "</list>\n";
  XmlNode read;
  ASSERT_TRUE(parse(bare, read));
  std::string written;
  writeXml(written, *findChild(&read, "list", 0), 0);
  EXPECT_TRUE(written == expected) << written.substr(0, 80);
}

TEST(XmlReader, ReadsFilesAndFailsOnMissingOnes) {
  std::string path = testing::TempDir() + "/xml_file_test.xml";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("<?xml version=\"1.0\"?>\n<x y=\"z\" />\n", f);
  fclose(f);
  XmlNode root;
  ASSERT_TRUE(parseXml(path, root, "root"));
  EXPECT_STREQ(getAttribute(findChild(&root, "x", 0), "y"), "z");
  EXPECT_FALSE(parseXml(path + ".missing", root, "root"));
  remove(path.c_str());
}
