/*
 * Checks lists of typed fields (integer, text, IPv4, IPv6, options) that are parsed from strings,
 * edited by index and written to bytes. Several tests start from sampleList and rely on its order,
 * so index 0 is the integer and 5 the options. The stored helper turns a list into bytes, which
 * lets a test compare whole lists or damage a chosen offset before reading back. Indexes shift
 * when entries move, whereas a data id stays with its field, and many checks turn on that
 * difference. A refused add or set leaves the data unchanged, but a failed read empties the list.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/data_definition.h"
#include "platform/bytes.h"

namespace topo {
namespace {

// One field of each kind, in the order integer, text, multi-line text, IPv4, IPv6, options.
DataDefinitionList sampleList() {
  DataDefinitionList list;
  // The texts are value, minimum and maximum in that order. The damaged-input test depends on the
  // maximum of 10 when it patches the value to 11.
  EXPECT_TRUE(addIntegerField(list, "Blades", "3", "-10", "10"));
  EXPECT_TRUE(addTextField(list, "Vendor", "Acme", false, "1"));
  EXPECT_TRUE(addTextField(list, "Description", "two\nlines", true, "4"));
  EXPECT_TRUE(addIPv4Field(list, "MGMT IPv4", "10.1.2.3/24"));
  EXPECT_TRUE(addIPv6Field(list, "MGMT IPv6", "fc00::1/48"));
  EXPECT_TRUE(addOptionsField(list, "Colour", {"red", "green", "blue"}, 3));
  return list;
}

// Comparing these bytes covers ids, labels, prefixes and selections at once, so a test need not
// compare lists field by field.
std::vector<uint8_t> stored(const DataDefinitionList& list) {
  ByteWriter w;
  writeDataDefinitions(list, w);
  return w.data();
}

TEST(DataDefinitionTest, AddParsesTextsAndNumbersIdsFromOne) {
  DataDefinitionList list = sampleList();
  ASSERT_EQ(list.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.fields[i].dataId, i + 1);

  std::string s;
  EXPECT_TRUE(getIntegerText(list, 0, s));
  EXPECT_EQ(s, "3");
  EXPECT_TRUE(getText(list, 2, s));
  EXPECT_EQ(s, "two\nlines");
  int32_t size = 0;
  EXPECT_TRUE(getTextSize(list, 1, size));
  // The size counts the terminating NUL: four characters of "Acme" plus one.
  EXPECT_EQ(size, 5);
  EXPECT_TRUE(getIPv4Text(list, 3, s));
  EXPECT_EQ(s, "10.1.2.3/24");
  EXPECT_TRUE(getIPv6Text(list, 4, s));
  // IPv6 text comes back as eight upper-case groups with no "::" shortening and without the
  // prefix, unlike IPv4 text, which includes it.
  EXPECT_EQ(s, "FC00:0:0:0:0:0:0:1");
  EXPECT_EQ(list.fields[4].prefix, 64);  // a field made from text always gets 64
  std::vector<std::string> names;
  EXPECT_TRUE(getOptionNames(list, 5, names));
  EXPECT_EQ(names, (std::vector<std::string>{"red", "green", "blue"}));
  int selected = -1;
  EXPECT_TRUE(getSelectedOption(list, 5, selected));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(getKind(list, 5), DataOptions);
  // Index 6 is one past the last entry. An index out of range gives -1, which is not a field kind.
  EXPECT_EQ(getKind(list, 6), -1);
  EXPECT_EQ(getKind(list, -1), -1);
}

TEST(DataDefinitionTest, AddRefusesTextsThatDoNotParse) {
  // The lambdas capture nothing, so they convert to plain function pointers and each row can make
  // a different add call.
  struct Case {
    const char* what;
    bool (*add)(DataDefinitionList&);
  };
  // The numeric rows sit just outside a limit: 11 against a maximum of 10, 2147483648 one above
  // the largest int32, 0 lines where at least 1 is needed, and 256 in an address byte.
  const Case cases[] = {
      {"value above max", [](DataDefinitionList& l) { return addIntegerField(l, "a", "11", "0", "10"); }},
      {"min above max", [](DataDefinitionList& l) { return addIntegerField(l, "a", "0", "5", "1"); }},
      {"value not a number", [](DataDefinitionList& l) { return addIntegerField(l, "a", "x", "0", "10"); }},
      {"max beyond int32", [](DataDefinitionList& l) { return addIntegerField(l, "a", "0", "0", "2147483648"); }},
      {"lines not a number", [](DataDefinitionList& l) { return addTextField(l, "a", "", true, "four"); }},
      {"zero lines", [](DataDefinitionList& l) { return addTextField(l, "a", "", true, "0"); }},
      {"bad IPv4", [](DataDefinitionList& l) { return addIPv4Field(l, "a", "10.0.0.256/24"); }},
      {"bad IPv6", [](DataDefinitionList& l) { return addIPv6Field(l, "a", "fc00:::1"); }},
      {"negative count", [](DataDefinitionList& l) { return addOptionsField(l, "a", {"x"}, -1); }},
  };
  for (const auto& c : cases) {
    DataDefinitionList list = sampleList();
    // Taken before the attempt, so the comparison below also catches a refused add that appended
    // an entry or altered an existing one.
    const auto before = stored(list);
    EXPECT_FALSE(c.add(list)) << c.what;
    EXPECT_EQ(stored(list), before) << c.what;
  }
}

TEST(DataDefinitionTest, NewFieldsTakeTheLowestFreeId) {
  DataDefinitionList list;
  ASSERT_TRUE(addTextField(list, "a", "", false, "1"));
  ASSERT_TRUE(addTextField(list, "b", "", false, "1"));
  ASSERT_TRUE(addTextField(list, "c", "", false, "1"));
  // Removes "b" and with it id 2. The next field is appended at index 2 and receives id 2, so
  // position and id no longer run in step.
  ASSERT_TRUE(removeField(list, 1));
  ASSERT_TRUE(addTextField(list, "d", "", false, "1"));
  EXPECT_EQ(list.fields[2].label, "d");
  EXPECT_EQ(list.fields[2].dataId, 2);

  // setDataId refuses an id that another entry has, and non-positive ids.
  EXPECT_FALSE(setDataId(list, 0, 3));
  EXPECT_FALSE(setDataId(list, 0, 0));
  EXPECT_FALSE(setDataId(list, 5, 9));
  // Moves "a" from id 1 to 7. That frees id 1, which the field added at the end of the test picks
  // up.
  EXPECT_TRUE(setDataId(list, 0, 7));
  EXPECT_TRUE(setDataId(list, 0, 7));  // its own id again
  EXPECT_EQ(findByDataId(list, 7), 0);
  EXPECT_EQ(findByDataId(list, 1), -1);
  ASSERT_TRUE(addTextField(list, "e", "", false, "1"));
  EXPECT_EQ(list.fields.back().dataId, 1);
}

TEST(DataDefinitionTest, SettersRefuseWrongKindsAndValues) {
  DataDefinitionList list = sampleList();
  // Appended after the six sample fields, hence index 6.
  ASSERT_TRUE(addIntegerField(list, "Range", "0", "-10", "10"));
  const int range = 6;
  EXPECT_FALSE(setIntegerValue(list, range, "11"));
  EXPECT_EQ(list.fields[range].intValue, 0);
  // The limits are inclusive, so -10 is accepted although -11 would not be.
  EXPECT_TRUE(setIntegerValue(list, range, "-10"));
  EXPECT_EQ(list.fields[range].intValue, -10);

  // each setter on a field of another kind, and out of range
  EXPECT_FALSE(setIntegerValue(list, 1, "1"));
  EXPECT_FALSE(setTextValue(list, 0, "x"));
  EXPECT_FALSE(setIPv4Value(list, 4, "1.2.3.4"));
  EXPECT_FALSE(setIPv6Value(list, 3, "::1"));
  EXPECT_FALSE(setOptionIndex(list, 0, 0));
  EXPECT_FALSE(setTextValue(list, 99, "x"));
  // Three options make 0 to 2 the valid indexes.
  EXPECT_FALSE(setOptionIndex(list, 5, 3));
  EXPECT_FALSE(setOptionIndex(list, 5, -1));
  EXPECT_TRUE(setOptionIndex(list, 5, 2));
  EXPECT_EQ(list.fields[5].selected, 2);

  EXPECT_FALSE(setIPv4Value(list, 3, "10.1.2"));
  // The failed parse must not have written the first three bytes over the old address.
  EXPECT_EQ(list.fields[3].ipv4, (IPv4Bytes{10, 1, 2, 3}));
  EXPECT_TRUE(setIPv4Value(list, 3, "192.168.0.7"));
  std::string s;
  getIPv4Text(list, 3, s);
  // An IPv4 value given without a prefix gets 32, replacing the earlier 24.
  EXPECT_EQ(s, "192.168.0.7/32");

  // The storage grows with the text.
  std::string longText(5000, 'x');
  EXPECT_TRUE(setTextValue(list, 1, longText));
  int32_t size = 0;
  getTextSize(list, 1, size);
  EXPECT_EQ(size, 5001);

  // An IPv6 field whose stored prefix is 48 gets 64 when its value is set.
  list.fields[4].prefix = 48;
  EXPECT_TRUE(setIPv6Value(list, 4, "2001:db8::5/48"));
  EXPECT_EQ(list.fields[4].prefix, 64);
  // The "::" stands for as many zero groups as are needed to reach eight, here five between db8
  // and 5.
  EXPECT_EQ(list.fields[4].ipv6, (IPv6Groups{0x2001, 0xdb8, 0, 0, 0, 0, 0, 5}));
}

TEST(DataDefinitionTest, OptionsKeepEightNamesOfThirtyOneCharacters) {
  DataDefinitionList list;
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) names.push_back("option " + std::to_string(i));
  // Nine names, the first of them 40 characters long, exceed both the count limit and the length
  // limit in one call.
  names[0] = std::string(40, 'n');
  ASSERT_TRUE(addOptionsField(list, "x", names, 9));
  ASSERT_EQ(list.fields[0].options.size(), 8u);
  // A stored name takes 32 bytes, so 31 characters leave room for the NUL.
  EXPECT_EQ(list.fields[0].options[0], std::string(31, 'n'));
  EXPECT_EQ(list.fields[0].options[7], "option 7");
  // A count below the number of names keeps only the counted ones.
  ASSERT_TRUE(addOptionsField(list, "y", names, 2));
  EXPECT_EQ(list.fields[1].options.size(), 2u);
  // Labels are cut to 255 characters.
  ASSERT_TRUE(addTextField(list, std::string(300, 'l'), "", false, "1"));
  // The same rule with a 256-byte label: 255 characters and a NUL.
  EXPECT_EQ(list.fields[2].label.size(), 255u);
}

TEST(DataDefinitionTest, RemoveAndMoveKeepIds) {
  DataDefinitionList list = sampleList();
  EXPECT_FALSE(moveFieldUp(list, 0));
  EXPECT_FALSE(moveFieldDown(list, 5));
  EXPECT_FALSE(removeField(list, 6));
  // Swaps index 3 with 2. The id 4 travels with the field, so references by id still resolve after
  // reordering.
  EXPECT_TRUE(moveFieldUp(list, 3));
  EXPECT_EQ(list.fields[2].label, "MGMT IPv4");
  EXPECT_EQ(list.fields[2].dataId, 4);
  EXPECT_TRUE(moveFieldDown(list, 0));
  EXPECT_EQ(list.fields[1].label, "Blades");
  EXPECT_EQ(findByDataId(list, 1), 1);
}

TEST(DataDefinitionTest, CopyIsDeepAndKeepsIds) {
  DataDefinitionList source = sampleList();
  ASSERT_TRUE(setDataId(source, 3, 40));
  source.fields[4].prefix = 48;
  DataDefinitionList target;
  // Gives the target an entry of its own, so the size check below shows that copying replaces the
  // contents and does not append.
  ASSERT_TRUE(addTextField(target, "old", "", false, "1"));
  ASSERT_TRUE(copyDataDefinitions(source, target));
  ASSERT_EQ(target.size(), source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    EXPECT_EQ(target.fields[i].dataId, source.fields[i].dataId);
    EXPECT_EQ(target.fields[i].label, source.fields[i].label);
  }
  EXPECT_EQ(findByDataId(target, 40), 3);  // a remote-access entry naming field 40 still finds it
  // The source was set to 48 by hand, but the copy of an IPv6 field gets 64, just like one made
  // from text.
  EXPECT_EQ(target.fields[4].prefix, 64);
  ASSERT_TRUE(setTextValue(target, 1, "changed"));
  EXPECT_EQ(source.fields[1].text, "Acme");

  // Duplicate ids in a hand-made source: the first keeps it, the later one gets a free id.
  source.fields[1].dataId = 40;
  ASSERT_TRUE(copyDataDefinitions(source, target));
  EXPECT_EQ(target.fields[1].dataId, 40);
  EXPECT_EQ(target.fields[3].dataId, 2);
}

TEST(DataDefinitionTest, StoredFormByteLayout) {
  DataDefinitionList list;
  ASSERT_TRUE(addIntegerField(list, "N", "-2", "-5", "300"));
  ASSERT_TRUE(addTextField(list, "T", "ab", true, "3"));
  ASSERT_TRUE(addIPv4Field(list, "A", "1.2.3.4/8"));
  ASSERT_TRUE(addIPv6Field(list, "B", "102:304::0506"));
  ASSERT_TRUE(addOptionsField(list, "O", {"x", "y"}, 2));
  ASSERT_TRUE(setOptionIndex(list, 4, 1));
  const auto b = stored(list);
  // Every entry starts with its kind, its data id and a label padded to 256 bytes, 264 bytes in
  // all.
  const size_t head = 4 + 4 + 256;
  // After the count, the entries add 12 bytes for three integers, 12 for the text with its size,
  // flag and line count, 5 for IPv4 with prefix, 17 for IPv6 with prefix, and 72 for two options.
  ASSERT_EQ(b.size(), 4 + (head + 12) + (head + 4 + 1 + 4 + 3) + (head + 5) + (head + 17) +
                          (head + 8 + 64));
  // Copied with memcpy because entries are packed without padding, so an integer can start at an
  // address that is not aligned.
  auto i32 = [&](size_t at) {
    int32_t v;
    memcpy(&v, &b[at], 4);  // the test machine is little-endian like the file
    return v;
  };
  EXPECT_EQ(i32(0), 5);
  size_t at = 4;
  EXPECT_EQ(i32(at), 1);  // kind
  EXPECT_EQ(i32(at + 4), 1);  // dataId
  EXPECT_EQ(b[at + 8], 'N');
  EXPECT_EQ(b[at + 9], 0);
  // The file order is minimum, maximum, value, which differs from the argument order of
  // addIntegerField.
  EXPECT_EQ(i32(at + head), -5);
  EXPECT_EQ(i32(at + head + 4), 300);
  EXPECT_EQ(i32(at + head + 8), -2);
  at += head + 12;
  EXPECT_EQ(i32(at), 2);
  EXPECT_EQ(i32(at + head), 3);  // size with the NUL
  EXPECT_EQ(b[at + head + 4], 1);  // multiline
  EXPECT_EQ(i32(at + head + 5), 3);  // numLines
  // The explicit length of 3 keeps the NUL in the comparison; without it the expected string would
  // end after "ab".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at + head + 9]), 3), std::string("ab\0", 3));
  at += head + 12;
  EXPECT_EQ(i32(at), 3);
  EXPECT_EQ(b[at + head], 1);
  EXPECT_EQ(b[at + head + 3], 4);
  EXPECT_EQ(b[at + head + 4], 8);
  at += head + 5;
  EXPECT_EQ(i32(at), 4);
  // groups little-endian, first group first: 0x0102 -> 02 01
  EXPECT_EQ(b[at + head], 0x02);
  EXPECT_EQ(b[at + head + 1], 0x01);
  EXPECT_EQ(b[at + head + 2], 0x04);
  // The last group, 0x0506, fills bytes 14 and 15 with its low byte first, and the prefix follows
  // at 16.
  EXPECT_EQ(b[at + head + 14], 0x06);
  EXPECT_EQ(b[at + head + 15], 0x05);
  EXPECT_EQ(b[at + head + 16], 64);
  at += head + 17;
  EXPECT_EQ(i32(at), 5);
  EXPECT_EQ(i32(at + head), 2);
  EXPECT_EQ(i32(at + head + 4), 1);
  EXPECT_EQ(b[at + head + 8], 'x');
  EXPECT_EQ(b[at + head + 8 + 32], 'y');

  DataDefinitionList back;
  ByteReader r(b);
  ASSERT_TRUE(readDataDefinitions(back, r));
  EXPECT_EQ(r.remaining(), 0u);
  // Reading and writing again must give the same bytes, so no stored value is lost or changed on
  // the way.
  EXPECT_EQ(stored(back), b);
}

TEST(DataDefinitionTest, ReadingFailsOnShortOrDamagedInput) {
  const auto good = stored(sampleList());
  // Every truncation fails and leaves the list empty.
  for (size_t n = 0; n < good.size(); ++n) {
    // Starts from a filled list, because an empty one could not show that a failed read clears old
    // entries.
    DataDefinitionList list = sampleList();
    ByteReader r(good.data(), n);
    EXPECT_FALSE(readDataDefinitions(list, r)) << "cut at " << n;
    EXPECT_TRUE(list.empty()) << "cut at " << n;
  }

  auto patched = [&](size_t at, int32_t value) {
    auto b = good;
    memcpy(&b[at], &value, 4);
    return b;
  };
  const size_t head = 4 + 4 + 256;
  // Skips the count and the first entry, whose body is three integers of 4 bytes.
  const size_t textAt = 4 + (head + 12);  // second entry: one-line text
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Offsets 4 and 8 are the first entry's kind and id, and 4 + head + 8 is its value after minimum
  // and maximum. In the text entry the size stands at head, and the line count follows 5 bytes
  // later, after the size and the one-byte flag.
  const Case cases[] = {
      {"huge count", patched(0, 0x7fffffff)},
      {"negative count", patched(0, -1)},
      {"unknown kind", patched(4, 9)},
      {"dataId 0", patched(8, 0)},
      {"duplicate dataId", patched(textAt + 4, 1)},
      {"integer out of its range", patched(4 + head + 8, 11)},
      {"text size 0", patched(textAt + head, 0)},
      {"text size past the end", patched(textAt + head, 0x7ffffff0)},
      {"zero text lines", patched(textAt + head + 5, 0)},
  };
  for (const auto& c : cases) {
    DataDefinitionList list = sampleList();
    ByteReader r(c.bytes);
    EXPECT_FALSE(readDataDefinitions(list, r)) << c.what;
    // The reader itself must be marked as failed too, so that a caller reading further data from
    // it notices.
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_TRUE(list.empty()) << c.what;
  }
}

TEST(DataDefinitionTest, ReadingRefusesBadAddressAndOptionValues) {
  // Puts the field straight into the list, past the checks of the add functions, to get bytes that
  // hold values those functions would refuse.
  auto one = [](DataDefinition f) {
    DataDefinitionList l;
    l.fields.push_back(f);
    ByteWriter w;
    writeDataDefinitions(l, w);
    return w.data();
  };
  DataDefinition v4;
  v4.kind = DataIPv4;
  v4.dataId = 1;
  v4.prefix = 33;
  DataDefinition v6;
  v6.kind = DataIPv6;
  v6.dataId = 1;
  v6.prefix = 129;
  DataDefinition opt;
  opt.kind = DataOptions;
  opt.dataId = 1;
  opt.options = {"a", "b"};
  // Two options allow only 0 and 1.
  opt.selected = 2;
  DataDefinition many = opt;
  many.options.assign(9, "z");
  // Reset to a valid index, so that nine options, one above the limit, are the only thing wrong
  // with this entry.
  many.selected = 0;
  for (const auto& f : {v4, v6, opt, many}) {
    DataDefinitionList list;
    const auto b = one(f);
    ByteReader r(b);
    EXPECT_FALSE(readDataDefinitions(list, r)) << "kind " << f.kind;
  }
  // A stored text size larger than the text keeps the text up to its NUL.
  DataDefinitionList list;
  ASSERT_TRUE(addTextField(list, "t", "abc", false, "1"));
  auto b = one(list.fields[0]);
  const size_t sizeAt = 4 + 4 + 4 + 256;
  int32_t bigger = 8;
  // Raises the size from 4, "abc" with its NUL, to 8. The four bytes appended next make up the
  // difference, so the read does not run short.
  memcpy(&b[sizeAt], &bigger, 4);
  b.insert(b.end(), {'z', 'z', 'z', 'z'});
  DataDefinitionList back;
  ByteReader r(b);
  ASSERT_TRUE(readDataDefinitions(back, r));
  EXPECT_EQ(back.fields[0].text, "abc");
  // The reader moves on by the stored size and not by the text length; otherwise the four extra
  // bytes would be taken for the next entry.
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(DataDefinitionTest, WindowHeight) {
  DataDefinitionList list;
  // The empty window is the 10 above and 15 below that appear in each later sum.
  EXPECT_EQ(windowHeight(list), 25);
  ASSERT_TRUE(addTextField(list, "a", "", false, "1"));
  EXPECT_EQ(windowHeight(list), 10 + 45 + 15);
  ASSERT_TRUE(addTextField(list, "b", "", true, "4"));
  EXPECT_EQ(windowHeight(list), 10 + 45 + 90 + 15);
  ASSERT_TRUE(addOptionsField(list, "c", {"x", "y", "z"}, 3));
  EXPECT_EQ(windowHeight(list), 10 + 45 + 90 + 75 + 15);
  ASSERT_TRUE(addIntegerField(list, "d", "0", "0", "1"));
  ASSERT_TRUE(addIPv4Field(list, "e", "1.1.1.1"));
  ASSERT_TRUE(addIPv6Field(list, "f", "::1"));
  // The four rows of 45 are the one-line text, the integer and the two addresses. The four-line
  // text takes 90 and the three options 75.
  EXPECT_EQ(windowHeight(list), 10 + 45 * 4 + 90 + 75 + 15);
}

}  // namespace
}  // namespace topo
