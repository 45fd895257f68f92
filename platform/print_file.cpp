/*
 * Builds a one-page PDF or a PNG in memory and puts the bytes on disk. Both formats are assembled
 * by appending to one byte vector, because they record lengths, offsets and checksums of what has
 * been written. The PDF keeps the picture at its own resolution and lets a matrix stretch it into
 * place, while the PNG path first has renderPage draw the whole sheet in device pixels. An empty
 * vector from a builder means failure, and both paths end in writeFileAtomically.
 */
#include "platform/print_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/print_deflate.h"

namespace topo::print {

namespace {

void append(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Two decimals are finer than a device pixel: at 150 dots per inch one pixel is 0.48 points.
std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// A PDF literal string: backslash, brackets and anything outside printable ASCII escaped.
std::string pdfString(const std::string& text) {
  std::string out = "(";
  for (unsigned char c : text) {
    if (c == '\\' || c == '(' || c == ')') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      // Exactly three octal digits are written, so a digit that follows in the text cannot be read
      // as part of the escape: byte 0xE9 becomes \351.
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length field counts the data alone, but the CRC covers type and data, so start is taken
// after the length has been written.
void pngChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  putBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian(out, crc32Update(0, out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> buildPagePdf(const RgbPicture& picture, const PageSize& page,
                                  const std::string& title) {
  const PageRect place = picturePlace(page);
  // picturePlace gives an all-zero rectangle when the margins leave no room, so testing its width
  // is enough. The resolution is checked here because the scale divides by it.
  if (place.width <= 0 || page.dotsPerInch <= 0 || picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != size_t(picture.width) * picture.height * 3)
    return {};
  // PDF measures in points (1/72 inch) from the bottom-left corner.
  const double scale = 72.0 / page.dotsPerInch;
  const double bottom = page.height - place.top - place.height;
  // PDF draws an image into a unit square, which this matrix stretches and moves. A4 (1240 x 1754
  // at 150 dots per inch) has a scale of 0.48 and gives "499.20 0 0 745.92 48.00 48.00 cm"; q and
  // Q confine the matrix to this drawing.
  const std::string content = "q " + number(place.width * scale) + " 0 0 " +
                              number(place.height * scale) + " " + number(place.left * scale) +
                              " " + number(bottom * scale) + " cm /Im0 Do Q\n";
  const std::vector<uint8_t> pixels = zlibCompress(picture.rgb.data(), picture.rgb.size());

  std::vector<uint8_t> out;
  std::vector<size_t> offsets;
  append(out, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // The offset is recorded before the number is taken, so objects are numbered from 1 in the order
  // they are written. The references spelled out in the bodies, such as 5 0 R and the trailer's 6
  // 0 R, depend on that order.
  auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    append(out, std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page.width * scale) + " " +
         number(page.height * scale) +
         "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>");
  // The image bypasses the helper because its stream is binary; its offset must still be recorded
  // here, as the fourth, to match the literal 4.
  offsets.push_back(out.size());
  append(out, "4 0 obj\n<< /Type /XObject /Subtype /Image /Width " + std::to_string(picture.width) +
                  " /Height " + std::to_string(picture.height) +
                  " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
                  std::to_string(pixels.size()) + " >>\nstream\n");
  out.insert(out.end(), pixels.begin(), pixels.end());
  append(out, "\nendstream\nendobj\n");
  object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
         "endstream");
  object("<< /Title " + pdfString(title) + " /Producer (Topolumina) >>");

  const size_t xref = out.size();
  append(out, "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
  for (size_t offset : offsets) {
    char line[24];
    // A cross-reference entry is exactly 20 bytes, which readers rely on to find entry n by
    // multiplication; the space before the newline is part of that size.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    append(out, line);
  }
  append(out, "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
                  " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(xref) +
                  "\n%%EOF\n");
  return out;
}

std::vector<uint8_t> buildPng(const RgbPicture& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != size_t(image.width) * image.height * 3)
    return {};
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBigEndian(header, static_cast<uint32_t>(image.width));
  putBigEndian(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  pngChunk(out, "IHDR", header);
  // Every row starts with filter type 0 (none).
  const size_t stride = size_t(image.width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * image.height);
  // Each row grows by its filter byte: 1240 pixels take 3720 bytes of colour and 3721 in the raw
  // data.
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), image.rgb.begin() + y * stride, image.rgb.begin() + (y + 1) * stride);
  }
  pngChunk(out, "IDAT", zlibCompress(raw.data(), raw.size()));
  pngChunk(out, "IEND", {});
  return out;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error) {
  if (bytes.empty()) {
    error = "Nothing to write.";
    return false;
  }
  // The temporary file sits in the target's own folder, so the rename stays within one directory
  // and can replace the target in a single step.
  const std::string part = path + ".part";
  // O_TRUNC discards what an earlier run may have left there, and O_NOFOLLOW makes the open fail
  // when the temporary name is a symbolic link.
  int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = "Cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A short write just advances done and the loop goes on. A write of zero bytes sets no errno,
    // so it is reported as a full disk.
    if (n <= 0) {
      error = "Cannot write " + path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
      close(fd);
      unlink(part.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so the final name does not come to point at contents
  // still waiting to be written. The first failure is the one reported: an error from close counts
  // only when fsync succeeded.
  bool synced = fsync(fd) == 0;
  int problem = synced ? 0 : errno;
  if (close(fd) != 0 && synced) {
    synced = false;
    problem = errno;
  }
  if (!synced) {
    error = "Cannot write " + path + ": " + std::strerror(problem);
    unlink(part.c_str());
    return false;
  }
  if (rename(part.c_str(), path.c_str()) != 0) {
    error = "Cannot write " + path + ": " + std::strerror(errno);
    unlink(part.c_str());
    return false;
  }
  return true;
}

bool writePagePdf(const std::string& path, const RgbPicture& picture, const PageSize& page,
                  std::string& error) {
  std::vector<uint8_t> pdf = buildPagePdf(picture, page, "Topolumina");
  if (pdf.empty()) {
    error = "The picture does not fit on the page.";
    return false;
  }
  return writeFileAtomically(path, pdf, error);
}

bool writePagePng(const std::string& path, const RgbPicture& picture, const PageSize& page,
                  std::string& error) {
  RgbPicture sheet;
  if (!renderPage(picture, page, sheet)) {
    error = "The picture does not fit on the page.";
    return false;
  }
  return writeFileAtomically(path, buildPng(sheet), error);
}

}  // namespace topo::print
