// A group built with the editor's operations is saved, read back to the same document, and its
// bytes are walked here by hand against the ".t2m" layout (header, mesh records, piece texts and
// check-box bytes in stored order, hooks, the legacy forms as window records, the textures as
// image records), independently of the program's reader.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "meshedit/mesh_editor.h"

namespace topo {
namespace {

namespace fs = std::filesystem;

struct Cursor {
  const std::vector<uint8_t>& b;
  size_t at = 0;
  bool has(size_t n) const { return at + n <= b.size(); }
  int32_t i32() {
    int32_t v = 0;
    EXPECT_TRUE(has(4));
    if (has(4)) std::memcpy(&v, &b[at], 4);  // little-endian on the machines we build for
    at += 4;
    return v;
  }
  float f32() {
    float v = 0;
    EXPECT_TRUE(has(4));
    if (has(4)) std::memcpy(&v, &b[at], 4);
    at += 4;
    return v;
  }
  uint8_t u8() {
    EXPECT_TRUE(has(1));
    return has(1) ? b[at++] : 0;
  }
  uint16_t u16() {
    uint16_t v = 0;
    EXPECT_TRUE(has(2));
    if (has(2)) std::memcpy(&v, &b[at], 2);
    at += 2;
    return v;
  }
  std::vector<uint8_t> block(size_t n) {
    EXPECT_TRUE(has(n));
    if (!has(n)) return {};
    std::vector<uint8_t> v(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
    at += n;
    return v;
  }
  std::string fixed(size_t n) {
    EXPECT_TRUE(has(n));
    if (!has(n)) return "";
    std::string s(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), n));
    at += n;
    return s;
  }
  std::string cstring() {
    std::string s;
    while (has(1) && b[at] != 0) s += static_cast<char>(b[at++]);
    EXPECT_TRUE(has(1)) << "a text without its NUL";
    ++at;
    return s;
  }
};

// One widget of a window record as the walk finds it: its id, kind and the texts it holds.
struct WalkedWidget {
  uint16_t id = 0, kind = 0;
  std::string text, command;
};

struct WalkedWindow {
  std::string title;
  int32_t id = 0, left = 0, top = 0, right = 0, bottom = 0;
  std::vector<WalkedWidget> widgets;
  const WalkedWidget* find(uint16_t kind, const std::string& text) const {
    for (const auto& w : widgets)
      if (w.kind == kind && w.text == text) return &w;
    return nullptr;
  }
};

// The window record: title, id, rectangle, widget count, then per widget id, kind, rectangle
// and the payload of its kind.
WalkedWindow walkWindow(Cursor& c) {
  WalkedWindow w;
  w.title = c.fixed(128);
  w.id = c.i32();
  w.left = c.i32(), w.top = c.i32(), w.right = c.i32(), w.bottom = c.i32();
  const int32_t count = c.i32();
  EXPECT_GE(count, 0);
  for (int32_t i = 0; i < count && c.has(20); ++i) {
    WalkedWidget wd;
    wd.id = c.u16();
    wd.kind = c.u16();
    for (int k = 0; k < 4; ++k) c.i32();
    switch (wd.kind) {
      case 1: case 6: wd.text = c.fixed(256); break;                       // label, group box
      case 2: c.u8(), c.i32(), c.i32(), c.u8(), wd.text = c.fixed(256); break;  // edit box
      case 3: {                                                             // text area
        c.u8();
        for (int k = 0; k < 6; ++k) c.i32();
        const int32_t capacity = c.i32();
        auto buffer = c.block(static_cast<size_t>(capacity));
        wd.text.assign(buffer.begin(), std::find(buffer.begin(), buffer.end(), 0));
        break;
      }
      case 4: wd.command = c.fixed(512), wd.text = c.fixed(256); break;     // button
      case 5: c.i32(), c.i32(); break;                                      // icon
      case 7: c.u8(), c.u8(), c.u8(); break;                                // colour picker
      case 8: { const int32_t n = c.i32(); c.i32(); c.block(32u * static_cast<size_t>(n)); break; }
      case 9: { c.i32(), c.i32(); const int32_t n = c.i32(); c.block(static_cast<size_t>(n)); break; }
      case 10: c.u8(), wd.text = c.fixed(256); break;                       // check box
      case 11: break;                                                       // texture view
      default: ADD_FAILURE() << "widget kind " << wd.kind; return w;
    }
    w.widgets.push_back(wd);
  }
  return w;
}

// The field texts a piece record stores after the six common ones (10 to 15), and the check
// boxes whose state bytes follow them, by piece type.
struct StoredPiece {
  int type;
  std::vector<int> fields;
  std::vector<int> checks;
};
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int f = from; f <= to; ++f) v.push_back(f);
  return v;
}
std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<StoredPiece>& storedPieces() {
  static const std::vector<StoredPiece> table = {
      {PIECE_CUBE, joined({20, 21, 22, 23, 25, 26, 28}, range(41, 64)), {}},
      {PIECE_SPHERE, range(20, 26), {30, 29}},  // "Bottom" before "Top"
      {PIECE_CYLINDER, joined(range(20, 27), range(34, 45)), {29, 31, 33}},
      {PIECE_TORUS, range(20, 28), {}},
      {PIECE_CONE, range(20, 33), {}},
      {PIECE_SERVER, range(20, 50), {}},
  };
  return table;
}

// Every stored text of a piece gets a value of its own, so that a field written in another
// place shows; check boxes get a pattern that tells their order.
void markPiece(MeshGroupDocument& d, int mesh, int piece, const StoredPiece& stored) {
  PieceForm& form = d.meshes[static_cast<size_t>(mesh)].pieces[static_cast<size_t>(piece)].pieceForm;
  for (int f : joined(range(10, 15), stored.fields))
    form.texts[f] = "m" + std::to_string(mesh) + "t" + std::to_string(stored.type) + "f" + std::to_string(f);
  for (size_t i = 0; i < stored.checks.size(); ++i) form.checks[stored.checks[i]] = i % 2 == 0;
}

ImageData pattern(int32_t width, int32_t height, uint8_t seed) {
  ImageData image;
  image.width = width;
  image.height = height;
  image.format = irr::video::ECF_A8R8G8B8;
  image.pixels.resize(static_cast<size_t>(width * height * 4));
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(seed + (i / 16) % 7);
  return image;
}

// Three meshes (a physical device with a cube, a sphere and a cylinder; an L3 device with a
// torus, a cone and a server; a furniture piece without pieces or hooks) over two textures.
TEST(MeshEditorSavedFile, EveryPieceTypeHooksFormsAndTexturesFollowTheTables) {
  const fs::path dir = fs::temp_directory_path() / ("meshedit_tables_" + std::to_string(getpid()));
  fs::create_directories(dir);
  MeshGroupDocument d;
  setGroupName(d, "Walked kit");
  const ImageData metal = pattern(8, 4, 3), glass = pattern(2, 2, 90);
  ASSERT_EQ(d.addTexture("metal", metal), 0);
  ASSERT_EQ(d.addTexture("glass pane", glass), 1);
  struct MeshPlan {
    const char* name;
    int type;
    int texture;
    std::vector<int> pieces;
    std::vector<irr::core::vector3df> hooks;
  };
  const MeshPlan plans[] = {
      {"Switch", MeshPhysicalDevice, 1, {PIECE_CUBE, PIECE_SPHERE, PIECE_CYLINDER}, {{0.5f, 1, 0}, {-0.5f, 1, 0}}},
      {"Router", MeshL3Device, 0, {PIECE_TORUS, PIECE_CONE, PIECE_SERVER}, {{0, 0.25f, -0.5f}}},
      {"Desk", MeshFurniture, 0, {}, {}},
  };
  for (int m = 0; m < 3; ++m) {
    const MeshPlan& plan = plans[m];
    ASSERT_EQ(addDocumentMesh(d), m);
    setMeshName(d, m, plan.name);
    setMeshType(d, m, plan.type);
    setMeshTexture(d, m, plan.texture);
    d.meshes[static_cast<size_t>(m)].globalSize = {1.5f, 2, 0.25f};
    for (size_t i = 0; i < plan.pieces.size(); ++i) {
      ASSERT_EQ(addPiece(d, m, plan.pieces[i]), static_cast<int>(i));
      for (const StoredPiece& s : storedPieces())
        if (s.type == plan.pieces[i]) markPiece(d, m, static_cast<int>(i), s);
    }
    for (const auto& h : plan.hooks) addHookAt(d, m, h.X * 1.5f, h.Y * 2, h.Z * 0.25f);
  }
  d.meshes[2].lighting = 0;

  const std::string file = (dir / "walked.t2m").string();
  ASSERT_TRUE(saveMeshGroupDocument(d, file));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(readWholeFile(file, bytes));
  Cursor c{bytes};
  EXPECT_EQ(c.fixed(3), "230");
  EXPECT_EQ(c.fixed(128), "Walked kit");
  EXPECT_EQ(c.i32(), 3);  // meshes
  EXPECT_EQ(c.i32(), 2);  // textures
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(plans[m].name);
    const MeshPlan& plan = plans[m];
    EXPECT_EQ(c.i32(), m);  // number
    EXPECT_EQ(c.i32(), plan.type);
    EXPECT_EQ(c.fixed(128), plan.name);
    EXPECT_EQ(c.i32(), plan.texture);
    EXPECT_EQ(c.f32(), 1.5f);
    EXPECT_EQ(c.f32(), 2.0f);
    EXPECT_EQ(c.f32(), 0.25f);
    EXPECT_EQ(c.u8(), m == 2 ? 0 : 1);  // lighting
    EXPECT_EQ(c.i32(), static_cast<int32_t>(plan.pieces.size()));
    EXPECT_EQ(c.i32(), static_cast<int32_t>(plan.hooks.size()));
    for (int type : plan.pieces) {
      SCOPED_TRACE("piece type " + std::to_string(type));
      EXPECT_EQ(c.i32(), type);
      const StoredPiece* stored = nullptr;
      for (const StoredPiece& s : storedPieces())
        if (s.type == type) stored = &s;
      ASSERT_NE(stored, nullptr);
      const std::string prefix = "m" + std::to_string(m) + "t" + std::to_string(type) + "f";
      for (int f : joined(range(10, 15), stored->fields)) EXPECT_EQ(c.cstring(), prefix + std::to_string(f));
      for (size_t i = 0; i < stored->checks.size(); ++i)
        EXPECT_EQ(c.u8(), i % 2 == 0 ? 1 : 0) << "check box " << stored->checks[i];
    }
    for (const auto& h : plan.hooks) {
      EXPECT_FLOAT_EQ(c.f32(), h.X);
      EXPECT_FLOAT_EQ(c.f32(), h.Y);
      EXPECT_FLOAT_EQ(c.f32(), h.Z);
    }
    // The legacy forms of the type: an "Object Window", then the presence byte and, for a
    // physical device only, the "Connector Window".
    const WalkedWindow first = walkWindow(c);
    EXPECT_EQ(first.title, "Object Window");
    EXPECT_EQ(first.left, 300);
    EXPECT_EQ(first.top, 100);
    const uint8_t present = c.u8();
    if (plan.type == MeshPhysicalDevice) {
      EXPECT_EQ(first.widgets.size(), 8u);
      EXPECT_NE(first.find(1, "Vendor:"), nullptr);
      EXPECT_NE(first.find(1, "S/N"), nullptr);
      ASSERT_EQ(present, 1);
      const WalkedWindow second = walkWindow(c);
      EXPECT_EQ(second.title, "Connector Window");
      EXPECT_NE(second.find(1, "IfName:"), nullptr);
      EXPECT_NE(second.find(2, "ge-0/0/0"), nullptr);
    } else if (plan.type == MeshL3Device) {
      EXPECT_EQ(present, 0);
      EXPECT_NE(first.find(2, "127.0.0.1"), nullptr);
      EXPECT_NE(first.find(2, "::1"), nullptr);
      EXPECT_NE(first.find(2, "admin"), nullptr);
      const WalkedWidget* telnet = first.find(4, "TELNET IPv4");
      ASSERT_NE(telnet, nullptr);
      EXPECT_EQ(telnet->command, "telnet %(22) %(20)");
      const WalkedWidget* https = first.find(4, "HTTPS IPv6");
      ASSERT_NE(https, nullptr);
      EXPECT_EQ(https->command, "https [%(21)]");
    } else {
      EXPECT_EQ(present, 0);
      EXPECT_TRUE(first.widgets.empty());
      EXPECT_EQ(first.right, 500);
      EXPECT_EQ(first.bottom, 150);
    }
  }
  // Textures: the name and its zero, then the image record; the pixels compress, so the third
  // word is the marker 10 and a zlib stream of exactly the stored size follows.
  for (const auto& [name, image] : {std::pair<std::string, const ImageData*>{"metal", &metal}, {"glass pane", &glass}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(c.cstring(), name);
    EXPECT_EQ(c.i32(), image->width);
    EXPECT_EQ(c.i32(), image->height);
    ASSERT_EQ(c.i32(), 10) << "a compressed body";
    EXPECT_EQ(c.i32(), image->format);
    const int32_t size = c.i32();
    EXPECT_EQ(size, static_cast<int32_t>(image->pixels.size()));
    const int32_t packed = c.i32();
    ASSERT_TRUE(c.has(static_cast<size_t>(packed)));
    const std::vector<uint8_t> stream = c.block(static_cast<size_t>(packed));
    EXPECT_EQ(stream[0] & 0x0F, 8) << "deflate, RFC 1950";
    std::vector<uint8_t> pixels(static_cast<size_t>(size) + 16);
    uLongf length = pixels.size();
    ASSERT_EQ(uncompress(pixels.data(), &length, stream.data(), stream.size()), Z_OK);
    pixels.resize(length);
    EXPECT_EQ(pixels, image->pixels);
  }
  EXPECT_EQ(c.at, bytes.size()) << "nothing after the last texture";
  fs::remove_all(dir);
}

TEST(MeshEditorSavedFile, ReadsBackEqualAndFollowsTheLayout) {
  const fs::path dir = fs::temp_directory_path() / ("meshedit_saved_" + std::to_string(getpid()));
  fs::create_directories(dir);
  MeshGroupDocument d;
  setGroupName(d, "Chassis kit");
  ImageData image;
  image.width = image.height = 2;
  image.format = irr::video::ECF_A8R8G8B8;
  image.pixels.assign(16, 7);
  ASSERT_EQ(d.addTexture("metal", image), 0);
  addDocumentMesh(d);
  setMeshName(d, 0, "Box");
  setMeshType(d, 0, MeshPhysicalDevice);
  setMeshTexture(d, 0, 0);
  d.meshes[0].globalSize = {2, 3, 4};
  addPiece(d, 0, PIECE_CUBE);
  addPiece(d, 0, PIECE_CONE);
  d.meshes[0].pieces[0].pieceForm.texts[FIELD_POS_Y] = "0.5";
  addHookAt(d, 0, 1, 1.5f, 2);
  addHookAt(d, 0, -2, 0, 4);

  const std::string file = (dir / "kit").string();
  ASSERT_TRUE(saveMeshGroupDocument(d, file));
  const std::string saved = file + ".t2m";  // the name gets its extension
  MeshGroupDocument back;
  ASSERT_TRUE(loadMeshGroupDocument(back, saved));
  EXPECT_EQ(back.name, d.name);
  ASSERT_EQ(back.meshes.size(), 1u);
  const DocumentMesh& m = back.meshes[0];
  EXPECT_EQ(m.name, "Box");
  EXPECT_EQ(m.type, MeshPhysicalDevice);
  EXPECT_EQ(m.textureIndex, 0);
  EXPECT_EQ(m.globalSize, irr::core::vector3df(2, 3, 4));
  EXPECT_EQ(m.lighting, 1);
  EXPECT_EQ(m.hooks, d.meshes[0].hooks);
  ASSERT_EQ(m.pieces.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(m.pieces[i].type, d.meshes[0].pieces[i].type);
    EXPECT_EQ(m.pieces[i].pieceForm.texts, d.meshes[0].pieces[i].pieceForm.texts);
  }
  ASSERT_EQ(back.textures.size(), 1u);
  EXPECT_EQ(back.textures[0].name, "metal");
  EXPECT_EQ(back.textures[0].image.pixels, image.pixels);
  EXPECT_TRUE(m.hasSecondForm);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(readWholeFile(saved, bytes));
  Cursor c{bytes};
  EXPECT_EQ(c.fixed(3), "230");
  EXPECT_EQ(c.fixed(128), "Chassis kit");
  EXPECT_EQ(c.i32(), 1);  // meshes
  EXPECT_EQ(c.i32(), 1);  // textures
  EXPECT_EQ(c.i32(), 0);  // number
  EXPECT_EQ(c.i32(), MeshPhysicalDevice);
  EXPECT_EQ(c.fixed(128), "Box");
  EXPECT_EQ(c.i32(), 0);  // texture index
  EXPECT_EQ(c.f32(), 2.0f);
  EXPECT_EQ(c.f32(), 3.0f);
  EXPECT_EQ(c.f32(), 4.0f);
  EXPECT_EQ(c.u8(), 1);   // lighting
  EXPECT_EQ(c.i32(), 2);  // pieces
  EXPECT_EQ(c.i32(), 2);  // hooks
  // Cube: type, then the texts of 10-15, 20, 21, 22, 23, 25, 26, 28 and 41-64; nothing after.
  EXPECT_EQ(c.i32(), PIECE_CUBE);
  std::vector<int> cubeFields = {10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 25, 26, 28};
  for (int f = 41; f <= 64; ++f) cubeFields.push_back(f);
  const PieceForm& cube = d.meshes[0].pieces[0].pieceForm;
  for (int f : cubeFields) EXPECT_EQ(c.cstring(), cube.text(f)) << "field " << f;
  // Cone: type, then 10-15 and 20-33.
  EXPECT_EQ(c.i32(), PIECE_CONE);
  const PieceForm& cone = d.meshes[0].pieces[1].pieceForm;
  for (int f : {10, 11, 12, 13, 14, 15}) EXPECT_EQ(c.cstring(), cone.text(f)) << "field " << f;
  for (int f = 20; f <= 33; ++f) EXPECT_EQ(c.cstring(), cone.text(f)) << "field " << f;
  // Hooks, unscaled: (1, 1.5, 2) / (2, 3, 4) and (-2, 0, 4) / (2, 3, 4).
  const float hooks[6] = {0.5f, 0.5f, 0.5f, -1.0f, 0.0f, 1.0f};
  for (float h : hooks) EXPECT_FLOAT_EQ(c.f32(), h);
  EXPECT_EQ(cube.text(FIELD_POS_Y), "0.5");

  // Saving again keeps the previous file as ".bck".
  ASSERT_TRUE(saveMeshGroupDocument(d, saved));
  EXPECT_TRUE(fs::exists(saved + ".bck"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace topo
