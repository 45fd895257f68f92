#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

// The image record: one texture stored as width, height and either a raw body (pixel format,
// byte size, pixels) or a compressed body (marker 10, pixel format, uncompressed size,
// compressed size, zlib stream). The pixels travel as ImageData so records can be written again
// without reading a texture back from the graphics card.
namespace topo {

class ByteReader;
class ByteWriter;
struct GraphicsContext;

constexpr int32_t kCompressedImageMarker = 10;  // the engine's ECF_UNKNOWN, never a real format
constexpr size_t kZlibBufferStep = 32000;
// The most deflate can expand: 258 bytes from a code of two bits, 1032 bytes per input byte.
constexpr size_t kDeflateMaxRatio = 1032;
// Larger pictures than this are refused when read: no texture of the program comes near it,
// and a hostile size must not turn into a huge allocation.
constexpr uint64_t kMaxImageBytes = 256ull * 1024 * 1024;
// All the decoded pictures of one file together (icons, group textures, the floor picture,
// elevation pictures): a real diagram's take a few MiB. Without a total, a file of a few
// hundred KB holding several pictures of zeros made the reader hold half a GiB and more.
constexpr uint64_t kMaxFilePictureBytes = 256ull * 1024 * 1024;

// The allowance of decoded picture bytes of the file being read on this thread. A reader of a
// whole file opens one for the length of the read; a reader of a part of a file (a diagram's
// mesh group) opens one too, which joins the file's when that is open already. Every image
// record read while it is open draws its decoded size from it, before anything is allocated.
// A record read with none open is held to the one-picture limit only.
class PictureAllowance {
 public:
  PictureAllowance();
  ~PictureAllowance();
  PictureAllowance(const PictureAllowance&) = delete;
  PictureAllowance& operator=(const PictureAllowance&) = delete;

  // Bytes still allowed to the file being read (kMaxFilePictureBytes when nothing is open).
  static uint64_t left();
  // Draws `bytes` from the open allowance; false, leaving it as it was, when it has not enough.
  static bool take(uint64_t bytes);

 private:
  bool outermost_;
};

struct ImageData {
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = 0;  // the engine's ECOLOR_FORMAT, 0..9
  std::vector<uint8_t> pixels;  // rows of width x bytesPerPixel bytes, no padding

  bool empty() const { return pixels.empty(); }
};

// Bytes per pixel of a colour format 0..9; 0 for anything else.
uint32_t bytesPerPixel(int32_t format);
// True when the sizes, format and pixel count agree.
bool isValidImage(const ImageData& image);

// zlib (RFC 1950) with the default level, deflate, 15-bit window, memory level 8, default
// strategy; the output buffer grows in steps of 32 000 bytes.
bool compressPixels(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
// Inflates exactly `expectedSize` bytes into a buffer sized once; more or fewer, a damaged
// stream, or a size the stream could not reach at deflate's largest ratio fails.
bool inflatePixels(const uint8_t* data, size_t size, size_t expectedSize, std::vector<uint8_t>& out);

// Writes the compressed body, or the raw body when compression fails.
void writeImageRecord(ByteWriter& out, const ImageData& image);
// Reads either body. A short read, a size that does not match the dimensions, an inflate error,
// a size mismatch or a picture beyond the open PictureAllowance fails and leaves `image` empty.
bool readImageRecord(ByteReader& in, ImageData& image);

// "_kjashdajkrr%i" with the context's counter, which then advances.
std::string makeUniqueTextureName(int& textureSerial);
std::string makeUniqueTextureName(GraphicsContext& context);

// A driver texture made from the pixels under the next unique name, or null.
irr::video::ITexture* textureFromImage(irr::video::IVideoDriver* driver, const ImageData& image,
                                       const std::string& name);
// Copies a texture's pixels (the texture is locked for reading). Fails for textures whose
// pixels the driver cannot give back.
bool imageFromTexture(irr::video::ITexture* texture, ImageData& image);
// Makes ImageData from an engine image (any of the ten formats).
bool imageFromEngineImage(irr::video::IImage* source, ImageData& image);

// The record operations on engine textures, for callers that keep no pixel copy (the floor
// picture, elevations): the texture's pixels are read back, and a read record becomes a texture
// under the next unique name.
bool writeImageRecord(ByteWriter& out, irr::video::ITexture* texture);
irr::video::ITexture* readImageRecord(ByteReader& in, GraphicsContext& context);

}  // namespace topo
