// The generated halves of "webgl.js" and "meshgroups.js", checked text for text on small diagrams.
#include <gtest/gtest.h>

#include <string>

#include "webgl/webgl_script.h"
#include "webgl_fixture.h"

using namespace topo;
using namespace topo::testing;
using topo::webgl::diagramData;
using topo::webgl::htmlString;
using topo::webgl::jsName;

namespace {

// Passes no elevation or text box shapes, so c and d come out empty here even if the diagram has
// such records.
std::string dataOf(WebGLFixture& f) { return diagramData(*f.diagram, f.library.get(), {}, {}); }

// The text between the first occurrence of `from` and the next `to` after it (both included).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  size_t a = text.find(from);
  // The marker stands in for the missing text, so a failed comparison shows which end was not
  // found.
  if (a == std::string::npos) return "<missing " + from + ">";
  // Searching behind the opening text keeps an end that also occurs inside it from matching there.
  size_t b = text.find(to, a + from.size());
  if (b == std::string::npos) return "<no end " + to + ">";
  return text.substr(a, b + to.size() - a);
}

TEST(WebGLStrings, NamesAndHtmlStringsEscapeEveryCharacterThatCouldEndTheirLiteral) {
  // One input goes through both functions. jsName escapes quotes and backslashes and turns angle
  // brackets, tabs and line ends into spaces. htmlString uses entities, writing a backslash as
  // &#92; so that the script does not take it for an escape. Each character of a "\r\n" pair
  // counts by itself, giving two spaces or two <br />. The byte E9 passes unchanged.
  struct Case {
    std::string in, js, html;
  } cases[] = {
      {"R1", "R1", "\"R1\""},
      {"say \"hi\"", "say \\\"hi\\\"", "\"say &quot;hi&quot;\""},
      {"it's", "it\\'s", "\"it's\""},
      {"C:\\net\\", "C:\\\\net\\\\", "\"C:&#92;net&#92;\""},
      {"<b>&</b>", " b & /b ", "\"&lt;b&gt;&amp;&lt;/b&gt;\""},
      {"</script><script>alert(1)</script>", " /script  script alert(1) /script ",
       "\"&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""},
      {"two\nlines\r\nthree", "two lines  three", "\"two<br />lines<br /><br />three\""},
      {"tab\there", "tab here", "\"tab here\""},
      {"caf\xe9", "caf\xe9", "\"caf\xe9\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsName(c.in), c.js) << c.in;
    EXPECT_EQ(htmlString(c.in), c.html) << c.in;
  }
}

TEST(WebGLStrings, LongNamesAreCutTo511CharactersNeverInsideAnEscape) {
  EXPECT_EQ(jsName(std::string(600, 'x')).size(), 511u);
  // 510 plain characters, then a quote: its escape would make 512, so it goes whole.
  std::string name = std::string(510, 'x') + "\"tail";
  EXPECT_EQ(jsName(name), std::string(510, 'x'));
  // Each backslash becomes two characters, 600 in all. 255 whole pairs make 510; a 511th character
  // would be half a pair.
  EXPECT_EQ(jsName(std::string(300, '\\')).size(), 510u);
}

TEST(WebGLDiagramData, FloorAndAnElementWithoutLabelAreWrittenInTheListedFormats) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  // The blue part 51 is chosen for its fraction: 51 / 255 is written as 0.200000. Mesh 2 of group
  // 0 shows up as me=2 and mg=0.
  const int32_t s = f.element(V(1, 0, 2), Rgb{255, 0, 51}, "R1", 2);
  setElementRotation(*f.diagram, s, V(0, 90, 0));
  setElementScale(*f.diagram, s, V(1, 2, 3));
  // A hidden name gives ns=0 and leaves out the label point tpx, tpy and tpz, but the name itself
  // is still written.
  setNamePosition(*f.diagram, s, NamePositionHidden);
  // With no fields the lists dn and dv stay empty, whatever fields a new element starts with.
  usedElement(*f.diagram, s)->dataValues.fields.clear();
  const std::string out = dataOf(f);
  // The whole text is compared, so this also fixes the order of the parts, the line breaks and the
  // empty lists that still state ne=0.
  EXPECT_EQ(out,
            "var terr = new Array(); terr.sx = 25.000000; terr.sy = 25.000000; terr.tx = 50.000000; terr.ty = 50.000000; "
            "terr.height = 5.000000; terr.nlevels = 1; terr.shape = 0; terr.texture = 0;\n"
            "var a = new Array();\n"
            "a[0]=new Array();\n"
            "a[0].px=1.000000;a[0].py=0.000000;a[0].pz=2.000000;"
            "a[0].rx=0.000000;a[0].ry=90.000000;a[0].rz=0.000000;"
            "a[0].sx=1.000000;a[0].sy=2.000000;a[0].sz=3.000000;"
            "a[0].cr=1.000000;a[0].cg=0.000000;a[0].cb=0.200000;"
            "a[0].mg=0;a[0].me=2;"
            "a[0].ns=0;a[0].n=\"R1\";"
            "a[0].dn = new Array();a[0].dv = new Array();"
            "a[0].l3t=0;"
            "a.ne=1;\n"
            "var b = new Array();b.ne=0;\n"
            "var c = new Array();c.ne=0;\n"
            "var d = new Array();d.ne=0;\n");
}

TEST(WebGLDiagramData, LabelPointIsTheNamePositionsOffsetScaledAndTurnedWithTheElement) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  const int32_t s = f.element(V(1, 0, 2), Rgb{0, 0, 0}, "R1");
  setElementScale(*f.diagram, s, V(2, 2, 2));
  setElementRotation(*f.diagram, s, V(0, 90, 0));
  setNamePosition(*f.diagram, s, 2);  // right of the box
  // The box is read from the element, so the expected point follows the shipped mesh instead of a
  // number fixed here.
  const Element& e = *usedElement(*f.diagram, s);
  // Offset (boxMax.X + 0.6 / 2, 0, 0) scaled by 2; a quarter turn about Y takes +X to -Z.
  const float reach = e.boxMax.X * 2 + 0.6f;
  char expected[200];
  // This text is not compared; it is shown when the last check fails.
  std::snprintf(expected, sizeof expected, "a[0].ns = 1;a[0].tpx=%f;a[0].tpy=%f;a[0].tpz=%f;a[0].n=\"R1\";", 1.0f,
                0.0f, 2.0f - reach);
  const std::string got = between(dataOf(f), "a[0].ns", "\"R1\";");
  // The turn goes through sine and cosine of 90 degrees: compare the numbers to 1e-5.
  float x = 0, y = 0, z = 0;
  // All three numbers must be read, or the comparisons below would run on the zeros set above.
  ASSERT_EQ(std::sscanf(got.c_str(), "a[0].ns = 1;a[0].tpx=%f;a[0].tpy=%f;a[0].tpz=%f;", &x, &y, &z), 3) << got;
  EXPECT_NEAR(x, 1.0f, 1e-5);
  EXPECT_NEAR(y, 0.0f, 1e-5);
  EXPECT_NEAR(z, 2.0f - reach, 1e-5) << expected;
}

TEST(WebGLDiagramData, FreedSlotsLeaveNoGapAndNamesAndDataAreEscaped) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  f.element(V(0, 0, 0), Rgb{}, "first");
  const int32_t gone = f.element(V(1, 0, 0), Rgb{}, "deleted");
  const int32_t s = f.element(V(2, 0, 0), Rgb{}, "say \"hi\"");
  // Deleted after the third element was added, so that one cannot take over the freed slot. The
  // gap stays in the middle and the third element must be written as a[1].
  ASSERT_TRUE(deleteElement(*f.diagram, gone));
  DataDefinitionList& data = usedElement(*f.diagram, s)->dataValues;
  data.fields.clear();
  addTextField(data, "Loc&ation", "a<b\nc", true, "2");
  addIntegerField(data, "Ports", "24", "1", "48");
  addIPv4Field(data, "Gateway", "10.0.0.254/24");
  addIPv6Field(data, "Net6", "2001:db8::1");
  addOptionsField(data, "Role", {"core", "edge"}, 2);
  // Options count from zero, so 1 picks "edge".
  data.fields.back().selected = 1;
  DataDefinition odd;
  // A kind the writer does not know still gets its label and its place in the list, with 'UNKNOWN'
  // as the value. That entry ends in a line break instead of a semicolon.
  odd.kind = 9;
  odd.label = "odd";
  data.fields.push_back(odd);

  const std::string out = dataOf(f);
  EXPECT_NE(out.find("a[0].ns"), std::string::npos);
  EXPECT_EQ(out.find("deleted"), std::string::npos);
  EXPECT_NE(out.find("a[1].n=\"say \\\"hi\\\"\";"), std::string::npos);
  EXPECT_EQ(out.find("a[2]"), std::string::npos);
  EXPECT_NE(out.find("a.ne=2;\n"), std::string::npos);
  // The fields keep the order in which they were added. Labels and values are both escaped, and
  // the IPv6 address is written out as eight groups in capitals, without the "::" shorthand.
  EXPECT_EQ(between(out, "a[1].dn = new Array();", "a[1].l3t=0;"),
            "a[1].dn = new Array();a[1].dv = new Array();"
            "a[1].dn[0]=\"Loc&amp;ation\";a[1].dv[0] = \"a&lt;b<br />c\";"
            "a[1].dn[1]=\"Ports\";a[1].dv[1]=\"24\";"
            "a[1].dn[2]=\"Gateway\";a[1].dv[2]=\"10.0.0.254/24\";"
            "a[1].dn[3]=\"Net6\";a[1].dv[3]=\"2001:DB8:0:0:0:0:0:1\";"
            "a[1].dn[4]=\"Role\";a[1].dv[4]=\"edge\";"
            "a[1].dn[5]=\"odd\";a[1].dv[5]='UNKNOWN'\n"
            "a[1].l3t=0;");
}

TEST(WebGLDiagramData, LayerThreeListsOfDevicesNetworksAndInterfaces) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  f.buildNetwork();
  const std::string out = dataOf(f);
  // A device has l3t=2. Entry 0 holds its management addresses and entry 1 its loopback addresses;
  // interfaces follow from entry 2, which is why ifn has nothing below 2. The fixture sets no IPv6
  // address for the first two, so their starting values show: zeros and the loopback address.
  EXPECT_EQ(between(out, "a[0].l3t=", "a[1]=new Array"),
            "a[0].l3t=2;a[0].ip4 = new Array();a[0].ip6 = new Array();a[0].ifn = new Array();"
            "a[0].ip4[0] = '192.0.2.1';a[0].ip6[0] = '0:0:0:0:0:0:0:0';"
            "a[0].ip4[1] = '192.0.2.100';a[0].ip6[1] = '0:0:0:0:0:0:0:1';"
            "a[0].ifn[2] = 'eth0';a[0].ip4[2] = '10.0.0.1/24 ';a[0].ip6[2] = '2001:DB8:0:0:0:0:0:1/64 ';"
            "a[1]=new Array");
  EXPECT_NE(out.find("a[1].l3t=0;"), std::string::npos);
  EXPECT_NE(out.find("a[2].l3t=1;a[2].ip4 = new Array();a[2].ip6 = new Array();"
                     "a[2].ip4[0] = '10.0.0.0/24 ';a[2].ip6[0] = '2001:DB8:0:0:0:0:0:0/64 ';"),
            std::string::npos)
      << between(out, "a[2].l3t", "a.ne");
  // A connector holds a single interface, so its addresses and name are plain strings here, not
  // the lists an element has.
  EXPECT_NE(out.find("b[0].l3t=1;b[0].ip4='10.0.0.1/24 ';b[0].ip6='2001:DB8:0:0:0:0:0:1/64 ';b[0].ifn='eth0';"
                     "b[0].ne=1;\nb.ne=1;\n"),
            std::string::npos)
      << between(out, "var b", "b.ne=1");
}

TEST(WebGLDiagramData, ConnectorSegmentsPlaceTheShapeFromPointToPoint) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  const int32_t a = f.element(V(0, 0, 0), Rgb{}, "a");
  const int32_t b = f.element(V(4, 0, 0), Rgb{}, "b");
  const int32_t c = addConnector(*f.diagram, a, -1, b, -1, ShapeArrow, Rgb{255, 255, 0}, 0.1f, V(), V());
  ASSERT_GE(c, 0);
  std::string out = dataOf(f);
  // One segment along +X: tipped over X by 90 degrees, turned by 90 about Y, 4 long.
  EXPECT_EQ(between(out, "var b = new Array();", "b.ne=1;\n"),
            "var b = new Array();b[0] = new Array();\n"
            "b[0][0]=new Array();b[0][0].px=2.000000;b[0][0].py=0.000000;b[0][0].pz=0.000000;"
            "b[0][0].rx=90.000000;b[0][0].ry=90.000000;b[0][0].rz=0.000000;"
            "b[0][0].sx=0.100000;b[0][0].sy=4.000000;b[0][0].sz=0.100000;"
            "b[0][0].cr=1.000000;b[0][0].cg=1.000000;b[0][0].cb=0.000000;b[0][0].me=7;"
            "b[0].dn = new Array();b[0].dv = new Array();b[0].l3t=0;b[0].ne=1;\nb.ne=1;\n");

  // A bend point at (4, 0, 4): the first segment ends its lines, the last one does not.
  ASSERT_GE(insertPoint(*f.diagram, c, 0, V(4, 0, 4)), 0);
  out = dataOf(f);
  EXPECT_NE(out.find("b[0][0]=new Array();\nb[0][0].px=2.000000;b[0][0].py=0.000000;b[0][0].pz=2.000000;\n"),
            std::string::npos)
      << between(out, "var b", "b.ne");
  EXPECT_NE(out.find("b[0][0].me=7;\nb[0][1]=new Array();b[0][1].px=4.000000;b[0][1].py=0.000000;"
                     "b[0][1].pz=2.000000;"),
            std::string::npos);
  EXPECT_NE(out.find("b[0][1].me=7;b[0].dn"), std::string::npos);
  // Inside b[0], ne counts segments, so the same connector goes from 1 to 2.
  EXPECT_NE(out.find("b[0].ne=2;\n"), std::string::npos);
}

TEST(WebGLDiagramData, ElementTextLinesAreSplitAndEscaped) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  const int32_t s = f.element(V(1, 0, 0), Rgb{}, "t");
  // The text's place is relative to the element: x = 1 + 0, while y comes out 0.1 lower than the
  // sum, 0 + 2 - 0.1 = 1.9. Unlike in names, a tab is kept here as the escape \t, and the line
  // break starts a new entry of line.
  ASSERT_TRUE(setText3d(*f.diagram, s, "first \"line\"\tx\nit's C:\\", V(0, 2, 0), V(30, 0, 0)));
  const std::string out = dataOf(f);
  EXPECT_NE(out.find("a[0].t3d=new Array(); a[0].t3d.px=1.000000;a[0].t3d.py=1.900000;a[0].t3d.pz=0.000000;"
                     "a[0].t3d.rx=30.000000;a[0].t3d.ry=0.000000;a[0].t3d.text = new Array();\n"
                     "a[0].t3d.text.line = new Array(); a[0].t3d.text.line[0] = \"first \\\"line\\\"\\tx\";"
                     "a[0].t3d.text.line[1] = \"it\\'s C:\\\\\";a[0].t3d.text.nlines = 2;"),
            std::string::npos)
      << between(out, "a[0].t3d", "nlines");
}

TEST(WebGLDiagramData, ElevationsAndTextBoxesWriteTheirColoursAndBothBuffers) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  webgl::ExportedElevation e;
  Elevation record;
  record.colour[1] = 0;
  record.colour[2] = 0;
  record.floorTexture = 2;
  // The shape refers to the record by pointer, so the record has to live until diagramData has
  // returned.
  e.record = &record;
  // A vertex is written as eight numbers: position, normal and texture coordinates. Its colour is
  // left out.
  e.buffers[0].vertices.push_back(irr::video::S3DVertex(1, 2, 3, 0, 1, 0, irr::video::SColor(), 0.5f, 1));
  e.buffers[0].indices = {0, 0, 0};
  webgl::ExportedText t;
  TextElement text;
  text.position = V(1, 0, 2);
  text.rotation = V(0, 45, 0);
  // The colour written for a text box is that of its border: 255 in the blue part becomes cb = 1.
  text.borderColour[2] = 255;
  t.record = &text;
  // The same shape is passed twice to show the numbering c[0] and c[1]. The second buffer was
  // never filled, and must still be written as empty lists with numIndex = 0.
  const std::string out = diagramData(*f.diagram, f.library.get(), {e, e}, {t});
  EXPECT_NE(out.find("var c = new Array();c[0] = new Array();\nc[0].cr = 1.000000;c[0].cg = 0.000000;"
                     "c[0].cb = 0.000000;c[0].ft = 2;c[0].tc = false;"
                     "c[0].v1 = [1.000000,2.000000,3.000000,0.000000,1.000000,0.000000,0.500000,1.000000,];\n"
                     "c[0].i1 = [0,0,0,];c[0].i1.numIndex = 3;\nc[0].v2 = [];\nc[0].i2 = [];c[0].i2.numIndex = 0;\n"
                     "c[1] = new Array();\n"),
            std::string::npos)
      << between(out, "var c", "c.ne");
  EXPECT_NE(out.find("c.ne=2;\n"), std::string::npos);
  EXPECT_NE(out.find("var d = new Array();d[0] = new Array();\nd[0].cr = 0.000000;d[0].cg = 0.000000;"
                     "d[0].cb = 1.000000;d[0].px = 1.000000;d[0].py = 0.000000;d[0].pz = 2.000000;"
                     "d[0].rx = 0.000000;d[0].ry = 45.000000;d[0].rz = 0.000000;d[0].v1 = [];\nd[0].i1 = [];"
                     "d[0].i1.numIndex = 0;\nd[0].v2 = [];\nd[0].i2 = [];d[0].i2.numIndex = 0;\nd.ne=1;\n"),
            std::string::npos)
      << between(out, "var d", "d.ne");
}

TEST(WebGLMeshGroups, GroupsAreWrittenMeshByMeshWithTheirTextureIndex) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  MeshGroup group(&f.context, "tiny");
  Mesh& m = group.appendMesh();
  m.textureIndex = 0;
  irr::scene::SMesh* mesh = new irr::scene::SMesh();
  irr::scene::SMeshBuffer* quad = quadBuffer(0, 0, 1, 1, 0.5f);
  mesh->addMeshBuffer(quad);
  // Each quad has four vertices, so the second one's indices 0,1,2,0,2,3 become 4,5,6,4,6,7, and
  // numIndex is 12. The mesh takes a reference for each adding, so the drop below gives up just
  // the one made by new.
  mesh->addMeshBuffer(quad);  // a second buffer joins the first: its indices move past its vertices
  quad->drop();
  m.mesh = EngineRef<irr::scene::SMesh>(mesh);  // takes the reference new made
  std::string out;
  webgl::appendMeshGroup(out, &group, "V", "I");
  // The group has no textures although its mesh names texture 0: the counts and imgid are written
  // as they stand, without being checked against each other.
  EXPECT_EQ(out.substr(0, out.find("V[0]=[")), "V = new Array();\nI = new Array();\nI.nMeshes = 1;\nI.nTextures = 0;\n");
  // The first vertex is the quad's corner at x = 0, y = 0.5, z = 1, and the numbers have the same
  // order as in the elevation buffers.
  EXPECT_NE(out.find("V[0]=[\t0.000000,0.500000,1.000000,0.000000,1.000000,0.000000,0.000000,0.000000,\t1.000000,"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("];\nI[0] = [0,1,2,0,2,3,4,5,6,4,6,7,];\nI[0].numIndex = 12;\nI[0].imgid = 0;\n"), std::string::npos)
      << out;

  const std::string all = webgl::meshGroupsData(f.library.get());
  // The global group must open the text; the SNMP group and the numbered groups are looked for
  // further on. The fixture loads one numbered group, hence numMeshgroups = 1.
  EXPECT_EQ(all.rfind("meshGlobalV = new Array();\nmeshGlobalI = new Array();\nmeshGlobalI.nMeshes = ", 0), 0u);
  EXPECT_NE(all.find("meshSNMPV = new Array();\nmeshSNMPI = new Array();\n"), std::string::npos);
  EXPECT_NE(all.find("var meshV = new Array();\nvar meshI = new Array();\nmeshI.numMeshgroups = 1;\n"
                     "meshV[0] = new Array();\nmeshI[0] = new Array();\n"),
            std::string::npos);
  const std::string quadText =
      "meshTerrainV =[\t-0.5,0.0,0.5,0.0,1.0,0.0,0.0,0.0,0.5,0.0,0.5,0.0,1.0,0.0,1.0,0.0,0.5,0.0,-0.5,0.0,1.0,0.0,1.0,"
      "1.0,-0.5,0.0,-0.5,0.0,1.0,0.0,0.0,1.0];meshTerrainI = [0,1,2,0,2,3];";
  // Without this guard the subtraction in the next check would wrap round to a huge position if
  // the text were too short.
  ASSERT_GE(all.size(), quadText.size());
  EXPECT_EQ(all.substr(all.size() - quadText.size()), quadText);
}

}  // namespace
