/*
 * Moves pictures between raw pixels in memory, records in a file, engine images and driver
 * textures. A record is written compressed with zlib, or raw if compression fails, and the reader
 * tells the two apart by the third number. Claimed sizes are checked and charged to a per-thread
 * allowance before pixels are allocated, and the finished picture is checked against its width,
 * height and format. Pixels are gathered in a local and handed over only once complete.
 */
#include "meshes/image_record.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "model/graphics_context.h"
#include "platform/bytes.h"

namespace topo {

namespace {
// The open file's allowance on this thread; readers on other threads (none today) keep theirs.
thread_local int tOpenAllowances = 0;
// Counts only while an allowance is open; take() and left() ignore it otherwise.
thread_local uint64_t tPictureBytesLeft = 0;
}  // namespace

// Only the outermost allowance on a thread fills the budget. One opened inside it shares what is
// left, so nesting cannot win extra bytes.
PictureAllowance::PictureAllowance() : outermost_(tOpenAllowances == 0) {
  if (outermost_) tPictureBytesLeft = kMaxFilePictureBytes;
  ++tOpenAllowances;
}

// Must run on the thread that opened the allowance, since the counters belong to the thread.
PictureAllowance::~PictureAllowance() {
  --tOpenAllowances;
  if (outermost_) tPictureBytesLeft = 0;
}

uint64_t PictureAllowance::left() { return tOpenAllowances > 0 ? tPictureBytesLeft : kMaxFilePictureBytes; }

bool PictureAllowance::take(uint64_t bytes) {
  // With no allowance open, each picture is judged by itself and nothing adds up between calls.
  if (tOpenAllowances == 0) return bytes <= kMaxImageBytes;
  // A refused request costs nothing, so a smaller one may still succeed afterwards.
  if (bytes > tPictureBytesLeft) return false;
  tPictureBytesLeft -= bytes;
  return true;
}

// Answers 0 for a format outside the table; callers take that as an unusable picture.
uint32_t bytesPerPixel(int32_t format) {
  static const uint32_t sizes[10] = {2, 2, 3, 4, 2, 4, 8, 4, 8, 16};
  return format >= 0 && format < 10 ? sizes[format] : 0;
}

bool isValidImage(const ImageData& image) {
  uint32_t bpp = bytesPerPixel(image.format);
  if (bpp == 0 || image.width <= 0 || image.height <= 0) return false;
  uint64_t size = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) * bpp;
  // The data must fill the picture exactly: 4 x 2 pixels at 4 bytes need 32 bytes, and both 31 and
  // 33 are refused.
  return size <= kMaxImageBytes && size == image.pixels.size();
}

// Compresses in one pass into a buffer that grows by kZlibBufferStep when it is full. On failure
// `out` is left empty.
bool compressPixels(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.assign(kZlibBufferStep, 0);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  while (true) {
    // Set again on each round, because the resize below may move the buffer; total_out is the
    // place where writing goes on.
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    rc = deflate(&z, Z_FINISH);
    if (rc == Z_STREAM_END) break;
    // Z_OK and Z_BUF_ERROR mean that deflate needs more room for output. Anything else is a real
    // failure and ends the loop.
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    out.resize(out.size() + kZlibBufferStep);
  }
  // Read before deflateEnd, which releases the stream on both the good and the failed path.
  size_t produced = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) {
    out.clear();
    return false;
  }
  out.resize(produced);
  return true;
}

bool inflatePixels(const uint8_t* data, size_t size, size_t expectedSize, std::vector<uint8_t>& out) {
  out.clear();
  // Deflate cannot expand its input more than about 1032 times: a record claiming more pixels
  // than its stream could ever give is damaged, and is refused before anything is allocated.
  // Every other record gets its buffer once, at the size it stores, so a small hostile stream
  // can make us allocate at most about a thousand times the bytes it really has in the file.
  if (expectedSize / kDeflateMaxRatio > size) return false;
  // The whole stream and its size are known: libdeflate inflates whole buffers (and checks the
  // stream's Adler-32) two to three times faster than zlib's streaming inflate.
  struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    // Frees the decompressor on every return below, including the early ones.
    ~Decompressor() {
      if (d) libdeflate_free_decompressor(d);
    }
  } inflater;
  if (!inflater.d) return false;
  std::vector<uint8_t> buffer(expectedSize);
  size_t consumed = 0, produced = 0;
  // A stream that ends early, runs past the stored size, or fails its checksum is damaged.
  // Bytes after the end of the stream are ignored, as zlib's inflate did.
  const libdeflate_result rc = libdeflate_zlib_decompress_ex(inflater.d, data, size, buffer.data(), buffer.size(),
                                                             &consumed, &produced);
  // As `produced` is passed in, libdeflate also reports success for a stream that ends short of
  // the buffer, so the length needs its own test.
  if (rc != LIBDEFLATE_SUCCESS || produced != expectedSize) return false;
  out.swap(buffer);
  return true;
}

void writeImageRecord(ByteWriter& out, const ImageData& image) {
  out.i32(image.width);
  out.i32(image.height);
  std::vector<uint8_t> packed;
  if (compressPixels(image.pixels, packed)) {
    // The marker stands where a raw record has its format, so it must differ from every pixel
    // format. After it come the format, the unpacked size, the packed size and the packed bytes.
    out.i32(kCompressedImageMarker);
    out.i32(image.format);
    out.i32(static_cast<int32_t>(image.pixels.size()));
    out.i32(static_cast<int32_t>(packed.size()));
    out.bytes(packed.data(), packed.size());
  } else {
    out.i32(image.format);
    out.i32(static_cast<int32_t>(image.pixels.size()));
    out.bytes(image.pixels.data(), image.pixels.size());
  }
}

bool readImageRecord(ByteReader& in, ImageData& image) {
  // Emptied first, so a failed read leaves no earlier picture behind.
  image = ImageData();
  ImageData read;
  int32_t third = 0;
  if (!in.i32(read.width) || !in.i32(read.height) || !in.i32(third)) return false;
  int32_t byteSize = 0;
  if (third == kCompressedImageMarker) {
    int32_t packedSize = 0;
    if (!in.i32(read.format) || !in.i32(byteSize) || !in.i32(packedSize)) return false;
    if (byteSize < 0 || packedSize < 0 || !in.canHold(static_cast<uint64_t>(packedSize), 1)) return false;
    if (static_cast<uint64_t>(byteSize) > kMaxImageBytes) return false;
    // Charged before inflating, so the budget limits memory before it is used. The charge stays
    // even if the record then turns out to be damaged.
    if (!PictureAllowance::take(static_cast<uint64_t>(byteSize))) return false;
    // The pointer is taken before skip moves the reader past the packed bytes.
    const uint8_t* packed = in.current();
    if (!in.skip(static_cast<size_t>(packedSize))) return false;
    if (!inflatePixels(packed, static_cast<size_t>(packedSize), static_cast<size_t>(byteSize), read.pixels))
      return false;
  } else {
    read.format = third;
    if (!in.i32(byteSize)) return false;
    if (byteSize < 0 || !in.canHold(static_cast<uint64_t>(byteSize), 1)) return false;
    if (static_cast<uint64_t>(byteSize) > kMaxImageBytes) return false;
    if (!PictureAllowance::take(static_cast<uint64_t>(byteSize))) return false;
    read.pixels.resize(static_cast<size_t>(byteSize));
    if (!in.bytes(read.pixels.data(), read.pixels.size())) return false;
  }
  // The engine reads width x height pixels from the data: a body of another size is damaged.
  if (!isValidImage(read)) return false;
  image = std::move(read);
  return true;
}

// The counter advances on each call, so names made from one counter differ: 7 gives a name ending
// in 7 and leaves 8 for the next.
std::string makeUniqueTextureName(int& textureSerial) {
  char name[32];
  std::snprintf(name, sizeof name, "_kjashdajkrr%i", textureSerial);
  ++textureSerial;
  return name;
}

std::string makeUniqueTextureName(GraphicsContext& context) {
  return makeUniqueTextureName(context.textureSerial);
}

irr::video::ITexture* textureFromImage(irr::video::IVideoDriver* driver, const ImageData& image,
                                       const std::string& name) {
  if (!driver || !isValidImage(image)) return nullptr;
  // The first false makes the engine copy the pixels, so `image` need not outlive the call and is
  // not written to despite the cast.
  irr::video::IImage* engineImage = driver->createImageFromData(
      static_cast<irr::video::ECOLOR_FORMAT>(image.format),
      irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(image.width), static_cast<irr::u32>(image.height)),
      const_cast<uint8_t*>(image.pixels.data()), false, false);
  if (!engineImage) return nullptr;
  // The driver owns the texture it returns, so callers must not drop it. The engine image was
  // created here and is dropped below.
  irr::video::ITexture* texture = driver->addTexture(name.c_str(), engineImage);
  engineImage->drop();
  return texture;
}

bool imageFromTexture(irr::video::ITexture* texture, ImageData& image) {
  if (!texture) return false;
  ImageData read;
  read.format = texture->getColorFormat();
  const auto size = texture->getSize();
  read.width = static_cast<int32_t>(size.Width);
  read.height = static_cast<int32_t>(size.Height);
  uint32_t bpp = bytesPerPixel(read.format);
  // Tested before the lock, so this return has nothing to unlock.
  if (bpp == 0 || read.width <= 0 || read.height <= 0) return false;
  const void* locked = texture->lock(irr::video::ETLM_READ_ONLY);
  if (!locked) return false;
  const size_t row = static_cast<size_t>(read.width) * bpp;
  const size_t pitch = texture->getPitch();
  if (pitch < row) {
    texture->unlock();
    return false;
  }
  read.pixels.resize(row * static_cast<size_t>(read.height));
  // Rows in the texture may be padded, while ours are packed. With 3 pixels of 4 bytes and a pitch
  // of 16, row 2 is copied from offset 32 to offset 24.
  for (int32_t y = 0; y < read.height; ++y)
    std::memcpy(read.pixels.data() + row * y, static_cast<const uint8_t*>(locked) + pitch * y, row);
  texture->unlock();
  image = std::move(read);
  return true;
}

// Works like imageFromTexture, but the pitch is tested before the lock, so only the successful
// path has to unlock.
bool imageFromEngineImage(irr::video::IImage* source, ImageData& image) {
  if (!source) return false;
  ImageData read;
  read.format = source->getColorFormat();
  read.width = static_cast<int32_t>(source->getDimension().Width);
  read.height = static_cast<int32_t>(source->getDimension().Height);
  uint32_t bpp = bytesPerPixel(read.format);
  if (bpp == 0 || read.width <= 0 || read.height <= 0) return false;
  const size_t row = static_cast<size_t>(read.width) * bpp;
  const size_t pitch = source->getPitch();
  if (pitch < row) return false;
  const auto* data = static_cast<const uint8_t*>(source->lock());
  if (!data) return false;
  read.pixels.resize(row * static_cast<size_t>(read.height));
  for (int32_t y = 0; y < read.height; ++y) std::memcpy(read.pixels.data() + row * y, data + pitch * y, row);
  source->unlock();
  image = std::move(read);
  return true;
}

bool writeImageRecord(ByteWriter& out, irr::video::ITexture* texture) {
  ImageData image;
  // The texture is read completely before anything is written, so a failure leaves no partial
  // record in the output.
  if (!imageFromTexture(texture, image)) return false;
  writeImageRecord(out, image);
  return true;
}

irr::video::ITexture* readImageRecord(ByteReader& in, GraphicsContext& context) {
  ImageData image;
  // The record is read before the driver is tested, so a good record is consumed even without a
  // driver and the reader stands at what follows it.
  if (!readImageRecord(in, image) || !context.driver) return nullptr;
  return textureFromImage(context.driver, image, makeUniqueTextureName(context));
}

}  // namespace topo
