/*
 * Appends the parts of a diagram file to one growing byte buffer, in whatever order the caller
 * asks for them. A complete file needs the version first, then the mesh section, lights, floor,
 * four record counts and the slot records. The version given at construction also decides which
 * fields the element and connector records contain. Nothing is validated, so a test can write a
 * wrong value or change the buffer afterwards. The helpers at the end put such bytes into a
 * temporary folder and read files back.
 */
#pragma once
// Diagram files written byte by byte from the format tables, independently of the program's
// writer, so the tests can say what every version of the file holds.
#include <irrlicht.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace topo::testing {

struct FileBuilder {
  ByteWriter w;
  int version = 230;

  explicit FileBuilder(int v) : version(v) {
    const std::string text = std::to_string(v);
    // The header is exactly three digits with no terminator, so the version must be a three-digit
    // number; the next section starts at offset 3.
    w.bytes(text.data(), 3);
  }
  // Returns the live buffer, so a test can patch or shorten it in place. A function that returns
  // it as a vector by value hands out a copy that outlives the builder.
  std::vector<uint8_t>& bytes() { return w.data(); }

  void vec(float x, float y, float z) {
    w.f32(x);
    w.f32(y);
    w.f32(z);
  }
  void rgb(int32_t r, int32_t g, int32_t b) {
    w.i32(r);
    w.i32(g);
    w.i32(b);
  }
  void counted(const std::string& s) {
    // The stored length includes the NUL: "public" is written as 7, six characters and a zero
    // byte. An empty string therefore has length 1, which differs from the length 0 that stands
    // for no text.
    w.i32(static_cast<int32_t>(s.size() + 1));
    w.bytes(s.data(), s.size());
    w.u8(0);
  }
  void emptyMeshSection() { w.i32(0); }
  // Ambient, the default light's shadow flag and four lights (version 230 only).
  void lights(int32_t ambient, uint8_t shadows, int spotSlot) {
    rgb(ambient, ambient, ambient);
    w.u8(shadows);
    // Each light takes 50 bytes whether it is used or not, so the whole section is 12 + 1 + 4 x 50
    // = 213 bytes. A spotSlot of -1 matches no index and leaves all four flags and types at 0.
    for (int i = 0; i < 4; ++i) {
      w.u8(i == spotSlot ? 1 : 0);
      w.i32(i == spotSlot ? 2 : 0);
      vec(1, 7, 2);
      w.i32(60);
      w.i32(-10);
      w.f32(500);
      w.f32(1);
      w.f32(10);
      rgb(200, 180, 160);
      w.u8(0);
    }
  }
  void floor(float sx, int32_t levels, int32_t shape, int32_t texture) {
    w.f32(sx);
    w.f32(30);
    w.f32(40);
    w.f32(45);
    w.f32(6);
    w.i32(100);
    w.i32(levels);
    w.i32(shape);
    w.i32(texture);
  }
  // An elevation of texture type 2 (no picture of its own).
  void elevation(int32_t slot) {
    // The record starts at its identifier. The byte that marks the slot as used is left to the
    // caller, here and in textElement, while element and connector write theirs themselves.
    w.i32(0x06000000 + slot);
    w.i32(1);
    w.i32(2);
    w.f32(0.5f);
    w.f32(0.25f);
    w.f32(3);
    w.f32(-4);
    w.f32(2);
    w.f32(3);
    w.f32(1.5f);
    w.i32(3);
    w.u8(10);
    w.u8(20);
    w.u8(30);
    w.i32(1);
    w.i32(8);
    w.i32(8);
    w.f32(0.5f);
    w.f32(0.5f);
  }
  void textElement(int32_t slot, const char* text) {
    w.i32(0x10000000 + slot);
    w.i32(0);
    w.u8(2);  // rhombus
    w.u8(1);  // centred
    vec(5, 1, -5);
    vec(0, 90, 0);
    rgb(255, 255, 0);
    rgb(0, 0, 255);
    w.f32(2);
    w.f32(0.05f);
    rgb(10, 10, 10);
    if (!text) {
      w.i32(0);
    } else {
      w.i32(static_cast<int32_t>(strlen(text) + 1));
      w.bytes(text, strlen(text) + 1);
    }
  }

  // ---- element record ---------------------------------------------------------------------------
  struct Element {
    // Only goes into the identifier. The slot a record really fills follows from its place in the
    // file, so a different number here makes a mismatched identifier.
    int32_t slot = 0;
    int32_t meshRef = 0;
    std::string name;
    uint8_t namePosition = 0;
    irr::core::vector3df position, rotation, scale{1, 1, 1};
    int32_t color[3] = {1, 2, 3};
    int32_t group = 0;
    int32_t hookCount = 2;
    int32_t l3Kind = 0;  // written from version 205
    int32_t graphs = 0;  // written from version 211
    struct Bind {
      // A full identifier such as 0x01000001, not a bare slot number like the ends of a Connector.
      uint32_t other;
      int32_t own, otherHook;
    };
    std::vector<Bind> bindings;
    bool dataField = false;                 // one integer field "Ports" (id 1, 1..48, 24)
    std::vector<uint8_t> remoteAccessBytes;  // the stored list (count + records); empty: count 0
    const char* text3d = nullptr;
  };
  void deviceRecord(const std::string& name) {
    counted(name);
    counted("public");
    w.u8(192);
    w.u8(0);
    w.u8(2);
    w.u8(1);
    for (int i = 0; i < 8; ++i) w.u16(static_cast<uint16_t>(i == 0 ? 0x2001 : 0));
    w.u16(1161);
    w.u8(1);
    if (version >= 212) {
      w.u8(10);
      w.u8(255);
      w.u8(0);
      w.u8(1);
      for (int i = 0; i < 8; ++i) w.u16(static_cast<uint16_t>(i == 7 ? 5 : 0));
    }
    w.i32(0);  // snmpVersion
    w.i32(1);  // one ARP entry
    w.i32(3);
    w.u8(192);
    w.u8(0);
    w.u8(2);
    w.u8(9);
    w.zeros(12);
    // The length is given explicitly because the first byte is zero and would end a C string. Two
    // zero bytes follow, filling the field to 8.
    w.bytes("\x00\x11\x22\x33\x44\x55", 6);
    w.zeros(2);
    w.i32(3);
    if (version >= 212) {
      w.i32(0);  // monitors
      w.u8(0);   // routing settings off
    }
  }
  // One graph takes 1560 bytes, mostly fixed-width text, which matters to tests that cut a file by
  // a byte count.
  void graphRecord(const char* name) {
    w.fixedText(name, 256);
    w.u8(2);
    w.u8(1);
    w.i32(20000);
    w.i32(30);
    w.bytes("\xff\xff\xff", 3);
    w.bytes("\x00\x00\x00", 3);
    w.i32(1);
    w.u8(1);
    w.fixedText("In", 256);
    w.fixedText("ge-0/0/0", 512);
    w.fixedText("192.0.2.1", 256);
    w.fixedText("public", 256);
    w.bytes("\x00\x00\x80", 3);
  }
  // An old element form: a label, a text area whose flag is clear, then the one that holds the
  // 3D text.
  void legacyForm(const char* text) {
    w.fixedText("Object Window", 128);
    w.i32(7);
    w.i32(0);
    w.i32(0);
    w.i32(300);
    w.i32(200);
    w.i32(3);
    auto header = [&](uint16_t id, uint16_t kind) {
      w.u16(id);
      w.u16(kind);
      w.i32(0);
      w.i32(0);
      w.i32(10);
      w.i32(10);
    };
    header(1, 1);
    w.fixedText("label", 256);
    auto area = [&](uint16_t id, uint8_t flag, const char* t, float base) {
      header(id, 3);
      w.u8(flag);
      // The six values count up from base: 100 to 105 in the first area and 1 to 6 in the second.
      // A test can thus tell which area the reader took its placement from.
      for (int i = 0; i < 6; ++i) w.f32(base + static_cast<float>(i));
      // The buffer is always 256 bytes longer than the text and filled with zeros. "not this one"
      // gets 268 bytes, so the next control begins after the capacity, not after the text.
      const int32_t capacity = static_cast<int32_t>(strlen(t) + 256);
      w.i32(capacity);
      std::vector<uint8_t> buffer(static_cast<size_t>(capacity), 0);
      memcpy(buffer.data(), t, strlen(t));
      w.bytes(buffer.data(), buffer.size());
    };
    area(2, 0, "not this one", 100);
    area(3, 1, text, 1);
  }
  void element(const Element& e) {
    w.u8(1);
    w.i32(e.meshRef);
    w.fixedText(e.name, 128);
    w.u8(e.namePosition);
    vec(e.position.X, e.position.Y, e.position.Z);
    vec(e.rotation.X, e.rotation.Y, e.rotation.Z);
    vec(e.scale.X, e.scale.Y, e.scale.Z);
    rgb(e.color[0], e.color[1], e.color[2]);
    w.u32(0x01000000u + static_cast<uint32_t>(e.slot));
    w.i32(e.group);
    vec(-1, 0, -1);
    vec(1, 2, 1);
    w.i32(e.hookCount);
    // A negative hookCount is written as it is but adds no hooks, while a count of 65 is followed
    // by all 65. Hook k sits at (k, 0, 0).
    for (int k = 0; k < e.hookCount; ++k) vec(static_cast<float>(k), 0, 0);
    if (version >= 205) {
      w.i32(e.l3Kind);
      if (e.l3Kind == 2) deviceRecord(e.name);
    }
    if (version >= 211) {
      w.i32(e.graphs);
      for (int g = 0; g < e.graphs; ++g) graphRecord("Traffic");
    }
    w.i32(static_cast<int32_t>(e.bindings.size()));
    for (const auto& b : e.bindings) {
      w.u32(b.other);
      w.i32(b.own);
      w.i32(b.otherHook);
    }
    if (version >= 205) {
      if (e.dataField) {
        w.i32(1);
        w.i32(1);
        w.i32(1);
        w.fixedText("Ports", 256);
        w.i32(1);
        w.i32(48);
        w.i32(24);
      } else {
        w.i32(0);
      }
      if (e.remoteAccessBytes.empty())
        w.i32(0);
      else
        w.bytes(e.remoteAccessBytes.data(), e.remoteAccessBytes.size());
      // Without a 3D text only the length 0 is written and the two vectors are left out. "abc"
      // takes 4 + 4 + 24 = 32 bytes.
      if (!e.text3d) {
        w.i32(0);
      } else {
        counted(e.text3d);
        vec(0, 3, 0);
        vec(0, 45, 0);
      }
    } else {
      legacyForm(e.text3d ? e.text3d : "");
    }
  }

  // ---- connector record -------------------------------------------------------------------------
  struct Connector {
    int32_t slot = 0;
    int32_t shape = 0;
    int32_t group = 0;
    int32_t end1 = -1, hook1 = -1;  // element slot, or -1 for a free end
    int32_t end2 = -1, hook2 = -1;
    std::vector<irr::core::vector3df> points;
    bool interface = false;  // from version 205
    bool legacyForm = false;  // before version 205
  };
  void interfaceRecord() {
    counted("ge-0/0/1");
    w.i32(7);
    w.i32(1);
    w.u8(10);
    w.u8(1);
    w.u8(2);
    w.u8(3);
    w.u8(24);
    w.u8(1);
    w.i32(0);
    if (version >= 212) {
      w.i32(1);  // "Ping IPv4"
      w.u8(0);
      w.u8(0);
      w.u8(0);
    }
  }
  void connector(const Connector& c) {
    w.u8(1);
    w.u32(0x02000000u + static_cast<uint32_t>(c.slot));
    w.i32(c.shape);
    w.i32(c.group);
    // A free end is the single byte 0, while an attached one takes 9 bytes: flag, identifier and
    // hook. Any negative end counts as free, so an attached end with identifier -1 has to be
    // written by hand.
    for (auto [end, hook] : {std::pair{c.end1, c.hook1}, std::pair{c.end2, c.hook2}}) {
      if (end < 0) {
        w.u8(0);
      } else {
        w.u8(1);
        w.i32(0x01000000 + end);
        w.i32(hook);
      }
    }
    w.i32(static_cast<int32_t>(c.points.size()));
    for (const auto& p : c.points) vec(p.X, p.Y, p.Z);
    rgb(0, 128, 255);
    w.f32(0.5f);
    if (version >= 205) {
      w.i32(0);  // no data fields
      w.u8(c.interface ? 1 : 0);
      if (c.interface) interfaceRecord();
    } else {
      w.u8(c.legacyForm ? 1 : 0);
      if (c.legacyForm) legacyForm("dropped");
    }
  }
};

// A folder of its own for each test, removed at the end.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable copy that ends in a
    // NUL.
    std::string pattern = (std::filesystem::temp_directory_path() / "t2d-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path = mkdtemp(name.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // Gives the owner full rights again first, since a test may have taken them from the folder
    // and removal would then fail. The error_code forms keep the destructor from throwing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so callers that need its contents have to
// check the size.
inline std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace topo::testing
