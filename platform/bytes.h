#pragma once
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Every byte the program reads from a file or a packet goes through ByteReader: each read is
// bounds-checked and a short read fails (and keeps failing), so a damaged or hostile input can
// never make a reader run past its data. Values are little-endian, as in the program's files.
namespace topo {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
  const uint8_t* current() const { return data_ + pos_; }
  void fail() { ok_ = false; }

  bool bytes(void* out, size_t n) {
    if (!ok_ || n > size_ - pos_) return failed();
    if (n) memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool skip(size_t n) {
    if (!ok_ || n > size_ - pos_) return failed();
    pos_ += n;
    return true;
  }
  bool u8(uint8_t& v) { return bytes(&v, 1); }
  bool i8(int8_t& v) { return bytes(&v, 1); }
  bool u16(uint16_t& v) { return little(v); }
  bool i16(int16_t& v) { return little(v); }
  bool u32(uint32_t& v) { return little(v); }
  bool i32(int32_t& v) { return little(v); }
  bool u64(uint64_t& v) { return little(v); }
  bool f32(float& v) {
    uint32_t bits;
    if (!u32(bits)) return false;
    memcpy(&v, &bits, 4);
    return true;
  }
  // A fixed-size text field of n bytes; the result stops at the first NUL (or after n bytes).
  bool fixedText(std::string& out, size_t n) {
    if (!ok_ || n > size_ - pos_) return failed();
    const char* p = reinterpret_cast<const char*>(data_ + pos_);
    out.assign(p, strnlen(p, n));
    pos_ += n;
    return true;
  }
  // Reads `count` items of `itemSize` bytes each only when that many bytes are really left:
  // a stored count must never size an allocation before this check.
  bool canHold(uint64_t count, uint64_t itemSize) const {
    return ok_ && (itemSize == 0 || count <= (size_ - pos_) / itemSize);
  }

 private:
  template <typename T>
  bool little(T& v) {
    if (!ok_ || sizeof(T) > size_ - pos_) return failed();
    const uint8_t* b = data_ + pos_;
    pos_ += sizeof(T);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    memcpy(&v, b, sizeof(T));  // the file's order is the machine's: one load
#else
    uint64_t x = 0;
    for (size_t i = 0; i < sizeof(T); ++i) x |= static_cast<uint64_t>(b[i]) << (8 * i);
    v = static_cast<T>(x);
#endif
    return true;
  }
  bool failed() {
    ok_ = false;
    return false;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  std::vector<uint8_t>& data() { return buf_; }
  const std::vector<uint8_t>& data() const { return buf_; }
  size_t size() const { return buf_.size(); }

  void bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
  void u8(uint8_t v) { buf_.push_back(v); }
  void i8(int8_t v) { buf_.push_back(static_cast<uint8_t>(v)); }
  void u16(uint16_t v) { little(v); }
  void i16(int16_t v) { little(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) { little(v); }
  void i32(int32_t v) { little(static_cast<uint32_t>(v)); }
  void u64(uint64_t v) { little(v); }
  void f32(float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    u32(bits);
  }
  // A fixed-size text field: the text cut to n-1 bytes, then NULs up to n bytes.
  void fixedText(const std::string& s, size_t n) {
    size_t len = std::min(s.size(), n ? n - 1 : 0);
    bytes(s.data(), len);
    zeros(n - len);
  }

 private:
  template <typename T>
  void little(T v) {
    for (size_t i = 0; i < sizeof(T); ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> buf_;
};

}  // namespace topo
